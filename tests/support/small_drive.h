// A small file system of a test's own: a tmpfs mounted on a directory, so
// that a full disk and a read-only one are real ones, as the program would
// meet them. Mounting needs root; where it cannot be had, the reason says
// why, for the test to skip with.
#pragma once
#include <cstdint>
#include <string>

namespace lmr::test {

class SmallDrive {
 public:
  // Mounts a tmpfs of `bytes` (whole 4 KiB blocks) on the existing `dir`.
  SmallDrive(const std::string& dir, uint32_t bytes);
  // Unmounts, whatever happened; a drive still busy is detached.
  ~SmallDrive();
  SmallDrive(const SmallDrive&) = delete;
  SmallDrive& operator=(const SmallDrive&) = delete;

  bool mounted() const { return mounted_; }
  // Why the mount or the last change failed.
  const std::string& failure() const { return failure_; }
  const std::string& dir() const { return dir_; }

  // Fills the drive with kFiller so that `room` bytes stay free, rounded
  // down to whole blocks: 0 leaves not one byte.
  bool LeaveRoom(uint32_t room);
  // Removes the filler again.
  void DropFiller();
  bool SetReadOnly(bool readOnly);
  // Bytes free for an ordinary file.
  uint64_t Free() const;

  static constexpr char kFiller[] = "FILLER.DAT";

 private:
  std::string dir_;
  uint32_t bytes_ = 0;
  bool mounted_ = false;
  std::string failure_;
};

// Empty when small drives can be mounted here; else why not (not root, or
// the kernel refused a tmpfs), checked once a process.
const std::string& WhyNoSmallDrive();

}  // namespace lmr::test
