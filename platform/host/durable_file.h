// Files made whole on the host so that they outlive a power cut: the data
// flushed before the rename that puts them in place, the directory flushed
// after it, and only then success.
#pragma once
#include <string>

namespace lmr {

// fsync, again after an interruption. False when the data may not be on
// the disk.
bool SyncFile(int fd);

// fsync of the file at `path`.
bool SyncPath(const std::string& path);

// Flushes the directory that holds `path`, so that a rename into it lasts.
bool SyncDirectoryOf(const std::string& path);

// Flushes the file at `spare`, renames it over `target` and flushes the
// directory. False at the first step that fails: before the rename the old
// target stands as it was; a failed directory flush leaves the new file in
// place but unpromised.
bool DurableReplace(const std::string& spare, const std::string& target);

}  // namespace lmr
