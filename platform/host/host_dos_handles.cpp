#include "platform/host/host_dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/host/dos_names.h"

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

}  // namespace

int HostDos::Create(const char* name) {
  Target target;
  if (!Find(name, target)) return -1;
  const int slot = FreeSlot();
  if (slot < 0) return -1;
  int fd = -1;
  if (target.Found()) {
    if (target.Entry().directory) return -1;
    fd = Recreate(target.EntryPath());
  } else {
    // A new file takes the name DOS would store; O_EXCL keeps an unlisted
    // host entry of that name (a symlink leading off the drive) untouched.
    std::string dosName;
    if (!DosNameFromTyped(target.place.last, dosName)) return -1;
    fd = open((target.dir + "/" + dosName).c_str(),
              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  if (fd < 0) return -1;
  Take(files_[slot], fd, true);
  return kFirstHandle + slot;
}

int HostDos::Open(const char* name) {
  Target target;
  if (!Find(name, target) || !target.Found() || target.Entry().directory) return -1;
  const int slot = FreeSlot();
  if (slot < 0) return -1;
  const int fd = open(target.EntryPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  Take(files_[slot], fd, false);
  return kFirstHandle + slot;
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
