#include "platform/host/host_dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/host/dos_names.h"

namespace lmr {

bool HostDos::Delete(const char* name) {
  Target target;
  if (!Find(name, target) || !target.Found() || target.Entry().directory) return false;
  return unlink(target.EntryPath().c_str()) == 0;
}

bool HostDos::Rename(const char* from, const char* to) {
  Target source;
  Target destination;
  if (!Find(from, source) || !Find(to, destination)) return false;
  if (source.place.drive != destination.place.drive || !source.Found()) return false;
  if (destination.Found()) return false;  // DOS never replaces
  std::string dosName;
  if (!DosNameFromTyped(destination.place.last, dosName)) return false;
  const std::string newPath = destination.dir + "/" + dosName;
  struct stat existing {};
  if (lstat(newPath.c_str(), &existing) == 0) return false;
  return rename(source.EntryPath().c_str(), newPath.c_str()) == 0;
}

namespace {

// The host file a rename over `path` replaces: the entry, or the file a
// symlink leads to on the drive; with that file's mode. False for what no
// single rename can replace unnoticed or DOS would not let be written.
bool ReplaceableFile(const std::string& path, const std::string& root, std::string& file,
                     mode_t& mode) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  file = path;
  if (S_ISLNK(info.st_mode) &&
      (!RealPath(path, file) || !Inside(file, root) || lstat(file.c_str(), &info) != 0))
    return false;
  // Read only as DOS shows it, as well as for this user.
  const bool writable = (info.st_mode & S_IWUSR) != 0 && access(file.c_str(), W_OK) == 0;
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || !writable) return false;
  mode = info.st_mode & 07777;
  return true;
}

// A rename that leaves whatever stands at `to` alone; where the file system
// cannot promise that, a look first, as Rename takes.
bool RenameToNewName(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat existing {};
  return lstat(to.c_str(), &existing) != 0 && rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

// `to` is resolved once, here; the rename then goes to that host file, so
// no later lookup of the DOS name can land on a sibling.
bool HostDos::ReplaceFile(const char* from, const char* to) {
  Target source;
  Target destination;
  if (!Find(from, source) || !Find(to, destination)) return false;
  if (source.place.drive != destination.place.drive || !source.Found()) return false;
  const std::string moved = source.EntryPath();
  struct stat own {};
  if (lstat(moved.c_str(), &own) != 0 || !S_ISREG(own.st_mode)) return false;
  if (!destination.Found()) {
    std::string dosName;
    if (!DosNameFromTyped(destination.place.last, dosName)) return false;
    return RenameToNewName(moved, destination.dir + "/" + dosName);
  }
  std::string file;
  mode_t mode = 0;
  if (destination.Entry().directory ||
      !ReplaceableFile(destination.EntryPath(), destination.place.root, file, mode))
    return false;
  const mode_t ownMode = own.st_mode & 07777;
  if (mode != ownMode) chmod(moved.c_str(), mode);
  if (rename(moved.c_str(), file.c_str()) == 0) return true;
  if (mode != ownMode) chmod(moved.c_str(), ownMode);
  return false;
}

}  // namespace lmr
