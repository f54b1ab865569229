// HostDos on real files against a plain model of what DOS promises. The
// drive is a fresh directory (in /dev/shm where there is one), emptied
// before every run but for one file with a long host name.
//
// Input: three bytes a call: what, then two arguments. Names come from a
// table that spells the same files in both cases and has a long host name,
// one with a blank and a wildcard; handles are 5 to 20.
// The model: a name finds the file its upper case names (or the long host
// name itself); Create makes a file anew, which a handle already open on
// the old one does not see; a deleted or replaced file stays readable
// through a handle open on it; reads, writes and seeks move one position
// per handle; a write of nothing ends the file there; 15 files open at
// most. ReplaceFile keeps its promise (both as they were on failure) once
// HostDos has one of its own; until then the model is Delete, then Rename.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/host/host_dos.h"
#include "tests/fuzz/rig.h"

namespace lmr::fuzz {
namespace {

constexpr bool kHostReplaces =
    !std::is_same_v<decltype(&HostDos::ReplaceFile), bool (Dos::*)(const char*, const char*)>;

constexpr const char* kNames[] = {
    "A.TXT", "a.txt", "B.DAT", "b.Dat", "C.TXT", "Long file name.zpx", "BAD NAME.TXT", "*.TXT"};
constexpr char kLongName[] = "Long file name.zpx";
constexpr int kSlots = HostDos::kMaxOpenFiles;

struct NoKeys : KeySource {
  uint8_t ReadKey() override { return 13; }
};

using Data = std::vector<uint8_t>;

struct Model {
  std::map<std::string, std::shared_ptr<Data>> files;
  struct Handle {
    std::shared_ptr<Data> file;
    uint32_t position = 0;
    bool writable = false;
    long othersWrites = 0;  // of the file's writes, those through other handles, at open
    long ownWrites = 0;
  } handles[kSlots];
  std::map<const Data*, long> writes;  // through any handle

  // Whether another handle has written the file since this one opened it.
  bool WrittenBehind(const Handle& h) {
    return writes[h.file.get()] - h.othersWrites - h.ownWrites > 0;
  }

