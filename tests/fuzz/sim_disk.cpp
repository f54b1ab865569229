/*
 * Plays the DOS file services in memory for a fuzz run: a name is split into drive and component,
 * matched against the live entries of one file table, and handles then refer to an entry by index
 * with a position of their own. Create, Open, Delete, Rename and ReplaceFile first pass the fault
 * plan, which counts them and may refuse one before anything changes. Deleting marks an entry dead
 * but leaves its bytes, so the indexes held by handles and by a running search stay valid. Reset
 * must come between runs, since files, handles, counters and troubles last until then.
 */
#include "tests/fuzz/sim_disk.h"

#include <algorithm>
#include <cstring>

#include "platform/host/dos_names.h"

namespace lmr::fuzz {
namespace {

// Folds ASCII letters alone, whatever the locale; other bytes pass unchanged.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// What an alias keeps of a host name part: characters DOS allows,
// upper-cased; others become "_", spaces and full stops drop out.
std::string AliasPart(std::string_view part, size_t most) {
  std::string out;
  for (char c : part) {
    // Measured on what was kept, so dropped characters use up no room: "my big picture" cut to 8
    // gives MYBIGPIC.
    if (out.size() == most) break;
    if (c == ' ' || c == '.') continue;
    out += IsDosNameChar(c) ? Upper(c) : '_';
  }
  return out;
}

// Lays one part of a name over a field already filled with blanks: a short part leaves blanks
// behind it, a long one is cut at the width, and text after a "*" is ignored.
void Field(std::string_view part, char* out, size_t width) {
  for (size_t i = 0; i < part.size() && i < width; ++i) {
    if (part[i] == '*') {
      std::fill(out + i, out + width, '?');
      return;
    }
    out[i] = Upper(part[i]);
  }
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

// The 11 characters a directory search compares, "?" for any; a "*" fills
// the rest of its field.
void ToFcb(std::string_view name, char fcb[11]) {
  std::memset(fcb, ' ', 11);
  const size_t dot = name.find('.');
  Field(name.substr(0, dot), fcb, 8);
  if (dot != std::string_view::npos) Field(name.substr(dot + 1), fcb + 8, 3);
}

}  // namespace

void SimDisk::Reset() {
  // Entries stay in the table, dead and emptied, so their buffers keep their memory. The handles
  // are freed as well, which lets NewFile take any of these entries again.
  for (File& f : files_) {
    f.live = false;
    f.bytes.clear();
  }
  for (Handle& h : handles_) h = {};
  found_.clear();
  nextFound_ = 0;
  faults = {};
  namedCalls = 0;
  failures.clear();
  roomFile.clear();
  room = -1;
  shortFile.clear();
  goodReads = -1;
  shortFileReads = 0;
  keys.clear();
  nextKey = 0;
  critical_ = {};
}

bool SimDisk::Split(const char* name, int& drive, std::string& component) const {
  std::string given;
  return Split(name, drive, given, component);
}

bool SimDisk::Split(const char* name, int& drive, std::string& given,
                    std::string& component) const {
  std::string_view rest(name);
  drive = 2;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = Upper(rest[0]) - 'A';
    rest.remove_prefix(2);
  }
  if (drive != 0 && drive != 2) return false;
  // One leading backslash is the root, and another anywhere means a path below it. "a:\Pic" gives
  // drive 0, given "Pic" and component "PIC"; "C:\" succeeds with an empty component, which
  // ChangeDirectory relies on.
  if (!rest.empty() && rest[0] == '\\') rest.remove_prefix(1);
  if (rest.find('\\') != std::string_view::npos) return false;
  given = StripPadding(rest);
  component = UpperCase(given);
  return true;
}

// As the host looks a name up: the host name exactly, else the shown
// name (of the name as DOS cuts it), else the host name in any case.
int SimDisk::Find(int drive, const std::string& given, const std::string& component) const {
  std::string dos;
  const bool typed = DosNameFromTyped(component, dos);
  int shown = -1, folded = -1;
  for (size_t i = 0; i < files_.size(); ++i) {
    const File& f = files_[i];
    if (!f.live || f.drive != drive) continue;
    // An exact match ends the search, while the weaker ones are just remembered, as a later entry
    // may still match exactly. With "Pic.lbm" put first (shown PIC.LBM) and "PIC.LBM" second
    // (shown PIC~1.LBM), "PIC.LBM" finds the second and "pic.lbm" the first.
    if (f.host == given) return static_cast<int>(i);
    if (shown < 0 && typed && f.shown == dos) shown = static_cast<int>(i);
    if (folded < 0 && f.key == component) folded = static_cast<int>(i);
  }
  return shown >= 0 ? shown : folded;
}

int SimDisk::Find(const char* name) const {
  int drive = 0;
  std::string given, component;
  return Split(name, drive, given, component) ? Find(drive, given, component) : -1;
}

// Upper-cased host names count as taken too, so a new shown name cannot be confused with another
// file's host name in a different case.
bool SimDisk::ShownTaken(int drive, const std::string& shown) const {
  for (const File& f : files_)
    if (f.live && f.drive == drive && (f.shown == shown || f.key == shown)) return true;
  return false;
}

std::string SimDisk::Alias(int drive, std::string_view host) const {
  // The last full stop starts the extension unless it opens or ends the name. "Long Holiday.jpeg"
  // keeps LONGHOLI and JPE and becomes LONGHO~1.JPE.
  const size_t dot = host.rfind('.');
  const bool hasExt = dot != std::string_view::npos && dot > 0 && dot + 1 < host.size();
  std::string base = AliasPart(hasExt ? host.substr(0, dot) : host, 8);
  const std::string ext = hasExt ? AliasPart(host.substr(dot + 1), 3) : "";
  if (base.empty()) base = "_";
  for (int n = 1;; ++n) {
    const std::string suffix = "~" + std::to_string(n);
    // The number takes its room from the base, which keeps the whole within 8: "~1" leaves 6
    // characters, "~10" leaves 5.
    std::string alias = base.substr(0, 8 - suffix.size()) + suffix;
    if (!ext.empty()) alias += "." + ext;
    if (!ShownTaken(drive, alias)) return alias;
  }
}

// A slot no handle still reads from, so a deleted file open elsewhere
// keeps its bytes as an unlinked host file does.
int SimDisk::NewFile(int drive, std::string_view host) {
  int slot = -1;
  for (size_t i = 0; i < files_.size() && slot < 0; ++i) {
    if (files_[i].live) continue;
    bool held = false;
    for (const Handle& h : handles_) held |= h.file == static_cast<int>(i);
    if (!held) slot = static_cast<int>(i);
  }
  const std::string key = UpperCase(host);
  // Settled before the entry goes live, or the new file's own key would count as taken and force
  // an alias.
  const std::string shown = FitsDos83(host) && !ShownTaken(drive, key) ? key : Alias(drive, host);
  if (slot < 0) {
    slot = static_cast<int>(files_.size());
    // Growing the table may move its entries, so a File reference or a pointer from Bytes taken
    // earlier must not be used afterwards.
    files_.emplace_back();
  }
  File& f = files_[static_cast<size_t>(slot)];
  f.live = true;
  f.drive = drive;
  f.host.assign(host);
  f.key = key;
  f.shown = shown;
  f.bytes.clear();
  return slot;
}

void SimDisk::PutHostFile(char drive, std::string_view hostName, const uint8_t* bytes,
                          size_t size) {
  const int d = Upper(drive) - 'A';
  // The match is exact, so host files that differ in case live side by side. The old file is
  // retired rather than overwritten, so a handle open on it still reads the old bytes.
  for (File& f : files_)
    if (f.live && f.drive == d && f.host == hostName) f.live = false;
  File& f = files_[static_cast<size_t>(NewFile(d, hostName))];
  f.bytes.assign(bytes, bytes + size);
}

const std::vector<uint8_t>* SimDisk::Bytes(const char* name) const {
  const int i = Find(name);
  return i < 0 ? nullptr : &files_[static_cast<size_t>(i)].bytes;
}

int SimDisk::OpenHandles() const {
  int n = 0;
  for (const Handle& h : handles_) n += h.file >= 0;
  return n;
}

void SimDisk::ShownNames(std::vector<std::string>& out) const {
  out.clear();
  for (const File& f : files_)
    if (f.live) out.push_back(std::string(1, static_cast<char>('A' + f.drive)) + ":" + f.shown);
}

std::string SimDisk::ShownName(const char* name) const {
  const int i = Find(name);
  if (i < 0) return "";
  const File& f = files_[static_cast<size_t>(i)];
  return std::string(1, static_cast<char>('A' + f.drive)) + ":" + f.shown;
}

// A name as failures record it: the shown name of the file it finds, else
// the drive and the component it would make.
std::string SimDisk::Named(const char* name) const {
  std::string shown = ShownName(name);
  if (!shown.empty()) return shown;
  int drive = 0;
  std::string component;
  if (!Split(name, drive, component)) return UpperCase(name);
  return std::string(1, static_cast<char>('A' + drive)) + ":" + component;
}

bool SimDisk::Fails(Call call, const char* name, const char* to) {
  // Counted before the name is checked, so calls that would fail anyway use up a number, as do
  // refused ones: with first = 2 and second = 3, the second and third named calls fail. The
  // counter is at least 1 from here on, so a 0 in the plan never matches.
  ++namedCalls;
  if (namedCalls != faults.first && namedCalls != faults.second) return false;
  failures.push_back({call, Named(name), to == nullptr ? "" : Named(to)});
  return true;
}

bool SimDisk::FailedOn(const char* name) const {
  // Brought to the recorded form, so "C:\PIC.LBM" and "PIC.LBM" ask the same question. It is never
  // empty, so the blank second name of a one-name call cannot match.
  const std::string named = Named(name);
  for (const Failure& f : failures)
    if (f.name == named || f.to == named) return true;
  return false;
}

SimDisk::Handle* SimDisk::HandleOf(int handle) {
  // The 15 slots answer to handles 5 to 19.
  const int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kHandles || handles_[slot].file < 0) return nullptr;
  return &handles_[slot];
}

