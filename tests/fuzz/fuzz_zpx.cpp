// ReadZpx on arbitrary bytes.
#include "files/work_image.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return lmr::fuzz::RunReader(lmr::ReadZpx, "PIC.ZPX", data, size);
}
