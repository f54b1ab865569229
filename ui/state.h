// The program's one data area. The entry owns it and passes it by
// reference; every subsystem keeps its state here in plain records of
// fixed size. Each record says which subsystem writes it; the others only
// read it. Records that several layers read have headers of their own.
#pragma once
#include <array>
#include <cstdint>

#include "data/palette.h"
#include "data/saver.h"
#include "ui/colour_state.h"
#include "ui/dos.h"
#include "ui/layout.h"
#include "ui/machine.h"
#include "ui/print_settings.h"

namespace lmr {

// Written by the dialogs (ui/) and the menus that open them.
struct WindowFrame {
  int16_t x = 0;
  int16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
};

enum WorkFile : int {
  kScreenSaveFile = 0,     // the screen beneath a menu or dialog
  kMessageSaveFile = 1,    // the screen beneath a message box
  kWorkImageFile = 2,      // the work image
  kPreviousImageFile = 3,  // the previous image
  kSwapFile = 4,           // transient name inside the swap
  kIncomingFile = 5,       // a picture being read, until it proves whole
  kWorkFileCount = 6,
};

// AppFlags bits. FileChosen: the file dialog's chosen name, then what Open,
// New and a display mode change return, set by the File menu's handler and
// read by it. PictureLoaded and the two bar bits: the view.
// TextEntryActive, TextPlacePending: the Type Tool and the placing of text.
// SwapPending: an edit, read by the menu handler that swaps. CloseRequested:
// Close. Change them through the helpers below State.
enum AppFlag : uint16_t {
  kFileChosen = 1u << 0,
  kPictureLoaded = 1u << 1,
  kHorizontalBarActive = 1u << 2,
  kVerticalBarActive = 1u << 3,
  kTextEntryActive = 1u << 12,
  kTextPlacePending = 1u << 13,
  kSwapPending = 1u << 14,
  kCloseRequested = 1u << 15,
};

// The current picture's record; its rows live in the work image file.
// Written by files/ (the readers, the image writer, SwapImages).
struct WorkImage {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t rowLength = 0;  // 2 * width
  uint16_t previousWidth = 0;
  uint16_t previousHeight = 0;
  char chosenFileName[21] = {};
};

// Zoom and scroll of the main window's picture area. Written by view/.
struct ViewState {
  uint16_t zoom = 12;  // twelfths of a source pixel per screen pixel
  uint16_t originColumn = 0;
  uint16_t originRow = 0;
  uint16_t zoomedWidth = 0;
  uint16_t zoomedHeight = 0;
  uint16_t horizontalThumb = 0;
  uint16_t verticalThumb = 0;
};

// Menu item colours (0 enabled, 10 disabled), rewritten as the picture
// comes and goes; indexed by menu and entry of the menu tables. Written by
// shell/ alone.
inline constexpr int kMenuCount = 4;
inline constexpr int kMenuEntries = 16;
struct MenuState {
  uint8_t colour[kMenuCount][kMenuEntries] = {};
};

// Written by the input routines of ui/.
struct PointerState {
  int16_t x = 320;
  int16_t y = 200;
  int16_t drawnX = 320;
  int16_t drawnY = 200;
  uint16_t savedOffset = 0;
  uint8_t saved[4][14][2] = {};  // plane, row, the two bytes
};

struct State {
  State() = default;
  State(const State&) = delete;  // `frame` points into the object
  State& operator=(const State&) = delete;

  Machine* machine = nullptr;
  Dos* dos = nullptr;

  // Start-up, written by shell/ before the main window opens.
  char workDrive = 'A';
  char option = 0;           // the byte after "/", 0 when none
  char startupDir[68] = {};  // "C:\SUB", NUL-terminated
  char workFiles[kWorkFileCount][16] = {"A:\\BOX00001.TMP", "A:\\BOX00003.TMP", "A:\\BOX00004.TMP",
                                        "A:\\BOX00005.TMP", "A:\\BOX00004.BAK", "A:\\BOX00006.TMP"};
  uint8_t driveTable[53] = {};  // {drive 1 = A, 0 removable / 1 fixed}..., 0
  CriticalVector savedCritical;
  uint8_t criticalError = 0;

  uint16_t appFlags = 0;

  // Windows.
  WindowFrame mainFrame{kMainX, 0, kMainWidth, kMainHeight};
  WindowFrame dialogFrame{104, 60, 0, 0};
  WindowFrame* frame = &mainFrame;  // the current WindowFrame

