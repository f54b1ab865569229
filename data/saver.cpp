/*
 * Builds the figure's plane bytes from drawn text at compile time. ParseArt hands one text view
 * from picture to picture, so the order of its ReadPicture calls must match the order in the text.
 * Each character becomes a colour number whose bits are spread over the planes. The result is
 * checked for overlay fit, then exported.
 */
#include "data/saver.h"

#include <string_view>

#include "data/text_lines.h"

namespace lmr {
namespace {

constexpr std::string_view kArtText =
#include "data/saver_art.txt"
    ;

// A fault in saver_art.txt stops the build: a throw cannot be evaluated
// at compile time.
constexpr void Check(bool ok, const char* what) {
  if (!ok) throw what;
}

using text::NextLine;
using text::Skipped;

// Moves the caller's view past the line it returns; running out of text is an error here, unlike
// after the last picture.
constexpr std::string_view NextUsedLine(std::string_view& text) {
  std::string_view line;
  do {
    Check(!text.empty(), "saver_art.txt: a picture is missing or cut short");
    line = NextLine(text);
  } while (Skipped(line));
  return line;
}

// The colour number of a pixel character.
constexpr int ColourOf(char c) {
  // A character's place is its colour: '.' is 0, 'k' is 7.
  constexpr std::string_view kColours = ".WBRscHk";
  const std::size_t at = kColours.find(c);
  Check(at != std::string_view::npos, "saver_art.txt: a pixel is one of .WBRscHk");
  return static_cast<int>(at);
}

// One picture under its header, into `planes` planes of rows x bytes.
template <int Planes, int Rows, int Bytes>
constexpr void ReadPicture(std::string_view& text, std::string_view header,
                           uint8_t (&out)[Planes][Rows][Bytes]) {
  Check(NextUsedLine(text) == header, "saver_art.txt: pictures out of order");
  for (int row = 0; row < Rows; ++row) {
    const std::string_view line = NextUsedLine(text);
    Check(line.size() == 8 * Bytes, "saver_art.txt: a row is too short or too long");
    for (int x = 0; x < 8 * Bytes; ++x) {
      const int colour = ColourOf(line[x]);
      // Only bites with two planes, where colours 4 to 7 have no plane for their top bit.
      Check(colour < (1 << Planes), "saver_art.txt: a detail has colours 0 to 3 only");
      // Bit p of the colour goes to plane p. For 'c' (5) at x = 10, planes 0 and 2 get 0x20 in
      // byte 1.
      for (int p = 0; p < Planes; ++p)
        if (colour >> p & 1) out[p][row][x / 8] |= static_cast<uint8_t>(0x80 >> x % 8);
    }
  }
}

constexpr SaverArt ParseArt(std::string_view text) {
  // Must start zeroed, as ReadPicture only sets bits.
  SaverArt art{};
  ReadPicture(text, "pose 0", art.pose[0]);
  ReadPicture(text, "pose 1", art.pose[1]);
  ReadPicture(text, "overlay", art.overlay);
  ReadPicture(text, "detail 0", art.detail[0]);
  ReadPicture(text, "detail 1", art.detail[1]);
  ReadPicture(text, "detail 2", art.detail[2]);
  ReadPicture(text, "detail 3", art.detail[3]);
  while (!text.empty()) Check(Skipped(NextLine(text)), "saver_art.txt: text after the last detail");
  return art;
}

constexpr SaverArt kParsed = ParseArt(kArtText);

// Compares rows 19 to 25, bytes 2 to 5, in all three planes; redrawing one pose there means
// redrawing the other.
constexpr bool PosesAlikeUnderOverlay() {
  for (int p = 0; p < kFigurePlanes; ++p)
    for (int r = 0; r < kOverlayRows; ++r)
      for (int b = 0; b < kOverlayBytes; ++b)
        if (kParsed.pose[0][p][kOverlayRow + r][kOverlayByte + b] !=
            kParsed.pose[1][p][kOverlayRow + r][kOverlayByte + b])
          return false;
  return true;
}
static_assert(PosesAlikeUnderOverlay(), "the overlay fits either pose");

}  // namespace

const SaverArt kSaverArt = kParsed;

}  // namespace lmr
