// What the parameter dialogs share: where a dialog stands, opening and
// closing it over the saved screen, one typed table of click rectangles
// and their actions, the modal run over it, the title-bar move and the
// slider's three rectangles as table entries.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/layout.h"
#include "ui/slider.h"
#include "ui/state.h"

namespace lmr {

// What an action tells the run.
enum class DialogStep { kGoesOn, kEnds };

// One rectangle of a dialog (x1 <= x < x2, y1 <= y < y2, window-relative)
// and what a press in it does; D is the dialog's own record.
template <typename D>
struct DialogHit {
  int16_t x1;
  int16_t y1;
  int16_t x2;
  int16_t y2;
  DialogStep (*action)(State&, D&, Point);

  constexpr bool Contains(Point p) const { return x1 <= p.x && p.x < x2 && y1 <= p.y && p.y < y2; }
};

// Every rectangle non-empty and inside a window of the given size: for a
// static_assert on each table. Actions are not asked about: the address of
// an instantiated template is no constant in every build.
template <typename D, std::size_t N>
constexpr bool HitsInside(const DialogHit<D> (&table)[N], int width, int height) {
  for (const DialogHit<D>& h : table)
    if (h.x1 < 0 || h.y1 < 0 || h.x2 > width || h.y2 > height || h.x1 >= h.x2 || h.y1 >= h.y2)
      return false;
  return true;
}

// The first entry that contains the point, or null.
template <typename D, std::size_t N>
const DialogHit<D>* FirstHit(const DialogHit<D> (&table)[N], Point p) {
  for (const DialogHit<D>& h : table)
    if (h.Contains(p)) return &h;
  return nullptr;
}

// Waits for clicks and runs the action of the first rectangle that
// contains each; a click outside them all, or in an entry without an
// action, is ignored. Returns when an action says kEnds.
template <typename D, std::size_t N>
void RunDialog(State& s, D& d, const DialogHit<D> (&table)[N]) {
  for (;;) {
    const Point click = WaitForClick(s);
    const DialogHit<D>* hit = FirstHit(table, click);
    if (hit != nullptr && hit->action != nullptr && hit->action(s, d, click) == DialogStep::kEnds)
      return;
  }
}

// A dialog's corner relative to the main window's origin, and its size.
struct DialogPlace {
  int16_t left = 100;
  int16_t top = 60;
  uint16_t width = 0;
  uint16_t height = 0;
};

// The dialog stands inside the screen where it opens.
constexpr bool FitsScreen(const DialogPlace& p) {
  return p.width > 25 && p.height > 20 && kMainX + p.left >= 0 && p.top >= 0 &&
         kMainX + p.left + p.width <= kScreenWidth && p.top + p.height <= kScreenHeight;
}

// Makes the dialog's frame current at its place, saves the screen beneath
// it to the screen work file and draws the window chrome. The dialog then
// draws its contents.
void OpenDialog(State& s, const DialogPlace& place);
// After MoveWindow: saves the screen beneath the frame's new place and
// draws the chrome there.
void ReopenDialog(State& s);
// Puts the saved screen back and makes the main window's frame current.
void CloseDialog(State& s);
// The palette of the display mode: the picture's in "16 Color", the
// start-up palette (grey, or the alternative one under the "N" option) in
// "B/W Minute". What a dialog that previews through the palette reloads
// as it leaves.
void RestoreDisplayPalette(State& s);

// ---- Ready-made actions and entries -----------------------------------

template <typename D>
DialogStep EndDialog(State&, D&, Point) {
  return DialogStep::kEnds;
}

// Drags the dialog by its title bar; at the new place it is saved beneath,
// given its chrome and drawn by `Draw` with the values it holds.
template <typename D, void (*Draw)(State&, D&)>
DialogStep MoveDialog(State& s, D& d, Point) {
  MoveWindow(s);
  ReopenDialog(s);
  Draw(s, d);
  return DialogStep::kGoesOn;
}

// A drawn rectangle (a button, a field) as its click rectangle.
template <typename D>
constexpr DialogHit<D> BoxHit(const Box& box, DialogStep (*action)(State&, D&, Point)) {
  return {box.x, box.y, static_cast<int16_t>(box.x + box.width),
          static_cast<int16_t>(box.y + box.height), action};
}

// The close box, 3, 3 to 20, 20.
template <typename D>
constexpr DialogHit<D> CloseBoxHit(DialogStep (*action)(State&, D&, Point)) {
  return {kFrameInset - 1, kFrameInset - 1, kTitleBarBottom, kTitleBarBottom, action};
}
// The title bar, 21, 3 to the window's width, 20.
template <typename D, void (*Draw)(State&, D&)>
constexpr DialogHit<D> TitleBarHit(int width) {
  return {kTitleBarBottom + 1, kFrameInset - 1, static_cast<int16_t>(width), kTitleBarBottom,
          MoveDialog<D, Draw>};
}

template <typename D, const Slider& S>
DialogStep StepDownAction(State& s, D&, Point) {
  SliderStepDown(s, S);
  return DialogStep::kGoesOn;
}
template <typename D, const Slider& S>
DialogStep StepUpAction(State& s, D&, Point) {
  SliderStepUp(s, S);
  return DialogStep::kGoesOn;
}
template <typename D, const Slider& S>
DialogStep DragAction(State& s, D&, Point click) {
  SliderDrag(s, S, click);
  return DialogStep::kGoesOn;
}

template <typename D>
constexpr DialogHit<D> MakeHit(SliderRect r, DialogStep (*action)(State&, D&, Point)) {
  return {static_cast<int16_t>(r.x1), static_cast<int16_t>(r.y1), static_cast<int16_t>(r.x2),
          static_cast<int16_t>(r.y2), action};
}
// A slider's three entries, in the order left arrow, track, right arrow.
template <typename D, const Slider& S>
constexpr DialogHit<D> StepDownHit() {
  return MakeHit<D>(DownArrowRect(S), StepDownAction<D, S>);
}
template <typename D, const Slider& S>
constexpr DialogHit<D> DragHit() {
  return MakeHit<D>(TrackRect(S), DragAction<D, S>);
}
template <typename D, const Slider& S>
constexpr DialogHit<D> StepUpHit() {
  return MakeHit<D>(UpArrowRect(S), StepUpAction<D, S>);
}

}  // namespace lmr
