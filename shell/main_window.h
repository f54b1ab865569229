// The main window: drawn once at start-up, then every click on it is
// matched against the main HitList and dispatched.
#pragma once
#include "ui/state.h"
#include "ui/tables.h"

namespace lmr {

// Indexes of the main HitList.
enum MainHit : uint8_t {
  kHitCloseBox = 0,
  kHitFileMenu,
  kHitEditMenu,
  kHitImageMenu,
  kHitFilterMenu,
  kHitZoomOut,
  kHitZoomIn,
  kHitScrollLeft,
  kHitScrollRight,
  kHitScrollUp,
  kHitScrollDown,
  kHitHorizontalTrack,
  kHitVerticalTrack,
  kHitPictureArea,
};

extern const HitList kMainHitList;

void DrawMainWindow(State& s);
// Runs until the Quit confirmation of the close box answers OK.
void MainDispatchLoop(State& s);

}  // namespace lmr
