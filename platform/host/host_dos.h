// The DOS services on the host: drive letters stand for host directories,
// names are shown and taken as DOS's 8.3 names, keys come from a KeySource
// and the text screen is standard output. docs/design.md gives the rules
// it keeps, as users and scripts rely on them.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/dos_names.h"
#include "platform/host/drives.h"
#include "platform/host/host_dir.h"
#include "platform/host/key_source.h"
#include "ui/dos.h"

namespace lmr {

class HostDos : public Dos {
 public:
  using ExitHook = std::function<void(int code)>;

  static constexpr int kFirstHandle = 5;
  // DOS's table of 20 handles, less the five standard ones.
  static constexpr int kMaxOpenFiles = 15;

  // Starts on the drive and directory that hold the host's current
  // directory (the deepest mapping), else on the lowest drive at its root.
  HostDos(DriveMap map, KeySource& keys);
  ~HostDos() override;
  HostDos(const HostDos&) = delete;
  HostDos& operator=(const HostDos&) = delete;

  int Create(const char* name) override;
  int Open(const char* name) override;
  void Close(int handle) override;
  uint16_t Read(int handle, void* buffer, uint16_t count) override;
  uint16_t Write(int handle, const void* buffer, uint16_t count) override;
  int32_t Seek(int handle, int32_t distance, SeekFrom from) override;
  bool Delete(const char* name) override;
  bool Rename(const char* from, const char* to) override;
  // One rename(2) over the host file that `to` names now (the entry shown
  // under it; for a symlink, the file it leads to on the drive, so the link
  // keeps naming it), which keeps its host name and takes its mode; where
  // `to` names nothing, to the host name Create would make, never over an
  // entry the listing does not show. Refused, both left as they were, where
  // other names would notice the swap or DOS would refuse: a file with
  // other hard links (they would keep the old one), one that may not be
  // written, a directory, or `to` on another drive.
  bool ReplaceFile(const char* from, const char* to) override;

  bool FindFirst(const char* pattern, uint8_t attribute, FindData& dta) override;
  bool FindNext(FindData& dta) override;

  int CurrentDrive() override;
  void SelectDrive(int drive) override;
  bool CurrentDirectory(int drive, char path[64]) override;
  bool ChangeDirectory(const char* path) override;
  DriveKind RemovableCheck(int drive) override;

  uint8_t ReadKey() override;
  void PrintString(const char* text) override;
  [[noreturn]] void Exit(int code) override;

  bool ClaimWorkDrive(int drive) override;

  CriticalVector GetCriticalVector() override;
  void SetCriticalVector(CriticalVector vector) override;

  // For tests: called with the host path an Open is about to open, after
  // the name was found in the listing, so a test can swap the entry there.
  void SetOpenHook(std::function<void(const std::string& path)> hook);

  // Maps a letter with no drive to a host directory while the run goes on,
  // as a drive of a picture brought in from the desktop; false when the
  // letter is a drive already.
  bool MapDrive(int drive, const std::string& hostDir);
  // The drives as they are mapped now.
  const DriveMap& Drives() const { return map_; }
  // The name DOS shows for the host file `hostName` in the root of
  // `drive`, as listings in this run show it; empty when there is none.
  std::string ShownName(int drive, const std::string& hostName);

  // Called by Exit once standard output is flushed; by default std::exit.
  // Should the hook return, Exit ends the process all the same.
  void SetExitHook(ExitHook hook);
  // Where PrintString writes; standard output by default.
  void SetTextOut(std::FILE* out);

