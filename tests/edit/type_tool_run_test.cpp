// The real program on the headless machine: a text typed in the Type Tool
// with its colour set on the sliders, dragged over the picture, committed
// by a press beside it and saved; Undo then gives the picture back. The
// expected rows are worked out plainly here from the font and the colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "data/font.h"
#include "tests/support/run_lmr.h"

namespace lmr {
namespace {

using test::ReadFile;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> yc;  // Y, C pairs row by row
  uint8_t& Y(int x, int r) { return yc[2 * (r * width + x)]; }
  uint8_t& C(int x, int r) { return yc[2 * (r * width + x) + 1]; }
};

Picture MakePicture(int width, int height) {
  Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(2 * width * height))};
  for (int r = 0; r < height; ++r)
    for (int x = 0; x < width; ++x) {
      p.Y(x, r) = static_cast<uint8_t>(x * 41 + r * 13 + 7);
      p.C(x, r) = static_cast<uint8_t>(x * 23 - r * 11);
    }
  return p;
}

std::string Zpx(const Picture& p) {
  std::string zpx = test::ZpxHeader(p.width, p.height);
  return zpx + std::string(p.yc.begin(), p.yc.end());
}

// The text's glyph rows 0 to 14 from its top-left pixel, each set bit a
// pixel of the colour where it falls on the picture.
Picture WithText(Picture p, const std::string& text, int column, int row, int red, int green,
                 int blue) {
  const int y = (77 * red + 151 * green + 28 * blue) / 256;
  const int cr = static_cast<int>(std::floor((red - y) / 2.0));
  const int cb = static_cast<int>(std::floor((blue - y) / 2.0));
  for (int g = 0; g < 15; ++g)
    for (size_t j = 0; j < text.size(); ++j)
      for (int b = 0; b < 8; ++b) {
        const int x = column + 8 * static_cast<int>(j) + b, r = row + g;
        if (x >= p.width || r >= p.height) continue;
        if (!(kFont[text[j] - 32][g] >> (7 - b) & 1)) continue;
        p.Y(x, r) = static_cast<uint8_t>(y);
        p.C(x, r) = static_cast<uint8_t>(x % 2 ? cb : cr);
      }
  return p;
}

// Screen points. The main window stands at x 4, menu items six rows below
// their labels; the Type Tool's dialog at 104, 60.
constexpr char kOpenPicture[] = "click 30 27\nclick 40 62\nclick 304 90\ntype PIC.ZPX\nkey 13\n";
constexpr char kEditText[] = "click 78 27\nclick 88 122\n";
constexpr char kRedUp[] = "click 440 134\n";
constexpr char kField[] = "click 250 100\n";
constexpr char kOk[] = "click 214 224\n";
constexpr char kZoomIn[] = "click 30 389\n";
constexpr char kZoomOut[] = "click 12 389\n";
constexpr char kSave[] = "click 30 27\nclick 40 100\n";
constexpr char kSaveAs[] = "click 30 27\nclick 40 116\n";
constexpr char kUndo[] = "click 78 27\nclick 88 46\n";
std::string NameInSaveDialog(const std::string& name) {
  return "click 304 90\ntype " + name + "\nkey 13\n";
}

TEST(TypeToolRun, TypedDraggedCommittedAndSavedTextIsInTheRows) {
  test::TempDir dir;
  const std::string work = dir.Make("work");
  const std::string pictures = dir.Make("pictures");
  const Picture start = MakePicture(53, 32);
  test::WriteFile(pictures + "/PIC.ZPX", Zpx(start));

  std::string script = kOpenPicture;
  script += kEditText;
  // Red 3, green dragged 10 pixels right (168), blue 20 pixels (80).
  script += std::string(kRedUp) + kRedUp + kRedUp;
  script += "move 380 160\npress\nmove 390 160\nrelease\n";
  script += "move 380 186\npress\nmove 400 186\nrelease\n";
  // Clicks on OK and on red's arrow while the text is typed are lost.
  script += std::string(kField) + "type Hi\n" + kOk + kRedUp + "type $\nkey 13\n";
  script += kOk;
  // The text floats at image 96, 164; zoomed in and out it stays there.
  script += std::string(kZoomIn) + kZoomOut;
  // Held at its pixel 100, 170 (screen 108, 206) and dragged 60 left, 140 up.
  script += "move 108 206\npress\nmove 48 66\nrelease\n";
  script += "click 13 41\n";  // beside the text: committed
  // ChosenFileName holds "Hi$", so Save asks for a name.
  script += kSave + NameInSaveDialog("TEXT.ZPX");
  script += kUndo + std::string(kSaveAs) + NameInSaveDialog("UNDO.ZPX");
  script += "halt\n";

  const test::LmrRun run =
      test::RunLmr({"A:"}, {{"LMR_DRIVE_A", work}, {"LMR_DRIVE_C", pictures}}, script, pictures);
  ASSERT_EQ(run.status, 0) << run.err;

  const Picture expected = WithText(start, "Hi$", 36, 24, 3, 168, 80);
  EXPECT_TRUE(ReadFile(pictures + "/TEXT.ZPX") == Zpx(expected)) << "the saved text differs";
  EXPECT_TRUE(ReadFile(pictures + "/UNDO.ZPX") == Zpx(start)) << "Undo gives the picture back";
  EXPECT_EQ(ReadFile(pictures + "/PIC.ZPX"), Zpx(start)) << "the opened file is left alone";
}

}  // namespace
}  // namespace lmr
