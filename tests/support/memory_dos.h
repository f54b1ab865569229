// A Dos kept in memory for unit tests: files and directories in maps keyed
// by the upper-cased full DOS name ("A:\SUB\CAT.BMP"), drives that exist,
// are missing or not ready, a queue of keys, and Exit as an exception.
//
// Out of the box drives A (removable) and C (fixed) exist and are ready;
// C is current, every current directory the root.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/dos.h"

namespace lmr::test {

// Thrown by Exit, so a test sees the program end instead of the process.
struct DosExit : std::runtime_error {
  explicit DosExit(int c) : std::runtime_error("dos: exit"), code(c) {}
  int code;
};

// Thrown when ReadKey finds the key queue empty.
struct OutOfKeys : std::runtime_error {
  OutOfKeys() : std::runtime_error("memory dos: no more keys") {}
};

class MemoryDos : public Dos {
 public:
  MemoryDos();

  // Set-up and inspection for tests. Names are DOS names as the program
  // passes them; a name without a drive is on the current drive.
  enum class DriveState { kMissing, kReady, kNotReady };
  void SetDrive(char letter, DriveState state, DriveKind kind = DriveKind::kFixed);
  void PutFile(const std::string& name, const std::vector<uint8_t>& bytes);
  void PutFile(const std::string& name, const std::string& bytes);
  void AddDirectory(const std::string& name);
  bool Exists(const std::string& name) const;
  // The file's bytes; empty when there is no such file.
  std::vector<uint8_t> FileBytes(const std::string& name) const;
  // Keys of every stored file, in name order.
  std::vector<std::string> FileNames() const;
  // Files still open; a test can check that every handle was closed.
  int OpenHandles() const { return static_cast<int>(handles_.size()); }

  std::deque<uint8_t> keys;  // ReadKey takes from the front
  std::string printed;       // PrintString text, without the "$"
  int criticalErrors = 0;    // calls that met a not-ready drive
  bool claimResult = true;   // what ClaimWorkDrive answers
  int claimedDrive = -1;

  // Dos.
  int Create(const char* name) override;
  int Open(const char* name) override;
  void Close(int handle) override;
  uint16_t Read(int handle, void* buffer, uint16_t count) override;
  uint16_t Write(int handle, const void* buffer, uint16_t count) override;
  int32_t Seek(int handle, int32_t distance, SeekFrom from) override;
  bool Delete(const char* name) override;
  bool Rename(const char* from, const char* to) override;
  // The map entry of `to` takes `from`'s bytes at once; a file that was
  // there keeps its place in a search.
  bool ReplaceFile(const char* from, const char* to) override;
  bool FindFirst(const char* pattern, uint8_t attribute, FindData& dta) override;
  bool FindNext(FindData& dta) override;
  int CurrentDrive() override { return current_; }
  void SelectDrive(int drive) override;
  bool CurrentDirectory(int drive, char path[64]) override;
  bool ChangeDirectory(const char* path) override;
  DriveKind RemovableCheck(int drive) override;
  uint8_t ReadKey() override;
  void PrintString(const char* text) override;
  [[noreturn]] void Exit(int code) override;
  bool ClaimWorkDrive(int drive) override;
  CriticalVector GetCriticalVector() override { return critical_; }
  void SetCriticalVector(CriticalVector vector) override { critical_ = vector; }

 private:
  struct Drive {
    DriveState state = DriveState::kMissing;
    DriveKind kind = DriveKind::kFixed;
    std::string directory;  // without drive and leading backslash
  };
  struct File {
    std::vector<uint8_t> bytes;
    long order = 0;  // creation order, the order a search finds them in
  };
  struct OpenFile {
    std::string key;
    uint32_t position = 0;
  };
  struct Found {
    std::string name;  // 8.3 with a full stop
    uint8_t attribute = 0;
    uint32_t size = 0;
  };

  // Full key of a name, or empty when its drive is missing or not ready
  // (the latter through the critical handler).
  std::string Resolve(const std::string& name);
  std::string ResolveQuiet(const std::string& name) const;
  bool DirectoryExists(const std::string& key) const;
  File* FileOf(int handle);
  void Critical();
  void FillFound(FindData& dta);

  Drive drives_[26];
  int current_ = 2;
  std::map<std::string, File> files_;
  std::map<std::string, long> directories_;
  std::map<int, OpenFile> handles_;
  std::vector<Found> found_;
  size_t nextFound_ = 0;
  long order_ = 0;
  CriticalVector critical_;
};

}  // namespace lmr::test
