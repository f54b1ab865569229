#include "platform/host/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace lmr {

bool SyncFile(int fd) {
  while (fsync(fd) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool SyncDirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = SyncFile(fd);
  close(fd);
  return synced;
}

bool SyncPath(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = SyncFile(fd);
  close(fd);
  return synced;
}

bool DurableReplace(const std::string& spare, const std::string& target) {
  return SyncPath(spare) && std::rename(spare.c_str(), target.c_str()) == 0 && SyncDirectoryOf(target);
}

}  // namespace lmr
