// The DOS services in a web page: HostDos over the page's file system, where
// A: is the work drive in memory, C: the samples and D: the user's
// pictures, which the page keeps in the browser's IndexedDB. A change to a
// kept drive is stored before the call that made it returns; a replace
// whose store fails is undone and refused, so the program says the file
// cannot be saved and the old one stays, shown and stored.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/host/host_dos.h"

namespace lmr {

class WebDos : public HostDos {
 public:
  // `kept`: the drive (0 = A) whose files the page stores, or -1.
  WebDos(DriveMap map, KeySource& keys, int kept);

  int Create(const char* name) override;
  void Close(int handle) override;
  bool Delete(const char* name) override;
  bool Rename(const char* from, const char* to) override;
  bool ReplaceFile(const char* from, const char* to) override;
  // The page holds the tab's lock on the work drive before the program
  // starts: a second tab never gets this far.
  bool ClaimWorkDrive(int) override { return true; }

 private:
  bool OnKept(const char* name);
  bool ReadWhole(const char* name, std::vector<uint8_t>& out);
  void WriteWhole(const char* name, const std::vector<uint8_t>& bytes);
  void PutBack(const char* to, const std::vector<uint8_t>& bytes);

  int kept_;
  std::array<bool, kMaxOpenFiles> written_ = {};  // created on the kept drive
};

}  // namespace lmr
