// ReadBmp on arbitrary bytes.
#include "files/bmp.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return lmr::fuzz::RunReader(lmr::ReadBmp, "PIC.BMP", data, size);
}
