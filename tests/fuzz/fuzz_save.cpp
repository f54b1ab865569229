// Save as and WriteZpx on the rig's disk, with calls failing as the input
// says. What a save promises: either the file named holds the work image
// as ZPX and no message is shown, or "Cannot save" is shown and the file
// named is as it was; the work files and every other file are left as they
// were, and nothing is left behind but what a failed call named, or the
// picture under a spare name when the last rename fails.
//
// Input: four bytes of plan, then the name typed.
//   byte 0: the failing calls, as for the readers (harness.h).
//   byte 1: bit 0, through the Save as dialog (else WriteZpx on the name,
//           as Save calls it); bit 1, a file of that name is there; bit 2,
//           under a lower-case host name; bit 3, a user file with a long
//           host name is there too ("Old picture.zpx", shown OLDPIC~1.ZPX);
//           bit 4, a spare name of an earlier save is taken; bit 5, the
//           work image file is a byte short.
//   byte 2: width - 1; byte 3: height - 1, modulo 64.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/messages.h"
#include "files/open_save.h"
#include "files/work_image.h"
#include "platform/host/dos_names.h"
#include "tests/fuzz/harness.h"

namespace lmr::fuzz {
namespace {

constexpr char kLongHost[] = "Old picture.zpx";
const std::string kUserBytes = "a picture the user keeps";
const std::string kOldTarget = "the file saved over";
const std::string kEarlierSpare = "an earlier save's spare";

// The three bytes after the first full stop are "ZPX", as Save tests it.
bool ZpxName(const char* name) {
  const char* dot = std::strchr(name, '.');
  return dot != nullptr && std::strncmp(dot + 1, "ZPX", 3) == 0;
}

// The file WriteZpx makes of the work image: the 29-byte header, the rows.
const Bytes& ZpxOf(const WorkImage& w, const Bytes& rows) {
  static Bytes out;
  out = {'Z', 'P', 'X', ' ', 3, 'X'};
  out.push_back(static_cast<uint8_t>(w.width >> 8));
  out.push_back(static_cast<uint8_t>(w.width));
  out.insert(out.end(), 5, ' ');
  out.push_back('Y');
  out.push_back(static_cast<uint8_t>(w.height >> 8));
  out.push_back(static_cast<uint8_t>(w.height));
  out.insert(out.end(), 5, ' ');
  out.push_back('A');
  out.push_back(0);
  out.insert(out.end(), 6, ' ');
  out.insert(out.end(), rows.begin(), rows.begin() + size_t{w.rowLength} * w.height);
  return out;
}

bool Same(const Bytes* file, const Bytes& want) { return file != nullptr && *file == want; }

bool SameStart(const Bytes* file, const Bytes& want, size_t size) {
  return file != nullptr && file->size() == size &&
         std::equal(file->begin(), file->end(), want.begin());
}

int Run(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Rig& r = TheRig();
  r.Reset();
  State& s = r.s;
  SimDisk& dos = r.dos;
  const uint8_t flags = data[1];
  const bool dialog = flags & 1, targetThere = flags & 2, lowerCase = flags & 4,
             longFile = flags & 8, spareTaken = flags & 16, shortImage = flags & 32;
  WorkImage& w = s.image;
  w.width = static_cast<uint16_t>(data[2] + 1);
  w.height = static_cast<uint16_t>(data[3] % 64 + 1);
  w.rowLength = static_cast<uint16_t>(2 * w.width);
  w.previousWidth = 9;
  w.previousHeight = 4;
  std::string typed(reinterpret_cast<const char*>(data + 4), std::min<size_t>(size - 4, 20));
  // What the name field takes of the keys.
  typed.erase(std::remove_if(typed.begin(), typed.end(),
                             [](char c) {
                               return static_cast<uint8_t>(c) < 32 || static_cast<uint8_t>(c) > 127;
                             }),
              typed.end());
  if (typed.empty() && longFile) typed = "OLDPIC~1.ZPX";
  if (typed.empty() || (!dialog && !ZpxName(typed.c_str()))) return 0;

  static Bytes rows;
  rows.resize(size_t{w.rowLength} * w.height);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 7 + i / 251);
  dos.PutHostFile('A', "BOX00004.TMP", rows.data(), rows.size() - (shortImage ? 1 : 0));
  dos.PutHostFile('A', "BOX00005.TMP", kPreviousRows);
  if (longFile) dos.PutHostFile('C', kLongHost, kUserBytes);
  if (spareTaken) dos.PutHostFile('C', "LMRSAVE0.TMP", kEarlierSpare);
  std::string dosName;
  // Not beside a file that answers to the name already: a host name equal
  // to another file's alias is a clash no host makes.
  if (targetThere && DosNameFromTyped(typed, dosName) && !dos.Exists(typed.c_str())) {
    std::string host = dosName;
    if (lowerCase)
      for (char& c : host) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    dos.PutHostFile('C', host, kOldTarget);
  }
  dos.faults = PlanOf(data[0], 0).faults;
  static std::vector<std::string> before;
  dos.ShownNames(before);
  static Bytes old;
  const Bytes* was = dos.Bytes(typed.c_str());
  const bool existed = was != nullptr;
  const bool longIsTarget = dos.ShownName(typed.c_str()) == "C:OLDPIC~1.ZPX";
  if (existed) old = *was;
  s.appFlags = kPictureLoaded;

