// What the JPEG reader's tests share: the committed fixtures, the standard
// tables as the standard lists them, a reader run on a memory DOS over an
// earlier picture with its message box seen, and an encoder of blocks with
// the standard tables, for entropy-coded data made by the tests.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/jpeg_tables.h"
#include "files/jpeg/jpeg.h"
#include "files/jpeg/jpeg_block.h"
#include "files/jpeg/jpeg_header.h"
#include "files/messages.h"
#include "files/open_save.h"
#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "ui/dialog.h"

namespace lmr::jpegtest {

using Bytes = std::vector<uint8_t>;
using Block = std::array<int16_t, 64>;

// --- The standard's tables --------------------------------------------------

// The lists of T.81 K.3.3: codes per length 1 to 16, then the symbols in
// code order. The code rows of data/jpeg_tables.h must say the same.
struct StandardList {
  const char* name;
  const HuffmanCode* rows;
  int rowCount;
  uint8_t counts[16];
  std::vector<uint8_t> symbols;
};

inline const std::vector<StandardList>& StandardLists() {
  static const std::vector<StandardList> lists = {
      {"K.3 luminance DC",
       kLuminanceDc,
       12,
       {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"K.4 chrominance DC",
       kChrominanceDc,
       12,
       {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"K.5 luminance AC",
       kLuminanceAc,
       162,
       {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D},
       {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
        0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52,
        0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25,
        0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45,
        0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64,
        0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83,
        0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
        0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6,
        0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3,
        0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8,
        0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA}},
      {"K.6 chrominance AC",
       kChrominanceAc,
       162,
       {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
       {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
        0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33,
        0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18,
        0x19, 0x1A, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44,
        0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63,
        0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A,
        0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
        0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4,
        0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA,
        0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,
        0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA}},
  };
  return lists;
}

// --- Files -------------------------------------------------------------------

inline Bytes Fixture(const std::string& name) {
  std::ifstream in(std::string(LMR_SOURCE_DIR) + "/tests/files/fixtures/jpeg/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct Grey {
  int width = 0;
  int height = 0;
  Bytes pixels;
};

// A binary PGM as djpeg writes it.
inline Grey ReadPgm(const std::string& name) {
  const Bytes b = Fixture(name);
  Grey g;
  int maxValue = 0;
  int used = 0;
  const std::string head(b.begin(), b.begin() + static_cast<long>(std::min<size_t>(b.size(), 32)));
  EXPECT_EQ(std::sscanf(head.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &maxValue, &used), 3);
  g.pixels.assign(b.begin() + used + 1, b.end());
  EXPECT_EQ(g.pixels.size(), static_cast<size_t>(g.width * g.height));
  return g;
}

// The place of the first byte after the segment with this marker.
inline size_t AfterSegment(const Bytes& file, uint8_t marker) {
  size_t at = 2;
  while (at + 4 <= file.size()) {
    const size_t length = static_cast<size_t>(file[at + 2] << 8 | file[at + 3]);
    if (file[at + 1] == marker) return at + 2 + length;
    at += 2 + length;
  }
  ADD_FAILURE() << "no marker " << std::hex << +marker;
  return file.size();
}
inline size_t MarkerAt(const Bytes& file, uint8_t marker) {
  for (size_t at = 2; at + 4 <= file.size();) {
    if (file[at + 1] == marker) return at;
    at += 2 + static_cast<size_t>(file[at + 2] << 8 | file[at + 3]);
  }
  ADD_FAILURE() << "no marker " << std::hex << +marker;
  return 0;
}

// The message box region of the screen, in screen pixels.
using Screen = std::vector<uint8_t>;
inline Screen BoxArea(test::FakeMachine& m) {
  Screen s;
  for (int y = 70; y < 190; ++y)
    for (int x = 4 + 45; x < 4 + 45 + 230; ++x) s.push_back(static_cast<uint8_t>(m.Pixel(x, y)));
  return s;
}

// Sees the first mouse read, where a message box waits for its click.
class WatchedMachine : public test::FakeMachine {
 public:
  MouseRead ReadMouse() override {
    if (!seen) {
      seen = true;
      box = BoxArea(*this);
    }
    return FakeMachine::ReadMouse();
  }
  bool seen = false;
  Screen box;
};

inline void QueueClick(test::FakeMachine& m) {
  m.Queue(0, 0, false, 2);
  m.Queue(0, 0, true, 2);
  m.Queue(0, 0, false, 2);
}

// What a message box shows over a blank screen.
inline Screen BoxOf(const TextList& message) {
  WatchedMachine m;
  test::MemoryDos dos;
  State s;
  s.machine = &m;
  s.dos = &dos;
  QueueClick(m);
  MessageBox(s, message);
  return m.box;
}

inline constexpr char kWork[] = "A:\\BOX00004.TMP";
inline constexpr char kIncoming[] = "A:\\BOX00006.TMP";

class JpegFile : public ::testing::Test {
 protected:
  JpegFile() {
    s.machine = &m;
    s.dos = &dos;
  }

  // A picture already loaded, which a refused file must leave as it was.
  void LoadOldPicture() {
    old = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    dos.PutFile(kWork, old);
    s.image.width = 3;
    s.image.height = 2;
    s.image.rowLength = 6;
    s.image.previousWidth = 7;
    s.image.previousHeight = 9;
  }

  // Opens the bytes as C:\PICTURE.JPG, chosen the way the file dialog
  // leaves a list entry; a click waits for a message box.
  void Open(const Bytes& file) {
    dos.PutFile("C:\\PICTURE.JPG", file);
    std::snprintf(s.image.chosenFileName, sizeof s.image.chosenFileName, "PICTURE .JPG");
    s.appFlags |= kFileChosen;
    m.mouse.clear();
    m.seen = false;
    QueueClick(m);
    refusal = ReadChosenFile(s, ReadJpeg);
  }

  bool Accepted() const { return !Refused(refusal) && (s.appFlags & kFileChosen) != 0; }
  Bytes WorkImage() const { return dos.FileBytes(kWork); }

  // Refused for this reason with this message, and nothing of the old
  // picture touched.
  void ExpectRefused(Refusal reason, const TextList& message = kJpegCannotOpen) {
    EXPECT_EQ(refusal, reason);
    EXPECT_FALSE(Accepted());
    EXPECT_TRUE(m.seen) << "no message box";
    EXPECT_TRUE(m.box == BoxOf(message)) << "another message";
    EXPECT_EQ(WorkImage(), old);
    EXPECT_EQ(s.image.width, 3);
    EXPECT_EQ(s.image.height, 2);
    EXPECT_EQ(s.image.rowLength, 6);
    EXPECT_EQ(s.image.previousWidth, 7);
    EXPECT_EQ(s.image.previousHeight, 9);
    EXPECT_FALSE(dos.Exists(kIncoming));
    EXPECT_EQ(dos.OpenHandles(), 0);
    ExpectBarCleared();
  }

  void ExpectBarCleared() {
    for (int x = 36; x < 36 + 184; x += 7)
      for (int y = 383; y < 395; y += 5) ASSERT_EQ(m.Pixel(4 + x, y), 12) << x << " " << y;
  }

  WatchedMachine m;
  test::MemoryDos dos;
  State s;
  Bytes old;
  Refusal refusal = Refusal::kNone;  // the last Open's
};

// --- Entropy-coded data made here ------------------------------------------

// Bits most significant first, a 0x00 stuffed after every 0xFF byte, the
// last byte filled with ones.
class BitWriter {
 public:
  void Put(uint32_t bits, int length) {
    for (int i = length - 1; i >= 0; --i) Bit(static_cast<int>(bits >> i & 1));
  }
  Bytes Finish() {
    while (used_ != 0) Bit(1);
    return out_;
  }
  // Pads the interval's last byte with ones and writes restart marker
  // `number` (counted on, taken modulo 8).
  void Restart(int number) {
    while (used_ != 0) Bit(1);
    out_.push_back(0xFF);
    out_.push_back(static_cast<uint8_t>(0xD0 + (number & 7)));
  }

 private:
  void Bit(int b) {
    byte_ = static_cast<uint8_t>(byte_ << 1 | b);
    if (++used_ < 8) return;
    out_.push_back(byte_);
    if (byte_ == 0xFF) out_.push_back(0x00);
    byte_ = 0;
    used_ = 0;
  }
  Bytes out_;
  uint8_t byte_ = 0;
  int used_ = 0;
};

struct CodeTable {
  const HuffmanCode* rows;
  int count;
};
struct ComponentCodes {
  CodeTable dc, ac;
};
inline constexpr ComponentCodes kLumaCodes{{kLuminanceDc, 12}, {kLuminanceAc, 162}};
inline constexpr ComponentCodes kChromaCodes{{kChrominanceDc, 12}, {kChrominanceAc, 162}};

inline void PutSymbol(BitWriter& w, const CodeTable& t, int symbol) {
  const HuffmanCode* row = std::find_if(t.rows, t.rows + t.count,
                                        [&](const HuffmanCode& r) { return r.symbol == symbol; });
  ASSERT_NE(row, t.rows + t.count) << "symbol " << symbol;
  w.Put(row->code, row->length);
}

inline int Category(int v) {
  int size = 0;
  for (int a = std::abs(v); a != 0; a >>= 1) ++size;
  return size;
}

inline void PutValue(BitWriter& w, int v, int size) {
  if (size > 0) w.Put(static_cast<uint32_t>(v >= 0 ? v : v + (1 << size) - 1), size);
}

// One block of quantised coefficients in natural order, as an encoder
// with the standard tables writes it.
inline void EncodeBlock(BitWriter& w, const Block& coefficients, int& predictor,
                        const ComponentCodes& codes) {
  const int difference = coefficients[0] - predictor;
  predictor = coefficients[0];
  PutSymbol(w, codes.dc, Category(difference));
  PutValue(w, difference, Category(difference));
  int run = 0;
  for (int k = 1; k < 64; ++k) {
    const int v = coefficients[kZigzag[k]];
    if (v == 0) {
      ++run;
      continue;
    }
    for (; run >= 16; run -= 16) PutSymbol(w, codes.ac, 0xF0);
    PutSymbol(w, codes.ac, run << 4 | Category(v));
    PutValue(w, v, Category(v));
    run = 0;
  }
  if (run > 0) PutSymbol(w, codes.ac, 0x00);
}

// A Huffman table as a DHT segment lists it, class and slot in `id`, with
// the code rows the lists give (T.81 C.2: consecutive numbers within a
// length, doubled when the length grows).
struct ListedTable {
  uint8_t id = 0;
  std::array<uint8_t, 16> counts{};
  std::vector<uint8_t> symbols;
  std::vector<HuffmanCode> rows;
  CodeTable Codes() const { return {rows.data(), static_cast<int>(rows.size())}; }
  Bytes Payload() const {
    Bytes p = {id};
    p.insert(p.end(), counts.begin(), counts.end());
    p.insert(p.end(), symbols.begin(), symbols.end());
    return p;
  }
};

inline ListedTable Listed(uint8_t id, const std::array<uint8_t, 16>& counts,
                          const std::vector<uint8_t>& symbols) {
  ListedTable t{id, counts, symbols, {}};
  int code = 0;
  size_t next = 0;
  for (int length = 1; length <= 16; ++length, code <<= 1)
    for (int i = 0; i < counts[static_cast<size_t>(length - 1)]; ++i, ++code)
      t.rows.push_back(
          {symbols.at(next++), static_cast<uint8_t>(length), static_cast<uint16_t>(code)});
  return t;
}

// Luminance DC, chrominance DC, luminance AC, chrominance AC, in their
// usual slots.
inline std::vector<ListedTable> StandardTables() {
  const uint8_t ids[4] = {0x00, 0x01, 0x10, 0x11};
  std::vector<ListedTable> tables;
  for (size_t i = 0; i < 4; ++i) {
    const StandardList& list = StandardLists()[i];
    std::array<uint8_t, 16> counts{};
    std::copy(list.counts, list.counts + 16, counts.begin());
    tables.push_back(Listed(ids[i], counts, list.symbols));
  }
  return tables;
}

// A frame of three components: Y with h x v blocks per MCU, Cb and Cr with
// one each; quantisation tables 0, 1 and 2 in zigzag order; Huffman tables
// in the order of StandardTables, the standard ones unless given.
struct Frame {
  int width, height, h, v;
  std::array<std::array<uint8_t, 64>, 3> quant;
  std::vector<ListedTable> tables = StandardTables();
  int restartInterval = 0;  // MCUs; 0, no DRI and no RST markers
};

inline void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

inline Bytes Segment(uint8_t marker, const Bytes& payload) {
  const size_t length = payload.size() + 2;
  Bytes b = {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  Append(b, payload);
  return b;
}

// Everything up to the first SOS: tables, the frame, the restart interval.
inline Bytes FrameSegments(const Frame& f, uint8_t frameMarker = 0xC0) {
  Bytes file = {0xFF, 0xD8};
  for (int t = 0; t < 3; ++t) {
    Bytes q = {static_cast<uint8_t>(t)};
    q.insert(q.end(), f.quant[t].begin(), f.quant[t].end());
    Append(file, Segment(0xDB, q));
  }
  const auto w = static_cast<uint16_t>(f.width), h = static_cast<uint16_t>(f.height);
  Append(file,
         Segment(frameMarker, {8, static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h),
                               static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), 3, 1,
                               static_cast<uint8_t>(f.h << 4 | f.v), 0, 2, 0x11, 1, 3, 0x11, 2}));
  for (const ListedTable& t : f.tables) Append(file, Segment(0xC4, t.Payload()));
  if (f.restartInterval != 0)
    Append(file, Segment(0xDD, {static_cast<uint8_t>(f.restartInterval >> 8),
                                static_cast<uint8_t>(f.restartInterval)}));
  return file;
}

// Everything up to the entropy-coded data of one scan of all components.
inline Bytes Header(const Frame& f) {
  Bytes file = FrameSegments(f);
  Append(file, Segment(0xDA, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
  return file;
}

inline Bytes JpegOf(const Frame& f, const Bytes& entropy) {
  Bytes file = Header(f);
  Append(file, entropy);
  Append(file, {0xFF, 0xD9});
  return file;
}

// A file cut into its segments and the scans' data, as the tests rebuild it.
struct Piece {
  uint8_t marker;  // 0: entropy-coded data
  Bytes bytes;     // the payload, or the data with its stuffing and RST markers
};

inline std::vector<Piece> Pieces(const Bytes& file) {
  std::vector<Piece> out;
  size_t at = 2;
  while (at + 4 <= file.size() && file[at + 1] != 0xD9) {
    const uint8_t marker = file[at + 1];
    const size_t length = static_cast<size_t>(file[at + 2] << 8 | file[at + 3]);
    out.push_back({marker, Bytes(file.begin() + static_cast<long>(at + 4),
                                 file.begin() + static_cast<long>(at + 2 + length))});
    at += 2 + length;
    if (marker != 0xDA) continue;
    size_t end = at;
    while (end + 1 < file.size() &&
           !(file[end] == 0xFF && file[end + 1] != 0 && (file[end + 1] & 0xF8) != 0xD0))
      ++end;
    out.push_back(
        {0, Bytes(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(end))});
    at = end;
  }
  return out;
}

inline Bytes Joined(const std::vector<Piece>& pieces, bool eoi = true) {
  Bytes file = {0xFF, 0xD8};
  for (const Piece& p : pieces) Append(file, p.marker == 0 ? p.bytes : Segment(p.marker, p.bytes));
  if (eoi) Append(file, {0xFF, 0xD9});
  return file;
}

// The codes of the luminance and the chrominance component.
inline ComponentCodes CodesOf(const Frame& f, int component) {
  const size_t chroma = component == 0 ? 0 : 1;
  return {f.tables.at(chroma).Codes(), f.tables.at(2 + chroma).Codes()};
}

inline int BlocksPerMcu(const Frame& f) { return f.h * f.v + 2; }
inline int McuCount(const Frame& f) {
  return ((f.width + 8 * f.h - 1) / (8 * f.h)) * ((f.height + 8 * f.v - 1) / (8 * f.v));
}

// Blocks in stream order: each MCU's luminance blocks, then Cb, then Cr;
// a restart marker after every f.restartInterval MCUs but the last.
inline Bytes Encode(const Frame& f, const std::vector<Block>& blocks) {
  BitWriter w;
  int predictors[3] = {0, 0, 0};
  const int per = BlocksPerMcu(f);
  const ComponentCodes codes[2] = {CodesOf(f, 0), CodesOf(f, 1)};
  for (size_t i = 0; i < blocks.size(); ++i) {
    const int mcu = static_cast<int>(i) / per;
    const int b = static_cast<int>(i) % per;
    if (b == 0 && mcu > 0 && f.restartInterval != 0 && mcu % f.restartInterval == 0) {
      w.Restart(mcu / f.restartInterval - 1);
      predictors[0] = predictors[1] = predictors[2] = 0;
    }
    const int component = b < f.h * f.v ? 0 : b - f.h * f.v + 1;
    EncodeBlock(w, blocks[i], predictors[component], codes[component == 0 ? 0 : 1]);
  }
  return w.Finish();
}

// What the decoder must write for those blocks, by way of the block
// functions tested above: whole MCU rows of 2 * width bytes.
inline Bytes Expected(const Frame& f, const std::vector<Block>& blocks) {
  uint16_t tables[3][64];
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 64; ++k)
      tables[t][kZigzag[k]] = t == 0 ? f.quant[t][k] : ScaledChrominance(f.quant[t][k]);
  const int columns = (f.width + 8 * f.h - 1) / (8 * f.h);
  const int per = BlocksPerMcu(f);
  std::vector<uint8_t> strip(kStripBytes);
  Bytes image;
  size_t next = 0;
  for (int mcu = 0; mcu < McuCount(f); ++mcu) {
    McuSamples samples{};
    for (int b = 0; b < per; ++b) {
      Block c = blocks[next++];
      const int component = b < f.h * f.v ? 0 : b - f.h * f.v + 1;
      Dequantise(c.data(), tables[component]);
      int16_t* out = component == 0 ? samples.luma[b] : (component == 1 ? samples.cb : samples.cr);
      InverseDct(c.data(), out);
    }
    AssembleMcu(strip.data(), (mcu % columns) * 8 * f.h, f.h, f.v, f.width, samples);
    if (mcu % columns == columns - 1)
      for (int r = 0; r < 8 * f.v; ++r)
        image.insert(image.end(), strip.begin() + r * 2 * f.width,
                     strip.begin() + (r + 1) * 2 * f.width);
  }
  return image;
}

inline Frame FrameOf(int width, int height, int h, int v, uint8_t luma, uint8_t cb, uint8_t cr) {
  Frame f{width, height, h, v, {}, StandardTables(), 0};
  for (int k = 0; k < 64; ++k) {
    f.quant[0][static_cast<size_t>(k)] = static_cast<uint8_t>(luma + k % 3);
    f.quant[1][static_cast<size_t>(k)] = static_cast<uint8_t>(cb + k % 5);
    f.quant[2][static_cast<size_t>(k)] = static_cast<uint8_t>(cr + k % 7);
  }
  return f;
}

// Random blocks of every density: long runs of zeros (ZRL), every size
// category up to 10, DC differences up to category 11, and blocks that
// take the longest codes at all 63 positions, so the refill before each
// block is tested at its bound.
inline std::vector<Block> RandomBlocks(const Frame& f, std::mt19937& random) {
  std::vector<Block> blocks;
  for (int i = 0; i < McuCount(f) * BlocksPerMcu(f); ++i) {
    Block b{};
    b[0] = static_cast<int16_t>(static_cast<int>(random() % 2047) - 1023);
    const int kind = i % 5;
    for (int k = 1; k < 64; ++k) {
      const bool place =
          kind == 0 ? random() % 16 == 0 : (kind == 1 ? random() % 2 == 0 : kind >= 3);
      if (!place) continue;
      const int size = kind == 4 ? 10 : 1 + static_cast<int>(random() % 10);
      int v = (1 << (size - 1)) + static_cast<int>(random() % (1u << (size - 1)));
      if (random() % 2) v = -v;
      b[kZigzag[k]] = static_cast<int16_t>(v);
    }
    blocks.push_back(b);
  }
  return blocks;
}

}  // namespace lmr::jpegtest
