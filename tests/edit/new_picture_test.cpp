/*
 * Tests making a new white picture, first by calling NewPicture and then through the File menu.
 * Clicks and digits are queued first, and the call plays them to the end of the dialog. On success
 * the current picture's file and sizes are replaced and the previous sizes follow, while the
 * previous image file stays; on cancel, a zero size or a failed write the sizes and flags stay.
 * The menu tests add what surrounds the dialog: the view, the Undo entry and the palette.
 */
#include "edit/new_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "files/messages.h"
#include "shell/main_window.h"
#include "shell/menu_tables.h"
#include "shell/menus.h"
#include "tests/edit/size_fixture.h"
#include "ui/draw.h"
#include "view/view.h"

namespace lmr {
namespace {

using test::edit::Bytes;
using test::edit::kOlderHeight;
using test::edit::kOlderWidth;
using test::edit::Rows;

// White is Y 255 with C 0, two bytes a pixel, the same layout as the work file.
Bytes White(int width, int height) {
  Bytes out;
  for (int i = 0; i < width * height; ++i) {
    out.push_back(255);
    out.push_back(0);
  }
  return out;
}

// Dialog points of the New File dialog.
constexpr int kWidthAt[] = {130, 40};
constexpr int kHeightAt[] = {130, 70};
constexpr int kOkAt[] = {60, 134};
constexpr int kCancelAt[] = {164, 134};

// Starts with a 12 x 9 picture, whose sizes ExpectUnchanged has written out. A test that gives
// another picture cannot use that check.
class NewPictureTest : public test::edit::SizeFixture {
 protected:
  NewPictureTest() { Give(12, 9, Rows(12, 9, 3)); }
  bool made = false;  // what the last NewPicture gave

  // Takes a reference to an array of exactly two, so a point of the wrong length does not compile.
  void ClickAt(const int (&at)[2]) { Click(at[0], at[1]); }
  void TypeInto(const int (&at)[2], const std::string& digits) {
    ClickAt(at);
    Type(digits);
  }

