#include "files/bmp.h"

namespace lmr {

// Not built yet: every file is refused.
void ReadBmp(State& s) { s.appFlags &= static_cast<uint16_t>(~kFileChosen); }

}  // namespace lmr
