/*
 * Answers DOS wildcard searches from a snapshot of one host directory. FindFirst resolves the
 * pattern, lets Collect gather each match with its DOS attribute, stamp and size, parks the list
 * in a slot of searches_ and returns the first match through FindNext. FindNext never touches the
 * host: it reads the slot, serial and index from the caller's transfer area, copies one item out
 * and moves the index on. Files made or deleted between calls therefore do not change a running
 * search.
 */
#include "platform/host/host_dos.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/host/dos_names.h"
#include "platform/host/host_paths.h"

namespace lmr {

using namespace host_paths;

namespace {

constexpr uint8_t kSearchMagic[2] = {'L', 'H'};

// Seconds are kept in steps of two: 13:45:31 packs as 13 << 11 | 45 << 5 | 15, which is 0x6DAF.
uint16_t DosTime(const std::tm& t) {
  return static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

// tm_year counts from 1900 and tm_mon from 0, so 5 March 2024 packs as 44 << 9 | 3 << 5 | 5, which
// is 0x5865.
uint16_t DosDate(const std::tm& t) {
  return static_cast<uint16_t>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

// DOS dates run from 1980 to 2107; a host time outside is pinned to an end.
void SetDosStamp(time_t when, uint16_t& time, uint16_t& date) {
  std::tm local{};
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

// Copied bytewise because the fields at offsets 3 and 7 need not be aligned; host byte order will
// do, as GetU32 reads them back.
void PutU32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }
uint32_t GetU32(const uint8_t* at) {
  uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

void HostDos::AddFound(std::vector<Found>& found, const std::string& name, const struct stat& info,
                       bool directory) {
  Found item;
  item.attribute = directory ? kAttrDirectory : kAttrArchive;
  if (!directory && (info.st_mode & S_IWUSR) == 0) item.attribute |= kAttrReadOnly;
  SetDosStamp(info.st_mtime, item.time, item.date);
  const auto size = static_cast<unsigned long long>(info.st_size);
  // A size beyond 32 bits is shown as the largest that fits rather than wrapping to a small one.
  item.size = directory ? 0 : static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
  item.name = name;
  found.push_back(std::move(item));
}

// True with nothing added means no match, which FindFirst turns into a failure.
bool HostDos::Collect(const Place& place, uint8_t attribute, std::vector<Found>& found) {
  const std::string dir = Join(place.root, place.parts, place.parts.size());
  std::vector<HostEntry> entries;
  if (!ListDirectory(dir, place.root, shown_, entries)) return false;
  const bool withDirectories = (attribute & kAttrDirectory) != 0;
  auto add = [&](const std::string& name, const struct stat& info, bool directory) {
    AddFound(found, name, info, directory);
  };
  // Only the entries that match are looked at; one gone since is left out.
  auto addEntry = [&](const HostEntry& entry) {
    struct stat info {};
    if (EntryInfo(dir, entry, info)) add(entry.dos, info, entry.directory);
  };

  const std::string& pattern = place.last;
  // A plain name goes through FindEntry, as in Find, so a search and an open pick the same entry.
  if (!HasWildcards(pattern) && pattern != "." && pattern != "..") {
    const int index = FindEntry(entries, pattern);
    if (index >= 0 && (withDirectories || !entries[index].directory)) addEntry(entries[index]);
    return true;
  }
  char fcb[11];
  char name[11];
  if (!PatternToFcb(pattern, fcb)) return false;
  if (withDirectories && !place.parts.empty()) {  // the root has no "." and ".."
    // The parent comes from the names walked, so ".." of a symlinked directory describes the
    // directory holding the link.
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
  // Cleared first, so that after a failed search FindNext finds no mark and stops.
  std::memset(dta.reserved, 0, sizeof dta.reserved);
  Place place;
  if (!Locate(pattern, place)) return false;
  std::vector<Found> found;
  if (!Collect(place, attribute, found) || found.empty()) return false;
  ++searchSerial_;
  // Slots are reused in turn: a search lasts until kSearches later ones have succeeded. The slot
  // number must fit the single byte it is stored in.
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
  // Twelve characters hold the longest DOS name, eight, a dot and three.
  std::memcpy(dta.name, item.name.data(), item.name.size() < 12 ? item.name.size() : 12);
  PutU32(dta.reserved + 7, index + 1);
  return true;
}

}  // namespace lmr
