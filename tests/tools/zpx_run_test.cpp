// The zpx tool run as a user runs it: PNG of every kind in, the program's
// own readers behind BMP, TIFF and JPEG, --fit, refusals that leave no
// file, and export then import of the samples.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/work_image.h"
#include "tests/files/picture_reader_fixture.h"
#include "tests/support/run_lmr.h"
#include "tests/support/small_drive.h"
#include "tools/zpx/library_pictures.h"
#include "tools/zpx/picture_files.h"
#include "tools/zpx/pixels.h"
#include "tools/zpx/program_readers.h"

namespace lmr::zpx {
namespace {

using test::Bytes;
using test::ReadFile;
using test::Shell;
using test::TempDir;
using test::WriteFile;

struct Outcome {
  int status = -1;
  std::string err;
};

Outcome Zpx(const std::string& args, const TempDir& dir) {
  const std::string err = dir.path() + "/zpx.err";
  const std::string command = std::string(ZPX_BINARY) + " " + args + " 2>" + err;
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(err)};
}

// A picture too wide for Lumora: without --fit its import is refused, the
// message naming what `says` and --fit, and no file is left at `out`.
void ExpectRefusedUnlessFitted(const std::string& in, const std::string& out, const TempDir& dir,
                               const std::string& says) {
  const Outcome refused = Zpx("import " + in + " " + out, dir);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find(says), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--fit"), std::string::npos) << refused.err;
  EXPECT_FALSE(test::FileExists(out));
}

// The --fit import of `in` to `out`, as read back.
void ImportFitted(const std::string& in, const std::string& out, const TempDir& dir,
                  PairPicture& picture) {
  const Outcome fitted = Zpx("import --fit " + in + " " + out, dir);
  ASSERT_EQ(fitted.status, 0) << fitted.err;
  std::string error;
  ASSERT_TRUE(ReadZpx(out, picture, error)) << error;
}

std::string Fixture(const std::string& name) {
  return std::string(LMR_SOURCE_DIR) + "/tests/files/fixtures/" + name;
}
std::string Sample(const std::string& name) {
  return std::string(LMR_SOURCE_DIR) + "/samples/" + name;
}

// The header the program writes for a width x height picture, then rows.
std::string ZpxFile(int width, int height, const Bytes& rows) {
  std::string z = test::ZpxHeader(width, height);
  z.append(rows.begin(), rows.end());
  return z;
}

// A PNG of any kind, as another program would write it. `samples` holds
// the rows' samples in the file's own layout (16-bit ones high byte first).
struct PngPicture {
  int width, height;
  int colourType, depth;
  bool interlaced;
  std::vector<uint8_t> samples;
  std::vector<png_color> palette;
  std::vector<uint8_t> transparency;  // alpha of palette entries
};

void WritePngFile(const std::string& path, const PngPicture& source) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, source.width, source.height, source.depth, source.colourType,
               source.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!source.palette.empty())
    png_set_PLTE(png, info, source.palette.data(), static_cast<int>(source.palette.size()));
  if (!source.transparency.empty())
    png_set_tRNS(png, info, source.transparency.data(),
                 static_cast<int>(source.transparency.size()), nullptr);
  png_write_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_bytep> rows(source.height);
  for (int y = 0; y < source.height; ++y)
    rows[y] = const_cast<png_bytep>(&source.samples[rowBytes * y]);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

PngPicture RgbPng(const test::Rgb& rgb) {
  return {rgb.width, rgb.height, PNG_COLOR_TYPE_RGB, 8, false, rgb.pixels, {}, {}};
}

// The pairs of R, G, B pixels by the oracle of the reader tests.
Bytes PairsOf(int width, const std::vector<uint8_t>& rgb) {
  test::Rgb picture;
  picture.width = width;
  picture.height = static_cast<int>(rgb.size() / 3 / width);
  picture.pixels = rgb;
  return test::ExpectedPairs(picture);
}

Bytes Rows(const std::string& zpx) { return Bytes(zpx.begin() + 29, zpx.end()); }

// ---- Import ---------------------------------------------------------------

// A PNG comes in exactly as a BMP of the same pixels does through the
// program's reader, header and all, as the program itself saves it.
TEST(ZpxImport, APngIsTheBmpOfTheSamePixels) {
  TempDir dir;
  const test::Rgb rgb = test::SourcePixels("src_w999.ppm");
  WritePngFile(dir.path() + "/wide.png", RgbPng(rgb));
  ASSERT_EQ(Zpx("import " + Fixture("bmp24_w999.bmp") + " " + dir.path() + "/bmp.zpx", dir).status,
            0);
  ASSERT_EQ(Zpx("import " + dir.path() + "/wide.png " + dir.path() + "/png.zpx", dir).status, 0);
  const std::string fromPng = ReadFile(dir.path() + "/png.zpx");
  EXPECT_EQ(fromPng, ReadFile(dir.path() + "/bmp.zpx"));
  EXPECT_EQ(fromPng, ZpxFile(999, 1, test::ExpectedPairs(rgb)));
}