  // Checks a finished new picture. The previous sizes take the new values although the previous
  // file still holds the older bytes, so sizes and file no longer describe one picture. The
  // incoming file must be gone, and no handle may stay open.
  void ExpectBlank(int width, int height) {
    EXPECT_TRUE(WorkBytes(kWorkImageFile) == White(width, height));
    EXPECT_EQ(s.image.width, width);
    EXPECT_EQ(s.image.height, height);
    EXPECT_EQ(s.image.rowLength, 2 * width);
    EXPECT_EQ(s.image.previousWidth, width);
    EXPECT_EQ(s.image.previousHeight, height);
    EXPECT_TRUE(made);
    EXPECT_EQ(WorkBytes(kPreviousImageFile), older) << "the previous image is not touched";
    EXPECT_FALSE(dos.Exists(s.workFiles[kIncomingFile]));
    EXPECT_EQ(dos.OpenHandles(), 0);
  }
  // The picture, its file and every size as given; no picture to show.
  void ExpectUnchanged() {
    EXPECT_FALSE(made);
    EXPECT_EQ(s.appFlags, kPictureLoaded);
    EXPECT_EQ(s.image.width, 12);
    EXPECT_EQ(s.image.height, 9);
    EXPECT_EQ(s.image.rowLength, 24);
    EXPECT_EQ(s.image.previousWidth, kOlderWidth);
    EXPECT_EQ(s.image.previousHeight, kOlderHeight);
    EXPECT_EQ(WorkBytes(kPreviousImageFile), older);
    ExpectClosedAndClean();
  }
};

TEST_F(NewPictureTest, OkAtOnceMakes640By480White) {
  const test::Screen screen = m.Snap();
  ClickAt(kOkAt);
  made = NewPicture(s);
  ExpectBlank(640, 480);
  // 640 pixels of two bytes make 1280 bytes a row, 614400 in all.
  EXPECT_EQ(WorkBytes(kWorkImageFile).size(), 1280u * 480u);
  EXPECT_TRUE(m.Snap() == screen) << "the screen beneath the dialog is back";
  EXPECT_EQ(s.frame, &s.mainFrame);
}

TEST_F(NewPictureTest, TypedSizesMakeThatPicture) {
  struct Case {
    const char* what;
    const char* width;  // null: not typed
    const char* height;
    int madeWidth, madeHeight;
  };
  constexpr Case cases[] = {
      {"100 x 50", "100", "50", 100, 50},
      {"leading zeros", "007", "0003", 7, 3},
      {"a fifth digit ignored", "9", "12345", 9, 1234},
      {"only the height", nullptr, "2", 640, 2},
      {"the widest", "999", "1", 999, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the 12 x 9 picture back, since the case before replaced it.
    Give(12, 9, Rows(12, 9, 3));
    if (c.width != nullptr) TypeInto(kWidthAt, c.width);
    if (c.height != nullptr) TypeInto(kHeightAt, c.height);
    ClickAt(kOkAt);
    made = NewPicture(s);
    ExpectBlank(c.madeWidth, c.madeHeight);
    // The keys must be used up, the fifth digit of 12345 included: the field drops it but still
    // has to read it, or it would be left for the next input.
    EXPECT_TRUE(dos.keys.empty());
  }
}

TEST_F(NewPictureTest, CancelCloseBoxAndZeroChangeNothing) {
  struct Case {
    const char* what;
    const char* width;
    const char* height;
    int x, y;  // the click that ends
  };
  constexpr Case cases[] = {
      {"Cancel after typing", "100", "50", kCancelAt[0], kCancelAt[1]},
      {"close box", "100", "50", 10, 10},
      {"width 0", "0", "50", kOkAt[0], kOkAt[1]},
      {"height by Enter alone", "100", "", kOkAt[0], kOkAt[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test::Screen screen = m.Snap();
    TypeInto(kWidthAt, c.width);
    // The empty string still clicks into the field and ends the entry, which makes the size 0.
    // That differs from not touching the field, which would leave 480.
    TypeInto(kHeightAt, c.height);
    Click(c.x, c.y);
    made = NewPicture(s);
    ExpectUnchanged();
    EXPECT_TRUE(m.Snap() == screen);
  }
}

// Every opening starts at 640 x 480 again.
TEST_F(NewPictureTest, SizesTypedBeforeAreForgotten) {
  // The first dialog is cancelled after a width of 100, and the second types a height alone. A
  // width that outlived the dialog would give 100 x 4 instead of 640 x 4.
  TypeInto(kWidthAt, "100");
  ClickAt(kCancelAt);
  made = NewPicture(s);
  TypeInto(kHeightAt, "4");
  ClickAt(kOkAt);
  made = NewPicture(s);
  ExpectBlank(640, 4);
}

TEST_F(NewPictureTest, WidthOf1000IsRefusedWithTheWidthMessage) {
  // A field takes four digits, so 1000 can be typed, and the refusal has to come after OK. 999 is
  // accepted in the cases above.
  TypeInto(kWidthAt, "1000");
  ClickAt(kOkAt);
  QueueDismiss();
  made = NewPicture(s);
  EXPECT_EQ(BoxShown(), BoxOf(kWidthMessage));
  EXPECT_EQ(m.buzzerOns, 1);
  EXPECT_EQ(WorkBytes(kWorkImageFile), given);
  ExpectUnchanged();
}

// The writer fails at the first piece, at the last, or cannot start: the
// old picture, its file and its sizes stay, and the zoom label is back.
TEST_F(NewPictureTest, FullWorkDriveKeepsThePictureAndItsSizes) {
  struct Case {
    const char* what;
    long room;
    bool refuseCreate;
  };
  // The default picture needs 614400 bytes, so 614399 lets everything but the last byte through
  // and fails at the latest moment.
  constexpr Case cases[] = {
      {"no room", 0, false},
      {"short in the last piece", 614399, false},
      {"cannot even be made", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Give(12, 9, Rows(12, 9, 3));
    // Paints the status area in a colour of its own first; the two pixel checks below can then
    // pass only if the label was drawn again.
    Fill(s, kStatusX, kStatusY, kStatusWidth, kStatusHeight, 5);
    dos.Limit(s.workFiles[kIncomingFile], c.room);
    dos.refuseCreate = c.refuseCreate;
    ClickAt(kOkAt);
    QueueDismiss();
    made = NewPicture(s);
    EXPECT_EQ(BoxShown(), BoxOf(kWorkDriveFull));
    ExpectUnchanged();
    EXPECT_EQ(m.Pixel(s.mainFrame.x + kStatusX, kStatusY), kStatusColour);
    EXPECT_EQ(m.Pixel(s.mainFrame.x + kStatusX + 4, kStatusY + 4), 0) << "the zoom label";
    // The fake drive lives on through the loop, so its limits are lifted before the next case
    // gives its picture.
    dos.limiting = false;
    dos.refuseCreate = false;
  }
}

// ---- Through the File menu ------------------------------------------------------

// The New item of the File menu, whose title the main loop has taken.
constexpr int kNewItem[] = {42, 46};

// Adds the main window, the menus and a fitted view, which FileMenu needs around it. The menu item
// is clicked in screen coordinates, the fields after it in dialog coordinates.
class NewFromMenuTest : public NewPictureTest {
 protected:
  NewFromMenuTest() {
    ResetMenus(s);
    DrawMainWindow(s);
    SetPicturePresentState(s);
    ResetView(s);
  }
  void ChooseNew() { QueueClick(kNewItem[0], kNewItem[1]); }
  bool UndoEnabled() const { return s.menus.colour[kEditMenu][kUndoEntry] == kItemEnabled; }
};

TEST_F(NewFromMenuTest, ShowsTheNewPictureAtOneToOneWithUndoDisabled) {
  // Undo is enabled and the view moved beforehand, so that the checks show a change and not the
  // starting state.
  EnableUndo(s);
  s.view.zoom = 24;
  s.view.originRow = 3;
  ChooseNew();
  TypeInto(kWidthAt, "100");
  TypeInto(kHeightAt, "50");
  ClickAt(kOkAt);
  FileMenu(s);
  EXPECT_TRUE(WorkBytes(kWorkImageFile) == White(100, 50));
  EXPECT_EQ(s.image.width, 100);
  EXPECT_EQ(s.image.previousHeight, 50);
  EXPECT_FALSE(UndoEnabled());
  EXPECT_EQ(s.appFlags, kPictureLoaded);
  EXPECT_EQ(s.view.zoom, 12);
  EXPECT_EQ(s.view.originRow, 0);
  // White (the lightest grey) at 1:1 in the area's corner, the area beyond
  // it for the rest.
  EXPECT_EQ(m.Pixel(8 + 99, 36 + 49), 14);
  EXPECT_EQ(m.Pixel(8 + 100, 36 + 49), 9);
  EXPECT_EQ(m.Pixel(8 + 99, 36 + 50), 9);
}

TEST_F(NewFromMenuTest, CancelLeavesUndoAndTheView) {
  EnableUndo(s);
  s.view.zoom = 24;
  ChooseNew();
  ClickAt(kCancelAt);
  FileMenu(s);
  EXPECT_TRUE(UndoEnabled());
  EXPECT_EQ(s.view.zoom, 24);
  // The member made is still at its initial false, as FileMenu makes the call here; the flags,
  // sizes and previous file carry the check.
  ExpectUnchanged();
}

// In "16 Color" the old picture's palette and colour table would show
// white as one of its own colours; the new picture gets its own.
TEST_F(NewFromMenuTest, SixteenColourPaletteComesFromTheWhitePicture) {
  Bytes dark;
  for (int i = 0; i < 12 * 9; ++i) {
    dark.push_back(static_cast<uint8_t>(20 + i % 40));
    dark.push_back(static_cast<uint8_t>(i % 2 ? 0xF0 : 0x20));
  }
  Give(12, 9, dark);
  s.displayMode = 1;
  ResetView(s);
  const int oldColour = m.Pixel(8, 36);
  // Without this the test would prove nothing: if the old picture already showed white here, a
  // palette left unchanged would pass. The outer parentheses keep the macro from splitting its
  // arguments at the commas in the braces.
  ASSERT_NE(m.palette[oldColour], (std::array<uint8_t, 3>{15, 15, 15}));
  ChooseNew();
  TypeInto(kWidthAt, "30");
  TypeInto(kHeightAt, "20");
  ClickAt(kOkAt);
  FileMenu(s);
  for (int y : {36, 45, 55})
    for (int x : {8, 20, 37}) {
      // Looks the colour up in the hardware palette, because the entry that stands for white is
      // free to vary. The points reach from the first pixel to the last, 37 = 8 + 29 and 55 = 36 +
      // 19.
      const int colour = m.Pixel(x, y);
      EXPECT_EQ(m.palette[colour], (std::array<uint8_t, 3>{15, 15, 15})) << x << ", " << y;
    }
}

}  // namespace
}  // namespace lmr
