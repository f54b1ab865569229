/*
 * Names pass through ResolveQuiet, which turns them into full upper-case keys; files and
 * directories are then looked up by key. The calls a program makes use Resolve, which also raises
 * the critical handler on a not-ready drive, while the set-up and inspection calls stay quiet. An
 * empty key means no usable drive, and a key of three characters is a root directory. An open
 * handle holds a key and a position, not a pointer, so reads, writes and seeks find the file anew.
 * FindFirst stores the whole result of a search, and FindNext walks through it.
 */
#include "tests/support/memory_dos.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <tuple>

namespace lmr::test {

namespace {

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// DOS ignores the spaces that pad a name to 8 and an extension to 3.
std::string Unpad(const std::string& part) {
  if (part == "." || part == "..") return part;
  const size_t dot = part.find('.');
  if (dot == std::string::npos) return TrimRight(part);
  const std::string ext = TrimRight(part.substr(dot + 1));
  // A stop with nothing after it is dropped, so "CAT." and "CAT" name the same file, and "CAT
  // .BMP" becomes "CAT.BMP".
  return TrimRight(part.substr(0, dot)) + (ext.empty() ? "" : "." + ext);
}

std::string Parent(const std::string& key) {
  const size_t slash = key.rfind('\\');
  // A root keeps its backslash: "A:\CAT.BMP" gives "A:\", but "A:\SUB\CAT.BMP" gives "A:\SUB". A
  // root is its own parent, so callers that climb must stop at three characters.
  return slash <= 2 ? key.substr(0, 3) : key.substr(0, slash);
}

std::string LastPart(const std::string& key) { return key.substr(key.rfind('\\') + 1); }

// The 11-byte directory form, blank-padded; a "*" fills the rest of its
// field with "?".
std::string DirectoryForm(const std::string& name) {
  std::string out(11, ' ');
  if (name == "." || name == "..") return out.replace(0, name.size(), name);
  const size_t dot = name.find('.');
  const std::string fields[2] = {name.substr(0, dot),
                                 dot == std::string::npos ? "" : name.substr(dot + 1)};
  const size_t start[2] = {0, 8}, width[2] = {8, 3};
  for (int f = 0; f < 2; ++f) {
    for (size_t i = 0; i < fields[f].size() && i < width[f]; ++i) {
      if (fields[f][i] == '*') {
        std::fill(out.begin() + start[f] + i, out.begin() + start[f] + width[f], '?');
        break;
      }
      out[start[f] + i] = fields[f][i];
    }
  }
  return out;
}

bool Matches(const std::string& pattern, const std::string& name) {
  const std::string p = DirectoryForm(pattern), n = DirectoryForm(name);
  // A "?" also matches a blank, so "*.*" finds names without an extension, while "*" alone leaves
  // the extension blank and finds only those.
  for (int i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

}  // namespace

MemoryDos::MemoryDos() {
  SetDrive('A', DriveState::kReady, DriveKind::kRemovable);
  SetDrive('C', DriveState::kReady, DriveKind::kFixed);
}

void MemoryDos::SetDrive(char letter, DriveState state, DriveKind kind) {
  // The letter must be A to Z, in either case, as it indexes the array directly. Files and the
  // drive's current directory stay as they are, so a drive can go not ready and come back with its
  // contents.
  Drive& d = drives_[std::toupper(static_cast<unsigned char>(letter)) - 'A'];
  d.state = state;
  d.kind = kind;
}

std::string MemoryDos::ResolveQuiet(const std::string& name) const {
  std::string up = name;
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int drive = current_;
  if (up.size() >= 2 && up[1] == ':') {
    drive = up[0] - 'A';
    up.erase(0, 2);
  }
  if (drive < 0 || drive >= 26 || drives_[drive].state == DriveState::kMissing) return "";
  std::vector<std::string> parts;
  // A path without a leading backslash starts at the drive's own current directory. With "SUB"
  // current on A, "a:..\cat.bmp" becomes "SUB\..\CAT.BMP" and ends as "A:\CAT.BMP". Empty parts,
  // such as the one before a leading backslash, are skipped below.
  std::string path = (!up.empty() && up[0] == '\\') ? up : drives_[drive].directory + "\\" + up;
  size_t from = 0;
  while (from <= path.size()) {
    size_t to = path.find('\\', from);
    if (to == std::string::npos) to = path.size();
    const std::string part = Unpad(path.substr(from, to - from));
    if (part == "..") {
      // At the root there is nothing to take away, so ".." stays there.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    from = to + 1;
  }
  std::string key = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  for (size_t i = 0; i < parts.size(); ++i) key += (i ? "\\" : "") + parts[i];
  return key;
}

std::string MemoryDos::Resolve(const std::string& name) {
  std::string key = ResolveQuiet(name);
  if (!key.empty() && drives_[key[0] - 'A'].state == DriveState::kNotReady) {
    Critical();
    return "";
  }
  return key;
}

bool MemoryDos::DirectoryExists(const std::string& key) const {
  // Roots have no entry in the map; they are known by their length alone.
  return key.size() == 3 || directories_.count(key) != 0;
}

void MemoryDos::Critical() {
  ++criticalErrors;
  // The error is counted even when no handler is set.
  if (critical_.handler) critical_.handler(critical_.context);
}

void MemoryDos::AddDirectory(const std::string& name) {
  const std::string key = ResolveQuiet(name);
  if (key.size() <= 3) return;
  // Parents come first, so "A:\X\Y" also makes "A:\X", with a lower order number. The recursion
  // ends at the root.
  AddDirectory(Parent(key));
  // A directory already there keeps its old number, as emplace does not overwrite.
  directories_.emplace(key, ++order_);
}

void MemoryDos::PutFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string key = ResolveQuiet(name);
  if (key.empty()) return;
  AddDirectory(Parent(key));
  File& f = files_[key];
  // Numbers start at 1, so 0 marks an entry just made by the lookup above. A file that is
  // overwritten keeps its place in searches.
  if (f.order == 0) f.order = ++order_;
  f.bytes = bytes;
}

void MemoryDos::PutFile(const std::string& name, const std::string& bytes) {
  PutFile(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool MemoryDos::Exists(const std::string& name) const {
  // The quiet form lets a test look into a not-ready drive without adding to criticalErrors.
  return files_.count(ResolveQuiet(name)) != 0;
}

std::vector<uint8_t> MemoryDos::FileBytes(const std::string& name) const {
  const auto it = files_.find(ResolveQuiet(name));
  return it == files_.end() ? std::vector<uint8_t>{} : it->second.bytes;
}

std::vector<std::string> MemoryDos::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [key, file] : files_) names.push_back(key);
  return names;
}

// Null for an unknown handle, and also for an open one whose file has since been deleted, because
// Delete leaves handles alone. Read and Write then give 0 and Seek gives -1.
MemoryDos::File* MemoryDos::FileOf(int handle) {
  const auto h = handles_.find(handle);
  if (h == handles_.end()) return nullptr;
  const auto f = files_.find(h->second.key);
  return f == files_.end() ? nullptr : &f->second;
}

int MemoryDos::Create(const char* name) {
  const std::string key = Resolve(name);
  // The length test covers both the empty key and a bare root.
  if (key.size() <= 3 || !DirectoryExists(Parent(key)) || directories_.count(key)) return -1;
  File& f = files_[key];
  if (f.order == 0) f.order = ++order_;
  f.bytes.clear();
  // DOS keeps handles 0 to 4 for the standard devices, so files start at 5. The lowest free number
  // is used again after a Close.
  int handle = 5;
  while (handles_.count(handle)) ++handle;
  handles_[handle] = {key, 0};
  return handle;
}

int MemoryDos::Open(const char* name) {
  const std::string key = Resolve(name);
  // No file is stored under an empty key, so this also refuses a drive that is missing or not
  // ready.
  if (!files_.count(key)) return -1;
  int handle = 5;
  while (handles_.count(handle)) ++handle;
  handles_[handle] = {key, 0};
  return handle;
}

void MemoryDos::Close(int handle) { handles_.erase(handle); }

uint16_t MemoryDos::Read(int handle, void* buffer, uint16_t count) {
  File* f = FileOf(handle);
  if (!f) return 0;
  uint32_t& pos = handles_[handle].position;
  // Seek may have left the position beyond the end; without this test the subtraction would wrap
  // to a huge count.
  const size_t left = pos < f->bytes.size() ? f->bytes.size() - pos : 0;
  const uint16_t n = static_cast<uint16_t>(std::min<size_t>(count, left));
  if (n) std::memcpy(buffer, f->bytes.data() + pos, n);
  pos += n;
  return n;
}

// As on DOS, a write of no bytes cuts or extends the file to the position.
uint16_t MemoryDos::Write(int handle, const void* buffer, uint16_t count) {
  File* f = FileOf(handle);
  if (!f) return 0;
  uint32_t& pos = handles_[handle].position;
  if (count == 0) {
    f->bytes.resize(pos);
    return 0;
  }
  // Writing past the end fills the gap with zeros: 4 bytes at position 10 of a 5-byte file make it
  // 14 long, with bytes 5 to 9 zero. A write inside the file does not shorten it.
  if (f->bytes.size() < pos + count) f->bytes.resize(pos + count);
  std::memcpy(f->bytes.data() + pos, buffer, count);
  pos += count;
  return count;
}

int32_t MemoryDos::Seek(int handle, int32_t distance, SeekFrom from) {
  File* f = FileOf(handle);
  if (!f) return -1;
  uint32_t& pos = handles_[handle].position;
  const int64_t base = from == SeekFrom::kStart     ? 0
                       : from == SeekFrom::kCurrent ? static_cast<int64_t>(pos)
                                                    : static_cast<int64_t>(f->bytes.size());
  // The sum is taken in 64 bits so that it cannot wrap before the sign is tested. Going back 10
  // from the end of a 4-byte file gives -6, which fails and leaves the position unchanged.
  const int64_t target = base + distance;
  if (target < 0) return -1;
  pos = static_cast<uint32_t>(target);
  return static_cast<int32_t>(target);
}

bool MemoryDos::Delete(const char* name) { return files_.erase(Resolve(name)) != 0; }

bool MemoryDos::Rename(const char* from, const char* to) {
  const std::string a = Resolve(from);
  // Leaving before the second name is resolved keeps a rename on one not-ready drive to a single
  // critical error.
  if (a.empty()) return false;
  const std::string b = Resolve(to);
  const auto it = files_.find(a);
  if (it == files_.end() || b.size() <= 3 || files_.count(b) || directories_.count(b) ||
      !DirectoryExists(Parent(b)))
    return false;
  // The contents must be moved out before erase destroys the entry. The order number goes along,
  // so the file keeps its place in searches.
  File moved = std::move(it->second);
  files_.erase(it);
  files_[b] = std::move(moved);
  // Open handles follow the file to its new key; otherwise FileOf would no longer find it.
  for (auto& [handle, open] : handles_)
    if (open.key == a) open.key = b;
  return true;
}

bool MemoryDos::ReplaceFile(const char* from, const char* to) {
  const std::string a = Resolve(from);
  if (a.empty()) return false;
  const std::string b = Resolve(to);
  const auto it = files_.find(a);
  // Unlike Rename, this accepts a target file that exists, but both names must be on the same
  // drive.
  if (it == files_.end() || b.size() <= 3 || b[0] != a[0] || directories_.count(b) ||
      !DirectoryExists(Parent(b)))
    return false;
  if (a == b) return true;
  File moved = std::move(it->second);
  files_.erase(it);
  File& place = files_[b];
  // If the source has order 7 and the old target 3, the result has 3; a target just made has 0,
  // and the source's 7 stays.
  if (place.order != 0) moved.order = place.order;
  place = std::move(moved);
  for (auto& [handle, open] : handles_)
    if (open.key == a) open.key = b;
  return true;
}

bool MemoryDos::FindFirst(const char* pattern, uint8_t attribute, FindData& dta) {
  // The old search is dropped before anything can fail, so FindNext after a failed FindFirst finds
  // nothing.
  found_.clear();
  nextFound_ = 0;
  std::string key = Resolve(pattern);
  if (key.size() <= 3) return false;
  const std::string dir = Parent(key), wanted = LastPart(key);
  if (!DirectoryExists(dir)) return false;
  const bool withDirs = (attribute & kAttrDirectory) != 0;
  std::vector<std::tuple<long, std::string, uint8_t, uint32_t>> entries;
  // Stored entries are numbered from 1, so -2 and -1 sort the dot entries ahead of them. A root
  // has no such entries.
  if (withDirs && dir.size() > 3) {
    entries.emplace_back(-2, ".", kAttrDirectory, 0);
    entries.emplace_back(-1, "..", kAttrDirectory, 0);
  }
  for (const auto& [k, f] : files_)
    if (Parent(k) == dir && k.size() > 3)
      entries.emplace_back(f.order, LastPart(k), 0, static_cast<uint32_t>(f.bytes.size()));
  if (withDirs)
    for (const auto& [k, order] : directories_)
      if (Parent(k) == dir) entries.emplace_back(order, LastPart(k), kAttrDirectory, 0);
  // The order number is the first field of the tuple, so this sorts by creation, not by name as
  // the maps do.
  std::sort(entries.begin(), entries.end());
  for (const auto& [order, name, attr, size] : entries)
    if (Matches(wanted, name)) found_.push_back({name, attr, size});
  return FindNext(dta);
}

bool MemoryDos::FindNext(FindData& dta) {
  if (nextFound_ >= found_.size()) return false;
  const Found& f = found_[nextFound_++];
  dta.attribute = f.attribute;
  dta.size = f.size;
  std::memset(dta.name, 0, sizeof dta.name);
  // At least one zero from the memset remains to end the name. When the search is exhausted, dta
  // is left untouched.
  std::memcpy(dta.name, f.name.data(), std::min(f.name.size(), sizeof dta.name - 1));
  return true;
}

void MemoryDos::SelectDrive(int drive) {
  // A drive that is not ready can still be selected; a missing or out-of-range one is silently
  // ignored.
  if (drive >= 0 && drive < 26 && drives_[drive].state != DriveState::kMissing) current_ = drive;
}

bool MemoryDos::CurrentDirectory(int drive, char path[64]) {
  // Here 0 means the current drive and 1 means A, whereas SelectDrive counts A as 0.
  const int d = drive == 0 ? current_ : drive - 1;
  if (d < 0 || d >= 26 || drives_[d].state == DriveState::kMissing) return false;
  std::memset(path, 0, 64);
  std::memcpy(path, drives_[d].directory.data(), std::min<size_t>(drives_[d].directory.size(), 63));
  return true;
}

bool MemoryDos::ChangeDirectory(const char* path) {
  const std::string key = Resolve(path);
  if (key.empty() || !DirectoryExists(key)) return false;
  // Only the named drive's directory changes: "A:\SUB" stores "SUB" for A even while C stays
  // current.
  drives_[key[0] - 'A'].directory = key.substr(3);
  return true;
}

DriveKind MemoryDos::RemovableCheck(int drive) {
  // Drives count from 1 for A here, and 0 does not stand for the current drive but gives kNone.
  if (drive < 1 || drive > 26 || drives_[drive - 1].state == DriveState::kMissing)
    return DriveKind::kNone;
  return drives_[drive - 1].kind;
}

uint8_t MemoryDos::ReadKey() {
  if (keys.empty()) throw OutOfKeys();
  const uint8_t k = keys.front();
  keys.pop_front();
  return k;
}

void MemoryDos::PrintString(const char* text) {
  // The zero byte ends the text too, so a string lacking its "$" is not read past its end.
  for (const char* c = text; *c != '$' && *c != '\0'; ++c) printed += *c;
}

void MemoryDos::Exit(int code) { throw DosExit(code); }

bool MemoryDos::ClaimWorkDrive(int drive) {
  claimedDrive = drive;
  return claimResult;
}

}  // namespace lmr::test
