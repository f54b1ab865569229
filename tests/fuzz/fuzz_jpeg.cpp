// ReadJpeg on arbitrary bytes (after the two bytes of plan, harness.h). Its
// last MCU row is written whole: up to 15 rows past the height.
#include "files/jpeg/jpeg.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lmr::fuzz;
  return Guarded([&] { return RunReader({lmr::ReadJpeg, "JPG", JpegSize, 15}, data, size); });
}
