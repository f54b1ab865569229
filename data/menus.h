// The four pull-down menus as tabled: entry order, y, label and start-up
// colour. The live colours are in State::menus.
#pragma once
#include <cstdint>

namespace lmr {

enum MenuIndex : uint8_t { kFileMenu = 0, kEditMenu = 1, kImageMenu = 2, kFilterMenu = 3 };
// "Undo" is the Edit menu's first entry.
inline constexpr int kUndoEntry = 0;

}  // namespace lmr
