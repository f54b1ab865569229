#include "tests/rig/rig.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/host/indexed_png.h"
#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "tests/support/paused_run.h"
#include "tests/support/run_lmr.h"
#include "tests/support/small_drive.h"
#include "ui/dialog.h"
#include "ui/state.h"

namespace lmr::rig {

namespace {

// ---- Pictures ---------------------------------------------------------------

// Bands of grey and of both chroma signs, different for every seed, so a
// picture saved from the wrong rows or with the wrong size shows.
std::string Rows(int width, int height, int seed) {
  std::string rows;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int band = (x + seed * 17) / 24 + y / 20;
      rows += static_cast<char>((x * 255 / width + (band & 1) * 64 + seed * 40) & 0xFF);
      rows +=
          static_cast<char>((x & 1) ? y * 90 / height - 45 : (band * 23 + seed * 31) % 120 - 60);
    }
  return rows;
}

std::string Zpx(int width, int height, int seed) {
  std::string zpx = test::ZpxHeader(width, height);
  return zpx + Rows(width, height, seed);
}

// The current picture covers the message box's place, so a box left on
// the screen shows; with the previous image and the screen saves it leaves
// the work drive half empty. BIG.ZPX is more than a full drive's room.
const std::string kPictureBytes = Zpx(240, 160, 1);
const std::string kPreviousRows = Rows(240, 160, 2);

// Both drives in trouble are this small.
constexpr uint32_t kDriveBytes = 300 * 1024;

constexpr size_t kZpxHeaderSize = 29;
constexpr char kCurrentImage[] = "BOX00004.TMP";
constexpr char kPreviousImage[] = "BOX00005.TMP";
// The screen saves change with every menu and box.
constexpr char kMenuSave[] = "BOX00001.TMP";
constexpr char kBoxSave[] = "BOX00003.TMP";

// ---- Screen places --------------------------------------------------------

struct Rect {
  int x, y, w, h;
  bool Holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

constexpr int kScreenW = 640;
constexpr int kScreenH = 400;
constexpr Rect kMainWindow{4, 0, 631, 400};
constexpr Rect kFileDialog{154, 50, 288, 282};
// The status field: the zoom label, and the progress bar, which may stand
// where a command stopped while its box shows.
constexpr Rect kStatusField{40, 383, 184, 12};
constexpr int kStatusColour = 12;
// Where the pointer waits for a shot that is compared with another.
constexpr char kPark[] = "move 620 8\n";
constexpr Rect kParkedPointer{616, 8, 16, 14};

// A command's dialog stands at the main window's origin plus (100, 60).
Rect FrameOf(const Case& c) {
  switch (c.over) {
    case BoxOver::kFileDialog:
      return kFileDialog;
    case BoxOver::kDialog:
      return {kMainWindow.x + 100, kMainWindow.y + 60, c.dialog.width, c.dialog.height};
    case BoxOver::kMainWindow:
      break;
  }
  return kMainWindow;
}
Rect BoxOf(const Case& c) {
  const Rect f = FrameOf(c);
  return {f.x + 45, f.y + 70, 230, 120};
}
// The middle of the box's OK button, where the pointer stands for the shot.
std::array<int, 2> BoxOkOf(const Case& c) {
  const Rect f = FrameOf(c);
  return {f.x + 160, f.y + 165};
}
// The pointer's 16 x 14 pixels from the byte its hot spot lies in.
Rect PointerAt(std::array<int, 2> at) { return {at[0] / 8 * 8, at[1], 16, 14}; }

struct Screen {
  std::vector<uint8_t> pixels;
  std::vector<std::array<uint8_t, 3>> palette;
  int At(int x, int y) const { return pixels[static_cast<size_t>(y * kScreenW + x)]; }
};

bool LoadScreen(const std::string& path, Screen& screen) {
  int w = 0, h = 0;
  return ReadIndexedPng(path, screen.pixels, w, h, screen.palette) && w == kScreenW &&
         h == kScreenH;
}

// The box as the program draws it, from its own routine on a machine of
// the test's: it stops in the wait for the click, the box drawn.
Screen BoxAsDrawn(const TextList& message, const Case& c) {
  auto machine = std::make_unique<test::FakeMachine>();
  test::MemoryDos dos;
  auto s = std::make_unique<State>();
  s->machine = machine.get();
  s->dos = &dos;
  const Rect f = FrameOf(c);
  OpenDialogFrame(*s, f.x, f.y, f.w, f.h);
  try {
    MessageBox(*s, message);
  } catch (const test::OutOfInput&) {
  }
  Screen screen;
  screen.pixels.resize(kScreenW * kScreenH);
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x)
      screen.pixels[static_cast<size_t>(y * kScreenW + x)] =
          static_cast<uint8_t>(machine->Pixel(x, y));
  return screen;
}

// Pixels of `inside` (all the screen when empty) that differ, but those in
// `skip`; reports how many and the first.
void ExpectSame(const Screen& got, const Screen& want, const char* what,
                std::vector<Rect> skip = {}, const Rect* inside = nullptr) {
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) {
      if (inside != nullptr && !inside->Holds(x, y)) continue;
      bool skipped = false;
      for (const Rect& r : skip) skipped = skipped || r.Holds(x, y);
      if (skipped || got.At(x, y) == want.At(x, y)) continue;
      if (differing++ == 0) firstX = x, firstY = y;
    }
  EXPECT_EQ(differing, 0) << what << ": " << differing << " pixels differ, the first at " << firstX
                          << ", " << firstY << " (" << (firstX < 0 ? 0 : got.At(firstX, firstY))
                          << " for " << (firstX < 0 ? 0 : want.At(firstX, firstY)) << ")";
}

