/*
 * Turns host paths into a drive letter and DOS name, and those into scripted clicks and keys that
 * open a picture through the File menu. Bring resolves the paths, then tries to use the pictures
 * where they lie; failing that, it has them converted into one directory mapped as a drive. That
 * directory and its letter are kept for later calls, and the destructor clears away what is
 * unchanged there.
 */
#include "app/desktop/picture_intake.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "files/file_dialog.h"
#include "platform/host/host_dir.h"
#include "shell/main_window.h"
#include "shell/menu_tables.h"
#include "tools/zpx/import.h"
#include "ui/layout.h"

namespace lmr {
namespace {

struct Spot {
  int x, y;
};

// The rectangle is relative to its window, whose corner is x0, y0. Halves are dropped: edges 10
// and 21 give 15.
Spot Centre(const HitRect& r, int x0, int y0) {
  return {x0 + (r.x1 + r.x2) / 2, y0 + (r.y1 + r.y2) / 2};
}

std::string Click(Spot p) {
  return "click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

// Open's label in the File menu: a click just below its top row.
Spot OpenItem() {
  const MenuTitle& title = kMenuTitles[kFileMenu];
  for (const MenuEntry& e : menu_data::kFile)
    if (e.command == MenuCommand::kOpen) return {kMainX + title.boxX + 30, e.y + 6};
  return {0, 0};
}

// The extensions whose reader is that of the picture's kind.
bool ExtensionFits(const std::string& dosName, const std::string& kind) {
  struct Fit {
    const char* kind;
    const char* extension;
  };
  static constexpr Fit kFits[] = {
      {"BMP", "BMP"}, {"TIFF", "TIF"}, {"JPEG", "JPG"}, {"JPEG", "JIF"}, {"ZPX", "ZPX"}};
  const size_t dot = dosName.find('.');
  if (dot == std::string::npos) return false;
  // All that follows the dot must match: a TIFF shown as PIC.TIF fits, a JPEG shown as PIC.BMP
  // does not.
  for (const Fit& f : kFits)
    if (kind == f.kind && dosName.compare(dot + 1, std::string::npos, f.extension) == 0)
      return true;
  return false;
}

std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/')); }
// Without a slash, npos + 1 wraps to 0 and the whole string is the leaf.
std::string Leaf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool Resolve(const std::string& path, std::string& real, std::string& problems) {
  struct stat info {};
  if (!RealPath(path, real) || stat(real.c_str(), &info) != 0) {
    problems += path + ": " + std::strerror(errno) + "\n";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    problems += path + ": not a file\n";
    return false;
  }
  return true;
}

}  // namespace

Script OpenInput(const std::string& dosPath) {
  const HitRect& file = kMainHitList.entries[kHitFileMenu];
  const std::string text = Click(Centre(file, kMainX, 0)) + Click(OpenItem()) +
                           Click(Centre(kNameFieldHit, kMainX + kFileDialogLeft, kFileDialogTop)) +
                           "type " + dosPath + "\nkey 13\n";
  Script script;
  std::string error;
  ParseScript(text, script, error);
  return script;
}

Script CloseBoxInput() {
  Script script;
  std::string error;
  ParseScript(Click(Centre(kMainHitList.entries[kHitCloseBox], kMainX, 0)), script, error);
  return script;
}

PictureIntake::PictureIntake(HostDos& dos, std::string ownParent)
    : dos_(dos), ownParent_(std::move(ownParent)) {}

PictureIntake::~PictureIntake() {
  // Unchanged means the size and the modification time, to the nanosecond, that Convert recorded.
  // A file already gone fails stat and is passed over.
  for (const Made& m : made_) {
    struct stat info {};
    if (stat(m.path.c_str(), &info) != 0 || info.st_size != m.size ||
        info.st_mtim.tv_sec != m.modified.tv_sec || info.st_mtim.tv_nsec != m.modified.tv_nsec)
      continue;
    unlink(m.path.c_str());
  }
  if (!ownDir_.empty()) rmdir(ownDir_.c_str());  // fails, as it should, unless empty
}

PictureIntake::Brought PictureIntake::Bring(const std::vector<std::string>& paths) {
  Brought brought;
  std::vector<Picture> pictures;
  for (const std::string& path : paths) {
    std::string real;
    if (Resolve(path, real, brought.problems)) pictures.push_back({real, {}, {}});
  }
  if (pictures.empty()) return brought;
  int drive = -1;
  // One picture that does not fit sends the whole set to conversion, as all must share one drive.
  // OwnDrive then replaces any letter left in drive.
  if (!OnFolderDrive(pictures, drive)) {
    if (!OwnDrive(drive, brought.problems)) return brought;
    Convert(pictures, brought.problems);
  }
  for (const Picture& p : pictures) {
    if (p.dos.empty()) continue;
    // Drive 3 and PIC.BMP make D:\PIC.BMP.
    brought.input = OpenInput(std::string(1, static_cast<char>('A' + drive)) + ":\\" + p.dos);
    break;
  }
  return brought;
}

bool PictureIntake::OnFolderDrive(std::vector<Picture>& pictures, int& drive) {
  const std::string dir = Folder(pictures[0].path);
  // Checked for the whole set before FolderDrive, which may map a new letter, so a set failing
  // here uses none up. The extension check has to wait, since the shown name depends on the drive.
  for (Picture& p : pictures)
    if (Folder(p.path) != dir || !zpx::ProgramOpens(p.path, p.kind)) return false;
  drive = FolderDrive(dir);
  if (drive < 0) return false;
  for (Picture& p : pictures) {
    p.dos = dos_.ShownName(drive, Leaf(p.path));
    if (!ExtensionFits(p.dos, p.kind)) return false;
  }
  return true;
}

// A drive whose root is the folder, else one mapped to it now.
int PictureIntake::FolderDrive(const std::string& dir) {
  const DriveMap& map = dos_.Drives();
  for (int d = 0; d < 26; ++d) {
    std::string root;
    // The folder comes from a resolved path, so the drive's directory is resolved too; otherwise
    // one reached through a symbolic link would not match.
    if (map.drives[d].exists && RealPath(map.drives[d].hostDir, root) && root == dir) return d;
  }
  const int free = FreeLetter();
  // With no letter left or the mapping refused, -1 makes OnFolderDrive give up and Bring convert
  // instead.
  return free >= 0 && dos_.MapDrive(free, dir) ? free : -1;
}

// From C on: A and B are the removable drives.
int PictureIntake::FreeLetter() const {
  for (int d = 2; d < 26; ++d)
    if (!dos_.Drives().drives[d].exists) return d;
  return -1;
}

bool PictureIntake::OwnDrive(int& drive, std::string& problems) {
  if (ownDrive_ >= 0) {
    drive = ownDrive_;
    return true;
  }
  std::error_code ignored;
  // A failure here needs no report of its own: mkdtemp then fails as well and gives the reason.
  std::filesystem::create_directories(ownParent_, ignored);
  std::string pattern = ownParent_ + "/XXXXXX";
  // Sought before mkdtemp, so that running out of letters leaves no empty directory behind.
  const int free = FreeLetter();
  if (free < 0) {
    problems += "no drive letter is left for the converted pictures\n";
    return false;
  }
  // Overwrites the X's in place, so pattern holds the real directory name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    problems += ownParent_ + ": " + std::strerror(errno) + "\n";
    return false;
  }
  ownDir_ = pattern;
  dos_.MapDrive(free, ownDir_);
  ownDrive_ = drive = free;
  return true;
}

void PictureIntake::Convert(std::vector<Picture>& pictures, std::string& problems) {
  for (Picture& p : pictures) {
    const std::string name = zpx::FreeDosName(p.path, ownDir_);
    const std::string out = ownDir_ + "/" + name;
    std::string error;
    if (!zpx::ImportPicture(p.path, out, true, error)) {
      problems += error + "\n";
      continue;
    }
    struct stat info {};
    // Taken straight after the import, as the state the destructor compares with. A file that
    // cannot be examined is not recorded, and so is not deleted later.
    if (stat(out.c_str(), &info) == 0) made_.push_back({out, info.st_mtim, info.st_size});
    p.dos = dos_.ShownName(ownDrive_, name);
  }
}

}  // namespace lmr
