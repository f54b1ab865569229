#include "platform/host/host_dos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/dos_names.h"
#include "platform/host/text_out.h"

namespace lmr {
namespace {

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrArchive = 0x20;
constexpr size_t kMaxDosDirectory = 63;  // 64 bytes with the NUL
constexpr uint8_t kSearchMagic[2] = {'L', 'H'};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Join(const std::string& root, const std::vector<std::string>& parts, size_t count) {
  std::string path = root;
  for (size_t i = 0; i < count; ++i) path += "/" + parts[i];
  return path;
}

uint16_t DosTime(const std::tm& t) {
  return static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

uint16_t DosDate(const std::tm& t) {
  return static_cast<uint16_t>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

// DOS dates run from 1980 to 2107; a host time outside is pinned to an end.
void SetDosStamp(time_t when, uint16_t& time, uint16_t& date) {
  std::tm local {};
  localtime_r(&when, &local);
  if (local.tm_year < 80) {
    time = 0;
    date = 1 << 5 | 1;
  } else if (local.tm_year > 207) {
    time = 23 << 11 | 59 << 5 | 29;
    date = 127 << 9 | 12 << 5 | 31;
  } else {
    time = DosTime(local);
    date = DosDate(local);
  }
}

void PutU32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }
uint32_t GetU32(const uint8_t* at) {
  uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

HostDos::HostDos(DriveMap map, KeySource& keys) : map_(std::move(map)), keys_(keys) {
  lockFd_.fill(-1);
  StartInHostDirectory();
}

HostDos::~HostDos() {
  for (OpenFile& file : files_)
    if (file.fd >= 0) close(file.fd);
  for (int fd : lockFd_)
    if (fd >= 0) close(fd);
}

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

int HostDos::FreeSlot() const {
  for (int i = 0; i < kMaxOpenFiles; ++i)
    if (files_[i].fd < 0) return i;
  return -1;
}

HostDos::OpenFile* HostDos::FileOf(int handle) {
  const int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxOpenFiles || files_[slot].fd < 0) return nullptr;
  return &files_[slot];
}

namespace {

// A file made anew in place of an old one of the same name and mode, rather
// than emptied: some file systems write an emptied file's old data out when
// it is closed, and a screen save is emptied at every menu. A file with
// other names (a hard link) or a symlink is emptied, so that what the other
// names see follows it; one we may not write is left to fail as before.
int Recreate(const std::string& path) {
  struct stat own {};
  if (lstat(path.c_str(), &own) == 0 && S_ISREG(own.st_mode) && own.st_nlink == 1 &&
      access(path.c_str(), W_OK) == 0 && unlink(path.c_str()) == 0)
    return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                own.st_mode & 07777);
  return open(path.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
}

}  // namespace

int HostDos::Create(const char* name) {
  Target target;
  if (!Find(name, target)) return -1;
  const int slot = FreeSlot();
  if (slot < 0) return -1;
  int fd = -1;
  if (target.Found()) {
    if (target.Entry().directory) return -1;
    fd = Recreate(target.EntryPath());
  } else {
    // A new file takes the name DOS would store; O_EXCL keeps an unlisted
    // host entry of that name (a symlink leading off the drive) untouched.
    std::string dosName;
    if (!DosNameFromTyped(target.place.last, dosName)) return -1;
    fd = open((target.dir + "/" + dosName).c_str(),
              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  if (fd < 0) return -1;
  Take(files_[slot], fd, true);
  return kFirstHandle + slot;
}

int HostDos::Open(const char* name) {
  Target target;
  if (!Find(name, target) || !target.Found() || target.Entry().directory) return -1;
  const int slot = FreeSlot();
  if (slot < 0) return -1;
  const int fd = open(target.EntryPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  Take(files_[slot], fd, false);
  return kFirstHandle + slot;
}

void HostDos::Close(int handle) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return;
  close(file->fd);
  file->fd = -1;
}

// A slot keeps its read-ahead buffer from one file to the next, so opening
// a file allocates nothing once the slot has been used for reading.
void HostDos::Take(OpenFile& file, int fd, bool writable) {
  file.fd = fd;
  file.writable = writable;
  file.aheadPos = file.aheadLen = 0;
  file.backward = false;
  file.hostPos = 0;
  struct stat info {};
  const bool known = fstat(fd, &info) == 0;
  file.device = known ? info.st_dev : 0;
  file.inode = known ? info.st_ino : 0;
  if (!writable && file.ahead.empty()) file.ahead.resize(kReadAhead + 2 * kHostPage);
}

namespace {

// Bytes moved by `io(done)`, called again after a partial transfer or an
// interrupted call until `count` are moved, the end is met or it fails.
template <typename Io>
size_t Whole(size_t count, Io io) {
  size_t done = 0;
  while (done < count) {
    const ssize_t moved = io(done);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) break;
    done += static_cast<size_t>(moved);
  }
  return done;
}

}  // namespace

size_t HostDos::ReadFully(int fd, uint8_t* out, size_t count) {
  return Whole(count, [&](size_t done) { return read(fd, out + done, count - done); });
}

off_t HostDos::SeekHost(OpenFile& file, off_t to, int whence) {
  if (!file.writable && whence == SEEK_SET && to >= 0) return file.hostPos = to;
  const off_t at = lseek(file.fd, to, whence);
  if (at >= 0) file.hostPos = at;
  return at;
}

void HostDos::Fill(OpenFile& file) {
  const auto room = reinterpret_cast<uintptr_t>(file.ahead.data());
  const uintptr_t page = (room + kHostPage - 1) & ~uintptr_t{kHostPage - 1};
  file.window = file.ahead.data() + (page - room) +
                (static_cast<uintptr_t>(file.hostPos) & (kHostPage - 1));
  file.aheadLen = Whole(kReadAhead, [&](size_t done) {
    return pread(file.fd, file.window + done, kReadAhead - done,
                 file.hostPos + static_cast<off_t>(done));
  });
  file.hostPos += static_cast<off_t>(file.aheadLen);
}

off_t HostDos::HostPosition(const OpenFile& file) {
  return file.writable ? lseek(file.fd, 0, SEEK_CUR) : file.hostPos;
}

// Walking a file backwards, each read would otherwise fill a window forward
// from its own start and throw it away at the next seek.
void HostDos::FillEndingAt(OpenFile& file, uint16_t count) {
  file.backward = false;
  const off_t here = HostPosition(file);
  if (here < 0) return;
  const off_t end = here + count;
  const off_t start = end > static_cast<off_t>(kReadAhead) ? end - static_cast<off_t>(kReadAhead) : 0;
  if (SeekHost(file, start, SEEK_SET) < 0) return;
  Fill(file);
  file.aheadPos = static_cast<size_t>(here - start);
  if (file.aheadPos > file.aheadLen) {  // past the end: stand there, nothing held
    file.aheadPos = file.aheadLen = 0;
    SeekHost(file, here, SEEK_SET);
  }
}

uint16_t HostDos::Read(int handle, void* buffer, uint16_t count) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  if (file->writable) return static_cast<uint16_t>(ReadFully(file->fd, out, count));
  if (file->backward) FillEndingAt(*file, count);
  size_t done = 0;
  while (done < count) {
    if (file->aheadPos < file->aheadLen) {
      const size_t n = std::min<size_t>(count - done, file->aheadLen - file->aheadPos);
      std::memcpy(out + done, file->window + file->aheadPos, n);
      file->aheadPos += n;
      done += n;
      continue;
    }
    file->aheadPos = 0;
    Fill(*file);
    if (file->aheadLen == 0) break;
  }
  return static_cast<uint16_t>(done);
}

// As on DOS, every handle sees the file as it is: a piece read ahead
// before another handle's write would give the bytes from before it.
void HostDos::ForgetReadAhead(const OpenFile& writer) {
  for (OpenFile& other : files_) {
    if (other.fd < 0 || other.writable || other.aheadLen == 0) continue;
    if (other.device != writer.device || other.inode != writer.inode) continue;
    const off_t host = HostPosition(other);
    const off_t here = host - static_cast<off_t>(other.aheadLen - other.aheadPos);
    other.aheadPos = other.aheadLen = 0;
    other.backward = false;
    SeekHost(other, here, SEEK_SET);
  }
}

uint16_t HostDos::Write(int handle, const void* buffer, uint16_t count) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr || !file->writable) return 0;
  ForgetReadAhead(*file);
  if (count == 0) {  // as on DOS: a write of nothing ends the file here
    const off_t here = lseek(file->fd, 0, SEEK_CUR);
    if (here >= 0 && ftruncate(file->fd, here) != 0) return 0;
    return 0;
  }
  const auto* in = static_cast<const uint8_t*>(buffer);
  return static_cast<uint16_t>(
      Whole(count, [&](size_t done) { return write(file->fd, in + done, count - done); }));
}

int32_t HostDos::Seek(int handle, int32_t distance, SeekFrom from) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return -1;
  // Where the program stands: behind the host position by what is read
  // ahead and not yet taken.
  const off_t host = HostPosition(*file);
  if (host < 0) return -1;
  const off_t held = static_cast<off_t>(file->aheadLen - file->aheadPos);
  const off_t here = host - held;
  off_t target = 0;
  if (from == SeekFrom::kStart) target = distance;
  if (from == SeekFrom::kCurrent) target = here + distance;
  if (from == SeekFrom::kEnd) {
    const off_t end = SeekHost(*file, 0, SEEK_END);
    if (end < 0) return -1;
    target = end + distance;
  }
  if (target < 0 || target > INT32_MAX) {
    SeekHost(*file, host, SEEK_SET);
    return -1;
  }
  const off_t bufferStart = host - static_cast<off_t>(file->aheadLen);
  if (file->aheadLen != 0 && target >= bufferStart && target <= host && from != SeekFrom::kEnd) {
    file->aheadPos = static_cast<size_t>(target - bufferStart);
    return static_cast<int32_t>(target);
  }
  file->backward = file->aheadLen != 0 && target < bufferStart;
  file->aheadPos = file->aheadLen = 0;
  if (SeekHost(*file, target, SEEK_SET) < 0) return -1;
  return static_cast<int32_t>(target);
}

