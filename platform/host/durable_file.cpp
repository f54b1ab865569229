/*
 * Callers write through file() and then call Commit, which uses up the stream. The spare lies in
 * the target's own directory because rename cannot cross file systems.
 */
#include "platform/host/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace lmr {

bool SyncFile(int fd) {
  while (fsync(fd) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool SyncDirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "a" gives ".", "/a" gives "/" and "/a/b" gives "/a".
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = SyncFile(fd);
  close(fd);
  return synced;
}

namespace {

mode_t ModeFor(const std::string& target) {
  struct stat info {};
  if (stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  // The mask can only be read by setting it, hence the second call to restore it; 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

SpareBeside::SpareBeside(const std::string& target) : target_(target) {
  std::string pattern = target + ".spare-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return;
  spare_ = name.data();
  // mkostemp makes the file with mode 0600, whatever the target has.
  fchmod(fd, ModeFor(target));
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) close(fd);
}

SpareBeside::~SpareBeside() {
  if (file_ != nullptr) std::fclose(file_);
  if (!spare_.empty()) std::remove(spare_.c_str());
}

bool SpareBeside::Commit() {
  if (file_ == nullptr) return false;
  // fsync sees only what has left stdio's buffer, so fflush comes first.
  const bool flushed = std::fflush(file_) == 0 && SyncFile(fileno(file_));
  const bool closed = std::fclose(file_) == 0;
  // fclose ends the stream even when it fails; the destructor must not close it again.
  file_ = nullptr;
  if (!flushed || !closed) return false;
  if (std::rename(spare_.c_str(), target_.c_str()) != 0) return false;
  // The spare's name is gone now, so the destructor has nothing to remove, even if the directory
  // flush fails.
  spare_.clear();
  return SyncDirectoryOf(target_);
}

}  // namespace lmr
