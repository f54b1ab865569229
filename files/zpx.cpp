#include "files/zpx.h"

#include <cstring>

#include "files/image_rows.h"
#include "files/messages.h"
#include "files/new_image.h"
#include "files/progress_bar.h"
#include "ui/dialog.h"

namespace lmr {

namespace {

constexpr int kZpxHeaderSize = 29;
constexpr int kZpxFieldSize = 8;
constexpr int kZpxLeadSize = 5;  // magic and field count

uint16_t Be16(const uint8_t* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

void PutBe16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v >> 8);
  at[1] = static_cast<uint8_t>(v);
}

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
  if (from < 0) return EndProgressRefusing(s, Refusal::kZpxNotOpened);
  const ZpxHeader header = ReadZpxHeader(dos, from);
  NewImage image;
  Refusal refusal = ZpxRefusal(header);
  if (!Refused(refusal)) refusal = BeginNewImage(s, image, header.width, header.height);
  if (!Refused(refusal)) {
    CopyZpxRows(s, from, image);
    refusal = CommitNewImage(s, image);
  }
  dos.Close(from);
  return EndProgressRefusing(s, refusal);  // the bar goes whatever came of it
}

}  // namespace lmr