  PointerState pointer;
  // Idle count of the wait for click, in clock minutes.
  uint16_t idleMinutes = 0;
  uint16_t lastMinuteOfDay = 0;

  // Preferences, for this run only; written by prefs/.
  uint8_t displayMode = 0;  // 0 "B/W Minute", 1 "16 Color"
  uint8_t saverOn = 1;
  uint16_t saverDelay = 5;  // minutes
  // The screen saver, run by the wait for click when the pointer has
  // rested long enough; returns when the mouse moves.
  void (*runSaver)(State&) = nullptr;

  // File dialog's directory text, copied from the start-up directory;
  // written by the file dialog.
  char dialogDir[68] = {};

  WorkImage image;
  ViewState view;
  MenuState menus;
  ColourState colour;  // the "16 Color" palette and colour table, view/
  PrintSettings print;

  // One image row of Y/C pairs: why pictures are below 1000 pixels wide.
  uint8_t rowBuffer[kRowBufferBytes] = {};
  // The rows an edit holds at once: the widest window (five rows) and the
  // row it builds. Only the edit pass's commands use them.
  uint8_t editRows[6][kRowBufferBytes] = {};
  // One plane of a saved screen area (at most 82 bytes by 400 rows), so
  // that a save or restore is one file call a plane.
  uint8_t planeBuffer[82 * 400] = {};

  // A screen save kept here when its work file cannot be written whole (a
  // full work drive), so that the screen still comes back. One for each
  // screen-save file, indexed by it, as a message box may open over a
  // dialog. Room for the largest area saved, Page Setup's 500 x 372 window.
  struct KeptScreen {
    bool held = false;  // the file's last save is here, not in the file
    uint16_t start = 0;
    uint16_t perRow = 0;
    uint16_t rows = 0;
    uint8_t bytes[kPlaneCount * 372 * (500 / 8 + 2)] = {};  // B, R, G, I planes
  };
  KeptScreen keptScreens[2];

  // Parameter Tuning's four settings, the bytes its sliders move; each
  // opening of the dialog sets them to 128 again. Written by edit/.
  struct TuningSettings {
    uint8_t brightness = 128;
    uint8_t contrast = 128;
    uint8_t colourGain = 128;
    uint8_t tint = 128;
  };
  TuningSettings tuning;

  // The Type Tool's text and its placing on the picture. The colour holds
  // for the whole run; the text, its bitmap and its place are made anew by
  // each OK of the dialog. Written by edit/ (the dialog, the commit), view/
  // (the place, while the text floats) and shell/ (Undo's colour when the
  // placing began, for a commit the work drive refuses).
  static constexpr int kMaxTextLength = 20;
  static constexpr int kTextBitmapRows = 16;
  struct TextPlacement {
    uint8_t red = 0;
    uint8_t green = 128;
    uint8_t blue = 0;
    uint16_t length = 0;  // characters typed, 0 to 20
    uint16_t column = 0;  // image point of the text's top-left pixel
    uint16_t row = 0;
    // 16 rows of `length` bytes, row after row: byte j of row r is row r
    // of character j's glyph, bit 7 its leftmost pixel.
    uint8_t bitmap[kTextBitmapRows * kMaxTextLength] = {};
    uint8_t undoColour = 10;
  };
  TextPlacement text;

  // Reduction's "Proportion": on at start, and kept from one opening of
  // the dialog to the next for the whole run. Written by edit/.
  bool keepProportion = true;

  // The screen saver's six figures and its count of their falls (modulo
  // 16): each run of the saver goes on where the last one left them.
  // Written by prefs/.
  struct SaverFigures {
    std::array<SaverSprite, kSaverSprites> sprites = kSaverStart;
    uint8_t poseCounter = 0;
  };
  SaverFigures saver;
};

// The AppFlags helpers: `flags` may combine several bits.
inline bool AnyFlag(const State& s, uint16_t flags) { return (s.appFlags & flags) != 0; }
inline void SetFlags(State& s, uint16_t flags) {
  s.appFlags = static_cast<uint16_t>(s.appFlags | flags);
}
inline void ClearFlags(State& s, uint16_t flags) {
  s.appFlags = static_cast<uint16_t>(s.appFlags & ~flags);
}

}  // namespace lmr
