// The program's two pages and its palette as a machine with an output
// keeps them, beside what the output last showed: a present sends only the
// rows that differ. The window and the web page keep theirs alike.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/sdl/frame.h"
#include "ui/machine.h"

namespace lmr {

struct PageState {
  uint8_t planes[2][kPlaneCount][kPlaneSize] = {};
  uint8_t palette[16][3] = {};
  int shown = 0, drawn = 0;

  // What the output last showed.
  uint8_t presented[kPlaneCount][kPlaneSize] = {};
  uint8_t presentedPalette[16][3] = {};
  bool repaint = true;  // the output lost it, or has yet to show anything
};

// The program sets its screen up anew: page 0 shown and drawn, all of it
// sent at the next present.
inline void ResetPages(PageState& s) {
  s.shown = 0;
  s.drawn = 0;
  s.repaint = true;
}

inline void SetPaletteColour(PageState& s, int k, int r, int g, int b) {
  uint8_t* e = s.palette[k & 15];
  e[0] = static_cast<uint8_t>(r & 15);
  e[1] = static_cast<uint8_t>(g & 15);
  e[2] = static_cast<uint8_t>(b & 15);
}

inline void ShownPlanes(const PageState& s, const uint8_t* planes[kPlaneCount]) {
  for (int p = 0; p < kPlaneCount; ++p) planes[p] = s.planes[s.shown][p];
}

inline void PresentedPlanes(const PageState& s, const uint8_t* planes[kPlaneCount]) {
  for (int p = 0; p < kPlaneCount; ++p) planes[p] = s.presented[p];
}

// The rows of the shown page that differ from what the output showed; all
// of them after a palette change, since every pixel may have changed
// colour, or when the output is to be repainted.
inline int ChangedRows(const PageState& s, RowSpan spans[kMaxSpans]) {
  if (s.repaint || std::memcmp(s.palette, s.presentedPalette, sizeof s.palette) != 0) {
    spans[0] = {0, kScreenHeight};
    return 1;
  }
  const uint8_t* now[kPlaneCount];
  const uint8_t* was[kPlaneCount];
  ShownPlanes(s, now);
  PresentedPlanes(s, was);
  return ChangedSpans(now, was, spans);
}

// Takes the spans' rows of the shown page, and the palette, as what the
// output now shows; the output draws them from there.
inline void KeepPresented(PageState& s, const RowSpan* spans, int count) {
  for (int i = 0; i < count; ++i) {
    const int at = spans[i].first * kPlaneBytesPerRow;
    const int bytes = (spans[i].end - spans[i].first) * kPlaneBytesPerRow;
    for (int p = 0; p < kPlaneCount; ++p)
      std::memcpy(s.presented[p] + at, s.planes[s.shown][p] + at, bytes);
  }
  std::memcpy(s.presentedPalette, s.palette, sizeof s.palette);
}

// A machine whose pages are a PageState and whose output does not cover
// the text screen (that goes to standard output, or the browser's console).
class PagedMachine : public Machine {
 public:
  uint8_t* Plane(int page, int plane) override { return pages_.planes[page & 1][plane & 3]; }
  void SelectShownPage(int page) override { pages_.shown = page & 1; }
  void SelectDrawnPage(int page) override { pages_.drawn = page & 1; }
  int DrawnPage() const override { return pages_.drawn; }
  void SetPaletteEntry(int k, int r, int g, int b) override {
    SetPaletteColour(pages_, k, r, g, b);
  }

  void ClearTextScreen() override {}
  void HideTextCursor() override {}
  void ShowTextCursor() override {}

 protected:
  PageState pages_;
};

}  // namespace lmr
