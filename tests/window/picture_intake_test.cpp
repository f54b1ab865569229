// Pictures from the desktop made ready on a drive: which drive, under what
// name, what is converted, what is told, and what the run's own drive
// keeps when the run ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/picture_intake.h"
#include "platform/host/host_dos.h"
#include "tests/support/run_lmr.h"
#include "tools/zpx/picture_files.h"

namespace lmr {
namespace {

namespace fs = std::filesystem;

struct NoKeys : KeySource {
  uint8_t ReadKey() override { return 13; }
};

const std::string kScene = std::string(LMR_SOURCE_DIR) + "/samples/SCENE.BMP";

void WritePhoto(const std::string& path, int width) {
  zpx::RgbPicture p;
  p.width = width;
  p.height = 8;
  p.pixels.assign(static_cast<size_t>(3) * width * 8, 0);
  for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<uint8_t>(i * 5);
  std::string error;
  ASSERT_TRUE(zpx::WritePng(path, p, error)) << error;
}

// The name the input types into the dialog, "" when it opens nothing.
std::string Typed(const Script& input) {
  for (const std::string& line : input.lines)
    if (line.rfind("type ", 0) == 0) return line.substr(5);
  return "";
}

struct Intake {
  test::TempDir dir;
  std::string pictures = dir.Make("pictures");  // drive C
  std::string elsewhere = dir.Make("elsewhere");
  std::string own = dir.path() + "/own";
  NoKeys keys;
  std::unique_ptr<HostDos> dos;
  std::unique_ptr<PictureIntake> intake;

  Intake() {
    DriveMap map;
    map.drives[0] = {true, dir.Make("A")};
    map.drives[2] = {true, pictures};
    dos = std::make_unique<HostDos>(map, keys);
    intake = std::make_unique<PictureIntake>(*dos, own);
  }
  // The one folder the run's own drive was made in, or "".
  std::string OwnDrive() const {
    if (!fs::exists(own)) return "";
    for (const auto& e : fs::directory_iterator(own)) return e.path().string();
    return "";
  }
};

TEST(PictureIntake, OpensAsItIsFromItsFolderElseConvertsIntoTheRunsOwnDrive) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // "DIR/NAME": copied from the sample, or .png made
    std::vector<std::string> brought;
    const char* typed;
    const char* problem;  // in what is told, or null
    bool converted;
  };
  // clang-format off
  const Case cases[] = {
      {"a BMP on drive C", {"pictures/SCENE.BMP"}, {"pictures/SCENE.BMP"}, "C:\\SCENE.BMP", nullptr,
       false},
      {"a BMP in a folder no drive maps", {"elsewhere/scene.bmp"}, {"elsewhere/scene.bmp"},
       "D:\\SCENE.BMP", nullptr, false},
      {"a PNG", {"pictures/Holiday photo.png"}, {"pictures/Holiday photo.png"},
       "D:\\HOLIDAYP.ZPX", nullptr, true},
      {"a BMP whose DOS name has another extension", {"pictures/scene.bitmap"},
       {"pictures/scene.bitmap"}, "D:\\SCENE.ZPX", nullptr, true},
      {"BMPs from two folders", {"pictures/ONE.BMP", "elsewhere/TWO.BMP"},
       {"pictures/ONE.BMP", "elsewhere/TWO.BMP"}, "D:\\ONE.ZPX", nullptr, true},
      {"a missing file beside a BMP", {"pictures/SCENE.BMP"},
       {"pictures/GONE.BMP", "pictures/SCENE.BMP"}, "C:\\SCENE.BMP", "GONE.BMP: No such file",
       false},
      {"not a picture", {"pictures/notes.txt"}, {"pictures/notes.txt"}, "",
       "not a picture", true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Intake t;
    for (const std::string& f : c.files) {
      const std::string path = t.dir.path() + "/" + f;
      if (f.ends_with(".png"))
        WritePhoto(path, 1200);
      else if (f.ends_with(".txt"))
        std::ofstream(path) << "a note";
      else
        fs::copy_file(kScene, path);
    }
    std::vector<std::string> paths;
    for (const std::string& b : c.brought) paths.push_back(t.dir.path() + "/" + b);
    const PictureIntake::Brought brought = t.intake->Bring(paths);
    EXPECT_EQ(Typed(brought.input), c.typed);
    if (c.problem == nullptr)
      EXPECT_EQ(brought.problems, "");
    else
      EXPECT_NE(brought.problems.find(c.problem), std::string::npos) << brought.problems;
    EXPECT_EQ(!t.OwnDrive().empty(), c.converted);
  }
}

// The input is the user's: File, Open, the name field, the name, Enter.
TEST(PictureIntake, TheInputOpensThroughTheFileDialog) {
  const Script input = OpenInput("D:\\PIC.BMP");
  const std::vector<std::string> expected = {"click 30 27", "click 42 62", "click 337 90",
                                             "type D:\\PIC.BMP", "key 13"};
  EXPECT_EQ(input.lines, expected);
  ASSERT_FALSE(input.commands.empty());
  EXPECT_EQ(input.commands.back().op, ScriptOp::kKey);
  EXPECT_EQ(input.commands.back().a, 13);
}

// Two pictures of one name converted into one run's drive each keep a
// name of their own; when the run ends, the one left as it was made goes,
// the one saved over stays, and so does the drive's folder with it.
TEST(PictureIntake, ConvertedPicturesGoWithTheRunUnlessSavedOver) {
  Intake t;
  WritePhoto(t.pictures + "/photo.png", 16);
  WritePhoto(t.elsewhere + "/photo.png", 16);
  const PictureIntake::Brought first = t.intake->Bring({t.pictures + "/photo.png"});
  const PictureIntake::Brought second = t.intake->Bring({t.elsewhere + "/photo.png"});
  EXPECT_EQ(Typed(first.input), "D:\\PHOTO.ZPX");
  EXPECT_EQ(Typed(second.input), "D:\\PHOTO~1.ZPX");
  const std::string drive = t.OwnDrive();
  ASSERT_FALSE(drive.empty());
  std::ofstream(drive + "/PHOTO~1.ZPX", std::ios::app) << "saved";
  t.intake.reset();
  EXPECT_FALSE(fs::exists(drive + "/PHOTO.ZPX"));
  EXPECT_TRUE(fs::exists(drive + "/PHOTO~1.ZPX"));

  Intake untouched;
  WritePhoto(untouched.pictures + "/photo.png", 16);
  untouched.intake->Bring({untouched.pictures + "/photo.png"});
  const std::string gone = untouched.OwnDrive();
  untouched.intake.reset();
  EXPECT_FALSE(fs::exists(gone)) << "an emptied drive's folder goes";
}

}  // namespace
}  // namespace lmr
