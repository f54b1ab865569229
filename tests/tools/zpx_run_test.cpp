// The zpx tool run as a user runs it: PNG of every kind in, the program's
// own readers behind BMP, TIFF and JPEG, --fit, refusals that leave no
// file, and export then import of the samples.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/work_image.h"
#include "tests/files/picture_reader_fixture.h"
#include "tests/support/run_lmr.h"
#include "tools/zpx/picture_files.h"
#include "tools/zpx/pixels.h"
#include "tools/zpx/program_readers.h"

namespace lmr::zpx {
namespace {

using test::Bytes;
using test::ReadFile;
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

std::string Fixture(const std::string& name) {
  return std::string(LMR_SOURCE_DIR) + "/tests/files/fixtures/" + name;
}
std::string Sample(const std::string& name) {
  return std::string(LMR_SOURCE_DIR) + "/samples/" + name;
}

// The header the program writes for a width x height picture, then rows.
std::string ZpxFile(int width, int height, const Bytes& rows) {
  std::string z = "ZPX \x03X";
  z += static_cast<char>(width >> 8);
  z += static_cast<char>(width);
  z += "     Y";
  z += static_cast<char>(height >> 8);
  z += static_cast<char>(height);
  z += "     A";
  z += '\0';
  z += "      ";
  z.append(rows.begin(), rows.end());
  return z;
}

// A PNG of any kind, as another program would write it. `samples` holds
// the rows' samples in the file's own layout (16-bit ones high byte first).
struct PngSpec {
  int width, height;
  int colourType, depth;
  bool interlaced;
  std::vector<uint8_t> samples;
  std::vector<png_color> palette;
  std::vector<uint8_t> transparency;  // alpha of palette entries
};

void WritePngFile(const std::string& path, const PngSpec& spec) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colourType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!spec.palette.empty())
    png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
  if (!spec.transparency.empty())
    png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()),
                 nullptr);
  png_write_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_bytep> rows(spec.height);
  for (int y = 0; y < spec.height; ++y)
    rows[y] = const_cast<png_bytep>(&spec.samples[rowBytes * y]);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

PngSpec RgbPng(const test::Rgb& rgb) {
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
    PngSpec spec;
    std::vector<uint8_t> rgb;  // what the picture's pixels are taken as
  };
  const Case cases[] = {
      {"RGBA, half and no transparency",
       {2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, false,
        {255, 0, 0, 255,  0, 0, 255, 128,  10, 20, 30, 0,  200, 100, 50, 255}, {}, {}},
       {255, 0, 0,  127, 127, 255,  255, 255, 255,  200, 100, 50}},
      {"palette with a transparent entry",
       {3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {2, 0, 1},
        {{0, 128, 255}, {90, 60, 30}, {1, 2, 3}}, {255, 255, 0}},
       {255, 255, 255,  0, 128, 255,  90, 60, 30}},
      {"palette of 2 bits",
       {4, 1, PNG_COLOR_TYPE_PALETTE, 2, false, {0b00011011},
        {{1, 1, 1}, {2, 2, 2}, {250, 0, 0}, {0, 250, 0}}, {}},
       {1, 1, 1,  2, 2, 2,  250, 0, 0,  0, 250, 0}},
      {"grey of 1 bit",
       {3, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0b10100000}, {}, {}},
       {255, 255, 255,  0, 0, 0,  255, 255, 255}},
      {"grey and alpha, 16 bits",
       {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {0x80, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}, {}, {}},
       {128, 128, 128,  255, 255, 255}},
      {"R, G, B of 16 bits",
       {2, 1, PNG_COLOR_TYPE_RGB, 16, false,
        {0xFF, 0xFF, 0x00, 0x00, 0x12, 0x34,  0x80, 0x7F, 0x40, 0x00, 0x01, 0x00}, {}, {}},
       {255, 0, 18,  128, 64, 1}},
      {"interlaced",
       {3, 3, PNG_COLOR_TYPE_RGB, 8, true,
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
         25, 26, 27}, {}, {}},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
        25, 26, 27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WritePngFile(dir.path() + "/in.png", c.spec);
    const Outcome run = Zpx("import " + dir.path() + "/in.png " + dir.path() + "/OUT.ZPX", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir.path() + "/OUT.ZPX"),
              ZpxFile(c.spec.width, c.spec.height, PairsOf(c.spec.width, c.rgb)));
  }
}

// 1600 wide: refused without --fit, with a message and no file; with it,
// 999 wide and the shape kept, flat areas still exactly their colour.
TEST(ZpxImport, APicture1600WideIsRefusedUnlessFitted) {
  TempDir dir;
  PngSpec spec{1600, 40, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {}};
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 1600; ++x) {
      const bool left = x < 800;
      spec.samples.insert(spec.samples.end(), {uint8_t(left ? 250 : 0), 40, uint8_t(left ? 0 : 220)});
    }
  const std::string in = dir.path() + "/phone.png", out = dir.path() + "/PHONE.ZPX";
  WritePngFile(in, spec);

  const Outcome refused = Zpx("import " + in + " " + out, dir);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("1600 pixels wide"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--fit"), std::string::npos) << refused.err;
  EXPECT_FALSE(test::FileExists(out));

  const Outcome fitted = Zpx("import --fit " + in + " " + out, dir);
  ASSERT_EQ(fitted.status, 0) << fitted.err;
  PairPicture picture;
  std::string error;
  ASSERT_TRUE(ReadZpx(out, picture, error)) << error;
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
      {"text", "hello, world\n", "not a PNG, BMP, TIFF, JPEG or ZPX"},
      {"empty", "", "cannot read"},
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

// What the program's readers refuse, zpx refuses in words of its own.
TEST(ZpxImport, TheReadersRefusalsInWords) {
  struct Case {
    const char* fixture;
    const char* says;
  };
  constexpr Case cases[] = {
      {"bmp24_w1000.bmp", "1000 pixels wide; Lumora opens pictures less than 1000 pixels wide"},
      {"jpeg/wide1000.jpg", "1000 pixels wide; Lumora opens pictures less than 1000 pixels wide"},
      {"bmp1.bmp", "monochrome"},
      {"tif_lzw.tif", "compressed TIFF"},
      {"jpeg/arithmetic.jpg", "JPEG picture Lumora's decoder cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    TempDir dir;
    const Outcome run = Zpx("import " + Fixture(c.fixture) + " " + dir.path() + "/OUT.ZPX", dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(test::FileExists(dir.path() + "/OUT.ZPX"));
  }
}

// ---- Export ---------------------------------------------------------------

// Export, then import: every sample's pairs come back; a JPEG's pairs that
// no colour makes (ringing at saturated edges) come back as the nearest
// colour the program prints, and are few.
TEST(ZpxRoundTrip, ExportThenImportGivesThePairsBack) {
  struct Case {
    const char* sample;
    double unchanged;  // at least this share of the bytes
    int off;           // and none further off than this, where it is bounded
  };
  constexpr int kUnbounded = 255;
  constexpr Case cases[] = {
      {"TESTCARD.BMP", 1.0, 0},  {"TESTCARD.TIF", 1.0, 0}, {"TESTCARD.ZPX", 1.0, 0},
      {"TESTCARD.JPG", 0.98, kUnbounded},
      {"SCENE.BMP", 1.0, 0},     {"SCENE.TIF", 1.0, 0},    {"SCENE.ZPX", 1.0, 0},
      {"SCENE.JPG", 0.99, 2},
  };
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
  ASSERT_TRUE(ReadPng(png, thumb, error)) << error;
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
