/*
 * Filters the Y bytes of the work image in one pass from top to bottom. A window of row pointers
 * into s.editRows holds the source rows a kernel needs, and one further buffer takes the result,
 * so later rows are still computed from unfiltered neighbours. Each turn of the loop reads the
 * newest row into the window's last slot, builds and writes one row, counts it and slides the
 * window. Rows without a full kernel are written before and after that loop.
 */
#include "edit/filters.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "data/sharpen_curve.h"
#include "edit/edit_pass.h"

namespace lmr {

namespace {

// Sizes the kernels need on each axis.
constexpr int kBlurMinimum = 3;
constexpr int kSharpenMinimum = 5;

uint8_t Smooth121(int a, int b, int c) { return static_cast<uint8_t>((a + 2 * b + c) >> 2); }

// The curve's push for a signed difference, with its sign.
int Push(int difference) {
  // The curve is indexed by size alone, 0 to 255 for two Y values: 25 gives 10 and -25 gives -10.
  return difference < 0 ? -kSharpenCurve[-difference] : kSharpenCurve[difference];
}

uint8_t LimitY(int y) { return static_cast<uint8_t>(y < 0 ? 0 : (y > 255 ? 255 : y)); }

// The next row's buffer is the oldest one: the window moves on without a
// byte copied.
template <size_t N>
void SlideWindow(uint8_t* (&window)[N]) {
  // Only the pointers turn, so the last slot holds a stale row until the next read fills it.
  std::rotate(window, window + 1, window + N);
}

// Too small for the kernel: the picture as it was, so the edit still
// completes and Undo has its two pictures.
void CopyPass(State& s) {
  const int height = s.image.height;
  RunEditPass(s, height, [&](EditPass& pass) {
    for (int r = 0; r < height; ++r) {
      ReadEditRow(s, pass, s.editRows[0]);
      WriteEditRow(s, pass, s.editRows[0]);
      CountEditRow(s, pass);
    }
  });
}

}  // namespace

void BlurBorderRow(const uint8_t* row, uint8_t* out, int width) {
  std::memcpy(out, row, 2u * width);
  for (int x = 1; x < width - 1; ++x)
    out[2 * x] = Smooth121(row[2 * x - 2], row[2 * x], row[2 * x + 2]);
}

void BlurRow(const uint8_t* const window[3], uint8_t* out, int width) {
  const uint8_t* up = window[0];
  const uint8_t* row = window[1];
  const uint8_t* down = window[2];
  std::memcpy(out, row, 2u * width);
  for (const int x : {0, width - 1}) out[2 * x] = Smooth121(up[2 * x], row[2 * x], down[2 * x]);
  for (int x = 1; x < width - 1; ++x) {
    const int i = 2 * x;
    // The weights add up to 16, so a flat area keeps its value: all nine at 100 give 1600, and
    // (1600 + 8) >> 4 is 100.
    const int sum = 4 * row[i] + 2 * (up[i] + down[i] + row[i - 2] + row[i + 2]) + up[i - 2] +
                    up[i + 2] + down[i - 2] + down[i + 2];
    out[i] = static_cast<uint8_t>((sum + 8) >> 4);  // at most 16 * 255 + 8: no limit needed
  }
}

void SharpenRow(const uint8_t* const window[5], uint8_t* out, int width) {
  const uint8_t* up = window[0];
  const uint8_t* row = window[2];
  const uint8_t* down = window[4];
  std::memcpy(out, row, 2u * width);
  for (int x = 2; x < width - 2; ++x) {
    const int i = 2 * x;
    const int c = row[i];
    // Two bytes a pixel, so 4 bytes is two columns. With c 100 and all four neighbours 75, each
    // push is 10 and the result 140.
    const int push =
        Push(c - up[i]) + Push(c - down[i]) + Push(c - row[i + 4]) + Push(c - row[i - 4]);
    out[i] = LimitY(c + push);
  }
}

void Blur(State& s) {
  const int width = s.image.width;
  const int height = s.image.height;
  if (width < kBlurMinimum || height < kBlurMinimum) {
    CopyPass(s);
    return;
  }
  // Counts only the middle rows, so the counter is 1 at the last of them.
  RunEditPass(s, height - 2, [&](EditPass& pass) {
    uint8_t* window[3] = {s.editRows[0], s.editRows[1], s.editRows[2]};
    uint8_t* const out = s.editRows[3];
    ReadEditRow(s, pass, window[0]);
    ReadEditRow(s, pass, window[1]);
    BlurBorderRow(window[0], out, width);
    WriteEditRow(s, pass, out);
    for (int y = 1; y < height - 1; ++y) {
      ReadEditRow(s, pass, window[2]);
      BlurRow(window, out, width);
      WriteEditRow(s, pass, out);
      CountEditRow(s, pass);
      SlideWindow(window);
    }
    // The final slide has moved row height - 1 from window[2] to here.
    BlurBorderRow(window[1], out, width);  // the last row
    WriteEditRow(s, pass, out);
  });
}

void Sharpen(State& s) {
  const int width = s.image.width;
  const int height = s.image.height;
  if (width < kSharpenMinimum || height < kSharpenMinimum) {
    CopyPass(s);
    return;
  }
  RunEditPass(s, height - 4, [&](EditPass& pass) {
    uint8_t* window[5] = {s.editRows[0], s.editRows[1], s.editRows[2], s.editRows[3],
                          s.editRows[4]};
    uint8_t* const out = s.editRows[5];
    for (int r = 0; r < 4; ++r) ReadEditRow(s, pass, window[r]);
    // Must go out before the loop, whose reads soon reuse these two buffers.
    WriteEditRow(s, pass, window[0]);
    WriteEditRow(s, pass, window[1]);
    for (int y = 2; y < height - 2; ++y) {
      ReadEditRow(s, pass, window[4]);
      SharpenRow(window, out, width);
      WriteEditRow(s, pass, out);
      CountEditRow(s, pass);
      SlideWindow(window);
    }
    WriteEditRow(s, pass, window[2]);  // rows height - 2 and height - 1
    WriteEditRow(s, pass, window[3]);
  });
}

}  // namespace lmr
