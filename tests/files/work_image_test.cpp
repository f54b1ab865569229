/*
 * Tests the colour encoding, the progress bar, the replacement of the work image, ZPX reading and
 * writing, and the exchange of the current and previous picture, on a fake machine and a memory
 * DOS. New rows go through BeginNewImage, WriteImageRow or WriteImageRows, and then
 * CommitNewImage, and until the commit succeeds the old picture and its sizes must stand. Begin
 * and commit return a Refusal that ShowRefusal turns into a message box, while ReadChosenFile and
 * WriteZpx show their own. A test that expects a box must queue the closing click before the call
 * that opens it. Loops over cases share one fixture, so they clear recorded presses and lift drive
 * limits between rounds.
 */
#include "files/work_image.h"

#include <gtest/gtest.h>

#include <cmath>

#include "files/messages.h"
#include "files/open_save.h"
#include "tests/files/work_image_fixture.h"
#include "ui/dialog.h"
#include "ui/draw.h"

namespace lmr {
namespace {

using test::files::Bytes;
using test::files::MakeZpx;
using test::files::Rows;
namespace files = test::files;

TEST(EncodeRgb, GivesLuminanceAndHalfDifferences) {
  struct Case {
    uint8_t r, g, b;
    int y, cr, cb;
  };
  // Worked through for pure red: 77 * 255 / 256 gives y 76, then (255 - 76) / 2 rounds down to cr
  // 89 and (0 - 76) / 2 is cb -38. The weights 77, 151 and 28 add up to 256, so white comes out at
  // exactly 255 and grey tones carry no colour difference.
  constexpr Case cases[] = {
      {255, 255, 255, 255, 0, 0},  {0, 0, 0, 0, 0, 0},
      {255, 0, 0, 76, 89, -38},    {0, 0, 255, 27, -14, 114},
      {0, 255, 0, 150, -75, -75},  {11, 28, 2, 20, -5, -9},  // R - Y = -9: the floor, not -4
      {0, 255, 255, 178, -89, 38}, {255, 0, 255, 104, 75, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "R " << +c.r << " G " << +c.g << " B " << +c.b);
    const YcColour yc = EncodeRgb(c.r, c.g, c.b);
    EXPECT_EQ(yc.y, c.y);
    EXPECT_EQ(yc.cr, c.cr);
    EXPECT_EQ(yc.cb, c.cb);
    // A pixel stores one of the two differences, chosen by its column: the even column 4 gets cr
    // and the odd column 7 gets cb.
    EXPECT_EQ(ColumnC(yc, 4), c.cr);
    EXPECT_EQ(ColumnC(yc, 7), c.cb);
  }
}

// The borrow-and-rotate must equal the true floor of half over the whole
// range, the extremes included.
TEST(EncodeRgb, ChromaIsTheFloorOfHalfForEveryDifference) {
  // The steps 3, 5 and 3 all divide 255, so each channel still meets both 0 and 255 while the
  // loops stay at about 385,000 colours.
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 3) {
        const YcColour yc =
            EncodeRgb(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
        // Y is cut to a whole number before the differences are taken, so the expected chroma
        // below has to start from this rounded y and not from the exact sum.
        const int y = (77 * r + 151 * g + 28 * b) / 256;
        ASSERT_EQ(yc.y, y);
        // Integer division would round toward zero and give -4 for a difference of -9. Dividing as
        // a double and taking the floor gives the -5 that is wanted. ASSERT stops at the first
        // wrong colour instead of printing thousands.
        ASSERT_EQ(yc.cr, static_cast<int>(std::floor((r - y) / 2.0))) << r << " " << g << " " << b;
        ASSERT_EQ(yc.cb, static_cast<int>(std::floor((b - y) / 2.0))) << r << " " << g << " " << b;
      }
}

// At takes absolute screen positions. The main window starts at x 4, so the bar at x 36 of that
// window is looked up at 40.
class WorkImageTest : public files::WorkImageFixture {
 protected:
  // Colour of a screen pixel.
  int At(int x, int y) { return m.Pixel(x, y); }
  // A file a save wrote under its spare name and did not clear away.
  bool SpareLeft() const {
    // A match anywhere in the name is enough, so neither the digit after LMRSAVE nor a directory
    // in front of it matters. A test that plants such a file itself cannot use this check.
    for (const std::string& name : dos.FileNames())
      if (name.find("LMRSAVE") != std::string::npos) return true;
    return false;
  }
};

TEST_F(WorkImageTest, ProgressStepIsTheSpanOverKModulo256) {
  struct Case {
    int k, step;
  };
  // k is the row count divided by 16, and the step is 182 / (k modulo 256), rounded down: k 11
  // gives 16, and k 183 gives 0 because the span is smaller than k. A remainder of 0 must give
  // step 0 and must not reach the division.
  constexpr Case cases[] = {
      {1, 182},   {2, 91},  {11, 16},
      {182, 1},   {183, 0}, {0, 0},  // fewer than 16 rows: no growth, no division
      {256, 0},                      // the modulo makes it 0 too
      {257, 182},                    // and wraps to 1
  };
  for (const Case& c : cases) {
    const ProgressBar bar = StartProgress(c.k);
    EXPECT_EQ(bar.step, c.step) << "k " << c.k;
    EXPECT_EQ(bar.width, 1) << "k " << c.k;
  }
}

TEST_F(WorkImageTest, BarGrowsAfterEverySixteenthRowInTheMainWindowWhateverFrameIsCurrent) {
  Fill(s, 30, 378, 200, 20, 12);  // the status field, so colour 0 shows
  OpenDialogFrame(s, 104, 0, 288, 282);
  // The bar begins 1 pixel wide and grows when the count of rows left is a multiple of 16. With 40
  // rows that happens at 32 and 16, so the width goes 1, 92, 183.
  ProgressBar bar = StartProgress(40 / 16);  // k 2, step 91
  for (int left = 40; left > 32; --left) ProgressRow(s, bar, left);
  EXPECT_EQ(At(40, 383), 12) << "nothing before the count reaches 32";
  ProgressRow(s, bar, 32);
  EXPECT_EQ(bar.width, 92);
  EXPECT_EQ(At(40, 383), 0);
  EXPECT_EQ(At(40 + 91, 394), 0);
  EXPECT_EQ(At(40 + 92, 383), 12);
  EXPECT_EQ(At(40, 395), 12) << "12 rows high";
  EXPECT_EQ(At(104 + 36 + 91, 383), 12) << "not drawn relative to the dialog";
  // The count stops at 1 here because 0 is also a multiple of 16 and is not part of what this test
  // feeds in.
  for (int left = 31; left > 0; --left) ProgressRow(s, bar, left);
  EXPECT_EQ(bar.width, 183) << "one more step at 16, none after it";
  EXPECT_EQ(At(40 + 182, 383), 0);
  EXPECT_EQ(At(40 + 183, 383), 12);
}

TEST_F(WorkImageTest, WrappedKStopsTheBarAtTheFieldsEdge) {
  UseMainFrame(s);
  Fill(s, 30, 380, 220, 18, 12);
  ProgressBar bar = StartProgress(257);  // a picture of 4112 or more rows
  // With step 182 the first call makes the width 183 and the second would make it 365, so from
  // then on the limit of 184 has to hold.
  for (int i = 0; i < 5; ++i) ProgressStep(s, bar);
  EXPECT_EQ(bar.width, 184);
  EXPECT_EQ(At(4 + 36 + 183, 383), 0);
  EXPECT_EQ(At(4 + 36 + 184, 383), 12) << "the bar stays inside its 184 pixels";
  // Clearing covers the full 184 pixels whatever width the bar reached, so a refused picture
  // leaves no remnant in the status field.
  EndProgress(s);
  for (int x = 36; x < 36 + 184; ++x) ASSERT_EQ(At(4 + x, 388), 12) << x;
}

// --- NewImage --------------------------------------------------------------

TEST_F(WorkImageTest, RowsWrittenTogetherEqualRowsWrittenOneByOne) {
  // 999 pixels: 40 rows run past one piece of 32 KB, 16 rows stop short of it.
  struct Case {
    uint16_t width;
    int rows;
  };
  // A row of 999 pixels is 1998 bytes: 16 rows are 31968 bytes, just under 32768, and 40 rows are
  // 79920, which needs more than one piece. The last case is close to two million bytes, and the
  // 5-pixel one fits many times over.
  constexpr Case cases[] = {{5, 3}, {999, 40}, {999, 16}, {999, 999}};
  for (const Case& c : cases) {
    const Bytes rows = Rows(c.width, c.rows, 7);
    Choose("A.BMP");
    NewImage image;
    ASSERT_EQ(BeginNewImage(s, image, c.width, static_cast<uint16_t>(c.rows)), Refusal::kNone);
    WriteImageRows(s, image, rows.data(), c.rows);
    ASSERT_EQ(CommitNewImage(s, image), Refusal::kNone);
    EXPECT_EQ(WorkBytes(kWorkImageFile), rows) << c.width << " x " << c.rows;
  }
}

TEST_F(WorkImageTest, CommittedRowsReplaceTheWorkImageAndTheIncomingFileGoes) {
  GivePicture(4, 3, 1);
  Choose("NEW.BMP");
  NewImage image;
  ASSERT_EQ(BeginNewImage(s, image, 5, 2), Refusal::kNone);
  const Bytes rows = Rows(5, 3, 90);  // one row past the height, as a JPEG writes
  for (int r = 0; r < 3; ++r) WriteImageRow(s, image, rows.data() + 10 * r);
  EXPECT_EQ(s.image.width, 4) << "nothing changes before the commit";
  EXPECT_EQ(WorkBytes(kWorkImageFile), Rows(4, 3, 1));
  ASSERT_EQ(CommitNewImage(s, image), Refusal::kNone);
  // The commit does not trim the file to the announced height: all 30 bytes stay although the
  // height is 2. Whoever reads the work image must go by the height and not by the file's length.
  EXPECT_EQ(WorkBytes(kWorkImageFile), rows);
  EXPECT_EQ(s.image.width, 5);
  EXPECT_EQ(s.image.height, 2);
  EXPECT_EQ(s.image.rowLength, 10);
  EXPECT_EQ(s.image.previousWidth, 31) << "the caller records the previous size";
  EXPECT_TRUE(FileChosen());
  EXPECT_FALSE(dos.Exists(s.workFiles[kIncomingFile]));
  EXPECT_FALSE(dos.Exists(s.workFiles[kSwapFile]));
  EXPECT_EQ(dos.OpenHandles(), 0);
  EXPECT_TRUE(m.presses.empty()) << "no message";
}

// What a refusal must leave: the picture, its sizes and nothing else.
void ExpectPictureKept(const State& s, const files::FillingDos& dos) {
  // These values are the ones GivePicture(4, 3, 1) sets up, so a test has to start with exactly
  // that call before it can use this check.
  EXPECT_EQ(dos.FileBytes(s.workFiles[kWorkImageFile]), Rows(4, 3, 1));
  EXPECT_EQ(s.image.width, 4);
  EXPECT_EQ(s.image.height, 3);
  EXPECT_EQ(s.image.rowLength, 8);
  EXPECT_EQ(s.image.previousWidth, 31);
  EXPECT_EQ(s.image.previousHeight, 17);
  EXPECT_FALSE(dos.Exists(s.workFiles[kIncomingFile]));
  EXPECT_EQ(dos.OpenHandles(), 0);
}

TEST_F(WorkImageTest, FullWorkDriveRefusesTheWholePictureAndSaysSo) {
  struct Case {
    const char* what;
    long room;
  };
  // A row is 10 bytes and the picture 30. Room for 7 cuts the first row, and room for 29 loses
  // just the last byte, which must be refused like the rest.
  constexpr Case cases[] = {
      {"nothing fits", 0},
      {"the first row falls short", 7},
      {"the last row falls short", 29},
  };
  // Something on the screen for the box to cover.
  for (int p = 0; p < kPlaneCount; ++p)
    for (int i = 0; i < kPlaneSize; ++i)
      m.Plane(0, p)[i] = static_cast<uint8_t>(i * 37 + p * 71 + (i >> 9));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GivePicture(4, 3, 1);
    Choose("NEW.BMP");
    // ShownBox looks at the last recorded press, so one left from the previous round would pass
    // for this round's box.
    m.presses.clear();
    // The whole work drive: the box's screen save falls short as well.
    dos.Limit("A:\\", c.room);
    QueueDismiss();
    NewImage image;
    // Starting succeeds even with no room at all. A short write is remembered in the NewImage and
    // comes out at the commit, so the row loop needs no check of its own.
    ASSERT_EQ(BeginNewImage(s, image, 5, 3), Refusal::kNone);
    const Bytes rows = Rows(5, 3, 90);
    for (int r = 0; r < 3; ++r) WriteImageRow(s, image, rows.data() + 10 * r);
    EndProgress(s);  // as the refusal leaves the bar, which the box does not cover
    const test::Screen before = m.Snap();
    const Refusal refusal = CommitNewImage(s, image);
    EXPECT_EQ(refusal, Refusal::kWorkDriveFull);
    ShowRefusal(s, refusal);
    ExpectPictureKept(s, dos);
    // ExpectedBox draws its reference over the screen as it is at this point, so the comparison
    // depends on the box having been taken down and the background restored.
    EXPECT_EQ(ShownBox(), ExpectedBox(kWorkDriveFull));
    EXPECT_TRUE(m.Snap() == before) << "the screen after OK is the screen before the box";
    EXPECT_FALSE(dos.Exists(s.workFiles[kMessageSaveFile]));
    dos.limiting = false;
  }
}

// The whole file written, then the host cannot put it in place: the old
// picture must still answer to the work image's name.
TEST_F(WorkImageTest, CommitThatCannotReplaceKeepsTheOldPictureInItsPlace) {
  for (const WorkFile destination : {kWorkImageFile, kPreviousImageFile}) {
    SCOPED_TRACE(destination);
    GivePicture(4, 3, 1);
    dos.PutFile(s.workFiles[kPreviousImageFile], Rows(2, 2, 50));
    Choose("NEW.BMP");
    m.presses.clear();
    // Writing still works, so the failure falls on the last step of the commit, after the rows are
    // complete. The refusal is the same one as for a full drive.
    dos.refuseReplace = true;
    QueueDismiss();
    NewImage image;
    // With kPreviousImageFile as the destination the new rows would take the previous picture's
    // place. Both work files are checked in both rounds, so a failure must not touch the one that
    // was not the target either.
    ASSERT_EQ(BeginNewImage(s, image, 5, 3, destination), Refusal::kNone);
    const Bytes rows = Rows(5, 3, 90);
    WriteImageRows(s, image, rows.data(), 3);
    const Refusal refusal = CommitNewImage(s, image);
    EXPECT_EQ(refusal, Refusal::kWorkDriveFull);
    ShowRefusal(s, refusal);
    dos.refuseReplace = false;
    ExpectPictureKept(s, dos);
    EXPECT_EQ(WorkBytes(kPreviousImageFile), Rows(2, 2, 50));
    EXPECT_EQ(ShownBox(), ExpectedBox(kWorkDriveFull));
  }
}

TEST_F(WorkImageTest, WorkDriveThatCannotTakeTheFileRefusesAtTheStart) {
  GivePicture(4, 3, 1);
  Choose("NEW.BMP");
  // The picture has to be in place before the drive goes away, and the drive comes back further
  // down before its files are checked.
  dos.SetDrive('A', test::MemoryDos::DriveState::kNotReady, DriveKind::kRemovable);
  QueueDismiss();
  NewImage image;
  const Refusal refusal = BeginNewImage(s, image, 5, 3);
  EXPECT_EQ(refusal, Refusal::kWorkDriveFull);
  ShowRefusal(s, refusal);
  EXPECT_EQ(ShownBox(), ExpectedBox(kWorkDriveFull));
  const Bytes row = Rows(5, 1, 0);
  // After a refused start the row must be ignored and the commit must refuse again. Neither call
  // opens a box of its own, which is why one press is recorded in total.
  WriteImageRow(s, image, row.data());  // a careless caller goes on
  EXPECT_TRUE(Refused(CommitNewImage(s, image)));
  EXPECT_EQ(m.presses.size(), 1u) << "said once";
  dos.SetDrive('A', test::MemoryDos::DriveState::kReady, DriveKind::kRemovable);
  ExpectPictureKept(s, dos);
}

TEST_F(WorkImageTest, AbandonedRowsLeaveThePictureWithoutAWord) {
  GivePicture(4, 3, 1);
  Choose("NEW.BMP");
  NewImage image;
  ASSERT_EQ(BeginNewImage(s, image, 5, 3), Refusal::kNone);
  const Bytes rows = Rows(5, 1, 90);
  WriteImageRow(s, image, rows.data());
  // Abandoning closes and removes the incoming file without a Refusal, so nothing is shown and no
  // click needs to be queued.
  AbandonNewImage(s, image);
  ExpectPictureKept(s, dos);
  EXPECT_TRUE(m.presses.empty());
}

// --- ZPX -------------------------------------------------------------------

Bytes Header(int width, int height) {
  return files::ZpxAsWritten(static_cast<uint16_t>(width), static_cast<uint16_t>(height), {});
}

TEST_F(WorkImageTest, WriteZpxGivesTheHeaderAndTheRowsAsStored) {
  struct Case {
    int width, height;
    uint8_t high, low;
  };
  // The widths are chosen to expose swapped bytes: 999 is 0x03E7, and 256 is 0x0100, which would
  // read as 1 the wrong way round.
  constexpr Case cases[] = {{999, 2, 0x03, 0xE7}, {3, 40, 0x00, 0x03}, {256, 1, 0x01, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    GivePicture(c.width, c.height, c.width);
    Choose("CAT.ZPX");
    WriteZpx(s);
    const Bytes file = dos.FileBytes("C:\\CAT.ZPX");
    // The 29 bytes are 4 of magic, 1 field count and 3 fields of 8 bytes. This puts the width at
    // offsets 6 and 7 and the height at 14 and 15.
    ASSERT_EQ(file.size(), 29u + 2u * c.width * c.height);
    EXPECT_EQ(file[6], c.high);
    EXPECT_EQ(file[7], c.low);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 29), Header(c.width, c.height));
    EXPECT_EQ(Bytes(file.begin() + 29, file.end()), Rows(c.width, c.height, c.width));
    EXPECT_EQ(dos.OpenHandles(), 0);
  }
}

