// One directory of a drive as DOS sees it: the visible host entries that stay
// inside the drive, each with the 8.3 name it shows.
#pragma once
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace lmr {

struct HostEntry {
  std::string host;       // name on the host
  std::string dos;        // shown name: upper-case 8.3, or an alias
  bool directory = false;
  // A symlink (or an entry of unknown type) had to be followed to be let
  // in; what it points at is kept, so that EntryInfo need not check again.
  bool followed = false;
  struct stat target {};  // filled only when `followed`; read it through EntryInfo
};

// The resolved path; false when the path does not resolve.
bool RealPath(const std::string& path, std::string& real);
// True when the resolved path `real` is `root` or lies below it.
bool Inside(const std::string& real, const std::string& root);
bool IsDirectory(const std::string& path);

// The entries of `dir`, sorted by host name: regular files and directories
// whose names do not start with ".", and symlinks to them that stay inside
// `root` (a resolved path). False when `dir` is no directory inside `root`.
// `dir` equal to `root` is taken as resolved already.
bool ListDirectory(const std::string& dir, const std::string& root,
                   std::vector<HostEntry>& entries);

// What the entry of `dir` stands for, symlinks followed. Plain files and
// directories are listed from their type alone and looked at only here;
// false when such an entry is gone or no longer what the listing said.
bool EntryInfo(const std::string& dir, const HostEntry& entry, struct stat& info);

// The entry a name means: the host name exactly, else the shown name (as DOS
// would cut the typed one), else the host name in any case. -1 for none.
int FindEntry(const std::vector<HostEntry>& entries, std::string_view name);

}  // namespace lmr
