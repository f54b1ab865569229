// The placing of the Type Tool's text as the menus and the main window see
// it: the menu state while it lasts, the press on the picture area that
// commits it, and what Undo finds afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shell/main_window.h"
#include "shell/menus.h"
#include "tests/shell/main_window_bench.h"
#include "tests/support/fake_machine.h"
#include "tests/support/filling_dos.h"
#include "ui/state.h"

namespace lmr {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kFrameX = 4;  // the main window's origin on the screen

struct Bench : test::MainWindowBench<test::FakeMachine, test::FillingDos> {
  int px = 320, py = 200;

  // The current picture 30 x 20 and an older one of 12 x 7 as Undo's.
  void Pictures() {
    current.assign(2 * 30 * 20, 0);
    for (size_t i = 0; i < current.size(); ++i) current[i] = static_cast<uint8_t>(i * 7 + 3);
    previous.assign(2 * 12 * 7, 0x55);
    dos.PutFile(s.workFiles[kWorkImageFile], current);
    dos.PutFile(s.workFiles[kPreviousImageFile], previous);
    s.image.width = 30;
    s.image.height = 20;
    s.image.rowLength = 60;
    s.image.previousWidth = 12;
    s.image.previousHeight = 7;
    s.appFlags = kPictureLoaded;
    SetPicturePresentState(s);
  }

  // A click at a screen point for the wait of a menu or a message box.
  void Click(int x, int y) {
    m.Queue(0, 0, false, 2);
    while (px != x || py != y) {
      const int dx = Step(x - px), dy = Step(y - py);
      m.Queue(dx, dy, false);
      px += dx;
      py += dy;
    }
    m.Queue(0, 0, true, 2);
    m.Queue(0, 0, false);
  }
  static int Step(int d) { return d > 127 ? 127 : (d < -127 ? -127 : d); }

  // OK of the Type Tool with a one-character text, then the Edit menu's
  // handler, its menu closed without a choice.
  void StartPlacing() {
    s.text.length = 1;
    std::memset(s.text.bitmap, 0, sizeof s.text.bitmap);
    s.text.bitmap[0] = 0xFF;  // glyph row 0
    SetFlags(s, kTextPlacePending);
    Click(350, 300);
    EditMenu(s);
  }

  // A press at an image point of the "1:1" view, as the main loop passes
  // it to the picture area's handler.
  void PressAt(int column, int row) {
    s.pointer.x = static_cast<int16_t>(column + 4 + kFrameX);
    s.pointer.y = static_cast<int16_t>(row + 36);
    px = s.pointer.x;
    py = s.pointer.y;
    m.Queue(0, 0, false);
    kMainHitList.entries[kHitPictureArea].handler(s);
  }

  uint8_t Colour(MenuCommand command) const {
    for (int menu = 0; menu < kMenuCount; ++menu)
      for (int i = 0; i < kMenuTables[menu].count; ++i)
        if (kMenuTables[menu].entries[i].command == command) return s.menus.colour[menu][i];
    return 255;
  }

