/*
 * Feeds ReadTiff committed fixture files and TIFF files built here byte by byte, then checks the
 * work image, the refusal and the message boxes shown. The built files start as a field list from
 * RgbFields or MapFirstFields, which With and Without alter, and WriteTiff turns the list and the
 * pixels into bytes. Strip offsets in those lists count from kPixelsAt, so they hold only while
 * WriteTiff puts the pixels there. One test compares the writer's output with a fixture file's,
 * which ties the two sources together. The progress test stands apart: it calls ReadTiff directly
 * and measures the bar at each DOS write.
 */
#include "files/tiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "files/work_image.h"
#include "tests/files/picture_reader_fixture.h"

namespace lmr {
namespace {

using test::Bytes;
using test::FixtureBytes;

// A test builds this fixture once and loops over its cases, so state carries over from one case to
// the next. In the refusal tests, a case that damaged the old picture would make the following
// cases fail too.
class TiffReaderTest : public test::PictureReaderTest {
 protected:
  // `clicks` has to equal the number of boxes expected, because the tests check afterwards that no
  // queued click is left. The result of the run is found in `refusal`, not returned.
  void Read(const Bytes& bytes, int clicks) { Run(ReadTiff, "PIC.TIF", bytes, clicks); }
};

// --- Real encoders' files ------------------------------------------------------

TEST_F(TiffReaderTest, LoadsEachFileAsThePixelsItWasMadeFrom) {
  struct Case {
    const char* file;
    const char* source;
    // True for the colour-mapped files: the palette notice is then the one box expected, and one
    // click is queued for it.
    bool notice;
  };
  constexpr Case cases[] = {
      {"tif_rgb_ii.tif", "src_p20.ppm", false},  // three strips of two rows
      {"tif_rgb_mm.tif", "src_p20.ppm", false},
      {"tif_pal_ii_257.tif", "src_p20.ppm", true},  // map values v * 257
      {"tif_pal_ii_256.tif", "src_p20.ppm", true},  // v * 256, sizes stored as LONG
      {"tif_pal_mm.tif", "src_p20.ppm", true},      // 256 entries a channel, big-endian
      {"tif_pal4.tif", "src_p6.ppm", true},         // 4-bit map, rows of 3 bytes
      {"tif_w999.tif", "src_w999.ppm", false},
      {"tif_h999.tif", "src_h999.ppm", false},
  };
  for (const Case& c : cases)
    ExpectLoadsAsItsSource(ReadTiff, "PIC.TIF", c.file, c.source, c.notice);
}

TEST_F(TiffReaderTest, EitherByteOrderAndEitherMapScaleGiveTheSameWorkImage) {
  struct Case {
    const char* a;
    const char* b;
    int clicks;
  };
  constexpr Case cases[] = {
      {"tif_rgb_ii.tif", "tif_rgb_mm.tif", 0},
      {"tif_pal_ii_257.tif", "tif_pal_mm.tif", 1},
      {"tif_pal_ii_257.tif", "tif_pal_ii_256.tif", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    Read(FixtureBytes(c.a), c.clicks);
    // Taken before the second Read, which replaces the work image.
    const Bytes first = WorkRows();
    Read(FixtureBytes(c.b), c.clicks);
    EXPECT_EQ(WorkRows(), first);
    // Two bytes for each of 5 x 6 pixels, 60 in all. Without this, two refusals in the first case
    // would pass, as the 14 bytes of the old picture would be compared with themselves.
    EXPECT_EQ(first.size(), 2u * 5 * 6);
  }
}

TEST_F(TiffReaderTest, RefusedFilesShowTheirMessageAndKeepThePicture) {
  using enum Refusal;
  struct Case {
    const char* file;
    Refusal reason;
    // Has to be spelled as in kReaderMessages, since Shown gives back the names from that table.
    const char* shown;
  };
  constexpr Case cases[] = {
      {"tif_grey.tif", kMonochrome, "monochrome message"},   // photometric 1
      {"tif_white.tif", kMonochrome, "monochrome message"},  // photometric 0
      {"tif_lzw.tif", kTiffCompressed, "Compressed Format is"},
      {"tif_packbits.tif", kTiffCompressed, "Compressed Format is"},
      {"tif_w1000.tif", kTooWide, "width message"},
      {"tif_h1000.tif", kTooTall, "width message"},  // 1 wide, but 1000 high
      {"tif_rgb16.tif", kTiffLayout, "TIF File Format Error"},
      {"tif_planar.tif", kTiffLayout, "TIF File Format Error"},
      {"tif_rgba.tif", kTiffLayout, "TIF File Format Error"},
      {"tif_ycbcr.tif", kTiffPhotometric, "TIF File Format Error"},
      {"bmp24_w5.bmp", kTiffHeader, "TIF File Format Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // One click answers one box. The box list and the empty mouse queue below then prove that
    // exactly one was shown and answered.
    Read(FixtureBytes(c.file), 1);
    EXPECT_EQ(refusal, c.reason);
    EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
    EXPECT_TRUE(m.mouse.empty());
    ExpectOldPictureKept();
  }
}

// --- Directories written here, for what encoders do not make -------------------

// One directory entry. Values that fit in four bytes stand in the value
// field; longer ones go after the pixels. `at` >= 0 puts that offset in the
// value field instead and stores nothing.
struct Field {
  uint16_t tag;
  uint16_t type;  // 1 BYTE, 3 SHORT, 4 LONG
  // Plain numbers; WriteTiff gives them the width of `type` and the byte order of the file.
  std::vector<uint32_t> values;
  // Signed and wider than the 32-bit offset it holds, so -1 can mean that no offset is given.
  int64_t at = -1;
  // Written to the entry as it stands, so an entry can claim values that the file does not hold.
  uint32_t count = 0;  // with `at`; else the number of values
};

// Types other than 1 and 3 count as four bytes. The RATIONAL case is not affected, because it
// gives `at` and the size is then unused.
int TypeSize(uint16_t type) { return type == 1 ? 1 : type == 3 ? 2 : 4; }

// Writes the low `size` bytes of v at `at`, growing b with zeros when it is too short. For
// example, 258 in two bytes is 01 02 when big and 02 01 when little.
void Put(Bytes& b, size_t at, uint32_t v, int size, bool big) {
  if (b.size() < at + size) b.resize(at + size);
  for (int i = 0; i < size; ++i)
    b[at + i] = static_cast<uint8_t>(v >> 8 * (big ? size - 1 - i : i));
}

// The first byte after the eight-byte TIFF header. The strip offsets in the field lists are built
// from it.
constexpr uint32_t kPixelsAt = 8;

// Header, the pixels at kPixelsAt, long values, then the directory (with
// `entries` as its count when that is not -1).
Bytes WriteTiff(bool big, const Bytes& pixels, const std::vector<Field>& fields, int entries = -1) {
  const uint8_t mark = big ? 'M' : 'I';
  Bytes b = {mark, mark};
  Put(b, 2, 42, 2, big);
  // Makes room for the directory offset at byte 4, which is filled in once the directory's place
  // is known.
  b.resize(kPixelsAt);
  b.insert(b.end(), pixels.begin(), pixels.end());
  std::vector<Bytes> valueFields;
  for (const Field& f : fields) {
    const size_t size = TypeSize(f.type);
    Bytes raw(4, 0);
    if (f.at >= 0) {
      // The offset is not checked against the file, which lets a case point past the end with
      // 100000.
      Put(raw, 0, static_cast<uint32_t>(f.at), 4, big);
    } else if (f.values.size() * size <= 4) {
      // Values are packed from the left of the field: a SHORT 5 becomes 00 05 00 00 big-endian and
      // 05 00 00 00 little-endian. Two SHORTs fill the field exactly.
      for (size_t i = 0; i < f.values.size(); ++i) Put(raw, i * size, f.values[i], size, big);
    } else {
      // The offset is the present end of the file, so it must be taken before the values are
      // appended there. Three SHORTs need 6 bytes and come this way.
      Put(raw, 0, static_cast<uint32_t>(b.size()), 4, big);
      const size_t start = b.size();
      for (size_t i = 0; i < f.values.size(); ++i) Put(b, start + i * size, f.values[i], size, big);
    }
    valueFields.push_back(raw);
  }
  // TIFF wants a directory to begin at an even offset.
  if (b.size() % 2) b.push_back(0);
  const size_t directory = b.size();
  // Two bytes of count, twelve for each entry and four for the next-directory offset, all zero at
  // first. Eight entries take 2 + 96 + 4 = 102 bytes.
  b.resize(directory + 2 + 12 * fields.size() + 4);
  Put(b, 4, static_cast<uint32_t>(directory), 4, big);
  // Only the stored count follows `entries`; the entries written are still those of `fields`. A
  // count of 40 over eight entries therefore runs off the end of the file.
  Put(b, directory, static_cast<uint32_t>(entries >= 0 ? entries : fields.size()), 2, big);
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    const size_t e = directory + 2 + 12 * i;
    Put(b, e, f.tag, 2, big);
    Put(b, e + 2, f.type, 2, big);
    // This is a number of values, not of bytes: three SHORTs give 3.
    Put(b, e + 4, f.at >= 0 ? f.count : static_cast<uint32_t>(f.values.size()), 4, big);
    // These four bytes are already in the file's byte order, so they are copied without Put.
    std::copy(valueFields[i].begin(), valueFields[i].end(), b.begin() + static_cast<long>(e + 8));
  }
  // The next-directory offset stays 0: there is none.
  return b;
}

// Loaded at the first call, so a missing fixture is reported inside a running test. Returning a
// reference matters as well: callers take begin() from separate calls and need both iterators to
// belong to the same vector.
const test::Rgb& P20() {
  static const test::Rgb rgb = test::SourcePixels("src_p20.ppm");
  return rgb;
}

// The full-colour fields of P20 in one strip at kPixelsAt, in tag order.
std::vector<Field> RgbFields() {
  // clang-format off
  return {
      {256, 3, {5}},
      {257, 3, {6}},
      {258, 3, {8, 8, 8}},
      {259, 3, {1}},
      {262, 3, {2}},
      {273, 4, {kPixelsAt}},
      {277, 3, {3}},
      {278, 3, {6}},
  };
  // clang-format on
}

// Works on its own copy of the list and returns it with one field replaced or added.
std::vector<Field> With(std::vector<Field> fields, const Field& changed) {
  for (Field& f : fields)
    if (f.tag == changed.tag) {
      // Replaced in place, so the order survives: a changed map in MapFirstFields still comes
      // first.
      f = changed;
      return fields;
    }
  fields.push_back(changed);
  // Adding a tag sorts the whole list, so a list with a deliberate order would lose it here. Tag
  // 284 added to RgbFields lands after 278.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const Field& a, const Field& b) { return a.tag < b.tag; });
  return fields;
}

// Leaves the list unchanged if the tag is not in it.
std::vector<Field> Without(std::vector<Field> fields, uint16_t tag) {
  std::erase_if(fields, [&](const Field& f) { return f.tag == tag; });
  return fields;
}

// P20 as colour-map indices and a map of v * 257, 256 entries a channel.
struct Indexed {
  Bytes indices;
  // 768 values: all 256 reds, then the greens, then the blues, as TIFF lays out a colour map.
  std::vector<uint32_t> map;
};
Indexed P20Indexed() {
  Indexed out;
  std::map<std::vector<uint8_t>, uint8_t> index;
  std::vector<uint32_t> red(256), green(256), blue(256);
  for (size_t i = 0; i < P20().pixels.size(); i += 3) {
    const std::vector<uint8_t> colour(P20().pixels.begin() + i, P20().pixels.begin() + i + 3);
    if (!index.count(colour)) {
      // Colours are numbered in the order they first appear. P20 has 30 pixels, so the number fits
      // a byte; map entries past the last colour stay 0.
      const uint8_t k = static_cast<uint8_t>(index.size());
      index[colour] = k;
      // Scales 0 to 255 onto the full 16 bits: 255 * 257 = 65535.
      red[k] = colour[0] * 257u;
      green[k] = colour[1] * 257u;
      blue[k] = colour[2] * 257u;
    }
    out.indices.push_back(index[colour]);
  }
  out.map = red;
  out.map.insert(out.map.end(), green.begin(), green.end());
  out.map.insert(out.map.end(), blue.begin(), blue.end());
  return out;
}

// The colour map first: every tag after it still counts.
std::vector<Field> MapFirstFields() {
  return {
      {320, 3, P20Indexed().map},
      {273, 4, {kPixelsAt}},
      {262, 3, {3}},
      {256, 3, {5}},
      {257, 3, {6}},
      {258, 3, {8}},
  };
}

// P20's rows in strips of two, stored in the file in the order given.
Bytes StripsInOrder(const std::vector<int>& order) {
  Bytes out;
  // A strip is two rows of five 3-byte pixels, 30 bytes, so the numbers in `order` run from 0 to
  // 2. With {2, 1, 0} the picture's first strip is stored at kPixelsAt + 60.
  for (int strip : order)
    out.insert(out.end(), P20().pixels.begin() + 30 * strip,
               P20().pixels.begin() + 30 * (strip + 1));
  return out;
}

TEST_F(TiffReaderTest, DirectoriesOfEveryLayoutTheReaderTakesLoadThePixels) {
  struct Case {
    const char* what;
    bool big;
    Bytes pixels;
    std::vector<Field> fields;
    // Also the number of palette notices expected: 1 with a colour map, 0 without.
    int clicks;
  };
  const Bytes rgb = P20().pixels;
  const Bytes indices = P20Indexed().indices;
  const Case cases[] = {
      {"big-endian, sizes and strip stored as LONG", true, rgb,
       With(With(RgbFields(), {256, 4, {5}}), {257, 4, {6}}), 0},
      {"little-endian, sizes stored as LONG", false, rgb,
       With(With(RgbFields(), {256, 4, {5}}), {257, 4, {6}}), 0},
      {"one BitsPerSample for all three samples", true, rgb, With(RgbFields(), {258, 3, {8}}), 0},
      {"no BitsPerSample, SamplesPerPixel or RowsPerStrip", false, rgb,
       Without(Without(Without(RgbFields(), 258), 277), 278), 0},
      {"RowsPerStrip beyond the height", false, rgb, With(RgbFields(), {278, 4, {1000}}), 0},
      {"three strips, stored last first", false, StripsInOrder({2, 1, 0}),
       With(With(RgbFields(), {278, 3, {2}}),
            {273, 4, {kPixelsAt + 60, kPixelsAt + 30, kPixelsAt}}),
       0},
      {"three strips as SHORT, big-endian", true, StripsInOrder({0, 2, 1}),
       With(With(RgbFields(), {278, 3, {2}}),
            {273, 3, {kPixelsAt, kPixelsAt + 60, kPixelsAt + 30}}),
       0},
      // Two SHORT offsets fill the value field itself.
      {"two SHORT strips of 4 and 2 rows inside the value field", true, StripsInOrder({2, 0, 1}),
       With(With(RgbFields(), {278, 3, {4}}), {273, 3, {kPixelsAt + 30, kPixelsAt}}), 0},
      {"colour map first, big-endian", true, indices, MapFirstFields(), 1},
      {"colour map first, little-endian", false, indices, MapFirstFields(), 1},
      {"colour map of BYTE values", false, indices,
       With(MapFirstFields(), {320, 1,
                               [] {
                                 std::vector<uint32_t> bytes = P20Indexed().map;
                                 // Keeps the high byte, which is the original value: 200 * 257 =
                                 // 51400, and 51400 >> 8 is 200.
                                 for (uint32_t& v : bytes) v >>= 8;
                                 return bytes;
                               }()}),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read(WriteTiff(c.big, c.pixels, c.fields), c.clicks);
    ExpectLoaded(test::ExpectedPairs(P20()), 5, 6);
    EXPECT_EQ(Shown(), std::vector<std::string>(c.clicks, "palette notice"));
  }
}

TEST_F(TiffReaderTest, RefusalsFollowTheDirectoryOrderAndKeepThePicture) {
  using enum Refusal;
  struct Case {
    const char* what;
    Bytes bytes;
    Refusal reason;
    const char* shown;
  };
  const Bytes rgb = P20().pixels;
  const Bytes indices = P20Indexed().indices;
  const char* format = "TIF File Format Error";
  // Little-endian over the full-colour pixels; the colour-map cases call WriteTiff themselves to
  // pass indices.
  const auto tiff = [&](const std::vector<Field>& fields) { return WriteTiff(false, rgb, fields); };
  // 206 bytes long: 8 of header, 90 of pixels, 6 of BitsPerSample and 102 of directory. The case
  // of a strip one byte short starts its 90 bytes at 117, so they would end at 207.
  const Bytes good = tiff(RgbFields());
  Bytes mixedMark = good;
  mixedMark[1] = 'M';
  const Case cases[] = {
      {"byte order IM", mixedMark, kTiffHeader, format},
      {"byte order XX", Bytes{'X', 'X', 42, 0, 8, 0, 0, 0}, kTiffHeader, format},
      {"header cut short", Bytes(good.begin(), good.begin() + 6), kTiffHeader, format},
      {"compression before a width of 1000",
       tiff({{259, 3, {5}}, {256, 3, {1000}}, {257, 3, {6}}, {262, 3, {2}}, {273, 4, {8}}}),
       kTiffCompressed, "Compressed Format is"},
      {"width of 1000 before compression",
       tiff({{256, 3, {1000}}, {259, 3, {5}}, {257, 3, {6}}, {262, 3, {2}}, {273, 4, {8}}}),
       kTooWide, "width message"},
      {"monochrome before compression",
       tiff({{262, 3, {1}}, {259, 3, {5}}, {256, 3, {5}}, {257, 3, {6}}, {273, 4, {8}}}),
       kMonochrome, "monochrome message"},
      {"width of 70000 as LONG", tiff(With(RgbFields(), {256, 4, {70000}})), kTooWide,
       "width message"},
      {"colour map 1000 wide: no notice before the refusal",
       WriteTiff(false, indices, With(MapFirstFields(), {256, 3, {1000}})), kTooWide,
       "width message"},
      {"photometric 4", tiff(With(RgbFields(), {262, 3, {4}})), kTiffPhotometric, format},
      {"photometric 5 (CMYK) with a colour map",
       WriteTiff(false, indices, With(MapFirstFields(), {262, 3, {5}})), kTiffPhotometric, format},
      {"width 0", tiff(With(RgbFields(), {256, 3, {0}})), kTiffLayout, format},
      {"width as RATIONAL", tiff(With(RgbFields(), {256, 5, {}, 8, 1})), kTiffDirectory, format},
      {"no ImageWidth", tiff(Without(RgbFields(), 256)), kTiffLayout, format},
      {"no ImageLength", tiff(Without(RgbFields(), 257)), kTiffLayout, format},
      {"no PhotometricInterpretation", tiff(Without(RgbFields(), 262)), kTiffLayout, format},
      {"no StripOffsets", tiff(Without(RgbFields(), 273)), kTiffLayout, format},
      {"colour map picture without its map",
       WriteTiff(false, indices, Without(MapFirstFields(), 320)), kTiffLayout, format},
      {"colour map beyond the end",
       WriteTiff(false, indices, With(MapFirstFields(), {320, 3, {}, 100000, 768})), kTiffColourMap,
       format},
      {"colour map of LONG values",
       WriteTiff(false, indices, With(MapFirstFields(), {320, 4, P20Indexed().map})),
       kTiffColourMap, format},
      {"directory beyond the end",
       [&] {
         // Bytes 4 to 7 of the header hold the directory offset.
         Bytes b = good;
         test::Put32Le(b, 4, 100000);
         return b;
       }(),
       kTiffDirectory, format},
      {"directory of no entries", WriteTiff(false, rgb, RgbFields(), 0), kTiffLayout, format},
      {"entries running past the end", WriteTiff(false, rgb, RgbFields(), 40), kTiffDirectory,
       format},
      {"strip beyond the end", tiff(With(RgbFields(), {273, 4, {100000}})), kTiffStrips, format},
      {"strip one byte short",
       tiff(With(RgbFields(), {273, 4, {static_cast<uint32_t>(good.size() - 90 + 1)}})),
       kTiffStrips, format},
      {"second strip beyond the end",
       tiff(With(With(RgbFields(), {278, 3, {3}}), {273, 4, {kPixelsAt, 100000}})), kTiffStrips,
       format},
      {"strip table beyond the end",
       tiff(With(With(RgbFields(), {278, 3, {2}}), {273, 4, {}, 100000, 3})), kTiffStrips, format},
      {"fewer strips than the rows need",
       tiff(With(With(RgbFields(), {278, 3, {2}}), {273, 4, {kPixelsAt, kPixelsAt + 30}})),
       kTiffStrips, format},
      {"RowsPerStrip 0", tiff(With(RgbFields(), {278, 3, {0}})), kTiffLayout, format},
      {"BitsPerSample beyond the end", tiff(With(RgbFields(), {258, 3, {}, 100000, 3})),
       kTiffLayout, format},
      {"BitsPerSample 8, 8, 16", tiff(With(RgbFields(), {258, 3, {8, 8, 16}})), kTiffLayout,
       format},
      {"BitsPerSample of four values", tiff(With(RgbFields(), {258, 3, {8, 8, 8, 8}})), kTiffLayout,
       format},
      {"4-bit full colour", tiff(With(RgbFields(), {258, 3, {4}})), kTiffLayout, format},
      {"SamplesPerPixel 4", tiff(With(RgbFields(), {277, 3, {4}})), kTiffLayout, format},
      {"planar configuration 2", tiff(With(RgbFields(), {284, 3, {2}})), kTiffLayout, format},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With a single click queued, a palette notice shown ahead of a refusal would appear as a
    // second name in Shown.
    Read(c.bytes, 1);
    EXPECT_EQ(refusal, c.reason);
    EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
    EXPECT_TRUE(m.mouse.empty());
    ExpectOldPictureKept();
  }
}

TEST_F(TiffReaderTest, WrittenDirectoryMatchesTheEncodersFile) {
  // The writer above makes what tiffcp makes, so its cases mean what they say.
  Read(WriteTiff(false, P20().pixels, RgbFields()), 0);
  const Bytes written = WorkRows();
  Read(FixtureBytes("tif_rgb_ii.tif"), 0);
  EXPECT_EQ(WorkRows(), written);
}

// --- The progress bar ----------------------------------------------------------

// Watches the bar each time a row reaches the incoming picture.
class BarWatchingDos : public test::MemoryDos {
 public:
  // The bar is measured before the write is passed on, so a step counts only if some write follows
  // it.
  uint16_t Write(int handle, const void* buffer, uint16_t count) override {
    if (machine) widest = std::max(widest, BarWidth());
    return MemoryDos::Write(handle, buffer, count);
  }
  int BarWidth() {
    // Counts the pixels of colour 0 from the bar's left end along one line through it, stopping at
    // the first other colour or at 200.
    int w = 0;
    while (w < 200 && machine->Pixel(4 + 36 + w, 383 + 6) == 0) ++w;
    return w;
  }
  // Null until the test sets it; writes made before that are not measured.
  test::FakeMachine* machine = nullptr;
  int widest = 0;
};

TEST(TiffProgressTest, BarGrowsEverySixteenRowsAndIsClearedAtTheEnd) {
  test::FakeMachine m;
  BarWatchingDos dos;
  State s;
  s.machine = &m;
  s.dos = &dos;
  // The status field's colour 12 (G and I planes) behind the bar.
  for (int p : {2, 3}) std::fill(m.Plane(0, p), m.Plane(0, p) + kPlaneSize, 0xFF);
  dos.PutFile("C:\\TALL.TIF", FixtureBytes("tif_h999.tif"));
  std::strcpy(s.image.chosenFileName, "TALL.TIF");
  dos.machine = &m;
  // Called without ReadChosenFile, so this test sets up the chosen name and the machine itself.
  ASSERT_EQ(ReadTiff(s), Refusal::kNone);
  // 999 rows: k = 62, step 2, one step after each of the 62 rows whose
  // count from 999 down is a multiple of 16.
  EXPECT_EQ(dos.widest, 1 + 62 * 2);
  // No pixel of colour 0 is left at the bar's start. The two checks after it look at opposite
  // corners of the area, which must show the background colour 12 again.
  EXPECT_EQ(dos.BarWidth(), 0);
  EXPECT_EQ(m.Pixel(4 + 36, 383), 12);
  EXPECT_EQ(m.Pixel(4 + 36 + 183, 383 + 11), 12);
}

}  // namespace
}  // namespace lmr
