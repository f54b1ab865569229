/*
 * Feeds ReadBmp stored fixture files, and copies of them with changed header fields or missing
 * bytes, then checks either the pixels left in the work image or the refusal with its messages and
 * the old picture. Tests that go through Read queue a click for each message they expect, so a
 * load without a notice passes 0 and a palette picture passes 1. The failure test builds its own
 * machine, State and DOS instead, because it needs a DOS that stops writing or reading partway
 * through the rows.
 */
#include "files/bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/work_image.h"
#include "tests/files/picture_reader_fixture.h"

namespace lmr {
namespace {

using test::Bytes;
using test::FixtureBytes;
using test::Put32Le;

class BmpReaderTest : public test::PictureReaderTest {
 protected:
  void Read(const Bytes& bytes, int clicks, const std::string& name = "PIC.BMP") {
    Run(ReadBmp, name, bytes, clicks);
  }
};

// Reads a little-endian header field, and at() throws if the field runs past the end. The top byte
// is widened to unsigned before its shift, since a byte of 128 or more shifted by 24 does not fit
// in an int.
uint32_t Le32(const Bytes& b, size_t at) {
  return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 |
         static_cast<uint32_t>(b.at(at + 3)) << 24;
}

// The same picture stored top row first under a negative height.
Bytes TopDown(const Bytes& bottomUp) {
  // The header fields used in these tests sit at fixed offsets: 10 is the start of the pixel data,
  // 14 the info header's size, 18 the width, 22 the height, 28 the bits per pixel and 46 the
  // number of palette entries.
  const uint32_t data = Le32(bottomUp, 10);
  const int32_t height = static_cast<int32_t>(Le32(bottomUp, 22));
  // The stride comes from the file's size, so padding is included: 96 bytes over 6 rows give 16,
  // for 5 pixels of 3 bytes and 1 of padding. The height must be positive here and the file must
  // end with its last row.
  const size_t rowSize = (bottomUp.size() - data) / height;
  Bytes out(bottomUp.begin(), bottomUp.begin() + data);
  for (int row = height - 1; row >= 0; --row) {
    const auto start = bottomUp.begin() + static_cast<long>(data + row * rowSize);
    out.insert(out.end(), start, start + static_cast<long>(rowSize));
  }
  Put32Le(out, 22, static_cast<uint32_t>(-height));
  return out;
}

TEST_F(BmpReaderTest, LoadsEachFileAsThePixelsItWasMadeFrom) {
  struct Case {
    const char* file;
    const char* source;
    // True for the 4-bit and 8-bit files, which show a palette notice before they load.
    bool notice;
  };
  const Case cases[] = {
      {"bmp24_w3.bmp", "src_p3.ppm", false},  // rows of 12 bytes, 3 of them padding
      {"bmp24_w5.bmp", "src_p20.ppm", false},    {"bmp24_p6.bmp", "src_p6.ppm", false},
      {"bmp8_w5.bmp", "src_p20.ppm", true},      // ImageMagick, 256 entries
      {"bmp8_pil.bmp", "src_p20.ppm", true},     // Pillow
      {"bmp4_w5.bmp", "src_p6.ppm", true},       // rows of 4 bytes, 5 pixels
      {"bmp24_v5.bmp", "src_p20.ppm", false},    // 124-byte header
      {"bmp24_core.bmp", "src_p20.ppm", false},  // 12-byte header
      {"bmp4_core.bmp", "src_p6.ppm", true},     // 12-byte header, 3-byte entries
      {"bmp24_w999.bmp", "src_w999.ppm", false},
  };
  for (const Case& c : cases)
    ExpectLoadsAsItsSource(ReadBmp, "PIC.BMP", c.file, c.source, c.notice);
}

TEST_F(BmpReaderTest, ColoursThatRepeatInAPaletteGiveThePairsOfTheFullColourFile) {
  struct Case {
    const char* palette;
    const char* fullColour;
  };
  constexpr Case cases[] = {
      {"bmp8_w5.bmp", "bmp24_w5.bmp"},
      {"bmp8_pil.bmp", "bmp24_w5.bmp"},
      {"bmp4_w5.bmp", "bmp24_p6.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.palette);
    Read(FixtureBytes(c.fullColour), 0);
    // The rows are copied out before the next Read, which replaces the work image they come from.
    // The full-colour file shows no message, the palette one shows its notice.
    const Bytes fullColour = WorkRows();
    Read(FixtureBytes(c.palette), 1);
    EXPECT_EQ(WorkRows(), fullColour);
  }
}

TEST_F(BmpReaderTest, TopDownFileLoadsTheSameRowsAsTheBottomUpOne) {
  const Bytes bottomUp = FixtureBytes("bmp24_w5.bmp");
  Read(TopDown(bottomUp), 0);
  ExpectLoaded(test::ExpectedPairs(test::SourcePixels("src_p20.ppm")), 5, 6);
}

// A palette of only the colours used, the rows right after it, the file
// far shorter than 256 entries would be: not one byte is read past its end.
TEST_F(BmpReaderTest, PaletteOfOnlyTheColoursUsedLoads) {
  const Bytes full = FixtureBytes("bmp8_w5.bmp");
  const uint32_t data = Le32(full, 10);
  const Bytes rows(full.begin() + data, full.end());
  uint8_t used = 0;
  // Finds the highest palette index in use. An 8-bit row of 5 pixels is padded to 8 bytes, so
  // positions 5 to 7 of each row are padding and must not count as indices.
  for (size_t i = 0; i < rows.size(); ++i)
    if (i % 8 < 5) used = std::max(used, rows[i]);
  ASSERT_LT(used, 20);
  // Keeps the 54 header bytes and 20 entries of 4 bytes, 134 bytes in all, so the rows now start
  // at 134. Both the data offset and the entry count have to be patched to agree with that.
  Bytes shortened(full.begin(), full.begin() + 54 + 4 * 20);
  shortened.insert(shortened.end(), rows.begin(), rows.end());
  Put32Le(shortened, 10, 54 + 4 * 20);
  Put32Le(shortened, 46, 20);
  Read(shortened, 1);
  ExpectLoaded(test::ExpectedPairs(test::SourcePixels("src_p20.ppm")), 5, 6);
}

// The last row stored is the top one; only its used bytes must be there.
TEST_F(BmpReaderTest, FileMissingOnlyItsLastPaddingLoads) {
  // Each row has 15 used bytes and 1 of padding, so dropping one byte leaves the pixels whole.
  // Dropping two is refused in the table of refusals below.
  Bytes bytes = FixtureBytes("bmp24_w5.bmp");
  bytes.pop_back();
  Read(bytes, 0);
  ExpectLoaded(test::ExpectedPairs(test::SourcePixels("src_p20.ppm")), 5, 6);
}

Bytes Fixture(const char* name) { return FixtureBytes(name); }
Bytes Cut(const char* name, size_t size) {
  Bytes b = FixtureBytes(name);
  // The size is capped because resize would otherwise lengthen a smaller file with zero bytes.
  b.resize(std::min(size, b.size()));
  return b;
}
Bytes Patched32(const char* name, size_t at, uint32_t value) {
  Bytes b = FixtureBytes(name);
  Put32Le(b, at, value);
  return b;
}

TEST_F(BmpReaderTest, RefusalsShowTheirMessagesInOrderAndKeepThePicture) {
  using enum Refusal;
  struct Case {
    const char* what;
    Bytes bytes;
    Refusal reason;
    std::vector<std::string> shown;
  };
  const std::vector<std::string> format = {"Bit Map Format Error"};
  Bytes badSignature = Fixture("bmp24_w5.bmp");
  badSignature[1] = 'A';
  Bytes twoBits = Fixture("bmp4_w5.bmp");
  // Changes only the low byte of the 16-bit depth field; its high byte is already 0 in a 4-bit
  // file, so the field reads 2.
  twoBits[28] = 2;
  // The sizes let the cases cut from the end: 2 bytes off the 24-bit file take the padding and the
  // last used byte of the top row, and 8 bytes off the 8-bit file take its whole top row.
  const size_t w5Size = Fixture("bmp24_w5.bmp").size();
  const size_t pal8Size = Fixture("bmp8_w5.bmp").size();
  const Case cases[] = {
      {"signature BA", badSignature, kBmpHeader, format},
      {"empty file", {}, kBmpHeader, format},
      {"shorter than the file header", Cut("bmp24_w5.bmp", 17), kBmpHeader, format},
      {"info header cut short", Cut("bmp24_w5.bmp", 40), kBmpHeader, format},
      {"header of 20 bytes", Patched32("bmp24_w5.bmp", 14, 20), kBmpHeader, format},
      {"header beyond the end", Patched32("bmp24_w5.bmp", 14, 5000), kBmpHeader, format},
      {"1 bit", Fixture("bmp1.bmp"), kMonochrome, {"monochrome message"}},
      {"2 bits", twoBits, kBmpShape, format},
      {"run-length 8 bits", Fixture("bmp8_rle.bmp"), kBmpShape, format},
      {"16-bit bit fields", Fixture("bmp16.bmp"), kBmpShape, format},
      {"32 bits", Fixture("bmp32.bmp"), kBmpShape, format},
      {"width 0", Patched32("bmp24_w5.bmp", 18, 0), kBmpShape, format},
      {"negative width", Patched32("bmp24_w5.bmp", 18, static_cast<uint32_t>(-5)), kBmpShape,
       format},
      {"height 0", Patched32("bmp24_w5.bmp", 22, 0), kBmpShape, format},
      {"height beyond a work image's", Patched32("bmp24_w5.bmp", 22, 70000), kBmpShape, format},
      {"palette beyond the end", Cut("bmp8_w5.bmp", 54 + 400), kBmpPalette, format},
      {"pixel data where the palette is", Patched32("bmp8_w5.bmp", 10, 54), kBmpPalette, format},
      {"pixel data two bytes short", Cut("bmp24_w5.bmp", w5Size - 2), kBmpRowsOutside, format},
      {"pixel data beyond the end", Patched32("bmp24_w5.bmp", 10, 100000), kBmpRowsOutside, format},
      {"palette picture short of its top row", Cut("bmp8_w5.bmp", pal8Size - 8), kBmpRowsOutside,
       format},
      {"1000 wide", Fixture("bmp24_w1000.bmp"), kTooWide, {"width message"}},
      {"1000 wide with a palette",
       Fixture("bmp8_w1000.bmp"),
       kTooWide,
       {"palette notice", "width message"}},
      // Not the 5 its low half says.
      {"65541 wide", Patched32("bmp24_w5.bmp", 18, 65536 + 5), kTooWide, {"width message"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One click is queued for each expected message. The empty mouse queue checked below shows
    // that none was left over, and comparing the shown list as a whole also fixes the order, as
    // with the palette notice that comes before the width message.
    Read(c.bytes, static_cast<int>(c.shown.size()));
    EXPECT_EQ(refusal, c.reason);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_TRUE(m.mouse.empty());
    ExpectOldPictureKept();
  }
}

// A DOS whose work drive takes only so many bytes more.
class FullDriveDos : public test::MemoryDos {
 public:
  uint16_t Write(int handle, const void* buffer, uint16_t count) override {
    // Takes what still fits and reports a short count, as DOS does on a full disk. The cast loses
    // nothing, because it is reached only when room is no larger than a 16-bit count, and room
    // never drops below zero.
    const uint16_t n = count < room ? count : static_cast<uint16_t>(room);
    room -= n;
    return MemoryDos::Write(handle, buffer, n);
  }
  long room = 1L << 30;
};

// A DOS whose picture file ends early after the reader has measured it.
class ShrinkingDos : public test::MemoryDos {
 public:
  uint16_t Read(int handle, void* buffer, uint16_t count) override {
    // Counts reads on any handle, and the count goes up before it is compared. With
    // readsBeforeShrink at 2, the first two reads are whole and from the third on at most 3 bytes
    // arrive.
    if (++reads > readsBeforeShrink) count = count > 3 ? 3 : count;
    return MemoryDos::Read(handle, buffer, count);
  }
  int reads = 0;
  int readsBeforeShrink = 1 << 30;
};

// Three rows of 999 pixels, each row different: more than the file
// buffer holds, so the rows are read one by one.
Bytes ThreeRowsOf999() {
  Bytes b = FixtureBytes("bmp24_w999.bmp");
  // A stored row is 999 * 3 = 2997 bytes padded to 3000. It is copied first, since appending to b
  // while walking b itself would invalidate the iterators.
  const Bytes row(b.begin() + 54, b.end());
  // The added rows are the first one XORed with 0x55 and then 0xAA, so no two rows share a byte at
  // the same position, and a swapped or repeated row shows.
  for (uint8_t k = 1; k <= 2; ++k)
    for (uint8_t v : row) b.push_back(static_cast<uint8_t>(v ^ (k * 0x55)));
  Put32Le(b, 22, 3);
  return b;
}

TEST(BmpReaderFailureTest, WorkDriveFullOrFileEndingEarlyKeepsThePicture) {
  struct Case {
    const char* what;
    bool fullDrive;
    Refusal reason;
    const char* shown;
  };
  constexpr Case cases[] = {
      {"work drive full after a row", true, Refusal::kWorkDriveFull, "Work Drive is Full"},
      {"file ends early while its rows are read", false, Refusal::kBmpRowUnread,
       "Bit Map Format Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::BoxWatchingMachine m;
    FullDriveDos full;
    ShrinkingDos shrinking;
    // Both DOS objects exist in each case but only the chosen one is given to the State, so the
    // limits set on the other have no effect.
    test::MemoryDos& dos = c.fullDrive ? static_cast<test::MemoryDos&>(full) : shrinking;
    State s;
    s.machine = &m;
    s.dos = &dos;
    const std::string old = "an older picture";
    dos.PutFile(s.workFiles[kWorkImageFile], old);
    s.image.width = 8;
    s.image.height = 1;
    dos.PutFile("C:\\PIC.BMP", ThreeRowsOf999());
    std::strcpy(s.image.chosenFileName, "PIC.BMP");
    s.appFlags = kFileChosen;
    // The first row leaves 3000 - 1998 = 1002 bytes, so the second is written only in part. The
    // failure therefore comes after some of the new picture has been stored.
    full.room = 3000;  // one row of 1998 bytes, not two
    // The header's read and the top row are whole; the next row is not.
    shrinking.readsBeforeShrink = 2;
    m.QueueClick();
    EXPECT_EQ(ReadChosenFile(s, ReadBmp), c.reason);
    // Stops here unless exactly one box was shown, since the next line reads the first one.
    ASSERT_EQ(m.boxes.size(), 1u);
    EXPECT_EQ(test::MessageName(m.boxes[0]), c.shown);
    EXPECT_EQ(dos.FileBytes(s.workFiles[kWorkImageFile]), Bytes(old.begin(), old.end()));
    EXPECT_EQ(s.image.width, 8);
    // A load that fails midway must also clean up: no incoming file may remain and no handle may
    // stay open.
    EXPECT_FALSE(dos.Exists(s.workFiles[kIncomingFile]));
    EXPECT_EQ(dos.OpenHandles(), 0);
  }
}

TEST_F(BmpReaderTest, RowsLongerThanTheFileBufferLoadTopRowFirst) {
  const Bytes file = ThreeRowsOf999();
  Read(file, 0);
  // Stored bottom-up: the top row is the last 3000 bytes.
  test::Rgb rgb;
  rgb.width = 999;
  rgb.height = 3;
  for (int row = 2; row >= 0; --row)
    for (int x = 0; x < 999; ++x) {
      // Pixels are stored blue, green, red, so they are taken in reverse. The first pixel of the
      // top row is at 54 + 3000 * 2 = 6054, and x stops at 998, before the 3 padding bytes.
      const uint8_t* p = &file[54 + 3000 * row + 3 * x];
      rgb.pixels.insert(rgb.pixels.end(), {p[2], p[1], p[0]});
    }
  ExpectLoaded(test::ExpectedPairs(rgb), 999, 3);
}

}  // namespace
}  // namespace lmr
