// A memory DOS whose drives can fill up: writes fall short, and creates
// can be refused, for the files a test names.
#pragma once
#include <cctype>
#include <set>
#include <string>

#include "tests/support/memory_dos.h"

namespace lmr::test {

// Files whose names begin with `limitedPrefix` (upper case, as given to
// Create, or a bare name when the prefix is "") take only `room` bytes
// more; further writes fall short, as on a full disk. With `refuseCreate`
// such files cannot even be created, as in a full root directory.
// `refuseReplace` fails every ReplaceFile; names in `unopenable` exist but
// cannot be opened, as with all handles taken or no right to read.
class FillingDos : public MemoryDos {
 public:
  int Create(const char* name) override {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool bare = upper.size() < 2 || upper[1] != ':';
    const bool limited =
        limiting && (limitedPrefix.empty() ? bare : upper.rfind(limitedPrefix, 0) == 0);
    if (limited && refuseCreate) return -1;
    const int handle = MemoryDos::Create(name);
    if (handle >= 0 && limited) limitedHandles.insert(handle);
    return handle;
  }
  int Open(const char* name) override {
    return unopenable.count(name) ? -1 : MemoryDos::Open(name);
  }
  bool ReplaceFile(const char* from, const char* to) override {
    return !refuseReplace && MemoryDos::ReplaceFile(from, to);
  }
  void Close(int handle) override {
    limitedHandles.erase(handle);
    MemoryDos::Close(handle);
  }
  uint16_t Write(int handle, const void* buffer, uint16_t count) override {
    if (!limitedHandles.count(handle) || count == 0) return MemoryDos::Write(handle, buffer, count);
    const uint16_t n = static_cast<uint16_t>(count < room ? count : room);
    room -= n;
    return n == 0 ? 0 : MemoryDos::Write(handle, buffer, n);
  }
  void Limit(const std::string& prefix, long bytes) {
    limiting = true;
    limitedPrefix = prefix;
    room = bytes;
  }

  bool limiting = false;
  bool refuseCreate = false;
  bool refuseReplace = false;
  std::set<std::string> unopenable;
  std::string limitedPrefix;
  long room = 0;
  std::set<int> limitedHandles;
};

}  // namespace lmr::test
