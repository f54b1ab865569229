#include "files/work_image.h"

#include <cstring>

#include "files/image_rows.h"
#include "files/messages.h"
#include "ui/dialog.h"
#include "ui/draw.h"

namespace lmr {

namespace {

// The bar fills the status field of the main window.
constexpr int kBarX = kStatusX;
constexpr int kBarY = kStatusY;
constexpr int kBarMaxWidth = kStatusWidth;
constexpr int kBarHeight = kStatusHeight;
constexpr int kBarSpan = 182;

constexpr int kZpxHeaderSize = 29;
constexpr int kZpxFieldSize = 8;
constexpr int kZpxLeadSize = 5;  // magic and field count


// The bar is drawn in main-window coordinates whichever frame is current.
void FillMain(State& s, int x, int y, int width, int height, int colour) {
  WindowFrame* const was = s.frame;
  s.frame = &s.mainFrame;
  Fill(s, x, y, width, height, colour);
  s.frame = was;
}

const char* Work(const State& s, WorkFile f) { return s.workFiles[f]; }

// A refusal takes the bar with it.
Refusal Refuse(State& s, Refusal reason) {
  EndProgress(s);
  return reason;
}

uint16_t Be16(const uint8_t* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

void PutBe16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v >> 8);
  at[1] = static_cast<uint8_t>(v);
}

}  // namespace

// k of 0 (fewer than 16 rows, or a multiple of 256 after the modulo) stands
// for 256, whose step is 0: the bar does not grow and nothing divides by 0.
ProgressBar StartProgress(int k) {
  const int kept = k & 0xFF;
  ProgressBar bar;
  bar.step = static_cast<uint16_t>(kept == 0 ? 0 : kBarSpan / kept);
  bar.width = 1;
  return bar;
}

void ProgressRow(State& s, ProgressBar& bar, int rowsLeft) {
  if (rowsLeft % 16 == 0) ProgressStep(s, bar);
}

// The modulo lets k wrap for tall pictures, so the bar would outgrow its
// field; it stops at the field's edge instead of drawing across the screen.
void ProgressStep(State& s, ProgressBar& bar) {
  const int grown = bar.width + bar.step;
  bar.width = static_cast<uint16_t>(grown < kBarMaxWidth ? grown : kBarMaxWidth);
  FillMain(s, kBarX, kBarY, bar.width, kBarHeight, 0);
}

void EndProgress(State& s) { FillMain(s, kBarX, kBarY, kBarMaxWidth, kBarHeight, kStatusColour); }

Refusal BeginNewImage(State& s, NewImage& image, uint16_t width, uint16_t height,
                      WorkFile destination) {
  image.handle = -1;
  image.destination = destination;
  image.failed = false;
  image.held = 0;
  image.width = width;
  image.height = height;
  if (width == 0 || width > kMaxImageWidth) {
    image.failed = true;
    return Refuse(s, width == 0 ? Refusal::kNoWidth : Refusal::kTooWide);
  }
  image.handle = s.dos->Create(Work(s, kIncomingFile));
  if (image.handle < 0) {
    image.failed = true;
    return Refuse(s, Refusal::kWorkDriveFull);
  }
  return Refusal::kNone;
}

namespace {

void WritePending(State& s, NewImage& image) {
  if (image.held != 0 && s.dos->Write(image.handle, image.pending, image.held) != image.held)
    image.failed = true;
  image.held = 0;
}

void Hold(State& s, NewImage& image, const uint8_t* bytes, uint32_t count) {
  while (count > 0 && !image.failed && image.handle >= 0) {
    const uint32_t room = kImageWritePiece - image.held;
    const uint32_t n = count < room ? count : room;
    std::memcpy(image.pending + image.held, bytes, n);
    image.held = static_cast<uint16_t>(image.held + n);
    bytes += n;
    count -= n;
    if (image.held == kImageWritePiece) WritePending(s, image);
  }
}

void RecordSize(State& s, const NewImage& image) {
  WorkImage& w = s.image;
  if (image.destination == kPreviousImageFile) {
    w.previousWidth = image.width;
    w.previousHeight = image.height;
    return;
  }
  w.width = image.width;
  w.height = image.height;
  w.rowLength = static_cast<uint16_t>(2 * image.width);
}

}  // namespace

