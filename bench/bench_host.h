// What the benchmarks need of the host: a directory of their own to map as
// a drive, and a key source that never waits.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "files/work_image.h"
#include "platform/host/host_dos.h"
#include "platform/host/key_source.h"
#include "tests/support/fake_machine.h"
#include "ui/state.h"

namespace lmr::bench {

class NoKeys : public KeySource {
 public:
  uint8_t ReadKey() override { return 13; }
};

// A new directory in the temporary directory; the caller removes it.
inline std::filesystem::path MakeBenchDirectory(const char* prefix) {
  std::random_device random;
  const auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
  std::filesystem::create_directories(dir);
  return dir;
}

inline constexpr int kSide = 999;

// Colour gradients with texture, so both display modes see many cells and
// the filters meet edges of every size.
inline void PixelAt(int x, int y, uint8_t rgb[3]) {
  rgb[0] = static_cast<uint8_t>(x * 255 / kSide);
  rgb[1] = static_cast<uint8_t>((x ^ y) & 0xFF);
  rgb[2] = static_cast<uint8_t>(y * 255 / kSide);
}

// A work drive of its own in the temporary directory, gone at exit, mapped
// as A: and holding a work image of PixelAt's colours of the size given.
// Without a size it is kSide x kSide, or the picture of the ZPX file that
// LMR_BENCH_PICTURE names (bench/run.sh makes one of a photograph), read by
// the program's own reader.
class WorkDrive {
 public:
  explicit WorkDrive(const char* prefix)
      : WorkDrive(prefix, std::getenv("LMR_BENCH_PICTURE"), kSide, kSide) {}
  WorkDrive(const char* prefix, int width, int height)
      : WorkDrive(prefix, nullptr, width, height) {}
  ~WorkDrive() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  State s;

 private:
  // C: is the directory of the file named; the ZPX reader runs on it.
  static DriveMap MapA(const std::filesystem::path& dir, const char* zpx) {
    DriveMap map;
    map.drives[0] = {true, dir.string()};
    if (zpx != nullptr)
      map.drives[2] = {true, std::filesystem::absolute(zpx).parent_path().string()};
    return map;
  }
  WorkDrive(const char* prefix, const char* zpx, int width, int height)
      : dir_(MakeBenchDirectory(prefix)), dos_(MapA(dir_, zpx), keys_) {
    s.machine = &machine_;
    s.dos = &dos_;
    if (zpx == nullptr) {
      WritePicture(width, height);
    } else if (!ReadPicture(zpx)) {
      std::fprintf(stderr, "bench: %s is not a ZPX picture the program reads\n", zpx);
      std::exit(2);
    }
    s.appFlags = kPictureLoaded;
  }
  bool ReadPicture(const char* zpx) {
    const std::string name = "C:" + std::filesystem::path(zpx).filename().string();
    if (name.size() >= sizeof s.image.chosenFileName) return false;
    std::strcpy(s.image.chosenFileName, name.c_str());
    return !Refused(ReadZpx(s)) && s.image.width > 0;
  }
  // Through the program's own writer, so the file lies in the host's cache
  // as a user's work image does.
  void WritePicture(int width, int height) {
    static NewImage image;
    const auto w = static_cast<uint16_t>(width), h = static_cast<uint16_t>(height);
    if (Refused(BeginNewImage(s, image, w, h))) {
      std::fprintf(stderr, "bench: the work image cannot be made\n");
      std::exit(2);
    }
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint8_t rgb[3];
        PixelAt(x, y, rgb);
        const YcColour c = EncodeRgb(rgb[0], rgb[1], rgb[2]);
        s.rowBuffer[2 * x] = c.y;
        s.rowBuffer[2 * x + 1] = static_cast<uint8_t>(ColumnC(c, x));
      }
      WriteImageRow(s, image, s.rowBuffer);
    }
    if (Refused(CommitNewImage(s, image))) {
      std::fprintf(stderr, "bench: the work image cannot be written\n");
      std::exit(2);
    }
  }
  std::filesystem::path dir_;
  NoKeys keys_;
  HostDos dos_;
  test::FakeMachine machine_;
};

}  // namespace lmr::bench