  Bytes current, previous;
};

TEST(TextPlacementInTheMenus, OnlyQuitIsChoosableWhileTheTextFloats) {
  Bench b;
  b.Pictures();
  b.s.menus.colour[kEditMenu][kUndoEntry] = kItemEnabled;
  const int screenX = 96 + 4 + kFrameX, screenY = 164 + 36;
  const int before = b.m.Pixel(screenX, screenY);
  b.StartPlacing();
  EXPECT_EQ(b.s.appFlags & (kTextEntryActive | kTextPlacePending), kTextEntryActive);
  for (int menu = 0; menu < kMenuCount; ++menu)
    for (int i = 0; i < kMenuTables[menu].count; ++i) {
      const MenuEntry& e = kMenuTables[menu].entries[i];
      if (e.command == MenuCommand::kSeparator) continue;
      EXPECT_EQ(b.s.menus.colour[menu][i], e.command == MenuCommand::kQuit ? 0 : 10) << e.label;
    }
  EXPECT_EQ(b.s.text.column, 96) << "under window point 100, 200";
  EXPECT_EQ(b.s.text.row, 164);
  EXPECT_EQ(b.m.Pixel(screenX, screenY), before ^ 8) << "drawn, the I plane inverted";
}

// The text floats over the picture's top-left corner; a press outside
// it commits, through the edit pass, and the picture-present state comes
// back. A full work drive leaves Undo as the placing found it.
TEST(TextPlacementInTheMenus, APressOutsideTheTextCommitsItAsAnEdit) {
  struct Case {
    const char* what;
    uint8_t undoBefore;
    bool full;
  };
  constexpr Case cases[] = {
      {"committed", kItemDisabled, false},
      {"committed after another edit", kItemEnabled, false},
      {"refused, Undo was grey", kItemDisabled, true},
      {"refused, Undo was enabled", kItemEnabled, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    b.Pictures();
    b.s.menus.colour[kEditMenu][kUndoEntry] = c.undoBefore;
    b.StartPlacing();
    b.s.text.column = 4;  // as a drag leaves it
    b.s.text.row = 2;
    if (c.full) {
      b.dos.Limit(b.s.workFiles[kIncomingFile], 0);
      b.Click(600, 350);  // the message box's OK
    }
    b.PressAt(4, 10);  // the text's left column: outside
    EXPECT_EQ(b.s.appFlags & (kTextEntryActive | kSwapPending), 0);
    EXPECT_EQ(b.Colour(MenuCommand::kOpen), kItemEnabled);
    EXPECT_EQ(b.Colour(MenuCommand::kText), kItemEnabled);
    EXPECT_EQ(b.Colour(MenuCommand::kUndo), c.full ? c.undoBefore : kItemEnabled);
    const Bytes now = b.dos.FileBytes(b.s.workFiles[kWorkImageFile]);
    if (c.full) {
      EXPECT_EQ(now, b.current);
      EXPECT_EQ(b.dos.FileBytes(b.s.workFiles[kPreviousImageFile]), b.previous);
      EXPECT_EQ(b.s.image.previousWidth, 12);
      continue;
    }
    Bytes expected = b.current;
    for (int x = 4; x < 12; ++x) expected[2 * (2 * 30 + x)] = 75;  // Y of (0, 128, 0), row 2
    for (int x = 4; x < 12; ++x) expected[2 * (2 * 30 + x) + 1] = static_cast<uint8_t>(-38);
    EXPECT_EQ(now, expected);
    EXPECT_EQ(b.dos.FileBytes(b.s.workFiles[kPreviousImageFile]), b.current) << "Undo's picture";
    EXPECT_EQ(b.s.image.width, 30);
    EXPECT_EQ(b.s.image.previousWidth, 30);

    b.Click(68 + 30, 46);  // Edit > Undo
    EditMenu(b.s);
    EXPECT_EQ(b.dos.FileBytes(b.s.workFiles[kWorkImageFile]), b.current) << "Undo brings it back";
  }
}

TEST(TextPlacementInTheMenus, APressOnTheTextDragsItAndThePlacingGoesOn) {
  Bench b;
  b.Pictures();
  b.StartPlacing();
  const Bytes files = b.dos.FileBytes(b.s.workFiles[kWorkImageFile]);
  b.m.mouse.clear();                                    // the menu's click is over
  b.s.pointer.x = static_cast<int16_t>(101 + kFrameX);  // image column 97
  b.s.pointer.y = 201;
  b.m.Queue(0, 0, true);
  b.m.Queue(-20, -30, true);
  b.m.Queue(0, 0, false);
  kMainHitList.entries[kHitPictureArea].handler(b.s);
  EXPECT_EQ(b.s.text.column, 76);
  EXPECT_EQ(b.s.text.row, 134);
  EXPECT_TRUE(AnyFlag(b.s, kTextEntryActive));
  EXPECT_EQ(b.Colour(MenuCommand::kOpen), kItemDisabled);
  EXPECT_EQ(b.dos.FileBytes(b.s.workFiles[kWorkImageFile]), files);
}

}  // namespace
}  // namespace lmr
