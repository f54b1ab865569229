#include "ui/numeric.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace lmr {
namespace {

TEST(NumberText, RightAlignsWithSpacesAndAlwaysShowsTheUnits) {
  struct Case {
    uint16_t value;
    const char* text;
  };
  constexpr Case cases[] = {
      {0, "   0"},    {7, "   7"},    {140, " 140"},  {640, " 640"},
      {1000, "1000"}, {1005, "1005"}, {9999, "9999"}, {10, "  10"},
  };
  for (const Case& c : cases) {
    char text[5];
    std::memset(text, 'x', sizeof text);
    NumberText(c.value, text);
    EXPECT_STREQ(text, c.text) << c.value;
  }
}

// A field in a dialog frame at screen (104, 60); the entry's reference
// point is (134, 130) of the frame.
constexpr int kFrameX = 104, kFrameY = 60;
constexpr int kX = 134, kY = 130;

class NumericEntryTest : public ::testing::Test {
 protected:
  NumericEntryTest() {
    s.machine = &m;
    s.dos = &dos;
    OpenDialogFrame(s, kFrameX, kFrameY, 280, 220);
    // Colour 5 around the field, so that a fill or a digit past its edges
    // shows.
    Fill(s, kX - 40, kY - 8, 64, 32, 5);
  }

  // The field and a pixel around it as colour letters, row by row.
  std::string Area(test::FakeMachine& on) const {
    std::string out;
    for (int y = kY - 1; y <= kY + 15; ++y)
      for (int x = kX - 25; x <= kX + 8; ++x)
        out += static_cast<char>('a' + on.Pixel(kFrameX + x, kFrameY + y));
    return out;
  }

  // The area as it must look: the field cleared to colour 14 and `text`
  // drawn in colour 0 so that its last character stands at x to x + 7.
  std::string Expected(const char* text) const {
    test::FakeMachine other;
    test::MemoryDos otherDos;
    State t;
    t.machine = &other;
    t.dos = &otherDos;
    OpenDialogFrame(t, kFrameX, kFrameY, 280, 220);
    Fill(t, kX - 40, kY - 8, 64, 32, 5);
    Fill(t, kX - 24, kY, 32, 15, 14);
    DrawString(t, kX - 8 * (static_cast<int>(std::strlen(text)) - 1), kY, text, 0);
    return Area(other);
  }

  test::FakeMachine m;
  test::MemoryDos dos;
  State s;
};

// The keys up to Enter, what the entry gives and what the field shows.
TEST_F(NumericEntryTest, GivesTheTypedDigitsAndShowsThemAsTyped) {
  struct Case {
    const char* keys;
    uint16_t value;
    const char* shown;
  };
  const Case cases[] = {
      {"\r", 0, "0"},
      {"007\r", 7, "007"},
      {"0\r", 0, "0"},
      {"640\r", 640, "640"},
      {"9999\r", 9999, "9999"},
      {"12345\r", 1234, "1234"},
      {"12345\b\r", 123, "123"},
      {"5\b\r", 0, "0"},
      {"12\b\b3\r", 3, "3"},
      {"\b\b7\r", 7, "7"},
      {"\x1b"
       "42\x1b\r",
       42, "42"},
      {"4a-2 \r", 42, "42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "keys " << testing::PrintToString(std::string(c.keys)));
    for (const char* k = c.keys; *k != '\0'; ++k) dos.keys.push_back(static_cast<uint8_t>(*k));
    const long reads = m.mouseReads;
    EXPECT_EQ(NumericEntry(s, kX, kY), c.value);
    EXPECT_TRUE(dos.keys.empty()) << "the entry ends at Enter";
    EXPECT_EQ(m.mouseReads, reads) << "the mouse is not read";
    EXPECT_EQ(Area(m), Expected(c.shown));
  }
}

// Escape neither ends the entry nor gives anything: with no Enter the
// entry is still reading keys when they run out.
TEST_F(NumericEntryTest, EscapeDoesNotEndTheEntry) {
  for (char k : std::string("12\x1b")) dos.keys.push_back(static_cast<uint8_t>(k));
  EXPECT_THROW(NumericEntry(s, kX, kY), test::OutOfKeys);
  EXPECT_EQ(Area(m), Expected("12"));
}

TEST_F(NumericEntryTest, RedrawNumberClearsItsRowsAndWritesFourCharacters) {
  Fill(s, kX - 24, kY, 32, 15, 3);
  RedrawNumber(s, kX - 24, kY, 140, 12);
  test::FakeMachine other;
  test::MemoryDos otherDos;
  State t;
  t.machine = &other;
  t.dos = &otherDos;
  OpenDialogFrame(t, kFrameX, kFrameY, 280, 220);
  Fill(t, kX - 40, kY - 8, 64, 32, 5);
  Fill(t, kX - 24, kY, 32, 15, 3);
  Fill(t, kX - 24, kY, 32, 12, 14);
  DrawString(t, kX - 24, kY, " 140", 0);
  EXPECT_EQ(Area(m), Area(other));
}

}  // namespace
}  // namespace lmr
