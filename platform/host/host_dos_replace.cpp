#include "platform/host/host_dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/host/durable_file.h"
#include "platform/host/host_dir.h"

namespace lmr {
namespace {

// A rename that leaves whatever stands at `to` alone; where the file system
// cannot promise that, a look first.
bool RenameToNewName(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat existing {};
  return lstat(to.c_str(), &existing) != 0 && rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

bool HostDos::Delete(const char* name) {
  Target target;
  if (!Find(name, target)) return false;
  if (Spare* spare = SpareOf(target)) {
    const bool gone = unlink(spare->Path().c_str()) == 0;
    DropSpare(*spare);
    return gone;
  }
  if (!target.Found() || target.Entry().directory) return false;
  return unlink(target.EntryPath().c_str()) == 0;
}

bool HostDos::Rename(const char* from, const char* to) {
  Target source;
  Target destination;
  if (!Find(from, source) || !Find(to, destination)) return false;
  if (source.place.drive != destination.place.drive || !source.Found()) return false;
  if (destination.Found()) return false;  // DOS never replaces
  std::string newPath;
  return destination.NewPath(newPath) && RenameToNewName(source.EntryPath(), newPath);
}

namespace {

constexpr int kLooks = 16;

// What the name leads to now. Another run renaming its save over the name in
// the moment of the look leaves it with the file that rename replaced, under
// no name any more; a look again finds the one put in its place.
bool LookAt(const std::string& path, struct stat& info) {
  for (int look = 0; look < kLooks; ++look) {
    if (lstat(path.c_str(), &info) != 0) return false;
    if (info.st_nlink != 0) return true;
  }
  return false;
}

// The host file a rename over `path` replaces: the entry, or the file a
// symlink leads to on the drive; with that file's mode. False for what no
// single rename can replace unnoticed or DOS would not let be written.
bool ReplaceableFile(const std::string& path, const std::string& root, std::string& file,
                     mode_t& mode) {
  struct stat info {};
  if (!LookAt(path, info)) return false;
  file = path;
  if (S_ISLNK(info.st_mode) &&
      (!RealPath(path, file) || !Inside(file, root) || !LookAt(file, info)))
    return false;
  // Read only as DOS shows it, as well as for this user.
  const bool writable = (info.st_mode & S_IWUSR) != 0 && access(file.c_str(), W_OK) == 0;
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || !writable) return false;
  mode = info.st_mode & 07777;
  return true;
}

}  // namespace

bool HostDos::MovedFile(const Target& source, std::string& moved, mode_t& mode, Spare*& spare) {
  spare = SpareOf(source);
  if (spare != nullptr) {
    moved = spare->Path();
  } else if (source.Found()) {
    moved = source.EntryPath();
  } else {
    return false;
  }
  struct stat own {};
  if (lstat(moved.c_str(), &own) != 0 || !S_ISREG(own.st_mode)) return false;
  mode = own.st_mode & 07777;
  return true;
}

// A save is flushed before the rename (else a power cut can leave the name
// on a file whose data never reached the disk) and its directory after it
// (else the rename itself may not last); only then is it done.
bool HostDos::PutInPlace(const std::string& moved, const std::string& to, bool over, Spare* spare) {
  if (spare != nullptr && !SyncFile(spare->fd)) return false;
  if (over ? rename(moved.c_str(), to.c_str()) != 0 : !RenameToNewName(moved, to)) return false;
  if (spare == nullptr) return true;
  DropSpare(*spare);
  return SyncDirectoryOf(to);
}

// `to` is resolved once, here; the rename then goes to that host file, so
// no later lookup of the DOS name can land on a sibling. Only a save (from
// a spare) is flushed: the other files the program replaces are its work
// files, and no run reads what an earlier run left of those.
bool HostDos::ReplaceFile(const char* from, const char* to) {
  Target source;
  Target destination;
  if (!Find(from, source) || !Find(to, destination)) return false;
  std::string moved;
  mode_t ownMode = 0;
  Spare* spare = nullptr;
  if (source.place.drive != destination.place.drive || !MovedFile(source, moved, ownMode, spare))
    return false;
  if (!destination.Found()) {
    std::string newPath;
    return destination.NewPath(newPath) && PutInPlace(moved, newPath, false, spare);
  }
  std::string file;
  mode_t mode = 0;
  if (destination.Entry().directory ||
      !ReplaceableFile(destination.EntryPath(), destination.place.root, file, mode))
    return false;
  if (mode != ownMode) chmod(moved.c_str(), mode);
  if (PutInPlace(moved, file, true, spare)) return true;
  if (mode != ownMode) chmod(moved.c_str(), ownMode);
  return false;
}

}  // namespace lmr
