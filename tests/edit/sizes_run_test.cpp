// The real program on the headless machine: a picture opened through the
// file dialog, Reduction, Canvas Size and New driven by clicks and typed
// digits, and the picture saved after each. The expected rows come from
// the arithmetic written out plainly here, pixel by pixel from the whole
// picture, not from the program's streaming code.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_lmr.h"
#include "tests/support/yc_picture.h"

namespace lmr {
namespace {

using Picture = test::YcPicture;
using test::Zpx;

Picture Blank(int width, int height, uint8_t y, int8_t c) {
  return {width, height, std::vector<uint8_t>(width * height, y),
          std::vector<int8_t>(width * height, c)};
}

// Odd sizes, every Y and both signs of C, no two neighbours alike.
Picture MakePicture(int width, int height) {
  Picture p = Blank(width, height, 0, 0);
  for (int r = 0; r < height; ++r)
    for (int x = 0; x < width; ++x) {
      p.y[r * width + x] = static_cast<uint8_t>((x * 41 + r * 67 + (x * r) % 5 * 13) % 256);
      p.c[r * width + x] = static_cast<int8_t>((x * 23 + r * 31) % 256 - 128);
    }
  return p;
}

int Floor256(int v) { return v >= 0 ? v / 256 : -((255 - v) / 256); }

// Bilinear with weights 255 - f and f in 1/256 steps; past the right edge
// the last pixel, and the last pair's C of the same kind; below the last
// row the last row.
Picture Reduced(const Picture& p, int width, int height) {
  Picture out = Blank(width, height, 0, 0);
  const int xStep = p.width * 256 / width, yStep = p.height * 256 / height;
  auto across = [&](int x, int r, int& y, int& c) {
    const int at = x * xStep, q = at / 256, f = at % 256, kind = x % 2;
    const int right = q + 1 < p.width ? q + 1 : p.width - 1;
    int own = q / 2 * 2 + kind, next = own + 2;
    while (own >= p.width) own -= 2;
    while (next >= p.width) next -= 2;
    y = p.Y(q, r) * (255 - f) / 256 + p.Y(right, r) * f / 256;
    c = Floor256(p.C(own, r) * (255 - f) + p.C(next, r) * f);
  };
  for (int j = 0; j < height; ++j) {
    const int at = j * yStep, r = at / 256, f = at % 256;
    const int below = r + 1 < p.height ? r + 1 : p.height - 1;
    for (int x = 0; x < width; ++x) {
      int yu, cu, yl, cl;
      across(x, r, yu, cu);
      across(x, below, yl, cl);
      out.y[j * width + x] = static_cast<uint8_t>((yu * (255 - f) + yl * f) / 256);
      out.c[j * width + x] = static_cast<int8_t>(Floor256(cu * (255 - f) + cl * f));
    }
  }
  return out;
}

// The picture on a white canvas; `vertical`, `horizontal` 0, 1, 2 for top
// or left, middle, bottom or right: the picture's corner lands at the
// lower half (or all) of the size difference, negative when it is cut.
Picture Canvased(const Picture& p, int width, int height, int vertical, int horizontal) {
  auto lead = [](int difference, int part) {
    const int d = difference < 0 ? -difference : difference;
    const int n = part == 0 ? 0 : (part == 1 ? d / 2 : d);
    return difference < 0 ? -n : n;
  };
  const int left = lead(width - p.width, horizontal), top = lead(height - p.height, vertical);
  Picture out = Blank(width, height, 255, 0);
  for (int r = 0; r < height; ++r)
    for (int x = 0; x < width; ++x) {
      const int sx = x - left, sr = r - top;
      if (sx < 0 || sx >= p.width || sr < 0 || sr >= p.height) continue;
      out.y[r * width + x] = static_cast<uint8_t>(p.Y(sx, sr));
      out.c[r * width + x] = static_cast<int8_t>(p.C(sx, sr));
    }
  return out;
}

// Screen points: menu titles at y 27, items six rows below their label's
// top; the size dialogs and New stand at 104, 60.
std::string Click(int x, int y) {
  return "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
std::string Menu(int titleX, int itemY) {
  return Click(titleX, 27) + Click(titleX + 10, itemY + 6);
}
std::string InDialog(int x, int y) { return Click(104 + x, 60 + y); }
std::string Typed(const std::string& digits) { return "type " + digits + "\nkey 13\n"; }

const std::string kUndo = Menu(78, 40);
const std::string kReduction = Menu(134, 78);
const std::string kCanvasSize = Menu(134, 94);
const std::string kNew = Menu(30, 40);
// The size panel's fields and buttons, the Proportion box, the grid.
const std::string kWidthField = InDialog(120, 136);
const std::string kHeightField = InDialog(120, 164);
const std::string kSizeOk = InDialog(230, 52);
const std::string kProportion = InDialog(107, 198);
std::string Cell(int v, int h) { return InDialog(210 + 20 * h, 130 + 20 * v); }
// New's fields and OK.
const std::string kNewWidth = InDialog(130, 40);
const std::string kNewHeight = InDialog(130, 70);
const std::string kNewOk = InDialog(60, 134);
// Any click takes a message box away.
const std::string kDismiss = Click(620, 380);

TEST(SizesRun, EachDialogByClicksAndDigitsSavesTheExpectedRows) {
  const Picture start = MakePicture(23, 17);
  struct Step {
    const char* name;
    std::string script;
    Picture expected;
  };
  // Proportion is on at start: width 15 gives height 15 * 17 / 23 = 11.
  const Picture reduced = Reduced(start, 15, 11);
  const Picture reducedAgain = Reduced(reduced, 9, 8);
  const Picture canvas = Canvased(reduced, 30, 7, 2, 2);
  const Picture sameSize = Reduced(canvas, 30, 7);
  const std::vector<Step> steps = {
      {"RED.ZPX", kReduction + kWidthField + Typed("15") + kSizeOk, reduced},
      {"RED2.ZPX",
       kReduction + kProportion + kWidthField + Typed("9") + kHeightField + Typed("8") + kSizeOk,
       reducedAgain},
      {"UNDO.ZPX", kUndo, reduced},
      {"CANVAS.ZPX",
       kCanvasSize + kWidthField + Typed("30") + kHeightField + Typed("007") + Cell(2, 2) + kSizeOk,
       canvas},
      {"WIDE.ZPX", kCanvasSize + kWidthField + Typed("1000") + kSizeOk + kDismiss, canvas},
      {"SAME.ZPX", kReduction + kSizeOk, sameSize},
      {"NEW.ZPX", kNew + kNewWidth + Typed("100") + kNewHeight + Typed("50") + kNewOk,
       Blank(100, 50, 255, 0)},
      {"NEW640.ZPX", kNew + kNewOk, Blank(640, 480, 255, 0)},
      {"NOTNEW.ZPX", kNew + kNewWidth + Typed("1000") + kNewOk + kDismiss, Blank(640, 480, 255, 0)},
      // Undo is disabled after New: the click on it does nothing, and one
      // beside the menu closes it.
      {"UNDONE.ZPX", kUndo + Click(500, 300), Blank(640, 480, 255, 0)},
  };

  std::vector<test::SavedStep> saved;
  for (const Step& step : steps) saved.push_back({step.name, step.script, Zpx(step.expected)});
  test::ExpectSavedSteps(Zpx(start), saved);
}

}  // namespace
}  // namespace lmr