  try {
    if (dialog) {
      r.m.QueueClickAt(s.pointer.x, s.pointer.y, s.mainFrame.x + 150 + 150,
                       s.mainFrame.y + 50 + 40);
      dos.keys = typed + "\r";
      SaveAs(s);
    } else {
      std::strcpy(w.chosenFileName, typed.c_str());
      s.appFlags |= kFileChosen;
      WriteZpx(s);
    }
  } catch (const OutOfInput&) {
    return 0;
  }
  Expect(dos.OpenHandles() == 0, "every handle is closed");
  Expect(
      SameStart(dos.Bytes(s.workFiles[kWorkImageFile]), rows, rows.size() - (shortImage ? 1 : 0)),
      "a save leaves the work image as it was");
  Expect(Holds(dos.Bytes(s.workFiles[kPreviousImageFile]), kPreviousRows),
         "a save leaves the previous image as it was");
  if (dialog) Expect((s.appFlags & kFileChosen) == 0, "Save as clears FileChosen");
  const char* name = dialog ? w.chosenFileName : typed.c_str();
  const bool saved = ZpxName(name) && !r.Showed(kCannotSave);
  if (longFile && !longIsTarget)
    Expect(Holds(dos.Bytes(("C:" + std::string(kLongHost)).c_str()), kUserBytes),
           "a failed save leaves the user's other files");
  if (spareTaken && dos.ShownName("C:LMRSAVE0.TMP") != dos.ShownName(name))
    Expect(Holds(dos.Bytes("C:LMRSAVE0.TMP"), kEarlierSpare),
           "a save leaves an earlier save's spare file");
  Expect(!existed || dos.Exists(name) || !ZpxName(name),
         "a save does not take away the file it was to replace");
  if (!ZpxName(name)) {
    Expect(r.Showed(kSaveAsMessage), "Save as says it saves only ZPX");
  } else if (saved) {
    Expect(!shortImage, "a work image that reads short is not saved");
    Expect(Same(dos.Bytes(name), ZpxOf(w, rows)), "a save writes the work image as ZPX");
  } else if (existed) {
    Expect(Same(dos.Bytes(name), old), "a failed save keeps the file it was to replace");
  } else {
    Expect(!dos.Exists(name) || dos.FailedOn(name), "a failed save makes no file of the name");
  }
  // The dialog's own screen save besides the message box's.
  static std::vector<std::string> allowed;
  allowed = before;
  allowed.push_back(dos.ShownName(s.workFiles[kScreenSaveFile]));
  if (saved) allowed.push_back(dos.ShownName(name));
  // A save whose last rename fails keeps the picture under the spare name.
  static std::vector<std::string> now;
  dos.ShownNames(now);
  if (!saved)
    for (const std::string& file : now)
      if (file.compare(1, 8, ":LMRSAVE") == 0 && Same(dos.Bytes(file.c_str()), ZpxOf(w, rows)))
        allowed.push_back(file);
  ExpectNothingElse(r, allowed);
  return 0;
}

}  // namespace
}  // namespace lmr::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return lmr::fuzz::Guarded([&] { return lmr::fuzz::Run(data, size); });
}
