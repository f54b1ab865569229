/*
 * Maps each refusal reason to the message box that tells it, through a table indexed by the
 * reason's numeric value. Compile-time checks tie the table to the enum, so adding, removing or
 * moving a reason needs the same change here or the build stops.
 */
#include "files/refusal.h"

#include <iterator>

#include "files/messages.h"
#include "ui/dialog.h"

namespace lmr {

namespace {

struct RefusalBox {
  // Read by the order check alone; the lookup goes by position.
  Refusal reason;
  const TextList* message;
};

// In the order of Refusal; kNone's entry is never shown.
constexpr RefusalBox kRefusalBoxes[] = {
    {Refusal::kNone, nullptr},
    {Refusal::kNoReader, &kExtensionMessage},
    {Refusal::kTooWide, &kWidthMessage},
    {Refusal::kTooTall, &kWidthMessage},
    {Refusal::kNoWidth, &kWidthMessage},
    {Refusal::kWorkDriveFull, &kWorkDriveFull},
    {Refusal::kMonochrome, &kMonochromeMessage},
    {Refusal::kBmpNotOpened, &kBitMapFormatError},
    {Refusal::kBmpHeader, &kBitMapFormatError},
    {Refusal::kBmpShape, &kBitMapFormatError},
    {Refusal::kBmpPalette, &kBitMapFormatError},
    {Refusal::kBmpRowsOutside, &kBitMapFormatError},
    {Refusal::kBmpRowUnread, &kBitMapFormatError},
    {Refusal::kTiffNotOpened, &kTifFormatError},
    {Refusal::kTiffHeader, &kTifFormatError},
    {Refusal::kTiffDirectory, &kTifFormatError},
    {Refusal::kTiffColourMap, &kTifFormatError},
    {Refusal::kTiffPhotometric, &kTifFormatError},
    {Refusal::kTiffCompressed, &kCompressedMessage},
    {Refusal::kTiffLayout, &kTifFormatError},
    {Refusal::kTiffStrips, &kTifFormatError},
    {Refusal::kTiffRowUnread, &kTifFormatError},
    {Refusal::kJpegNotOpened, &kJpegCannotOpen},
    {Refusal::kJpegNoStart, &kJpegCannotOpen},
    {Refusal::kJpegMarker, &kJpegCannotOpen},
    {Refusal::kJpegSegment, &kJpegCannotOpen},
    {Refusal::kJpegProcess, &kJpegCannotOpen},
    {Refusal::kJpegQuantTable, &kJpegCannotOpen},
    {Refusal::kJpegHuffmanTable, &kJpegCannotOpen},
    {Refusal::kJpegFrame, &kJpegCannotOpen},
    {Refusal::kJpegScan, &kJpegCannotOpen},
    {Refusal::kJpegScanOrder, &kJpegCannotOpen},
    {Refusal::kJpegNoScan, &kJpegCannotOpen},
    {Refusal::kJpegUncoded, &kJpegCannotOpen},
    {Refusal::kJpegTooLarge, &kJpegCannotOpen},
    {Refusal::kJpegBadCode, &kJpegCannotOpen},
    {Refusal::kJpegRestart, &kJpegCannotOpen},
    {Refusal::kJpegDataShort, &kJpegCannotOpen},
    {Refusal::kJpegCutShort, &kJpegCannotOpen},
    {Refusal::kZpxNotOpened, &kZpxFormatError},
    {Refusal::kZpxHeader, &kZpxFormatError},
};

// Catches a swap even between reasons sharing a box, and a gap in the middle, since each later
// entry then sits one place too low.
constexpr bool BoxesInOrder() {
  for (std::size_t i = 0; i < std::size(kRefusalBoxes); ++i)
    if (static_cast<std::size_t>(kRefusalBoxes[i].reason) != i) return false;
  return true;
}
static_assert(BoxesInOrder());
// An entry missing at the end leaves the others in order, so the count needs its own check.
static_assert(std::size(kRefusalBoxes) == static_cast<std::size_t>(Refusal::kCount),
              "every refusal has its box");

}  // namespace

// Reason 6, kMonochrome, picks entry 6. Refused is tested before the table is read, because
// kNone's entry holds a null pointer; kCount equals the table's size and fails the bounds test.
const TextList& RefusalMessage(Refusal r) {
  const auto i = static_cast<std::size_t>(r);
  // kNone and kCount name no box; neither is ever shown.
  return Refused(r) && i < std::size(kRefusalBoxes) ? *kRefusalBoxes[i].message : kJpegCannotOpen;
}

// ReadChosenFile passes every result here, success included. Without this test kNone would bring
// up the fallback JPEG box.
void ShowRefusal(State& s, Refusal r) {
  if (Refused(r)) MessageBox(s, RefusalMessage(r));
}

}  // namespace lmr
