#include "files/jpeg/jpeg.h"

#include "files/jpeg/jpeg_header.h"
#include "files/jpeg/jpeg_progressive.h"
#include "files/jpeg/jpeg_scan.h"
#include "files/jpeg/jpeg_store.h"
#include "files/messages.h"
#include "files/work_image.h"
#include "ui/dialog.h"

namespace lmr {

namespace {

void Refuse(State& s, const TextList& message) {
  MessageBox(s, message);
  ClearFlags(s, kFileChosen);
  EndProgress(s);
}

// The rows go to the incoming file and become the work image only once the
// last MCU decoded: damage halfway leaves the old picture as it was.
// kCannotOpen for damage; otherwise the image writer has shown its own
// refusal, if any.
JpegVerdict DecodeStreamed(State& s, int handle, const JpegHeader& header) {
  const ScanLayout layout = StreamedLayout(header);
  NewImage image;
  if (!BeginNewImage(s, image, layout.width, layout.height)) return JpegVerdict::kDecodable;
  EntropyInput in;
  StartInput(in, *s.dos, handle);
  ProgressBar bar = StartProgress(McuRows(layout));
  if (!DecodeScan(s, in, layout, image, bar)) {
    AbandonNewImage(s, image);
    return JpegVerdict::kCannotOpen;
  }
  if (CommitNewImage(s, image)) EndProgress(s);
  return JpegVerdict::kDecodable;
}

// Every scan up to EOI, which must come: a file cut between two scans
// cannot be told from a whole one otherwise.
bool GatherScans(Dos& dos, int handle, JpegHeader& header, const CoefficientStore& store) {
  EntropyInput in;
  for (;;) {
    StartInput(in, dos, handle);
    if (!DecodeIntoStore(in, header, store)) return false;
    const ScanStep step = ReadNextScan(dos, handle, FinishData(in), header);
    if (step == ScanStep::kRefuse) return false;
    if (step == ScanStep::kEnd) return EveryComponentCoded(header);
  }
}

// The whole file is read before a row is written.
JpegVerdict DecodeGathered(State& s, int handle, JpegHeader& header) {
  CoefficientStore store;
  if (!LayOutStore(header.frame, store) || !GatherScans(*s.dos, handle, header, store))
    return JpegVerdict::kCannotOpen;
  NewImage image;
  if (!BeginNewImage(s, image, header.frame.width, header.frame.height))
    return JpegVerdict::kDecodable;
  ProgressBar bar = StartProgress(store.mcuRows);
  WriteStoredPicture(s, header, store, image, bar);
  if (CommitNewImage(s, image)) EndProgress(s);
  return JpegVerdict::kDecodable;
}

}  // namespace

void ReadJpeg(State& s) {
  Dos& dos = *s.dos;
  const int handle = dos.Open(s.image.chosenFileName);
  if (handle < 0) {
    Refuse(s, kJpegCannotOpen);
    return;
  }
  JpegHeader header;
  JpegVerdict verdict = ReadJpegHeader(dos, handle, header);
  if (verdict == JpegVerdict::kDecodable)
    verdict = IsStreamed(header) ? DecodeStreamed(s, handle, header)
                                 : DecodeGathered(s, handle, header);
  dos.Close(handle);
  if (verdict != JpegVerdict::kDecodable)
    Refuse(s, verdict == JpegVerdict::kTooWide ? kWidthMessage : kJpegCannotOpen);
}

}  // namespace lmr
