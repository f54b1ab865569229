#include "platform/host/host_dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/host/host_dir.h"

namespace lmr {

int HostDos::FreeSlot() const {
  for (int i = 0; i < kMaxOpenFiles; ++i)
    if (files_[i].fd < 0) return i;
  return -1;
}

HostDos::OpenFile* HostDos::FileOf(int handle) {
  const int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxOpenFiles || files_[slot].fd < 0) return nullptr;
  return &files_[slot];
}

namespace {

// A file made anew in place of an old one of the same name and mode, rather
// than emptied: some file systems write an emptied file's old data out when
// it is closed, and a screen save is emptied at every menu. A file with
// other names (a hard link) or a symlink is emptied, so that what the other
// names see follows it; one we may not write is left to fail as before.
int Recreate(const std::string& path) {
  struct stat own {};
  if (lstat(path.c_str(), &own) == 0 && S_ISREG(own.st_mode) && own.st_nlink == 1 &&
      access(path.c_str(), W_OK) == 0 && unlink(path.c_str()) == 0)
    return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                own.st_mode & 07777);
  return open(path.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
}

// A new file at the path NewPath gives; O_EXCL keeps an unlisted host
// entry of that name (a symlink leading off the drive) untouched.
int CreateNamed(const std::string& path) {
  return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// A directory handle of the next step down, never through a link.
int StepDown(int dir, const std::string& part) {
  const int next = openat(dir, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (next >= 0 && (fstat(next, &info) != 0 || !S_ISDIR(info.st_mode))) {
    close(next);
    return -1;
  }
  return next;
}

// `real` (below `root`) opened from the drive's own directory, one step at a
// time, none through a link: a link put on the way after `real` was
// resolved fails the open rather than lead off the drive.
int OpenWalking(const std::string& root, const std::string& real) {
  std::string_view rest = std::string_view(real).substr(root == "/" ? 1 : root.size() + 1);
  int dir = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  while (dir >= 0) {
    const size_t slash = rest.find('/');
    const std::string part(rest.substr(0, slash));
    if (slash == std::string_view::npos) {
      const int fd =
          openat(dir, part.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      close(dir);
      return fd;
    }
    const int next = StepDown(dir, part);
    close(dir);
    dir = next;
    rest.remove_prefix(slash + 1);
  }
  return -1;
}

// Opened without waiting (a FIFO has no writer to wait for), and kept only
// when it is a regular file; then reads block as they always did.
int KeepRegular(int fd) {
  struct stat info {};
  if (fd < 0) return -1;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int HostDos::Create(const char* name) {
  Target target;
  if (!Find(name, target)) return -1;
  const int slot = FreeSlot();
  if (slot < 0) return -1;
  int fd = -1;
  std::string newPath;
  if (target.Found()) {
    if (target.Entry().directory) return -1;
    fd = Recreate(target.EntryPath());
  } else if (NamesSpare(target)) {
    fd = CreateSpare(target);
  } else if (target.NewPath(newPath)) {
    fd = CreateNamed(newPath);
  }
  if (fd < 0) return -1;
  Take(files_[slot], fd, true);
  return kFirstHandle + slot;
}

// The entry is resolved once, here, and must lie on the drive; the open
// then follows no link, so what is swapped in after the listing is refused.
int HostDos::OpenBelowRoot(const Target& target) {
  std::string real;
  if (!RealPath(target.EntryPath(), real) || real == target.place.root ||
      !Inside(real, target.place.root))
    return -1;
  if (openHook_) openHook_(target.EntryPath());
  return KeepRegular(OpenWalking(target.place.root, real));
}

int HostDos::Open(const char* name) {
  Target target;
  if (!Find(name, target) || !target.Found() || target.Entry().directory) return -1;
  const int slot = FreeSlot();
  if (slot < 0) return -1;
  const int fd = OpenBelowRoot(target);
  if (fd < 0) return -1;
  Take(files_[slot], fd, false);
  return kFirstHandle + slot;
}

void HostDos::SetOpenHook(std::function<void(const std::string& path)> hook) {
  openHook_ = std::move(hook);
}

void HostDos::Close(int handle) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return;
  close(file->fd);
  file->fd = -1;
}

// A slot keeps its read-ahead buffer from one file to the next, so opening
// a file allocates nothing once the slot has been used for reading.
void HostDos::Take(OpenFile& file, int fd, bool writable) {
  file.fd = fd;
  file.writable = writable;
  file.aheadPos = file.aheadLen = 0;
  file.backward = false;
  file.hostPos = 0;
  struct stat info {};
  const bool known = fstat(fd, &info) == 0;
  file.device = known ? info.st_dev : 0;
  file.inode = known ? info.st_ino : 0;
  if (!writable && file.ahead.empty()) file.ahead.resize(kReadAhead + 2 * kHostPage);
}

}  // namespace lmr
