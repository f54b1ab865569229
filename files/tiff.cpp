#include "files/tiff.h"

#include "files/file_reader.h"
#include "files/messages.h"
#include "files/row_formats.h"
#include "ui/dialog.h"

namespace lmr {

namespace {

constexpr uint32_t kMaxStrips = kMaxImageWidth;  // a strip holds a row at least

enum Tag : uint16_t {
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kPlanarConfiguration = 284,
  kColorMap = 320,
};

enum Photometric : uint32_t { kRgb = 2, kColourMap = 3 };

struct TiffEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  uint8_t value[4] = {};  // the value itself, or where the values are
};

// What the walk noted; `has...` false for a tag not met.
struct TiffInfo {
  bool bigEndian = false;
  bool hasWidth = false, hasHeight = false, hasPhotometric = false, hasStrips = false;
  bool hasBits = false, hasSamples = false, hasRowsPerStrip = false, hasColourMap = false;
  uint32_t width = 0, height = 0, photometric = 0;
  uint32_t samples = 0, rowsPerStrip = 0, planar = 1;
  TiffEntry bits, strips;
};

uint32_t Get(const TiffInfo& t, const uint8_t* p, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = v << 8 | p[t.bigEndian ? i : size - 1 - i];
  return v;
}

// BYTE, SHORT and LONG; the walk knows no other kind for its tags.
int TypeSize(uint16_t type) { return type == 1 ? 1 : type == 3 ? 2 : type == 4 ? 4 : 0; }

// Element `index` of an entry's values, in the value field itself when they
// fit in its four bytes, else where it points. A 16-bit field stored as
// LONG reads right in either byte order. False for anything outside the file.
bool Element(FileReader& file, const TiffInfo& t, const TiffEntry& e, uint32_t index, uint32_t& v) {
  const int size = TypeSize(e.type);
  if (size == 0 || index >= e.count) return false;
  if (uint64_t{e.count} * size <= 4) {
    v = Get(t, e.value + index * size, size);
    return true;
  }
  const uint64_t at = uint64_t{Get(t, e.value, 4)} + uint64_t{index} * size;
  const uint8_t* p = at <= UINT32_MAX ? ReadAt(file, static_cast<uint32_t>(at), size) : nullptr;
  if (p == nullptr) return false;
  v = Get(t, p, size);
  return true;
}

bool ReadEntry(FileReader& file, const TiffInfo& t, uint64_t at, TiffEntry& e) {
  const uint8_t* p = at + 12 <= UINT32_MAX ? ReadAt(file, static_cast<uint32_t>(at), 12) : nullptr;
  if (p == nullptr) return false;
  e.tag = static_cast<uint16_t>(Get(t, p, 2));
  e.type = static_cast<uint16_t>(Get(t, p + 2, 2));
  e.count = Get(t, p + 4, 4);
  for (int i = 0; i < 4; ++i) e.value[i] = p[8 + i];
  return true;
}

// The channel takes the high byte of a 16-bit value, so maps of v * 257
// and of v * 256 give the same palette.
bool ReadColourMap(FileReader& file, const TiffInfo& t, const TiffEntry& e, PaletteStore& palette) {
  if (e.type != 1 && e.type != 3) return false;
  const uint32_t perChannel = e.count / 3;
  const uint32_t n = perChannel < 256 ? perChannel : 256;
  if (n == 0) return false;
  for (uint32_t c = 0; c < 3; ++c)
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t v = 0;
      if (!Element(file, t, e, c * perChannel + i, v)) return false;
      palette.entry[i][c] = static_cast<uint8_t>(e.type == 3 ? v >> 8 : v);
    }
  ConvertPalette(palette, static_cast<int>(n), ByteOrder::kRedFirst);
  return true;
}

// Photometric values above the colour map (masks, CMYK, YCbCr, Lab...) are
// not colour-map pictures whatever their number says: refused.
Refusal TakeScalar(const TiffEntry& e, uint32_t v, TiffInfo& t) {
  switch (e.tag) {
    case kImageWidth:
      if (v >= uint32_t{kWidthLimit}) return Refusal::kTooWide;
      t.hasWidth = true;
      t.width = v;
      return Refusal::kNone;
    case kImageLength:
      if (v >= uint32_t{kWidthLimit}) return Refusal::kTooTall;
      t.hasHeight = true;
      t.height = v;
      return Refusal::kNone;
    case kCompression:
      return v == 1 ? Refusal::kNone : Refusal::kTiffCompressed;
    case kPhotometric:
      if (v < kRgb) return Refusal::kMonochrome;
      if (v > kColourMap) return Refusal::kTiffPhotometric;
      t.hasPhotometric = true;
      t.photometric = v;
      return Refusal::kNone;
    case kSamplesPerPixel:
      t.hasSamples = true;
      t.samples = v;
      return Refusal::kNone;
    case kRowsPerStrip:
      t.hasRowsPerStrip = true;
      t.rowsPerStrip = v;
      return Refusal::kNone;
    default:  // kPlanarConfiguration
      t.planar = v;
      return Refusal::kNone;
  }
}

bool IsScalarTag(uint16_t tag) {
  return tag == kImageWidth || tag == kImageLength || tag == kCompression || tag == kPhotometric ||
         tag == kSamplesPerPixel || tag == kRowsPerStrip || tag == kPlanarConfiguration;
}

