// The two tables every screen is described with: what is written where
// (TextList) and which rectangle runs which handler (HitList).
#pragma once
#include <cstdint>

namespace lmr {

struct State;

// x, y: top-left of the first character, relative to the current
// WindowFrame; characters advance by 8 pixels.
struct TextItem {
  int16_t x;
  int16_t y;
  uint16_t colour;
  const char* text;
};

struct TextList {
  uint16_t count;
  const TextItem* items;
};

using Handler = void (*)(State&);

// Inside when x1 <= x < x2 and y1 <= y < y2 (window-relative).
struct HitRect {
  int16_t x1;
  int16_t y1;
  int16_t x2;
  int16_t y2;
  Handler handler;  // may be null where the dialog reads the index instead

  constexpr bool Contains(int x, int y) const { return x1 <= x && x < x2 && y1 <= y && y < y2; }
};

// A rectangle a dialog draws: an outline, a button, a cleared field.
struct Box {
  int16_t x;
  int16_t y;
  int16_t width;
  int16_t height;
};

struct HitList {
  uint16_t count;
  const HitRect* entries;
};

template <std::size_t N>
constexpr TextList MakeTextList(const TextItem (&items)[N]) {
  return {static_cast<uint16_t>(N), items};
}
template <std::size_t N>
constexpr HitList MakeHitList(const HitRect (&entries)[N]) {
  return {static_cast<uint16_t>(N), entries};
}

// Every rectangle of a table lies inside a window of the given size.
template <std::size_t N>
constexpr bool AllInside(const HitRect (&entries)[N], int width, int height) {
  for (const HitRect& r : entries)
    if (r.x1 < 0 || r.y1 < 0 || r.x2 > width || r.y2 > height || r.x1 >= r.x2 || r.y1 >= r.y2)
      return false;
  return true;
}

}  // namespace lmr