// Every kind of PNG becomes 8-bit R, G, B; transparency over white.
TEST(ZpxImport, EveryKindOfPngAlphaOverWhite) {
  struct Case {
    const char* name;
    PngPicture source;
    std::vector<uint8_t> rgb;  // what the picture's pixels are taken as
  };
  const Case cases[] = {
      {"RGBA, half and no transparency",
       {2,
        2,
        PNG_COLOR_TYPE_RGB_ALPHA,
        8,
        false,
        {255, 0, 0, 255, 0, 0, 255, 128, 10, 20, 30, 0, 200, 100, 50, 255},
        {},
        {}},
       {255, 0, 0, 127, 127, 255, 255, 255, 255, 200, 100, 50}},
      {"palette with a transparent entry",
       {3,
        1,
        PNG_COLOR_TYPE_PALETTE,
        8,
        false,
        {2, 0, 1},
        {{0, 128, 255}, {90, 60, 30}, {1, 2, 3}},
        {255, 255, 0}},
       {255, 255, 255, 0, 128, 255, 90, 60, 30}},
      {"palette of 2 bits",
       {4,
        1,
        PNG_COLOR_TYPE_PALETTE,
        2,
        false,
        {0b00011011},
        {{1, 1, 1}, {2, 2, 2}, {250, 0, 0}, {0, 250, 0}},
        {}},
       {1, 1, 1, 2, 2, 2, 250, 0, 0, 0, 250, 0}},
      {"grey of 1 bit",
       {3, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0b10100000}, {}, {}},
       {255, 255, 255, 0, 0, 0, 255, 255, 255}},
      {"grey and alpha, 16 bits",
       {2,
        1,
        PNG_COLOR_TYPE_GRAY_ALPHA,
        16,
        false,
        {0x80, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00},
        {},
        {}},
       {128, 128, 128, 255, 255, 255}},
      {"R, G, B of 16 bits",
       {2,
        1,
        PNG_COLOR_TYPE_RGB,
        16,
        false,
        {0xFF, 0xFF, 0x00, 0x00, 0x12, 0x34, 0x80, 0x7F, 0x40, 0x00, 0x01, 0x00},
        {},
        {}},
       {255, 0, 18, 128, 64, 1}},
      {"interlaced",
       {3,
        3,
        PNG_COLOR_TYPE_RGB,
        8,
        true,
        {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
         15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
        {},
        {}},
       {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
        15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WritePngFile(dir.path() + "/in.png", c.source);
    const Outcome run = Zpx("import " + dir.path() + "/in.png " + dir.path() + "/OUT.ZPX", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir.path() + "/OUT.ZPX"),
              ZpxFile(c.source.width, c.source.height, PairsOf(c.source.width, c.rgb)));
  }
}

// 1600 wide: refused without --fit, with a message and no file; with it,
// 999 wide and the shape kept, flat areas still exactly their colour.
TEST(ZpxImport, APicture1600WideIsRefusedUnlessFitted) {
  TempDir dir;
  PngPicture source{1600, 40, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {}};
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 1600; ++x) {
      const bool left = x < 800;
      source.samples.insert(source.samples.end(),
                            {uint8_t(left ? 250 : 0), 40, uint8_t(left ? 0 : 220)});
    }
  const std::string in = dir.path() + "/phone.png", out = dir.path() + "/PHONE.ZPX";
  WritePngFile(in, source);

  ExpectRefusedUnlessFitted(in, out, dir, "1600 pixels wide");
  PairPicture picture;
  ASSERT_NO_FATAL_FAILURE(ImportFitted(in, out, dir, picture));
  EXPECT_EQ(picture.width, 999);
  EXPECT_EQ(picture.height, 25);  // 40 * 999 / 1600 = 24.975
  const YcColour red = EncodeRgb(250, 40, 0), blue = EncodeRgb(0, 40, 220);
  for (int y = 0; y < picture.height; ++y)
    for (const int x : {0, 1, 496, 497, 502, 503, 997, 998}) {
      const YcColour& c = x < 499 ? red : blue;
      const uint8_t* pair = &picture.pairs[2 * (999 * y + x)];
      EXPECT_EQ(pair[0], c.y) << x << "," << y;
      EXPECT_EQ(static_cast<int8_t>(pair[1]), ColumnC(c, x)) << x << "," << y;
    }
}

// ---- Import of pictures 1000 pixels wide or more -------------------------

// A BMP as other programs write one: `values` are R, G, B triplets at 24
// bits, palette indices below; the palette's colours are R, G, B here and
// blue first on file.
struct BmpSpec {
  int width, height, bits;
  bool topDown, core;  // core: the 12-byte header
  std::vector<std::array<uint8_t, 3>> palette;
  std::vector<uint8_t> values;
};