// As it was, or cleared: a refused picture clears the progress bar's
// area, which is the whole field, zoom label and all, as the original does.
void ExpectStatusField(const Screen& got, const Screen& was) {
  bool same = true, cleared = true;
  for (int y = kStatusField.y; y < kStatusField.y + kStatusField.h; ++y)
    for (int x = kStatusField.x; x < kStatusField.x + kStatusField.w; ++x) {
      same = same && got.At(x, y) == was.At(x, y);
      cleared = cleared && got.At(x, y) == kStatusColour;
    }
  EXPECT_TRUE(same || cleared) << "the status field is neither as it was nor cleared";
}

// ---- Drives -----------------------------------------------------------------

// The files of a directory by their host names, but those the rig does
// not look at (given as DOS sees them, in upper case). Two host names that
// DOS cannot tell apart are a fault of their own.
using Files = std::map<std::string, std::string>;
Files FilesIn(const std::string& dir, std::set<std::string> ignored) {
  ignored.insert(test::SmallDrive::kFiller);
  Files files;
  std::set<std::string> dosNames;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    std::string dosName = name;
    for (char& ch : dosName) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (ignored.count(dosName)) continue;
    EXPECT_TRUE(dosNames.insert(dosName).second) << dir << ": two files answer to " << dosName;
    files[name] = test::ReadFile(entry.path().string());
  }
  return files;
}

void ExpectFiles(const Files& got, const Files& want, const char* drive) {
  for (const auto& [name, bytes] : got) {
    const auto was = want.find(name);
    if (was == want.end())
      ADD_FAILURE() << drive << ": " << name << " left behind (" << bytes.size() << " bytes)";
    else if (bytes != was->second)
      ADD_FAILURE() << drive << ": " << name << " changed (" << bytes.size() << " bytes, was "
                    << was->second.size() << ")";
  }
  for (const auto& [name, bytes] : want)
    if (!got.count(name)) ADD_FAILURE() << drive << ": " << name << " is gone";
}

// The picture disk taken out: its directory is moved away (and put back,
// also when the test stops early, before its tmpfs is unmounted).
class DiskOut {
 public:
  DiskOut(std::string dir, std::string away) : dir_(std::move(dir)), away_(std::move(away)) {}
  ~DiskOut() { PutBack(); }
  bool TakeOut() { return out_ = std::rename(dir_.c_str(), away_.c_str()) == 0; }
  void PutBack() {
    if (out_) out_ = std::rename(away_.c_str(), dir_.c_str()) != 0;
  }

 private:
  std::string dir_, away_;
  bool out_ = false;
};

// ---- Script -----------------------------------------------------------------

