#include "files/file_dialog.h"

#include <iterator>

#include "data/icons.h"
#include "files/messages.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/input.h"
#include "ui/modal.h"
#include "ui/text.h"

namespace lmr {

namespace {

constexpr int kWidth = 288;
constexpr int kHeight = 282;

constexpr int kMaxTyped = 20;
constexpr int kNameX = 103;
constexpr int kNameY = 34;
constexpr int kFieldColour = kBackgroundColour;  // a field is cleared to the background
constexpr int kGreyed = 6;

constexpr int kRowsY = 112;  // first row of both lists
constexpr int kRowHeight = 16;
constexpr int kThumbTravel = 84;
constexpr int kDirectoryTextShown = 22;

constexpr char kFilePattern[] = "*.*";
constexpr char kDirectoryPattern[] = "*";

// One list's place: outline x and width, and the column of its scroll bar's
// left line (list rows start one right of the outline, the track one right
// of the bar line).
struct ListPlace {
  int outlineX;
  int outlineWidth;
  int barX;
  int ListX() const { return outlineX + 1; }
  int TrackX() const { return barX + 1; }
  int RowWidth() const { return TrackX() - ListX() - 1; }
};
constexpr ListPlace kFilePlace{20, 120, 124};
constexpr ListPlace kDirectoryPlace{170, 98, 252};

constexpr TextItem kLabelItems[] = {
    {10, 34, 0, "File Name:"},
    {10, 64, 0, "Directory:"},
    {20, 94, 0, "Files:"},
    {170, 94, 0, "Directories:"},
};

// The dialog while it runs: its lists and its mode and title.
struct FileDialog {
  FileDialogMode mode;
  const char* title;
  FileDialogLists lists;
};

void DrawOk(State& s, int colour) { DrawString(s, 83, 257, "OK", colour); }
void ClearNameField(State& s) { Fill(s, 101, 31, 164, 18, kFieldColour); }

// ChosenFileName as the field shows it; bounded, whoever filled it last.
void DrawChosenName(State& s) {
  char shown[sizeof s.image.chosenFileName];
  for (unsigned i = 0; i < sizeof shown; ++i) shown[i] = s.image.chosenFileName[i];
  shown[sizeof shown - 1] = '\0';
  DrawString(s, kNameX, kNameY, shown, 0);
}

// ---- Building the lists -------------------------------------------------

// Copies up to `width` characters of `from` (up to `stop` or the NUL) and
// pads with spaces to `width`; returns where `from` stopped.
const char* CopyPadded(char* to, const char* from, const char* end, char stop, int width) {
  int i = 0;
  for (; i < width && from < end && *from != '\0' && *from != stop; ++i) to[i] = *from++;
  for (; i < width; ++i) to[i] = ' ';
  while (from < end && *from != '\0' && *from != stop) ++from;
  return from;
}

// "CAT.BMP" as "CAT     .BMP", a name without extension as "CAT     .   ".
void MakeFileEntry(const FindData& found, char entry[kFileEntrySize]) {
  const char* end = found.name + sizeof found.name;
  const char* rest = CopyPadded(entry, found.name, end, '.', 8);
  entry[8] = '.';
  if (rest < end && *rest == '.') ++rest;
  CopyPadded(entry + 9, rest, end, '\0', 3);
  entry[12] = '\0';
}

// The name as found, dots and all ("..", "SUB"), padded to 8.
void MakeDirectoryEntry(const char* name, const char* end, char entry[kDirectoryEntrySize]) {
  CopyPadded(entry, name, end, '\0', 8);
  entry[8] = '\0';
}

void MakeDriveEntry(int drive, char entry[kDirectoryEntrySize]) {
  const char text[kDirectoryEntrySize] = {
      '[', '-', static_cast<char>('A' + drive - 1), '-', ']', ' ', ' ', ' ', '\0'};
  for (int i = 0; i < kDirectoryEntrySize; ++i) entry[i] = text[i];
}

void BuildFileList(State& s, FileDialogLists& lists) {
  FindData found;
  int n = 0;
  for (bool more = s.dos->FindFirst(kFilePattern, 0, found); more && n < kMaxListedNames;
       more = s.dos->FindNext(found))
    MakeFileEntry(found, lists.files[n++]);
  lists.fileList = {0, n};
  lists.selection = -1;
}

void BuildDirectoryList(State& s, FileDialogLists& lists) {
  FindData found;
  int n = 0;
  for (bool more = s.dos->FindFirst(kDirectoryPattern, kAttrDirectory, found);
       more && n < kMaxListedNames; more = s.dos->FindNext(found))
    MakeDirectoryEntry(found.name, found.name + sizeof found.name, lists.directories[n++]);
  // The drive table ends at its first 0 byte; 26 pairs at most.
  for (int i = 0; i + 1 < static_cast<int>(sizeof s.driveTable) && s.driveTable[i] != 0; i += 2)
    if (s.driveTable[i] <= 26) MakeDriveEntry(s.driveTable[i], lists.directories[n++]);
  lists.directoryList = {0, n};
}

// ---- Drawing ------------------------------------------------------------

int ThumbOffset(const ScrollList& list) {
  return kThumbTravel * list.top / (list.count - kListRows);
}

void DrawListFrame(State& s, const ListPlace& p) {
  Outline(s, p.outlineX, 110, p.outlineWidth, 132, 0);
  VLine(s, p.barX, 110, 132, 0);
  Fill(s, p.TrackX(), 111, 14, 130, 10);
  RaisedButton(s, p.barX, 110, 16, 16);
  DrawIcon(s, p.barX + 4, 114, kUpArrowIcon);
  RaisedButton(s, p.barX, 226, 16, 16);
  DrawIcon(s, p.barX + 4, 230, kDownArrowIcon);
}

void DrawEntries(State& s, const ListPlace& p, const ScrollList& list, int selection,
                 const char* entries, int entrySize) {
  Fill(s, p.ListX(), 111, p.RowWidth(), 130, kFieldColour);
  if (selection >= list.top && selection < list.top + kListRows)
    Fill(s, p.ListX(), kRowsY + kRowHeight * (selection - list.top), p.RowWidth(), kRowHeight, 15);
  const int shown = list.count - list.top < kListRows ? list.count - list.top : kListRows;
  for (int i = 0; i < shown; ++i)
    DrawString(s, p.ListX() + 3, 114 + kRowHeight * i, entries + (list.top + i) * entrySize, 0);
  Fill(s, p.TrackX(), 127, 14, 98, 10);
  if (list.count > kListRows) RaisedButton(s, p.barX, 126 + ThumbOffset(list), 16, 16);
}

// The drive letter, ":\" and the whole path into the dialog's directory
// text; the window shows its first 22 characters.
void DrawCurrentDirectory(State& s) {
  char path[64] = {};
  s.dos->CurrentDirectory(0, path);
  path[63] = '\0';
  s.dialogDir[0] = static_cast<char>('A' + s.dos->CurrentDrive());
  s.dialogDir[1] = ':';
  s.dialogDir[2] = '\\';
  int i = 0;
  for (; path[i] != '\0'; ++i) s.dialogDir[3 + i] = path[i];
  s.dialogDir[3 + i] = '\0';
  char shown[kDirectoryTextShown + 1] = {};
  for (i = 0; i < kDirectoryTextShown && s.dialogDir[i] != '\0'; ++i) shown[i] = s.dialogDir[i];
  Fill(s, 100, 64, 184, 12, kFieldColour);
  DrawString(s, 100, 64, shown, 0);
}

void DrawFileList(State& s, const FileDialogLists& l) {
  DrawEntries(s, kFilePlace, l.fileList, l.selection, &l.files[0][0], kFileEntrySize);
}

void DrawDirectoryList(State& s, const FileDialogLists& l) {
  DrawEntries(s, kDirectoryPlace, l.directoryList, -1, &l.directories[0][0], kDirectoryEntrySize);
  DrawCurrentDirectory(s);
}

// Saves the screen beneath the window at its place and draws everything
// but the lists' contents.
void DrawDialog(State& s, const FileDialog& d) {
  SaveScreen(s, 0, 0, kWidth, kHeight, kScreenSaveFile);
  DrawWindowChrome(s, kWidth, kHeight);
  DrawString(s, 100, 7, d.title, 0);
  DrawTextList(s, MakeTextList(kLabelItems));
  Outline(s, 100, 30, 166, 20, 0);
  ClearNameField(s);
  Fill(s, 100, 64, 184, 12, kFieldColour);
  DrawListFrame(s, kFilePlace);
  DrawListFrame(s, kDirectoryPlace);
  RaisedButton(s, 50, 252, 80, 20);
  DrawOk(s, AnyFlag(s, kFileChosen) ? 0 : kGreyed);
  RaisedButton(s, 160, 252, 80, 20);
  DrawString(s, 178, 257, "Cancel", 0);
}

// ---- Typing ---------------------------------------------------------------

int EndTyping(State& s, int length) {
  s.image.chosenFileName[length] = '\0';
  if (length < kMaxTyped) Fill(s, kNameX + 8 * length, kNameY, 8, 15, kFieldColour);
  if (length == 0 || AnyFlag(s, kTextEntryActive)) return kDialogGoesOn;
  SetFlags(s, kFileChosen);
  DrawOk(s, 0);
  return kDialogEnds;
}

// After the twentieth character no cursor follows it, and 16 pixels from
// there would reach past the field.
void TakeBack(State& s, int& length) {
  if (length == 0) return;
  --length;
  const int x = kNameX + 8 * length;
  Fill(s, x, kNameY, length == kMaxTyped - 1 ? 8 : 16, 15, kFieldColour);
  DrawChar(s, x, kNameY, '_', 0);
}

// Stored as typed: no case is changed.
void Append(State& s, int& length, uint8_t key) {
  const int x = kNameX + 8 * length;
  s.image.chosenFileName[length++] = static_cast<char>(key);
  Fill(s, x, kNameY, 8, 15, kFieldColour);
  DrawChar(s, x, kNameY, key, 0);
  if (length < kMaxTyped) DrawChar(s, x + 8, kNameY, '_', 0);
}

// ---- Actions --------------------------------------------------------------

using Action = int (*)(State&, FileDialog&, Point);

int Cancel(State& s, FileDialog&, Point) {
  ClearFlags(s, kFileChosen);
  return kDialogEnds;
}

int Confirm(State& s, FileDialog&, Point) {
  return AnyFlag(s, kFileChosen) ? kDialogEnds : kDialogGoesOn;
}

int TypeNameAction(State& s, FileDialog& d, Point) {
  ClearFlags(s, kFileChosen);
  DrawOk(s, kGreyed);
  d.lists.selection = -1;
  DrawFileList(s, d.lists);
  return TypeName(s);
}

// The row under a click, or -1 above the first row or past the last entry.
int EntryAt(const ScrollList& list, int y) {
  if (y < kRowsY) return -1;
  const int index = list.top + (y - kRowsY) / kRowHeight;
  return index < list.count ? index : -1;
}

// ChosenFileName keeps the list's padded form ("CAT     .BMP"): the file
// layer, not the dialog, drops the padding, as DOS ignores it in every
// call, so Open, Save and the readers pass the name on unchanged.
int SelectFile(State& s, FileDialog& d, Point click) {
  const int index = EntryAt(d.lists.fileList, click.y);
  if (index < 0) return kDialogGoesOn;
  d.lists.selection = index;
  for (int i = 0; i < kFileEntrySize; ++i) s.image.chosenFileName[i] = d.lists.files[index][i];
  ClearNameField(s);
  DrawChosenName(s);
  DrawOk(s, 0);
  SetFlags(s, kFileChosen);
  return kRedrawFileList;
}

// The drive is touched by a search; one that is not ready raises the
// critical error, and the start-up drive becomes current again. A flag
// left over from an earlier failure must not count against this drive.
void ChangeDrive(State& s, int letter) {
  s.criticalError = 0;
  s.dos->SelectDrive(letter - 'A');
  FindData found;
  s.dos->FindFirst(kDirectoryPattern, kAttrDirectory, found);
  if (s.criticalError == 0) return;
  s.dos->SelectDrive(s.startupDir[0] - 'A');
  MessageBox(s, kDriveNotReady);
  s.criticalError = 0;
}

// The entry up to its first space ("..").
void ChangeDirectory(State& s, const char* entry) {
  char name[kDirectoryEntrySize] = {};
  for (int i = 0; i < kDirectoryEntrySize - 1 && entry[i] != ' ' && entry[i] != '\0'; ++i)
    name[i] = entry[i];
  s.dos->ChangeDirectory(name);
}

int ChooseDirectory(State& s, FileDialog& d, Point click) {
  const int index = EntryAt(d.lists.directoryList, click.y);
  if (index < 0) return kDialogGoesOn;
  Fill(s, kDirectoryPlace.ListX(), click.y / kRowHeight * kRowHeight, 80, kRowHeight, 15);
  const char* entry = d.lists.directories[index];
  if (entry[0] == '[' && entry[1] == '-')
    ChangeDrive(s, entry[2]);
  else
    ChangeDirectory(s, entry);
  BuildLists(s, d.lists);
  ClearNameField(s);
  DrawOk(s, kGreyed);
  ClearFlags(s, kFileChosen);
  return kRedrawBothLists;
}

// One row up (-1) or down (+1), within 0 to count - 8; whether it moved.
bool Step(ScrollList& list, int by) {
  const int highest = list.count > kListRows ? list.count - kListRows : 0;
  const int top = list.top + by;
  if (top < 0 || top > highest) return false;
  list.top = top;
  return true;
}

int FileUp(State& s, FileDialog& d, Point) {
  if (Step(d.lists.fileList, -1)) DrawFileList(s, d.lists);
  return kDialogGoesOn;
}

int FileDown(State& s, FileDialog& d, Point) {
  if (Step(d.lists.fileList, +1)) DrawFileList(s, d.lists);
  return kDialogGoesOn;
}

int DirectoryUp(State& s, FileDialog& d, Point) {
  if (Step(d.lists.directoryList, -1)) DrawDirectoryList(s, d.lists);
  return kDialogGoesOn;
}

int DirectoryDown(State& s, FileDialog& d, Point) {
  if (Step(d.lists.directoryList, +1)) DrawDirectoryList(s, d.lists);
  return kDialogGoesOn;
}

// Follows the mouse while the button stays down: the thumb moves by the
// pointer's travel since the press, whether or not the press was on it.
void DragThumb(State& s, FileDialog& d, ScrollList& list,
               void (*draw)(State&, const FileDialogLists&)) {
  if (list.count <= kListRows) return;
  const int pressY = s.pointer.y;
  const int pressOffset = ThumbOffset(list);
  int lastY = pressY;
  for (MouseState m = ReadMouse(s); m.left; m = ReadMouse(s)) {
    if (m.y == lastY) continue;
    lastY = m.y;
    int offset = pressOffset + (m.y - pressY);
    offset = offset < 0 ? 0 : (offset > kThumbTravel ? kThumbTravel : offset);
    const int top = (list.count - kListRows) * offset / kThumbTravel;
    if (top == list.top) continue;
    list.top = top;
    draw(s, d.lists);
  }
}

int FileTrack(State& s, FileDialog& d, Point) {
  DragThumb(s, d, d.lists.fileList, DrawFileList);
  return kDialogGoesOn;
}

int DirectoryTrack(State& s, FileDialog& d, Point) {
  DragThumb(s, d, d.lists.directoryList, DrawDirectoryList);
  return kDialogGoesOn;
}

// The field shows the name only while it is chosen, as it did before the
// move: after a directory change ChosenFileName still holds the old name.
int Move(State& s, FileDialog& d, Point) {
  MoveWindow(s);
  DrawDialog(s, d);
  if (AnyFlag(s, kFileChosen)) DrawChosenName(s);
  return kRedrawBothLists;
}

// The handlers stay empty: the loop runs the action of the same index,
// which needs the dialog as well as the state.
constexpr HitRect kHits[] = {
    {3, 3, 20, 20, nullptr},        // close box
    {160, 252, 240, 272, nullptr},  // Cancel
    kNameFieldHit,
    {20, 110, 124, 240, nullptr},   // file list
    {124, 110, 140, 126, nullptr},  // file list up
    {124, 126, 140, 226, nullptr},  // file list track
    {124, 226, 140, 242, nullptr},  // file list down
    {170, 112, 252, 240, nullptr},  // directory list
    {252, 110, 268, 126, nullptr},  // directory list up
    {252, 126, 268, 226, nullptr},  // directory list track
    {252, 226, 268, 242, nullptr},  // directory list down
    {50, 252, 130, 272, nullptr},   // OK
    {21, 3, 287, 20, nullptr},      // title bar
};
static_assert(AllInside(kHits, kWidth, kHeight));

constexpr Action kActions[] = {
    Cancel,          Cancel,      TypeNameAction, SelectFile,    FileUp,  FileTrack, FileDown,
    ChooseDirectory, DirectoryUp, DirectoryTrack, DirectoryDown, Confirm, Move,
};
static_assert(std::size(kActions) == std::size(kHits));

constexpr HitList kHitList = MakeHitList(kHits);

// Open takes only a name that finds a normal file; a wildcard would find
// one without naming it.
bool NamesAFile(State& s) {
  for (const char* c = s.image.chosenFileName; *c != '\0'; ++c)
    if (*c == '*' || *c == '?') return false;
  FindData found;
  return s.dos->FindFirst(s.image.chosenFileName, 0, found);
}

bool MayEnd(State& s, const FileDialog& d) {
  if (!AnyFlag(s, kFileChosen) || d.mode != FileDialogMode::kOpen || NamesAFile(s)) return true;
  MessageBox(s, kBadFileName);
  return false;
}

void RunLoop(State& s, FileDialog& d) {
  for (;;) {
    const ModalResult hit = ModalWait(s, kHitList);
    if (hit.index == kNoHit) continue;
    const int code = kActions[hit.index](s, d, hit.click);
    if (code == kRedrawBothLists) DrawDirectoryList(s, d.lists);
    if (code == kRedrawBothLists || code == kRedrawFileList) DrawFileList(s, d.lists);
    if (code == kDialogEnds && MayEnd(s, d)) return;
  }
}

}  // namespace

void BuildLists(State& s, FileDialogLists& lists) {
  BuildDirectoryList(s, lists);
  BuildFileList(s, lists);
}

int TypeName(State& s) {
  ClearNameField(s);
  int length = 0;
  DrawChar(s, kNameX, kNameY, '_', 0);
  for (;;) {
    const uint8_t key = s.dos->ReadKey();
    if (key == kKeyEnter) return EndTyping(s, length);
    if (key == kKeyBackspace)
      TakeBack(s, length);
    else if (length < kMaxTyped && key >= 32 && key < 128)
      Append(s, length, key);
  }
}

void RunFileDialog(State& s, FileDialogMode mode, const char* title) {
  FileDialog d{mode, title, {}};
  ClearFlags(s, kFileChosen);
  OpenDialogFrame(s, s.mainFrame.x + kFileDialogLeft, s.mainFrame.y + kFileDialogTop, kWidth,
                  kHeight);
  DrawDialog(s, d);
  BuildLists(s, d.lists);
  DrawDirectoryList(s, d.lists);
  DrawFileList(s, d.lists);
  RunLoop(s, d);
  RestoreScreen(s, kScreenSaveFile);
  UseMainFrame(s);
}

}  // namespace lmr
