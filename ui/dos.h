// The DOS services the program calls for files, directories, drives, the
// keyboard and the text screen. Names are DOS paths ("A:\BOX00004.TMP",
// "..", "CAT     .BMP"); padding spaces before the full stop and after the
// name are ignored, as DOS ignores them.
//
// A failure of the kind a missing disk gives (drive not ready) does not
// return an error: it calls the installed critical-error handler and then
// returns from the call as if nothing had been done.
#pragma once
#include <cstdint>

namespace lmr {

// The default transfer area as find first/next fill it; the found name
// stands at offset 0x1E, NUL-terminated, 8.3 with a full stop.
#pragma pack(push, 1)
struct FindData {
  uint8_t reserved[21] = {};  // search state of the back end
  uint8_t attribute = 0;      // 0x10 for a directory
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t size = 0;
  char name[13] = {};
};
#pragma pack(pop)
static_assert(sizeof(FindData) == 43);
static_assert(__builtin_offsetof(FindData, name) == 0x1E);

inline constexpr uint8_t kAttrDirectory = 0x10;

enum class SeekFrom : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

// Result of the removable-media check.
enum class DriveKind : int8_t { kNone = -1, kRemovable = 0, kFixed = 1 };

using CriticalHandler = void (*)(void* context);
struct CriticalVector {
  CriticalHandler handler = nullptr;
  void* context = nullptr;
};

// The key codes ReadKey gives that the program's fields act on.
inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyEnter = 13;

class Dos {
 public:
  virtual ~Dos() = default;

  // Handles are 5 and up; -1 is a failure (the original never looks).
  virtual int Create(const char* name) = 0;  // truncates an existing file
  virtual int Open(const char* name) = 0;    // read only
  virtual void Close(int handle) = 0;
  // Bytes read; a short read leaves the rest of the buffer unchanged.
  virtual uint16_t Read(int handle, void* buffer, uint16_t count) = 0;
  virtual uint16_t Write(int handle, const void* buffer, uint16_t count) = 0;
  // New position from the start, or -1.
  virtual int32_t Seek(int handle, int32_t distance, SeekFrom from) = 0;
  virtual bool Delete(const char* name) = 0;
  virtual bool Rename(const char* from, const char* to) = 0;
  // Host only, no DOS call: puts file `from` in the place of the file `to`
  // names, in one step, so that no moment leaves `to` missing or another
  // file answering to its name. `to` need not exist. False, with both as
  // they were, when it cannot be done. This default is the two DOS calls
  // and has neither promise; a back end on real files keeps both.
  virtual bool ReplaceFile(const char* from, const char* to) {
    Delete(to);
    return Rename(from, to);
  }

  // Pattern "*.*" or "*" (any DOS wildcard pattern, in the current
  // directory or after a path); attribute 0 finds normal files, 0x10
  // directories too. False when nothing (more) is found.
  virtual bool FindFirst(const char* pattern, uint8_t attribute, FindData& dta) = 0;
  virtual bool FindNext(FindData& dta) = 0;

  virtual int CurrentDrive() = 0;  // 0 = A
  virtual void SelectDrive(int drive) = 0;
  // drive 0 = current, 1 = A. Writes the directory without drive and
  // leading backslash (empty at the root) into 64 bytes; false for a drive
  // that does not exist (DOS's 0x0F).
  virtual bool CurrentDirectory(int drive, char path[64]) = 0;
  virtual bool ChangeDirectory(const char* path) = 0;
  virtual DriveKind RemovableCheck(int drive) = 0;  // drive 1 = A

  // Character input without echo: one key code per call, blocking.
  virtual uint8_t ReadKey() = 0;
  // Text ending in "$", Shift-JIS bytes, for the text screen.
  virtual void PrintString(const char* text) = 0;
  [[noreturn]] virtual void Exit(int code) = 0;

  // Host only, no DOS call: makes this run the owner of the work drive.
  // False, with the reason already on standard error, when another run owns
  // it or it cannot be written.
  virtual bool ClaimWorkDrive(int drive) = 0;  // drive 0 = A

  virtual CriticalVector GetCriticalVector() = 0;
  virtual void SetCriticalVector(CriticalVector vector) = 0;
};

}  // namespace lmr