std::string BmpFile(const BmpSpec& b) {
  const size_t header = b.core ? 12 : 40, entry = b.core ? 3 : 4;
  const size_t offset = 14 + header + entry * b.palette.size();
  const size_t used = (static_cast<size_t>(b.width) * b.bits + 7) / 8;
  const size_t stride = (used + 3) & ~size_t{3};
  Bytes f(offset + stride * b.height, 0);
  f[0] = 'B', f[1] = 'M';
  test::Put32Le(f, 2, static_cast<uint32_t>(f.size()));
  test::Put32Le(f, 10, static_cast<uint32_t>(offset));
  test::Put32Le(f, 14, static_cast<uint32_t>(header));
  if (b.core) {
    test::Put16Le(f, 18, b.width), test::Put16Le(f, 20, b.height);
    test::Put16Le(f, 22, 1), test::Put16Le(f, 24, b.bits);
  } else {
    test::Put32Le(f, 18, b.width), test::Put32Le(f, 22, b.topDown ? -b.height : b.height);
    test::Put16Le(f, 26, 1), test::Put16Le(f, 28, b.bits);
  }
  for (size_t i = 0; i < b.palette.size(); ++i)
    for (int c = 0; c < 3; ++c) f[14 + header + entry * i + c] = b.palette[i][2 - c];
  for (int y = 0; y < b.height; ++y) {
    uint8_t* row = &f[offset + stride * (b.topDown ? y : b.height - 1 - y)];
    for (int x = 0; x < b.width; ++x) {
      const uint8_t* v = &b.values[static_cast<size_t>(b.width) * y * (b.bits == 24 ? 3 : 1)];
      if (b.bits == 24)
        row[3 * x] = v[3 * x + 2], row[3 * x + 1] = v[3 * x + 1], row[3 * x + 2] = v[3 * x];
      else if (b.bits == 8)
        row[x] = v[x];
      else
        row[x / 2] = static_cast<uint8_t>(row[x / 2] | v[x] << ((x & 1) ? 0 : 4));
    }
  }
  return std::string(f.begin(), f.end());
}

// The colours a BMP's pixels stand for; an index past the palette is black.
test::Rgb BmpPixels(const BmpSpec& b) {
  test::Rgb rgb{b.width, b.height, {}};
  if (b.bits == 24) {
    rgb.pixels = b.values;
    return rgb;
  }
  for (const uint8_t i : b.values) {
    const std::array<uint8_t, 3> c = i < b.palette.size() ? b.palette[i] : std::array<uint8_t, 3>{};
    rgb.pixels.insert(rgb.pixels.end(), c.begin(), c.end());
  }
  return rgb;
}

// A TIFF as libtiff writes one, LZW-compressed (which Lumora's reader
// refuses at any width).
std::string LzwTiff(const test::Rgb& rgb, const std::string& path) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  EXPECT_NE(tiff, nullptr);
  if (tiff == nullptr) return "";
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, rgb.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, rgb.height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
  for (int y = 0; y < rgb.height; ++y) {
    std::vector<uint8_t> row(rgb.pixels.begin() + 3 * rgb.width * y,
                             rgb.pixels.begin() + 3 * rgb.width * (y + 1));
    TIFFWriteScanline(tiff, row.data(), y, 0);
  }
  TIFFClose(tiff);
  return ReadFile(path);
}

// The pixels the fixtures' w1000 source holds.
test::Rgb W1000Pixels() {
  test::Rgb rgb{1000, 1, {}};
  for (int x = 0; x < 1000; ++x)
    rgb.pixels.insert(rgb.pixels.end(), {uint8_t(x % 40 * 6), 100, uint8_t(255 - x % 40 * 5)});
  return rgb;
}

