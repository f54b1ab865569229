// The one modal loop step every screen runs.
#pragma once
#include <cstdint>

#include "ui/input.h"
#include "ui/state.h"
#include "ui/tables.h"

namespace lmr {

inline constexpr uint8_t kNoHit = 255;

struct ModalResult {
  uint8_t index;         // kNoHit when no entry contains the click
  const HitRect* entry;  // null with kNoHit
  Point click;           // window-relative
};

// Waits for one click and returns the first entry that contains it. Never
// calls a handler.
ModalResult ModalWait(State& s, const HitList& list);

}  // namespace lmr
