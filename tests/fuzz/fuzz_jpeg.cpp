// ReadJpeg on arbitrary bytes. Its last MCU row is written whole: up to 15
// rows past the height.
#include "files/jpeg.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return lmr::fuzz::RunReader(lmr::ReadJpeg, "PIC.JPG", data, size, 15);
}
