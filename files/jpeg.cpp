#include "files/jpeg.h"

#include "files/jpeg_header.h"
#include "files/jpeg_scan.h"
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
void Decode(State& s, int handle, const ScanLayout& layout) {
  NewImage image;
  if (!BeginNewImage(s, image, layout.width, layout.height)) return;
  EntropyInput in;
  StartInput(in, *s.dos, handle);
  ProgressBar bar = StartProgress(McuRows(layout));
  if (!DecodeScan(s, in, layout, image, bar)) {
    AbandonNewImage(s, image);
    Refuse(s, kJpegCannotOpen);
    return;
  }
  if (CommitNewImage(s, image)) EndProgress(s);
}

}  // namespace

void ReadJpeg(State& s) {
  Dos& dos = *s.dos;
  const int handle = dos.Open(s.image.chosenFileName);
  if (handle < 0) {
    Refuse(s, kJpegCannotOpen);
    return;
  }
  ScanLayout layout;
  const JpegVerdict verdict = ReadJpegHeader(dos, handle, layout);
  if (verdict == JpegVerdict::kDecodable) Decode(s, handle, layout);
  dos.Close(handle);
  if (verdict != JpegVerdict::kDecodable)
    Refuse(s, verdict == JpegVerdict::kTooWide ? kWidthMessage : kJpegCannotOpen);
}

}  // namespace lmr
