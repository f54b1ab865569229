/*
 * Drives the file dialog through queued clicks, drags and keys on a fake machine and an in-memory
 * DOS, then checks the application state and the pixels left on the screen. Input has to be queued
 * before Run, which answers true when the dialog has ended and false when the queued clicks run
 * out while it is still open. Positions are relative to the dialog's corner in frameX and frameY,
 * so a test that moves the dialog must move these too. The chosen name, the current directory and
 * the chosen flag outlive a run, which lets a second Run carry on from the first, though its lists
 * start again from the top.
 */
#include "files/file_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/messages.h"
#include "tests/files/file_dialog_fixture.h"
#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "tests/support/snapping_machine.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/input.h"
#include "ui/text.h"

namespace lmr {
namespace {

using namespace filedialogtest;

// A std::string makes EXPECT_EQ compare the characters; two char pointers would be compared as
// addresses.
std::string Entry(const char* text) { return std::string(text); }

// The file list's form of a stem with the extension BMP.
std::string BmpEntry(int number, const char* stem = "N") {
  std::string name = stem + std::to_string(number);
  // Pads stem and number to eight places, so 12 gives "N12" plus five spaces and then ".BMP". A
  // longer stem would be cut to eight by the same call.
  name.resize(8, ' ');
  return name + ".BMP";
}

// ---- The lists ------------------------------------------------------------

TEST_F(FileDialogTest, EntriesArePaddedToTheirFormsInSearchOrderWithTheDrivesLast) {
  // The drive must be set before BuildDriveTable, since the lists take their drive entries from
  // that table. B is listed below although it is not ready: readiness matters only when the entry
  // is clicked.
  dos.SetDrive('B', MemoryDos::DriveState::kNotReady, DriveKind::kRemovable);
  BuildDriveTable();
  dos.PutFile("C:\\CAT.BMP", "x");
  dos.AddDirectory("C:\\SUB");
  dos.PutFile("C:\\README", "x");
  dos.AddDirectory("C:\\PICS.OLD");  // a directory with an extension is not found by "*"
  dos.PutFile("C:\\ABCDEFGH.JPG", "x");
  dos.PutFile("C:\\A.B", "x");
  dos.PutFile("C:\\LONGNA~1.TIF", "x");
  FileDialogLists lists;
  BuildLists(s, lists);

  // The stem is padded to eight places and the extension to three with the dot always between
  // them, so "A.B" becomes "A", seven spaces, ".B" and two spaces. A name without an extension
  // still gets its dot and three spaces.
  const char* files[] = {"CAT     .BMP", "README  .   ", "ABCDEFGH.JPG", "A       .B  ",
                         "LONGNA~1.TIF"};
  ASSERT_EQ(lists.fileList.count, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Entry(lists.files[i]), files[i]) << "file entry " << i;
    // The terminator falls at index 12 because 8 places, the dot and 3 places come before it.
    EXPECT_EQ(lists.files[i][12], '\0');
  }
  // README stands here as well as among the files, because the directory search goes by names
  // without an extension and not by the kind of entry. The drives follow in letter order, padded
  // to the same eight places.
  const char* directories[] = {"SUB     ", "README  ", "[-A-]   ", "[-B-]   ", "[-C-]   "};
  ASSERT_EQ(lists.directoryList.count, 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Entry(lists.directories[i]), directories[i]) << "entry " << i;
  EXPECT_EQ(lists.fileList.top, 0);
  EXPECT_EQ(lists.directoryList.top, 0);
  EXPECT_EQ(lists.selection, -1);
}

// Below the root the search also yields "." and "..", which come first and take ordinary rows;
// later tests count on this when they click "..".
TEST_F(FileDialogTest, ASubdirectoryListsItsDotsAsTheyAre) {
  dos.AddDirectory("C:\\SUB\\INNER");
  dos.ChangeDirectory("C:\\SUB");
  FileDialogLists lists;
  BuildLists(s, lists);
  const char* directories[] = {".       ", "..      ", "INNER   ", "[-A-]   ", "[-C-]   "};
  ASSERT_EQ(lists.directoryList.count, 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Entry(lists.directories[i]), directories[i]) << "entry " << i;
  EXPECT_EQ(lists.fileList.count, 0);
}

TEST_F(FileDialogTest, EachListKeepsTheFirstHundredNamesTheSearchGives) {
  struct Case {
    int files, directories;
    int fileCount, directoryCount;  // the latter with drives A and C
  };
  // The limit of one hundred holds for the found names of each list alone, and the two drives are
  // added after it: 130 directories give 100 + 2 = 102 entries. Exactly 100 names lose nothing.
  constexpr Case cases[] = {{150, 0, 100, 2}, {100, 100, 100, 102}, {3, 130, 3, 102}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.files << " files, " << c.directories << " directories");
    MemoryDos fresh;
    s.dos = &fresh;
    for (int i = 0; i < c.files; ++i) fresh.PutFile("C:\\N" + std::to_string(i) + ".BMP", "x");
    for (int i = 0; i < c.directories; ++i) fresh.AddDirectory("C:\\D" + std::to_string(i));
    FileDialogLists lists;
    BuildLists(s, lists);
    ASSERT_EQ(lists.fileList.count, c.fileCount);
    ASSERT_EQ(lists.directoryList.count, c.directoryCount);
    if (c.files > 0) {
      EXPECT_EQ(Entry(lists.files[0]), "N0      .BMP");
      // The names dropped are the last ones found, so with 150 files the entry at index 99 is N99.
      EXPECT_EQ(Entry(lists.files[c.fileCount - 1]), BmpEntry(c.fileCount - 1));
    }
    EXPECT_EQ(Entry(lists.directories[c.directoryCount - 2]), "[-A-]   ");
    EXPECT_EQ(Entry(lists.directories[c.directoryCount - 1]), "[-C-]   ");
    // The fresh DOS dies at the end of this pass, so the state must point at the fixture's own
    // again.
    s.dos = &dos;
  }
}

