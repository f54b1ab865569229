#include "platform/host/host_dos.h"

#include <sys/stat.h>

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/dos_names.h"
#include "platform/host/host_paths.h"

namespace lmr {

using namespace host_paths;

// The deepest ready drive whose directory holds `here`; -1 for none.
int HostDos::DriveHolding(const std::string& here, std::string& root) {
  int best = -1;
  for (int drive = 0; drive < 26; ++drive) {
    const DriveMapping& mapping = map_.drives[drive];
    std::string candidate;
    if (!mapping.exists || !ResolveRoot(drive, candidate)) continue;
    if (Inside(here, candidate) && (best < 0 || candidate.size() > root.size())) {
      best = drive;
      root = candidate;
    }
  }
  return best;
}

// The host names from `root` down to `here`, when DOS can name each of them.
bool HostDos::PathBelow(const std::string& root, const std::string& here,
                        std::vector<std::string>& parts) {
  const size_t skip = root == "/" ? 1 : root.size() + 1;
  std::string_view rest = here.size() > skip ? std::string_view(here).substr(skip) : "";
  std::vector<HostEntry> entries;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string part(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? "" : rest.substr(slash + 1);
    if (!ListDirectory(Join(root, parts, parts.size()), root, shown_, entries)) return false;
    const int found = FindHostName(entries, part);
    if (found < 0 || !entries[found].directory) return false;
    parts.push_back(part);
  }
  return DosForm(root, parts).size() <= kMaxDosDirectory;
}

void HostDos::StartInHostDirectory() {
  current_ = 0;
  for (int drive = 25; drive >= 0; --drive)
    if (map_.drives[drive].exists) current_ = drive;  // the lowest, should none hold us
  std::string here;
  std::string root;
  if (!RealPath(".", here)) return;
  const int drive = DriveHolding(here, root);
  if (drive < 0) return;
  current_ = drive;
  std::vector<std::string> parts;
  if (PathBelow(root, here, parts)) cwd_[drive] = std::move(parts);
}

void HostDos::RaiseCritical() {
  if (critical_.handler != nullptr) critical_.handler(critical_.context);
}

// Resolving costs a host call per component of the path, at every DOS call
// that names a file; so it is done again only when the path leads to
// another directory than the one resolved last.
bool HostDos::ResolveRoot(int drive, std::string& root) {
  const std::string& dir = map_.drives[drive].hostDir;
  Root& cached = roots_[drive];
  struct stat info {};
  if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    cached.known = false;  // a disk taken out is resolved anew when it is back
    return false;
  }
  if (!cached.known || cached.device != info.st_dev || cached.inode != info.st_ino) {
    cached.known = RealPath(dir, cached.real);
    if (!cached.known) return false;
    cached.device = info.st_dev;
    cached.inode = info.st_ino;
  }
  root = cached.real;
  return true;
}

// A drive that exists but whose directory is missing is a drive without a
// disk: the critical error, as DOS raises it.
bool HostDos::Reach(int drive, std::string& root) {
  if (drive < 0 || drive >= 26 || !map_.drives[drive].exists) return false;
  if (!ResolveRoot(drive, root)) {
    RaiseCritical();
    return false;
  }
  return true;
}

bool HostDos::Locate(const char* path, Place& place) {
  const char* rest = path;
  place.drive = current_;
  if (rest[0] != '\0' && rest[1] == ':') {
    place.drive = Upper(rest[0]) - 'A';
    rest += 2;
  }
  if (!Reach(place.drive, place.root)) return false;
  place.parts.clear();
  if (!IsSeparator(*rest)) place.parts = cwd_[place.drive];
  std::string component;
  for (; *rest != '\0'; ++rest) {
    if (!IsSeparator(*rest)) {
      component += *rest;
      continue;
    }
    if (!Descend(place, component)) return false;
    component.clear();
  }
  place.last = StripPadding(component);
  return true;
}

// ".." works on the names, not on the host's parent, so a symlinked
// directory cannot be left upwards into its target's surroundings.
bool HostDos::Descend(Place& place, const std::string& component) {
  const std::string name = StripPadding(component);
  if (name.empty() || name == ".") return true;
  if (name == "..") {
    if (!place.parts.empty()) place.parts.pop_back();
    return true;
  }
  std::vector<HostEntry> entries;
  if (!ListDirectory(Join(place.root, place.parts, place.parts.size()), place.root, shown_,
                     entries))
    return false;
  const int found = FindEntry(entries, name);
  if (found < 0 || !entries[found].directory) return false;
  place.parts.push_back(entries[found].host);
  return true;
}

bool HostDos::Find(const char* name, Target& target) {
  if (!Locate(name, target.place)) return false;
  target.dir = Join(target.place.root, target.place.parts, target.place.parts.size());
  if (!ListDirectory(target.dir, target.place.root, shown_, target.entries)) return false;
  target.entry = FindEntry(target.entries, target.place.last);
  return true;
}

std::string HostDos::DosForm(const std::string& root, const std::vector<std::string>& parts) {
  std::string form;
  std::vector<HostEntry> entries;
  for (size_t i = 0; i < parts.size(); ++i) {
    int found = -1;
    if (ListDirectory(Join(root, parts, i), root, shown_, entries))
      found = FindHostName(entries, parts[i]);
    if (i > 0) form += '\\';
    if (found >= 0) {
      form += entries[found].dos;
    } else {  // gone from the host since: show what DOS would have kept
      for (char c : parts[i]) form += Upper(c);
    }
  }
  return form;
}

bool HostDos::DriveIndex(int drive, int& index) {
  index = drive == 0 ? current_ : drive - 1;
  return index >= 0 && index < 26 && map_.drives[index].exists;
}

int HostDos::CurrentDrive() { return current_; }

void HostDos::SelectDrive(int drive) {
  if (drive >= 0 && drive < 26 && map_.drives[drive].exists) current_ = drive;
}

bool HostDos::CurrentDirectory(int drive, char path[64]) {
  int index = 0;
  if (!DriveIndex(drive, index)) return false;
  std::string root;
  if (!Reach(index, root)) return true;  // not ready: the handler ran, nothing written
  const std::string form = DosForm(root, cwd_[index]);
  const size_t length = form.size() < kMaxDosDirectory ? form.size() : kMaxDosDirectory;
  std::memcpy(path, form.data(), length);
  path[length] = '\0';
  return true;
}

bool HostDos::ChangeDirectory(const char* path) {
  Place place;
  if (!Locate(path, place)) return false;
  const bool empty = path[0] == '\0' || (path[1] == ':' && path[2] == '\0');
  if (empty || !Descend(place, place.last)) return false;
  if (!IsDirectory(Join(place.root, place.parts, place.parts.size()))) return false;
  if (DosForm(place.root, place.parts).size() > kMaxDosDirectory) return false;
  cwd_[place.drive] = std::move(place.parts);
  return true;
}

DriveKind HostDos::RemovableCheck(int drive) {
  int index = 0;
  if (!DriveIndex(drive, index)) return DriveKind::kNone;
  return index < 2 ? DriveKind::kRemovable : DriveKind::kFixed;
}

}  // namespace lmr
