#include "platform/host/host_dir.h"

#include <dirent.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/host/dos_names.h"

namespace lmr {
namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  auto same = [&](char x, char y) { return lower(x) == lower(y); };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

// A symlink counts only while what it points at stays on the drive.
bool Follow(const std::string& path, const std::string& root, HostEntry& entry) {
  struct stat own {};
  if (lstat(path.c_str(), &own) != 0) return false;
  if (S_ISLNK(own.st_mode)) {
    std::string target;
    if (!RealPath(path, target) || !Inside(target, root)) return false;
  }
  if (stat(path.c_str(), &entry.target) != 0) return false;
  entry.followed = true;
  entry.directory = S_ISDIR(entry.target.st_mode);
  return entry.directory || S_ISREG(entry.target.st_mode);
}

// The type readdir gives settles a plain file or directory without a host
// call per entry; a symlink, or a file system that gives no type, is looked at.
bool Admit(const std::string& dir, const dirent& item, const std::string& root, HostEntry& entry) {
  switch (item.d_type) {
    case DT_REG:
      return true;
    case DT_DIR:
      entry.directory = true;
      return true;
    case DT_LNK:
    case DT_UNKNOWN:
      return Follow(dir + "/" + entry.host, root, entry);
    default:  // devices, pipes, sockets
      return false;
  }
}

}  // namespace

bool RealPath(const std::string& path, std::string& real) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return false;
  real = buffer;
  return true;
}

bool Inside(const std::string& real, const std::string& root) {
  if (root == "/") return !real.empty() && real[0] == '/';
  return real.compare(0, root.size(), root) == 0 &&
         (real.size() == root.size() || real[root.size()] == '/');
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ListDirectory(const std::string& dir, const std::string& root, ShownDirectories& shown,
                   std::vector<HostEntry>& entries) {
  entries.clear();
  // The root is resolved already; below it a part may be a symlink, so the
  // directory is resolved to keep it on the drive.
  std::string real = root;
  if (dir != root && (!RealPath(dir, real) || !Inside(real, root))) return false;
  DIR* stream = opendir(real.c_str());
  if (stream == nullptr) return false;
  while (const dirent* item = readdir(stream)) {
    HostEntry entry;
    entry.host = item->d_name;
    if (entry.host.empty() || entry.host[0] == '.') continue;
    if (Admit(real, *item, root, entry)) entries.push_back(std::move(entry));
  }
  closedir(stream);
  std::sort(entries.begin(), entries.end(),
            [](const HostEntry& a, const HostEntry& b) { return a.host < b.host; });
  std::vector<std::string> hostNames;
  hostNames.reserve(entries.size());
  for (const HostEntry& entry : entries) hostNames.push_back(entry.host);
  const std::vector<std::string> dosNames = AssignDosNames(hostNames, shown[real]);
  for (size_t i = 0; i < entries.size(); ++i) entries[i].dos = dosNames[i];
  return true;
}

bool EntryInfo(const std::string& dir, const HostEntry& entry, struct stat& info) {
  if (entry.followed) {
    info = entry.target;
    return true;
  }
  // Not followed: should the entry have become a symlink since the listing,
  // it leads nowhere off the drive.
  if (lstat((dir + "/" + entry.host).c_str(), &info) != 0) return false;
  return entry.directory ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

int FindEntry(const std::vector<HostEntry>& entries, std::string_view name) {
  const bool dosAsIs = FitsDos83(name);
  if (!dosAsIs) {
    const int exact = FindHostName(entries, name);
    if (exact >= 0) return exact;
  }
  const int count = static_cast<int>(entries.size());
  std::string dos;
  if (DosNameFromTyped(name, dos))
    for (int i = 0; i < count; ++i)
      if (entries[i].dos == dos) return i;
  if (dosAsIs) return -1;
  for (int i = 0; i < count; ++i)
    if (EqualIgnoringCase(entries[i].host, name)) return i;
  return -1;
}

int FindHostName(const std::vector<HostEntry>& entries, std::string_view host) {
  const int count = static_cast<int>(entries.size());
  for (int i = 0; i < count; ++i)
    if (entries[i].host == host) return i;
  return -1;
}

}  // namespace lmr
