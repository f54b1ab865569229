#include "edit/mirror_flip.h"

#include <gtest/gtest.h>

#include "tests/edit/edit_fixture.h"

namespace lmr {
namespace {

using test::edit::Bytes;
using test::edit::Rows;

class MirrorFlipTest : public test::edit::EditFixture {};

// Two rows, the second the first plus 100 in every byte, so each row is
// seen mirrored in its own place.
TEST_F(MirrorFlipTest, MirrorKeepsCrAtEvenAndCbAtOddColumns) {
  struct Case {
    int width;
    Bytes row, mirrored;
  };
  const Case cases[] = {
      // (Y0, Cr0), (Y1, Cb1), (Y2, Cr2), (Y3, Cb3) -> (Y3, Cr2), (Y2, Cb3), (Y1, Cr0), (Y0, Cb1)
      {4, {10, 11, 20, 21, 30, 31, 40, 41}, {40, 31, 30, 41, 20, 11, 10, 21}},
      // odd: every pixel keeps its own C
      {3, {10, 11, 20, 21, 30, 31}, {30, 31, 20, 21, 10, 11}},
      {6,
       {10, 11, 20, 21, 30, 31, 40, 41, 50, 51, 60, 61},
       {60, 51, 50, 61, 40, 31, 30, 41, 20, 11, 10, 21}},
      {5, {10, 11, 20, 21, 30, 31, 40, 41, 50, 51}, {50, 51, 40, 41, 30, 31, 20, 21, 10, 11}},
      {2, {10, 11, 20, 21}, {20, 11, 10, 21}},
      {1, {10, 11}, {10, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width);
    Bytes picture = c.row, expected = c.mirrored;
    for (uint8_t b : c.row) picture.push_back(static_cast<uint8_t>(b + 100));
    for (uint8_t b : c.mirrored) expected.push_back(static_cast<uint8_t>(b + 100));
    Give(c.width, 2, picture);
    Mirror(s);
    ExpectDone(expected);

    Bytes out(c.row.size());
    MirrorRow(c.row.data(), out.data(), c.width);
    EXPECT_EQ(out, c.mirrored);
  }
}

TEST_F(MirrorFlipTest, FlipReversesTheRowsAndLeavesEachRowAsItWas) {
  const int width = 3, height = 4;
  const Bytes rows = Rows(width, height, 9);
  Bytes expected;
  for (int r = height - 1; r >= 0; --r)
    expected.insert(expected.end(), rows.begin() + 2 * width * r,
                    rows.begin() + 2 * width * (r + 1));
  Give(width, height, rows);
  FlipVertical(s);
  ExpectDone(expected);
}

// A picture one pixel wide has nothing to mirror and one row high nothing
// to flip; the edit still completes, so Undo has its pair.
TEST_F(MirrorFlipTest, NothingToMoveStillGoesThroughTheSwap) {
  struct Case {
    const char* what;
    void (*run)(State&);
    int width, height;
  };
  constexpr Case cases[] = {
      {"Mirror one pixel wide", Mirror, 1, 5},
      {"Flip one row high", FlipVertical, 6, 1},
      {"Flip a single pixel", FlipVertical, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes rows = Rows(c.width, c.height, 40);
    Give(c.width, c.height, rows);
    c.run(s);
    ExpectDone(rows);
  }
}

// Through the real swap between the two, as the menu handler runs it.
TEST_F(MirrorFlipTest, EachTwiceGivesTheFileBackForOddAndEvenWidths) {
  struct Case {
    const char* what;
    void (*run)(State&);
    int width, height;
  };
  constexpr Case cases[] = {
      {"Mirror", Mirror, 7, 3},     {"Mirror", Mirror, 8, 3},     {"Mirror", Mirror, 999, 2},
      {"Flip", FlipVertical, 7, 5}, {"Flip", FlipVertical, 8, 4}, {"Flip", FlipVertical, 2, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " " << c.width << " x " << c.height);
    const Bytes rows = Rows(c.width, c.height, 3);
    Give(c.width, c.height, rows);
    c.run(s);
    const Bytes once = WorkBytes(kPreviousImageFile);
    EXPECT_NE(once, rows) << "once changes it";
    Swap();
    c.run(s);
    Swap();
    EXPECT_EQ(WorkBytes(kWorkImageFile), rows);
    EXPECT_EQ(WorkBytes(kPreviousImageFile), once);
    EXPECT_EQ(s.image.width, c.width);
    EXPECT_EQ(s.image.height, c.height);
  }
}

TEST_F(MirrorFlipTest, UndoOnlyAsksForTheSwap) {
  Give(4, 3, Rows(4, 3, 1));
  const std::vector<std::string> names = dos.FileNames();
  Undo(s);
  EXPECT_EQ(s.appFlags, kPictureLoaded | kSwapPending);
  EXPECT_EQ(dos.FileNames(), names);
  EXPECT_EQ(WorkBytes(kWorkImageFile), given);
  EXPECT_EQ(WorkBytes(kPreviousImageFile), older);
  EXPECT_EQ(s.image.previousWidth, test::edit::kOlderWidth);
  EXPECT_EQ(s.image.previousHeight, test::edit::kOlderHeight);
  EXPECT_EQ(dos.OpenHandles(), 0);
}

// The swap exchanges sizes too, so Undo brings back a picture of another
// size, and a second Undo the edited one.
TEST_F(MirrorFlipTest, MirrorThenUndoTwiceShowsTheMirroredPictureAgain) {
  const Bytes rows = Rows(3, 2, 5);
  Give(3, 2, rows);
  Mirror(s);
  Swap();
  const Bytes mirrored = WorkBytes(kWorkImageFile);
  Undo(s);
  Swap();
  EXPECT_EQ(WorkBytes(kWorkImageFile), rows);
  Undo(s);
  Swap();
  EXPECT_EQ(WorkBytes(kWorkImageFile), mirrored);
  EXPECT_EQ(WorkBytes(kPreviousImageFile), rows);
}

}  // namespace
}  // namespace lmr