// ---- Scrolling --------------------------------------------------------------

TEST_F(FileDialogTest, MoreThanEightFilesShowAThumbAndScrollExactlyEightDoNot) {
  struct Case {
    int files;
    bool thumb;
    bool scrolls;  // the down arrow moves the thumb to the bottom
  };
  // With 9 files there are only tops 0 and 1, so one click takes the thumb the full 84 pixels,
  // from 126 to 210. With 100 files there are 93 tops, and one step is 84 * 1 / 92 = 0 pixels in
  // whole numbers: the list scrolls, yet the thumb stays where it is.
  constexpr Case cases[] = {
      {8, false, false}, {9, true, true}, {0, false, false}, {100, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.files << " files");
    MemoryDos fresh;
    fresh.SetCriticalVector({SetCritical, &s});
    s.dos = &fresh;
    for (int i = 0; i < c.files; ++i) fresh.PutFile("C:\\N" + std::to_string(i) + ".BMP", "x");
    ClearMouse();
    ASSERT_FALSE(Run());
    EXPECT_EQ(ThumbAt(124, 126), c.thumb);
    const Screen before = m.Snap();
    QueueClick(130, 230);  // down arrow
    ASSERT_FALSE(Run());
    // The run above started the dialog anew; its down arrow is what counts.
    EXPECT_EQ(ThumbAt(124, 210), c.scrolls);
    EXPECT_EQ(ThumbAt(124, 126), c.thumb && !c.scrolls);
    if (!c.thumb) {
      EXPECT_EQ(m.Snap(), before) << "nothing to scroll, nothing drawn";
    }
    s.dos = &dos;
  }
}

TEST_F(FileDialogTest, ArrowsStepOneRowPerClickAndStopAtTheEnds) {
  PutFiles("C:\\", 10);  // tops 0 to 2
  struct Step {
    int arrowY;  // 114 up, 230 down
    int top;
  };
  // Two downs reach the last top, 10 - 8 = 2, and the third is ignored; two ups return to 0 and
  // the next is ignored. The clicks are served in a single run, so what can be seen afterwards is
  // the final top.
  constexpr Step steps[] = {{114, 0}, {230, 1}, {230, 2}, {230, 2}, {114, 1}, {114, 0}, {114, 0}};
  for (const Step& step : steps) QueueClick(130, step.arrowY);
  QueueClick(30, 114);  // row 0
  ASSERT_FALSE(Run());
  // The last top shows in the thumb and in the entry that row 0 selects.
  EXPECT_TRUE(ThumbAt(124, 126));
  EXPECT_EQ(Entry(s.image.chosenFileName), "F0      .BMP");

  // The new run starts at top 0 again. Three downs stop at 2, so row 0 selects F2 and the thumb
  // stands at 126 + 84 * 2 / 2 = 210.
  ClearMouse();
  for (int i = 0; i < 3; ++i) QueueClick(130, 230);
  QueueClick(30, 114);
  ASSERT_FALSE(Run());
  EXPECT_TRUE(ThumbAt(124, 210));
  EXPECT_EQ(Entry(s.image.chosenFileName), "F2      .BMP");
}