TEST_F(WorkImageTest, ZpxWrittenAndReadBackIsTheSameWorkImage) {
  // 33 rows of 1998 bytes make 65934 bytes, just past 65536, so a 16-bit count of the file's data
  // would wrap here.
  GivePicture(999, 33, 5);
  Choose("ROUND.ZPX");
  WriteZpx(s);
  const Bytes original = WorkBytes(kWorkImageFile);
  // A different picture is put in between, so the check after reading cannot pass on what the save
  // left in the work image.
  GivePicture(4, 3, 1);
  Choose("ROUND.ZPX");
  EXPECT_EQ(ReadChosenFile(s, ReadZpx), Refusal::kNone);
  EXPECT_TRUE(FileChosen());
  EXPECT_EQ(s.image.width, 999);
  EXPECT_EQ(s.image.height, 33);
  EXPECT_EQ(s.image.rowLength, 1998);
  EXPECT_EQ(WorkBytes(kWorkImageFile), original);
  EXPECT_EQ(dos.OpenHandles(), 0);
  EXPECT_FALSE(dos.Exists(s.workFiles[kIncomingFile]));
  EXPECT_EQ(m.Pixel(4 + 36, 383), 12) << "the bar's area is cleared to the status colour";
}

TEST_F(WorkImageTest, ZpxHeadersThatLoad) {
  struct Case {
    const char* what;
    const char* magic;
    std::vector<files::ZpxField> fields;
    int width, height;
  };
  // Rows begin after 5 + 8 * fields bytes: 21 for two fields, 29 for three and 45 for five. A
  // reader that assumed the 29 bytes of a written file would take header bytes as pixels or skip
  // the first rows.
  const Case cases[] = {
      {"as written", "ZPX ", {{'X', 3}, {'Y', 2}, {'A', 0}}, 3, 2},
      {"five fields in another order",
       "ZPX ",
       {{'A', 0x0300}, {'N', 0x0100}, {'Y', 2}, {'Q', 0x4142}, {'X', 3}},
       3,
       2},
      {"the last X and Y win", "ZPX ", {{'X', 7}, {'Y', 9}, {'X', 3}, {'Y', 2}}, 3, 2},
      {"only two letters of the magic count", "ZP\x01\xFF", {{'Y', 2}, {'X', 3}}, 3, 2},
      {"a lower-case tag is another tag", "ZPX ", {{'X', 3}, {'Y', 2}, {'x', 5}}, 3, 2},
      {"the widest there is", "ZPX ", {{'X', 999}, {'Y', 2}}, 999, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GivePicture(4, 3, 1);
    const Bytes rows = Rows(c.width, c.height, 40);
    Bytes extra = rows;
    extra.push_back(0xEE);  // bytes past the rows are not read
    dos.PutFile("C:\\IN.ZPX", MakeZpx(c.magic, c.fields, extra));
    Choose("IN.ZPX");
    EXPECT_EQ(ReadChosenFile(s, ReadZpx), Refusal::kNone);
    EXPECT_TRUE(FileChosen());
    EXPECT_EQ(s.image.width, c.width);
    EXPECT_EQ(s.image.height, c.height);
    EXPECT_EQ(s.image.rowLength, 2 * c.width);
    EXPECT_EQ(WorkBytes(kWorkImageFile), rows);
    EXPECT_TRUE(m.presses.empty()) << "no message";
  }
}

TEST_F(WorkImageTest, ZpxRefusalsChangeNothingOfThePicture) {
  using enum Refusal;
  struct Case {
    const char* what;
    Bytes file;
    Refusal reason;
    const TextList* message;
  };
  const Bytes row = Rows(3, 2, 40);
  // The last value of a field counts, so a later X of 0 spoils a good earlier one. 999 loads and
  // 1000 does not, with a message of its own. A file that ends inside the header is refused,
  // whereas one that ends inside the rows still loads.
  const Case cases[] = {
      {"magic ZX", MakeZpx("ZXX ", {{'X', 3}, {'Y', 2}}, row), kZpxHeader, &kZpxFormatError},
      {"magic zp", MakeZpx("zpx ", {{'X', 3}, {'Y', 2}}, row), kZpxHeader, &kZpxFormatError},
      {"no X field", MakeZpx("ZPX ", {{'Y', 2}, {'A', 0}}, row), kZpxHeader, &kZpxFormatError},
      {"no Y field", MakeZpx("ZPX ", {{'X', 3}, {'A', 0}}, row), kZpxHeader, &kZpxFormatError},
      {"no fields at all", MakeZpx("ZPX ", {}, row), kZpxHeader, &kZpxFormatError},
      {"width 0", MakeZpx("ZPX ", {{'X', 0}, {'Y', 2}}, row), kZpxHeader, &kZpxFormatError},
      {"height 0", MakeZpx("ZPX ", {{'X', 3}, {'Y', 0}}, row), kZpxHeader, &kZpxFormatError},
      {"a later X of 0", MakeZpx("ZPX ", {{'X', 3}, {'Y', 2}, {'X', 0}}, row), kZpxHeader,
       &kZpxFormatError},
      {"width 1000", MakeZpx("ZPX ", {{'X', 1000}, {'Y', 2}}, row), kTooWide, &kWidthMessage},
      {"width 65535", MakeZpx("ZPX ", {{'X', 0xFFFF}, {'Y', 1}}, row), kTooWide, &kWidthMessage},
      {"a field cut short before Y",
       Bytes{'Z', 'P', 'X', ' ', 2, 'X', 0, 3, ' ', ' ', ' ', ' ', ' ', 'Y', 0}, kZpxHeader,
       &kZpxFormatError},
      {"three bytes", Bytes{'Z', 'P', 'X'}, kZpxHeader, &kZpxFormatError},
      {"empty", Bytes{}, kZpxHeader, &kZpxFormatError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GivePicture(4, 3, 1);
    m.presses.clear();
    dos.PutFile("C:\\BAD.ZPX", c.file);
    Choose("BAD.ZPX");
    QueueDismiss();
    // ReadChosenFile shows the message itself as well as returning the reason, so ShowRefusal is
    // not called here.
    EXPECT_EQ(ReadChosenFile(s, ReadZpx), c.reason);
    ExpectPictureKept(s, dos);
    EXPECT_EQ(ShownBox(), ExpectedBox(*c.message));
  }
}

// Each short read leaves the row buffer as it was, so the rest of a cut
// row and every row after it repeat what was last read.
TEST_F(WorkImageTest, ShortZpxRepeatsTheDataLastRead) {
  GivePicture(4, 3, 1);
  const Bytes rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};  // two rows of 4 and two bytes
  dos.PutFile("C:\\CUT.ZPX", MakeZpx("ZPX ", {{'X', 2}, {'Y', 5}}, rows));
  Choose("CUT.ZPX");
  EXPECT_EQ(ReadChosenFile(s, ReadZpx), Refusal::kNone);
  // A row is 4 bytes. The third read brings 9 and 10 and leaves 7 and 8 from the row before,
  // giving 9 10 7 8. The last two reads bring nothing, so that row is written twice more.
  const Bytes expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 7, 8, 9, 10, 7, 8, 9, 10, 7, 8};
  EXPECT_EQ(WorkBytes(kWorkImageFile), expected);
  EXPECT_EQ(s.image.height, 5);
  EXPECT_TRUE(FileChosen());
}

