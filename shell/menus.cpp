#include "shell/menus.h"

#include <iterator>

#include "edit/filters.h"
#include "edit/gamma.h"
#include "edit/mirror_flip.h"
#include "edit/new_picture.h"
#include "edit/resize.h"
#include "edit/tuning.h"
#include "edit/type_tool.h"
#include "files/open_save.h"
#include "files/work_image.h"
#include "prefs/preferences.h"
#include "print/print_dialogs.h"
#include "shell/entry.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/input.h"
#include "ui/tables.h"
#include "ui/text.h"
#include "view/palette16.h"
#include "view/text_overlay.h"
#include "view/view.h"

namespace lmr {

namespace {

using enum MenuCommand;

// Never enabled; a click on one is ignored before it gets here.
void NeverEnabled(State&) {}

void QuitItem(State& s) {
  // QuitProgram does not return, so after a confirmed quit the rest of RunMenu is not reached.
  if (QuitConfirmation(s)) QuitProgram(s);
}

// A save's progress bar covers the zoom label; the status comes back whole.
void SaveItem(State& s) {
  Save(s);
  DrawStatus(s);
}

void SaveAsItem(State& s) {
  SaveAs(s);
  DrawStatus(s);
}

// The one place FileChosen is set for the File menu's handler: Open, New
// and a change of display mode tell whether there is a picture to show
// afresh.
template <bool (*command)(State&)>
void ShowsAPicture(State& s) {
  if (command(s))
    SetFlags(s, kFileChosen);
  else
    ClearFlags(s, kFileChosen);
}

// RunMenu indexes the table by the command's number; the command is stored beside its handler so
// that CommandsInOrder can check the position.
struct CommandHandler {
  MenuCommand command;
  Handler handler;
};

// In the order of MenuCommand.
constexpr CommandHandler kCommands[] = {
    {kSeparator, nullptr},
    {kNew, ShowsAPicture<NewPicture>},
    {kOpen, ShowsAPicture<Open>},
    {kClose, ClosePicture},
    {kSave, SaveItem},
    {kSaveAs, SaveAsItem},
    {kAcquire, NeverEnabled},
    {kExport, NeverEnabled},
    {kPageSetup, PageSetup},
    {kColorPrint, ColorPrint},
    {kPreferences, ShowsAPicture<Preferences>},
    {kQuit, QuitItem},
    {kUndo, Undo},
    {kCut, NeverEnabled},
    {kCopy, NeverEnabled},
    {kPaste, NeverEnabled},
    {kText, TypeTool},
    {kDefinePattern, NeverEnabled},
    {kTakeSnapshot, NeverEnabled},
    {kMirror, Mirror},
    {kFlipVertical, FlipVertical},
    {kReduction, Reduction},
    {kCanvasSize, CanvasSize},
    {kGamma, Gamma},
    {kTuning, Tuning},
    {kHistogram, NeverEnabled},
    {kBlur, Blur},
    {kSharpen, Sharpen},
};

// Without this check, a command added in the middle of the enum would give the later ones their
// neighbours' handlers.
constexpr bool CommandsInOrder() {
  if (std::size(kCommands) != static_cast<std::size_t>(kCount)) return false;
  for (std::size_t i = 0; i < std::size(kCommands); ++i)
    if (static_cast<std::size_t>(kCommands[i].command) != i) return false;
  return true;
}
static_assert(CommandsInOrder());

// No table outgrows the live colours, and a table ends with an item, whose
// y gives the box its height.
constexpr bool TablesFit() {
  for (const MenuTable& t : kMenuTables) {
    if (t.count == 0 || t.count > kMenuEntries) return false;
    if (t.entries[t.count - 1].command == kSeparator) return false;
  }
  return std::size(kMenuTables) == kMenuCount && std::size(kMenuTitles) == kMenuCount;
}
static_assert(TablesFit());

constexpr int kMenuWidth = 120;
constexpr int kMenuTop = kAreaY - 1;  // on the line under the menu bar
constexpr int kLabelInset = 5;
// A click counts for the first item whose label starts less than this
// far above it.
constexpr int kItemReach = 16;

bool IsSeparator(const MenuEntry& e) { return e.command == kSeparator; }

// The box ends this far below the top of its last label.
constexpr int kBelowLastLabel = 15;

int BoxHeight(const MenuTable& t) { return t.entries[t.count - 1].y + kBelowLastLabel - kMenuTop; }

void LightTitle(State& s, MenuIndex menu, int colour) {
  const MenuTitle& t = kMenuTitles[menu];
  Fill(s, t.x, t.y, t.width, t.height, colour);
  // The fill has covered the title's words, so the bar's text is drawn again.
  DrawItem(s, kMenuBarText);
}

void DrawPullDown(State& s, MenuIndex menu) {
  const MenuTable& t = kMenuTables[menu];
  const int x = kMenuTitles[menu].boxX;
  const int height = BoxHeight(t);
  SaveScreen(s, x, kMenuTop, kMenuWidth, height, kScreenSaveFile);
  Fill(s, x, kMenuTop, kMenuWidth, height, kBackgroundColour);
  Outline(s, x, kMenuTop, kMenuWidth, height, kInkColour);
  for (int i = 0; i < t.count; ++i) {
    const MenuEntry& e = t.entries[i];
    if (IsSeparator(e))
      HLine(s, x, e.y, kMenuWidth, kInkColour);
    else
      DrawString(s, x + kLabelInset, e.y, e.label, s.menus.colour[menu][i]);
  }
}

// With labels at 40 and 58, a click at 55 looks for a y above 39 and takes the first; at 56 it
// needs more than 40 and takes the second. A click on a separator falls to the item after it, and
// one too far below the last label finds nothing.
int EntryUnder(const MenuTable& t, int y) {
  for (int i = 0; i < t.count; ++i)
    if (!IsSeparator(t.entries[i]) && t.entries[i].y > y - kItemReach) return i;
  return kNothingChosen;
}

void LightItem(State& s, MenuIndex menu, int entry) {
  const MenuEntry& e = kMenuTables[menu].entries[entry];
  const int x = kMenuTitles[menu].boxX;
  Fill(s, x + 1, e.y - 2, kMenuWidth - 2, kItemReach, kLitColour);
  DrawString(s, x + kLabelInset, e.y, e.label, kInkColour);
}

// Goes through all the tables, so a command listed twice would change in both places, and one
// listed nowhere is passed over silently.
void SetCommandColour(State& s, MenuCommand command, uint8_t colour) {
  for (int m = 0; m < kMenuCount; ++m)
    for (int i = 0; i < kMenuTables[m].count; ++i)
      if (kMenuTables[m].entries[i].command == command) s.menus.colour[m][i] = colour;
}

// The items that need a picture, besides Undo, which only a swap enables.
constexpr MenuCommand kPictureCommands[] = {
    kClose,     kSave,       kSaveAs, kPageSetup, kColorPrint, kPreferences, kText,         kMirror,
    kReduction, kCanvasSize, kGamma,  kTuning,    kBlur,       kSharpen,     kFlipVertical,
};

void SetStates(State& s, uint8_t pictureItems, uint8_t newAndOpen) {
  for (MenuCommand c : kPictureCommands) SetCommandColour(s, c, pictureItems);
  // Undo goes off whatever the arguments, so a caller that wants it on must call EnableUndo
  // afterwards.
  SetCommandColour(s, kUndo, kItemDisabled);
  SetCommandColour(s, kNew, newAndOpen);
  SetCommandColour(s, kOpen, newAndOpen);
}

// The steps 1 to 4 every title shares: the menu, its command, the title
// unlit again.
void RunMenu(State& s, MenuIndex menu) {
  UseMainFrame(s);
  LightTitle(s, menu, kLitColour);
  const int entry = PullDown(s, menu);
  RestoreScreen(s, kScreenSaveFile);
  if (entry != kNothingChosen) {
    const MenuCommand command = kMenuTables[menu].entries[entry].command;
    kCommands[static_cast<int>(command)].handler(s);
  }
  UseMainFrame(s);
  LightTitle(s, menu, kBackgroundColour);
}

void ClearPictureArea(State& s) {
  Fill(s, kAreaX, kAreaY, kAreaWidth, kAreaRows, kBackgroundColour);
  Fill(s, kStatusX, kStatusY, kStatusWidth, kStatusHeight, kStatusColour);
}

void AfterFileCommand(State& s) {
  if (AnyFlag(s, kFileChosen)) {
    ForgetColourTable(s);
    ResetView(s);
    SetPicturePresentState(s);
  } else if (AnyFlag(s, kCloseRequested)) {
    s.appFlags = 0;
    ClearPictureArea(s);
  }
}

// The other half of SwapImages: the new current picture on the screen and
// Undo enabled.
void AfterEdit(State& s) {
  // Without the flag the command left no new picture, so the screen and Undo stay as they are.
  if (!AnyFlag(s, kSwapPending)) return;
  ClearFlags(s, kSwapPending);
  SwapImages(s);
  // The colour table belonged to the picture just swapped out, so it goes before the redraw.
  ForgetColourTable(s);
  FullRedraw(s);
  EnableUndo(s);
}

uint8_t CommandColour(const State& s, MenuCommand command) {
  for (int m = 0; m < kMenuCount; ++m)
    for (int i = 0; i < kMenuTables[m].count; ++i)
      if (kMenuTables[m].entries[i].command == command) return s.menus.colour[m][i];
  return kItemDisabled;
}

// Undo's colour is kept for a commit the work drive refuses, which leaves
// Undo's picture as it was.
void AfterTypeTool(State& s) {
  if (!AnyFlag(s, kTextPlacePending)) return;
  SetFlags(s, kTextEntryActive);
  ClearFlags(s, kTextPlacePending);
  // Read before SetTextPlacementState, which turns Undo off. EndTextPlacement uses it when no swap
  // is pending.
  s.text.undoColour = CommandColour(s, kUndo);
  SetTextPlacementState(s);
  StartTextPlacement(s);
}

}  // namespace

int PullDown(State& s, MenuIndex menu) {
  const MenuTable& t = kMenuTables[menu];
  const int x = kMenuTitles[menu].boxX;
  DrawPullDown(s, menu);
  for (;;) {
    const Point click = WaitForClick(s);
    // The bottom needs no test: with the last label at 100, EntryUnder finds nothing from 116 on,
    // and the menu closes just the same.
    if (click.x < x || click.x >= x + kMenuWidth || click.y < kMenuTop) return kNothingChosen;
    const int entry = EntryUnder(t, click.y);
    if (entry == kNothingChosen) return kNothingChosen;
    // A click on a disabled item is ignored and the menu stays open.
    if (s.menus.colour[menu][entry] != kItemEnabled) continue;
    LightItem(s, menu, entry);
    return entry;
  }
}

void FileMenu(State& s) {
  RunMenu(s, kFileMenu);
  AfterFileCommand(s);
}

void EditMenu(State& s) {
  RunMenu(s, kEditMenu);
  AfterEdit(s);
  AfterTypeTool(s);
}

void ImageMenu(State& s) {
  RunMenu(s, kImageMenu);
  AfterEdit(s);
}

void FilterMenu(State& s) {
  RunMenu(s, kFilterMenu);
  AfterEdit(s);
}

// The picture's size must be known by now, since the print direction comes from it. Ending a text
// placement passes here too and so also resets the print settings.
void SetPicturePresentState(State& s) {
  SetStates(s, kItemEnabled, kItemEnabled);
  SetPrintDefaults(s);
}

void SetNoPictureState(State& s) { SetStates(s, kItemDisabled, kItemEnabled); }

void SetTextPlacementState(State& s) { SetStates(s, kItemDisabled, kItemDisabled); }

void EndTextPlacement(State& s) {
  // First, because it turns Undo off. A pending swap then enables Undo through AfterEdit; without
  // one, Undo comes back only if it was on before the placement.
  SetPicturePresentState(s);
  if (AnyFlag(s, kSwapPending)) {
    AfterEdit(s);
  } else if (s.text.undoColour == kItemEnabled) {
    EnableUndo(s);
  }
}

void EnableUndo(State& s) { SetCommandColour(s, kUndo, kItemEnabled); }

void ResetMenus(State& s) {
  // Clears whole rows, so the slots past a table's end are disabled too; the entries then take
  // their starting colours.
  for (auto& colours : s.menus.colour)
    for (uint8_t& c : colours) c = kItemDisabled;
  for (int m = 0; m < kMenuCount; ++m)
    for (int i = 0; i < kMenuTables[m].count; ++i)
      s.menus.colour[m][i] = kMenuTables[m].entries[i].colour;
}

void ClosePicture(State& s) {
  // An assignment, so a kFileChosen left from before cannot win the first test in
  // AfterFileCommand, which clears the picture area once the pull-down is gone.
  s.appFlags = kCloseRequested;
  SetNoPictureState(s);
}

}  // namespace lmr