// A wide BMP or TIFF, which Lumora's readers refuse, is refused without
// --fit; with it, it comes in exactly as a PNG of the same pixels does.
TEST(ZpxImportWide, AWideBmpOrTiffComesInAsAPngOfItsPixels) {
  BmpSpec topDown24{1200, 3, 24, true, false, {}, {}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 1200; ++x)
      topDown24.values.insert(topDown24.values.end(),
                              {uint8_t(x * 7), uint8_t(y * 80 + 20), uint8_t(255 - x)});
  BmpSpec shortPalette8{1001, 2, 8, false, false, {{250, 10, 0}, {0, 128, 255}, {90, 200, 30}}, {}};
  for (int i = 0; i < 1001 * 2; ++i) shortPalette8.values.push_back(uint8_t(i % 3));
  BmpSpec core4{1003, 2, 4, false, true, {}, {}};
  for (int i = 0; i < 16; ++i)
    core4.palette.push_back({uint8_t(i * 16), uint8_t(255 - i * 9), uint8_t(i * i)});
  for (int i = 0; i < 1003 * 2; ++i) core4.values.push_back(uint8_t((i + i / 1003) % 16));
  test::Rgb lzw{1100, 3, {}};
  for (int i = 0; i < 1100 * 3; ++i)
    lzw.pixels.insert(lzw.pixels.end(), {uint8_t(i / 5), uint8_t(i % 3 * 100), uint8_t(i % 251)});
  const TempDir made;
  struct Case {
    const char* name;
    std::string bytes;
    test::Rgb pixels;
  };
  const Bytes bmp24 = test::FixtureBytes("bmp24_w1000.bmp");
  const Bytes bmp8 = test::FixtureBytes("bmp8_w1000.bmp");
  const Bytes tiff = test::FixtureBytes("tif_w1000.tif");
  const Case cases[] = {
      {"bmp24_w1000.bmp", std::string(bmp24.begin(), bmp24.end()), W1000Pixels()},
      {"bmp8_w1000.bmp", std::string(bmp8.begin(), bmp8.end()), W1000Pixels()},
      {"tif_w1000.tif", std::string(tiff.begin(), tiff.end()), W1000Pixels()},
      {"24 bits, top row first", BmpFile(topDown24), BmpPixels(topDown24)},
      {"8 bits, 3 colours in the palette", BmpFile(shortPalette8), BmpPixels(shortPalette8)},
      {"4 bits, 12-byte header, odd width", BmpFile(core4), BmpPixels(core4)},
      {"TIFF, LZW", LzwTiff(lzw, made.path() + "/lzw.tif"), lzw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string in = dir.path() + "/in", out = dir.path() + "/OUT.ZPX";
    WriteFile(in, c.bytes);
    ExpectRefusedUnlessFitted(in, out, dir, std::to_string(c.pixels.width) + " pixels wide");

    WritePngFile(dir.path() + "/same.png", RgbPng(c.pixels));
    const std::string png = dir.path() + "/same.png";
    ASSERT_EQ(Zpx("import --fit " + png + " " + dir.path() + "/PNG.ZPX", dir).status, 0);
    const Outcome fitted = Zpx("import --fit " + in + " " + out, dir);
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    const std::string zpx = ReadFile(out);
    EXPECT_EQ(zpx.substr(5, 3), std::string("X\x03\xE7", 3)) << "999 wide";
    EXPECT_EQ(zpx, ReadFile(dir.path() + "/PNG.ZPX"));
  }
}

// A phone's JPEG, 1200 wide: refused without --fit; with it, 999 wide and
// each quadrant's colour kept within the JPEG's own error. Cut short, it
// is refused even with --fit.
TEST(ZpxImportWide, AWideJpegIsDecodedAndFitted) {
  TempDir dir;
  const std::string in = std::string(LMR_SOURCE_DIR) + "/tests/tools/fixtures/wide1200.jpg";
  const std::string out = dir.path() + "/PHOTO.ZPX";
  ExpectRefusedUnlessFitted(in, out, dir,
                            "1200 pixels wide; Lumora opens pictures less than 1000 pixels wide");
  PairPicture picture;
  ASSERT_NO_FATAL_FAILURE(ImportFitted(in, out, dir, picture));
  EXPECT_EQ(picture.width, 999);
  EXPECT_EQ(picture.height, 67);  // 80 * 999 / 1200 = 66.6
  struct Quadrant {
    int x, y;
    Rgb colour;
  };
  constexpr Quadrant quadrants[] = {{200, 10, {230, 40, 20}},
                                    {800, 10, {20, 60, 210}},
                                    {200, 55, {30, 200, 60}},
                                    {800, 55, {240, 220, 40}}};
  for (const Quadrant& q : quadrants)
    for (const int x : {q.x, q.x + 1}) {
      const YcColour want = EncodeRgb(q.colour.r, q.colour.g, q.colour.b);
      const uint8_t* pair = &picture.pairs[2 * (999 * q.y + x)];
      EXPECT_NEAR(pair[0], want.y, 2) << x << "," << q.y;
      EXPECT_NEAR(static_cast<int8_t>(pair[1]), ColumnC(want, x), 2) << x << "," << q.y;
    }

  const std::string whole = ReadFile(in);
  WriteFile(dir.path() + "/cut.jpg", whole.substr(0, whole.size() / 2));
  std::filesystem::remove(out);
  const Outcome cut = Zpx("import --fit " + dir.path() + "/cut.jpg " + out, dir);
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.err.find("damaged JPEG"), std::string::npos) << cut.err;
  EXPECT_FALSE(test::FileExists(out));
}

// 999 wide, a JPEG still goes through Lumora's own decoder, --fit or not:
// the file is the work image File > Open makes of it.
TEST(ZpxImportWide, AJpeg999WideIsLumorasOwn) {
  TempDir dir;
  const std::string in = Fixture("jpeg/wide999_422.jpg");
  PairPicture own;
  std::string error;
  ASSERT_TRUE(ReadWithProgram(in, ReaderKind::kJpeg, own, error)) << error;
  ASSERT_EQ(own.width, 999);
  for (const char* option : {"", "--fit "}) {
    SCOPED_TRACE(option);
    const std::string out = dir.path() + "/OUT.ZPX";
    ASSERT_EQ(Zpx("import " + std::string(option) + in + " " + out, dir).status, 0);
    EXPECT_EQ(Rows(ReadFile(out)), own.pairs);
  }
}