void WriteImageRow(State& s, NewImage& image, const uint8_t* row) {
  Hold(s, image, row, 2u * image.width);
}

void WriteImageRows(State& s, NewImage& image, const uint8_t* rows, int count) {
  if (count > 0) Hold(s, image, rows, 2u * image.width * static_cast<uint32_t>(count));
}

// One step: with the old file stepping aside under a name of its own first,
// two failed renames in a row left no file under the destination's name.
Refusal CommitNewImage(State& s, NewImage& image) {
  Dos& dos = *s.dos;
  const bool began = image.handle >= 0;
  if (began && !image.failed) WritePending(s, image);
  if (began) dos.Close(image.handle);
  image.handle = -1;
  // Unbegun, Begin has refused already; its reason is the caller's.
  if (!began) return Refusal::kWorkDriveFull;
  if (image.failed || !dos.ReplaceFile(Work(s, kIncomingFile), Work(s, image.destination))) {
    dos.Delete(Work(s, kIncomingFile));
    return Refuse(s, Refusal::kWorkDriveFull);
  }
  RecordSize(s, image);
  return Refusal::kNone;
}

void AbandonNewImage(State& s, NewImage& image) {
  if (image.handle >= 0) {
    s.dos->Close(image.handle);
    s.dos->Delete(Work(s, kIncomingFile));
  }
  image.handle = -1;
}

// --- ZPX -------------------------------------------------------------------

namespace {

struct ZpxHeader {
  bool magic = false;
  bool hasWidth = false;
  bool hasHeight = false;
  uint16_t width = 0;
  uint16_t height = 0;
};

// Only the first two bytes of the magic are tested; any number of fields in
// any order, the last X and the last Y winning, every other tag skipped.
ZpxHeader ReadZpxHeader(Dos& dos, int handle) {
  ZpxHeader h;
  uint8_t lead[kZpxLeadSize] = {};
  if (dos.Read(handle, lead, kZpxLeadSize) != kZpxLeadSize) return h;
  h.magic = lead[0] == 'Z' && lead[1] == 'P';
  if (!h.magic) return h;
  for (int i = 0; i < lead[4]; ++i) {
    uint8_t field[kZpxFieldSize];
    if (dos.Read(handle, field, kZpxFieldSize) != kZpxFieldSize) break;
    if (field[0] == 'X') {
      h.hasWidth = true;
      h.width = Be16(field + 1);
    } else if (field[0] == 'Y') {
      h.hasHeight = true;
      h.height = Be16(field + 1);
    }
  }
  return h;
}

Refusal ZpxRefusal(const ZpxHeader& h) {
  if (!h.magic || !h.hasWidth || !h.hasHeight || h.width == 0 || h.height == 0)
    return Refusal::kZpxHeader;
  if (h.width > kMaxImageWidth) return Refusal::kTooWide;
  return Refusal::kNone;
}

// Rows past the end of a short file repeat what the buffer last held.
void CopyZpxRows(State& s, int from, NewImage& image) {
  const uint16_t length = static_cast<uint16_t>(2 * image.width);
  std::memset(s.rowBuffer, 0, length);
  ProgressBar bar = StartProgress(image.height / 16);
  for (int left = image.height; left > 0; --left) {
    s.dos->Read(from, s.rowBuffer, length);
    WriteImageRow(s, image, s.rowBuffer);
    ProgressRow(s, bar, left);
  }
}

// A name in the directory part of `target` (everything up to its last
// backslash or colon) that no file holds yet, for writing beside it.
bool SpareNameBeside(Dos& dos, const char* target, char (&out)[40]) {
  size_t dirLength = 0;
  for (size_t i = 0; target[i] != '\0'; ++i)
    if (target[i] == '\\' || target[i] == ':') dirLength = i + 1;
  constexpr char kSpare[] = "LMRSAVE0.TMP";
  if (dirLength + sizeof kSpare > sizeof out) return false;
  std::memcpy(out, target, dirLength);
  std::memcpy(out + dirLength, kSpare, sizeof kSpare);
  // Searched for, not opened: an Open also fails for a file that exists but
  // cannot be opened now, and Create would then empty an earlier save's.
  for (char digit = '0'; digit <= '9'; ++digit) {
    out[dirLength + 7] = digit;
    FindData found;
    if (!dos.FindFirst(out, 0, found)) return true;
  }
  return false;
}

void MakeZpxHeader(const WorkImage& image, uint8_t (&header)[kZpxHeaderSize]) {
  std::memset(header, ' ', sizeof header);
  std::memcpy(header, "ZPX ", 4);
  header[4] = 3;
  header[5] = 'X';
  PutBe16(header + 6, image.width);
  header[13] = 'Y';
  PutBe16(header + 14, image.height);
  header[21] = 'A';
  header[22] = 0;
}

// Header and rows to `to`; false when a byte did not reach it.
bool CopyWorkImageAsZpx(State& s, int to) {
  Dos& dos = *s.dos;
  ImageRows from;
  if (!OpenImageRows(s, from, kWorkImageFile, s.image.width)) return false;
  uint8_t header[kZpxHeaderSize];
  MakeZpxHeader(s.image, header);
  bool whole = dos.Write(to, header, kZpxHeaderSize) == kZpxHeaderSize;
  const uint16_t length = from.readLength;
  ProgressBar bar = StartProgress(s.image.height / 16);
  for (int left = s.image.height; left > 0 && whole; --left) {
    whole = ReadImageRow(s, from, s.rowBuffer) && dos.Write(to, s.rowBuffer, length) == length;
    ProgressRow(s, bar, left);
  }
  CloseImageRows(s, from);
  return whole;
}

// The new file is written whole under a spare name first; only then does it
// replace the old one, so a full disk never costs the user the file they had.
bool SaveZpx(State& s) {
  Dos& dos = *s.dos;
  const char* target = s.image.chosenFileName;
  char spare[40];
  if (!SpareNameBeside(dos, target, spare)) return false;
  const int to = dos.Create(spare);
  if (to < 0) return false;
  const bool whole = CopyWorkImageAsZpx(s, to);
  dos.Close(to);
  if (!whole) {
    dos.Delete(spare);
    return false;
  }
  // One step: the name never leads to nothing or to a sibling in between.
  if (dos.ReplaceFile(spare, target)) return true;
  dos.Delete(spare);
  return false;
}

}  // namespace

