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
  if (PressOnText(s) != TextPress::kOutside) return;
  CommitText(s);
  EndTextPlacement(s);
}

constexpr HitRect kMainHits[] = {
    {3, 3, 20, 20, nullptr},               // close box: the loop asks itself
    {10, 20, 42, 35, FileMenu},            // File
    {66, 20, 98, 35, EditMenu},            // Edit
    {122, 20, 162, 35, ImageMenu},         // Image
    {186, 20, 234, 35, FilterMenu},        // Filter
    {4, 382, 19, 396, ZoomOut},            // zoom out
    {20, 382, 35, 396, ZoomIn},            // zoom in
    {220, 381, 236, 397, ScrollLeft},      // scroll left
    {596, 381, 612, 397, ScrollRight},     // scroll right
    {612, 36, 628, 52, ScrollUp},          // scroll up
    {612, 365, 628, 381, ScrollDown},      // scroll down
    {236, 381, 596, 397, HorizontalTrack}, // horizontal track
    {612, 52, 628, 365, VerticalTrack},    // vertical track
    {4, 36, 612, 380, PictureAreaPress},   // picture area
};
static_assert(AllInside(kMainHits, 631, 400));
static_assert(std::size(kMainHits) == kHitPictureArea + 1);

constexpr TextItem kTitleItems[] = {{200, 7, 0, "Lumora  Ver.1.0"}};

void DrawScrollBars(State& s) {
  Fill(s, 613, 36, 14, 360, 10);
  VLine(s, 612, 36, 360, 0);
  RaisedButton(s, 612, 36, 16, 16);
  DrawIcon(s, 616, 40, kUpArrowIcon);
  RaisedButton(s, 612, 365, 16, 16);
  DrawIcon(s, 616, 369, kDownArrowIcon);

  Fill(s, 4, 382, 623, 14, 10);
  HLine(s, 4, 381, 623, 0);
  Fill(s, 35, 382, 185, 14, 12);
  RaisedButton(s, 220, 381, 16, 16);
  DrawIcon(s, 224, 386, kLeftArrowIcon);
  RaisedButton(s, 596, 381, 16, 16);
  DrawIcon(s, 600, 386, kRightArrowIcon);
}

// Small mountain pictures: the left button shows a smaller view, the right
// a larger one.
void DrawZoomButtons(State& s) {
  VLine(s, 19, 381, 15, 0);
  VLine(s, 34, 381, 15, 0);
  DrawIcon(s, 6, 389, kSmallTriangleIcon);
  DrawIcon(s, 9, 388, kTriangleIcon);
  DrawIcon(s, 19, 387, kTriangleIcon);
  DrawIcon(s, 26, 385, kTriangleIcon);
  Fill(s, 25, 389, 9, 2, 0);
  Fill(s, 19, 391, 15, 2, 0);
}

void DrawEdgeMarks(State& s) {
  VLine(s, 611, 0, 4, 0);
  VLine(s, 20, 396, 4, 0);
  VLine(s, 611, 396, 4, 0);
  HLine(s, 0, 380, 4, 0);
  HLine(s, 627, 380, 4, 0);
}

}  // namespace

const HitList kMainHitList = MakeHitList(kMainHits);

void DrawMainWindow(State& s) {
  UseMainFrame(s);
  const WindowFrame& f = s.mainFrame;
  DrawWindowChrome(s, f.width, f.height);
  DrawTextList(s, MakeTextList(kTitleItems));
  DrawItem(s, kMenuBarText);
  HLine(s, 4, 35, 623, 0);
  DrawScrollBars(s);
  DrawZoomButtons(s);
  DrawEdgeMarks(s);
}

void MainDispatchLoop(State& s) {
  for (;;) {
    UseMainFrame(s);
    const ModalResult hit = ModalWait(s, kMainHitList);
    if (hit.index == kHitCloseBox) {
      if (QuitConfirmation(s)) return;
    } else if (hit.index != kNoHit && hit.entry->handler) {
      hit.entry->handler(s);
    }
  }
}

}  // namespace lmr