  // The file a name finds, as its key; empty for a name that finds none
  // and could make none.
  static std::string Key(const std::string& name) {
    if (name == kLongName) return name;
    if (name.find_first_of(" *?") != std::string::npos) return "";
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return upper;
  }
  bool Has(const std::string& key) const { return !key.empty() && files.count(key) != 0; }
  int FreeSlot() const {
    for (int i = 0; i < kSlots; ++i)
      if (!handles[i].file) return i;
    return -1;
  }
  Handle* Of(int handle) {
    const int slot = handle - HostDos::kFirstHandle;
    return slot >= 0 && slot < kSlots && handles[slot].file ? &handles[slot] : nullptr;
  }
  int Create(const std::string& name) {
    const std::string key = Key(name);
    const int slot = FreeSlot();
    if (key.empty() || slot < 0 || (key == kLongName && !Has(key))) return -1;
    files[key] = std::make_shared<Data>();
    handles[slot] = {files[key], 0, true, 0, 0};
    return HostDos::kFirstHandle + slot;
  }
  int Open(const std::string& name) {
    const std::string key = Key(name);
    const int slot = FreeSlot();
    if (!Has(key) || slot < 0) return -1;
    handles[slot] = {files[key], 0, false, writes[files[key].get()], 0};
    return HostDos::kFirstHandle + slot;
  }
  bool Delete(const std::string& name) { return files.erase(Key(name)) != 0; }
  bool Rename(const std::string& from, const std::string& to) {
    const std::string a = Key(from), b = Key(to);
    if (!Has(a) || b.empty() || b == kLongName || Has(b)) return false;
    files[b] = files[a];
    files.erase(a);
    return true;
  }
  bool Replace(const std::string& from, const std::string& to) {
    if (!kHostReplaces) {
      Delete(to);
      return Rename(from, to);
    }
    const std::string a = Key(from), b = Key(to);
    if (!Has(a) || b.empty() || (b == kLongName && !Has(b))) return false;
    if (a == b) return true;
    files[b] = files[a];
    files.erase(a);
    return true;
  }
};

std::string& Directory() {
  static std::string dir;
  return dir;
}

void RemoveFiles();

void RemoveDirectory() {
  RemoveFiles();
  rmdir(Directory().c_str());
}

HostDos& TheDos() {
  static HostDos* const dos = [] {
    const bool shm = access("/dev/shm", W_OK) == 0;
    std::string pattern = std::string(shm ? "/dev/shm" : "/tmp") + "/lmr-fuzz-hostdos-XXXXXX";
    Expect(mkdtemp(pattern.data()) != nullptr, "a directory for the drive");
    Directory() = pattern;
    std::atexit(RemoveDirectory);
    DriveMap map;
    map.drives[2] = {true, pattern};
    static NoKeys keys;
    return new HostDos(map, keys);
  }();
  return *dos;
}

void RemoveFiles() {
  const std::string& dir = Directory();
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.') unlink((dir + "/" + e->d_name).c_str());
    closedir(d);
  }
}

// Only the long-named file, every handle closed. A run that ended early
// (a promise set aside) left its files: they go first.
void Reset(HostDos& dos, Model& model, bool& dirty) {
  for (int h = HostDos::kFirstHandle; h < HostDos::kFirstHandle + kSlots; ++h) dos.Close(h);
  if (dirty) RemoveFiles();
  dirty = true;
  const int fd = creat((Directory() + "/" + kLongName).c_str(), 0644);
  Expect(fd >= 0 && write(fd, "long", 4) == 4, "the long-named file is made");
  close(fd);
  model = Model{};
  model.files[kLongName] = std::make_shared<Data>(Data{'l', 'o', 'n', 'g'});
}

// Straight from the host: every file there is one of the model's, under
// the name DOS gave it (the long one under its own), with the model's
// bytes; then it goes, so the next run starts empty.
void CheckAndEmpty(const Model& model, Data& bytes) {
  const std::string& dir = Directory();
  DIR* d = opendir(dir.c_str());
  Expect(d != nullptr, "the drive's directory is there");
  size_t seen = 0;
  while (const dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    ++seen;
    const auto it = model.files.find(e->d_name);
    Expect(it != model.files.end(), "every host file is a file of the model, under its DOS name");
    const std::string path = dir + "/" + e->d_name;
    const int fd = open(path.c_str(), O_RDONLY);
    bytes.resize(it->second->size() + 1);
    const ssize_t got = fd < 0 ? -1 : read(fd, bytes.data(), bytes.size());
    if (fd >= 0) close(fd);
    Expect(got == static_cast<ssize_t>(it->second->size()) &&
               std::equal(it->second->begin(), it->second->end(), bytes.begin()),
           "every file holds the model's bytes");
    unlink(path.c_str());
  }
  closedir(d);
  Expect(seen == model.files.size(), "every file of the model is on the host");
}

int Run(const uint8_t* data, size_t size) {
  HostDos& dos = TheDos();
  static Model model;
  static bool dirty = true;
  Reset(dos, model, dirty);
  static Data buffer(65536), expected;
  uint8_t fill = 0;
  for (size_t at = 0; at + 3 <= size; at += 3) {
    const uint8_t what = data[at] % 10, a = data[at + 1], b = data[at + 2];
    const std::string name = kNames[a & 7], other = kNames[b & 7];
    const int handle = HostDos::kFirstHandle + a % (kSlots + 1);
    Model::Handle* h = model.Of(handle);
    switch (what) {
      case 0:
        Expect(dos.Create(name.c_str()) == model.Create(name), "Create gives the model's handle");
        break;
      case 1:
        Expect(dos.Open(name.c_str()) == model.Open(name), "Open gives the model's handle");
        break;
      case 2:
        dos.Close(handle);
        if (h != nullptr) *h = {};
        break;
      case 3: {
        const uint16_t count = static_cast<uint16_t>(b * 97);
        const uint16_t got = dos.Read(handle, buffer.data(), count);
        size_t want = 0;
        if (h != nullptr && h->position < h->file->size())
          want = std::min<size_t>(count, h->file->size() - h->position);
        // A file opened for reading is read ahead: missing what another
        // handle wrote (or cut) after that is a fault of its own (mended/).
        const bool behind = h != nullptr && !h->writable && model.WrittenBehind(*h);
        if (behind) Expect(got == want, "a read sees what another handle wrote");
        Expect(got == want, "Read gives as many bytes as the file holds from there");
        if (h != nullptr && got != 0) {
          const bool same =
              std::equal(buffer.begin(), buffer.begin() + got, h->file->begin() + h->position);
          if (behind) Expect(same, "a read sees what another handle wrote");
          Expect(same, "Read gives the file's bytes");
          h->position += got;
        }
        break;
      }
      case 4: {
        const uint16_t count = static_cast<uint16_t>(b % 16 == 0 ? 0 : b * 53);
        for (uint16_t i = 0; i < count; ++i) buffer[i] = fill++;
        const uint16_t put = dos.Write(handle, buffer.data(), count);
        const bool writes = h != nullptr && h->writable;
        Expect(put == (writes ? count : 0), "Write takes every byte, on a file opened to write");
        if (!writes) break;
        ++model.writes[h->file.get()];
        ++h->ownWrites;
        Data& file = *h->file;
        if (count == 0) {
          file.resize(h->position);
          break;
        }
        if (file.size() < h->position + count) file.resize(h->position + count);
        std::copy(buffer.begin(), buffer.begin() + count, file.begin() + h->position);
        h->position += count;
        break;
      }
      case 5: {
        const auto from = static_cast<SeekFrom>(b % 3);
        const int32_t distance = static_cast<int8_t>(b) * 61;
        const int32_t got = dos.Seek(handle, distance, from);
        int64_t want = -1;
        if (h != nullptr) {
          const int64_t base = from == SeekFrom::kStart     ? 0
                               : from == SeekFrom::kCurrent ? int64_t{h->position}
                                                            : static_cast<int64_t>(h->file->size());
          want = base + distance < 0 ? -1 : base + distance;
          if (want >= 0) h->position = static_cast<uint32_t>(want);
        }
        Expect(got == want, "Seek lands where the model does");
        break;
      }
      case 6:
        Expect(dos.Delete(name.c_str()) == model.Delete(name), "Delete as the model");
        break;
      case 7:
        Expect(dos.Rename(name.c_str(), other.c_str()) == model.Rename(name, other),
               "Rename as the model");
        break;
      case 8: {
        const bool same = Model::Key(name) == Model::Key(other) && !Model::Key(name).empty();
        const bool got = dos.ReplaceFile(name.c_str(), other.c_str());
        const bool want = model.Replace(name, other);
        if (!same) Expect(got == want, "ReplaceFile as the model");
        break;
      }
      default: {
        FindData found;
        size_t n = 0;
        for (bool more = dos.FindFirst("*.*", 0, found); more; more = dos.FindNext(found)) ++n;
        Expect(n == model.files.size(), "a search finds every file and no other");
        break;
      }
    }
  }
  for (int handle = HostDos::kFirstHandle; handle < HostDos::kFirstHandle + kSlots; ++handle)
    dos.Close(handle);
  CheckAndEmpty(model, expected);
  dirty = false;
  model = Model{};  // freed in the run that made it, so libFuzzer sees no leak
  return 0;
}

}  // namespace
}  // namespace lmr::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return lmr::fuzz::Guarded([&] { return lmr::fuzz::Run(data, size); });
}