TEST_F(FileDialogTest, TrackDragMovesTheThumbByThePointerTravelFromWhereItStood) {
  struct Case {
    int files;
    int downsFirst;  // down-arrow clicks before the drag
    int pressY, dy;
    int top;  // floor((count - 8) * offset / 84)
  };
  constexpr Case cases[] = {
      {20, 0, 150, 42, 6},    // offset 42 of 84: half of 12
      {20, 0, 200, 120, 12},  // held past the end stops at the last top
      {20, 0, 130, -50, 0},   // and before the first at 0
      {20, 1, 180, 13, 2},    // from top 1 (offset 7): offset 20, 12 * 20 / 84 = 2
      {9, 0, 150, 83, 0},     // offset 83 still gives top 0
      {9, 0, 150, 84, 1},    {30, 0, 140, 11, 2},  // 22 * 11 / 84 = 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.files << " files, drag " << c.dy << " from " << c.pressY);
    MemoryDos fresh;
    s.dos = &fresh;
    for (int i = 0; i < c.files; ++i) fresh.PutFile("C:\\N" + std::to_string(i) + ".BMP", "x");
    ClearMouse();
    for (int i = 0; i < c.downsFirst; ++i) QueueClick(130, 230);
    QueueDrag(130, c.pressY, 0, c.dy);
    QueueClick(30, 114);  // row 0 shows entry `top`
    ASSERT_FALSE(Run());
    EXPECT_EQ(Entry(s.image.chosenFileName), BmpEntry(c.top));
    // After the drag the thumb rests at the place that belongs to its top, not where the pointer
    // let go. For 20 files at top 2 that is 126 + 84 * 2 / 12 = 140, although the offset of 20 had
    // brought it to 146.
    EXPECT_TRUE(ThumbAt(124, 126 + 84 * c.top / (c.files - 8)));
    s.dos = &dos;
  }
}

TEST_F(FileDialogTest, TrackDragDoesNothingWithEightEntriesOrFewer) {
  PutFiles("C:\\", 8);
  ASSERT_FALSE(Run());
  const Screen before = m.Snap();
  QueueDrag(130, 150, 0, 40);
  ASSERT_FALSE(Run());
  EXPECT_EQ(m.Snap(), before);
}

TEST_F(FileDialogTest, DirectoryListScrollsWithItsOwnArrowsAndTrack) {
  for (int i = 0; i < 20; ++i) dos.AddDirectory("C:\\D" + std::to_string(i));  // 22 entries
  QueueClick(258, 230);                                                        // down: top 1
  QueueDrag(258, 160, 0, 36);  // offset 6 + 36 = 42: top 14 * 42 / 84 = 7
  // Directories keep the order in which they were added, so entry 7 is D7 and the directory
  // entered tells which top the list had reached.
  QueueClick(200, 114);        // row 0: directory D7
  ASSERT_FALSE(Run());
  EXPECT_EQ(std::string(s.dialogDir), "C:\\D7");
}

// ---- Choosing a file -------------------------------------------------------

TEST_F(FileDialogTest, ClickOnAFileRowSelectsItsEntryOrNothing) {
  PutFiles("C:\\", 10);
  struct Case {
    int y;
    const char* chosen;  // null: nothing happens
  };
  // Rows are 16 pixels high and start at y 112: 127 is the last line of row 0, 128 the first of
  // row 1, and 239 the last of row 7. At 111 the click is just above the list.
  constexpr Case cases[] = {
      {111, nullptr},        {112, "F0      .BMP"}, {127, "F0      .BMP"},
      {128, "F1      .BMP"}, {239, "F7      .BMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at y " << c.y);
    // A known earlier name shows whether a click that selects nothing leaves the buffer untouched.
    std::strcpy(s.image.chosenFileName, "OLD.ZPX");
    ClearMouse();
    QueueClick(60, c.y);
    ASSERT_FALSE(Run());
    EXPECT_EQ(FileChosen(), c.chosen != nullptr);
    EXPECT_EQ(Entry(s.image.chosenFileName), c.chosen ? c.chosen : "OLD.ZPX");
    // Colour 0 is OK ready for use, 6 is OK greyed.
    EXPECT_EQ(OkColour(), c.chosen ? 0 : 6);
    const int row = (c.y - 112) / 16;
    if (c.chosen) {
      EXPECT_EQ(At(22, 112 + 16 * row), 15) << "the selected row is highlighted";
      // The neighbouring row must keep the plain background; the modulo makes row 7 look at row 0
      // instead of below the list.
      EXPECT_EQ(At(22, 112 + 16 * ((row + 1) % 8)), 14);
      ExpectField(c.chosen, -1);
    } else {
      EXPECT_EQ(At(22, 113), 14);
    }
  }
}

