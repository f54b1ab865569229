// lmr_printview as a user runs it: on a job the real program printed, and
// on files that are not whole jobs.
#include <png.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/work_image.h"
#include "tests/support/run_lmr.h"
#include "tools/lmr_printview/print_job.h"

namespace lmr {
namespace {

using Rgb = std::array<int, 3>;

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

bool ReadRgbPng(const std::string& path, RgbPicture& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  const bool rgb8 =
      png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8;
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.rgb.assign(static_cast<size_t>(3) * out.width * out.height, 0);
  if (rgb8)
    for (int y = 0; y < out.height; ++y)
      png_read_row(png, out.rgb.data() + 3 * y * out.width, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return rgb8;
}

int RunViewer(const std::string& args) {
  const std::string command = std::string(LMR_PRINTVIEW) + " " + args + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Twelve blocks of 120 x 120 in four columns and three rows, from the
// corners of the colour cube to mixtures and greys.
constexpr int kBlock = 120, kColumns = 4, kRows = 3;
constexpr Rgb kColours[kRows][kColumns] = {
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}},
    {{0, 255, 255}, {255, 0, 255}, {128, 128, 128}, {40, 30, 20}},
    {{240, 140, 30}, {200, 220, 250}, {120, 40, 160}, {20, 140, 130}},
};
constexpr Rgb kPaper = {255, 255, 255};

// The blocks as the work image holds them, by the readers' arithmetic.
std::string BlocksZpx() {
  const int width = kColumns * kBlock, height = kRows * kBlock;
  std::string zpx = test::ZpxHeader(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb& c = kColours[y / kBlock][x / kBlock];
      const YcColour yc = EncodeRgb(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                                    static_cast<uint8_t>(c[2]));
      zpx += static_cast<char>(yc.y);
      zpx += static_cast<char>(ColumnC(yc, x));
    }
  return zpx;
}

// The mean colour of a rectangle, 4 pixels in from each side.
Rgb Mean(const RgbPicture& p, int x, int y, int width, int height) {
  long sum[3] = {};
  long n = 0;
  for (int r = y + 4; r < y + height - 4; ++r)
    for (int c = x + 4; c < x + width - 4; ++c, ++n)
      for (int k = 0; k < 3; ++k) sum[k] += p.rgb[3 * (r * p.width + c) + k];
  return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
}

void ExpectNear(const Rgb& shown, const Rgb& expected, const std::string& where) {
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(shown[k], expected[k], 6) << where << ", channel "
                                          << "RGB"[k];
}

// One landscape copy, then after Page Setup's Portrait two portrait ones,
// all in one capture: three pictures in the raster's orientation, each
// block where the picture put it and blank paper around it.
TEST(PrintView, PicturesOfAPrintedJobResembleTheOriginal) {
  test::TempDir dir;
  const std::string work = dir.Make("work"), pictures = dir.Make("pictures");
  test::WriteFile(pictures + "/PIC.ZPX", BlocksZpx());
  const std::string job = dir.path() + "/job.prn";
  const std::string colorPrintOk = "click 30 27\nclick 40 192\nclick 394 218\n";
  const std::string script = "click 30 27\nclick 40 62\nclick 304 90\ntype PIC.ZPX\nkey 13\n" +
                             colorPrintOk +
                             "click 30 27\nclick 40 176\nclick 387 260\nclick 450 350\n"
                             "click 30 27\nclick 40 192\nclick 438 128\nclick 394 218\nhalt\n";
  const test::LmrRun run =
      test::RunLmr({"A:"}, {{"LMR_DRIVE_A", work}, {"LMR_DRIVE_C", pictures}, {"LMR_PRINTER", job}},
                   script, pictures);
  ASSERT_EQ(run.status, 0) << run.err;

  ASSERT_EQ(RunViewer(job), 0);
  struct Copy {
    const char* file;
    int width, height;
  };
  constexpr Copy copies[] = {
      {"job-1.png", 640, 480}, {"job-2.png", 480, 640}, {"job-3.png", 480, 640}};
  for (const Copy& c : copies) {
    SCOPED_TRACE(c.file);
    RgbPicture shown;
    ASSERT_TRUE(ReadRgbPng(dir.path() + "/" + c.file, shown));
    ASSERT_EQ(shown.width, c.width);
    ASSERT_EQ(shown.height, c.height);
    for (int r = 0; r < kRows; ++r)
      for (int k = 0; k < kColumns; ++k)
        ExpectNear(Mean(shown, k * kBlock, r * kBlock, kBlock, kBlock), kColours[r][k],
                   "block " + std::to_string(r) + ", " + std::to_string(k));
    const int pictureWidth = kColumns * kBlock, pictureHeight = kRows * kBlock;
    if (c.width > pictureWidth)
      ExpectNear(Mean(shown, pictureWidth, 0, c.width - pictureWidth, c.height), kPaper, "right");
    ExpectNear(Mean(shown, 0, pictureHeight, c.width, c.height - pictureHeight), kPaper, "below");
  }
  EXPECT_FALSE(test::FileExists(dir.path() + "/job-4.png"));
}

// No printer: the "Printer is not Ready" box, and one line on standard
// error that tells how a printer is set up.
TEST(PrintView, WithoutAPrinterStandardErrorSaysHowToSetOneUp) {
  test::TempDir dir;
  const std::string work = dir.Make("work"), pictures = dir.Make("pictures");
  test::WriteFile(pictures + "/PIC.ZPX", BlocksZpx());
  const std::string script =
      "click 30 27\nclick 40 62\nclick 304 90\ntype PIC.ZPX\nkey 13\n"
      "click 30 27\nclick 40 192\nclick 394 218\nclick 320 200\nhalt\n";
  const test::LmrRun run =
      test::RunLmr({"A:"}, {{"LMR_DRIVE_A", work}, {"LMR_DRIVE_C", pictures}}, script, pictures);
  ASSERT_EQ(run.status, 0) << run.err;
  const size_t told = run.err.find("set LMR_PRINTER to a file");
  ASSERT_NE(told, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("LMR_PRINTER", told + 20), std::string::npos) << "told once: " << run.err;
}

// Whole copies are written; a file that is not a job, or ends inside a
// copy, fails after them. PREFIX names the pictures.
TEST(PrintView, IncompleteJobsFailAfterTheWholeCopies) {
  std::string header = "ZPX \x04X\x02\x80     Y\x01\xE0     A\x03      N\x01      ";
  const std::string planes(3 * 640 * 480, '\0');
  std::string portrait = header;
  portrait[22] = 2;
  std::string unknown = header;
  unknown[22] = 5;
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    int pictures;
  };
  const Case cases[] = {
      {"one copy", header + planes, 0, 1},
      {"a landscape and a portrait copy", header + planes + portrait + planes, 0, 2},
      {"cut short", header + planes.substr(1), 1, 0},
      {"second copy cut short", header + planes + header + "abc", 1, 1},
      {"not a job", "hello, printer", 1, 0},
      {"empty", "", 1, 0},
      {"no direction", unknown + planes, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::WriteFile(dir.path() + "/in.prn", c.bytes);
    EXPECT_EQ(RunViewer(dir.path() + "/in.prn " + dir.path() + "/out"), c.status);
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(test::FileExists(dir.path() + "/out-" + std::to_string(k) + ".png"),
                k <= c.pictures)
          << "picture " << k;
  }
  EXPECT_EQ(RunViewer(""), 2) << "no job named";
}

// The window's pictures of what it prints: each whole copy as it is sent,
// numbered within its job, a job ending where the program reads input
// again; the same pictures lmr_printview makes of the capture.
TEST(PrintView, CopiesSentBecomePicturesJobByJob) {
  std::string landscape = "ZPX \x04X\x02\x80     Y\x01\xE0     A\x03      N\x01      ";
  std::string portrait = landscape;
  portrait[22] = 2;
  std::string planes(3 * 640 * 480, '\0');
  for (size_t i = 0; i < planes.size(); ++i) planes[i] = static_cast<char>(i * 7 / 640);
  const std::string a = landscape + planes, b = portrait + planes;
  constexpr char kOver = '|';  // the job ends here
  struct Case {
    const char* name;
    std::vector<std::string> sent;  // copies, and kOver where a job ends
    std::vector<std::string> pictures;
  };
  const Case cases[] = {
      {"one copy", {a, "|"}, {"print0001-1"}},
      {"two jobs", {a, b, "|", b, "|"}, {"print0001-1", "print0001-2", "print0002-1"}},
      {"a copy cut short", {a.substr(0, 1000), "|", b, "|"}, {"print0001-1"}},
      {"not a job first", {"hello, printer", "|", a}, {"print0001-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    printview::CopyPictures pictures(dir.path());
    std::string capture;
    for (const std::string& piece : c.sent) {
      if (piece.size() == 1 && piece[0] == kOver) {
        pictures.JobOver();
        continue;
      }
      for (char byte : piece) pictures.Sent(static_cast<uint8_t>(byte));
      if (piece.size() > 1000) capture += piece;
    }
    for (const std::string& name : c.pictures)
      EXPECT_TRUE(test::FileExists(dir.path() + "/" + name + ".png")) << name;
    EXPECT_FALSE(test::FileExists(dir.path() + "/print000" + std::to_string(c.pictures.size() + 1) +
                                  "-1.png"));
    if (capture.empty()) continue;
    test::WriteFile(dir.path() + "/capture.prn", capture);
    ASSERT_EQ(RunViewer(dir.path() + "/capture.prn " + dir.path() + "/viewer"), 0);
    EXPECT_EQ(test::ReadFile(dir.path() + "/" + c.pictures[0] + ".png"),
              test::ReadFile(dir.path() + "/viewer-1.png"));
  }
}

// A job's pictures never take a name that is there already.
TEST(PrintView, CopyPicturesTakeTheFirstFreeJobNumber) {
  test::TempDir dir;
  test::WriteFile(dir.path() + "/print0001-1.png", "kept");
  std::string job = "ZPX \x04X\x02\x80     Y\x01\xE0     A\x03      N\x01      ";
  job += std::string(3 * 640 * 480, '\0');
  printview::CopyPictures pictures(dir.path());
  for (char byte : job) pictures.Sent(static_cast<uint8_t>(byte));
  EXPECT_EQ(test::ReadFile(dir.path() + "/print0001-1.png"), "kept");
  EXPECT_TRUE(test::FileExists(dir.path() + "/print0002-1.png"));
}

}  // namespace
}  // namespace lmr
