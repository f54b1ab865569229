// Why a picture did not become the work image: one value per cause, from
// the readers, ZPX, New and the image writer alike. Many causes share a
// message box (RefusalMessage); the value keeps which rule the file broke.
#pragma once
#include <cstdint>

#include "ui/state.h"
#include "ui/tables.h"

namespace lmr {

enum class Refusal : uint8_t {
  kNone,           // taken: the picture is the work image
  kNoReader,       // Open: the name's extension is none the program reads
  kTooWide,        // 1000 pixels wide or more
  kTooTall,        // a TIFF of 1000 rows or more, told as too wide
  kNoWidth,        // a picture of no columns reached the image writer
  kWorkDriveFull,  // the incoming rows could not be made, written or put in place
  kMonochrome,     // a 1-bit BMP, a bilevel or grey TIFF

  kBmpNotOpened,
  kBmpHeader,       // no "BM", a header cut short or of a size not known
  kBmpShape,        // compressed, bit fields, or a depth or size not taken
  kBmpPalette,      // the palette is not in the file
  kBmpRowsOutside,  // a row lies past the file's end
  kBmpRowUnread,    // a row could not be read after all

  kTiffNotOpened,
  kTiffHeader,       // no "II" or "MM"
  kTiffDirectory,    // an entry or its value outside the file
  kTiffColourMap,    // a colour map of no entries, of a type or place not taken
  kTiffPhotometric,  // masks, CMYK, YCbCr and the rest
  kTiffCompressed,
  kTiffLayout,     // sizes, samples, planes or bits of no kind taken
  kTiffStrips,     // strip offsets missing or outside the file
  kTiffRowUnread,  // a row could not be read after all

  kJpegNotOpened,
  kJpegNoStart,       // no SOI at the start
  kJpegMarker,        // no marker where a segment must begin (the file may end there), a second SOI
  kJpegSegment,       // a length short of its own bytes, or longer than the walk reads
  kJpegProcess,       // lossless, arithmetic, hierarchical, or not 8-bit
  kJpegQuantTable,    // a table in no slot, cut short, or missing at a scan
  kJpegHuffmanTable,  // a table in no slot, not a code, or missing at a scan
  kJpegFrame,         // a second frame, components or sampling not taken, no size
  kJpegScan,          // before the frame, components not in it, a band not allowed
  kJpegScanOrder,     // a progressive scan that does not follow on from the earlier
  kJpegNoScan,        // EOI before any scan
  kJpegUncoded,       // a component no scan coded
  kJpegTooLarge,      // more blocks than the coefficient store holds
  kJpegBadCode,       // a code no table holds, or a run past the block or band
  kJpegRestart,       // a restart marker missing or out of order
  kJpegDataShort,     // the data ends at a marker before the last MCU
  kJpegCutShort,      // the file ends inside a segment or the data

  kZpxNotOpened,
  kZpxHeader,  // no "ZP", or no width or height above 0

  kCount  // not a reason: how many there are
};

constexpr bool Refused(Refusal r) { return r != Refusal::kNone; }

// The box a refusal is told with.
const TextList& RefusalMessage(Refusal r);
// Shows the refusal's box and waits for the click; nothing for kNone.
void ShowRefusal(State& s, Refusal r);

}  // namespace lmr
