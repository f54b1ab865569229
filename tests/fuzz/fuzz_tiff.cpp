// ReadTiff on arbitrary bytes.
#include "files/tiff.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return lmr::fuzz::RunReader(lmr::ReadTiff, "PIC.TIF", data, size);
}
