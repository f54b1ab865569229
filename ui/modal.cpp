/*
 * Waits for one click and looks it up in list order, so overlapping entries resolve to the lowest
 * index.
 */
#include "ui/modal.h"

namespace lmr {

ModalResult ModalWait(State& s, const HitList& list) {
  const Point click = WaitForClick(s);
  for (uint16_t i = 0; i < list.count; ++i) {
    const HitRect& entry = list.entries[i];
    if (entry.Contains(click.x, click.y)) return {static_cast<uint8_t>(i), &entry, click};
  }
  return {kNoHit, nullptr, click};
}

}  // namespace lmr