int SimDisk::TakeHandle(int file) {
  for (int slot = 0; slot < kHandles; ++slot) {
    Handle& h = handles_[slot];
    if (h.file >= 0) continue;
    // Whether the room limit and the short reads apply is settled now, by the file those names
    // find at this moment; setting roomFile or shortFile later leaves open handles as they are.
    h = {file, 0, true, !roomFile.empty() && Find(roomFile.c_str()) == file,
         !shortFile.empty() && Find(shortFile.c_str()) == file};
    return kFirstHandle + slot;
  }
  return -1;
}

int SimDisk::Create(const char* name) {
  if (Fails(Call::kCreate, name)) return -1;
  int drive = 0;
  std::string given, component, dos;
  if (!Split(name, drive, given, component) || !DosNameFromTyped(component, dos)) return -1;
  // An existing file is emptied in place and keeps its names, and other handles on it see it empty
  // at once. A new one takes the DOS name: "picturebook.lbm" makes PICTUREB.LBM.
  int file = Find(drive, given, component);
  if (file >= 0)
    files_[static_cast<size_t>(file)].bytes.clear();
  else
    file = NewFile(drive, dos);
  const int handle = TakeHandle(file);
  if (handle >= 0) handles_[handle - kFirstHandle].position = 0;
  return handle;
}