 private:
  // A name taken apart: the directory it lies in and its last component.
  struct Place {
    int drive = 0;
    std::string root;                // resolved host directory of the drive
    std::vector<std::string> parts;  // host names from the root to the directory
    std::string last;                // the final component, padding dropped
  };
  // A place with its directory read and the entry the name means there.
  struct Target {
    Place place;
    std::string dir;
    std::vector<HostEntry> entries;
    int entry = -1;
    bool Found() const { return entry >= 0; }
    const HostEntry& Entry() const { return entries[static_cast<size_t>(entry)]; }
    std::string EntryPath() const { return dir + "/" + Entry().host; }
    // Where a new file of the name goes: the name DOS would store, in dir;
    // false for a name DOS refuses.
    bool NewPath(std::string& path) const {
      std::string dosName;
      if (!DosNameFromTyped(place.last, dosName)) return false;
      path = dir + "/" + dosName;
      return true;
    }
  };
  // A file opened for reading is read ahead in large pieces: the program
  // reads a picture row by row, and a host call per row costs more than
  // the row.
  struct OpenFile {
    int fd = -1;
    bool writable = false;
    // The window's room. A window lies in it at the place that has the
    // file offset's position within a page of 4096 bytes: the host's copy
    // from its cache is up to ten times slower when the two lie a few bytes
    // apart within their pages.
    std::vector<uint8_t> ahead;
    uint8_t* window = nullptr;  // read but not yet taken, from aheadPos on
    size_t aheadPos = 0;
    size_t aheadLen = 0;
    // The last seek went back before the buffer: the next fill ends where
    // the read that follows ends, as a reader walking rows upwards wants.
    bool backward = false;
    // Which host file this is, taken once at open: what a write compares.
    dev_t device = 0;
    ino_t inode = 0;
    // Where a file read ahead stands on the host, the end of its window:
    // its fills read there by position, so a seek costs no host call and
    // the descriptor's own offset is never used.
    off_t hostPos = 0;
  };
  // Moves a file to `to` from `whence`, as lseek does: a file read ahead
  // only notes where it stands, unless asked for its end.
  static off_t SeekHost(OpenFile& file, off_t to, int whence);
  // Where the file stands on the host.
  static off_t HostPosition(const OpenFile& file);
  static constexpr size_t kReadAhead = 65536;
  static constexpr size_t kHostPage = 4096;
  static size_t ReadFully(int fd, uint8_t* out, size_t count);
  // Fills the read-ahead window from hostPos on and moves hostPos past it.
  static void Fill(OpenFile& file);
  static void Take(OpenFile& file, int fd, bool writable);
  static void FillEndingAt(OpenFile& file, uint16_t count);
  // Before a write through `writer`: every other handle reading the same
  // file drops what it read ahead, so that it reads the file as it is.
  void ForgetReadAhead(const OpenFile& writer);
  struct Found {
    uint8_t attribute = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t size = 0;
    std::string name;
  };
  struct Search {
    uint32_t serial = 0;
    std::vector<Found> found;
  };
  static constexpr int kSearches = 16;
  // A drive's resolved host directory, and which directory it was then.
  struct Root {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string real;
  };

  // A save's spare. The program names it by DOS name (the first of
  // LMRSAVE0.TMP to LMRSAVE9.TMP it does not find); on the host it gets a
  // hidden name of this run's own, created exclusively and held open under
  // a lock until it is renamed into place or deleted, so no other run can
  // take it, and a run that died leaves a spare any later save may sweep.
  struct Spare {
    int fd = -1;
    std::string dir;   // host directory
    std::string dos;   // the name the program gave it
    std::string host;  // its hidden host name in dir
    std::string Path() const { return dir + "/" + host; }
  };
  static constexpr int kSpares = 4;
  bool NamesSpare(const Target& target) const;
  int CreateSpare(const Target& target);
  Spare* SpareOf(const Target& target);
  void DropSpare(Spare& spare);
  // The host file ReplaceFile moves: a spare of this run or a listed file.
  bool MovedFile(const Target& source, std::string& moved, mode_t& mode, Spare*& spare);
  // Puts `moved` at `to` (over it, or only where nothing stands) and, for a
  // save (from `spare`), flushes it and the directory before it counts as
  // done.
  bool PutInPlace(const std::string& moved, const std::string& to, bool over, Spare* spare);
  int OpenBelowRoot(const Target& target);

  void StartInHostDirectory();
  int DriveHolding(const std::string& here, std::string& root);
  bool PathBelow(const std::string& root, const std::string& here, std::vector<std::string>& parts);
  bool ResolveRoot(int drive, std::string& root);
  bool Reach(int drive, std::string& root);
  void RaiseCritical();
  bool Locate(const char* path, Place& place);
  bool Descend(Place& place, const std::string& component);
  bool Find(const char* name, Target& target);
  bool Collect(const Place& place, uint8_t attribute, std::vector<Found>& found);
  static void AddFound(std::vector<Found>& found, const std::string& name, const struct stat& info,
                       bool directory);
  std::string DosForm(const std::string& root, const std::vector<std::string>& parts);
  bool DriveIndex(int drive, int& index);
  int FreeSlot() const;
  OpenFile* FileOf(int handle);

  DriveMap map_;
  KeySource& keys_;
  int current_ = 0;
  std::array<std::vector<std::string>, 26> cwd_;  // host names from each root
  std::array<OpenFile, kMaxOpenFiles> files_;
  std::array<Search, kSearches> searches_;
  uint32_t searchSerial_ = 0;
  std::array<Root, 26> roots_;
  ShownDirectories shown_;  // so that a name keeps its alias for the run
  std::array<int, 26> lockFd_;
  std::array<Spare, kSpares> spares_;
  std::function<void(const std::string& path)> openHook_;
  CriticalVector critical_;
  ExitHook exitHook_;
  std::FILE* textOut_ = stdout;
};

}  // namespace lmr
