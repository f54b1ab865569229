// The MCU rows of a one-scan file, on two threads where there are two
// cores: a thread of its own decodes the entropy-coded data into a ring of
// coefficient rows, while the reader's thread transforms and places them,
// writes the strips and reads the file for the decoder. Only the reader's
// thread calls the file and touches the state; the two share the Handoff's
// counts, each written by one side, and the thread is joined before the
// decode returns, whole or not. The web build, small pictures and a
// machine of one core decode a row and place it in turn.
#include <algorithm>
#include <cstring>

#include "files/jpeg/jpeg_block.h"
#include "files/jpeg/jpeg_scan.h"
#include "files/progress_bar.h"

#if !defined(__EMSCRIPTEN__)
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#endif

namespace lmr {

namespace {

void WriteRow(State& s, const ScanLayout& layout, const uint8_t* strip, NewImage& image,
              ProgressBar& bar) {
  WriteStrip(s, image, strip, 8 * layout.v);
  ProgressStep(s, bar);
}

bool DecodeInTurn(State& s, EntropyInput& in, const ScanLayout& layout, NewImage& image,
                  ProgressBar& bar) {
  uint8_t strip[kStripBytes];
  RowDecoder decoder = StartRows(layout);
  const int rows = McuRows(layout);
  for (int row = 0; row < rows; ++row) {
    if (!DecodeAndPlaceMcuRow(in, layout, decoder, strip)) return false;
    WriteRow(s, layout, strip, image, bar);
  }
  return true;
}

}  // namespace

#if defined(__EMSCRIPTEN__)

uint16_t TakeHanded(Handoff&, uint8_t*, int) { return 0; }

bool DecodeScan(State& s, EntropyInput& in, const ScanLayout& layout, NewImage& image,
                ProgressBar& bar) {
  return DecodeInTurn(s, in, layout, image, bar);
}

#else

namespace {
// The decoder runs up to two rows ahead of the row being placed; longer
// rings measured slower, their rows falling out of the caches.
constexpr int kRingRows = 3;
CoefficientRow ring[kRingRows];
static_assert(sizeof ring == 290250, "the size docs/design.md gives");
constexpr int kPieces = 4;
constexpr uint16_t kPieceBytes = 8192;
}  // namespace

// The file's bytes go one way in pieces, the decoded rows the other; a
// piece or a ring row belongs to the side the counts give it to.
struct Handoff {
  uint8_t pieces[kPieces][kPieceBytes];
  uint16_t lengths[kPieces] = {};   // 0: the file ended there
  std::atomic<int> piecesRead{0};   // by the reader
  std::atomic<int> piecesTaken{0};  // used up by the decoder
  std::atomic<int> rowsDecoded{0};
  std::atomic<int> rowsPlaced{0};
  std::atomic<bool> decoderStopped{false};  // after its last row, or where the data broke
  std::mutex lock;                          // only for a side that waits long enough to sleep
  std::condition_variable moved;
  int at = 0;              // the decoder's alone: its place in the piece it takes
  bool fileEnded = false;  // the reader's alone
};

namespace {

// The other side mostly moves within microseconds, and seldom takes more
// than a few rows' time (a pause is some 20 ns): a wait spins that long
// before it sleeps. A thread that sleeps may find its core given to other
// work when it wakes, or be woken on a core that runs other work, and
// wait there for that work's time slice to end.
constexpr int kSpins = 10000;

template <typename Ready>
void Await(Handoff& h, Ready ready) {
  for (int spin = 0; spin < kSpins; ++spin) {
    if (ready()) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  std::unique_lock<std::mutex> hold(h.lock);
  h.moved.wait(hold, ready);
}

// After a count has moved: taking the lock orders the move before or after
// the other side's last look at the counts under it, so a side that went
// to sleep on the old counts is woken.
void Moved(Handoff& h) {
  { std::lock_guard<std::mutex> hold(h.lock); }
  h.moved.notify_all();
}

}  // namespace

// The piece at the file's end stays the decoder's: every later call finds
// the end again, as a read at the end would.
uint16_t TakeHanded(Handoff& h, uint8_t* into, int count) {
  const int taken = h.piecesTaken.load();
  Await(h, [&] { return h.piecesRead.load() > taken; });
  const int piece = taken % kPieces;
  const int n = std::min(count, h.lengths[piece] - h.at);
  std::memcpy(into, h.pieces[piece] + h.at, static_cast<size_t>(n));
  h.at += n;
  if (n > 0 && h.at == h.lengths[piece]) {
    h.at = 0;
    h.piecesTaken.store(taken + 1);
    Moved(h);
  }
  return static_cast<uint16_t>(n);
}

namespace {

// The decoder's thread: a row goes into the ring once the row it replaces
// there has been placed.
void DecodeRows(EntropyInput& in, const ScanLayout& layout, Handoff& h) {
  RowDecoder decoder = StartRows(layout);
  const int rows = McuRows(layout);
  for (int row = 0; row < rows; ++row) {
    Await(h, [&] { return row - h.rowsPlaced.load() < kRingRows; });
    if (!DecodeMcuRow(in, layout, decoder, ring[row % kRingRows])) break;
    h.rowsDecoded.store(row + 1);
    Moved(h);
  }
  h.decoderStopped.store(true);
  Moved(h);
}

// Reads the next piece of the file into a piece the decoder has done with.
void ReadPiece(Dos& dos, int handle, Handoff& h) {
  const int read = h.piecesRead.load();
  const int piece = read % kPieces;
  const uint16_t got = dos.Read(handle, h.pieces[piece], kPieceBytes);
  h.lengths[piece] = got;
  h.fileEnded = got == 0;
  h.piecesRead.store(read + 1);
  Moved(h);
}

bool CanRead(const Handoff& h) {
  return !h.fileEnded && h.piecesRead.load() - h.piecesTaken.load() < kPieces;
}

// Reads for the decoder until it has decoded `row`; false when it stopped
// short of it.
bool AwaitRow(Dos& dos, int handle, Handoff& h, int row) {
  for (;;) {
    while (CanRead(h)) ReadPiece(dos, handle, h);
    Await(h, [&] { return h.rowsDecoded.load() > row || h.decoderStopped.load() || CanRead(h); });
    if (h.rowsDecoded.load() > row) return true;
    if (h.decoderStopped.load()) return false;
  }
}

// Every row placed, or the decoder stopped short: either way it has
// returned once this does, and the thread is joined.
bool PlaceRows(State& s, EntropyInput& in, const ScanLayout& layout, NewImage& image,
               ProgressBar& bar, Handoff& h, std::thread& decoder) {
  const int rows = McuRows(layout);
  bool whole = true;
  for (int row = 0; row < rows && whole; ++row) {
    whole = AwaitRow(*s.dos, in.handle, h, row);
    if (!whole) continue;
    uint8_t strip[kStripBytes];
    PlaceMcuRow(layout, ring[row % kRingRows], strip);
    WriteRow(s, layout, strip, image, bar);
    h.rowsPlaced.store(row + 1);
    Moved(h);
  }
  decoder.join();
  in.handoff = nullptr;
  return whole;
}

// A thread costs some 0.3 ms to start, place and join; the pictures that
// gain from it have more blocks than about 800 x 800 pixels at 4:2:0 (the
// bench's 640 x 400 gained nothing, its 999 x 999 a quarter). With no
// other core, or where no thread can be had, the rows are decoded and
// placed in turn.
constexpr int kBlocksForAThread = 16000;
int BlocksOf(const ScanLayout& layout) {
  const int mcusAcross = (layout.width + 8 * layout.h - 1) / (8 * layout.h);
  const int perMcu = layout.count == 1 ? 1 : layout.h * layout.v + 2;
  return McuRows(layout) * mcusAcross * perMcu;
}

}  // namespace

bool DecodeScan(State& s, EntropyInput& in, const ScanLayout& layout, NewImage& image,
                ProgressBar& bar) {
  if (BlocksOf(layout) < kBlocksForAThread || !s.machine->HasAnotherCore())
    return DecodeInTurn(s, in, layout, image, bar);
  Handoff h;
  in.handoff = &h;
  std::thread decoder;
  try {
    decoder = std::thread(DecodeRows, std::ref(in), std::cref(layout), std::ref(h));
  } catch (const std::system_error&) {
    in.handoff = nullptr;
    return DecodeInTurn(s, in, layout, image, bar);
  }
  s.machine->KeepApart(decoder);
  return PlaceRows(s, in, layout, image, bar, h, decoder);
}

#endif

}  // namespace lmr