TEST_F(FileDialogTest, SelectionIsHighlightedOnlyWhileItsRowIsInView) {
  struct Case {
    int downsBefore;  // down-arrow clicks before the selection
    int row;          // row clicked
    int downsAfter, upsAfter;
    int highlighted;  // row, or -1
  };
  // The selection belongs to an entry, and its row is the entry less the current top, shown when
  // that is 0 to 7. Row 7 after two downs is entry 9; two ups bring the top back to 0, and row 9
  // is out of view. Row 6 after two downs is entry 8, which one up puts in row 7.
  constexpr Case cases[] = {
      {0, 0, 1, 0, -1},                                     // scrolled off the top
      {0, 3, 2, 0, 1},  {0, 7, 1, 0, 6}, {2, 7, 0, 2, -1},  // scrolled off the bottom
      {2, 6, 0, 1, 7},
  };
  PutFiles("C:\\", 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " after " << c.downsBefore << " downs");
    Paint(m);
    ClearMouse();
    ASSERT_FALSE(Run());
    // A run without clicks gives the dialog with no selection, the picture against which the
    // strips above and below the rows are compared.
    const Screen drawn = m.Snap();
    for (int i = 0; i < c.downsBefore; ++i) QueueClick(130, 230);
    QueueClick(60, 114 + 16 * c.row);
    for (int i = 0; i < c.downsAfter; ++i) QueueClick(130, 230);
    for (int i = 0; i < c.upsAfter; ++i) QueueClick(130, 114);
    ASSERT_FALSE(Run());
    for (int row = 0; row < 8; ++row)
      EXPECT_EQ(At(22, 112 + 16 * row), row == c.highlighted ? 15 : 14) << "row " << row;
    // Nothing is filled above or below the rows.
    for (int y = 95; y < 112; ++y) ASSERT_EQ(At(22, y), At(22, y, &drawn)) << "y " << y;
    for (int y = 240; y < 272; ++y) ASSERT_EQ(At(60, y), At(60, y, &drawn)) << "y " << y;
  }
}

TEST_F(FileDialogTest, ClickPastTheLastFileOfAShortListDoesNothing) {
  PutFiles("C:\\", 3);
  ASSERT_FALSE(Run());
  const Screen before = m.Snap();
  // With three files, row 3 is the first without an entry; y 239 then tries the last row of the
  // list.
  QueueClick(60, 112 + 16 * 3 + 5);
  QueueClick(60, 239);
  ASSERT_FALSE(Run());
  EXPECT_FALSE(FileChosen());
  EXPECT_EQ(m.Snap(), before);
}

TEST_F(FileDialogTest, OkEndsWithTheChosenNameAndPutsTheScreenBack) {
  struct Case {
    FileDialogMode mode;
    int okX, okY;
  };
  // The two clicks span 80 by 20 pixels, and OK must answer at both ends in both modes.
  constexpr Case cases[] = {{FileDialogMode::kOpen, 50, 252}, {FileDialogMode::kSave, 129, 271}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "OK at " << c.okX << ", " << c.okY);
    PutFiles("C:\\", 4);
    Paint(m);
    const Screen before = m.Snap();
    ClearMouse();
    QueueClick(60, 130);
    QueueClick(c.okX, c.okY);
    ASSERT_TRUE(Run(c.mode));
    EXPECT_TRUE(FileChosen());
    EXPECT_EQ(Entry(s.image.chosenFileName), "F1      .BMP");
    EXPECT_EQ(m.Snap(), before);
    // Ending hands back the main frame as well as the pixels.
    EXPECT_EQ(s.frame, &s.mainFrame);
  }
}

TEST_F(FileDialogTest, OkWithoutANameAndClicksOutsideTheAreasLeaveTheDialogOpen) {
  PutFiles("C:\\", 4);
  ASSERT_FALSE(Run());
  // The dialog without input is the baseline; the three clicks must not change a pixel of it.
  const Screen before = m.Snap();
  QueueClick(60, 260);   // OK
  QueueClick(145, 150);  // between the lists
  QueueClick(280, 150);  // right of the directory list
  ASSERT_FALSE(Run());
  EXPECT_EQ(m.Snap(), before);
}

TEST_F(FileDialogTest, CloseBoxAndCancelClearTheChoiceAndPutTheScreenBack) {
  struct Case {
    int x, y;
  };
  constexpr Case cases[] = {{3, 3}, {19, 19}, {160, 252}, {239, 271}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.x << ", " << c.y);
    PutFiles("C:\\", 4);
    Paint(m);
    const Screen before = m.Snap();
    ClearMouse();
    // A file is selected first so that there is a choice for the close box or Cancel to clear.
    QueueClick(60, 114);
    QueueClick(c.x, c.y);
    ASSERT_TRUE(Run());
    EXPECT_FALSE(FileChosen());
    EXPECT_EQ(m.Snap(), before);
    EXPECT_EQ(s.frame, &s.mainFrame);
  }
}

