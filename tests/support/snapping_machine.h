// A FakeMachine that keeps the four planes of page 0 as they stood at each
// press of the button: what a message box or dialog showed when the user
// clicked it away.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/support/fake_machine.h"

namespace lmr::test {

using Screen = std::vector<uint8_t>;

class SnappingMachine : public FakeMachine {
 public:
  MouseRead ReadMouse() override {
    const MouseRead r = FakeMachine::ReadMouse();
    if (r.left && !held) presses.push_back(Snap());
    held = r.left;
    return r;
  }
  Screen Snap() {
    Screen out;
    for (int p = 0; p < kPlaneCount; ++p)
      out.insert(out.end(), Plane(0, p), Plane(0, p) + kPlaneSize);
    return out;
  }
  std::vector<Screen> presses;
  bool held = false;
};

}  // namespace lmr::test
