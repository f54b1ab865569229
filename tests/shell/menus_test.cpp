// The pull-down menus: which click chooses what, how they are drawn and
// leave the screen, the item states, and what the title handlers do after
// a command.
#include "shell/menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "shell/main_window.h"
#include "tests/shell/main_window_bench.h"
#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "ui/dialog.h"
#include "ui/draw.h"

namespace lmr {
namespace {

using Planes = std::vector<uint8_t>;

struct ScreenPoint {
  int x, y;
};

// The main window on a machine in memory, menus at their start-up colours.
struct Bench : test::MainWindowBench<test::FakeMachine, test::MemoryDos> {
  int px = 320, py = 200;  // where the queued reads leave the pointer

  // A click at a screen point: reads with the button up that bring the
  // pointer there, then two with it down (the click and its position).
  void Click(ScreenPoint p) {
    m.Queue(0, 0, false, 2);
    while (px != p.x || py != p.y) {
      const int dx = Step(p.x - px), dy = Step(p.y - py);
      m.Queue(dx, dy, false);
      px += dx;
      py += dy;
    }
    m.Queue(0, 0, true, 2);
  }

  // A picture in the work image, so that a redraw has something to show.
  void Picture(int width, int height, WorkFile file = kWorkImageFile) {
    std::vector<uint8_t> bytes(static_cast<size_t>(2 * width * height));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + file);
    dos.PutFile(s.workFiles[file], bytes);
    if (file == kWorkImageFile) {
      s.image.width = static_cast<uint16_t>(width);
      s.image.height = static_cast<uint16_t>(height);
      s.image.rowLength = static_cast<uint16_t>(2 * width);
    } else {
      s.image.previousWidth = static_cast<uint16_t>(width);
      s.image.previousHeight = static_cast<uint16_t>(height);
    }
  }

  Planes Snap() {
    Planes p;
    for (int i = 0; i < kPlaneCount; ++i)
      p.insert(p.end(), m.Plane(0, i), m.Plane(0, i) + kPlaneSize);
    return p;
  }

  // Colours found in a screen rectangle.
  std::set<int> Colours(int x, int y, int width, int height) {
    std::set<int> found;
    for (int row = y; row < y + height; ++row)
      for (int col = x; col < x + width; ++col) found.insert(m.Pixel(col, row));
    return found;
  }

