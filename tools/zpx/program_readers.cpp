#include "tools/zpx/program_readers.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "files/messages.h"
#include "files/open_save.h"
#include "files/refusal.h"
#include "platform/host/host_dos.h"
#include "ui/state.h"

namespace lmr::zpx {
namespace {

namespace fs = std::filesystem;

// A screen nobody sees and a mouse that clicks whenever asked, so that the
// palette notice is answered at once.
class QuietMachine : public Machine {
 public:
  void PrepareScreen() override {}
  // Real memory stands behind the planes, because drawing and screen saves read and write through
  // this pointer; the masks keep the indices low.
  uint8_t* Plane(int page, int plane) override { return planes_[page & 1][plane & 3]; }
  void SelectShownPage(int) override {}
  void SelectDrawnPage(int page) override { drawn_ = page & 1; }
  int DrawnPage() const override { return drawn_; }
  void SetPaletteEntry(int, int, int, int) override {}
  void WaitRetrace() override {}
  // Up, up, down, down, and again: a click for whoever waits for one.
  MouseRead ReadMouse() override { return {0, 0, (reads_++ & 2) != 0}; }
  void BuzzerOn() override {}
  void BuzzerOff() override {}
  void Pause(uint32_t) override {}
  bool PrinterReady() override { return false; }
  void PrinterData(uint8_t) override {}
  void PrinterStrobe() override {}
  ClockBcd ReadClock() override { return {0x12, 0x00}; }
  void ClearTextScreen() override {}
  void HideTextCursor() override {}
  void ShowTextCursor() override {}

 private:
  uint8_t planes_[2][kPlaneCount][kPlaneSize] = {};
  int drawn_ = 0;
  // Bit 1 gives the button: reads 0 and 1 are up, 2 and 3 down. Being unsigned, the count may wrap
  // without breaking the pattern.
  unsigned reads_ = 0;
};

class Enter : public KeySource {
 public:
  // 13 is the carriage return; each read returns at once, so no wait for a key can block.
  uint8_t ReadKey() override { return 13; }
};

// A work directory of its own, removed with everything in it.
class WorkDirectory {
 public:
  // mkdtemp rewrites the X's in place, hence the writable, zero-ended copy. On failure the path
  // stays empty, which the caller must check.
  WorkDirectory() {
    const fs::path base = fs::temp_directory_path();
    std::string pattern = (base / "zpx-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr) path_ = name.data();
  }
  ~WorkDirectory() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  // A copy would remove the directory while the other object still used it.
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// What each of the program's refusal boxes says, in words of our own.
struct RefusalWords {
  const TextList* message;
  const char* words;
};
const RefusalWords kRefusalWords[] = {
    {&kWidthMessage,
     "it is 1000 pixels wide or more; Lumora opens pictures less than 1000 pixels wide"},
    {&kMonochromeMessage, "a monochrome picture, which Lumora does not open"},
    {&kBitMapFormatError, "not a BMP picture Lumora can read"},
    {&kTifFormatError, "not a TIFF picture Lumora can read"},
    {&kCompressedMessage, "a compressed TIFF, which Lumora does not open (only uncompressed ones)"},
    {&kJpegCannotOpen, "a JPEG picture Lumora's decoder cannot open"},
    {&kZpxFormatError, "not a ZPX file"},
    {&kWorkDriveFull, "no room left for its work image in the temporary directory (TMPDIR)"},
};

// Messages are matched by address, not by text, so the table must point at the very objects
// RefusalMessage returns.
const char* Words(Refusal refusal) {
  for (const RefusalWords& r : kRefusalWords)
    if (r.message == &RefusalMessage(refusal)) return r.words;
  return "the program refused it";
}

// Indexed by ReaderKind, so the order must match the enum: kTiff is 1 and gives PICTURE.TIF.
constexpr const char* kNames[] = {"PICTURE.BMP", "PICTURE.TIF", "PICTURE.JPG", "PICTURE.ZPX"};

}  // namespace

bool ReadWithProgram(const std::string& path, ReaderKind kind, PairPicture& picture,
                     std::string& error) {
  // Declared first so that it is destroyed last, after the stream and the HostDos that use the
  // directory.
  const WorkDirectory work;
  if (work.path().empty()) {
    error = "cannot make a work directory in " + fs::temp_directory_path().string();
    return false;
  }
  const char* name = kNames[static_cast<int>(kind)];
  std::error_code copyError;
  fs::copy_file(path, fs::path(work.path()) / name, copyError);
  if (copyError) {
    error = "cannot read " + path + ": " + copyError.message();
    return false;
  }
  DriveMap map;
  map.drives[0] = {true, work.path()};
  Enter keys;
  HostDos dos(map, keys);
  QuietMachine machine;
  auto s = std::make_unique<State>();
  s->machine = &machine;
  s->dos = &dos;
  std::strncpy(s->image.chosenFileName, name, sizeof s->image.chosenFileName - 1);
  const Refusal refusal = ReaderFor(name)(*s);
  if (Refused(refusal)) {
    error = path + ": " + Words(refusal);
    return false;
  }
  // The first three characters of the DOS name are dropped, leaving the part to look up under the
  // host directory.
  const fs::path rows = fs::path(work.path()) / (s->workFiles[kWorkImageFile] + 3);
  std::ifstream in(rows, std::ios::binary);
  picture.width = s->image.width;
  picture.height = s->image.height;
  picture.pairs.resize(static_cast<size_t>(2) * picture.width * picture.height);
  in.read(reinterpret_cast<char*>(picture.pairs.data()),
          static_cast<std::streamsize>(picture.pairs.size()));
  // A 3 by 2 picture needs 12 bytes. The picture has already been resized when this fails, so its
  // contents are not to be used.
  if (in.gcount() != static_cast<std::streamsize>(picture.pairs.size())) {
    error = path + ": the work image came out short";
    return false;
  }
  return true;
}

}  // namespace lmr::zpx
