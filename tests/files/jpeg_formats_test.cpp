// JPEG files as encoders write them: their own Huffman tables, restart
// markers, several scans, progressive scans, grey, the samplings 1 x 2 and
// 4 x 1. A file must give exactly the work image of its twin, the one-scan
// baseline file of the same coefficients that `jpegtran -copy none` wrote
// from it (fixtures/jpeg/twins), which the one-scan decoder decodes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "files/jpeg/jpeg.h"
#include "files/jpeg/jpeg_scan.h"
#include "files/jpeg/jpeg_store.h"
#include "tests/files/jpeg_fixture.h"
#include "tests/files/picture_reader_fixture.h"
#include "tests/support/filling_dos.h"

namespace lmr {
namespace {

using namespace jpegtest;

bool IsStandardTable(const Bytes& payload) {
  for (const StandardList& list : StandardLists()) {
    Bytes table(list.counts, list.counts + 16);
    Append(table, list.symbols);
    if (Bytes(payload.begin() + 1, payload.end()) == table) return true;
  }
  return false;
}

// The twin is what the one-scan decoder was made for: SOF0, one scan of
// every component, standard tables, no restart markers.
void ExpectOneScanBaseline(const Bytes& twin) {
  int scans = 0;
  int components = 0;
  for (const Piece& p : Pieces(twin)) {
    EXPECT_NE(p.marker, 0xDD) << "a restart interval";
    EXPECT_FALSE(p.marker >= 0xC1 && p.marker <= 0xCF && p.marker != 0xC4) << "not SOF0";
    if (p.marker == 0xC4) {
      EXPECT_TRUE(IsStandardTable(p.bytes)) << "a table of its own";
    }
    if (p.marker == 0xC0) components = p.bytes.at(5);
    if (p.marker == 0xDA) {
      EXPECT_EQ(p.bytes.at(0), components) << "a scan of some components";
    }
    scans += p.marker == 0xDA;
  }
  EXPECT_EQ(scans, 1);
}

TEST_F(JpegFile, DecodesExactlyAsItsBaselineTwin) {
  struct Case {
    const char* file;
    int width, height, rowsWritten;
  };
  constexpr Case cases[] = {
      // Huffman tables of their own.
      {"optimised.jpg", 70, 46, 48},      // cjpeg -optimize
      {"optimised_pil.jpg", 70, 46, 48},  // Pillow
      {"optimised_im.jpg", 70, 46, 48},   // ImageMagick
      {"sof1.jpg", 70, 46, 48},           // and in slots 2 and 3
      // Progressive.
      {"progressive.jpg", 16, 16, 16},
      {"progressive_420.jpg", 70, 46, 48},
      {"progressive_444.jpg", 70, 46, 48},
      {"progressive_odd_420.jpg", 37, 21, 32},  // blocks past the edge in both directions
      {"progressive_odd_422.jpg", 37, 21, 24},
      {"progressive_odd_440.jpg", 37, 21, 32},
      {"progressive_odd_411.jpg", 37, 21, 24},
      {"progressive_restart.jpg", 70, 46, 48},  // a restart every two MCUs
      {"progressive_im.jpg", 70, 46, 48},
      {"progressive_pil.jpg", 37, 21, 32},
      {"progressive_eob.jpg", 16, 8, 8},  // one end-of-band run over both blocks
      // Restart markers.
      {"restart.jpg", 16, 16, 16},       // every MCU
      {"restart_rows.jpg", 70, 46, 48},  // every MCU row
      {"restart_3.jpg", 70, 46, 48},     // every three MCUs, tables of its own
      // Grey.
      {"grayscale.jpg", 16, 16, 16},
      {"grayscale_rose.jpg", 70, 46, 48},
      {"grayscale_progressive.jpg", 37, 21, 24},
      {"grayscale_restart.jpg", 70, 46, 48},
      {"grayscale_pil.jpg", 37, 21, 24},
      // Samplings 1 x 2 and 4 x 1.
      {"sample_12.jpg", 16, 16, 16},
      {"sample_41.jpg", 16, 16, 16},
      {"odd_440.jpg", 37, 21, 32},
      {"odd_411.jpg", 37, 21, 24},
      // Several sequential scans.
      {"scans_3.jpg", 70, 46, 48},      // Y, Cb, Cr each alone
      {"scans_odd_3.jpg", 37, 21, 32},  // the same, with blocks past the edge
      {"scans_2.jpg", 70, 46, 48},      // Cb and Cr together, then Y
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes twin = Fixture(std::string("twins/") + c.file);
    ExpectOneScanBaseline(twin);
    LoadOldPicture();
    Open(twin);
    ASSERT_TRUE(Accepted());
    const Bytes expected = WorkImage();
    ASSERT_EQ(expected.size(), static_cast<size_t>(2 * c.width * c.rowsWritten));
    LoadOldPicture();
    Open(Fixture(c.file));
    ASSERT_TRUE(Accepted());
    EXPECT_FALSE(m.seen) << "no message for a good file";
    EXPECT_EQ(s.image.width, c.width);
    EXPECT_EQ(s.image.height, c.height);
    EXPECT_EQ(s.image.rowLength, 2 * c.width);
    EXPECT_EQ(s.image.previousWidth, 7);
    EXPECT_TRUE(WorkImage() == expected);
    EXPECT_FALSE(dos.Exists(kIncoming));
    EXPECT_EQ(dos.OpenHandles(), 0);
    ExpectBarCleared();
  }
}

// A grey file's Y bytes are its colour twin's, every C byte 0: the grey
// file holds the luminance coefficients of the colour one.
TEST_F(JpegFile, GreyGivesTheLuminanceOfItsColourFile) {
  Open(Fixture("rose_444.jpg"));
  ASSERT_TRUE(Accepted());
  const Bytes colour = WorkImage();
  Open(Fixture("rose_444_grey.jpg"));
  ASSERT_TRUE(Accepted());
  const Bytes grey = WorkImage();
  ASSERT_EQ(grey.size(), colour.size());
  for (size_t i = 0; i < grey.size(); i += 2) {
    ASSERT_EQ(grey[i], colour[i]) << "pixel " << i / 2;
    ASSERT_EQ(grey[i + 1], 0) << "pixel " << i / 2;
  }
}

// Tables of a file's own, each table's symbols in an order of its own and
// counts drawn at random: codes of one bit, codes past the lookup's eleven
// bits, and with `chain` one code of each length for the DC tables.
std::array<uint8_t, 16> RandomCounts(size_t symbols, bool chain, std::mt19937& random) {
  std::array<uint8_t, 16> counts{};
  int64_t left = static_cast<int64_t>(symbols);
  int64_t free = 2;  // codes of this length that no shorter code begins
  for (int length = 1; length <= 16; ++length, free *= 2) {
    const int64_t units = int64_t{1} << (16 - length);  // of a 16-bit code, per code
    // Room must stay at length 16 for what is left, the all-ones code aside.
    const int64_t most = std::min(left, free - 1);
    const int64_t room = units == 1 ? most : (free * units - 1 - left) / (units - 1);
    const int64_t upper = std::min(most, room);
    int64_t n = random() % 4 == 0 ? upper : std::min<int64_t>(upper, random() % 3);
    if (chain) n = std::min<int64_t>(upper, 1);
    if (length == 16) n = left;
    counts[static_cast<size_t>(length - 1)] = static_cast<uint8_t>(n);
    left -= n;
    free -= n;
  }
  EXPECT_EQ(left, 0);
  return counts;
}

std::vector<ListedTable> OwnTables(bool chain, std::mt19937& random) {
  std::vector<ListedTable> tables;
  for (const ListedTable& t : StandardTables()) {
    std::vector<uint8_t> symbols = t.symbols;
    std::shuffle(symbols.begin(), symbols.end(), random);
    const bool dc = (t.id >> 4) == 0;
    tables.push_back(Listed(t.id, RandomCounts(symbols.size(), chain && dc, random), symbols));
  }
  return tables;
}

TEST_F(JpegFile, DecodesEveryCodeOfItsOwnTables) {
  struct Case {
    int width, height, h, v;
    int restartInterval;
    bool chain;
  };
  constexpr Case cases[] = {
      {48, 32, 2, 2, 0, true},  {40, 24, 2, 1, 1, false}, {21, 13, 1, 1, 3, true},
      {96, 64, 2, 2, 1, false}, {96, 64, 2, 2, 5, true},  {70, 9, 4, 1, 2, false},
      {24, 40, 1, 2, 7, false},
  };
  std::mt19937 random(1717);
  bool oneBit = false, pastLookup = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.h << " x " << c.v
                                    << ", restart every " << c.restartInterval);
    Frame f = FrameOf(c.width, c.height, c.h, c.v, 2, 3, 4);
    f.tables = OwnTables(c.chain, random);
    for (const ListedTable& t : f.tables) {
      oneBit |= t.counts[0] != 0;
      pastLookup |=
          std::any_of(t.counts.begin() + 11, t.counts.end(), [](uint8_t n) { return n != 0; });
    }
    f.restartInterval = c.restartInterval;
    const std::vector<Block> blocks = RandomBlocks(f, random);
    Open(JpegOf(f, Encode(f, blocks)));
    ASSERT_TRUE(Accepted());
    EXPECT_TRUE(WorkImage() == Expected(f, blocks));
  }
  EXPECT_TRUE(oneBit && pastLookup) << "codes of one bit and past the lookup, both";
}

