/*
 * Draws the main window and runs its event loop. The same layout constants place both the drawn
 * parts and the hit rectangles, so a part moved through them keeps its picture and its press area
 * together. MainDispatchLoop waits for a press, gets back the index and entry of the rectangle
 * hit, and calls that entry's handler, which runs to its end before the next wait. The loop ends
 * when the user confirms quitting at the close box.
 */
#include "shell/main_window.h"

#include "data/icons.h"
#include "edit/text_commit.h"
#include "shell/entry.h"
#include "shell/menu_tables.h"
#include "shell/menus.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/modal.h"
#include "ui/text.h"
#include "view/text_overlay.h"
#include "view/view.h"

namespace lmr {
namespace {

// A press outside the floating text writes it into the picture.
void PictureAreaPress(State& s) {
  // Any other result means PressOnText has found the press to concern the text or that there is
  // nothing to write, so the picture stays as it is.
  if (PressOnText(s) != TextPress::kOutside) return;
  CommitText(s);
  EndTextPlacement(s);
}

constexpr int16_t kMenuBarY = kTitleBarBottom;
constexpr int16_t kMenuBarEnd = kAreaY - 1;                 // the line under the menu bar
// An end is start plus size, the first coordinate past the button, so neighbouring rectangles can
// share an edge without overlapping.
constexpr int16_t kBarEnd = kVBarX + kArrowButtonSize;      // the vertical bar's right
constexpr int16_t kButtonsEnd = kHBarY + kArrowButtonSize;  // the horizontal buttons' bottom

// The position in this table is the index ModalWait reports, and the close box and picture area
// are known by theirs. Inserting or moving a row therefore means changing the kHit constants as
// well.
constexpr HitRect kMainHits[] = {
    // The close box: the loop asks itself.
    {kFrameInset - 1, kFrameInset - 1, kTitleBarBottom, kTitleBarBottom, nullptr},
    {10, kMenuBarY, 42, kMenuBarEnd, FileMenu},
    {66, kMenuBarY, 98, kMenuBarEnd, EditMenu},
    {122, kMenuBarY, 162, kMenuBarEnd, ImageMenu},
    {186, kMenuBarY, 234, kMenuBarEnd, FilterMenu},
    {kZoomOutX, kHTrackY, kZoomInX - 1, kInsideBottom, ZoomOut},
    {kZoomInX, kHTrackY, kZoomEnd, kInsideBottom, ZoomIn},
    {kScrollLeftX, kHBarY, kHTrackX, kButtonsEnd, ScrollLeft},
    {kScrollRightX, kHBarY, kScrollRightX + kArrowButtonSize, kButtonsEnd, ScrollRight},
    {kVBarX, kScrollUpY, kBarEnd, kVTrackY, ScrollUp},
    {kVBarX, kScrollDownY, kBarEnd, kHBarY, ScrollDown},
    {kHTrackX, kHBarY, kScrollRightX, kButtonsEnd, HorizontalTrack},
    {kVBarX, kVTrackY, kBarEnd, kScrollDownY, VerticalTrack},
    // The area's last row takes no press.
    {kAreaX, kAreaY, kAreaX + kAreaWidth, kAreaBottom - 1, PictureAreaPress},
};
static_assert(AllInside(kMainHits, kMainWidth, kMainHeight));
// Ties the picture area's index to the last row. It checks the count alone, so two rows that
// change places still compile.
static_assert(std::size(kMainHits) == kHitPictureArea + 1);

constexpr TextItem kTitleItems[] = {{200, 7, 0, "Lumora  Ver.1.0"}};

// An arrow button and its icon's place inside it.
struct ArrowButton {
  int x, y;
  int iconX, iconY;
  const Icon& icon;
};
constexpr ArrowButton kArrowButtons[] = {
    {kVBarX, kScrollUpY, 4, 4, kUpArrowIcon},
    {kVBarX, kScrollDownY, 4, 4, kDownArrowIcon},
    {kScrollLeftX, kHBarY, 4, 5, kLeftArrowIcon},
    {kScrollRightX, kHBarY, 4, 5, kRightArrowIcon},
};

void DrawScrollBars(State& s) {
  const int barsHeight = kInsideBottom - kAreaY;
  const int barsWidth = kInsideRight - kFrameInset;
  // The tracks are filled along the full length of both bars first; the buttons are then drawn
  // over their ends. Drawn the other way round, the fills would wipe the buttons out.
  Fill(s, kVTrackX, kAreaY, kTrackThickness, barsHeight, kTrackColour);
  VLine(s, kVBarX, kAreaY, barsHeight, kInkColour);
  Fill(s, kFrameInset, kHTrackY, barsWidth, kTrackThickness, kTrackColour);
  HLine(s, kFrameInset, kHBarY, barsWidth, kInkColour);
  // Repaints the stretch between the zoom buttons and the left arrow, which the track fill above
  // has just covered.
  Fill(s, kZoomEnd, kHTrackY, kScrollLeftX - kZoomEnd, kTrackThickness, kStatusColour);
  for (const ArrowButton& b : kArrowButtons) {
    RaisedButton(s, b.x, b.y, kArrowButtonSize, kArrowButtonSize);
    DrawIcon(s, b.x + b.iconX, b.y + b.iconY, b.icon);
  }
}

// Small mountain pictures: the left button shows a smaller view, the right
// a larger one.
struct IconPlace {
  int x, y;
  const Icon& icon;
};
constexpr IconPlace kMountains[] = {
    {6, 389, kSmallTriangleIcon},
    {9, 388, kTriangleIcon},
    {19, 387, kTriangleIcon},
    {26, 385, kTriangleIcon},
};
// The lower box starts right under the upper one (389 + 2 = 391), and both end before column 34
// (25 + 9 and 19 + 15), so the foot is flush on the right and steps out to the left.
constexpr Box kMountainFeet[] = {{25, 389, 9, 2}, {19, 391, 15, 2}};

void DrawZoomButtons(State& s) {
  VLine(s, kZoomInX - 1, kHBarY, kTrackThickness + 1, kInkColour);
  VLine(s, kZoomEnd - 1, kHBarY, kTrackThickness + 1, kInkColour);
  for (const IconPlace& p : kMountains) DrawIcon(s, p.x, p.y, p.icon);
  for (const Box& b : kMountainFeet) Fill(s, b.x, b.y, b.width, b.height, kInkColour);
}

// Short strokes across the frame's outlines.
constexpr Box kEdgeMarks[] = {
    {kVBarX - 1, 0, 1, kFrameInset},
    {kZoomInX, kInsideBottom, 1, kFrameInset},
    {kVBarX - 1, kInsideBottom, 1, kFrameInset},
    {0, kAreaBottom - 1, kFrameInset, 1},
    {kInsideRight, kAreaBottom - 1, kFrameInset, 1},
};

void DrawEdgeMarks(State& s) {
  for (const Box& b : kEdgeMarks) Fill(s, b.x, b.y, b.width, b.height, kInkColour);
}

}  // namespace

const HitList kMainHitList = MakeHitList(kMainHits);

void DrawMainWindow(State& s) {
  // Comes before any drawing, as the frame made current here is the one the window's coordinates
  // are counted from.
  UseMainFrame(s);
  const WindowFrame& f = s.mainFrame;
  DrawWindowChrome(s, f.width, f.height);
  DrawTextList(s, MakeTextList(kTitleItems));
  DrawItem(s, kMenuBarText);
  HLine(s, kFrameInset, kMenuBarEnd, kInsideRight - kFrameInset, kInkColour);
  DrawScrollBars(s);
  DrawZoomButtons(s);
  DrawEdgeMarks(s);
}

void MainDispatchLoop(State& s) {
  for (;;) {
    // Chosen again on each round, so that the wait works in the main window's frame whatever
    // window the last handler used.
    UseMainFrame(s);
    // The machine is told of a plain wait here unless text entry is active. The flag is taken back
    // as soon as the wait ends, so handlers and the quit box run without it.
    s.machine->MainWindowWaits(!AnyFlag(s, kTextEntryActive));
    const ModalResult hit = ModalWait(s, kMainHitList);
    s.machine->MainWindowWaits(false);
    // Tested by index because this row has a null handler. When the quit box is cancelled the loop
    // simply goes round again; for other hits, kNoHit is ruled out before the entry is read.
    if (hit.index == kHitCloseBox) {
      if (QuitConfirmation(s)) return;
    } else if (hit.index != kNoHit && hit.entry->handler) {
      hit.entry->handler(s);
    }
  }
}

}  // namespace lmr
