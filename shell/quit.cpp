#include "shell/entry.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/modal.h"
#include "ui/text.h"

namespace lmr {
namespace {

constexpr int kQuitWidth = 260;
constexpr int kQuitHeight = 105;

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
  Fill(s, 0, 0, kQuitWidth, kQuitHeight, 13);
  Outline(s, 0, 0, kQuitWidth, kQuitHeight, 0);
  Outline(s, 1, 1, kQuitWidth - 2, kQuitHeight - 2, 0);
  Outline(s, 3, 3, kQuitWidth - 6, kQuitHeight - 6, 0);
  RaisedButton(s, 50, 70, 60, 20);
  RaisedButton(s, 150, 70, 60, 20);
  DrawTextList(s, MakeTextList(kQuitTexts));
}

}  // namespace

bool QuitConfirmation(State& s) {
  OpenDialogFrame(s, s.mainFrame.x + 100, s.mainFrame.y + 60, kQuitWidth, kQuitHeight);
  SaveScreen(s, 0, 0, kQuitWidth, kQuitHeight, kScreenSaveFile);
  DrawQuitBox(s);
  ModalResult hit;
  do {
    hit = ModalWait(s, MakeHitList(kQuitHits));
  } while (hit.index == kNoHit);
  RestoreScreen(s, kScreenSaveFile);
  UseMainFrame(s);
  return hit.index == 0;
}

}  // namespace lmr