int SimDisk::Open(const char* name) {
  if (Fails(Call::kOpen, name)) return -1;
  const int file = Find(name);
  if (file < 0) return -1;
  const int handle = TakeHandle(file);
  // A handle from Open is for reading; Write takes nothing on it.
  if (handle >= 0) handles_[handle - kFirstHandle].writable = false;
  return handle;
}

void SimDisk::Close(int handle) {
  if (Handle* h = HandleOf(handle)) *h = {};
}

uint16_t SimDisk::Read(int handle, void* buffer, uint16_t count) {
  Handle* h = HandleOf(handle);
  if (h == nullptr) return 0;
  // With goodReads = 2, the third read and those after it ask for half, 512 becoming 256. The
  // request is halved, not what is left, so a last 100 bytes would still come whole. All handles
  // on the file share the count.
  if (h->shrinks && goodReads >= 0 && ++shortFileReads > goodReads) count /= 2;
  const std::vector<uint8_t>& bytes = files_[static_cast<size_t>(h->file)].bytes;
  // Seek may leave the position past the end, where the subtraction would wrap round.
  const size_t left = h->position < bytes.size() ? bytes.size() - h->position : 0;
  const uint16_t n = static_cast<uint16_t>(std::min<size_t>(count, left));
  if (n != 0) std::memcpy(buffer, bytes.data() + h->position, n);
  h->position += n;
  return n;
}

