#include "files/open_save.h"

#include "files/bmp.h"
#include "files/file_dialog.h"
#include "files/jpeg/jpeg.h"
#include "files/messages.h"
#include "files/tiff.h"
#include "files/work_image.h"
#include "ui/dialog.h"

namespace lmr {

namespace {

struct ExtensionEntry {
  char extension[4];
  Reader reader;
};

// Tested in this order, the first match winning.
constexpr ExtensionEntry kExtensions[] = {
    {"BMP", ReadBmp}, {"TIF", ReadTiff}, {"JIF", ReadJpeg}, {"JPG", ReadJpeg}, {"ZPX", ReadZpx},
};

// The three bytes after the first full stop, byte for byte: "bmp" is not
// "BMP", "CAT.BMPX" is, and "..\CAT.BMP" has the extension ".\C".
bool HasExtension(const char* name, const char* extension) {
  const char* dot = name;
  while (*dot != '\0' && *dot != '.') ++dot;
  if (*dot == '\0') return false;
  for (int i = 0; i < 3; ++i)
    if (dot[1 + i] != extension[i]) return false;  // also stops at the NUL
  return true;
}

}  // namespace

Reader ReaderFor(const char* name) {
  for (const ExtensionEntry& e : kExtensions)
    if (HasExtension(name, e.extension)) return e.reader;
  return nullptr;
}

Refusal ReadChosenFile(State& s, Reader reader) {
  const Refusal refusal = reader == nullptr ? Refusal::kNoReader : reader(s);
  ShowRefusal(s, refusal);
  return refusal;
}

bool Open(State& s) {
  RunFileDialog(s, FileDialogMode::kOpen, "Open File");
  if (!AnyFlag(s, kFileChosen)) return false;
  if (Refused(ReadChosenFile(s, ReaderFor(s.image.chosenFileName)))) return false;
  s.image.previousWidth = s.image.width;
  s.image.previousHeight = s.image.height;
  return true;
}

void Save(State& s) {
  if (HasExtension(s.image.chosenFileName, "ZPX"))
    WriteZpx(s);
  else
    SaveAs(s);
  ClearFlags(s, kFileChosen);
}

void SaveAs(State& s) {
  RunFileDialog(s, FileDialogMode::kSave, "Save File");
  if (AnyFlag(s, kFileChosen)) {
    if (HasExtension(s.image.chosenFileName, "ZPX"))
      WriteZpx(s);
    else
      MessageBox(s, kSaveAsMessage);
  }
  ClearFlags(s, kFileChosen);
}

}  // namespace lmr