// The same blocks coded in one scan per component, or Cb and Cr together
// before Y: blocks in the order of each component's own rows. The frames
// have no blocks past the edge, which a scan of one component leaves out.
Bytes ScanOf(const Frame& f, const std::vector<Block>& blocks, const std::vector<int>& components) {
  const int per = BlocksPerMcu(f);
  const int columns = f.width / (8 * f.h);
  const int rows = f.height / (8 * f.v);
  Bytes sos = {static_cast<uint8_t>(components.size())};
  for (int c : components)
    Append(sos, {static_cast<uint8_t>(c + 1), c == 0 ? uint8_t{0x00} : uint8_t{0x11}});
  Append(sos, {0, 63, 0});
  Bytes out = Segment(0xDA, sos);
  BitWriter w;
  int predictors[3] = {0, 0, 0};
  int units = 0;
  auto unit = [&]() {
    if (f.restartInterval != 0 && units > 0 && units % f.restartInterval == 0) {
      w.Restart(units / f.restartInterval - 1);
      predictors[0] = predictors[1] = predictors[2] = 0;
    }
    ++units;
  };
  auto put = [&](int mcu, int b, int c) {
    EncodeBlock(w, blocks[static_cast<size_t>(mcu * per + b)], predictors[c], CodesOf(f, c));
  };
  if (components.size() == 1 && components[0] == 0) {
    for (int y = 0; y < rows * f.v; ++y)
      for (int x = 0; x < columns * f.h; ++x) {
        unit();
        put((y / f.v) * columns + x / f.h, (y % f.v) * f.h + x % f.h, 0);
      }
  } else {
    for (int mcu = 0; mcu < columns * rows; ++mcu) {
      unit();
      for (int c : components) put(mcu, f.h * f.v + c - 1, c);
    }
  }
  Append(out, w.Finish());
  return out;
}

