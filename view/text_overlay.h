// The Type Tool's floating text over the picture: where an image point
// shows in the picture area and which image point lies under a window
// point, the text drawn by inverting the I plane, and what a press on the
// picture area does with it. The text floats while TextEntryActive is set.
#pragma once
#include "ui/state.h"

namespace lmr {

// Main window coordinates.
struct WindowPoint {
  int x;
  int y;
};
struct ImagePoint {
  int column;
  int row;
  friend bool operator==(const ImagePoint&, const ImagePoint&) = default;
};

// Where the picture area shows an image point at the current zoom and
// scroll origin; false when it lies left of or above the origin, or past
// the area's 608 x 345 pixels. Image points past the picture's own edges
// count as visible: the conversion knows only the view.
bool ImageToWindow(const State& s, ImagePoint p, WindowPoint& at);
// The image point under a window point: z * (x - 4) / 12 + origin column
// and z * (y - 36) / 12 + origin row, truncated toward zero; a negative
// result becomes 0.
ImagePoint WindowToImage(const State& s, WindowPoint at);
// The box a press must fall in to take hold of the text: column < x <=
// column + 8 * length and row < y <= row + 14. Its left column and top
// row lie outside, the column after the last inside.
bool InTextBox(const State& s, ImagePoint p);

// Inverts, in the I plane only, the screen pixel of every set bit of the
// text bitmap whose image point is visible, all 16 glyph rows; each text
// pixel lands on one screen pixel at every zoom. Does nothing unless
// TextEntryActive is set. Drawing twice at one place restores the screen.
void DrawTextOverlay(State& s);
// The same inversion, named for the callers that take the text off before
// the screen contents move.
void EraseTextOverlay(State& s);

// The start of the placing: the text's top-left pixel becomes the image
// point under window point (100, 200), and the text is drawn. The caller
// has set TextEntryActive.
void StartTextPlacement(State& s);

// What a press on the picture area came to.
enum class TextPress {
  kIgnored,  // no text is being placed
  kDragged,  // on the text: it followed the pointer until release
  kOutside,  // elsewhere: the caller commits the text
};
// The press just taken by the main window's wait. On the text, follows the
// pointer until release: each new image point moves the text by the
// pointer's travel since the press, taken only while the new column and
// row stay greater than the scroll origin's, so the text never reaches
// the first visible column or row. Past the picture's right and bottom
// edges it may go.
TextPress PressOnText(State& s);

}  // namespace lmr
