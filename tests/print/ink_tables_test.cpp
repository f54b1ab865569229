#include "print/ink_tables.h"

#include <gtest/gtest.h>

namespace lmr {
namespace {

// Between telling entries the straight line, rounded to the nearest byte,
// a half to the lower one.
TEST(InkTables, FillBetweenTellingEntriesAlongStraightLines) {
  struct Case {
    PrintPlane plane;
    int value, ink;
  };
  constexpr Case cases[] = {
      {kBluePlane, 0, 255},    {kBluePlane, 8, 247},   {kBluePlane, 72, 183},
      {kBluePlane, 76, 179},   {kBluePlane, 128, 116}, {kBluePlane, 152, 94},
      {kBluePlane, 250, 5},    {kBluePlane, 255, 0},   {kGreenPlane, 90, 165},
      {kGreenPlane, 128, 123}, {kGreenPlane, 248, 19}, {kGreenPlane, 255, 10},
      {kRedPlane, 0, 220},     {kRedPlane, 2, 218},    {kRedPlane, 4, 217},
      {kRedPlane, 128, 110},   {kRedPlane, 255, 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kInkTables[c.plane][c.value], c.ink) << "plane " << +c.plane << " value " << c.value;
}

}  // namespace
}  // namespace lmr