TEST_F(JpegFile, SequentialScansOfSomeComponentsDecodeAsOne) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> scans;
    int restartInterval;
  };
  const Case cases[] = {
      {"Y, Cb, Cr", {{0}, {1}, {2}}, 0},
      {"Cr, Y, Cb", {{2}, {0}, {1}}, 0},
      {"Cb and Cr, then Y", {{1, 2}, {0}}, 0},
      {"Y, Cb, Cr, restarts every 3", {{0}, {1}, {2}}, 3},
      {"Cb and Cr, then Y, restarts every 1", {{1, 2}, {0}}, 1},
  };
  std::mt19937 random(99);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame f = FrameOf(96, 64, 2, 2, 3, 5, 7);  // scans of several gulps
    f.restartInterval = c.restartInterval;
    const std::vector<Block> blocks = RandomBlocks(f, random);
    Bytes file = FrameSegments(f);
    for (const std::vector<int>& scan : c.scans) Append(file, ScanOf(f, blocks, scan));
    Append(file, {0xFF, 0xD9});
    ASSERT_GT(file.size(), size_t{3 * kInputSize});
    LoadOldPicture();
    Open(file);
    ASSERT_TRUE(Accepted());
    EXPECT_TRUE(WorkImage() == Expected(f, blocks));
  }
}

