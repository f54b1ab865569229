#include "files/jpeg/jpeg.h"

#include "files/jpeg/jpeg_header.h"
#include "files/jpeg/jpeg_progressive.h"
#include "files/jpeg/jpeg_scan.h"
#include "files/jpeg/jpeg_store.h"
#include "files/work_image.h"

namespace lmr {

namespace {

// A refusal takes the bar with it, and the status field's label: the JPEG
// reader has always cleared it, drawn or not.
Refusal Refuse(State& s, Refusal reason) { return EndProgressRefusing(s, reason); }

// The image writer takes the bar with it when it refuses.
Refusal Finish(State& s, NewImage& image) {
  const Refusal committed = CommitNewImage(s, image);
  if (!Refused(committed)) EndProgress(s);
  return committed;
}

// Which rule the entropy-coded data broke, told once its decoder stopped.
Refusal DataRefusal(const EntropyInput& in) {
  if (Refused(in.refusal)) return in.refusal;
  if (ReadPastData(in)) return in.marker == 0 ? Refusal::kJpegCutShort : Refusal::kJpegDataShort;
  return Refusal::kJpegBadCode;
}

// The rows go to the incoming file and become the work image only once the
// last MCU decoded: damage halfway leaves the old picture as it was.
Refusal DecodeStreamed(State& s, int handle, const JpegHeader& header) {
  const ScanLayout layout = StreamedLayout(header);
  NewImage image;
  const Refusal begun = BeginNewImage(s, image, layout.width, layout.height);
  if (Refused(begun)) return begun;
  EntropyInput in;
  StartInput(in, *s.dos, handle);
  ProgressBar bar = StartProgress(McuRows(layout));
  if (!DecodeScan(s, in, layout, image, bar)) {
    AbandonNewImage(s, image);
    return Refuse(s, DataRefusal(in));
  }
  return Finish(s, image);
}

// Every scan up to EOI, which must come: a file cut between two scans
// cannot be told from a whole one otherwise.
Refusal GatherScans(Dos& dos, int handle, JpegHeader& header, const CoefficientStore& store) {
  EntropyInput in;
  for (;;) {
    StartInput(in, dos, handle);
    if (!DecodeIntoStore(in, header, store)) return DataRefusal(in);
    const ScanStep step = ReadNextScan(dos, handle, FinishData(in), header);
    if (step == ScanStep::kRefuse) return header.refusal;
    if (step == ScanStep::kEnd)
      return EveryComponentCoded(header) ? Refusal::kNone : Refusal::kJpegUncoded;
  }
}

// The whole file is read before a row is written.
Refusal DecodeGathered(State& s, int handle, JpegHeader& header) {
  CoefficientStore store;
  if (!LayOutStore(header.frame, store)) return Refuse(s, Refusal::kJpegTooLarge);
  const Refusal gathered = GatherScans(*s.dos, handle, header, store);
  if (Refused(gathered)) return Refuse(s, gathered);
  NewImage image;
  const Refusal begun = BeginNewImage(s, image, header.frame.width, header.frame.height);
  if (Refused(begun)) return begun;
  ProgressBar bar = StartProgress(store.mcuRows);
  WriteStoredPicture(s, header, store, image, bar);
  return Finish(s, image);
}

}  // namespace

Refusal ReadJpeg(State& s) {
  Dos& dos = *s.dos;
  const int handle = dos.Open(s.image.chosenFileName);
  if (handle < 0) return Refuse(s, Refusal::kJpegNotOpened);
  JpegHeader header;
  Refusal refusal = ReadJpegHeader(dos, handle, header);
  if (Refused(refusal))
    refusal = Refuse(s, refusal);
  else
    refusal =
        IsStreamed(header) ? DecodeStreamed(s, handle, header) : DecodeGathered(s, handle, header);
  dos.Close(handle);
  return refusal;
}

}  // namespace lmr
