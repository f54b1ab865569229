/*
 * Mounts a tmpfs of limited size and steers how much of it is free by writing a file of zeros.
 * LeaveRoom measures the free space, writes the surplus and measures again, so a wrong result is
 * reported rather than assumed away. Operations that fail leave their reason in failure_, and
 * mounted_ decides whether the destructor has anything to unmount.
 */
#include "tests/support/small_drive.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tests/support/run_lmr.h"

namespace lmr::test {

namespace {

std::string Options(uint32_t bytes) { return "size=" + std::to_string(bytes) + ",mode=0755"; }

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Writes `count` zero bytes; false at the first short write.
bool WriteZeros(int fd, uint64_t count) {
  std::vector<char> block(65536, 0);
  while (count > 0) {
    const size_t n = count < block.size() ? static_cast<size_t>(count) : block.size();
    const ssize_t put = write(fd, block.data(), n);
    // An interrupted write stored nothing and is tried again; a partial one just lowers count by
    // what was put.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    count -= static_cast<uint64_t>(put);
  }
  return true;
}

}  // namespace

SmallDrive::SmallDrive(const std::string& dir, uint32_t bytes) : dir_(dir), bytes_(bytes) {
  if (geteuid() != 0) {
    failure_ = "mounting a tmpfs needs root";
    return;
  }
  if (mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, Options(bytes).c_str()) != 0) {
    failure_ = Reason(("mount -t tmpfs on " + dir).c_str());
    return;
  }
  mounted_ = true;
}

SmallDrive::~SmallDrive() {
  if (!mounted_) return;
  // A plain unmount fails while a file is open there; detaching removes the drive from the tree at
  // once and frees it after the last use.
  if (umount2(dir_.c_str(), 0) != 0) umount2(dir_.c_str(), MNT_DETACH);
}

uint64_t SmallDrive::Free() const {
  struct statvfs info {};
  if (statvfs(dir_.c_str(), &info) != 0) return 0;
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

bool SmallDrive::LeaveRoom(uint32_t room) {
  // The old filler goes first so that its space counts as free, which lets a later call ask for
  // more room than an earlier one.
  DropFiller();
  const uint64_t free = Free();
  if (free < room) {
    failure_ = "only " + std::to_string(free) + " bytes free, " + std::to_string(room) + " wanted";
    return false;
  }
  const std::string path = dir_ + "/" + kFiller;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    failure_ = Reason("creating the filler");
    return false;
  }
  const bool whole = WriteZeros(fd, free - room);
  close(fd);
  if (!whole) {
    failure_ = Reason("writing the filler");
    return false;
  }
  // Blocks are whole: what is left is the room rounded down.
  const uint64_t left = Free();
  // With 65536 bytes free and room 5000, the filler's 60536 bytes take 15 blocks of 4096 and leave
  // 4096, which passes. Testing left > room first keeps the unsigned subtraction from wrapping.
  if (left > room || room - left >= 4096) {
    failure_ =
        std::to_string(left) + " bytes free after filling, " + std::to_string(room) + " wanted";
    return false;
  }
  return true;
}

void SmallDrive::DropFiller() {
  std::error_code ec;
  std::filesystem::remove(dir_ + "/" + kFiller, ec);
}

bool SmallDrive::SetReadOnly(bool readOnly) {
  // A remount replaces the flags, so nosuid and nodev must be given again or they would be lost.
  const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
  if (mount("tmpfs", dir_.c_str(), "tmpfs", flags, Options(bytes_).c_str()) != 0) {
    failure_ = Reason(readOnly ? "remounting read-only" : "remounting writable");
    return false;
  }
  return true;
}

const std::string& WhyNoSmallDrive() {
  static const std::string why = [] {
    TempDir probe;
    // Declared after probe, the drive is destroyed first, so it is unmounted before its directory
    // is removed.
    SmallDrive drive(probe.Make("probe"), 64 * 1024);
    return drive.mounted() ? std::string() : drive.failure();
  }();
  return why;
}

}  // namespace lmr::test