// One directory entry, judged as the walk meets it; kNone to walk on.
Refusal TakeEntry(FileReader& file, const TiffEntry& e, TiffInfo& t, PaletteStore& palette) {
  if (IsScalarTag(e.tag)) {
    uint32_t v = 0;
    if (!Element(file, t, e, 0, v)) return Refusal::kTiffDirectory;
    return TakeScalar(e, v, t);
  }
  if (e.tag == kBitsPerSample) {
    t.hasBits = true;
    t.bits = e;
  } else if (e.tag == kStripOffsets) {
    t.hasStrips = true;
    t.strips = e;
  } else if (e.tag == kColorMap) {
    if (!ReadColourMap(file, t, e, palette)) return Refusal::kTiffColourMap;
    t.hasColourMap = true;
  }
  return Refusal::kNone;
}

// The first directory, entry by entry in file order; the first refusal ends it.
Refusal WalkDirectory(FileReader& file, uint32_t directory, TiffInfo& t, PaletteStore& palette) {
  const uint8_t* countBytes = ReadAt(file, directory, 2);
  if (countBytes == nullptr) return Refusal::kTiffDirectory;
  const uint32_t entries = Get(t, countBytes, 2);
  for (uint32_t i = 0; i < entries; ++i) {
    TiffEntry e;
    if (!ReadEntry(file, t, uint64_t{directory} + 2 + 12 * uint64_t{i}, e))
      return Refusal::kTiffDirectory;
    const Refusal refusal = TakeEntry(file, e, t, palette);
    if (Refused(refusal)) return refusal;
  }
  return Refusal::kNone;
}

// Samples of 8 bits, or a 4-bit colour map; BitsPerSample missing means 8,
// as this reader has always taken it. One value may stand for all samples.
bool SampleBitsKnown(FileReader& file, const TiffInfo& t, uint32_t samples, uint32_t& bits) {
  bits = 8;
  if (!t.hasBits) return true;
  if (t.bits.count == 0 || t.bits.count > samples) return false;
  for (uint32_t i = 0; i < t.bits.count; ++i) {
    uint32_t v = 0;
    if (!Element(file, t, t.bits, i, v)) return false;
    if (i == 0) bits = v;
    if (v != bits) return false;
  }
  return bits == 8 || (bits == 4 && t.photometric == kColourMap);
}

// What the directory must hold beyond the walk's own checks: its sizes,
// interleaved samples of the kind the photometric value names (no alpha, no
// separate planes) and, for a colour-map picture, the map itself.
bool LayoutKnown(FileReader& file, const TiffInfo& t, uint32_t& bits) {
  const uint32_t samples = t.photometric == kRgb ? 3 : 1;
  if (!t.hasWidth || !t.hasHeight || !t.hasPhotometric || !t.hasStrips) return false;
  if (t.width == 0 || t.height == 0) return false;
  if (t.hasSamples && t.samples != samples) return false;
  if (t.planar != 1 && !(t.planar == 2 && samples == 1)) return false;
  if (t.photometric == kColourMap && !t.hasColourMap) return false;
  if (t.hasRowsPerStrip && t.rowsPerStrip == 0) return false;
  return SampleBitsKnown(file, t, samples, bits);
}

// Strips are found one by one, so strips that do not follow one another
// load as well as those that do. A lone strip holds every row.
bool ReadStrips(FileReader& file, const TiffInfo& t, uint32_t (&offsets)[kMaxStrips],
                RowLayout& layout) {
  const uint32_t perStrip = !t.hasRowsPerStrip || t.strips.count == 1 || t.rowsPerStrip > t.height
                                ? t.height
                                : t.rowsPerStrip;
  const uint32_t needed = (t.height + perStrip - 1) / perStrip;
  if (t.strips.count < needed) return false;
  for (uint32_t i = 0; i < needed; ++i)
    if (!Element(file, t, t.strips, i, offsets[i])) return false;
  layout.stripOffsets = offsets;
  layout.rowsPerStrip = perStrip;
  layout.bottomUp = false;
  return true;
}

RowFormat TiffFormat(const TiffInfo& t, uint32_t bits) {
  RowFormat f;
  f.bits = static_cast<uint8_t>(t.photometric == kRgb ? 24 : bits);
  f.order = ByteOrder::kRedFirst;
  f.width = static_cast<uint16_t>(t.width);
  f.height = static_cast<uint16_t>(t.height);
  return f;
}

Refusal LoadTiff(State& s, FileReader& file, PaletteStore& palette) {
  TiffInfo t;
  const uint8_t* header = ReadAt(file, 0, 8);
  if (header == nullptr || header[0] != header[1] || (header[0] != 'I' && header[0] != 'M'))
    return Refusal::kTiffHeader;
  t.bigEndian = header[0] == 'M';
  const Refusal refusal = WalkDirectory(file, Get(t, header + 4, 4), t, palette);
  if (Refused(refusal)) return refusal;
  uint32_t bits = 8;
  if (!LayoutKnown(file, t, bits)) return Refusal::kTiffLayout;
  const RowFormat format = TiffFormat(t, bits);
  uint32_t offsets[kMaxStrips];
  RowLayout layout;
  layout.stride = RowBytes(t.width, format.bits);  // rows are not padded
  if (!ReadStrips(file, t, offsets, layout) || !RowsInFile(file, layout, format))
    return Refusal::kTiffStrips;
  if (t.photometric != kRgb) MessageBox(s, kPaletteNotice);
  return ConvertRows(s, file, palette, format, layout, Refusal::kTiffRowUnread);
}

}  // namespace

Refusal ReadTiff(State& s) { return ReadPictureFile(s, LoadTiff, Refusal::kTiffNotOpened); }

}  // namespace lmr
