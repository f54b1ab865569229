// Writes the seeds that no fixture gives, as the program itself writes
// them: ZPX files through WriteZpx and screen saves through SaveScreen.
// Usage: make_seeds ZPX_DIR RESTORE_DIR
#include <cstdio>
#include <string>

#include "files/work_image.h"
#include "tests/fuzz/harness.h"
#include "ui/dialog.h"

namespace lmr::fuzz {
namespace {

bool Store(const std::string& path, const Bytes& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && whole;
}

bool Zpx(const std::string& dir, int width, int height) {
  Rig r;
  Bytes rows;
  for (int i = 0; i < 2 * width * height; ++i) rows.push_back(static_cast<uint8_t>(i * 37 + 11));
  r.dos.PutFile(r.s.workFiles[kBoxImage], rows);
  r.s.image.width = static_cast<uint16_t>(width);
  r.s.image.height = static_cast<uint16_t>(height);
  r.s.image.rowLength = static_cast<uint16_t>(2 * width);
  std::strcpy(r.s.image.chosenFileName, "SEED.ZPX");
  WriteZpx(r.s);
  const std::string name = dir + "/w" + std::to_string(width) + "h" + std::to_string(height) + ".zpx";
  return Store(name, r.dos.FileBytes("C:\\SEED.ZPX"));
}

bool Save(const std::string& dir, int x, int y, int width, int height) {
  Rig r;
  for (int p = 0; p < kPlaneCount; ++p)
    for (int at = 0; at < kPlaneSize; ++at)
      r.m.Plane(0, p)[at] = static_cast<uint8_t>(at * 13 + p * 71);
  SaveScreen(r.s, x, y, width, height, kBoxScreen);
  const std::string name = dir + "/x" + std::to_string(x) + "y" + std::to_string(y) + "w" +
                           std::to_string(width) + "h" + std::to_string(height) + ".sav";
  return Store(name, r.dos.FileBytes(r.s.workFiles[kBoxScreen]));
}

}  // namespace
}  // namespace lmr::fuzz

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seeds ZPX_DIR RESTORE_DIR\n");
    return 2;
  }
  using lmr::fuzz::Save;
  using lmr::fuzz::Zpx;
  const bool ok = Zpx(argv[1], 5, 6) && Zpx(argv[1], 3, 40) && Zpx(argv[1], 999, 1) &&
                  Save(argv[2], 45, 70, 230, 120) && Save(argv[2], 0, 0, 620, 399) &&
                  Save(argv[2], 600, 390, 40, 20) && Save(argv[2], 3, 5, 17, 2);
  return ok ? 0 : 1;
}
