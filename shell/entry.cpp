/*
 * Takes the program from its command line to its exit. The tail must give a usable work drive
 * before that drive is claimed, and both come before Initialise changes the screen or the
 * critical-error vector. There are two ways out, both through ExitCleanUp: the main loop returns
 * and LumoraMain hands back 0, or QuitProgram cleans up and ends the process from wherever it was
 * called.
 */
#include "shell/entry.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "data/startup.h"
#include "prefs/saver.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "ui/draw.h"

namespace lmr {
namespace {

void CriticalErrorHandler(void* context) { static_cast<State*>(context)->criticalError = 1; }

void QuitHook(void* context) { QuitProgram(*static_cast<State*>(context)); }

void NameWorkFiles(State& s) {
  for (char* name : s.workFiles) name[0] = s.workDrive;
}

void BuildStartupDir(State& s) {
  char path[64] = {};
  // CurrentDrive counts from 0 for A while CurrentDirectory counts from 1, hence drive + 1. The
  // directory text comes without drive and leading backslash, so those three characters are put
  // before it.
  const int drive = s.dos->CurrentDrive();
  s.dos->CurrentDirectory(drive + 1, path);
  path[63] = 0;
  s.startupDir[0] = static_cast<char>('A' + drive);
  s.startupDir[1] = ':';
  s.startupDir[2] = '\\';
  std::memcpy(s.startupDir + 3, path, std::strlen(path) + 1);
  std::memcpy(s.dialogDir, s.startupDir, sizeof s.dialogDir);
}

// The table holds pairs of drive number and kind, ended by a 0. Drives count from 1, so the 0
// cannot be taken for one: with only drives 1 and 3 present it reads 1, kind, 3, kind, 0.
void BuildDriveTable(State& s) {
  int n = 0;
  for (int drive = 1; drive <= 26; ++drive) {
    const DriveKind kind = s.dos->RemovableCheck(drive);
    if (kind == DriveKind::kNone) continue;
    s.driveTable[n++] = static_cast<uint8_t>(drive);
    s.driveTable[n++] = static_cast<uint8_t>(kind);
  }
  s.driveTable[n] = 0;
}

void PrepareScreen(State& s) {
  s.machine->PrepareScreen();
  LoadStartupPalette(s);
  s.machine->ClearTextScreen();
  s.machine->HideTextCursor();
}

void ClearAllPlanes(State& s) {
  const int page = s.machine->DrawnPage();
  for (int p = 0; p < kPlaneCount; ++p) std::memset(s.machine->Plane(page, p), 0, kPlaneSize);
}

}  // namespace

void LoadGreyPalette(State& s) { LoadPalette(s, kGreyPalette); }

// For the tail " d:/N" the letter is tail[1], the colon tail[2] and the option the character after
// the first slash. The letter is raised to upper case; the option is kept as typed.
bool CheckCommandLine(State& s, const char* tail) {
  const std::size_t length = std::strlen(tail);
  if (length == 0) {
    s.dos->PrintString(kUsageText);
    return false;
  }
  if (length < 3 || tail[2] != ':') {
    s.dos->PrintString(kDriveMessage);
    return false;
  }
  const char* slash = std::strchr(tail + 3, '/');
  s.option = slash ? slash[1] : 0;
  char letter = tail[1];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  char path[64];
  // The path itself is not used; the call tells whether the drive can be reached.
  if (letter < 'A' || letter > 'Z' || !s.dos->CurrentDirectory(letter - 'A' + 1, path)) {
    s.dos->PrintString(kDriveMessage);
    return false;
  }
  s.workDrive = letter;
  return true;
}

void Initialise(State& s) {
  NameWorkFiles(s);
  BuildStartupDir(s);
  PrepareScreen(s);
  BuildDriveTable(s);
  s.savedCritical = s.dos->GetCriticalVector();
  s.dos->SetCriticalVector({CriticalErrorHandler, &s});
  s.runSaver = RunScreenSaver;
  ResetMenus(s);
  // "N" also keeps the screen saver off.
  if (s.option == 'N') s.saverOn = 0;
}

void ExitCleanUp(State& s) {
  ClearAllPlanes(s);
  s.machine->ClearTextScreen();
  for (int f = kScreenSaveFile; f <= kPreviousImageFile; ++f) s.dos->Delete(s.workFiles[f]);
  s.dos->Delete(s.workFiles[kIncomingFile]);  // only there after a failed read
  // Changing the directory does not change the current drive under DOS, so the drive is selected
  // separately.
  s.dos->SelectDrive(s.startupDir[0] - 'A');
  s.dos->ChangeDirectory(s.startupDir);
  LoadGreyPalette(s);
  s.machine->ShowTextCursor();
  // Put back after the file and directory calls above, so that our handler still covers them. It
  // must not stay installed after the run, since its context points to s.
  s.dos->SetCriticalVector(s.savedCritical);
}

void QuitProgram(State& s) {
  ExitCleanUp(s);
  s.dos->Exit(0);
  std::abort();  // Exit does not come back
}

int LumoraMain(Machine& machine, Dos& dos, const char* tail) {
  auto state = std::make_unique<State>();
  return LumoraMain(*state, machine, dos, tail);
}

int LumoraMain(State& s, Machine& machine, Dos& dos, const char* tail) {
  s.machine = &machine;
  s.dos = &dos;
  if (!CheckCommandLine(s, tail)) return 0;
  // Another run on the same work drive would mix its work files with ours.
  if (!dos.ClaimWorkDrive(s.workDrive - 'A')) return 1;
  Initialise(s);
  // Set after Initialise because QuitProgram's clean-up needs the start-up directory and the saved
  // vector stored there.
  machine.quitHook = QuitHook;
  machine.quitContext = &s;
  DrawMainWindow(s);
  MainDispatchLoop(s);
  ExitCleanUp(s);
  machine.quitHook = nullptr;
  return 0;
}

}  // namespace lmr