  static int Step(int d) { return d > 127 ? 127 : (d < -127 ? -127 : d); }
};

void RunTitle(State& s, MenuIndex menu) {
  // clang-format off
  switch (menu) {
    case kFileMenu: FileMenu(s); break;
    case kEditMenu: EditMenu(s); break;
    case kImageMenu: ImageMenu(s); break;
    case kFilterMenu: FilterMenu(s); break;
  }
  // clang-format on
}

// Entry index of an item's label, or -1.
int EntryOf(MenuIndex menu, const char* label) {
  const MenuTable& t = kMenuTables[menu];
  for (int i = 0; i < t.count; ++i)
    if (t.entries[i].label && std::strcmp(t.entries[i].label, label) == 0) return i;
  return -1;
}

// Screen points; the main window stands at screen x 4, so the File box
// covers screen x 12 to 131, Edit 68 to 187, Image 124 to 243 and Filter
// 188 to 307.
TEST(PullDown, TheClickThatChooses) {
  struct Case {
    MenuIndex menu;
    ScreenPoint clicks[2];
    int count;
    const char* chosen;  // null: closed with nothing chosen
  };
  constexpr Case cases[] = {
      {kFileMenu, {{50, 73}}, 1, "Close"},  // between two items: the lower
      {kFileMenu, {{50, 71}}, 1, "Open"},
      {kFileMenu, {{50, 72}}, 1, "Close"},  // on the separator line
      {kFileMenu, {{50, 35}}, 1, "New"},
      {kFileMenu, {{50, 34}}, 1, nullptr},  // above the box
      {kFileMenu, {{50, 245}}, 1, "Quit"},
      {kFileMenu, {{50, 246}}, 1, nullptr},  // below the last item
      {kFileMenu, {{12, 100}}, 1, "Save"},
      {kFileMenu, {{11, 100}}, 1, nullptr},  // left of the box
      {kFileMenu, {{131, 100}}, 1, "Save"},
      {kFileMenu, {{132, 100}}, 1, nullptr},                  // at x + 120
      {kFileMenu, {{74, 25}}, 1, nullptr},                    // on the Edit title
      {kFileMenu, {{50, 140}, {50, 190}}, 2, "Color Print"},  // Acquire is never enabled
      {kImageMenu, {{150, 150}, {150, 42}}, 2, "Mirror"},     // Histogram leaves it open
      {kImageMenu, {{150, 150}, {400, 300}}, 2, nullptr},
      {kImageMenu, {{150, 150}, {30, 25}}, 2, nullptr},
      {kImageMenu, {{150, 117}}, 1, "Gamma"},
      {kEditMenu, {{100, 42}, {100, 118}}, 2, "Text"},    // Undo is grey
      {kEditMenu, {{100, 150}, {100, 171}}, 2, nullptr},  // Define Pattern, then below
      {kFilterMenu, {{200, 58}}, 1, "Sharpen"},
      {kFilterMenu, {{200, 71}}, 1, "Sharpen"},  // below the box, still in reach
      {kFilterMenu, {{200, 72}}, 1, nullptr},
      {kFilterMenu, {{307, 41}}, 1, "Blur"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string("menu ") + std::to_string(c.menu) + " click " +
                             std::to_string(c.clicks[0].x) + ", " + std::to_string(c.clicks[0].y);
    Bench b;
    SetPicturePresentState(b.s);
    for (int i = 0; i < c.count; ++i) b.Click(c.clicks[i]);
    // One more click, which the menu must leave alone.
    const size_t queued = b.m.mouse.size();
    b.Click({600, 300});
    const size_t spare = b.m.mouse.size() - queued;
    const int chosen = PullDown(b.s, c.menu);
    EXPECT_EQ(chosen, c.chosen ? EntryOf(c.menu, c.chosen) : kNothingChosen) << what;
    EXPECT_EQ(b.m.mouse.size(), spare) << what << ": clicks taken";
  }
}

// A menu that closes without a choice puts back the screen beneath it and
// the title as it was, and changes nothing else.
TEST(MenuTitle, ClosingWithoutAChoiceLeavesEverythingAsItWas) {
  struct Case {
    MenuIndex menu;
    ScreenPoint click;
  };
  constexpr Case cases[] = {
      {kFileMenu, {50, 247}},   {kFileMenu, {300, 25}},  {kFileMenu, {11, 60}},
      {kEditMenu, {100, 171}},  {kEditMenu, {20, 25}},   {kEditMenu, {188, 60}},
      {kImageMenu, {150, 165}}, {kImageMenu, {130, 25}}, {kImageMenu, {123, 60}},
      {kFilterMenu, {200, 73}}, {kFilterMenu, {40, 25}}, {kFilterMenu, {308, 45}},
  };
  for (const Case& c : cases) {
    const std::string what = std::string("menu ") + std::to_string(c.menu) + " click " +
                             std::to_string(c.click.x) + ", " + std::to_string(c.click.y);
    Bench b;
    const Planes before = b.Snap();
    const MenuState colours = b.s.menus;
    b.s.appFlags = kPictureLoaded;
    b.Click(c.click);
    RunTitle(b.s, c.menu);
    EXPECT_TRUE(b.Snap() == before) << what;
    EXPECT_EQ(std::memcmp(&b.s.menus, &colours, sizeof colours), 0) << what;
    EXPECT_EQ(b.s.appFlags, kPictureLoaded) << what;
    EXPECT_EQ(b.s.frame, &b.s.mainFrame) << what;
    EXPECT_TRUE(b.m.mouse.empty()) << what;
  }
}

// Labels in their item's colour on the menu's background; at start-up only
// New, Open and Quit are black. The title is lit while the menu is open.
TEST(PullDown, DrawsTheBoxTheLabelsInTheirColoursAndTheLitTitle) {
  struct Case {
    MenuIndex menu;
    int boxX, lastY;
    int titleX, titleWidth;
  };
  constexpr Case cases[] = {
      {kFileMenu, 8, 230, 8, 42},
      {kEditMenu, 64, 154, 64, 42},
      {kImageMenu, 120, 148, 120, 50},
      {kFilterMenu, 184, 56, 184, 58},
  };
  const std::set<std::string> enabled = {"New", "Open", "Quit"};
  for (const Case& c : cases) {
    Bench b;
    // No input: the menu is left open, as drawn, when the wait gives up.
    EXPECT_THROW(RunTitle(b.s, c.menu), test::OutOfInput);
    const int x = 4 + c.boxX;
    const int height = c.lastY - 20;
    EXPECT_EQ(b.Colours(x, 35, 120, 1), std::set<int>{0}) << c.menu << ": top edge";
    EXPECT_EQ(b.Colours(x, 35 + height - 1, 120, 1), std::set<int>{0}) << c.menu;
    EXPECT_EQ(b.Colours(x, 35, 1, height), std::set<int>{0}) << c.menu;
    EXPECT_EQ(b.Colours(x + 119, 35, 1, height), std::set<int>{0}) << c.menu;
    EXPECT_EQ(b.m.Pixel(x + 120, 100), b.m.Pixel(x + 121, 100)) << "right of the box untouched";
    // The title: lit in 15 with the menu-bar text over it.
    EXPECT_EQ(b.Colours(4 + c.titleX, 21, c.titleWidth, 14), (std::set<int>{0, 15})) << c.menu;
    const MenuTable& t = kMenuTables[c.menu];
    for (int i = 0; i < t.count; ++i) {
      const MenuEntry& e = t.entries[i];
      if (!e.label) {
        EXPECT_EQ(b.Colours(x, e.y, 120, 1), std::set<int>{0}) << "separator at " << e.y;
        continue;
      }
      const int colour = enabled.count(e.label) ? 0 : 10;
      const int width = 8 * static_cast<int>(std::strlen(e.label));
      EXPECT_EQ(b.Colours(x + 5, e.y, width, 12), (std::set<int>{colour, 14})) << e.label;
      EXPECT_EQ(b.Colours(x + 1, e.y + 12, 118, 1), std::set<int>{14}) << e.label << ": below";
    }
  }
}

// The chosen item is lit: 118 x 16 in colour 15 from x + 1, y - 2, its
// label drawn again in colour 0.
TEST(PullDown, LightsTheChosenItem) {
  Bench b;
  SetPicturePresentState(b.s);
  b.Click({50, 100});
  ASSERT_EQ(PullDown(b.s, kFileMenu), EntryOf(kFileMenu, "Save"));
  EXPECT_EQ(b.Colours(4 + 8 + 1, 92, 118, 16), (std::set<int>{0, 15}));
  EXPECT_EQ(b.Colours(4 + 8 + 1, 92 + 16, 118, 1), std::set<int>{14}) << "below the light";
  EXPECT_EQ(b.Colours(4 + 8 + 1, 91, 118, 1), std::set<int>{14}) << "above the light";
}

// The three item states, and the start-up colours.
TEST(ItemStates, ColourOfEveryItem) {
  struct Case {
    MenuIndex menu;
    const char* label;
    int start, present, none, text;
  };
  constexpr Case cases[] = {
      {kFileMenu, "New", 0, 0, 0, 10},
      {kFileMenu, "Open", 0, 0, 0, 10},
      {kFileMenu, "Close", 10, 0, 10, 10},
      {kFileMenu, "Save", 10, 0, 10, 10},
      {kFileMenu, "Save as", 10, 0, 10, 10},
      {kFileMenu, "Acquire", 10, 10, 10, 10},
      {kFileMenu, "Export", 10, 10, 10, 10},
      {kFileMenu, "Page Setup", 10, 0, 10, 10},
      {kFileMenu, "Color Print", 10, 0, 10, 10},
      {kFileMenu, "Preferences", 10, 0, 10, 10},
      {kFileMenu, "Quit", 0, 0, 0, 0},
      {kEditMenu, "Undo", 10, 10, 10, 10},
      {kEditMenu, "Cut", 10, 10, 10, 10},
      {kEditMenu, "Copy", 10, 10, 10, 10},
      {kEditMenu, "Paste", 10, 10, 10, 10},
      {kEditMenu, "Text", 10, 0, 10, 10},
      {kEditMenu, "Define Pattern", 10, 10, 10, 10},
      {kEditMenu, "Take Snapshot", 10, 10, 10, 10},
      {kImageMenu, "Mirror", 10, 0, 10, 10},
      {kImageMenu, "Flip Vertical", 10, 0, 10, 10},
      {kImageMenu, "Reduction", 10, 0, 10, 10},
      {kImageMenu, "Canvas Size", 10, 0, 10, 10},
      {kImageMenu, "Gamma", 10, 0, 10, 10},
      {kImageMenu, "Tuning", 10, 0, 10, 10},
      {kImageMenu, "Histogram", 10, 10, 10, 10},
      {kFilterMenu, "Blur", 10, 0, 10, 10},
      {kFilterMenu, "Sharpen", 10, 0, 10, 10},
  };
  Bench b;
  using SetState = void (*)(State&);
  constexpr SetState states[] = {SetPicturePresentState, SetNoPictureState, SetTextPlacementState};
  // Each state from each other one, with Undo enabled by a swap in between.
  for (int from = 0; from < 3; ++from)
    for (int to = 0; to < 3; ++to) {
      ResetMenus(b.s);
      if (from == 0) {
        for (const Case& c : cases)
          EXPECT_EQ(b.s.menus.colour[c.menu][EntryOf(c.menu, c.label)], c.start) << c.label;
      }
      states[from](b.s);
      b.s.menus.colour[kEditMenu][kUndoEntry] = 0;
      states[to](b.s);
      for (const Case& c : cases) {
        const int expected = to == 0 ? c.present : (to == 1 ? c.none : c.text);
        ASSERT_GE(EntryOf(c.menu, c.label), 0) << c.label;
        EXPECT_EQ(b.s.menus.colour[c.menu][EntryOf(c.menu, c.label)], expected)
            << c.label << " from state " << from << " to " << to;
      }
    }
}

// The menus' positions: each label where it is tabled, every separator
// between its neighbours, and Undo the Edit menu's first entry.
TEST(MenuTables, EntriesInTheirTabledPlaces) {
  struct Case {
    MenuIndex menu;
    const char* label;  // null: a separator
    int y;
  };
  // clang-format off
  constexpr Case entries[] = {
      {kFileMenu, "New", 40},          {kFileMenu, "Open", 56},      {kFileMenu, nullptr, 72},
      {kFileMenu, "Close", 78},        {kFileMenu, "Save", 94},      {kFileMenu, "Save as", 110},
      {kFileMenu, nullptr, 126},       {kFileMenu, "Acquire", 132},  {kFileMenu, "Export", 148},
      {kFileMenu, nullptr, 164},       {kFileMenu, "Page Setup", 170},
      {kFileMenu, "Color Print", 186}, {kFileMenu, nullptr, 202},
      {kFileMenu, "Preferences", 208}, {kFileMenu, nullptr, 224},    {kFileMenu, "Quit", 230},
      {kEditMenu, "Undo", 40},         {kEditMenu, nullptr, 56},     {kEditMenu, "Cut", 62},
      {kEditMenu, "Copy", 78},         {kEditMenu, "Paste", 94},     {kEditMenu, nullptr, 110},
      {kEditMenu, "Text", 116},        {kEditMenu, nullptr, 132},
      {kEditMenu, "Define Pattern", 138}, {kEditMenu, "Take Snapshot", 154},
      {kImageMenu, "Mirror", 40},      {kImageMenu, "Flip Vertical", 56},
      {kImageMenu, nullptr, 72},       {kImageMenu, "Reduction", 78},
      {kImageMenu, "Canvas Size", 94}, {kImageMenu, nullptr, 110},   {kImageMenu, "Gamma", 116},
      {kImageMenu, "Tuning", 132},     {kImageMenu, "Histogram", 148},
      {kFilterMenu, "Blur", 40},       {kFilterMenu, "Sharpen", 56},
  };
  // clang-format on
  int next[4] = {};
  for (const Case& c : entries) {
    const MenuTable& t = kMenuTables[c.menu];
    const int i = next[c.menu]++;
    ASSERT_LT(i, t.count) << c.y;
    EXPECT_EQ(t.entries[i].y, c.y) << c.menu << " entry " << i;
    if (c.label)
      EXPECT_STREQ(t.entries[i].label, c.label);
    else
      EXPECT_EQ(t.entries[i].command, MenuCommand::kSeparator) << c.menu << " at " << c.y;
  }
  for (int m = 0; m < 4; ++m) EXPECT_EQ(next[m], kMenuTables[m].count) << "menu " << m;
  EXPECT_STREQ(kMenuTables[kEditMenu].entries[kUndoEntry].label, "Undo");
}

// Close: no picture state, AppFlags cleared by the File title, the picture
// area and the status field blank; the work files stay; New and Open can
// still be chosen, the rest of the File menu cannot.
TEST(Close, ClearsThePictureAndLeavesNewAndOpen) {
  Bench b;
  b.Picture(40, 30);
  b.Picture(20, 10, kPreviousImageFile);
  b.s.appFlags = kPictureLoaded | kHorizontalBarActive;
  SetPicturePresentState(b.s);
  b.s.menus.colour[kEditMenu][kUndoEntry] = 0;
  Fill(b.s, 4, 36, 608, 345, 5);
  Fill(b.s, 36, 383, 184, 12, 3);

  b.Click({50, 80});
  FileMenu(b.s);
  EXPECT_EQ(b.s.appFlags, 0);
  EXPECT_EQ(b.Colours(8, 36, 608, 345), std::set<int>{14});
  EXPECT_EQ(b.Colours(40, 383, 184, 12), std::set<int>{12});
  EXPECT_TRUE(b.dos.Exists(b.s.workFiles[kWorkImageFile]));
  EXPECT_TRUE(b.dos.Exists(b.s.workFiles[kPreviousImageFile]));
  for (const char* grey : {"Close", "Save", "Save as", "Page Setup", "Color Print", "Preferences"})
    EXPECT_EQ(b.s.menus.colour[kFileMenu][EntryOf(kFileMenu, grey)], 10) << grey;
  EXPECT_EQ(b.s.menus.colour[kEditMenu][kUndoEntry], 10);
  for (const char* grey :
       {"Mirror", "Flip Vertical", "Reduction", "Canvas Size", "Gamma", "Tuning"})
    EXPECT_EQ(b.s.menus.colour[kImageMenu][EntryOf(kImageMenu, grey)], 10) << grey;

  // Save and Close are passed over; Open and New are taken.
  b.Click({50, 100});
  b.Click({50, 80});
  b.Click({50, 60});
  EXPECT_EQ(PullDown(b.s, kFileMenu), EntryOf(kFileMenu, "Open"));
  RestoreScreen(b.s, kScreenSaveFile);
  b.Click({50, 42});
  EXPECT_EQ(PullDown(b.s, kFileMenu), EntryOf(kFileMenu, "New"));
}

// After the command: the File title resets the view when FileChosen is set
// (before looking at CloseRequested); the other three perform a pending
// swap, and Edit starts placing the Type Tool's text.
TEST(MenuTitle, StepsAfterTheCommand) {
  struct Case {
    MenuIndex menu;
    uint16_t flags;
    uint16_t expected;  // AppFlags afterwards
    bool reset, swapped, placing;
  };
  constexpr uint16_t kBars = kHorizontalBarActive | kVerticalBarActive;
  constexpr Case cases[] = {
      {kFileMenu, kFileChosen, kPictureLoaded | kBars, true, false, false},
      {kFileMenu, kFileChosen | kCloseRequested, kCloseRequested | kPictureLoaded | kBars, true,
       false, false},
      {kFileMenu, kFileChosen | kSwapPending, kSwapPending | kPictureLoaded | kBars, true, false,
       false},
      {kFileMenu, kSwapPending | kPictureLoaded, kSwapPending | kPictureLoaded, false, false,
       false},
      {kEditMenu, kSwapPending | kPictureLoaded | kBars, kPictureLoaded, false, true, false},
      {kImageMenu, kSwapPending | kPictureLoaded | kBars, kPictureLoaded, false, true, false},
      {kFilterMenu, kSwapPending | kPictureLoaded | kBars, kPictureLoaded, false, true, false},
      {kEditMenu, kTextPlacePending | kPictureLoaded, kTextEntryActive | kPictureLoaded, false,
       false, true},
      {kImageMenu, kTextPlacePending | kPictureLoaded, kTextPlacePending | kPictureLoaded, false,
       false, false},
      {kImageMenu, kFileChosen | kPictureLoaded, kFileChosen | kPictureLoaded, false, false, false},
  };
  for (const Case& c : cases) {
    const std::string what = "menu " + std::to_string(c.menu) + " flags " + std::to_string(c.flags);
    Bench b;
    b.Picture(900, 500);  // both bars at "1:1"
    b.Picture(20, 10, kPreviousImageFile);
    const std::vector<uint8_t> current = b.dos.FileBytes(b.s.workFiles[kWorkImageFile]);
    const std::vector<uint8_t> previous = b.dos.FileBytes(b.s.workFiles[kPreviousImageFile]);
    SetPicturePresentState(b.s);
    b.s.appFlags = c.flags;
    b.s.view = {48, 30, 20, 1, 1, 7, 8};
    b.Click({350, 300});  // nothing chosen
    RunTitle(b.s, c.menu);
    EXPECT_EQ(b.s.appFlags, c.expected) << what;
    EXPECT_EQ(b.s.view.zoom, c.reset ? 12 : 48) << what;
    // A swap to the smaller picture brings the origin back inside it.
    EXPECT_EQ(b.s.view.originColumn, c.reset || c.swapped ? 0 : 30) << what;
    EXPECT_EQ(b.s.image.width, c.swapped ? 20 : 900) << what;
    EXPECT_EQ(b.s.image.previousWidth, c.swapped ? 900 : 20) << what;
    EXPECT_EQ(b.dos.FileBytes(b.s.workFiles[kWorkImageFile]), c.swapped ? previous : current)
        << what;
    EXPECT_EQ(b.s.menus.colour[kEditMenu][kUndoEntry], c.swapped ? 0 : 10) << what;
    EXPECT_EQ(b.s.menus.colour[kFileMenu][EntryOf(kFileMenu, "Open")], c.placing ? 10 : 0) << what;
    EXPECT_EQ(b.s.menus.colour[kFileMenu][EntryOf(kFileMenu, "Save")], c.placing ? 10 : 0) << what;
  }
}

// A reset after a load also enters the picture-present state, which greys
// Undo again.
TEST(MenuTitle, ALoadGreysUndoAgain) {
  Bench b;
  b.Picture(100, 80);
  b.s.menus.colour[kEditMenu][kUndoEntry] = 0;
  b.s.appFlags = kFileChosen;
  b.Click({350, 300});
  FileMenu(b.s);
  EXPECT_EQ(b.s.menus.colour[kEditMenu][kUndoEntry], 10);
  EXPECT_EQ(b.s.menus.colour[kImageMenu][EntryOf(kImageMenu, "Mirror")], 0);
  EXPECT_EQ(b.s.appFlags, kPictureLoaded);
}

// File > Quit asks first: OK ends the program through the exit clean-up,
// Cancel leaves everything as it was.
TEST(Quit, AsksAndEndsOnlyOnOk) {
  struct Case {
    ScreenPoint button;
    bool exits;
  };
  constexpr Case cases[] = {{{160, 140}, true}, {{260, 140}, false}};
  for (const Case& c : cases) {
    Bench b;
    const Planes before = b.Snap();
    b.dos.PutFile(b.s.workFiles[kWorkImageFile], std::string("picture"));
    b.Click({50, 232});
    b.Click(c.button);
    bool exited = false;
    try {
      FileMenu(b.s);
    } catch (const test::DosExit& e) {
      exited = true;
      EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(exited, c.exits);
    EXPECT_EQ(b.dos.Exists(b.s.workFiles[kWorkImageFile]), !c.exits)
        << "work files deleted on exit";
    if (!c.exits) {
      EXPECT_TRUE(b.Snap() == before);
    }
  }
}

}  // namespace
}  // namespace lmr
