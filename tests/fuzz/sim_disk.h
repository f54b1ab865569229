// The disk the fuzz targets run on: a Dos in memory that is made once per
// process and reset between runs, keeping its buffers. Unlike the unit
// tests' memory DOS it fails the calls it is told to, and it names files
// as the host does:
// - a file has a host name and a shown name. A host name that fits 8.3 is
//   shown upper-cased; any other gets an alias NAME~N.EXT, N the lowest
//   free on its drive, given when the file appears and kept while it lives.
// - a name finds the file whose host name it is, else the one whose shown
//   name it gives as DOS cuts it, else the one whose host name it is in
//   another case; a file made by Create or Rename takes the DOS name.
// - ReplaceFile is one step, as a host's rename over a file is: the file
//   replaced keeps its host and shown names.
// Only the roots of drives A (removable) and C (fixed, current) exist.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/dos.h"

namespace lmr::fuzz {

// Thrown by Exit, so that a run that ends the program ends quietly.
struct DiskExit {
  int code;
};

// A call that names a file, as the fault plan counts them.
enum class Call : uint8_t { kCreate, kOpen, kDelete, kRename, kReplace };

// Which named calls fail: the n-th such call of a run, counted from 1; 0 is
// none. A failed call does nothing and says so (-1 or false).
struct FaultPlan {
  int first = 0;
  int second = 0;
};

class SimDisk : public Dos {
 public:
  static constexpr int kDrives = 26;
  static constexpr int kHandles = 15;
  static constexpr int kFirstHandle = 5;

  // Empties both drives, closes every handle, forgets faults and troubles.
  void Reset();

  // Set-up and inspection. `name` is "X:\NAME" or a name on drive C; a host
  // name may be any text without a backslash.
  void PutHostFile(char drive, std::string_view hostName, const uint8_t* bytes, size_t size);
  void PutHostFile(char drive, std::string_view hostName, std::string_view bytes) {
    PutHostFile(drive, hostName, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // The file's bytes, or null when no file answers to the name.
  const std::vector<uint8_t>* Bytes(const char* name) const;
  bool Exists(const char* name) const { return Bytes(name) != nullptr; }
  int OpenHandles() const;
  // Every live file as "X:" + shown name, in no particular order.
  void ShownNames(std::vector<std::string>& out) const;
  // The shown name of the file a name finds, empty when none.
  std::string ShownName(const char* name) const;

  FaultPlan faults;
  int namedCalls = 0;
  // The calls that failed by the plan, with the shown name they named
  // ("X:NAME", or the name as given when no file answered to it).
  struct Failure {
    Call call;
    std::string name;
    std::string to;  // Rename and ReplaceFile
  };
  std::vector<Failure> failures;
  // Whether a failure named the file (its shown or given name).
  bool FailedOn(const char* name) const;

  // Troubles of the picture readers: bytes the file `roomFile` may still
  // take (-1 unlimited), whole reads of `shortFile` before its reads give
  // half (-1 never).
  std::string roomFile;
  long room = -1;
  std::string shortFile;
  long goodReads = -1;
  long shortFileReads = 0;

  // Keys ReadKey gives, then Enter for ever after (a dialog waiting for a
  // key ends its typing).
  std::string keys;
  size_t nextKey = 0;

  // Dos.
  int Create(const char* name) override;
  int Open(const char* name) override;
  void Close(int handle) override;
  uint16_t Read(int handle, void* buffer, uint16_t count) override;
  uint16_t Write(int handle, const void* buffer, uint16_t count) override;
  int32_t Seek(int handle, int32_t distance, SeekFrom from) override;
  bool Delete(const char* name) override;
  bool Rename(const char* from, const char* to) override;
  bool ReplaceFile(const char* from, const char* to) override;
  bool FindFirst(const char* pattern, uint8_t attribute, FindData& dta) override;
  bool FindNext(FindData& dta) override;
  int CurrentDrive() override { return 2; }
  void SelectDrive(int) override {}
  bool CurrentDirectory(int drive, char path[64]) override;
  bool ChangeDirectory(const char* path) override;
  DriveKind RemovableCheck(int drive) override;
  uint8_t ReadKey() override;
  void PrintString(const char*) override {}
  [[noreturn]] void Exit(int code) override;
  bool ClaimWorkDrive(int) override { return true; }
  CriticalVector GetCriticalVector() override { return critical_; }
  void SetCriticalVector(CriticalVector vector) override { critical_ = vector; }

 private:
  struct File {
    bool live = false;
    int drive = 0;
    std::string host;
    std::string key;  // the host name upper-cased
    std::string shown;
    std::vector<uint8_t> bytes;
  };
  struct Handle {
    int file = -1;  // index into files_, -1 when the slot is free
    uint32_t position = 0;
    bool writable = false;
    bool room = false;  // writes count against `room`
    bool shrinks = false;
  };
  // A name taken apart: its drive and its one component, upper-cased and
  // without padding; false for a path below the root or a missing drive.
  bool Split(const char* name, int& drive, std::string& component) const;
  bool Split(const char* name, int& drive, std::string& given, std::string& component) const;
  int Find(int drive, const std::string& given, const std::string& component) const;
  int Find(const char* name) const;
  // Rename and ReplaceFile: the file `from` names, and the name `to` gives
  // as the parts Find takes and as DOS makes it; false when either fails.
  struct Move {
    int file = -1;
    int drive = 0;
    std::string given, component, dos;
  };
  bool Moving(const char* from, const char* to, Move& m) const;
  std::string Named(const char* name) const;
  int NewFile(int drive, std::string_view host);
  std::string Alias(int drive, std::string_view host) const;
  bool ShownTaken(int drive, const std::string& shown) const;
  // Counts the call and says whether the plan fails it.
  bool Fails(Call call, const char* name, const char* to = nullptr);
  Handle* HandleOf(int handle);
  int TakeHandle(int file);

  std::vector<File> files_;
  Handle handles_[kHandles];
  std::vector<int> found_;  // files of the search, then directories as -1
  size_t nextFound_ = 0;
  CriticalVector critical_;
};

}  // namespace lmr::fuzz
