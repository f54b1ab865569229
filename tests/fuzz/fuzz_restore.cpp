// RestoreScreen on an arbitrary screen save file. A save that fits the
// planes and is whole comes back byte for byte on the drawn page; any other
// changes nothing at all.
#include <cstring>

#include "tests/fuzz/rig.h"
#include "ui/dialog.h"

namespace lmr::fuzz {
namespace {

constexpr int kHeader = 6;
constexpr int kPages = 2;

// Each byte of both pages distinct from its neighbours, planes and page.
struct Screen {
  uint8_t bytes[kPages][kPlaneCount][kPlaneSize];
};

const Screen& Pattern() {
  static const Screen screen = [] {
    Screen out;
    for (int page = 0; page < kPages; ++page)
      for (int p = 0; p < kPlaneCount; ++p)
        for (int at = 0; at < kPlaneSize; ++at)
          out.bytes[page][p][at] = static_cast<uint8_t>(at * 7 + p * 61 + page * 113 + (at >> 8));
    return out;
  }();
  return screen;
}

int Le16(const uint8_t* p) { return p[0] | p[1] << 8; }

// Whether the save names rows that all lie inside a plane, and the file
// holds every byte of them.
bool Usable(const uint8_t* data, size_t size, int& start, int& perRow, int& rows) {
  if (size < kHeader) return false;
  start = Le16(data);
  perRow = Le16(data + 2);
  rows = Le16(data + 4);
  if (perRow == 0 || perRow > kPlaneBytesPerRow || rows == 0) return false;
  const long end = long{start} + long{rows - 1} * kPlaneBytesPerRow + perRow;
  return end <= kPlaneSize && size >= size_t{kHeader} + size_t{kPlaneCount} * rows * perRow;
}

// The planes hold the pattern before every run: each run puts back what
// it changed, so only a run that fails its check leaves them otherwise.
int Run(const uint8_t* data, size_t size) {
  Rig& r = TheRig();
  r.Reset();
  static bool patterned = false;
  const Screen& before = Pattern();
  if (!patterned)
    for (int page = 0; page < kPages; ++page)
      for (int p = 0; p < kPlaneCount; ++p)
        std::memcpy(r.m.Plane(page, p), before.bytes[page][p], kPlaneSize);
  patterned = true;
  r.dos.PutHostFile('A', "BOX00001.TMP", data, size);
  RestoreScreen(r.s, kScreenSaveFile);
  Expect(r.dos.OpenHandles() == 0, "the save file is closed");
  static auto* const want = new Screen(before);
  int start = 0, perRow = 0, rows = 0;
  const bool usable = Usable(data, size, start, perRow, rows);
  auto eachRow = [&](auto copy) {
    for (int p = 0; p < kPlaneCount; ++p)
      for (int row = 0; row < rows; ++row) copy(p, start + row * kPlaneBytesPerRow, row);
  };
  if (usable)
    eachRow([&](int p, int at, int row) {
      std::memcpy(&want->bytes[0][p][at], data + kHeader + (p * rows + row) * perRow, perRow);
    });
  for (int page = 0; page < kPages; ++page)
    for (int p = 0; p < kPlaneCount; ++p)
      Expect(std::memcmp(r.m.Plane(page, p), want->bytes[page][p], kPlaneSize) == 0,
             "a whole save comes back exactly, and nothing else changes");
  if (usable)
    eachRow([&](int p, int at, int) {
      std::memcpy(&want->bytes[0][p][at], &before.bytes[0][p][at], perRow);
      std::memcpy(r.m.Plane(0, p) + at, &before.bytes[0][p][at], perRow);
    });
  return 0;
}

}  // namespace
}  // namespace lmr::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return lmr::fuzz::Guarded([&] { return lmr::fuzz::Run(data, size); });
}
