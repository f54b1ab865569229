// What the scripted runs of Preferences and the screen saver share: a
// picture to open, the clicks that reach the dialog, and shots read back.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/host/indexed_png.h"
#include "tests/support/run_lmr.h"

namespace lmr::test::prefs {

inline std::string Click(int x, int y) {
  return "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// Screen points: File at 30, 27; Open's file dialog takes a typed name.
inline const std::string kOpen =
    Click(30, 27) + Click(40, 62) + Click(304, 90) + "type PIC.ZPX\nkey 13\n";
inline const std::string kPreferences = Click(30, 27) + Click(40, 214);
// In the dialog, which opens at screen 104, 60.
inline std::string InDialog(int x, int y) { return Click(104 + x, 60 + y); }
inline const std::string kOk = InDialog(230, 52);
inline const std::string kCancel = InDialog(230, 84);
inline const std::string kBlackAndWhite = InDialog(40, 60);
inline const std::string kSixteenColours = InDialog(40, 80);
inline const std::string kSaverOn = InDialog(40, 130);
inline const std::string kSaverOff = InDialog(40, 150);
inline std::string StartingTime(const std::string& digits) {
  return InDialog(180, 150) + (digits.empty() ? "" : "type " + digits + "\n") + "key 13\n";
}
inline const std::string kZoomIn = Click(28, 389);
inline const std::string kRightArrow = Click(604, 389);
inline const std::string kDownArrow = Click(620, 373);
// The pointer where no shot's comparison minds it.
inline const std::string kRest = "move 320 200\n";

// A shot read back: colour numbers and the 16 palette entries.
struct Shot {
  std::vector<uint8_t> pixels;
  std::vector<std::array<uint8_t, 3>> palette;
  int At(int x, int y) const { return pixels[y * 640 + x]; }
  bool operator==(const Shot&) const = default;
};

inline Shot ReadShot(const std::string& path) {
  Shot shot;
  int w = 0, h = 0;
  EXPECT_TRUE(ReadIndexedPng(path, shot.pixels, w, h, shot.palette)) << path;
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);
  shot.pixels.resize(640 * 400);
  shot.palette.resize(16);
  return shot;
}

// A work drive and a picture drive, the picture on it, and shots named
// as the script asks for them.
class RunDirs {
 public:
  RunDirs()
      : work_(dir_.Make("work")), pictures_(dir_.Make("pictures")), shots_(dir_.Make("shots")) {
    WriteFile(pictures_ + "/PIC.ZPX", test::BandedZpx(700, 420));
  }
  std::string ShotLine(const std::string& name) const { return "shot " + Path(name) + "\n"; }
  std::string Path(const std::string& name) const { return shots_ + "/" + name + ".png"; }
  Shot Read(const std::string& name) const { return ReadShot(Path(name)); }
  LmrRun Run(const std::string& tail, const std::string& script) const {
    return RunLmr({tail}, {{"LMR_DRIVE_A", work_}, {"LMR_DRIVE_C", pictures_}}, script, pictures_);
  }

 private:
  TempDir dir_;
  std::string work_, pictures_, shots_;
};

}  // namespace lmr::test::prefs
