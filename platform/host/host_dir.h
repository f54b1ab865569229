// One directory of a drive as DOS sees it: the visible host entries that stay
// inside the drive, each with the 8.3 name it shows.
#pragma once
#include <sys/stat.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/dos_names.h"

namespace lmr {

struct HostEntry {
  std::string host;  // name on the host
  std::string dos;   // shown name: upper-case 8.3, or an alias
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

// What each directory has shown in this run, by its resolved path.
using ShownDirectories = std::map<std::string, ShownNames>;

// The entries of `dir`, sorted by host name: regular files and directories
// whose names do not start with ".", and symlinks to them that stay inside
// `root` (a resolved path). False when `dir` is no directory inside `root`.
// `dir` equal to `root` is taken as resolved already. The shown names are
// kept in `shown` for the directory, so each keeps its name for the run.
bool ListDirectory(const std::string& dir, const std::string& root, ShownDirectories& shown,
                   std::vector<HostEntry>& entries);

// What the entry of `dir` stands for, symlinks followed. Plain files and
// directories are listed from their type alone and looked at only here;
// false when such an entry is gone or no longer what the listing said.
bool EntryInfo(const std::string& dir, const HostEntry& entry, struct stat& info);

// The entry a name means; -1 for none. A name DOS takes as it is (8.3, of
// DOS's characters, in either case) means the entry shown under it and no
// other, so that a name given to one file never reaches its case twin or
// the file behind an alias. Any other name: the host name exactly, else
// the shown name DOS cuts it to, else the host name in any case.
int FindEntry(const std::vector<HostEntry>& entries, std::string_view name);

// The entry of exactly this host name; -1 for none.
int FindHostName(const std::vector<HostEntry>& entries, std::string_view host);

}  // namespace lmr