TEST_F(FileDialogTest, OpenRefusesANameThatFindsNoFileAndStaysOpen) {
  dos.PutFile("C:\\CAT.BMP", "x");
  dos.AddDirectory("C:\\SUB");
  struct Case {
    FileDialogMode mode;
    const char* typed;
    bool refused;
  };
  // Open needs an existing normal file with exactly this name, without regard to case. Save takes
  // a name that finds nothing, since it may be a new file.
  constexpr Case cases[] = {
      {FileDialogMode::kOpen, "NOPE.BMP", true},
      {FileDialogMode::kOpen, "*.BMP", true},  // finds CAT.BMP but names no file
      {FileDialogMode::kOpen, "C?T.BMP", true},
      {FileDialogMode::kOpen, "SUB", true},  // a directory is not a normal file
      {FileDialogMode::kOpen, "cat.bmp", false},
      {FileDialogMode::kSave, "NOPE.ZPX", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Paint(m);
    const Screen before = m.Snap();
    ClearMouse();
    // The machine keeps a picture of the screen at each press, so the list must start empty for
    // the indexes below to match this case's clicks.
    m.presses.clear();
    m.buzzerOns = 0;
    QueueClick(150, 40);
    QueueKeys(c.typed);
    QueueKeys("\r");
    QueueClick(280, 270);  // closes the message box, if one comes
    const bool ended = Run(c.mode);
    EXPECT_EQ(ended, !c.refused);
    EXPECT_EQ(m.buzzerOns, c.refused ? 1 : 0);
    EXPECT_TRUE(FileChosen()) << "a refused name stays chosen";
    EXPECT_EQ(Entry(s.image.chosenFileName), c.typed);
    if (ended) {
      EXPECT_EQ(m.Snap(), before);
      continue;
    }
    // Press 0 is the click into the name field, before any key; press 1 is the click that closes
    // the message box, and so shows the box.
    ASSERT_EQ(m.presses.size(), 2u);
    ExpectMessage(kBadFileName, m.presses[1]);
    // The dialog is as it was under the box, the name still in its field.
    const Screen after = m.Snap();
    // This rectangle is the part the message box covered. The name field lies above it, so the
    // name typed since press 0 does not disturb the comparison.
    for (int y = 70; y < 190; ++y)
      for (int x = 45; x < 275; ++x)
        ASSERT_EQ(At(x, y, &after), At(x, y, &m.presses[0])) << "pixel " << x << ", " << y;
    ExpectField(c.typed, -1);
    EXPECT_EQ(OkColour(), 0);
  }
}

// ---- Typing ------------------------------------------------------------------

TEST_F(FileDialogTest, TypedKeysFillTheFieldAsTypedWithTheCursorAfterThem) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;
    const char* shown;
    int cursorAt;  // -1: no cursor
  };
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  std::vector<uint8_t> twentyOne(twenty.begin(), twenty.end());
  twentyOne.push_back('U');
  std::vector<uint8_t> twentyBack(twenty.begin(), twenty.end());
  twentyBack.push_back(8);
  // Twenty places are the limit, and a full field has no place left for a cursor, hence -1; one
  // Backspace brings it back at 19. In "ABC", two Backspaces leave "A", and X then makes "AX" with
  // the cursor at 2. Codes 32 to 127 are taken, so 127 counts as a character while 27, 9, 0 and
  // those from 128 on are dropped.
  const Case cases[] = {
      {"nothing yet", {}, "", 0},
      {"lower case kept", {'c', 'a', 't', '.', 'b', 'm', 'p'}, "cat.bmp", 7},
      {"the 21st key ignored", twentyOne, twenty.c_str(), -1},
      {"Backspace after 20 clears one place", twentyBack, "ABCDEFGHIJKLMNOPQRS", 19},
      {"Backspace in the middle", {'A', 'B', 'C', 8, 8, 'X'}, "AX", 2},
      {"Backspace at 0 ignored", {8, 8, 'Q'}, "Q", 1},
      {"control keys and 128 on ignored", {'A', 27, 9, 0, 128, 200, 255, '~', 127}, "A~\x7f", 3},
      {"space kept", {'A', ' ', 'B'}, "A B", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fill leaves no zero in the buffer, so old contents cannot pass for typed text or for its
    // end.
    std::memset(s.image.chosenFileName, 'z', sizeof s.image.chosenFileName);
    ClearMouse();
    dos.keys.assign(c.keys.begin(), c.keys.end());
    QueueClick(150, 40);
    // Without Enter the typing goes on asking for keys until the fake DOS has none left and
    // throws, which leaves the field just as the last key drew it.
    EXPECT_THROW(Run(), test::OutOfKeys);
    ExpectField(c.shown, c.cursorAt);
    // Only as many characters as are shown get compared, because the end of the name is stored by
    // Enter, which has not come.
    EXPECT_EQ(std::string(s.image.chosenFileName, std::strlen(c.shown)), c.shown);
  }
}