bool HostDos::Delete(const char* name) {
  Target target;
  if (!Find(name, target) || !target.Found() || target.Entry().directory) return false;
  return unlink(target.EntryPath().c_str()) == 0;
}

bool HostDos::Rename(const char* from, const char* to) {
  Target source;
  Target destination;
  if (!Find(from, source) || !Find(to, destination)) return false;
  if (source.place.drive != destination.place.drive || !source.Found()) return false;
  if (destination.Found()) return false;  // DOS never replaces
  std::string dosName;
  if (!DosNameFromTyped(destination.place.last, dosName)) return false;
  const std::string newPath = destination.dir + "/" + dosName;
  struct stat existing {};
  if (lstat(newPath.c_str(), &existing) == 0) return false;
  return rename(source.EntryPath().c_str(), newPath.c_str()) == 0;
}

namespace {

// The host file a rename over `path` replaces: the entry, or the file a
// symlink leads to on the drive; with that file's mode. False for what no
// single rename can replace unnoticed or DOS would not let be written.
bool ReplaceableFile(const std::string& path, const std::string& root, std::string& file,
                     mode_t& mode) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  file = path;
  if (S_ISLNK(info.st_mode) &&
      (!RealPath(path, file) || !Inside(file, root) || lstat(file.c_str(), &info) != 0))
    return false;
  // Read only as DOS shows it, as well as for this user.
  const bool writable = (info.st_mode & S_IWUSR) != 0 && access(file.c_str(), W_OK) == 0;
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || !writable) return false;
  mode = info.st_mode & 07777;
  return true;
}

