// The marker walk of the JPEG reader: the segments before each scan, read
// and judged before any of the scan's data is. The walk keeps what it has
// learnt from one scan to the next, as progressive files and sequential
// files of several scans need.
#pragma once
#include <cstdint>

#include "files/jpeg/jpeg_huffman.h"
#include "files/refusal.h"
#include "ui/dos.h"

namespace lmr {

// Segments the decoder acts on are read whole into a buffer of this size:
// eight Huffman tables of 256 symbols each, the longest segment a file this
// decoder decodes needs.
inline constexpr int kHeaderBufferSize = 8 * (17 + 256);

inline constexpr int kMaxComponents = 3;
inline constexpr int kTableSlots = 4;

struct FrameComponent {
  uint8_t id = 0;
  uint8_t h = 1;  // its blocks across and down one MCU of an interleaved scan
  uint8_t v = 1;
  uint8_t quantSlot = 0;
};

// The frame: grey (one component) or Y, Cb and Cr, in this order. A grey
// frame's MCU is one block whatever sampling it declares; Cb and Cr are
// 1 x 1 beside a luminance of 1 x 1, 2 x 1, 2 x 2, 1 x 2 or 4 x 1. A frame
// coded as R, G and B (as libjpeg tells: no JFIF marker, and an Adobe
// marker of transform 0 or, without one, the identifiers 'R', 'G', 'B')
// samples each of them 1 x 1.
struct JpegFrame {
  uint16_t width = 0;
  uint16_t height = 0;
  bool progressive = false;
  bool rgb = false;
  uint8_t count = 0;
  uint8_t h = 1;  // luminance blocks across an MCU
  uint8_t v = 1;  // and down
  FrameComponent components[kMaxComponents];
};

// The scan the walk stopped at.
struct ScanHeader {
  uint8_t count = 0;                       // components in the scan
  uint8_t component[kMaxComponents] = {};  // their places in the frame, in frame order
  // Null where the scan codes nothing with that kind of table.
  const jpeg::HuffmanDecoder* dc[kMaxComponents] = {};
  const jpeg::HuffmanDecoder* ac[kMaxComponents] = {};
  uint8_t start = 0;  // spectral selection, zigzag positions
  uint8_t end = 63;
  uint8_t high =
      0;  // successive approximation: the bit the band's last scan ended at (0: first scan)
  uint8_t low = 0;  // and the one this scan ends at
};

struct JpegHeader {
  JpegFrame frame;
  ScanHeader scan;
  uint16_t restartInterval = 0;  // MCUs between restart markers; 0, none
  // Each component's quantisation table as the decoder multiplies by it,
  // in zigzag order, the chrominance ones at three halves: the file's table
  // as it stood at the component's first scan.
  uint16_t quant[kMaxComponents][64] = {};

  // The walk's own.
  bool frameSeen = false;
  bool jfifSeen = false;
  int8_t adobeTransform = -1;               // -1: no Adobe marker
  uint8_t fileQuant[kTableSlots][64] = {};  // zigzag order, as in the file
  uint8_t quantDefined = 0;                 // one bit per slot
  // A file that defines no tables uses the standard ones in their usual
  // slots; a slot of neither is null.
  const jpeg::HuffmanDecoder* dcSlot[kTableSlots] = {&jpeg::kLuminanceDcDecoder,
                                                     &jpeg::kChrominanceDcDecoder};
  const jpeg::HuffmanDecoder* acSlot[kTableSlots] = {&jpeg::kLuminanceAcDecoder,
                                                     &jpeg::kChrominanceAcDecoder};
  // Per component and coefficient, the bit the last scan that coded it
  // ended at, -1 before any did: a scan must follow on from it.
  int8_t approximation[kMaxComponents][64];
  Refusal refusal = Refusal::kNone;  // why the walk refused, once it has
  JpegHeader();
};

// Reads from SOI to the end of the first SOS segment and, when the file is
// one this decoder decodes exactly, fills the frame and the scan (kNone:
// the file stands at the first byte of the first scan's data). The width
// is judged last.
Refusal ReadJpegHeader(Dos& dos, int handle, JpegHeader& header);

enum class ScanStep : uint8_t { kScan, kEnd, kRefuse };
// Goes on from `marker`, just read (the one that ended a scan's data; 0 when
// the file ended instead), to the end of the next SOS segment (kScan) or to
// EOI (kEnd); kRefuse with the header's refusal set. A DHT segment on the
// way replaces its slot's table, which the previous scan no longer needs.
ScanStep ReadNextScan(Dos& dos, int handle, uint8_t marker, JpegHeader& header);

// True for a sequential frame whose first scan holds every component: the
// picture then decodes MCU by MCU as its rows go out.
bool IsStreamed(const JpegHeader& header);
// True when every component's DC has been coded, as a whole picture needs.
bool EveryComponentCoded(const JpegHeader& header);

// A chrominance quantisation value as the decoder multiplies by it.
constexpr uint16_t ScaledChrominance(uint8_t v) { return static_cast<uint16_t>(3 * v / 2); }

}  // namespace lmr