TEST_F(FileDialogTest, EnterStoresTheEndAndConfirmsUnlessTheNameIsEmpty) {
  dos.PutFile("C:\\CAT.BMP", "x");
  struct Case {
    std::string keys;
    bool ends;
    const char* name;
  };
  // Two letters erased by two Backspaces count as an empty name, like Enter alone. In the last
  // case U and V are dropped at the full field, but Enter still works there.
  const Case cases[] = {
      {"\r", false, ""},
      {"AB\b\b\r", false, ""},
      {"cat.bmp\r", true, "cat.bmp"},
      {"ABCDEFGHIJKLMNOPQRSTUV\r", true, "ABCDEFGHIJKLMNOPQRST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::memset(s.image.chosenFileName, 'z', sizeof s.image.chosenFileName);
    // A confirmed name leaves the chosen flag set, so it is cleared here for the next case.
    s.appFlags = 0;
    ClearMouse();
    QueueClick(150, 40);
    QueueKeys(c.keys);
    // Save mode lets a name end the dialog although no such file exists; Open would refuse the
    // twenty letters.
    ASSERT_EQ(Run(FileDialogMode::kSave), c.ends);
    EXPECT_TRUE(dos.keys.empty());
    EXPECT_EQ(std::string(s.image.chosenFileName), c.name);
    EXPECT_EQ(FileChosen(), c.ends);
    if (!c.ends) {
      EXPECT_EQ(OkColour(), 6) << "OK stays greyed";
      ExpectField("", -1);
    }
  }
}

// Clicking the name field gives up the selected file at once. An empty Enter then leaves nothing
// chosen, so the click on OK finds nothing to confirm.
TEST_F(FileDialogTest, TypingDropsTheSelectionAndOkWaitsForANewName) {
  PutFiles("C:\\", 4);
  QueueClick(60, 130);  // select F1
  QueueClick(150, 40);
  QueueKeys("\r");      // an empty name
  QueueClick(90, 260);  // OK: nothing chosen, nothing happens
  ASSERT_FALSE(Run());
  EXPECT_FALSE(FileChosen());
  EXPECT_EQ(OkColour(), 6);
  EXPECT_EQ(At(22, 130), 14) << "no row highlighted";
}

TEST_F(FileDialogTest, TypeToolEntryEndsWithEnterAndLeavesFileChosenAlone) {
  struct Case {
    uint16_t flagsBefore;
    const char* keys;
    const char* text;
  };
  // Enter must neither set nor clear the chosen flag here, and an empty text ends the entry like a
  // full one. The last text has 21 characters, so its question mark is dropped.
  constexpr Case cases[] = {
      {kTextEntryActive, "Hello\r", "Hello"},
      {kTextEntryActive | kFileChosen, "Hello\r", "Hello"},
      {kTextEntryActive, "\r", ""},
      // Twenty characters leave no cursor to clear: the field's edge stays.
      {kTextEntryActive, "Twenty characters..!?\r", "Twenty characters..!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    s.appFlags = c.flagsBefore;
    OpenDialogFrame(s, 104, 60, 372, 194);
    // No dialog run opens this frame, so the fixture's origin is set by hand for ExpectField to
    // look at the right place.
    frameX = 104;
    frameY = 60;
    Fill(s, 0, 0, 372, 194, 14);
    Outline(s, 100, 30, 166, 20, 0);  // the Type Tool's own field
    std::memset(s.image.chosenFileName, 'z', sizeof s.image.chosenFileName);
    QueueKeys(c.keys);
    // The answer is the same with or without text, so a caller must read the text itself to tell
    // an empty entry.
    EXPECT_EQ(TypeName(s), kDialogGoesOn);
    EXPECT_EQ(s.appFlags, c.flagsBefore);
    EXPECT_EQ(std::string(s.image.chosenFileName), c.text);
    ExpectField(c.text, -1);
    EXPECT_EQ(m.mouseReads, 0) << "typing reads only the keyboard";
  }
}

TEST_F(FileDialogTest, ChosenDirectoryRowIsMarkedWhileANotReadyDriveIsReported) {
  dos.SetDrive('B', MemoryDos::DriveState::kNotReady, DriveKind::kRemovable);
  BuildDriveTable();
  for (int i = 0; i < 5; ++i) dos.AddDirectory("C:\\D" + std::to_string(i));
  // The five directories take rows 0 to 4 and the drives rows 5 to 7. Row 6 starts at y 208, clear
  // of the message box, so its mark can be seen while the box is up.
  QueueClick(200, 114 + 16 * 6);  // [-B-], below the message box
  QueueClick(280, 270);
  ASSERT_FALSE(Run());
  ASSERT_EQ(m.presses.size(), 2u);
  const Screen& box = m.presses[1];
  // The mark covers x 171 to 250 from the first line of the row; 207 is still row 5.
  for (int x = 171; x < 251; ++x) ASSERT_EQ(At(x, 208, &box), 15) << "x " << x;
  EXPECT_EQ(At(251, 208, &box), 14) << "the mark is 80 wide";
  EXPECT_EQ(At(200, 207, &box), 14);
  EXPECT_EQ(At(200, 208), 14) << "the lists drawn anew after the box";
}

// ---- Directories and drives -------------------------------------------------

TEST_F(FileDialogTest, ChoosingADirectoryListsItAndDropsTheChoice) {
  dos.PutFile("C:\\TOP.BMP", "x");
  dos.AddDirectory("C:\\SUB");
  dos.PutFile("C:\\SUB\\INSIDE.JPG", "x");
  QueueClick(60, 114);   // TOP.BMP
  QueueClick(200, 118);  // SUB
  ASSERT_FALSE(Run());
  EXPECT_EQ(std::string(s.dialogDir), "C:\\SUB");
  EXPECT_FALSE(FileChosen());
  EXPECT_EQ(Entry(s.image.chosenFileName), "TOP     .BMP") << "the name itself is kept";
  EXPECT_EQ(OkColour(), 6);
  ExpectField("", -1);

  // DOS stays in SUB between the runs, so the dialog now opens there with the list of SUB.
  QueueClick(60, 114);  // the new list's first file
  ASSERT_FALSE(Run());
  EXPECT_EQ(Entry(s.image.chosenFileName), "INSIDE  .JPG");

  QueueClick(200, 112 + 16 + 3);  // ".." in SUB
  QueueClick(60, 114);
  ASSERT_FALSE(Run());
  EXPECT_EQ(std::string(s.dialogDir), "C:\\");
  EXPECT_EQ(Entry(s.image.chosenFileName), "TOP     .BMP");
}

TEST_F(FileDialogTest, ADirectoryChangeIsNotUndoneByCancel) {
  dos.AddDirectory("C:\\SUB");
  QueueClick(200, 114);
  QueueCancel();
  ASSERT_TRUE(Run());
  char path[64];
  // Drive 0 stands for the current drive in this DOS call, and the path comes back without drive
  // letter or leading backslash.
  dos.CurrentDirectory(0, path);
  EXPECT_EQ(std::string(path), "SUB");
}

TEST_F(FileDialogTest, ClickOnAnEmptyRowOfTheDirectoryListDoesNothing) {
  dos.AddDirectory("C:\\SUB");  // SUB, [-A-], [-C-]
  ASSERT_FALSE(Run());
  const Screen before = m.Snap();
  // Three entries fill rows 0 to 2, so y 160 is the first row without one.
  QueueClick(200, 112 + 16 * 3);
  QueueClick(200, 239);
  ASSERT_FALSE(Run());
  EXPECT_EQ(m.Snap(), before);
  EXPECT_EQ(std::string(s.dialogDir), "C:\\");
}

TEST_F(FileDialogTest, ARefusedDirectoryChangeRebuildsTheSameLists) {
  dos.PutFile("C:\\README", "x");  // found by "*" but no directory
  dos.PutFile("C:\\CAT.BMP", "x");
  QueueClick(60, 130);   // CAT.BMP
  QueueClick(200, 114);  // README
  QueueClick(60, 114);   // the first file again
  ASSERT_FALSE(Run());
  EXPECT_EQ(std::string(s.dialogDir), "C:\\");
  // README is also the first file, so choosing it from row 0 shows that the file list was rebuilt
  // with the same order after the refusal.
  EXPECT_EQ(Entry(s.image.chosenFileName), "README  .   ");
}

TEST_F(FileDialogTest, DriveEntriesSelectTheDriveOrSayItIsNotReady) {
  dos.SetDrive('B', MemoryDos::DriveState::kNotReady, DriveKind::kRemovable);
  dos.AddDirectory("C:\\WORK");
  dos.PutFile("A:\\ON_A.BMP", "x");
  dos.ChangeDirectory("C:\\WORK");
  dos.PutFile("C:\\WORK\\ON_C.BMP", "x");
  BuildDriveTable();  // A, B, C
  struct Case {
    const char* what;
    // A flag left by an earlier drive failure must not count against the drive now chosen: with 1
    // set beforehand, A must still be entered without a message.
    uint8_t staleFlag;
    int row;  // in the directory list of C:\WORK: ".", "..", A, B, C
    int drive;
    int beeps;
    const char* dir;
    const char* firstFile;
  };
  constexpr Case cases[] = {
      {"ready A", 0, 2, 0, 0, "A:\\", "ON_A    .BMP"},
      {"ready A after an old failure", 1, 2, 0, 0, "A:\\", "ON_A    .BMP"},
      {"not ready B", 0, 3, 2, 1, "C:\\WORK", "ON_C    .BMP"},
      {"C itself", 0, 4, 2, 0, "C:\\WORK", "ON_C    .BMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have left A current, so each one starts from C, where WORK is still the
    // current directory.
    dos.SelectDrive(2);
    s.criticalError = c.staleFlag;
    m.buzzerOns = 0;
    ClearMouse();
    QueueClick(200, 114 + 16 * c.row);
    if (c.beeps) QueueClick(280, 270);  // closes the message box
    QueueClick(60, 114);
    ASSERT_FALSE(Run());
    EXPECT_EQ(dos.CurrentDrive(), c.drive);
    EXPECT_EQ(m.buzzerOns, c.beeps);
    EXPECT_EQ(s.criticalError, 0);
    EXPECT_EQ(std::string(s.dialogDir), c.dir);
    EXPECT_EQ(Entry(s.image.chosenFileName), c.firstFile);
  }
}

TEST_F(FileDialogTest, NotReadyDriveShowsItsMessageInsideTheDialogAndGoesBackToTheStartUpDrive) {
  dos.SetDrive('B', MemoryDos::DriveState::kNotReady, DriveKind::kRemovable);
  BuildDriveTable();
  dos.PutFile("A:\\ON_A.BMP", "x");
  dos.PutFile("C:\\ON_C.BMP", "x");
  QueueClick(200, 114 + 16 * 0);  // [-A-]: A is current now
  QueueClick(200, 114 + 16 * 1);  // [-B-] from A: back to C, the start-up drive
  QueueClick(280, 270);           // closes the message box
  QueueClick(60, 114);
  ASSERT_FALSE(Run());
  EXPECT_EQ(dos.CurrentDrive(), 2);
  EXPECT_EQ(std::string(s.dialogDir), "C:\\");
  EXPECT_EQ(Entry(s.image.chosenFileName), "ON_C    .BMP");
  // The third press closes the message box, so index 2 holds the box on the screen; the other
  // three are the two drive entries and the file.
  ASSERT_EQ(m.presses.size(), 4u);
  ExpectMessage(kDriveNotReady, m.presses[2]);
  EXPECT_EQ(At(46, 71, &m.presses[2]), 0) << "the box's outline, placed in the dialog";
}

TEST_F(FileDialogTest, DirectoryTextHoldsTheWholePathAndShowsTwentyTwoCharacters) {
  const std::string path = "LEVELONE\\LEVELTWO\\LEVELTHR\\FOUR";
  dos.AddDirectory("C:\\" + path);
  dos.ChangeDirectory(("C:\\" + path).c_str());
  ASSERT_FALSE(Run());
  EXPECT_EQ(std::string(s.dialogDir), "C:\\" + path);
  // The expected text is drawn by the same routines into a separate reference with the same
  // origin, then compared pixel by pixel. The path has 34 characters, of which
  // "C:\LEVELONE\LEVELTWO\L" is shown; dialogDir keeps the rest.
  Reference ref(frameX, frameY);
  Fill(ref.state, 100, 64, 184, 12, 14);
  DrawString(ref.state, 100, 64, ("C:\\" + path).substr(0, 22).c_str(), 0);
  ExpectAreaAs(ref, 100, 64, 184, 12);
}

// ---- Moving ----------------------------------------------------------------

TEST_F(FileDialogTest, MovedDialogIsDrawnAnewWithItsNameAndLeavesNoTraceWhenItCloses) {
  PutFiles("C:\\", 12);
  Paint(m);
  const Screen before = m.Snap();
  QueueClick(60, 146);  // F2
  QueueDrag(150, 10, 30, 20);
  // The origin must change between queueing the drag and queueing the next clicks, so that those
  // are aimed at the moved dialog and the earlier ones at the old place.
  frameX += 30;
  frameY += 20;
  QueueClick(60, 114);  // the lists answer at the new place: F0
  QueueCancel();
  ASSERT_TRUE(Run());
  EXPECT_EQ(s.dialogFrame.x, frameX);
  EXPECT_EQ(s.dialogFrame.y, frameY);
  EXPECT_EQ(Entry(s.image.chosenFileName), "F0      .BMP");
  EXPECT_EQ(m.Snap(), before);

  // As the click on F0 found it: drawn anew at its new place.
  ASSERT_EQ(m.presses.size(), 4u);
  // The presses are F2, the title bar, F0 and Cancel, so index 2 is the first picture after the
  // move, with F2 still selected.
  const Screen* moved = &m.presses[2];
  ExpectField("F2      .BMP", -1, moved);
  EXPECT_EQ(OkColour(moved), 0);
  EXPECT_EQ(At(22, 144, moved), 15) << "the selection is still shown";
  EXPECT_TRUE(ThumbAt(124, 126, moved));
  EXPECT_EQ(At(60, 5, moved), 15) << "title bar";
  EXPECT_EQ(ColourIn(*moved, 160, 55), ColourIn(before, 160, 55)) << "the old place is restored";
}

TEST_F(FileDialogTest, MovedDialogDoesNotShowANameThatIsNotChosen) {
  // The buffer holds a name but the chosen flag is not set. Redrawing after a move has to go by
  // the flag, or this old name would appear in the field.
  std::strcpy(s.image.chosenFileName, "LAST.ZPX");  // from an earlier Open
  QueueDrag(150, 10, -20, 5);
  ASSERT_FALSE(Run());
  // No click follows the drag, so the origin is moved after the run, just for the checks.
  frameX -= 20;
  frameY += 5;
  ExpectField("", -1);
  EXPECT_EQ(OkColour(), 6);
}

}  // namespace
}  // namespace lmr