// A damaged or foreign file: a message, exit status 1, and no output file;
// an older file of that name is kept as it was.
TEST(ZpxImport, ADamagedFileGetsAMessageAndNoFile) {
  TempDir dir;
  const test::Rgb rgb = test::SourcePixels("src_p20.ppm");
  WritePngFile(dir.path() + "/good.png", RgbPng(rgb));
  const std::string png = ReadFile(dir.path() + "/good.png");
  std::string badCrc = png;
  badCrc[29] = static_cast<char>(badCrc[29] ^ 1);  // the IHDR's CRC
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {"cut short", png.substr(0, png.size() - 20), "PNG"},
      {"a bad CRC", badCrc, "PNG"},
      {"only the signature", png.substr(0, 8), "PNG"},
      {"text", "hello, world\n", "not a picture this system's decoder knows"},
      {"empty", "", "an empty file"},
  };
  for (const bool older : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (older ? ", over an older file" : ""));
      WriteFile(dir.path() + "/in", c.bytes);
      const std::string out = dir.path() + "/OUT.ZPX";
      std::filesystem::remove(out);
      if (older) WriteFile(out, "older");
      const Outcome run = Zpx("import " + dir.path() + "/in " + out, dir);
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
      EXPECT_EQ(test::FileExists(out), older);
      if (older) {
        EXPECT_EQ(ReadFile(out), "older");
      }
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                              std::filesystem::directory_iterator()),
                older ? 4 : 3)
          << "no spare file left behind";
    }
  }
}

// An output stands whole under its name or not at all: on a drive with no
// room, or room for only part of it, the run is refused and an older file
// of that name stays as it was, with no spare beside it; with room, the new
// file takes the mode of the one it replaces.
TEST(ZpxOutput, ADriveWithoutRoomKeepsTheOlderFile) {
  if (!test::WhyNoSmallDrive().empty())
    GTEST_SKIP() << "needs a small drive of its own: " << test::WhyNoSmallDrive();
  struct Case {
    const char* command;
    const char* sample;
    const char* out;
    const char* starts;
  };
  const Case cases[] = {
      {"import", "SCENE.BMP", "OUT.ZPX", "ZPX "},
      {"export", "SCENE.ZPX", "out.png", "\x89PNG"},
  };
  namespace fs = std::filesystem;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    test::SmallDrive drive(dir.Make("drive"), 1 << 20);
    ASSERT_TRUE(drive.mounted()) << drive.failure();
    const std::string out = drive.dir() + "/" + c.out;
    const std::string command = std::string(c.command) + " " + Sample(c.sample) + " " + out;
    WriteFile(out, "older");
    fs::permissions(out, fs::perms(0640));
    for (const uint32_t room : {0u, 8192u}) {
      SCOPED_TRACE(room);
      ASSERT_TRUE(drive.LeaveRoom(room)) << drive.failure();
      const Outcome run = Zpx(command, dir);
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("cannot write " + out + ": "), std::string::npos) << run.err;
      EXPECT_EQ(ReadFile(out), "older");
      EXPECT_EQ(std::distance(fs::directory_iterator(drive.dir()), fs::directory_iterator()), 2)
          << "no spare file left behind";
    }
    drive.DropFiller();
    const Outcome run = Zpx(command, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(out).rfind(c.starts, 0), 0u);
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(drive.dir()), fs::directory_iterator()), 1);
  }
}

// ---- Pictures of every kind, through libvips ------------------------------

bool Have(const std::string& tool) { return Shell("command -v " + tool); }

// libvips' own decoding of `in` by its command line: `steps` (vips
// operations, each from the last one's result), then 8-bit sRGB.
test::Rgb LibraryPixels(const std::string& in, const std::vector<std::string>& steps,
                        const TempDir& dir) {
  std::string from = in;
  int n = 0;
  for (const std::string& step : steps) {
    const std::string to = dir.path() + "/step" + std::to_string(n++) + ".v";
    const size_t space = step.find(' ');
    const std::string op = step.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : step.substr(space);
    EXPECT_TRUE(Shell("vips " + op + " " + from + " " + to + rest)) << step;
    from = to;
  }
  const std::string v = dir.path() + "/library.v", raw = dir.path() + "/library.raw";
  EXPECT_TRUE(Shell("vips colourspace " + from + " " + dir.path() + "/srgb.v srgb && vips cast " +
                    dir.path() + "/srgb.v " + v + " uchar && vips rawsave " + v + " " + raw));
  test::Rgb rgb{0, 0, {}};
  const std::string size = dir.path() + "/size";
  EXPECT_TRUE(Shell("vipsheader -f width " + v + " >" + size + " && vipsheader -f height " + v +
                    " >>" + size));
  if (std::sscanf(ReadFile(size).c_str(), "%d %d", &rgb.width, &rgb.height) != 2) return rgb;
  const std::string pixels = ReadFile(raw);
  rgb.pixels.assign(pixels.begin(), pixels.end());
  return rgb;
}

