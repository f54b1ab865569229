// State of the "16 Color" display: the picture's palette, the colour table
// and the error diffusion. A record of the program's one state area.
#pragma once
#include <cstdint>

namespace lmr {

struct ColourState {
  bool built = false;  // cleared by Open, SwapImages and a display mode change
};

}  // namespace lmr
