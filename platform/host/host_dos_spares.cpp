#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/host/dos_names.h"
#include "platform/host/host_dos.h"

namespace lmr {
namespace {

// Hidden, so the file dialog never lists a spare; the process id and a
// random part make a name no other run picks, and O_EXCL makes sure.
constexpr std::string_view kSparePrefix = ".lmrsave-";
constexpr int kSpareTries = 16;

bool IsSpareName(const std::string& typed, std::string& dos) {
  if (!DosNameFromTyped(typed, dos) || dos.size() != 12) return false;
  return dos.compare(0, 7, "LMRSAVE") == 0 && dos[7] >= '0' && dos[7] <= '9' &&
         dos.compare(8, 4, ".TMP") == 0;
}

std::string NewSpareName() {
  uint64_t random = 0;
  if (getrandom(&random, sizeof random, 0) != sizeof random) random ^= uint64_t(time(nullptr));
  char name[64];
  std::snprintf(name, sizeof name, "%.*s%ld-%016llx.tmp", int(kSparePrefix.size()),
                kSparePrefix.data(), long(getpid()), static_cast<unsigned long long>(random));
  return name;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name still leads to this very file: a sweeping run may have
// taken a spare in the moment between its creation and its lock.
bool StillNamed(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && SameFile(held, named);
}

// A spare whose lock nobody holds belongs to no live run.
void SweepOne(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, path)) unlink(path.c_str());
  close(fd);
}

void SweepStaleSpares(const std::string& dir) {
  DIR* stream = opendir(dir.c_str());
  if (stream == nullptr) return;
  while (const dirent* item = readdir(stream))
    if (std::string_view(item->d_name).starts_with(kSparePrefix))
      SweepOne(dir + "/" + item->d_name);
  closedir(stream);
}

// A new spare, locked and still under its name; -1 when none can be made.
int MakeSpare(const std::string& dir, std::string& host) {
  for (int tries = 0; tries < kSpareTries; ++tries) {
    host = NewSpareName();
    const std::string path = dir + "/" + host;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX) == 0 && StillNamed(fd, path)) return fd;
    close(fd);
  }
  return -1;
}

}  // namespace

bool HostDos::NamesSpare(const Target& target) const {
  std::string dos;
  return !target.Found() && IsSpareName(target.place.last, dos);
}

int HostDos::CreateSpare(const Target& target) {
  std::string dos;
  if (!IsSpareName(target.place.last, dos)) return -1;
  if (Spare* old = SpareOf(target)) {
    unlink(old->Path().c_str());
    DropSpare(*old);
  }
  Spare* free = nullptr;
  for (Spare& spare : spares_)
    if (spare.fd < 0 && free == nullptr) free = &spare;
  if (free == nullptr) return -1;
  SweepStaleSpares(target.dir);
  std::string host;
  const int fd = MakeSpare(target.dir, host);
  if (fd < 0) return -1;
  // The record keeps its own descriptor, and with it the lock, past the
  // program's Close, until the spare is put in place or deleted.
  free->fd = dup(fd);
  if (free->fd < 0) {
    unlink((target.dir + "/" + host).c_str());
    close(fd);
    return -1;
  }
  free->dir = target.dir;
  free->dos = dos;
  free->host = host;
  return fd;
}

HostDos::Spare* HostDos::SpareOf(const Target& target) {
  std::string dos;
  if (target.Found() || !IsSpareName(target.place.last, dos)) return nullptr;
  for (Spare& spare : spares_)
    if (spare.fd >= 0 && spare.dir == target.dir && spare.dos == dos) return &spare;
  return nullptr;
}

void HostDos::DropSpare(Spare& spare) {
  close(spare.fd);
  spare = Spare{};
}

}  // namespace lmr
