/*
 * Runs Open, Save and SaveAs against an emulated drive and a scripted user, and checks how
 * ReaderFor picks a reader from a file name. Each dialog test queues its clicks and keys first and
 * only then makes the call, because the dialog takes its input from that queue while the call
 * runs. The results are read from the work image, the sizes in the shared state, the files on
 * drive C, and the last message box. The fixture starts each test with the same 4 by 3 picture, so
 * a refused or cancelled action can be recognised by that picture still being there.
 */
#include "files/open_save.h"

#include <gtest/gtest.h>

#include "files/bmp.h"
#include "files/jpeg/jpeg.h"
#include "files/messages.h"
#include "files/tiff.h"
#include "files/work_image.h"
#include "tests/files/work_image_fixture.h"

namespace lmr {
namespace {

using test::files::Bytes;
using test::files::MakeZpx;
using test::files::Rows;
namespace files = test::files;

TEST(ReaderFor, TakesTheThreeBytesAfterTheFirstFullStopAsTheyAre) {
  struct Case {
    const char* name;
    Reader reader;
  };
  // The padded and over-long names show that only the three characters after the full stop count:
  // "CAT.TIFF" is looked up as "TIF", while "CAT.JPEG" gives "JPE", which has no reader.
  const Case cases[] = {
      {"CAT.BMP", ReadBmp},
      {"CAT     .BMP", ReadBmp},
      {"CAT.BMPX", ReadBmp},
      {"CAT.TIF", ReadTiff},
      {"CAT.TIFF", ReadTiff},
      {"CAT.JIF", ReadJpeg},
      {"CAT.JPG", ReadJpeg},
      {"CAT.ZPX", ReadZpx},
      {"SUB\\CAT.ZPX", ReadZpx},
      {"CAT.ZPX.BMP", ReadZpx},  // the first full stop decides
      {"cat.bmp", nullptr},      // no case folding
      {"CAT.Bmp", nullptr},
      {"CAT", nullptr},
      {"CAT.", nullptr},
      {"CAT.BM", nullptr},
      {"", nullptr},
      {"CAT.JPEG", nullptr},
      {"..\\CAT.BMP", nullptr},  // the directory's full stop comes first
      {"CAT.GIF", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(ReaderFor(c.name), c.reader) << c.name;
}

// The file dialog of the real program, driven as a user would: it opens
// at screen (154, 50); its name field, first file row, OK and Cancel are
// clicked at the points below.
class OpenSaveTest : public files::WorkImageFixture {
 protected:
  // Clicks the name field at 304, 90, types the name and ends it with a carriage return, which
  // accepts the dialog without a click on OK. One press is therefore recorded for the dialog.
  void TypeInDialog(const std::string& name) {
    QueueClick(154 + 150, 50 + 40);
    QueueKeys(name + "\r");
  }
  void PickFirstFileAndOk() {
    QueueClick(154 + 60, 50 + 120);
    QueueClick(154 + 90, 50 + 262);
  }
  void Cancel() { QueueClick(154 + 200, 50 + 262); }

  // The picture GivePicture made, with its sizes and its colour table.
  void ExpectPictureKept() {
    // The previous size, 31 by 17, differs from the picture's own 4 by 3, so an Open that recorded
    // a size despite failing would be noticed. Assign Open's result to opened before calling this.
    EXPECT_EQ(WorkBytes(kWorkImageFile), Rows(4, 3, 1));
    EXPECT_EQ(s.image.width, 4);
    EXPECT_EQ(s.image.height, 3);
    EXPECT_EQ(s.image.previousWidth, 31);
    EXPECT_EQ(s.image.previousHeight, 17);
    EXPECT_TRUE(s.colour.built);
    EXPECT_FALSE(opened);
  }
  void SetUp() override {
    GivePicture(4, 3, 1);
    // Set so that a failed Open that dropped the colour table would show up in ExpectPictureKept.
    s.colour.built = true;
  }
  bool opened = false;  // the last Open's
};

TEST_F(OpenSaveTest, OpenLoadsATypedZpxAndRecordsItsSizeAsThePrevious) {
  dos.PutFile("C:\\CAT.ZPX", MakeZpx("ZPX ", {{'X', 5}, {'Y', 3}, {'A', 0}}, Rows(5, 3, 80)));
  TypeInDialog("CAT.ZPX");
  opened = Open(s);
  EXPECT_TRUE(opened) << "the File menu runs Reset view on it";
  EXPECT_EQ(WorkBytes(kWorkImageFile), Rows(5, 3, 80));
  EXPECT_EQ(s.image.width, 5);
  EXPECT_EQ(s.image.height, 3);
  EXPECT_EQ(s.image.previousWidth, 5);
  EXPECT_EQ(s.image.previousHeight, 3);
  EXPECT_EQ(s.frame, &s.mainFrame);
  EXPECT_EQ(dos.OpenHandles(), 0);
}

TEST_F(OpenSaveTest, OpenTakesTheListsPaddedName) {
  // The only file put on the drive, so the first row of the list must be this one. The list pads
  // the name to eight characters, and Open has to find DOG.ZPX from that padded form.
  dos.PutFile("C:\\DOG.ZPX", MakeZpx("ZPX ", {{'X', 2}, {'Y', 6}}, Rows(2, 6, 20)));
  PickFirstFileAndOk();
  opened = Open(s);
  EXPECT_STREQ(s.image.chosenFileName, "DOG     .ZPX");
  EXPECT_TRUE(opened);
  EXPECT_EQ(WorkBytes(kWorkImageFile), Rows(2, 6, 20));
  EXPECT_EQ(s.image.previousWidth, 2);
  EXPECT_EQ(s.image.previousHeight, 6);
}

TEST_F(OpenSaveTest, OpenRefusesNamesOutsideTheTableEvenWhenTheFileExists) {
  struct Case {
    const char* typed;
    const char* file;
  };
  constexpr Case cases[] = {
      {"cat.bmp", "C:\\SUB\\CAT.BMP"},  // lower case: "bmp" is no entry
      {"CAT", "C:\\SUB\\CAT"},
      {"..\\CAT.BMP", "C:\\CAT.BMP"},  // the extension is ".\C"
      {"CAT.GIF", "C:\\SUB\\CAT.GIF"},
  };
  dos.AddDirectory("C:\\SUB");
  // With SUB as the current directory, "..\CAT.BMP" names C:\CAT.BMP, so that case also points at
  // a file that exists.
  ASSERT_TRUE(dos.ChangeDirectory("C:\\SUB"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    dos.PutFile(c.file, MakeZpx("ZPX ", {{'X', 5}, {'Y', 3}}, Rows(5, 3, 80)));
    // Presses add up across passes; clearing them makes the count of two below belong to this case
    // alone.
    m.presses.clear();
    TypeInDialog(c.typed);
    QueueDismiss();
    opened = Open(s);
    ExpectPictureKept();
    EXPECT_EQ(m.presses.size(), 2u) << "the dialog's click and the message's";
    EXPECT_EQ(ShownBox(), ExpectedBox(kExtensionMessage));
  }
}

TEST_F(OpenSaveTest, OpenHandsALongerExtensionToTheReaderOfItsFirstThreeLetters) {
  dos.PutFile("C:\\CAT.BMPX", std::string("XX not a bit map"));
  TypeInDialog("CAT.BMPX");
  QueueDismiss();
  opened = Open(s);
  ExpectPictureKept();
  EXPECT_EQ(ShownBox(), ExpectedBox(kBitMapFormatError)) << "the BMP reader refused it";
}

TEST_F(OpenSaveTest, RefusedZpxKeepsThePictureItsPreviousSizeAndItsColours) {
  // The header has no X entry, so the width is absent although the rows are there.
  dos.PutFile("C:\\BAD.ZPX", MakeZpx("ZPX ", {{'Y', 3}}, Rows(5, 3, 80)));
  TypeInDialog("BAD.ZPX");
  QueueDismiss();
  opened = Open(s);
  ExpectPictureKept();
  EXPECT_EQ(ShownBox(), ExpectedBox(kZpxFormatError));
}

TEST_F(OpenSaveTest, CancelledOpenChangesNothing) {
  dos.PutFile("C:\\CAT.ZPX", MakeZpx("ZPX ", {{'X', 5}, {'Y', 3}}, Rows(5, 3, 80)));
  Cancel();
  opened = Open(s);
  ExpectPictureKept();
  EXPECT_EQ(m.presses.size(), 1u) << "no message after a Cancel";
}

// The bytes a save of a Rows picture should produce; with 4, 3, 1 it is the picture SetUp makes.
Bytes ZpxOf(int width, int height, int seed) {
  return files::ZpxAsWritten(static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                             Rows(width, height, seed));
}

TEST_F(OpenSaveTest, SaveWritesAZpxNameWithoutAsking) {
  constexpr const char* names[] = {"CAT.ZPX", "CAT     .ZPX"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // Both spellings write C:\CAT.ZPX, so the file from the first pass must go or it would satisfy
    // the second pass's check.
    dos.Delete("C:\\CAT.ZPX");
    Choose(name);
    Save(s);  // no input queued: a dialog would run out of it
    EXPECT_EQ(dos.FileBytes("C:\\CAT.ZPX"), ZpxOf(4, 3, 1));
    EXPECT_FALSE(FileChosen());
  }
}

TEST_F(OpenSaveTest, SaveOfAnyOtherNameAsksInTheSaveDialog) {
  constexpr const char* names[] = {"", "CAT", "CAT.BMP", "cat.zpx", "CAT.ZP"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    dos.Delete("C:\\NEW.ZPX");
    // Only the name is replaced here; each one fails to give exactly "ZPX" after the full stop,
    // the last for having just two letters.
    std::strcpy(s.image.chosenFileName, name);
    TypeInDialog("NEW.ZPX");  // no such file yet: Open's dialog would refuse it
    Save(s);
    EXPECT_EQ(dos.FileBytes("C:\\NEW.ZPX"), ZpxOf(4, 3, 1));
    EXPECT_STREQ(s.image.chosenFileName, "NEW.ZPX");
    EXPECT_FALSE(FileChosen());
  }
}

TEST_F(OpenSaveTest, SaveAsWritesOnlyZpxNames) {
  struct Case {
    const char* typed;
    bool written;
  };
  // "OUT.ZPXX" is written under its full name, since just the first three letters of the extension
  // are compared.
  constexpr Case cases[] = {
      {"OUT.ZPX", true}, {"OUT.ZPXX", true}, {"OUT", false}, {"out.zpx", false}, {"OUT.BMP", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Empties the root and everything below it on drive C, so a file left by an earlier case can't
    // pass for this one's. A result of 0 from rfind means the name starts with "C:\".
    for (const std::string& name : dos.FileNames())
      if (name.rfind("C:\\", 0) == 0) dos.Delete(name.c_str());
    m.presses.clear();
    TypeInDialog(c.typed);
    // A refused name brings up a message that needs its own click; a written one shows none, hence
    // the single press expected below.
    if (!c.written) QueueDismiss();
    SaveAs(s);
    EXPECT_FALSE(FileChosen());
    if (c.written) {
      EXPECT_EQ(dos.FileBytes(std::string("C:\\") + c.typed), ZpxOf(4, 3, 1));
      EXPECT_EQ(m.presses.size(), 1u);
    } else {
      EXPECT_FALSE(dos.Exists(std::string("C:\\") + c.typed));
      EXPECT_EQ(ShownBox(), ExpectedBox(kSaveAsMessage));
    }
  }
}

TEST_F(OpenSaveTest, CancelledSaveAsWritesNothing) {
  Choose("OLD.BMP");
  Cancel();
  SaveAs(s);
  EXPECT_FALSE(FileChosen());
  // Looks for any file on the drive, whatever its name, as a Cancel must not write under the old
  // name or a new one.
  for (const std::string& name : dos.FileNames()) EXPECT_NE(name.rfind("C:\\", 0), 0u) << name;
}

TEST_F(OpenSaveTest, SaveAfterSaveAsGoesToTheSameNameInTheDialogsDirectory) {
  dos.AddDirectory("C:\\SUB");
  TypeInDialog("OUT.ZPX");
  SaveAs(s);
  ASSERT_TRUE(dos.Exists("C:\\OUT.ZPX"));
  // Removed so that the last check can tell whether Save wrote to the root again.
  dos.Delete("C:\\OUT.ZPX");
  ASSERT_TRUE(dos.ChangeDirectory("C:\\SUB"));  // as a later dialog may leave it
  // No input is queued: Save takes the name SaveAs left behind, which carries no directory, and so
  // writes into the current one, SUB.
  Save(s);
  EXPECT_EQ(dos.FileBytes("C:\\SUB\\OUT.ZPX"), ZpxOf(4, 3, 1));
  EXPECT_FALSE(dos.Exists("C:\\OUT.ZPX"));
}

}  // namespace
}  // namespace lmr
