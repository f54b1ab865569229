// The four pull-down menus as tabled: entry order, y, command, start-up
// colour and label, separators in their places. The live colours are in
// State::menus, indexed by menu and entry as here.
#pragma once
#include <cstdint>
#include <iterator>

#include "ui/tables.h"

namespace lmr {
// clang-format off

enum MenuIndex : uint8_t { kFileMenu = 0, kEditMenu = 1, kImageMenu = 2, kFilterMenu = 3 };

// What an entry runs; shell/menus.cpp turns it into the routine. A
// separator has no command, as it has no handler.
enum class MenuCommand : uint8_t {
  kSeparator = 0,
  kNew,
  kOpen,
  kClose,
  kSave,
  kSaveAs,
  kAcquire,
  kExport,
  kPageSetup,
  kColorPrint,
  kPreferences,
  kQuit,
  kUndo,
  kCut,
  kCopy,
  kPaste,
  kText,
  kDefinePattern,
  kTakeSnapshot,
  kMirror,
  kFlipVertical,
  kReduction,
  kCanvasSize,
  kGamma,
  kTuning,
  kHistogram,
  kBlur,
  kSharpen,
  kCount,
};

// y is relative to the main window: the label's top row, or the line of a
// separator. Colour 0 enabled, 10 disabled.
struct MenuEntry {
  uint16_t y;
  MenuCommand command;
  uint8_t colour;
  const char* label;
};

struct MenuTable {
  const MenuEntry* entries;
  uint8_t count;
};

// Where a menu opens and the part of the menu bar lit while it is open.
struct MenuTitle {
  int16_t boxX;
  int16_t x, y, width, height;
};

inline constexpr uint8_t kItemEnabled = 0;
inline constexpr uint8_t kItemDisabled = 10;

namespace menu_data {

using enum MenuCommand;
inline constexpr MenuEntry kFile[] = {
    {40, kNew, 0, "New"},
    {56, kOpen, 0, "Open"},
    {72, kSeparator, 0, nullptr},
    {78, kClose, 10, "Close"},
    {94, kSave, 10, "Save"},
    {110, kSaveAs, 10, "Save as"},
    {126, kSeparator, 0, nullptr},
    {132, kAcquire, 10, "Acquire"},
    {148, kExport, 10, "Export"},
    {164, kSeparator, 0, nullptr},
    {170, kPageSetup, 10, "Page Setup"},
    {186, kColorPrint, 10, "Color Print"},
    {202, kSeparator, 0, nullptr},
    {208, kPreferences, 10, "Preferences"},
    {224, kSeparator, 0, nullptr},
    {230, kQuit, 0, "Quit"},
};

inline constexpr MenuEntry kEdit[] = {
    {40, kUndo, 10, "Undo"},
    {56, kSeparator, 0, nullptr},
    {62, kCut, 10, "Cut"},
    {78, kCopy, 10, "Copy"},
    {94, kPaste, 10, "Paste"},
    {110, kSeparator, 0, nullptr},
    {116, kText, 10, "Text"},
    {132, kSeparator, 0, nullptr},
    {138, kDefinePattern, 10, "Define Pattern"},
    {154, kTakeSnapshot, 10, "Take Snapshot"},
};

inline constexpr MenuEntry kImage[] = {
    {40, kMirror, 10, "Mirror"},
    {56, kFlipVertical, 10, "Flip Vertical"},
    {72, kSeparator, 0, nullptr},
    {78, kReduction, 10, "Reduction"},
    {94, kCanvasSize, 10, "Canvas Size"},
    {110, kSeparator, 0, nullptr},
    {116, kGamma, 10, "Gamma"},
    {132, kTuning, 10, "Tuning"},
    {148, kHistogram, 10, "Histogram"},
};

inline constexpr MenuEntry kFilter[] = {
    {40, kBlur, 10, "Blur"},
    {56, kSharpen, 10, "Sharpen"},
};

template <std::size_t N>
constexpr MenuTable Table(const MenuEntry (&entries)[N]) {
  return {entries, static_cast<uint8_t>(N)};
}

}  // namespace menu_data

// Indexed by MenuIndex.
inline constexpr MenuTable kMenuTables[] = {
    menu_data::Table(menu_data::kFile),
    menu_data::Table(menu_data::kEdit),
    menu_data::Table(menu_data::kImage),
    menu_data::Table(menu_data::kFilter),
};

// The menu bar's one line of titles, drawn by the main window and again
// after each title is lit or put out.
inline constexpr TextItem kMenuBarText = {10, 23, 0, "File   Edit   Image   Filter"};

inline constexpr MenuTitle kMenuTitles[] = {
    {8, 8, 21, 42, 14},
    {64, 64, 21, 42, 14},
    {120, 120, 21, 50, 14},
    {184, 184, 21, 58, 14},
};

// "Undo" is the Edit menu's first entry.
inline constexpr int kUndoEntry = 0;
static_assert(menu_data::kEdit[kUndoEntry].command == MenuCommand::kUndo);

// clang-format on
}  // namespace lmr