TEST_F(WorkImageTest, ZpxThatDoesNotFitOnTheWorkDriveKeepsThePicture) {
  GivePicture(4, 3, 1);
  dos.PutFile("C:\\BIG.ZPX", MakeZpx("ZPX ", {{'X', 5}, {'Y', 3}}, Rows(5, 3, 9)));
  Choose("BIG.ZPX");
  // The limit is on the incoming file alone: 25 of its 30 bytes fit, so the last row is cut in
  // half while the other work files can still be written.
  dos.Limit(s.workFiles[kIncomingFile], 25);
  QueueDismiss();
  EXPECT_EQ(ReadChosenFile(s, ReadZpx), Refusal::kWorkDriveFull);
  ExpectPictureKept(s, dos);
  EXPECT_EQ(ShownBox(), ExpectedBox(kWorkDriveFull));
}

TEST_F(WorkImageTest, SaveReplacesAnOlderFileWhole) {
  // The old file is far longer than the 41 bytes of the new one, so writing over it in place
  // without cutting it would leave a tail of 0xAB.
  dos.PutFile("C:\\CAT.ZPX", Bytes(5000, 0xAB));
  GivePicture(3, 2, 7);
  Choose("CAT     .ZPX");  // the list's padded form
  WriteZpx(s);
  Bytes expected = Header(3, 2);
  const Bytes rows = Rows(3, 2, 7);
  expected.insert(expected.end(), rows.begin(), rows.end());
  EXPECT_EQ(dos.FileBytes("C:\\CAT.ZPX"), expected);
  EXPECT_FALSE(SpareLeft());
}