// A rename that leaves whatever stands at `to` alone; where the file system
// cannot promise that, a look first, as Rename takes.
bool RenameToNewName(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat existing {};
  return lstat(to.c_str(), &existing) != 0 && rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

// `to` is resolved once, here; the rename then goes to that host file, so
// no later lookup of the DOS name can land on a sibling.
bool HostDos::ReplaceFile(const char* from, const char* to) {
  Target source;
  Target destination;
  if (!Find(from, source) || !Find(to, destination)) return false;
  if (source.place.drive != destination.place.drive || !source.Found()) return false;
  const std::string moved = source.EntryPath();
  struct stat own {};
  if (lstat(moved.c_str(), &own) != 0 || !S_ISREG(own.st_mode)) return false;
  if (!destination.Found()) {
    std::string dosName;
    if (!DosNameFromTyped(destination.place.last, dosName)) return false;
    return RenameToNewName(moved, destination.dir + "/" + dosName);
  }
  std::string file;
  mode_t mode = 0;
  if (destination.Entry().directory ||
      !ReplaceableFile(destination.EntryPath(), destination.place.root, file, mode))
    return false;
  const mode_t ownMode = own.st_mode & 07777;
  if (mode != ownMode) chmod(moved.c_str(), mode);
  if (rename(moved.c_str(), file.c_str()) == 0) return true;
  if (mode != ownMode) chmod(moved.c_str(), ownMode);
  return false;
}

bool HostDos::Collect(const Place& place, uint8_t attribute, std::vector<Found>& found) {
  const std::string dir = Join(place.root, place.parts, place.parts.size());
  std::vector<HostEntry> entries;
  if (!ListDirectory(dir, place.root, shown_, entries)) return false;
  const bool withDirectories = (attribute & kAttrDirectory) != 0;
  auto add = [&](const std::string& name, const struct stat& info, bool directory) {
    Found item;
    item.attribute = directory ? kAttrDirectory : kAttrArchive;
    if (!directory && (info.st_mode & S_IWUSR) == 0) item.attribute |= kAttrReadOnly;
    SetDosStamp(info.st_mtime, item.time, item.date);
    const auto size = static_cast<unsigned long long>(info.st_size);
    item.size = directory ? 0 : static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
    item.name = name;
    found.push_back(std::move(item));
  };
  // Only the entries that match are looked at; one gone since is left out.
  auto addEntry = [&](const HostEntry& entry) {
    struct stat info {};
    if (EntryInfo(dir, entry, info)) add(entry.dos, info, entry.directory);
  };

  const std::string& pattern = place.last;
  if (!HasWildcards(pattern) && pattern != "." && pattern != "..") {
    const int index = FindEntry(entries, pattern);
    if (index >= 0 && (withDirectories || !entries[index].directory))
      addEntry(entries[index]);
    return true;
  }
  char fcb[11];
  char name[11];
  if (!PatternToFcb(pattern, fcb)) return false;
  if (withDirectories && !place.parts.empty()) {  // the root has no "." and ".."
    const std::string parent = Join(place.root, place.parts, place.parts.size() - 1);
    for (const auto& [dots, path] : {std::pair{".", dir}, std::pair{"..", parent}}) {
      struct stat info {};
      NameToFcb(dots, name);
      if (stat(path.c_str(), &info) == 0 && FcbMatches(fcb, name)) add(dots, info, true);
    }
  }
  for (const HostEntry& entry : entries) {
    if (entry.directory && !withDirectories) continue;
    NameToFcb(entry.dos, name);
    if (FcbMatches(fcb, name)) addEntry(entry);
  }
  return true;
}

// The search lives in a host-side table; the transfer area keeps which
// slot, the serial that slot had, and the next index, so a stale or foreign
// area finds nothing and a fresh find first starts anew.
bool HostDos::FindFirst(const char* pattern, uint8_t attribute, FindData& dta) {
  std::memset(dta.reserved, 0, sizeof dta.reserved);
  Place place;
  if (!Locate(pattern, place)) return false;
  std::vector<Found> found;
  if (!Collect(place, attribute, found) || found.empty()) return false;
  ++searchSerial_;
  const int slot = static_cast<int>(searchSerial_ % kSearches);
  searches_[slot] = {searchSerial_, std::move(found)};
  std::memcpy(dta.reserved, kSearchMagic, sizeof kSearchMagic);
  dta.reserved[2] = static_cast<uint8_t>(slot);
  PutU32(dta.reserved + 3, searchSerial_);
  PutU32(dta.reserved + 7, 0);
  return FindNext(dta);
}

bool HostDos::FindNext(FindData& dta) {
  if (std::memcmp(dta.reserved, kSearchMagic, sizeof kSearchMagic) != 0) return false;
  const int slot = dta.reserved[2];
  if (slot >= kSearches || searches_[slot].serial != GetU32(dta.reserved + 3)) return false;
  const uint32_t index = GetU32(dta.reserved + 7);
  const std::vector<Found>& found = searches_[slot].found;
  if (index >= found.size()) return false;
  const Found& item = found[index];
  dta.attribute = item.attribute;
  dta.time = item.time;
  dta.date = item.date;
  dta.size = item.size;
  std::memset(dta.name, 0, sizeof dta.name);
  std::memcpy(dta.name, item.name.data(), item.name.size() < 12 ? item.name.size() : 12);
  PutU32(dta.reserved + 7, index + 1);
  return true;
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
  const std::string& dir = map_.drives[drive].hostDir;
  if (!IsDirectory(dir))
    return Refuse(letter, dir.c_str(), "is not ready: " + dir + " is not a directory");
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