// As on DOS, a write of no bytes cuts or extends the file to the position.
uint16_t SimDisk::Write(int handle, const void* buffer, uint16_t count) {
  Handle* h = HandleOf(handle);
  if (h == nullptr || !h->writable) return 0;
  std::vector<uint8_t>& bytes = files_[static_cast<size_t>(h->file)].bytes;
  if (h->room && room >= 0) {
    // With room for 100, a first write of 64 is taken whole and a second takes 36.
    count = static_cast<uint16_t>(std::min<long>(count, room));
    room -= count;
    // Must return here: further down, a count of 0 cuts the file at the position.
    if (count == 0) return 0;
  }
  if (count == 0) {
    bytes.resize(h->position);
    return 0;
  }
  const auto* in = static_cast<const uint8_t*>(buffer);
  if (h->position == bytes.size()) {
    bytes.insert(bytes.end(), in, in + count);  // no zeros first, as a resize writes
  } else {
    // Writing from past the end fills the gap with zeros: 4 bytes at position 20 of a 10-byte file
    // make it 24 long.
    if (bytes.size() < h->position + count) bytes.resize(h->position + count);
    std::memcpy(bytes.data() + h->position, in, count);
  }
  h->position += count;
  return count;
}

int32_t SimDisk::Seek(int handle, int32_t distance, SeekFrom from) {
  Handle* h = HandleOf(handle);
  if (h == nullptr) return -1;
  const int64_t size = static_cast<int64_t>(files_[static_cast<size_t>(h->file)].bytes.size());
  const int64_t base = from == SeekFrom::kStart     ? 0
                       : from == SeekFrom::kCurrent ? h->position
                                                    : size;
  // Summed in 64 bits so that no distance overflows before the range check. A refused seek leaves
  // the position alone; one past the end is allowed.
  const int64_t target = base + distance;
  if (target < 0 || target > INT32_MAX) return -1;
  h->position = static_cast<uint32_t>(target);
  return static_cast<int32_t>(target);
}

bool SimDisk::Delete(const char* name) {
  if (Fails(Call::kDelete, name)) return false;
  const int file = Find(name);
  if (file < 0) return false;
  files_[static_cast<size_t>(file)].live = false;
  return true;
}

bool SimDisk::Moving(const char* from, const char* to, Move& m) const {
  m.file = Find(from);
  return m.file >= 0 && Split(to, m.drive, m.given, m.component) &&
         DosNameFromTyped(m.component, m.dos);
}

