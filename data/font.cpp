/*
 * Parses the glyph text into the font table while compiling, so the program carries only the
 * finished bitmaps. ParseFont takes a header line and then the pixel rows of each glyph in code
 * order, and the assertions at the end test the shapes that came out.
 */
#include "data/font.h"

#include <string_view>

#include "data/text_lines.h"

namespace lmr {
namespace {

constexpr std::string_view kFontText =
#include "data/font.txt"
    ;

// A fault in font.txt stops the build: a throw cannot be evaluated at
// compile time.
constexpr void Check(bool ok, const char* what) {
  if (!ok) throw what;
}

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

using text::NextLine;
using text::Skipped;

// "char CODE" and anything after a space.
constexpr int HeaderCode(std::string_view line) {
  constexpr std::string_view kTag = "char ";
  Check(line.starts_with(kTag), "font.txt: expected a \"char CODE\" line");
  line.remove_prefix(kTag.size());
  int code = 0;
  std::size_t i = 0;
  // "char 36 dollar" gives 36; no digits, or a letter right after them, is refused below.
  for (; i < line.size() && IsDigit(line[i]); ++i) code = code * 10 + (line[i] - '0');
  Check(i > 0 && (i == line.size() || line[i] == ' '), "font.txt: bad character code");
  return code;
}

// Eight pixels, '#' set and '.' clear, leftmost first.
constexpr uint8_t RowBits(std::string_view line) {
  Check(line.size() == 8, "font.txt: a glyph row is 8 pixels");
  unsigned bits = 0;
  for (char c : line) {
    Check(c == '#' || c == '.', "font.txt: pixels are '#' or '.'");
    // Each pixel pushes the earlier ones up, so the leftmost ends in bit 7: "..##...." gives 48.
    bits = bits << 1 | (c == '#' ? 1u : 0u);
  }
  return static_cast<uint8_t>(bits);
}

constexpr Font ParseFont(std::string_view text) {
  Font font{};
  int count = 0;
  while (!text.empty()) {
    const std::string_view line = NextLine(text);
    // Lines are skipped only between glyphs; the rows after a header are read without a gap.
    if (Skipped(line)) continue;
    Check(count < kGlyphCount, "font.txt: more than 96 glyphs");
    // Consecutive codes let GlyphOf find a glyph by subtracting the first code. The count check
    // before this keeps the index inside the table.
    Check(HeaderCode(line) == kFirstGlyphCode + count, "font.txt: glyphs out of order");
    for (int row = 0; row < kGlyphRows; ++row) font[count][row] = RowBits(NextLine(text));
    ++count;
  }
  Check(count == kGlyphCount, "font.txt: fewer than 96 glyphs");
  return font;
}

constexpr Font kParsed = ParseFont(kFontText);

constexpr const Glyph& GlyphOf(char c) { return kParsed[c - kFirstGlyphCode]; }

constexpr bool RowEmpty(int row, char except = 0) {
  for (int g = 0; g < kGlyphCount; ++g)
    if (g + kFirstGlyphCode != except && kParsed[g][row] != 0) return false;
  return true;
}

constexpr int Width(uint8_t bits) {
  int first = 8, last = -1;
  // Counts from the first set pixel to the last, gaps included: 0x24 gives 5 - 2 + 1 = 4. An empty
  // row gives -8, which WidestRow's starting 0 outweighs.
  for (int i = 0; i < 8; ++i)
    if (bits & (0x80 >> i)) {
      if (first == 8) first = i;
      last = i;
    }
  return last - first + 1;
}

constexpr int WidestRow(const Glyph& glyph) {
  int widest = 0;
  for (uint8_t bits : glyph) widest = Width(bits) > widest ? Width(bits) : widest;
  return widest;
}

static_assert(RowEmpty(13) && RowEmpty(14) && RowEmpty(15), "rows 13 to 15 stay empty");
static_assert(RowEmpty(12, '$') && GlyphOf('$')[12] != 0,
              "only the dollar's descender reaches row 12");
static_assert(WidestRow(GlyphOf('{')) == 7, "the up triangle is 7 pixels wide");
static_assert(WidestRow(GlyphOf(' ')) == 0, "space is blank");

}  // namespace

const Font kFont = kParsed;

}  // namespace lmr
