// The real program on the headless machine: a picture opened through the
// file dialog, every edit run from its menu, and the picture saved after
// each one. The expected rows come from the arithmetic written out plainly
// here, picture at a time, not from the program's streaming code.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/sharpen_curve.h"
#include "data/tone_curves.h"
#include "tests/support/run_lmr.h"
#include "tests/support/yc_picture.h"

namespace lmr {
namespace {

using Picture = test::YcPicture;
using test::Zpx;

// Odd width, so Mirror keeps each C byte with its pixel; steep enough that
// Sharpen's taps see differences of every size.
Picture MakePicture(int width, int height) {
  Picture p{width, height, std::vector<uint8_t>(width * height),
            std::vector<int8_t>(width * height)};
  for (int r = 0; r < height; ++r)
    for (int x = 0; x < width; ++x) {
      p.Y(x, r) = static_cast<uint8_t>((x * 37 + r * 53 + (x * r) % 7 * 9) % 256);
      p.C(x, r) = static_cast<int8_t>((x * 29 + r * 17) % 200 - 100);
    }
  return p;
}

Picture Mirrored(Picture p) {
  Picture out = p;
  for (int r = 0; r < p.height; ++r)
    for (int x = 0; x < p.width; ++x) {
      out.Y(x, r) = p.Y(p.width - 1 - x, r);
      const int from = p.width % 2 ? p.width - 1 - x : p.width - 1 - (x ^ 1);
      out.C(x, r) = p.C(from, r);
    }
  return out;
}

Picture Flipped(Picture p) {
  Picture out = p;
  for (int r = 0; r < p.height; ++r)
    for (int x = 0; x < p.width; ++x) {
      out.Y(x, r) = p.Y(x, p.height - 1 - r);
      out.C(x, r) = p.C(x, p.height - 1 - r);
    }
  return out;
}

Picture Blurred(Picture p) {
  Picture out = p;
  const int w = p.width, h = p.height;
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) {
      const bool edgeRow = r == 0 || r == h - 1, edgeColumn = x == 0 || x == w - 1;
      if (edgeRow && edgeColumn) continue;
      if (edgeRow) {
        out.Y(x, r) = static_cast<uint8_t>((p.Y(x - 1, r) + 2 * p.Y(x, r) + p.Y(x + 1, r)) / 4);
      } else if (edgeColumn) {
        out.Y(x, r) = static_cast<uint8_t>((p.Y(x, r - 1) + 2 * p.Y(x, r) + p.Y(x, r + 1)) / 4);
      } else {
        const int sum =
            4 * p.Y(x, r) + 2 * (p.Y(x, r - 1) + p.Y(x, r + 1) + p.Y(x - 1, r) + p.Y(x + 1, r)) +
            p.Y(x - 1, r - 1) + p.Y(x + 1, r - 1) + p.Y(x - 1, r + 1) + p.Y(x + 1, r + 1);
        out.Y(x, r) = static_cast<uint8_t>((sum + 8) / 16);
      }
    }
  return out;
}

int Push(int d) { return d < 0 ? -kSharpenCurve[-d] : kSharpenCurve[d]; }

Picture Sharpened(Picture p) {
  Picture out = p;
  for (int r = 2; r < p.height - 2; ++r)
    for (int x = 2; x < p.width - 2; ++x) {
      const int c = p.Y(x, r);
      const int v = c + Push(c - p.Y(x, r - 2)) + Push(c - p.Y(x, r + 2)) +
                    Push(c - p.Y(x + 2, r)) + Push(c - p.Y(x - 2, r));
      out.Y(x, r) = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  return out;
}

Picture Gammaed(Picture p, int position) {
  const auto& curve = kToneCurves[position];
  for (uint8_t& v : p.y) {
    const int segment = v / 16, i = v % 16;
    v = static_cast<uint8_t>(curve[segment] + i * (curve[segment + 1] - curve[segment]) / 16);
  }
  return p;
}

// Brightness and Contrast only: the chroma passes unchanged with Color Gain
// and Tint at 128.
Picture Tuned(Picture p, int brightness, int contrast) {
  const int offset = (brightness - 128) >> 1;
  const int gain = contrast + 128;
  for (uint8_t& v : p.y) {
    const int t = (v * gain >> 8) + offset;
    v = static_cast<uint8_t>(t < 0 ? 0 : (t > 255 ? 255 : t));
  }
  return p;
}

// Screen points: the main window stands at x 4; menu titles at y 27, items
// six rows below their label's top.
std::string Menu(int titleX, int itemY) {
  return "click " + std::to_string(titleX) + " 27\nclick " + std::to_string(titleX + 10) + " " +
         std::to_string(itemY + 6) + "\n";
}
const std::string kEditUndo = Menu(78, 40);
const std::string kMirror = Menu(134, 40);
const std::string kFlip = Menu(134, 56);
const std::string kGamma = Menu(134, 116);
const std::string kTuning = Menu(134, 132);
const std::string kBlur = Menu(198, 40);
const std::string kSharpen = Menu(198, 56);

// Gamma's dialog stands at screen 104, 60: two knob steps to the right
// (16 pixels from the press), then OK.
constexpr char kGammaToNine[] =
    "move 164 126\npress\nmove 180 126\nrelease\n"
    "click 154 160\n";
// Tuning's dialog stands at screen 104, 60: Brightness up ten steps,
// Contrast dragged 10 pixels right (+40), then OK.
std::string TuningScript() {
  std::string s;
  for (int i = 0; i < 10; ++i) s += "click 352 110\n";
  s += "move 284 140\npress\nmove 294 140\nrelease\n";
  s += "click 184 234\n";
  return s;
}

TEST(EditRun, EveryEditFromItsMenuSavesTheExpectedRows) {
  const Picture start = MakePicture(9, 7);
  const Picture mirrored = Mirrored(start);
  const Picture flipped = Flipped(mirrored);
  const Picture blurred = Blurred(flipped);
  const Picture sharpened = Sharpened(blurred);
  const Picture gammaed = Gammaed(sharpened, 9);
  test::ExpectSavedSteps(
      Zpx(start), {
                      {"MIRROR.ZPX", kMirror, Zpx(mirrored)},
                      {"FLIP.ZPX", kFlip, Zpx(flipped)},
                      {"BLUR.ZPX", kBlur, Zpx(blurred)},
                      {"UNDO1.ZPX", kEditUndo, Zpx(flipped)},
                      {"UNDO2.ZPX", kEditUndo, Zpx(blurred)},
                      {"SHARPEN.ZPX", kSharpen, Zpx(sharpened)},
                      {"GAMMA.ZPX", kGamma + kGammaToNine, Zpx(gammaed)},
                      {"TUNING.ZPX", kTuning + TuningScript(), Zpx(Tuned(gammaed, 138, 168))},
                  });
}

}  // namespace
}  // namespace lmr