// Restart markers missing, out of order or out of place.
TEST_F(JpegFile, RefusesDamagedRestarts) {
  using enum Refusal;
  Frame f = FrameOf(64, 32, 2, 2, 3, 5, 7);  // eight MCUs
  f.restartInterval = 2;
  std::mt19937 random(5);
  const std::vector<Block> blocks = RandomBlocks(f, random);
  const Bytes good = JpegOf(f, Encode(f, blocks));
  // The place of the n-th RST marker from `from` on.
  auto rstAt = [](const Bytes& bytes, int n, size_t from) {
    for (size_t i = from; i + 1 < bytes.size(); ++i)
      if (bytes[i] == 0xFF && (bytes[i + 1] & 0xF8) == 0xD0 && n-- == 0) return i;
    ADD_FAILURE() << "no such marker";
    return from;
  };
  const size_t data = AfterSegment(good, 0xDA);
  Bytes missing = good;
  const long second = static_cast<long>(rstAt(good, 1, data));
  missing.erase(missing.begin() + second, missing.begin() + second + 2);
  Bytes renumbered = good;
  renumbered[static_cast<size_t>(second) + 1] = 0xD2;
  Bytes anotherMarker = good;
  anotherMarker[static_cast<size_t>(second) + 1] = 0xD9;
  Bytes shortInterval = good;
  const long third = static_cast<long>(rstAt(good, 2, data));
  shortInterval.erase(shortInterval.begin() + third - 3, shortInterval.begin() + third);
  Bytes otherInterval = good;
  otherInterval[MarkerAt(otherInterval, 0xDD) + 5] = 3;
  const std::vector<Piece> progressive = Pieces(Fixture("progressive_restart.jpg"));
  std::vector<Piece> progressiveMissing = progressive;
  for (Piece& p : progressiveMissing)
    if (p.marker == 0 && p.bytes.size() > 100) {  // a scan of the luminance's blocks alone
      const long fifth = static_cast<long>(rstAt(p.bytes, 4, 0));
      p.bytes.erase(p.bytes.begin() + fifth, p.bytes.begin() + fifth + 2);
      break;
    }
  struct Case {
    const char* what;
    Bytes file;
    Refusal reason;
  };
  const Case cases[] = {
      {"a marker missing", missing, kJpegRestart},
      {"a marker missing, from a file of cjpeg's", Fixture("damaged_restart_missing.jpg"),
       kJpegRestart},
      {"a marker missing in a progressive scan", Joined(progressiveMissing), kJpegRestart},
      {"RST2 in the place of RST1", renumbered, kJpegRestart},
      {"EOI in the place of RST1", anotherMarker, kJpegRestart},
      {"an interval's data cut short", shortInterval, kJpegDataShort},
      {"markers every two MCUs, DRI every three", otherInterval, kJpegDataShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadOldPicture();
    Open(c.file);
    ExpectRefused(c.reason);
  }
  Open(good);
  EXPECT_TRUE(Accepted());
  EXPECT_TRUE(WorkImage() == Expected(f, blocks));
}

// Scans of a progressive file that do not follow on from each other, or
// end early: each refused, the old picture kept.
TEST_F(JpegFile, RefusesProgressiveFilesOutOfOrderOrCut) {
  using enum Refusal;
  const std::vector<Piece> whole = Pieces(Fixture("progressive_420.jpg"));
  // The scans as [first piece, end) ranges, each with the DHT before it.
  std::vector<std::pair<size_t, size_t>> scans;
  for (size_t i = 0; i < whole.size(); ++i)
    if (whole[i].marker == 0xDA) {
      size_t first = i;
      while (first > 0 && whole[first - 1].marker == 0xC4) --first;
      scans.push_back({first, i + 2});
    }
  ASSERT_EQ(scans.size(), 10u);
  // The scans in another order: `order` lists them by number.
  auto reordered = [&](const std::vector<size_t>& order) {
    std::vector<Piece> out(whole.begin(), whole.begin() + static_cast<long>(scans[0].first));
    for (size_t k : order)
      out.insert(out.end(), whole.begin() + static_cast<long>(scans[k].first),
                 whole.begin() + static_cast<long>(scans[k].second));
    return Joined(out);
  };
  // cjpeg's order: 0 DC of all from bit 1; 1 Y 1-5; 2 Cr; 3 Cb; 4 Y 6-63;
  // 5 Y 1-63 from bit 2 to 1; 6 DC bit 0; 7 Cr, 8 Cb, 9 Y to bit 0.
  const Bytes noEoi = Joined(whole, false);
  std::vector<Piece> cut = whole;
  cut[scans[4].second - 1].bytes.resize(cut[scans[4].second - 1].bytes.size() / 2);
  struct Case {
    const char* what;
    Bytes file;
    Refusal reason;
  };
  const Case cases[] = {
      {"a truncated scan, from the fixtures", Fixture("damaged_truncated.jpg"), kJpegDataShort},
      {"a scan cut in half, then the rest", Joined(cut), kJpegDataShort},
      {"a refinement before its first scan, from the fixtures", Fixture("damaged_refine_first.jpg"),
       kJpegScanOrder},
      {"the DC refinement first", reordered({6, 0, 1, 2, 3, 4, 5, 7, 8, 9}), kJpegScanOrder},
      {"an AC band before the DC", reordered({1, 0, 2, 3, 4, 5, 6, 7, 8, 9}), kJpegScanOrder},
      {"a band coded twice", reordered({0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9}), kJpegScanOrder},
      {"a refinement twice", reordered({0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9}), kJpegScanOrder},
      {"an end-of-band run past the last block, from the fixtures", Fixture("damaged_eob_run.jpg"),
       kJpegBadCode},
      {"no EOI", noEoi, kJpegMarker},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadOldPicture();
    Open(c.file);
    ExpectRefused(c.reason);
  }
  // Scans left out at the end are coefficients never sent: the picture
  // is whole without them, as its twin would be.
  Open(reordered({0, 1, 2, 3, 4}));
  EXPECT_TRUE(Accepted());
}

TEST_F(JpegFile, RefusesSequentialScansThatDoNotMakeAPicture) {
  const std::vector<Piece> whole = Pieces(Fixture("scans_3.jpg"));
  std::vector<Piece> noCr, cbTwice;
  int scan = 0;
  for (const Piece& p : whole) {
    scan += p.marker == 0xDA;
    if (scan < 3 || p.marker == 0xC4) noCr.push_back(p);
    cbTwice.push_back(p);
    if (scan == 2 && p.marker == 0) {
      cbTwice.push_back(cbTwice[cbTwice.size() - 2]);
      cbTwice.push_back(p);
    }
  }
  struct Case {
    const char* what;
    Bytes file;
    Refusal reason;
  };
  const Case cases[] = {
      {"Cr never coded", Joined(noCr), Refusal::kJpegUncoded},
      {"Cb coded twice", Joined(cbTwice), Refusal::kJpegScanOrder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadOldPicture();
    Open(c.file);
    ExpectRefused(c.reason);
  }
}

// A file whose scans are gathered is refused when cut anywhere: a cut
// between two scans leaves it without EOI.
TEST_F(JpegFile, RefusesAGatheredFileCutAnywhereInItsScans) {
  for (const char* name : {"progressive_420.jpg", "scans_3.jpg", "grayscale_restart.jpg"}) {
    const Bytes whole = Fixture(name);
    for (size_t length = AfterSegment(whole, 0xDA); length + 2 < whole.size(); length += 11) {
      SCOPED_TRACE(testing::Message() << name << " cut at " << length << " of " << whole.size());
      LoadOldPicture();
      Open(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
      ASSERT_FALSE(Accepted());
      ASSERT_EQ(WorkImage(), old);
      ASSERT_FALSE(dos.Exists(kIncoming));
      ASSERT_EQ(dos.OpenHandles(), 0);
    }
  }
}

// --- Progressive scans made here ---------------------------------------------

// A grey 16 x 8 picture of two blocks, A and B, quantisation 2: as a
// progressive file of the given scans, and as the one-scan baseline file of
// the coefficients those scans should leave.
struct Scan {
  uint8_t start, end, high, low;
  std::function<void(BitWriter&)> data;
  uint8_t acSlot = 0;
};

// An AC table of eight-bit codes: the code of each symbol is its place.
const ListedTable& FlatAc() {
  static const ListedTable table = Listed(
      0x10, {0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0},
      {0x00, 0x10, 0x20, 0x30, 0xF0, 0x01, 0x11, 0x21, 0x31, 0x41, 0x51, 0x61, 0x02, 0x12, 0x03});
  return table;
}

Bytes GreySegments(uint8_t frameMarker, const std::vector<ListedTable>& tables,
                   int restartInterval) {
  Bytes file = {0xFF, 0xD8};
  Bytes quant(65, 2);
  quant[0] = 0;
  Append(file, Segment(0xDB, quant));
  Append(file, Segment(frameMarker, {8, 0, 8, 0, 16, 1, 1, 0x11, 0}));
  for (const ListedTable& t : tables) Append(file, Segment(0xC4, t.Payload()));
  if (restartInterval != 0) Append(file, Segment(0xDD, {0, static_cast<uint8_t>(restartInterval)}));
  return file;
}

Bytes GreyProgressive(const std::vector<Scan>& scans, int restartInterval) {
  Bytes file = GreySegments(0xC2, {StandardTables()[0], FlatAc()}, restartInterval);
  for (const Scan& s : scans) {
    Append(file, Segment(0xDA, {1, 1, s.acSlot, s.start, s.end,
                                static_cast<uint8_t>(s.high << 4 | s.low)}));
    BitWriter w;
    s.data(w);
    Append(file, w.Finish());
  }
  Append(file, {0xFF, 0xD9});
  return file;
}

Bytes GreyBaseline(const Block& a, const Block& b) {
  Bytes file = GreySegments(0xC0, {StandardTables()[0], StandardTables()[2]}, 0);
  Append(file, Segment(0xDA, {1, 1, 0x00, 0, 63, 0}));
  BitWriter w;
  int predictor = 0;
  EncodeBlock(w, a, predictor, kLumaCodes);
  EncodeBlock(w, b, predictor, kLumaCodes);
  Append(file, w.Finish());
  Append(file, {0xFF, 0xD9});
  return file;
}

void PutFlat(BitWriter& w, int symbol) { PutSymbol(w, FlatAc().Codes(), symbol); }
void PutDc(BitWriter& w, int difference) {
  PutSymbol(w, kLumaCodes.dc, Category(difference));
  PutValue(w, difference, Category(difference));
}
// Coefficient k (zigzag) of a block in natural order.
int16_t& At(Block& b, int k) { return b[kZigzag[k]]; }

// Every kind of scan once, with end-of-band runs over both blocks and a
// refinement that corrects coefficients on the way to a new one, of either
// sign, and within a run. Then the damaged variants, each alone.
TEST_F(JpegFile, ProgressiveScansMadeHere) {
  using enum Refusal;
  const Scan dcFirst{0, 0, 0, 1, [](BitWriter& w) {
                       PutDc(w, 2);
                       PutDc(w, 1);
                     }};                                                  // 4 and 6
  const Scan dcRefine{0, 0, 1, 0, [](BitWriter& w) { w.Put(0b10, 2); }};  // 5 and 6
  // A: +1 at 1, -1 at 3; B: +1 at 3 (all at bit 1).
  const Scan acFirst{1, 63, 0, 1, [](BitWriter& w) {
                       PutFlat(w, 0x01);
                       w.Put(1, 1);
                       PutFlat(w, 0x11);
                       w.Put(0, 1);
                       PutFlat(w, 0x00);
                       PutFlat(w, 0x21);
                       w.Put(1, 1);
                       PutFlat(w, 0x00);
                     }};
  // A: 1 gains its bit, 3 (negative) too, then a new +1 at 4; an
  // end-of-band run of two refines B's 3.
  const Scan acRefine{1, 63, 1, 0, [](BitWriter& w) {
                        PutFlat(w, 0x11);
                        w.Put(1, 1);     // the new coefficient's sign: +
                        w.Put(0b11, 2);  // corrections of 1 and 3
                        PutFlat(w, 0x10);
                        w.Put(0, 1);  // a run of 2 + 0
                        w.Put(1, 1);  // B's 3
                      }};
  Block a{}, b{};
  a[0] = 5;
  b[0] = 6;
  At(a, 1) = 3;
  At(a, 3) = -3;
  At(a, 4) = 1;
  At(b, 3) = 3;
  const Bytes baseline = GreyBaseline(a, b);
  Open(baseline);
  ASSERT_TRUE(Accepted());
  const Bytes expected = WorkImage();
  Open(GreyProgressive({dcFirst, dcRefine, acFirst, acRefine}, 0));
  ASSERT_TRUE(Accepted());
  EXPECT_TRUE(WorkImage() == expected);

  auto eob = [](int run, int bits, int value) {
    return [=](BitWriter& w) {
      PutFlat(w, run << 4);
      if (run > 0) w.Put(static_cast<uint32_t>(value), bits);
    };
  };
  // DC 5 and 6, and the same with a restart between, after which the
  // predictor starts from 0 again.
  const Scan dcOnly{0, 0, 0, 0, [](BitWriter& w) {
                      PutDc(w, 5);
                      PutDc(w, 1);
                    }};
  const Scan dcRestart{0, 0, 0, 0, [](BitWriter& w) {
                         PutDc(w, 5);
                         w.Restart(0);
                         PutDc(w, 6);
                       }};
  struct Case {
    const char* what;
    std::vector<Scan> scans;
    int restartInterval;
    Refusal reason;  // kNone: the file decodes
    int16_t a5 = 0;  // block A's coefficient 5, as a good file leaves it
  };
  const Case cases[] = {
      {"an end-of-band run of both blocks", {dcOnly, {1, 63, 0, 0, eob(1, 1, 0)}}, 0, kNone},
      {"an end-of-band run past the last block",
       {dcOnly, {1, 63, 0, 0, eob(1, 1, 1)}},
       0,
       kJpegBadCode},
      {"an end-of-band run per block, a restart between",
       {dcRestart,
        {1, 63, 0, 0,
         [](BitWriter& w) {
           PutFlat(w, 0x00);
           w.Restart(0);
           PutFlat(w, 0x00);
         }}},
       1,
       kNone},
      {"an end-of-band run across a restart",
       {dcRestart,
        {1, 63, 0, 0,
         [eob](BitWriter& w) {
           eob(1, 1, 0)(w);
           w.Restart(0);
         }}},
       1,
       kJpegBadCode},
      {"zeros up to the band's end",
       {dcOnly,
        {1, 5, 0, 0,
         [](BitWriter& w) {
           PutFlat(w, 0x41);
           w.Put(1, 1);
           PutFlat(w, 0x00);
         }}},
       0,
       kNone,
       1},
      {"zeros past the band's end",
       {dcOnly,
        {1, 5, 0, 0,
         [](BitWriter& w) {
           PutFlat(w, 0x51);
           w.Put(1, 1);
           PutFlat(w, 0x00);
         }}},
       0,
       kJpegBadCode},
      {"sixteen zeros up to the band's end",
       {dcOnly,
        {1, 16, 0, 0,
         [](BitWriter& w) {
           PutFlat(w, 0xF0);
           PutFlat(w, 0x00);
         }}},
       0,
       kNone},
      {"sixteen zeros past the band's end",
       {dcOnly,
        {1, 15, 0, 0,
         [](BitWriter& w) {
           PutFlat(w, 0xF0);
           PutFlat(w, 0x00);
         }}},
       0,
       kJpegBadCode},
      {"a refinement of size 2",
       {dcFirst,
        {1, 63, 0, 1, eob(1, 1, 0)},
        {1, 63, 1, 0,
         [](BitWriter& w) {
           PutFlat(w, 0x02);
           w.Put(1, 1);
           PutFlat(w, 0x10);
           w.Put(0, 1);
         }}},
       0,
       kJpegBadCode},
      {"a refinement's zeros past the band's end",
       {dcFirst,
        {1, 5, 0, 1, eob(1, 1, 0)},
        {1, 5, 1, 0,
         [](BitWriter& w) {
           PutFlat(w, 0x51);
           w.Put(1, 1);
           PutFlat(w, 0x10);
           w.Put(0, 1);
         }}},
       0,
       kJpegBadCode},
      {"a code the AC table lacks",
       {dcOnly, {1, 63, 0, 0, [](BitWriter& w) { w.Put(0xFF, 8); }}},
       0,
       kJpegBadCode},
      {"AC before DC", {{1, 63, 0, 0, eob(1, 1, 0)}, dcOnly}, 0, kJpegScanOrder},
      {"a DC refinement without its first scan", {dcRefine, dcOnly}, 0, kJpegScanOrder},
      {"a refinement of two bits at once",
       {{0, 0, 0, 2, dcFirst.data}, {0, 0, 2, 0, dcRefine.data}},
       0,
       kJpegScan},
      {"a refinement from another bit",
       {{0, 0, 0, 2, dcFirst.data}, {0, 0, 1, 0, dcRefine.data}},
       0,
       kJpegScanOrder},
      {"a DC scan with AC", {{0, 5, 0, 0, dcOnly.data}}, 0, kJpegScan},
      {"a band ending before it starts", {dcOnly, {5, 3, 0, 0, eob(1, 1, 0)}}, 0, kJpegScan},
      {"a band past 63", {dcOnly, {1, 64, 0, 0, eob(1, 1, 0)}}, 0, kJpegScan},
      {"a point transform of 14 bits", {{0, 0, 0, 14, dcOnly.data}}, 0, kJpegScan},
      {"an AC table never defined", {dcOnly, {1, 63, 0, 0, eob(1, 1, 0), 2}}, 0, kJpegHuffmanTable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadOldPicture();
    Open(GreyProgressive(c.scans, c.restartInterval));
    if (!Refused(c.reason)) {
      ASSERT_TRUE(Accepted());
      const Bytes got = WorkImage();
      Block blockA{}, blockB{};
      blockA[0] = 5;
      blockB[0] = 6;
      At(blockA, 5) = c.a5;
      Open(GreyBaseline(blockA, blockB));
      EXPECT_TRUE(got == WorkImage());
    } else {
      ExpectRefused(c.reason);
    }
  }
}

// --- The coefficient store ----------------------------------------------------

// Progressive pictures of only a DC scan, every difference 0: mid-grey
// throughout when the store holds them, refused when it cannot.
Bytes FlatProgressive(int width, int height, int h, int v) {
  Frame f = FrameOf(width, height, h, v, 1, 1, 1);
  Bytes file = FrameSegments(f, 0xC2);
  Append(file, Segment(0xDA, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 0, 0}));
  BitWriter w;
  for (int i = 0; i < McuCount(f) * BlocksPerMcu(f); ++i) w.Put(0b00, 2);  // category 0
  Append(file, w.Finish());
  Append(file, {0xFF, 0xD9});
  return file;
}

TEST_F(JpegFile, ProgressivePicturesUpToWhatTheStoreHolds) {
  struct Case {
    int width, height, h, v;
    bool fits;
  };
  constexpr Case cases[] = {
      {999, 1000, 1, 1, true},
      {999, 1001, 1, 1, false},
      {999, 1984, 2, 2, true},
      {999, 1985, 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.h << " x " << c.v);
    LoadOldPicture();
    Open(FlatProgressive(c.width, c.height, c.h, c.v));
    if (!c.fits) {
      ExpectRefused(Refusal::kJpegTooLarge);
      continue;
    }
    ASSERT_TRUE(Accepted());
    EXPECT_EQ(s.image.height, c.height);
    const Bytes image = WorkImage();
    const int tall = 8 * c.v;
    ASSERT_EQ(image.size(),
              static_cast<size_t>(2 * c.width * ((c.height + tall - 1) / tall) * tall));
    for (size_t i = 0; i < image.size(); i += 2) {
      ASSERT_EQ(image[i], 128) << i;
      ASSERT_EQ(image[i + 1], 0) << i;
    }
  }
  static_assert(kStoreBlocks * 64 * 2 == 6000000);
}

// --- The input between intervals and scans -----------------------------------

TEST(JpegInput, GoesOnAfterARestartMarkerAndStopsAfterTheLast) {
  test::MemoryDos dos;
  dos.PutFile("C:\\DATA.BIN", Bytes{0x12, 0x34, 0xFF, 0xD0, 0x56, 0xFF, 0xFF, 0x00, 0x78, 0xFF,
                                    0xFF, 0xD1, 0x9A, 0xFF, 0xC4, 0xAB});
  const int handle = dos.Open("C:\\DATA.BIN");
  EntropyInput in;
  StartInput(in, dos, handle);
  ASSERT_TRUE(in.ended);
  EXPECT_EQ(Bytes(in.bytes, in.bytes + in.dataEnd), Bytes({0x12, 0x34}));
  ASSERT_TRUE(NextInterval(in, 0));
  EXPECT_EQ(Bytes(in.bytes, in.bytes + in.dataEnd), Bytes({0x56, 0xFF, 0x78}))
      << "FF FF 00: fill, then FF";
  EXPECT_FALSE(ReadPastData(in));
  EntropyInput again = in;
  EXPECT_FALSE(NextInterval(again, 0)) << "RST1 where RST0 is due";
  ASSERT_TRUE(NextInterval(in, 9)) << "numbers go on modulo 8";
  EXPECT_EQ(Bytes(in.bytes, in.bytes + in.dataEnd), Bytes({0x9A}));
  EXPECT_EQ(FinishData(in), 0xC4);
  uint8_t after = 0;
  EXPECT_EQ(dos.Read(handle, &after, 1), 1);
  EXPECT_EQ(after, 0xAB) << "the file stands right after the marker";
  dos.Close(handle);
}

// --- Damage rows into a picture ---------------------------------------------

// A picture tall and wide enough for its rows to be decoded on a thread of
// their own: 64 MCU rows of 124 one-block MCUs. Its blocks are sparse, each
// with a DC and one AC value that walk through their ranges.
Frame TallFrame() { return FrameOf(992, 512, 1, 1, 2, 3, 4); }
std::vector<Block> SparseBlocks(const Frame& f) {
  std::vector<Block> blocks(static_cast<size_t>(McuCount(f) * BlocksPerMcu(f)));
  for (size_t i = 0; i < blocks.size(); ++i) {
    blocks[i][0] = static_cast<int16_t>(static_cast<int>(i % 61) - 30);
    blocks[i][kZigzag[1 + i % 63]] = static_cast<int16_t>(static_cast<int>(i % 9) - 4);
  }
  return blocks;
}

// Rows go to the incoming file while later ones are still being decoded;
// damage met rows into the picture is refused as it is at the first row,
// and the rows before it go with the incoming file.
TEST_F(JpegFile, DamageRowsIntoThePictureIsRefusedAsAtItsStart) {
  using enum Refusal;
  const Frame f = TallFrame();
  const std::vector<Block> blocks = SparseBlocks(f);
  const int per = BlocksPerMcu(f);
  const ComponentCodes codes[2] = {CodesOf(f, 0), CodesOf(f, 1)};
  // The first `mcus` MCUs as Encode writes them.
  auto first = [&](BitWriter& w, int mcus) {
    int predictors[3] = {0, 0, 0};
    for (int i = 0; i < mcus * per; ++i) {
      const int component = i % per;  // one block of each
      EncodeBlock(w, blocks[static_cast<size_t>(i)], predictors[component],
                  codes[component == 0 ? 0 : 1]);
    }
  };
  constexpr int kRow = 124;  // MCUs
  struct Case {
    const char* what;
    int mcus;                                // whole MCUs before the damage
    std::function<void(BitWriter&)> damage;  // what follows them
    bool cut;                                // the file ends there, with no EOI
    Refusal reason;
  };
  const Case cases[] = {
      {"no luminance DC code in the fifth row", 4 * kRow + 3,
       [](BitWriter& w) { w.Put(0xFFFF, 16); }, false, kJpegBadCode},
      {"zeros past 63 in the last row", 63 * kRow + 100,
       [](BitWriter& w) {
         PutSymbol(w, kLumaCodes.dc, 0);
         for (int i = 0; i < 4; ++i) PutSymbol(w, kLumaCodes.ac, 0xF0);
       },
       false, kJpegBadCode},
      {"data ends in the third row", 2 * kRow + 7, [](BitWriter&) {}, false, kJpegDataShort},
      {"file cut in the fourth row", 3 * kRow + 50, [](BitWriter&) {}, true, kJpegCutShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BitWriter w;
    first(w, c.mcus);
    c.damage(w);
    Bytes file = JpegOf(f, w.Finish());
    if (c.cut) file.resize(file.size() - 2);
    LoadOldPicture();
    Open(file);
    ExpectRefused(c.reason);
  }
  LoadOldPicture();
  Open(JpegOf(f, Encode(f, blocks)));
  ASSERT_TRUE(Accepted());
  EXPECT_TRUE(WorkImage() == Expected(f, blocks));
}

// A work drive that fills up while the rows are written: the picture is
// refused as the drive's, whatever row the decoder has reached by then.
TEST(JpegWorkDrive, FillingUpHalfwayKeepsTheOldPicture) {
  test::BoxWatchingMachine m;
  test::FillingDos dos;
  State s;
  s.machine = &m;
  s.dos = &dos;
  const std::string old = "an older picture";
  dos.PutFile(s.workFiles[kWorkImageFile], old);
  s.image.width = 8;
  s.image.height = 1;
  const Frame f = TallFrame();
  dos.PutFile("C:\\PIC.JPG", JpegOf(f, Encode(f, SparseBlocks(f))));
  std::strcpy(s.image.chosenFileName, "PIC.JPG");
  s.appFlags = kFileChosen;
  dos.Limit(s.workFiles[kIncomingFile], 400000);  // 200 of the 512 rows
  m.QueueClick();
  EXPECT_EQ(ReadChosenFile(s, ReadJpeg), Refusal::kWorkDriveFull);
  ASSERT_EQ(m.boxes.size(), 1u);
  EXPECT_EQ(test::MessageName(m.boxes[0]), "Work Drive is Full");
  EXPECT_EQ(dos.FileBytes(s.workFiles[kWorkImageFile]), Bytes(old.begin(), old.end()));
  EXPECT_EQ(s.image.width, 8);
  EXPECT_FALSE(dos.Exists(s.workFiles[kIncomingFile]));
  EXPECT_EQ(dos.OpenHandles(), 0);
}

}  // namespace
}  // namespace lmr
