// ReadTiff on arbitrary bytes (after the two bytes of plan, harness.h).
#include "files/tiff.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lmr::fuzz;
  return Guarded([&] { return RunReader({lmr::ReadTiff, "TIF", TiffSize, 0}, data, size); });
}
