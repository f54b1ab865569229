// ReadBmp on arbitrary bytes (after the two bytes of plan, harness.h).
#include "files/bmp.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lmr::fuzz;
  return Guarded([&] { return RunReader({lmr::ReadBmp, "BMP", BmpSize, 0}, data, size); });
}
