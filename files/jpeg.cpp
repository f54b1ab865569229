#include "files/jpeg.h"

namespace lmr {

// Not built yet: every file is refused.
void ReadJpeg(State& s) { s.appFlags &= static_cast<uint16_t>(~kFileChosen); }

}  // namespace lmr
