#include "files/jpeg_header.h"

#include "ui/layout.h"

namespace lmr {

namespace {

using jpeg::HuffmanDecoder;

constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kSof0 = 0xC0;
constexpr uint8_t kSof1 = 0xC1;  // extended sequential: with 8-bit samples, decoded as SOF0
constexpr uint8_t kDht = 0xC4;
constexpr uint8_t kDqt = 0xDB;
constexpr uint8_t kDri = 0xDD;
constexpr uint8_t kSos = 0xDA;
constexpr int kComponents = 3;
constexpr int kTableSlots = 4;
constexpr int kNotStandard = -1;

// Frames this decoder cannot decode: progressive, lossless, arithmetic,
// differential and hierarchical.
bool IsOtherFrame(uint8_t marker) {
  const bool frame =
      marker >= 0xC2 && marker <= 0xCF && marker != kDht && marker != 0xC8 && marker != 0xCC;
  return frame || marker == 0xDE || marker == 0xDF;
}

// Markers that stand alone, without a length.
bool IsStandalone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

struct FrameComponent {
  uint8_t id = 0;
  uint8_t sampling = 0;  // H in the high four bits, V in the low four
  uint8_t quantTable = 0;
};

// What the walk has learnt so far.
struct Walk {
  uint8_t quant[kTableSlots][64] = {};  // zigzag order, as in the file
  uint8_t quantDefined = 0;             // one bit per table
  // Which standard table a Huffman slot holds: 0 luminance, 1 chrominance.
  // A file that defines none uses the standard ones in their usual slots.
  int8_t dcSlot[kTableSlots] = {0, 1, kNotStandard, kNotStandard};
  int8_t acSlot[kTableSlots] = {0, 1, kNotStandard, kNotStandard};
  bool frameSeen = false;
  uint16_t width = 0;
  uint16_t height = 0;
  FrameComponent components[kComponents];
  uint16_t restartInterval = 0;
};

uint16_t Be16(const uint8_t* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

bool ReadExact(Dos& dos, int handle, uint8_t* into, int count) {
  return dos.Read(handle, into, static_cast<uint16_t>(count)) == count;
}

// The next marker code, past any fill bytes 0xFF; 0 when the file ends or
// something other than a marker stands there.
uint8_t NextMarker(Dos& dos, int handle) {
  uint8_t b = 0;
  if (!ReadExact(dos, handle, &b, 1) || b != 0xFF) return 0;
  while (b == 0xFF)
    if (!ReadExact(dos, handle, &b, 1)) return 0;
  return b;
}

bool ReadQuantTables(Walk& w, const uint8_t* p, int n) {
  for (int at = 0; at < n; at += 65) {
    const int precision = p[at] >> 4;
    const int slot = p[at] & 0x0F;
    if (precision != 0 || slot >= kTableSlots || at + 65 > n) return false;
    for (int k = 0; k < 64; ++k) w.quant[slot][k] = p[at + 1 + k];
    w.quantDefined = static_cast<uint8_t>(w.quantDefined | 1 << slot);
  }
  return true;
}

// 0 or 1 when the counts per length and the symbols are those of the
// standard luminance or chrominance table of that class, else kNotStandard.
int StandardTable(const HuffmanDecoder* const (&candidates)[2], const uint8_t* counts,
                  const uint8_t* symbols, int total) {
  for (int which = 0; which < 2; ++which) {
    const HuffmanDecoder& d = *candidates[which];
    bool same = true;
    for (int length = 1; length <= jpeg::kMaxCodeLength; ++length)
      same = same && counts[length - 1] == d.count[length];
    for (int i = 0; same && i < total; ++i) same = symbols[i] == d.symbols[i];
    if (same) return which;
  }
  return kNotStandard;
}

bool ReadHuffmanTables(Walk& w, const uint8_t* p, int n) {
  static constexpr const HuffmanDecoder* kDc[2] = {&jpeg::kLuminanceDcDecoder,
                                                   &jpeg::kChrominanceDcDecoder};
  static constexpr const HuffmanDecoder* kAc[2] = {&jpeg::kLuminanceAcDecoder,
                                                   &jpeg::kChrominanceAcDecoder};
  for (int at = 0; at < n;) {
    const int kind = p[at] >> 4;
    const int slot = p[at] & 0x0F;
    if (kind > 1 || slot >= kTableSlots || at + 17 > n) return false;
    int total = 0;
    for (int i = 1; i <= 16; ++i) total += p[at + i];
    if (total > 256 || at + 17 + total > n) return false;
    const int which = StandardTable(kind == 0 ? kDc : kAc, p + at + 1, p + at + 17, total);
    (kind == 0 ? w.dcSlot : w.acSlot)[slot] = static_cast<int8_t>(which);
    at += 17 + total;
  }
  return true;
}

bool GoodSampling(const FrameComponent (&c)[kComponents]) {
  const uint8_t luma = c[0].sampling;
  return (luma == 0x11 || luma == 0x21 || luma == 0x22) && c[1].sampling == 0x11 &&
         c[2].sampling == 0x11;
}

bool ReadFrame(Walk& w, const uint8_t* p, int n) {
  if (w.frameSeen || n < 6 + 3 * kComponents) return false;
  if (p[0] != 8 || p[5] != kComponents) return false;  // 8-bit samples, Y Cb Cr
  w.frameSeen = true;
  w.height = Be16(p + 1);
  w.width = Be16(p + 3);
  for (int i = 0; i < kComponents; ++i) {
    const uint8_t* c = p + 6 + 3 * i;
    w.components[i] = {c[0], c[1], c[2]};
    if (c[2] >= kTableSlots) return false;
  }
  const FrameComponent(&c)[kComponents] = w.components;
  const bool distinct = c[0].id != c[1].id && c[0].id != c[2].id && c[1].id != c[2].id;
  return w.height != 0 && w.width != 0 && distinct && GoodSampling(c);
}

// The one scan must hold the three components in frame order, whole
// (spectral range 0 to 63, no successive approximation), with tables the
// decoder holds.
bool ReadScan(Walk& w, const uint8_t* p, int n, ScanLayout& layout) {
  if (!w.frameSeen || w.restartInterval != 0) return false;
  if (n < 1 + 2 * kComponents + 3 || p[0] != kComponents) return false;
  const uint8_t* spectral = p + 1 + 2 * kComponents;
  if (spectral[0] != 0 || spectral[1] != 63 || spectral[2] != 0) return false;
  static constexpr const HuffmanDecoder* kDc[2] = {&jpeg::kLuminanceDcDecoder,
                                                   &jpeg::kChrominanceDcDecoder};
  static constexpr const HuffmanDecoder* kAc[2] = {&jpeg::kLuminanceAcDecoder,
                                                   &jpeg::kChrominanceAcDecoder};
  for (int i = 0; i < kComponents; ++i) {
    const FrameComponent& fc = w.components[i];
    const int dc = p[2 + 2 * i] >> 4;
    const int ac = p[2 + 2 * i] & 0x0F;
    if (p[1 + 2 * i] != fc.id || dc >= kTableSlots || ac >= kTableSlots) return false;
    if (w.dcSlot[dc] == kNotStandard || w.acSlot[ac] == kNotStandard) return false;
    if ((w.quantDefined >> fc.quantTable & 1) == 0) return false;
    ComponentTables& t = layout.components[i];
    t.dc = kDc[w.dcSlot[dc]];
    t.ac = kAc[w.acSlot[ac]];
    for (int k = 0; k < 64; ++k) {
      const uint8_t q = w.quant[fc.quantTable][k];
      t.quant[k] = i == 0 ? q : ScaledChrominance(q);
    }
  }
  layout.width = w.width;
  layout.height = w.height;
  layout.h = static_cast<uint8_t>(w.components[0].sampling >> 4);
  layout.v = static_cast<uint8_t>(w.components[0].sampling & 0x0F);
  return true;
}

enum class Step : uint8_t { kGoOn, kScan, kRefuse };

// Acts on one segment whose payload `p` of `n` bytes has been read.
Step ActOn(Walk& w, uint8_t marker, const uint8_t* p, int n, ScanLayout& layout) {
  bool good = true;
  switch (marker) {
    case kDqt:
      good = ReadQuantTables(w, p, n);
      break;
    case kDht:
      good = ReadHuffmanTables(w, p, n);
      break;
    case kSof0:
    case kSof1:
      good = ReadFrame(w, p, n);
      break;
    case kDri:
      good = n >= 2;
      if (good) w.restartInterval = Be16(p);
      break;
    case kSos:
      return ReadScan(w, p, n, layout) ? Step::kScan : Step::kRefuse;
    default:
      break;
  }
  return good ? Step::kGoOn : Step::kRefuse;
}

bool IsRead(uint8_t marker) {
  return marker == kDqt || marker == kDht || marker == kSof0 || marker == kSof1 || marker == kDri ||
         marker == kSos;
}

// One segment: read whole if the decoder acts on it, else skipped unread.
Step NextSegment(Dos& dos, int handle, Walk& w, ScanLayout& layout) {
  const uint8_t marker = NextMarker(dos, handle);
  if (marker == 0 || marker == kSoi || marker == kEoi || IsOtherFrame(marker)) return Step::kRefuse;
  if (IsStandalone(marker)) return Step::kGoOn;
  uint8_t length[2];
  if (!ReadExact(dos, handle, length, 2) || Be16(length) < 2) return Step::kRefuse;
  const int n = Be16(length) - 2;
  if (!IsRead(marker))
    return dos.Seek(handle, n, SeekFrom::kCurrent) < 0 ? Step::kRefuse : Step::kGoOn;
  uint8_t payload[kHeaderBufferSize];
  if (n > kHeaderBufferSize || !ReadExact(dos, handle, payload, n)) return Step::kRefuse;
  return ActOn(w, marker, payload, n, layout);
}

}  // namespace

JpegVerdict ReadJpegHeader(Dos& dos, int handle, ScanLayout& layout) {
  uint8_t soi[2];
  if (!ReadExact(dos, handle, soi, 2) || soi[0] != 0xFF || soi[1] != kSoi)
    return JpegVerdict::kCannotOpen;
  Walk w;
  for (;;) {
    const Step step = NextSegment(dos, handle, w, layout);
    if (step == Step::kRefuse) return JpegVerdict::kCannotOpen;
    if (step == Step::kScan) break;
  }
  return layout.width >= kWidthLimit ? JpegVerdict::kTooWide : JpegVerdict::kDecodable;
}

}  // namespace lmr