bool SimDisk::Rename(const char* from, const char* to) {
  if (Fails(Call::kRename, from, to)) return false;
  Move m;
  if (!Moving(from, to, m)) return false;
  File& f = files_[static_cast<size_t>(m.file)];
  // The lookup may find the file itself, so renaming "pic.lbm" to "PIC.LBM" is refused too.
  if (m.drive != f.drive || Find(m.drive, m.given, m.component) >= 0 || ShownTaken(m.drive, m.dos))
    return false;
  f.host = f.key = f.shown = m.dos;
  return true;
}

bool SimDisk::ReplaceFile(const char* from, const char* to) {
  if (Fails(Call::kReplace, from, to)) return false;
  Move m;
  if (!Moving(from, to, m)) return false;
  File& f = files_[static_cast<size_t>(m.file)];
  if (m.drive != f.drive) return false;
  const int old = Find(m.drive, m.given, m.component);
  // Tested before the old file is retired, or replacing a file by itself would delete it.
  if (old == m.file) return true;
  if (old < 0) {
    if (ShownTaken(m.drive, m.dos)) return false;
    f.host = f.key = f.shown = m.dos;
    return true;
  }
  File& replaced = files_[static_cast<size_t>(old)];
  // The moved file keeps its entry and bytes and takes over the names, so handles on it follow
  // along, while handles on the replaced file still read the old bytes.
  replaced.live = false;
  f.host = replaced.host;
  f.key = replaced.key;
  f.shown = replaced.shown;
  return true;
}

bool SimDisk::FindFirst(const char* pattern, uint8_t, FindData& dta) {
  // Forgotten before anything can fail, so FindNext after a refused pattern does not go on with
  // the previous search.
  found_.clear();
  nextFound_ = 0;
  int drive = 0;
  std::string component;
  if (!Split(pattern, drive, component) || component.empty()) return false;
  char want[11];
  char name[11];
  ToFcb(component, want);
  for (size_t i = 0; i < files_.size(); ++i) {
    const File& f = files_[i];
    if (!f.live || f.drive != drive) continue;
    ToFcb(f.shown, name);
    bool match = true;
    // A "?" also matches the padding blanks, so "PIC?.LBM" finds PIC.LBM as well as PIC1.LBM.
    for (int k = 0; k < 11 && match; ++k) match = want[k] == '?' || want[k] == name[k];
    if (match) found_.push_back(static_cast<int>(i));
  }
  return FindNext(dta);
}

bool SimDisk::FindNext(FindData& dta) {
  while (nextFound_ < found_.size()) {
    const File& f = files_[static_cast<size_t>(found_[nextFound_++])];
    // The file may have been deleted since FindFirst listed it.
    if (!f.live) continue;
    dta.attribute = 0x20;
    dta.size = static_cast<uint32_t>(f.bytes.size());
    std::memset(dta.name, 0, sizeof dta.name);
    std::memcpy(dta.name, f.shown.data(), std::min<size_t>(f.shown.size(), 12));
    return true;
  }
  return false;
}

bool SimDisk::CurrentDirectory(int drive, char path[64]) {
  // Here 0 is the current drive, 1 is A and 3 is C, unlike Split, where A is 0 and C is 2. The
  // empty path stands for the root.
  if (drive != 0 && drive != 1 && drive != 3) return false;
  path[0] = '\0';
  return true;
}

bool SimDisk::ChangeDirectory(const char* path) {
  int drive = 0;
  std::string component;
  return Split(path, drive, component) && component.empty();
}

DriveKind SimDisk::RemovableCheck(int drive) {
  if (drive == 1) return DriveKind::kRemovable;
  if (drive == 3) return DriveKind::kFixed;
  return DriveKind::kNone;
}

uint8_t SimDisk::ReadKey() {
  return nextKey < keys.size() ? static_cast<uint8_t>(keys[nextKey++]) : 13;
}

void SimDisk::Exit(int code) { throw DiskExit{code}; }

}  // namespace lmr::fuzz