std::string Click(int x, int y) {
  return "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

std::string TypeName(const char* name) {
  return std::string(kNameField) + "type " + name + "\n" + kEnter;
}

struct MenuPlace {
  int menu = -1;
  int entry = -1;
};

MenuPlace PlaceOf(MenuCommand command) {
  for (int m = 0; m < kMenuCount; ++m)
    for (int i = 0; i < kMenuTables[m].count; ++i)
      if (kMenuTables[m].entries[i].command == command) return {m, i};
  ADD_FAILURE() << "no menu item runs command " << static_cast<int>(command);
  return {};
}

// The command's menu title stays lit while the command runs.
Rect TitleOf(MenuCommand command) {
  const MenuPlace p = PlaceOf(command);
  if (p.menu < 0) return {};
  const MenuTitle& t = kMenuTitles[p.menu];
  return {kMainWindow.x + t.x, kMainWindow.y + t.y, t.width, t.height};
}

// ---- One case ---------------------------------------------------------------

// A case's drives, its run of the program and what it left. Members are
// declared so that the program ends first, then the disk is back, then the
// drives go, then the directories.
class Rig {
 public:
  explicit Rig(const Case& c) : c_(c) {}

  bool Mounted(std::string& why) const {
    why = workDrive_.failure() + pictureDrive_.failure();
    return workDrive_.mounted() && pictureDrive_.mounted();
  }
  void PutFiles() const;
  // Runs the program through the script's pauses to its end.
  void Run();
  void CheckScreens() const;
  void CheckFiles() const;

 private:
  std::string Script();
  bool MakeTrouble();
  void EndTrouble();
  std::string PauseShot(int pause) const {
    return shots_ + "/pause" + std::to_string(pause) + ".png";
  }

  const Case& c_;
  test::TempDir dir_;
  const std::string work_ = dir_.Make("work");
  const std::string pictures_ = dir_.Make("pictures/C");
  const std::string check_ = dir_.Make("check");
  const std::string shots_ = dir_.Make("shots");
  const std::string boxShot_ = shots_ + "/box.png";
  test::SmallDrive workDrive_{work_, kDriveBytes};
  test::SmallDrive pictureDrive_{pictures_, kDriveBytes};
  DiskOut disk_{dir_.path() + "/pictures", dir_.path() + "/pictures.out"};
  test::PausedRun run_{dir_.Make("run")};

  int pauses_ = 0;
  int troublePause_ = 0;  // where the trouble starts
  int lastPause_ = 0;     // the command over
  Files workBefore_, picturesBefore_, workAfter_, picturesAfter_;
};

void Rig::PutFiles() const {
  test::WriteFile(pictures_ + "/" + kPicture, kPictureBytes);
  test::WriteFile(pictures_ + "/" + kBigger, Zpx(200, 100, 3));
  test::WriteFile(pictures_ + "/" + kOther, Zpx(64, 48, 4));
  test::WriteFile(pictures_ + "/" + kTwinHostName, Zpx(64, 48, 5));
  test::WriteFile(work_ + "/" + kPreviousImage, kPreviousRows);
}

// Open PIC.ZPX; pause 0 before the command, one at each kPause of its
// steps, the last once it is over; then the check, Save as D:\CHECK.ZPX.
std::string Rig::Script() {
  std::string script = MenuItem(MenuCommand::kOpen) + TypeName(kPicture);
  script += kPark + run_.PausePoint();
  script += MenuItem(c_.command);
  pauses_ = 1;
  for (const char* step : c_.steps) {
    if (step == nullptr) break;
    if (std::strcmp(step, kPause) != 0) {
      script += step;
      continue;
    }
    if (troublePause_ == 0) troublePause_ = pauses_;
    script += run_.PausePoint();
    ++pauses_;
  }
  if (c_.message != nullptr) {
    const auto ok = BoxOkOf(c_);
    script += "move " + std::to_string(ok[0]) + " " + std::to_string(ok[1]) + "\n";
    script += "shot " + boxShot_ + "\npress\nrelease\n";
  }
  for (const char* step : c_.afterBox)
    if (step != nullptr) script += step;
  script += kPark + run_.PausePoint();
  lastPause_ = pauses_++;
  return script + MenuItem(MenuCommand::kSaveAs) + TypeName("D:\\CHECK.ZPX") + "halt\n";
}

bool Rig::MakeTrouble() {
  switch (c_.trouble) {
    case Trouble::kWorkFull:
      return workDrive_.LeaveRoom(c_.room);
    case Trouble::kPicturesFull:
      return pictureDrive_.LeaveRoom(c_.room);
    case Trouble::kPicturesReadOnly:
      return pictureDrive_.SetReadOnly(true);
    case Trouble::kPicturesRemoved:
      return disk_.TakeOut();
  }
  return false;
}

// What the command left is taken before the drives get their room back
// for the check.
void Rig::EndTrouble() {
  disk_.PutBack();
  workAfter_ = FilesIn(work_, {kMenuSave, kBoxSave});
  picturesAfter_ = FilesIn(pictures_, {});
  workDrive_.DropFiller();
  pictureDrive_.DropFiller();
  if (c_.trouble == Trouble::kPicturesReadOnly) pictureDrive_.SetReadOnly(false);
}

void Rig::Run() {
  const std::string script = Script();
  ASSERT_TRUE(run_.Start(
      {"A:"}, {{"LMR_DRIVE_A", work_}, {"LMR_DRIVE_C", pictures_}, {"LMR_DRIVE_D", check_}}, script,
      pictures_));
  std::string why;
  for (int p = 0; p < pauses_; ++p) {
    ASSERT_TRUE(run_.Reach(p, PauseShot(p), why)) << why;
    if (p == 0) {
      workBefore_ = FilesIn(work_, {kMenuSave, kBoxSave});
      picturesBefore_ = FilesIn(pictures_, {});
      ASSERT_TRUE(workBefore_[kCurrentImage] == kPictureBytes.substr(kZpxHeaderSize))
          << "PIC.ZPX was not opened";
    }
    if (p == troublePause_) {
      ASSERT_TRUE(MakeTrouble()) << workDrive_.failure() << pictureDrive_.failure();
    }
    if (p == lastPause_) EndTrouble();
    ASSERT_TRUE(run_.GoOn(p, why)) << why;
  }
  const test::LmrRun result = run_.Finish();
  EXPECT_EQ(result.status, 0) << result.err;
}

void Rig::CheckScreens() const {
  Screen before, after;
  ASSERT_TRUE(LoadScreen(PauseShot(0), before));
  ASSERT_TRUE(LoadScreen(PauseShot(lastPause_), after));
  EXPECT_EQ(after.palette, before.palette);
  ExpectSame(after, before, "the screen after the command", {kStatusField});
  ExpectStatusField(after, before);
  if (c_.message == nullptr) return;
  Screen box;
  ASSERT_TRUE(LoadScreen(boxShot_, box)) << "no shot of the box";
  // Over a dialog, the dialog itself was not on the screen before; the
  // box may reach past a small one.
  const Rect place = BoxOf(c_);
  const Rect covered = c_.over == BoxOver::kMainWindow ? place : FrameOf(c_);
  ExpectSame(box, before, "the screen around the box",
             {covered, place, kStatusField, kParkedPointer, TitleOf(c_.command)});
  ExpectSame(box, BoxAsDrawn(*c_.message, c_), "the message box", {PointerAt(BoxOkOf(c_))}, &place);
}

void Rig::CheckFiles() const {
  ExpectFiles(workAfter_, workBefore_, "work drive");
  Files picturesWanted = picturesBefore_;
  if (c_.saved != nullptr) picturesWanted[c_.saved] = kPictureBytes;
  ExpectFiles(picturesAfter_, picturesWanted, "picture drive");
  EXPECT_TRUE(test::ReadFile(check_ + "/CHECK.ZPX") == kPictureBytes)
      << "Save as after the trouble did not write the current picture";
}

}  // namespace

