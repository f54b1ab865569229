#include "prefs/saver.h"

namespace lmr {

// The animation comes with the saver itself; until then resting does not
// blank the screen.
void RunScreenSaver(State&) {}

}  // namespace lmr
