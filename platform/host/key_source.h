// Where the DOS character input gets its keys: the script of the headless
// machine or the window's keyboard.
#pragma once
#include <cstdint>

namespace lmr {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // One key code, blocking until there is one.
  virtual uint8_t ReadKey() = 0;
};

}  // namespace lmr
