/*
 * Asks in a modal box over the main window whether to end the program, and returns the answer
 * without ending it itself. The screen beneath is saved before the box is drawn and restored
 * before the main frame is put back in use.
 */
#include <initializer_list>

#include "shell/entry.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/modal.h"
#include "ui/text.h"

namespace lmr {
namespace {

constexpr int kQuitWidth = 260;
constexpr int kQuitHeight = 105;
constexpr int kQuitColour = 13;
// Where the box opens, relative to the main window.
constexpr int kQuitLeft = 100;
constexpr int kQuitTop = 60;

constexpr HitRect kQuitHits[] = {
    {50, 70, 110, 90, nullptr},   // OK
    {150, 70, 210, 90, nullptr},  // Cancel
};
static_assert(AllInside(kQuitHits, kQuitWidth, kQuitHeight));

constexpr TextItem kQuitTexts[] = {
    {10, 32, 0, "This will end of this program."},
    {73, 76, 0, "OK"},
    {158, 76, 0, "Cancel"},
};

void DrawQuitBox(State& s) {
  Fill(s, 0, 0, kQuitWidth, kQuitHeight, kQuitColour);
  // Insets 0 and 1 touch, making a border two pixels thick; skipping 2 leaves a gap before the
  // thin line at 3.
  for (const int in : {0, 1, 3})
    Outline(s, in, in, kQuitWidth - 2 * in, kQuitHeight - 2 * in, kInkColour);
  // The buttons are their rectangles.
  for (const HitRect& r : kQuitHits) RaisedButton(s, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
  DrawTextList(s, MakeTextList(kQuitTexts));
}

}  // namespace

bool QuitConfirmation(State& s) {
  OpenDialogFrame(s, s.mainFrame.x + kQuitLeft, s.mainFrame.y + kQuitTop, kQuitWidth, kQuitHeight);
  SaveScreen(s, 0, 0, kQuitWidth, kQuitHeight, kScreenSaveFile);
  DrawQuitBox(s);
  ModalResult hit;
  do {
    hit = ModalWait(s, MakeHitList(kQuitHits));
  } while (hit.index == kNoHit);
  RestoreScreen(s, kScreenSaveFile);
  UseMainFrame(s);
  // The index follows the order of kQuitHits, so OK must stay its first entry.
  return hit.index == 0;
}

}  // namespace lmr