// The largest difference of two pictures' pairs, Y unsigned and C signed.
int PairsApart(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) {
    ADD_FAILURE() << a.size() << " against " << b.size();
    return 256;
  }
  int off = 0;
  for (size_t i = 0; i < a.size(); ++i)
    off = std::max(off, std::abs(i % 2 == 0 ? a[i] - b[i] : int8_t(a[i]) - int8_t(b[i])));
  return off;
}

// An EXIF block saying "turn a quarter right" (orientation 6), put in
// after the JPEG's start marker.
std::string TurnedRight(const std::string& jpeg) {
  const std::string exif(
      "\xFF\xE1\x00\x22"
      "Exif\0\0"
      "MM\0*\0\0\0\x08"
      "\0\x01"
      "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"
      "\0\0\0\0",
      36);
  return jpeg.substr(0, 2) + exif + jpeg.substr(2);
}

// Pictures of each kind as Debian's encoders make them, each brought in
// as libvips decodes it (upright, in sRGB, over white, 8-bit), to within
// a step of rounding; a kind whose encoder is missing here is passed over.
TEST(ZpxImportKinds, EveryKindComesInAsLibvipsDecodesIt) {
  TempDir dir;
  const std::string src = dir.path() + "/src";
  ASSERT_TRUE(Shell("convert -seed 7 -size 96x64 plasma: " + src + ".png")) << "needs ImageMagick";
  ASSERT_TRUE(Shell("convert " + src + ".png -depth 8 " + src + ".ppm && convert " + src + ".png " +
                    src + ".tif"));
  struct Case {
    const char* name;
    const char* tool;
    std::string make;  // the shell command that makes OUT
    std::vector<std::string> steps;
  };
  const std::string s = src;
  const Case cases[] = {
      {"PNG, 16 bits with alpha",
       "convert",
       "convert " + s + ".png -depth 16 -alpha set -channel A -evaluate set 60% +channel OUT",
       {"flatten --background 65535"}},
      {"WebP, lossless", "cwebp", "cwebp -quiet -lossless " + s + ".png -o OUT", {}},
      {"WebP, lossy with alpha",
       "convert",
       "convert " + s + ".png -alpha set -channel A -evaluate set 40% +channel WEBP:OUT",
       {"flatten --background 255"}},
      {"HEIC", "heif-enc", "heif-enc -q 90 " + s + ".png -o OUT.heic && mv OUT.heic OUT", {}},
      {"AVIF", "vips", "vips copy " + s + ".png OUT.avif && mv OUT.avif OUT", {}},
      {"GIF", "convert", "convert " + s + ".png GIF:OUT", {}},
      {"TIFF, LZW", "tiffcp", "tiffcp -c lzw " + s + ".tif OUT", {}},
      {"TIFF, deflate", "tiffcp", "tiffcp -c zip " + s + ".tif OUT", {}},
      {"TIFF, 16 bits", "convert", "convert " + s + ".png -depth 16 TIFF:OUT", {}},
      {"JPEG, CMYK",
       "convert",
       "convert " + s + ".png -colorspace CMYK JPEG:OUT",
       {"icc_transform srgb --input-profile cmyk"}},
      {"JPEG, arithmetic", "cjpeg", "cjpeg -arithmetic " + s + ".ppm > OUT", {}},
      {"JPEG, a Display P3 profile",
       "vips",
       "vips icc_transform " + s + ".png OUT.jpg p3 && mv OUT.jpg OUT",
       {"icc_transform srgb --embedded"}},
      {"BMP, 8 bits RLE",
       "convert",
       "convert " + s + ".png -colors 100 -compress RLE BMP3:OUT",
       {}},
      {"BMP, 32 bits with alpha",
       "convert",
       "convert " + s + ".png -alpha set -channel A -evaluate set 50% +channel BMP:OUT",
       {"flatten --background 255"}},
      {"BMP, 1 bit", "convert", "convert " + s + ".png -monochrome BMP3:OUT", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Have(c.tool)) continue;
    const std::string in = dir.path() + "/in", out = dir.path() + "/OUT.ZPX";
    std::string make = c.make;
    for (size_t at; (at = make.find("OUT")) != std::string::npos;) make.replace(at, 3, in);
    std::filesystem::remove(in);
    if (!Shell(make)) continue;  // an encoder this system's build lacks
    const Outcome run = Zpx("import " + in + " " + out, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const test::Rgb library = LibraryPixels(in, c.steps, dir);
    ASSERT_EQ(library.width, 96);
    EXPECT_LE(PairsApart(Rows(ReadFile(out)), test::ExpectedPairs(library)), 1);
  }
}

// A photo whose EXIF says to turn it comes in upright, as libvips turns
// it, whatever its width.
TEST(ZpxImportKinds, AnExifTurnedJpegComesInUpright) {
  TempDir dir;
  ASSERT_TRUE(Shell("convert -seed 3 -size 80x48 plasma: -depth 8 " + dir.path() + "/src.ppm"));
  ASSERT_TRUE(Shell("cjpeg -quality 95 " + dir.path() + "/src.ppm > " + dir.path() + "/flat.jpg"));
  const std::string in = dir.path() + "/turned.jpg", out = dir.path() + "/OUT.ZPX";
  WriteFile(in, TurnedRight(ReadFile(dir.path() + "/flat.jpg")));
  const Outcome run = Zpx("import " + in + " " + out, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  PairPicture picture;
  std::string error;
  ASSERT_TRUE(ReadZpx(out, picture, error)) << error;
  EXPECT_EQ(picture.width, 48);
  EXPECT_EQ(picture.height, 80);
  const test::Rgb library = LibraryPixels(in, {"autorot"}, dir);
  EXPECT_LE(PairsApart(picture.pairs, test::ExpectedPairs(library)), 1);
}

// What Lumora's readers refuse for its kind (a monochrome BMP, an LZW
// TIFF, an arithmetic-coded JPEG) comes in through libvips; what they
// refuse for its width still needs --fit.
TEST(ZpxImport, WhatTheReadersRefuseComesThroughLibvips) {
  struct Case {
    const char* fixture;
    const char* says;  // the refusal, or null for a picture that comes in
  };
  constexpr Case cases[] = {
      {"bmp24_w1000.bmp", "1000 pixels wide; Lumora opens pictures less than 1000 pixels wide"},
      {"jpeg/wide1000.jpg", "1000 pixels wide; Lumora opens pictures less than 1000 pixels wide"},
      {"bmp1.bmp", nullptr},
      {"tif_lzw.tif", nullptr},
      {"jpeg/arithmetic.jpg", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    TempDir dir;
    const std::string out = dir.path() + "/OUT.ZPX";
    const Outcome run = Zpx("import " + Fixture(c.fixture) + " " + out, dir);
    if (c.says != nullptr) {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
      EXPECT_FALSE(test::FileExists(out));
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    const test::Rgb library = LibraryPixels(Fixture(c.fixture), {}, dir);
    EXPECT_LE(PairsApart(Rows(ReadFile(out)), test::ExpectedPairs(library)), 1);
  }
}

// A refusal names the kind and why: the host's reason for a file it cannot
// read, the decoder's for a kind this system does not take.
TEST(ZpxImport, ARefusalNamesTheKindAndTheReason) {
  TempDir dir;
  WriteFile(dir.path() + "/fake.heic", std::string("\0\0\0\x18"
                                                   "ftypheic\0\0\0\0mif1heic",
                                                   24) +
                                           std::string(40, 'x'));
  struct Case {
    std::string in;
    std::string says;
  };
  const Case cases[] = {
      {dir.path() + "/nonexist.png",
       "cannot read " + dir.path() + "/nonexist.png: No such file or directory"},
      {dir.path(), "Is a directory"},
      {dir.path() + "/fake.heic", "HEIC: this system's decoder cannot read it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const Outcome run = Zpx("import " + c.in + " " + dir.path() + "/OUT.ZPX", dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("damaged"), std::string::npos) << run.err;
  }
}

// ---- Batch ------------------------------------------------------------------

// Many pictures into a directory: DOS names, no two alike, an existing
// file kept without --force, a damaged one refused by name; a summary and
// exit status 1; no bar when standard error is not a terminal.
TEST(ZpxBatch, ManyPicturesIntoADirectory) {
  TempDir dir;
  const std::string src = dir.path() + "/src", out = dir.path() + "/drive";
  std::filesystem::create_directories(src + "/b");
  std::filesystem::create_directories(out);
  ASSERT_TRUE(Shell("convert -seed 5 -size 40x30 plasma: '" + src + "/holiday photo.png'"));
  ASSERT_TRUE(Shell("convert " + src + "/'holiday photo.png' " + src + "/b/holiday.photo.png"));
  ASSERT_TRUE(Shell("convert " + src + "/'holiday photo.png' " + src + "/kept.gif"));
  const std::string png = ReadFile(src + "/holiday photo.png");
  WriteFile(src + "/broken.png", png.substr(0, png.size() / 2));
  WriteFile(out + "/kept.zpx", "older");
  const std::string args = "'" + src + "/holiday photo.png' " + src + "/b/holiday.photo.png " +
                           src + "/kept.gif " + src + "/broken.png " + out + "/";
  const std::string so = dir.path() + "/zpx.out";
  const Outcome run = Zpx("import " + args + " >" + so, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(test::FileExists(out + "/HOLIDAYP.ZPX"));
  EXPECT_TRUE(test::FileExists(out + "/HOLIDA~1.ZPX"));
  EXPECT_EQ(ReadFile(out + "/kept.zpx"), "older");
  EXPECT_FALSE(test::FileExists(out + "/BROKEN.ZPX"));
  EXPECT_EQ(ReadFile(out + "/HOLIDAYP.ZPX"), ReadFile(out + "/HOLIDA~1.ZPX"));
  EXPECT_NE(run.err.find("kept.zpx exists (--force replaces it)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(src + "/broken.png: "), std::string::npos) << run.err;
  EXPECT_NE(ReadFile(so).find("2 of 4 pictures imported"), std::string::npos) << ReadFile(so);
  EXPECT_EQ(run.err.find('\r'), std::string::npos) << "no progress bar";

  const Outcome forced = Zpx("import --force " + src + "/kept.gif " + out + "/", dir);
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(ReadFile(out + "/kept.zpx").substr(0, 4), "ZPX ");
}

// One picture: an output name Lumora would not list is refused unless
// --force; --version and --help answer.
TEST(ZpxCommand, AnOutputNotEndingInZpxNeedsForce) {
  TempDir dir;
  const std::string in = Fixture("bmp24_w999.bmp");
  const Outcome refused = Zpx("import " + in + " " + dir.path() + "/out.png", dir);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("not a .ZPX name"), std::string::npos) << refused.err;
  EXPECT_FALSE(test::FileExists(dir.path() + "/out.png"));
  EXPECT_EQ(Zpx("import --force " + in + " " + dir.path() + "/out.png", dir).status, 0);
  EXPECT_EQ(Zpx("import " + in + " " + dir.path() + "/lower.zpx", dir).status, 0);
  EXPECT_EQ(Zpx("--version", dir).status, 0);
  EXPECT_EQ(Zpx("--help", dir).status, 0);
}

// ---- Export ---------------------------------------------------------------

// Export, then import: every sample's pairs come back; a JPEG's pairs that
// no colour makes (ringing at saturated edges) come back as the nearest
// pair colours make, and are few. The test card's red bar has the worst:
// Y 209 with Cr 56 asks for R = 321, 22 steps of Y and Cr from any colour.
TEST(ZpxRoundTrip, ExportThenImportGivesThePairsBack) {
  struct Case {
    const char* sample;
    double unchanged;  // at least this share of the bytes
    int off;           // and none further off than this
  };
  // clang-format off
  constexpr Case cases[] = {
      {"TESTCARD.BMP", 1.0, 0},  {"TESTCARD.TIF", 1.0, 0}, {"TESTCARD.ZPX", 1.0, 0},
      {"TESTCARD.JPG", 0.985, 22},
      {"SCENE.BMP", 1.0, 0},     {"SCENE.TIF", 1.0, 0},    {"SCENE.ZPX", 1.0, 0},
      {"SCENE.JPG", 0.998, 2},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    TempDir dir;
    const std::string first = dir.path() + "/FIRST.ZPX", png = dir.path() + "/out.png",
                      second = dir.path() + "/SECOND.ZPX";
    ASSERT_EQ(Zpx("import " + Sample(c.sample) + " " + first, dir).status, 0);
    ASSERT_EQ(Zpx("export " + first + " " + png, dir).status, 0);
    ASSERT_EQ(Zpx("import " + png + " " + second, dir).status, 0);
    const Bytes a = Rows(ReadFile(first)), b = Rows(ReadFile(second));
    ASSERT_EQ(a.size(), b.size());
    size_t same = 0;
    int off = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      same += a[i] == b[i];
      // Y unsigned, C signed.
      const int d = i % 2 == 0 ? a[i] - b[i] : int8_t(a[i]) - int8_t(b[i]);
      off = std::max(off, std::abs(d));
    }
    EXPECT_GE(static_cast<double>(same) / a.size(), c.unchanged) << same << " of " << a.size();
    EXPECT_LE(off, c.off);
  }
}

TEST(ZpxExport, SizeScalesDownAndADamagedZpxGetsNoFile) {
  TempDir dir;
  const std::string png = dir.path() + "/thumb.png";
  ASSERT_EQ(Zpx("export --size 128 " + Sample("SCENE.ZPX") + " " + png, dir).status, 0);
  RgbPicture thumb;
  std::string error;
  PictureHeader header;
  ASSERT_TRUE(ReadHeader(png, "PNG", header, error)) << error;
  ASSERT_TRUE(LoadPicture(png, "PNG", header, 0, thumb, error)) << error;
  EXPECT_EQ(thumb.width, 128);
  EXPECT_EQ(thumb.height, 85);  // 266 * 128 / 400 = 85.1

  const std::string whole = ReadFile(Sample("SCENE.ZPX"));
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {"rows cut short", whole.substr(0, whole.size() - 1), "rows end early"},
      {"header cut short", whole.substr(0, 20), "header ends early"},
      {"another magic", "XPZ " + whole.substr(4), "not a ZPX file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.path() + "/BAD.ZPX", c.bytes);
    const Outcome run = Zpx("export " + dir.path() + "/BAD.ZPX " + dir.path() + "/bad.png", dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(test::FileExists(dir.path() + "/bad.png"));
  }
}

TEST(ZpxCommand, UnknownCommandsAndOptionsAreTold) {
  TempDir dir;
  for (const char* args : {"", "convert a b", "import --wide a b", "export a", "import a b c"}) {
    SCOPED_TRACE(args);
    const Outcome run = Zpx(args, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("Usage: zpx"), std::string::npos) << run.err;
  }
  EXPECT_EQ(Zpx("--help", dir).status, 0);
}

}  // namespace
}  // namespace lmr::zpx
