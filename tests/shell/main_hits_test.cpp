// The main HitList's rectangles: edges, order and the entries that share
// an edge.
#include <gtest/gtest.h>

#include "shell/main_window.h"

namespace lmr::test {
namespace {

// Finds the entry for a point by walking the list from the front, so where two rectangles overlap
// the earlier one wins, and 255 stands for no hit. The test runs a table of points through it,
// many of them on either side of an edge. Moving a rectangle or reordering the list therefore
// shows up as a wrong index for a particular point.
int FirstHit(const HitList& list, int x, int y) {
  for (int i = 0; i < list.count; ++i)
    if (list.entries[i].Contains(x, y)) return i;
  return 255;
}

TEST(MainHitList, EdgesAndOrder) {
  struct Case {
    int x, y, index;
  };
  // clang-format off
  constexpr Case cases[] = {
      {3, 3, kHitCloseBox},        {19, 19, kHitCloseBox},      {20, 19, 255},      {20, 20, kHitFileMenu},
      {10, 20, kHitFileMenu},      {41, 34, kHitFileMenu},      {42, 25, 255},
      {66, 20, kHitEditMenu},      {122, 25, kHitImageMenu},    {233, 25, kHitFilterMenu},
      {234, 25, 255},              {4, 36, kHitPictureArea},    {611, 379, kHitPictureArea},
      {612, 36, kHitScrollUp},     {612, 52, kHitVerticalTrack}, {627, 364, kHitVerticalTrack},
      {612, 365, kHitScrollDown},  {612, 380, kHitScrollDown},  {612, 381, 255},
      {4, 382, kHitZoomOut},       {19, 382, 255},  {20, 382, kHitZoomIn},       {35, 390, 255},
      {220, 381, kHitScrollLeft},  {236, 381, kHitHorizontalTrack},
      {595, 396, kHitHorizontalTrack}, {596, 381, kHitScrollRight}, {611, 396, kHitScrollRight},
      {4, 380, 255},               {300, 10, 255},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(FirstHit(kMainHitList, c.x, c.y), c.index) << c.x << ", " << c.y;
}

}  // namespace
}  // namespace lmr::test