void WriteZpx(State& s) {
  if (!SaveZpx(s)) {
    s.criticalError = 0;  // told to the user here
    MessageBox(s, kCannotSave);
  }
}

Refusal ReadZpx(State& s) {
  Dos& dos = *s.dos;
  const int from = dos.Open(s.image.chosenFileName);
  if (from < 0) return Refuse(s, Refusal::kZpxNotOpened);
  const ZpxHeader header = ReadZpxHeader(dos, from);
  NewImage image;
  Refusal refusal = ZpxRefusal(header);
  if (!Refused(refusal)) refusal = BeginNewImage(s, image, header.width, header.height);
  if (!Refused(refusal)) {
    CopyZpxRows(s, from, image);
    refusal = CommitNewImage(s, image);
  }
  dos.Close(from);
  return Refuse(s, refusal);  // the bar goes whatever came of it
}

// A stale transient name would make the first rename fail and the other two
// scramble the pair, so it goes first.
void SwapImages(State& s) {
  Dos& dos = *s.dos;
  dos.Delete(Work(s, kSwapFile));
  dos.Rename(Work(s, kWorkImageFile), Work(s, kSwapFile));
  dos.Rename(Work(s, kPreviousImageFile), Work(s, kWorkImageFile));
  dos.Rename(Work(s, kSwapFile), Work(s, kPreviousImageFile));
  WorkImage& w = s.image;
  const uint16_t width = w.width, height = w.height;
  w.width = w.previousWidth;
  w.height = w.previousHeight;
  w.previousWidth = width;
  w.previousHeight = height;
  w.rowLength = static_cast<uint16_t>(2 * w.width);
}

}  // namespace lmr