// An earlier save's spare that cannot be opened just now is still taken:
// the save goes to the next spare name and leaves that picture alone.
TEST_F(WorkImageTest, SaveLeavesAnEarlierSparePictureAlone) {
  const Bytes earlier(40, 0x3C);
  dos.PutFile("C:\\LMRSAVE0.TMP", earlier);
  // A test for a free name that tries to open the file would fail here and take the name as
  // unused, and the save would then destroy the earlier picture.
  dos.unopenable.insert("LMRSAVE0.TMP");  // as the save names it, beside CAT.ZPX
  GivePicture(3, 2, 7);
  Choose("CAT.ZPX");
  WriteZpx(s);
  dos.unopenable.clear();
  EXPECT_EQ(dos.FileBytes("C:\\LMRSAVE0.TMP"), earlier);
  EXPECT_EQ(dos.FileBytes("C:\\CAT.ZPX").size(), 29u + 12u);
  // The spare that was used has been renamed to CAT.ZPX, so it must be gone. SpareLeft would not
  // do here, because LMRSAVE0.TMP is meant to stay.
  EXPECT_FALSE(dos.Exists("C:\\LMRSAVE1.TMP"));
}

TEST_F(WorkImageTest, SaveGoesIntoTheTypedDirectory) {
  dos.AddDirectory("C:\\SUB");
  GivePicture(3, 2, 7);
  Choose("SUB\\CAT.ZPX");
  WriteZpx(s);
  EXPECT_EQ(dos.FileBytes("C:\\SUB\\CAT.ZPX").size(), 29u + 12u);
  EXPECT_FALSE(SpareLeft());
}

