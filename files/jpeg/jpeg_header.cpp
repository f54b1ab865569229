#include "files/jpeg/jpeg_header.h"

#include <cstring>

#include "ui/layout.h"

namespace lmr {

namespace {

using jpeg::HuffmanDecoder;

constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kSof0 = 0xC0;
constexpr uint8_t kSof1 = 0xC1;  // extended sequential: with 8-bit samples, decoded as SOF0
constexpr uint8_t kSof2 = 0xC2;  // progressive
constexpr uint8_t kDht = 0xC4;
constexpr uint8_t kDqt = 0xDB;
constexpr uint8_t kDri = 0xDD;
constexpr uint8_t kSos = 0xDA;
constexpr uint8_t kApp0 = 0xE0;   // JFIF
constexpr uint8_t kApp14 = 0xEE;  // Adobe
constexpr int kUncoded = -1;
// Point transforms of 8-bit samples go down to bit 13 at most (T.81 G.1.1.1.2).
constexpr int kDeepestBit = 13;

// The decode tables built from a file's DHT segments, one per class and
// slot: 8 x 29,030 bytes, static, as the program allocates nothing.
HuffmanDecoder builtTables[2][kTableSlots];

// Frames this decoder cannot decode: lossless, arithmetic, differential
// and hierarchical.
bool IsOtherFrame(uint8_t marker) {
  const bool frame =
      marker >= 0xC3 && marker <= 0xCF && marker != kDht && marker != 0xC8 && marker != 0xCC;
  return frame || marker == 0xDE || marker == 0xDF;
}

// Markers that stand alone, without a length.
bool IsStandalone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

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

// Tables of 16-bit values belong to 12-bit samples.
Refusal ReadQuantTables(JpegHeader& w, const uint8_t* p, int n) {
  for (int at = 0; at < n; at += 65) {
    const int precision = p[at] >> 4;
    const int slot = p[at] & 0x0F;
    if (precision != 0) return Refusal::kJpegProcess;
    if (slot >= kTableSlots || at + 65 > n) return Refusal::kJpegQuantTable;
    for (int k = 0; k < 64; ++k) w.fileQuant[slot][k] = p[at + 1 + k];
    w.quantDefined = static_cast<uint8_t>(w.quantDefined | 1 << slot);
  }
  return Refusal::kNone;
}

// The standard table of that class whose counts per length and symbols
// these are, or null.
const HuffmanDecoder* StandardTable(int kind, const uint8_t* counts, const uint8_t* symbols,
                                    int total) {
  static constexpr const HuffmanDecoder* kStandard[2][2] = {
      {&jpeg::kLuminanceDcDecoder, &jpeg::kChrominanceDcDecoder},
      {&jpeg::kLuminanceAcDecoder, &jpeg::kChrominanceAcDecoder}};
  for (const HuffmanDecoder* d : kStandard[kind]) {
    bool same = true;
    for (int length = 1; length <= jpeg::kMaxCodeLength; ++length)
      same = same && counts[length - 1] == d->count[length];
    for (int i = 0; same && i < total; ++i) same = symbols[i] == d->symbols[i];
    if (same) return d;
  }
  return nullptr;
}

// Each table takes its slot; one equal to a standard table decodes by the
// tables built while compiling, any other is built here.
bool ReadHuffmanTables(JpegHeader& w, const uint8_t* p, int n) {
  for (int at = 0; at < n;) {
    const int kind = p[at] >> 4;
    const int slot = p[at] & 0x0F;
    if (kind > 1 || slot >= kTableSlots || at + 17 > n) return false;
    const uint8_t* counts = p + at + 1;
    const uint8_t* symbols = p + at + 17;
    int total = 0;
    for (int i = 0; i < 16; ++i) total += counts[i];
    if (total > 256 || at + 17 + total > n) return false;
    const HuffmanDecoder* table = StandardTable(kind, counts, symbols, total);
    if (table == nullptr) {
      HuffmanDecoder& built = builtTables[kind][slot];
      if (!jpeg::BuildListedDecoder(counts, symbols, total, kind == 1, built)) return false;
      table = &built;
    }
    (kind == 0 ? w.dcSlot : w.acSlot)[slot] = table;
    at += 17 + total;
  }
  return true;
}

bool GoodSampling(const JpegFrame& f) {
  if (f.count == 1) return true;
  const FrameComponent(&c)[kMaxComponents] = f.components;
  const int luma = c[0].h << 4 | c[0].v;
  const bool lumaKnown =
      luma == 0x11 || luma == 0x21 || luma == 0x22 || luma == 0x12 || luma == 0x41;
  return lumaKnown && c[1].h == 1 && c[1].v == 1 && c[2].h == 1 && c[2].v == 1;
}

// How libjpeg tells the colour model of three components.
bool CodedAsRgb(const JpegHeader& w) {
  const FrameComponent(&c)[kMaxComponents] = w.frame.components;
  if (w.frame.count != 3 || w.jfifSeen) return false;
  if (w.adobeTransform >= 0) return w.adobeTransform == 0;
  return c[0].id == 'R' && c[1].id == 'G' && c[2].id == 'B';
}

bool EachOneByOne(const JpegFrame& f) {
  for (int i = 0; i < f.count; ++i)
    if (f.components[i].h != 1 || f.components[i].v != 1) return false;
  return true;
}

Refusal ReadFrame(JpegHeader& w, uint8_t marker, const uint8_t* p, int n) {
  if (w.frameSeen || n < 6) return Refusal::kJpegFrame;
  JpegFrame& f = w.frame;
  f.count = p[5];
  if (p[0] != 8) return Refusal::kJpegProcess;
  if ((f.count != 1 && f.count != 3) || n != 6 + 3 * f.count) return Refusal::kJpegFrame;
  w.frameSeen = true;
  f.progressive = marker == kSof2;
  f.height = Be16(p + 1);
  f.width = Be16(p + 3);
  for (int i = 0; i < f.count; ++i) {
    const uint8_t* c = p + 6 + 3 * i;
    FrameComponent& fc = f.components[i];
    fc = {c[0], static_cast<uint8_t>(c[1] >> 4), static_cast<uint8_t>(c[1] & 0x0F), c[2]};
    if (fc.h < 1 || fc.h > 4 || fc.v < 1 || fc.v > 4 || fc.quantSlot >= kTableSlots)
      return Refusal::kJpegFrame;
    for (int j = 0; j < i; ++j)
      if (f.components[j].id == fc.id) return Refusal::kJpegFrame;
  }
  if (f.count == 1) f.components[0].h = f.components[0].v = 1;
  f.h = f.components[0].h;
  f.v = f.components[0].v;
  f.rgb = CodedAsRgb(w);
  const bool good = f.height != 0 && f.width != 0 && (f.rgb ? EachOneByOne(f) : GoodSampling(f));
  return good ? Refusal::kNone : Refusal::kJpegFrame;
}

// Spectral selection and successive approximation as the frame allows:
// sequential scans code everything at once; a progressive scan codes the
// DC alone, of any components, or one band of AC of one component, and a
// refinement scan goes one bit further than the band's last.
bool GoodSpectrum(const JpegFrame& f, const ScanHeader& s) {
  if (!f.progressive) return s.start == 0 && s.end == 63 && s.high == 0 && s.low == 0;
  const bool band = s.start == 0 ? s.end == 0 : (s.end >= s.start && s.end <= 63 && s.count == 1);
  const bool bits = s.high == 0 ? s.low <= kDeepestBit : s.low == s.high - 1;
  return band && bits;
}

// The scan must follow on from the earlier ones for every coefficient it
// codes: a first scan where none coded it, a refinement where the last one
// ended one bit higher, an AC band only after the component's DC.
bool FollowsOn(JpegHeader& w, const ScanHeader& s) {
  const int expected = s.high == 0 ? kUncoded : s.high;
  for (int i = 0; i < s.count; ++i) {
    const int8_t* bits = w.approximation[s.component[i]];
    if (s.start > 0 && bits[0] == kUncoded) return false;
    for (int k = s.start; k <= s.end; ++k)
      if (bits[k] != expected) return false;
  }
  for (int i = 0; i < s.count; ++i)
    for (int k = s.start; k <= s.end; ++k)
      w.approximation[s.component[i]][k] = static_cast<int8_t>(s.low);
  return true;
}

// At a component's first scan its quantisation table is taken as it then
// stands.
bool LatchQuant(JpegHeader& w, int component) {
  if (w.approximation[component][0] != kUncoded) return true;
  const int slot = w.frame.components[component].quantSlot;
  if ((w.quantDefined >> slot & 1) == 0) return false;
  for (int k = 0; k < 64; ++k) {
    const uint8_t q = w.fileQuant[slot][k];
    w.quant[component][k] = component == 0 || w.frame.rgb ? q : ScaledChrominance(q);
  }
  return true;
}

// The components of the scan in frame order, each with the tables its
// kind of scan codes with.
Refusal ReadScan(JpegHeader& w, const uint8_t* p, int n) {
  const JpegFrame& f = w.frame;
  if (!w.frameSeen || n < 1) return Refusal::kJpegScan;
  ScanHeader s;
  s.count = p[0];
  if (s.count < 1 || s.count > f.count || n != 1 + 2 * s.count + 3) return Refusal::kJpegScan;
  const uint8_t* spectral = p + 1 + 2 * s.count;
  s.start = spectral[0];
  s.end = spectral[1];
  s.high = static_cast<uint8_t>(spectral[2] >> 4);
  s.low = static_cast<uint8_t>(spectral[2] & 0x0F);
  if (!GoodSpectrum(f, s)) return Refusal::kJpegScan;
  const bool dc = s.start == 0 && s.high == 0;
  const bool ac = s.end > 0;
  int place = 0;
  for (int i = 0; i < s.count; ++i) {
    const uint8_t id = p[1 + 2 * i];
    while (place < f.count && f.components[place].id != id) ++place;
    if (place == f.count) return Refusal::kJpegScan;  // none such, or out of frame order
    const int dcSlot = p[2 + 2 * i] >> 4;
    const int acSlot = p[2 + 2 * i] & 0x0F;
    if (dcSlot >= kTableSlots || acSlot >= kTableSlots) return Refusal::kJpegHuffmanTable;
    s.component[i] = static_cast<uint8_t>(place);
    s.dc[i] = dc ? w.dcSlot[dcSlot] : nullptr;
    s.ac[i] = ac ? w.acSlot[acSlot] : nullptr;
    if ((dc && s.dc[i] == nullptr) || (ac && s.ac[i] == nullptr)) return Refusal::kJpegHuffmanTable;
    if (!LatchQuant(w, place)) return Refusal::kJpegQuantTable;
    ++place;
  }
  if (!FollowsOn(w, s)) return Refusal::kJpegScanOrder;
  w.scan = s;
  return Refusal::kNone;
}

enum class Step : uint8_t { kGoOn, kScan, kEnd, kRefuse };

// Acts on one segment whose payload `p` of `n` bytes has been read.
Refusal ActOn(JpegHeader& w, uint8_t marker, const uint8_t* p, int n) {
  switch (marker) {
    case kDqt:
      return ReadQuantTables(w, p, n);
    case kDht:
      return ReadHuffmanTables(w, p, n) ? Refusal::kNone : Refusal::kJpegHuffmanTable;
    case kSof0:
    case kSof1:
    case kSof2:
      return ReadFrame(w, marker, p, n);
    case kDri:
      if (n < 2) return Refusal::kJpegSegment;
      w.restartInterval = Be16(p);
      return Refusal::kNone;
    case kSos:
      return ReadScan(w, p, n);
    default:
      return Refusal::kNone;
  }
}

Step Refuse(JpegHeader& w, Refusal reason) {
  w.refusal = reason;
  return Step::kRefuse;
}

bool IsRead(uint8_t marker) {
  return marker == kDqt || marker == kDht || marker == kSof0 || marker == kSof1 ||
         marker == kSof2 || marker == kDri || marker == kSos;
}

// The start of an APP0 or APP14 segment, the rest skipped: whether it is
// JFIF's, and the colour transform of Adobe's.
bool NoteApplication(Dos& dos, int handle, uint8_t marker, int n, JpegHeader& w) {
  uint8_t head[12] = {};
  const int taken = n < 12 ? n : 12;
  if (!ReadExact(dos, handle, head, taken)) return false;
  if (marker == kApp0 && taken >= 5 && std::memcmp(head, "JFIF", 5) == 0) w.jfifSeen = true;
  if (marker == kApp14 && taken == 12 && std::memcmp(head, "Adobe", 5) == 0)
    w.adobeTransform = static_cast<int8_t>(head[11]);
  return dos.Seek(handle, n - taken, SeekFrom::kCurrent) >= 0;
}

// The segment of `marker`: read whole if the decoder acts on it, else
// skipped unread.
Step Segment(Dos& dos, int handle, uint8_t marker, JpegHeader& w) {
  if (marker == kEoi) return Step::kEnd;
  if (marker == 0 || marker == kSoi) return Refuse(w, Refusal::kJpegMarker);
  if (IsOtherFrame(marker)) return Refuse(w, Refusal::kJpegProcess);
  if (IsStandalone(marker)) return Step::kGoOn;
  uint8_t length[2];
  if (!ReadExact(dos, handle, length, 2)) return Refuse(w, Refusal::kJpegCutShort);
  if (Be16(length) < 2) return Refuse(w, Refusal::kJpegSegment);
  const int n = Be16(length) - 2;
  if (marker == kApp0 || marker == kApp14)
    return NoteApplication(dos, handle, marker, n, w) ? Step::kGoOn
                                                      : Refuse(w, Refusal::kJpegCutShort);
  if (!IsRead(marker))
    return dos.Seek(handle, n, SeekFrom::kCurrent) < 0 ? Refuse(w, Refusal::kJpegCutShort)
                                                       : Step::kGoOn;
  uint8_t payload[kHeaderBufferSize];
  if (n > kHeaderBufferSize) return Refuse(w, Refusal::kJpegSegment);
  if (!ReadExact(dos, handle, payload, n)) return Refuse(w, Refusal::kJpegCutShort);
  const Refusal refusal = ActOn(w, marker, payload, n);
  if (Refused(refusal)) return Refuse(w, refusal);
  return marker == kSos ? Step::kScan : Step::kGoOn;
}

}  // namespace

JpegHeader::JpegHeader() { std::memset(approximation, kUncoded, sizeof approximation); }

Refusal ReadJpegHeader(Dos& dos, int handle, JpegHeader& header) {
  uint8_t soi[2];
  if (!ReadExact(dos, handle, soi, 2) || soi[0] != 0xFF || soi[1] != kSoi)
    return Refusal::kJpegNoStart;
  for (;;) {
    const Step step = Segment(dos, handle, NextMarker(dos, handle), header);
    if (step == Step::kRefuse) return header.refusal;
    if (step == Step::kEnd) return Refusal::kJpegNoScan;
    if (step == Step::kScan) break;
  }
  return header.frame.width >= kWidthLimit ? Refusal::kTooWide : Refusal::kNone;
}

ScanStep ReadNextScan(Dos& dos, int handle, uint8_t marker, JpegHeader& header) {
  for (;;) {
    const Step step = Segment(dos, handle, marker, header);
    if (step == Step::kScan) return ScanStep::kScan;
    if (step == Step::kEnd) return ScanStep::kEnd;
    if (step == Step::kRefuse) return ScanStep::kRefuse;
    marker = NextMarker(dos, handle);
  }
}

bool IsStreamed(const JpegHeader& header) {
  return !header.frame.progressive && header.scan.count == header.frame.count;
}

bool EveryComponentCoded(const JpegHeader& header) {
  for (int c = 0; c < header.frame.count; ++c)
    if (header.approximation[c][0] == kUncoded) return false;
  return true;
}

}  // namespace lmr
