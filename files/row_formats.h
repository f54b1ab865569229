// What the BMP and TIFF readers share: the palette and row converters,
// where a picture's rows lie in its file, and the read of those rows into
// a new work image.
#pragma once
#include <cstdint>

#include "files/file_reader.h"
#include "files/refusal.h"
#include "ui/state.h"

namespace lmr {

// Which colour a file stores first in each pixel and palette entry: BMP
// keeps blue, green, red; TIFF red, green, blue.
enum class ByteOrder : uint8_t { kRedFirst, kBlueFirst };

// The palette store of both readers: 256 entries of 4 bytes. A reader puts
// each entry's three colour bytes in the file's order; ConvertPalette turns
// them into Y, Cr, Cb. Entries a file does not give stay black.
struct PaletteStore {
  uint8_t entry[256][4] = {};
};
void ConvertPalette(PaletteStore& palette, int n, ByteOrder order);

struct RowFormat {
  uint8_t bits = 24;  // 4, 8 or 24
  ByteOrder order = ByteOrder::kBlueFirst;
  uint16_t width = 0;
  uint16_t height = 0;
};
// Bytes a row of `width` pixels fills in the file, before any padding.
uint32_t RowBytes(uint32_t width, int bits);
// One file row into 2 * width bytes of pairs. Every C byte comes from the
// pixel's own colour: Cr at even columns, Cb at odd.
void ConvertRow(const RowFormat& format, const PaletteStore& palette, const uint8_t* fileRow,
                uint8_t* pairs);

// Where a picture's rows lie in its file: in strips of rowsPerStrip rows,
// the rows of a strip `stride` bytes apart. A BMP is one strip.
struct RowLayout {
  const uint32_t* stripOffsets = nullptr;  // one per strip
  uint32_t rowsPerStrip = 0;
  uint32_t stride = 0;
  bool bottomUp = false;  // the picture's top row is stored last
};
// File offset of picture row `row` (0 the top) of `height`.
uint64_t RowOffset(const RowLayout& layout, int row, int height);
// Every row of the picture lies inside the file.
bool RowsInFile(const FileReader& file, const RowLayout& layout, const RowFormat& format);

// Reads height rows through the layout into a new work image, with the
// progress bar. Nothing of the current picture changes unless kNone;
// `unread` is the refusal for a row that cannot be read.
Refusal ConvertRows(State& s, FileReader& file, const PaletteStore& palette,
                    const RowFormat& format, const RowLayout& layout, Refusal unread);

// Runs a reader on ChosenFileName: `load` gives the refusal, or kNone when
// the picture is in place; `notOpened` is the refusal for a file that does
// not open. The file is closed either way.
using PictureLoader = Refusal (*)(State& s, FileReader& file, PaletteStore& palette);
Refusal ReadPictureFile(State& s, PictureLoader load, Refusal notOpened);

}  // namespace lmr
