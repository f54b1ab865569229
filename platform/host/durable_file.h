// Files made whole on the host so that they outlive a power cut: the data
// flushed before the rename that puts them in place, the directory flushed
// after it, and only then success.
#pragma once
#include <cstdio>
#include <string>

namespace lmr {

// fsync, again after an interruption. False when the data may not be on
// the disk.
bool SyncFile(int fd);

// Flushes the directory that holds `path`, so that a rename into it lasts.
bool SyncDirectoryOf(const std::string& path);

// A file written beside `target` under a name of its own, made
// exclusively, with the mode the target has (else what the umask leaves
// of 0666); Commit flushes it, renames it over `target` and flushes the
// directory, and a spare never committed is removed.
class SpareBeside {
 public:
  explicit SpareBeside(const std::string& target);
  ~SpareBeside();
  SpareBeside(const SpareBeside&) = delete;
  SpareBeside& operator=(const SpareBeside&) = delete;

  // Null when no spare could be made.
  std::FILE* file() const { return file_; }
  // False at the first step that fails: before the rename the old target
  // stands as it was; a failed directory flush leaves the new file in
  // place but unpromised.
  bool Commit();

 private:
  std::string target_;
  std::string spare_;
  std::FILE* file_ = nullptr;
};

}  // namespace lmr
