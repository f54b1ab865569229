// The entropy-coded data of a JPEG scan: the input buffer with its restart
// markers, the block decoding of sequential scans, and the loop over the
// MCUs of a sequential file's one scan, which fills the new work image
// strip by strip.
#pragma once
#include <cstdint>

#include "files/jpeg/jpeg_header.h"
#include "files/jpeg/jpeg_huffman.h"
#include "files/work_image.h"
#include "ui/dos.h"
#include "ui/limits.h"
#include "ui/state.h"

namespace lmr {

// Bytes of the file handed to a decoder on a thread of its own by the one
// that reads the file (jpeg_rows.cpp): the decoder never calls the file.
struct Handoff;
// Up to `count` of them (at least 1 while any come), 0 at the file's end.
uint16_t TakeHanded(Handoff& handoff, uint8_t* into, int count);

// Entropy-coded data is read in gulps of up to this many bytes.
inline constexpr int kInputSize = 4096;
// The most bits one block can take, damaged or not: a 16-bit DC code and
// 11 bits of value, then 63 AC codes of 16 bits with 10 bits of value. The
// blocks of progressive scans take fewer.
inline constexpr int kMaxBlockBits = 16 + 11 + 63 * (16 + 10);
// Bytes the buffer holds past the read position before each block, so that
// nothing inside a block looks for the buffer's end: the block's bits, and
// twice eight for the bit reader, which takes bytes up to eight ahead of
// the bits it has used and reads eight at a time.
inline constexpr int kLookAhead = (kMaxBlockBits + 7) / 8 + 8 + 8;
static_assert(kLookAhead < kInputSize / 4, "each refill must bring a useful gulp");

// The data with its stuffing removed: after 0xFF a 0x00 is dropped and
// further 0xFF are fill; 0xFF followed by anything else is a marker, where
// the data ends. Past the end the buffer reads as zeros, and `dataEnd`
// tells where it began. Bytes read beyond the marker wait in `spare`.
struct EntropyInput {
  Dos* dos = nullptr;
  int handle = -1;
  Handoff* handoff = nullptr;  // set: the file's bytes come from there instead
  uint8_t bytes[kInputSize] = {};
  int next = 0;              // the next byte for `bits`
  int end = 0;               // bytes held
  int dataEnd = kInputSize;  // meaningful once `ended`
  bool ended = false;
  bool heldFF = false;  // a 0xFF read last, its partner still in the file
  uint8_t marker = 0;   // the code of the marker that ended the data; 0, the file did
  uint64_t bits = 0;    // unread bits, the next one at the top
  int count = 0;        // how many of `bits` are unread
  uint8_t spare[kInputSize] = {};
  int spareAt = 0;
  int spareEnd = 0;
  // Set where the data broke a rule its decoder's false cannot tell apart.
  Refusal refusal = Refusal::kNone;
};

// Fills the buffer from the file positioned at the first byte of data.
void StartInput(EntropyInput& in, Dos& dos, int handle);
// Moves the unread bytes down and fills the rest.
void RefillInput(EntropyInput& in);
// Before each block: a refill when fewer than kLookAhead remain. The test
// is inline: most blocks need no refill, and then no call.
inline void TopUpInput(EntropyInput& in) {
  if (in.end - in.next < kLookAhead) RefillInput(in);
}
// True when bits past the end of the data have been taken.
bool ReadPastData(const EntropyInput& in);
// At the end of a restart interval: drops what is left of its data and
// goes on after the marker, which must be restart marker `number` (0 to 7,
// counted on from the scan's start). False, with the refusal kJpegRestart,
// when another marker, or none, stands there.
bool NextInterval(EntropyInput& in, int number);
// At the end of a scan: drops what is left of its data and leaves the file
// right after the marker that ends it. Returns that marker's code, or 0
// when the file ended first.
uint8_t FinishData(EntropyInput& in);

// The tables one component decodes with; `quant` in natural order.
struct ComponentTables {
  const jpeg::HuffmanDecoder* dc = nullptr;
  const jpeg::HuffmanDecoder* ac = nullptr;
  uint16_t quant[64] = {};
};

// Decodes one block's coefficients as coded, not yet dequantised, into
// `block` (natural order, all 0 before the call). Returns the zigzag
// position the codes reached, at or past the last coefficient that is not
// 0 (0: only the DC), or -1 for a code no table holds or zeros that run
// past position 63.
int DecodeBlock(EntropyInput& in, const ComponentTables& tables, int16_t& predictor,
                int16_t block[64]);

// A sequential file's one scan, holding every component.
struct ScanLayout {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t h = 1;      // luminance blocks across an MCU
  uint8_t v = 1;      // and down
  uint8_t count = 3;  // components: 3, or 1 for grey
  bool rgb = false;   // the three are R, G and B
  uint16_t restartInterval = 0;
  ComponentTables components[3];
};
ScanLayout StreamedLayout(const JpegHeader& header);

int McuRows(const ScanLayout& layout);

// One MCU row's coefficient blocks, MCU after MCU, as coded, and which
// of them have any AC: room for six blocks in each of the 125 MCUs the
// narrowest MCU gives a picture below the width limit.
inline constexpr int kRowBlocks = 6 * (kWidthLimit / 8);
struct CoefficientRow {
  int16_t blocks[kRowBlocks][64];
  bool ac[kRowBlocks];
};

// Where the decoding of a scan's MCU rows stands between two rows.
struct Restarts {
  int interval;
  int left;
  int number = 0;
};
struct RowDecoder {
  int16_t predictors[3] = {0, 0, 0};
  Restarts restarts;
};
RowDecoder StartRows(const ScanLayout& layout);

// Decodes the next MCU row. False when the data is damaged, a restart
// marker is missing or out of order, or the data ends before its last MCU.
bool DecodeMcuRow(EntropyInput& in, const ScanLayout& layout, RowDecoder& decoder,
                  CoefficientRow& row);
// Transforms a decoded row and places its 8 * v picture rows in the strip.
void PlaceMcuRow(const ScanLayout& layout, const CoefficientRow& row, uint8_t* strip);
// Both for the next MCU row, one MCU after the other; false as DecodeMcuRow.
bool DecodeAndPlaceMcuRow(EntropyInput& in, const ScanLayout& layout, RowDecoder& decoder,
                          uint8_t* strip);

// Decodes every MCU row, places it and writes its 8 * v rows, the last
// one whole, stepping the bar once per MCU row; false as DecodeMcuRow.
bool DecodeScan(State& s, EntropyInput& in, const ScanLayout& layout, NewImage& image,
                ProgressBar& bar);

// Writes the first `rows` rows of a strip to the image.
void WriteStrip(State& s, NewImage& image, const uint8_t* strip, int rows);

}  // namespace lmr
