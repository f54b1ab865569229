// ReadZpx on arbitrary bytes (after the two bytes of plan, harness.h).
// ZPX rows past the end of the file repeat the last, so a few bytes can
// name 65535 rows, each a turn of the copy loop; pictures are kept to 8191
// rows, which still lets the progress bar's count wrap past 256.
#include "files/work_image.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lmr::fuzz;
  constexpr uint32_t kMostRows = 8191;
  PictureSize stated;
  if (size >= 2 && ZpxSize(data + 2, size - 2, stated) && stated.height > kMostRows) return 0;
  return Guarded([&] { return RunReader({lmr::ReadZpx, "ZPX", ZpxSize, 0}, data, size); });
}