TEST_F(WorkImageTest, SaveThatDoesNotFitKeepsTheOldFileAndSaysSo) {
  struct Case {
    const char* what;
    long room;
  };
  // The whole file is 29 + 12 = 41 bytes. Room for 10 fails inside the header, and room for 40
  // fails on the very last byte, when nearly everything has been written.
  constexpr Case cases[] = {{"not even the header", 10}, {"all but the last byte", 29 + 12 - 1}};
  const Bytes old(77, 0x5A);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dos.PutFile("C:\\CAT.ZPX", old);
    GivePicture(3, 2, 7);
    m.presses.clear();
    Choose("CAT.ZPX");
    dos.Limit("", c.room);  // names without a drive: the user's side
    QueueDismiss();
    WriteZpx(s);
    dos.limiting = false;
    // The old file survives because the new one is built under a spare name and takes over the
    // real name once it is complete.
    EXPECT_EQ(dos.FileBytes("C:\\CAT.ZPX"), old);
    EXPECT_FALSE(SpareLeft()) << "no partial file left";
    EXPECT_EQ(dos.OpenHandles(), 0);
    EXPECT_EQ(ShownBox(), ExpectedBox(kCannotSave));
  }
}

TEST_F(WorkImageTest, SaveToADriveThatIsNotReadySaysSo) {
  dos.SetDrive('D', test::MemoryDos::DriveState::kNotReady);
  // Stands in for the program's critical error handler. The lambda captures nothing, so the State
  // reaches it through the context pointer that is registered with it.
  dos.SetCriticalVector({[](void* c) { static_cast<State*>(c)->criticalError = 1; }, &s});
  GivePicture(3, 2, 7);
  Choose("D:CAT.ZPX");
  QueueDismiss();
  WriteZpx(s);
  EXPECT_EQ(ShownBox(), ExpectedBox(kCannotSave));
  // The save has already shown its message, so it must clear the flag the handler set, or a later
  // check of the flag would report the same failure again.
  EXPECT_EQ(s.criticalError, 0) << "already told";
  EXPECT_EQ(dos.OpenHandles(), 0);
}

