// The one modal window through which the user names a picture file.
#pragma once
#include "ui/state.h"
#include "ui/tables.h"

namespace lmr {

enum class FileDialogMode { kOpen, kSave };

// Where the dialog opens, relative to the main window, and its name
// field, relative to the dialog: what input from outside clicks to type a
// name.
inline constexpr int kFileDialogLeft = 150;
inline constexpr int kFileDialogTop = 50;
inline constexpr HitRect kNameFieldHit{100, 30, 266, 50, nullptr};

// Result: FileChosen in AppFlags and ChosenFileName in the WorkImage.
void RunFileDialog(State& s, FileDialogMode mode, const char* title);

// What a hit action tells the dialog loop.
enum FileDialogCode : int {
  kDialogGoesOn = 0,
  kRedrawFileList = 1,
  kRedrawBothLists = 2,  // the directory list, then the file list
  kDialogEnds = 3,
};

// Types a name into ChosenFileName in the name field (window x 101, y 31 of
// the current frame): clears the field, then reads keys until Enter. At
// most 20 characters, stored as typed; ChosenFileName ends with a NUL after
// them. Enter with a name sets FileChosen, shows "OK" enabled and gives
// kDialogEnds, unless TextEntryActive is set (the Type Tool's entry), which,
// like an empty name, gives kDialogGoesOn and leaves FileChosen alone.
int TypeName(State& s);

inline constexpr int kMaxListedNames = 100;
inline constexpr int kFileEntrySize = 13;      // "CAT     .BMP" and NUL
inline constexpr int kDirectoryEntrySize = 9;  // "..      " or "[-C-]   " and NUL
inline constexpr int kMaxDirectoryEntries = kMaxListedNames + 26;
inline constexpr int kListRows = 8;

struct ScrollList {
  int top = 0;  // first visible entry
  int count = 0;
};

// The dialog's lists, in the order the directory searches gave them.
struct FileDialogLists {
  char files[kMaxListedNames][kFileEntrySize] = {};
  char directories[kMaxDirectoryEntries][kDirectoryEntrySize] = {};
  ScrollList fileList;
  ScrollList directoryList;
  int selection = -1;  // file entry, or -1
};

// Both lists anew for the current directory, tops 0, no selection.
void BuildLists(State& s, FileDialogLists& lists);

}  // namespace lmr