std::string MenuItem(MenuCommand command) {
  const MenuPlace p = PlaceOf(command);
  if (p.menu < 0) return {};
  const MenuTitle& t = kMenuTitles[p.menu];
  const MenuEntry& e = kMenuTables[p.menu].entries[p.entry];
  return Click(kMainWindow.x + t.x + t.width / 2, kMainWindow.y + t.y + t.height / 2) +
         Click(kMainWindow.x + t.boxX + 30, kMainWindow.y + e.y + 6);
}

std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

void RunCase(const Case& c) {
  if (c.knownFault != nullptr) GTEST_SKIP() << "known fault, being fixed: " << c.knownFault;
  if (!test::WhyNoSmallDrive().empty())
    GTEST_SKIP() << "needs small drives of its own: " << test::WhyNoSmallDrive();
  Rig rig(c);
  std::string why;
  ASSERT_TRUE(rig.Mounted(why)) << why;
  rig.PutFiles();
  rig.Run();
  if (testing::Test::HasFatalFailure()) return;
  rig.CheckScreens();
  rig.CheckFiles();
}

}  // namespace lmr::rig

namespace lmr {
TEST_P(RigCase, KeepsThePictureAndLeavesNoPartialFile) { rig::RunCase(GetParam()); }
}  // namespace lmr