// --- SwapImages ------------------------------------------------------------

TEST_F(WorkImageTest, TwoSwapsReturnTheSizesAndTheFiles) {
  GivePicture(4, 3, 1);
  dos.PutFile(s.workFiles[kPreviousImageFile], Rows(2, 5, 60));
  // GivePicture sets a previous size of 31 x 17 that fits no file, so the real 2 x 5 has to be
  // entered before the swap.
  s.image.previousWidth = 2;
  s.image.previousHeight = 5;

  SwapImages(s);
  EXPECT_EQ(WorkBytes(kWorkImageFile), Rows(2, 5, 60));
  EXPECT_EQ(WorkBytes(kPreviousImageFile), Rows(4, 3, 1));
  EXPECT_EQ(s.image.width, 2);
  EXPECT_EQ(s.image.height, 5);
  // The row length must follow the width that came in, 2 * 2 = 4. If the old 8 stayed, later reads
  // would take two rows as one.
  EXPECT_EQ(s.image.rowLength, 4);
  EXPECT_EQ(s.image.previousWidth, 4);
  EXPECT_EQ(s.image.previousHeight, 3);

  // The second swap must undo the first completely. The two files differ in length, 24 and 20
  // bytes, so a mix of them would show.
  SwapImages(s);
  EXPECT_EQ(WorkBytes(kWorkImageFile), Rows(4, 3, 1));
  EXPECT_EQ(WorkBytes(kPreviousImageFile), Rows(2, 5, 60));
  EXPECT_EQ(s.image.width, 4);
  EXPECT_EQ(s.image.height, 3);
  EXPECT_EQ(s.image.rowLength, 8);
  EXPECT_EQ(s.image.previousWidth, 2);
  EXPECT_EQ(s.image.previousHeight, 5);
  EXPECT_FALSE(dos.Exists(s.workFiles[kSwapFile]));
  EXPECT_EQ(dos.OpenHandles(), 0);
}

TEST_F(WorkImageTest, LeftoverTransientFileDoesNotScrambleTheSwap) {
  GivePicture(4, 3, 1);
  dos.PutFile(s.workFiles[kPreviousImageFile], Rows(2, 5, 60));
  // These nine bytes belong to neither picture, so they would be noticed if the swap took the
  // leftover for one of the two images.
  dos.PutFile(s.workFiles[kSwapFile], Bytes(9, 0xCC));
  s.image.previousWidth = 2;
  s.image.previousHeight = 5;
  SwapImages(s);
  EXPECT_EQ(WorkBytes(kWorkImageFile), Rows(2, 5, 60));
  EXPECT_EQ(WorkBytes(kPreviousImageFile), Rows(4, 3, 1));
  EXPECT_FALSE(dos.Exists(s.workFiles[kSwapFile]));
}

}  // namespace
}  // namespace lmr
