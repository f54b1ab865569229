#include "files/bmp.h"

#include "files/messages.h"
#include "files/row_formats.h"
#include "files/work_image.h"
#include "ui/dialog.h"

namespace lmr {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;  // OS/2 and Windows 2: 16-bit sizes
constexpr uint32_t kInfoHeaderSize = 40;  // and every later one, which begins alike
constexpr int32_t kMaxHeight = 65535;     // what WorkImage can record

struct BmpHeader {
  uint32_t dataOffset = 0;
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;  // negative: stored top row first
  uint16_t bits = 0;
  uint32_t compression = 0;
  uint8_t entrySize = 4;  // palette entry: blue, green, red (, reserved)
};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | static_cast<uint32_t>(Le16(p + 2)) << 16; }

bool ReadCoreHeader(FileReader& file, BmpHeader& h) {
  const uint8_t* p = ReadAt(file, 18, 8);
  if (p == nullptr) return false;
  h.width = Le16(p);
  h.height = Le16(p + 2);
  h.bits = Le16(p + 6);
  h.entrySize = 3;
  return true;
}

// The full 32-bit fields, not their low halves: a width of 65536 + 5 is not 5.
bool ReadInfoHeader(FileReader& file, BmpHeader& h) {
  const uint8_t* p = ReadAt(file, 18, 16);
  if (p == nullptr) return false;
  h.width = static_cast<int32_t>(Le32(p));
  h.height = static_cast<int32_t>(Le32(p + 4));
  h.bits = Le16(p + 10);
  h.compression = Le32(p + 12);
  return true;
}

// The 12-byte header is read in its own layout; every header of 40 bytes
// or more begins with the 40-byte one. Other sizes are not BMPs we know.
bool ReadBmpHeader(FileReader& file, BmpHeader& h) {
  const uint8_t* p = ReadAt(file, 0, 18);
  if (p == nullptr || p[0] != 'B' || p[1] != 'M') return false;
  h.dataOffset = Le32(p + 10);
  h.headerSize = Le32(p + 14);
  if (!FileHolds(file, kFileHeaderSize, h.headerSize)) return false;
  if (h.headerSize == kCoreHeaderSize) return ReadCoreHeader(file, h);
  return h.headerSize >= kInfoHeaderSize && ReadInfoHeader(file, h);
}

// Compressed and bit-field files, and depths other than 1, 4, 8 and 24, are
// refused rather than guessed at; so is a size no work image can have.
bool BmpShapeKnown(const BmpHeader& h) {
  const bool depthKnown = h.bits == 4 || h.bits == 8 || h.bits == 24;
  return depthKnown && h.compression == 0 && h.width > 0 && h.height != 0 &&
         h.height >= -kMaxHeight && h.height <= kMaxHeight;
}

uint64_t PaletteStart(const BmpHeader& h) { return kFileHeaderSize + uint64_t{h.headerSize}; }

// 2^bits entries, fewer when the pixel data begins sooner (files that keep
// only the colours they use): the palette never reaches into the rows.
uint32_t PaletteEntries(const BmpHeader& h) {
  const uint32_t n = 1u << h.bits;
  const uint64_t start = PaletteStart(h);
  const uint64_t room = h.dataOffset > start ? (h.dataOffset - start) / h.entrySize : 0;
  return room < n ? static_cast<uint32_t>(room) : n;
}

bool PaletteInFile(const FileReader& file, const BmpHeader& h) {
  const uint32_t n = PaletteEntries(h);
  return n > 0 && FileHolds(file, PaletteStart(h), uint64_t{n} * h.entrySize);
}

void ReadBmpPalette(FileReader& file, const BmpHeader& h, PaletteStore& palette) {
  const uint32_t n = PaletteEntries(h);
  const uint8_t* p =
      ReadAt(file, static_cast<uint32_t>(PaletteStart(h)), static_cast<uint16_t>(n * h.entrySize));
  if (p == nullptr) return;  // PaletteInFile has made sure it is there
  for (uint32_t i = 0; i < n; ++i, p += h.entrySize)
    for (int c = 0; c < 3; ++c) palette.entry[i][c] = p[c];
  ConvertPalette(palette, static_cast<int>(n), ByteOrder::kBlueFirst);
}

RowFormat BmpFormat(const BmpHeader& h) {
  RowFormat f;
  f.bits = static_cast<uint8_t>(h.bits);
  f.order = ByteOrder::kBlueFirst;
  f.width = static_cast<uint16_t>(h.width);  // meaningful below the width limit only
  f.height = static_cast<uint16_t>(h.height < 0 ? -h.height : h.height);
  return f;
}

// Rows are padded to 4 bytes. A negative height stores the top row first,
// and reading it that way is all it takes.
RowLayout BmpLayout(const BmpHeader& h) {
  RowLayout l;
  l.stripOffsets = &h.dataOffset;
  l.rowsPerStrip = BmpFormat(h).height;
  l.stride = (RowBytes(static_cast<uint32_t>(h.width), h.bits) + 3) & ~3u;
  l.bottomUp = h.height > 0;
  return l;
}

// The palette notice is shown on the way, before the width is judged.
Refusal LoadBmp(State& s, FileReader& file, PaletteStore& palette) {
  BmpHeader h;
  if (!ReadBmpHeader(file, h)) return Refusal::kBmpHeader;
  if (h.bits == 1) return Refusal::kMonochrome;
  if (!BmpShapeKnown(h)) return Refusal::kBmpShape;
  const bool indexed = h.bits != 24;
  if (indexed && !PaletteInFile(file, h)) return Refusal::kBmpPalette;
  const RowFormat format = BmpFormat(h);
  const RowLayout layout = BmpLayout(h);
  if (h.width < kWidthLimit && !RowsInFile(file, layout, format)) return Refusal::kBmpRowsOutside;
  if (indexed) {
    MessageBox(s, kPaletteNotice);
    ReadBmpPalette(file, h, palette);
  }
  if (h.width >= kWidthLimit) return Refusal::kTooWide;
  return ConvertRows(s, file, palette, format, layout, Refusal::kBmpRowUnread);
}

}  // namespace

Refusal ReadBmp(State& s) { return ReadPictureFile(s, LoadBmp, Refusal::kBmpNotOpened); }

}  // namespace lmr
