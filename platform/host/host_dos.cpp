#include "platform/host/host_dos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/host/text_out.h"

namespace lmr {

HostDos::HostDos(DriveMap map, KeySource& keys) : map_(std::move(map)), keys_(keys) {
  lockFd_.fill(-1);
  StartInHostDirectory();
}

HostDos::~HostDos() {
  for (OpenFile& file : files_)
    if (file.fd >= 0) close(file.fd);
  for (int fd : lockFd_)
    if (fd >= 0) close(fd);
  for (Spare& spare : spares_)
    if (spare.fd >= 0) {
      unlink(spare.Path().c_str());
      DropSpare(spare);
    }
}

uint8_t HostDos::ReadKey() { return keys_.ReadKey(); }

// DOS prints up to the "$"; a NUL stops it too, so that a text without its
// "$" cannot run on through memory.
void HostDos::PrintString(const char* text) {
  const char* end = text;
  while (*end != '$' && *end != '\0') ++end;
  WriteShiftJis(textOut_, std::string_view(text, static_cast<size_t>(end - text)));
}

void HostDos::Exit(int code) {
  std::fflush(stdout);
  if (textOut_ != stdout) std::fflush(textOut_);
  if (exitHook_) exitHook_(code);
  std::exit(code);
}

namespace {

bool Refuse(char letter, const char* dir, const std::string& why) {
  std::fprintf(stderr, "lmr: drive %c: (%s) %s\n", letter, dir, why.c_str());
  return false;
}

// Whether the directory takes a new file, as the kernel judges it for us
// (modes, ACLs, a read-only mount), without writing to the disk.
bool Writable(const std::string& dir, int& error) {
  const bool writable = faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  error = errno;
  return writable;
}

// Why a drive's directory is not there to be claimed; empty when it is.
std::string NotReady(const std::string& dir) {
  struct stat info {};
  if (stat(dir.c_str(), &info) == 0)
    return S_ISDIR(info.st_mode) ? "" : dir + " is not a directory";
  if (errno == ENOENT) return dir + " does not exist";
  return dir + ": " + std::strerror(errno);
}

}  // namespace

// The lock sits on the drive's directory itself, so no lock file shows in
// its listing, and it goes with the process however that ends.
bool HostDos::ClaimWorkDrive(int drive) {
  if (drive < 0 || drive >= 26 || !map_.drives[drive].exists) {
    const char letter = drive >= 0 && drive < 26 ? static_cast<char>('A' + drive) : '?';
    std::fprintf(stderr, "lmr: drive %c: does not exist\n", letter);
    return false;
  }
  if (lockFd_[drive] >= 0) return true;
  const char letter = static_cast<char>('A' + drive);
  const DriveMapping& mapping = map_.drives[drive];
  const std::string& dir = mapping.hostDir;
  if (const std::string why = NotReady(dir); !why.empty())
    return mapping.toldNotDirectory ? false : Refuse(letter, dir.c_str(), "is not ready: " + why);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (fd >= 0) close(fd);
    if (error == EWOULDBLOCK) return Refuse(letter, dir.c_str(), "is in use by another run of lmr");
    return Refuse(letter, dir.c_str(), std::string("cannot be locked: ") + std::strerror(error));
  }
  int error = 0;
  if (!Writable(dir, error)) {
    close(fd);
    return Refuse(letter, dir.c_str(), std::string("cannot be written: ") + std::strerror(error));
  }
  lockFd_[drive] = fd;
  return true;
}

CriticalVector HostDos::GetCriticalVector() { return critical_; }

void HostDos::SetCriticalVector(CriticalVector vector) { critical_ = vector; }

void HostDos::SetExitHook(ExitHook hook) { exitHook_ = std::move(hook); }

void HostDos::SetTextOut(std::FILE* out) { textOut_ = out; }

}  // namespace lmr
