/*
 * Chooses who decodes a picture, the program's own readers or libvips, and works out the DOS name
 * its ZPX file gets. ImportPairs goes from cheap tests to dear ones: can the host read the file,
 * what do its first bytes say, what does its header say, and only then the pixels. The program's
 * readers run one at a time behind a mutex, while the library route takes no lock here, so batch
 * threads overlap there.
 */
#include "tools/zpx/import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/host/dos_names.h"
#include "tools/zpx/library_pictures.h"
#include "tools/zpx/picture_files.h"
#include "tools/zpx/program_readers.h"
#include "ui/layout.h"

namespace lmr::zpx {
namespace {

namespace fs = std::filesystem;

// The program keeps its decoders' tables and stores in static areas, as
// it allocates nothing: one picture through them at a time.
std::mutex programReaders;

bool ThroughProgram(const std::string& in, ReaderKind kind, PairPicture& picture,
                    std::string& error) {
  const std::lock_guard<std::mutex> one(programReaders);
  return ReadWithProgram(in, kind, picture, error);
}

// Why the host cannot read the file, in its own words; empty when it can.
std::string Unreadable(const std::string& in) {
  const int fd = open(in.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot read " + in + ": " + std::strerror(errno);
  struct stat info {};
  const bool statted = fstat(fd, &info) == 0;
  // Saved before close, which may set errno itself.
  const int reason = errno;
  close(fd);
  if (!statted) return "cannot read " + in + ": " + std::strerror(reason);
  // Opening a directory read-only succeeds, so it has to be caught by its mode.
  if (S_ISDIR(info.st_mode)) return "cannot read " + in + ": " + std::strerror(EISDIR);
  if (info.st_size == 0) return in + ": an empty file, not a picture";
  return "";
}

// ZPX is not among these kinds: both callers deal with it before asking. On false, `reader` is
// left as it was.
bool ProgramKind(const std::string& kind, ReaderKind& reader) {
  if (kind == "BMP")
    reader = ReaderKind::kBmp;
  else if (kind == "TIFF")
    reader = ReaderKind::kTiff;
  else if (kind == "JPEG")
    reader = ReaderKind::kJpeg;
  else
    return false;
  return true;
}

std::string TooWide(const std::string& in, int width) {
  return in + ": " + std::to_string(width) +
         " pixels wide; Lumora opens pictures less than 1000 pixels wide "
         "(--fit scales it down to 999)";
}

bool ThroughLibrary(const std::string& in, const std::string& kind, const PictureHeader& header,
                    bool fit, PairPicture& picture, std::string& error) {
  // Tested on the header alone, so a picture too wide is refused before any pixels are decoded.
  if (header.width > kMaxImageWidth && !fit) {
    error = TooWide(in, header.width);
    return false;
  }
  RgbPicture rgb;
  if (!LoadPicture(in, kind, header, fit ? kMaxImageWidth : 0, rgb, error)) return false;
  // The ZPX header has two bytes for the height. The test follows loading because scaling to fit
  // may reduce the rows as well.
  if (rgb.height > 0xFFFF) {
    error = in + ": " + std::to_string(rgb.height) + " rows; a ZPX file holds at most 65535";
    return false;
  }
  picture = EncodePicture(rgb);
  return true;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string DosStem(const std::string& in) {
  std::string stem = DosNamePart(fs::path(in).stem().string(), 8);
  if (stem.empty()) return "PICTURE";
  static const std::set<std::string> kDevices = {"CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "COM1",
                                                 "COM2", "COM3", "COM4", "LPT1", "LPT2",   "LPT3"};
  // The longest device name has 6 characters, so the added "_" stays within 8: con.png becomes
  // CON_.ZPX.
  if (kDevices.count(stem) != 0) stem += '_';
  return stem;
}

}  // namespace

bool ImportPairs(const std::string& in, bool fit, PairPicture& picture, std::string& error) {
  error = Unreadable(in);
  if (!error.empty()) return false;
  // 32 bytes cover each signature KindOf knows (WebP's ends at byte 12) and four compatible brands
  // of an ISO media file, at offsets 16 to 28.
  const std::string kind = KindOf(FileStart(in, 32));
  if (kind == "ZPX") return ThroughProgram(in, ReaderKind::kZpx, picture, error);
  PictureHeader header;
  const bool known = ReadHeader(in, kind, header, error);
  ReaderKind reader{};
  // An 800-pixel JPEG stored sideways or carrying a profile goes to libvips, where ToSrgb turns it
  // and converts its colours.
  const bool lumoras = known && header.width <= kMaxImageWidth && header.upright && !header.profile;
  if (ProgramKind(kind, reader) && (lumoras || !known)) {
    // What the program refuses (a compressed TIFF, a monochrome BMP, ...)
    // libvips may still read.
    std::string refusal;
    if (ThroughProgram(in, reader, picture, refusal)) return true;
  }
  // LoadPicture works from the header, so without one the library route is not tried.
  return known && ThroughLibrary(in, kind, header, fit, picture, error);
}

// The answer comes from really running the reader; the picture it gives is thrown away. `kind` is
// left untouched when the host cannot read the file.
bool ProgramOpens(const std::string& in, std::string& kind) {
  if (!Unreadable(in).empty()) return false;
  kind = KindOf(FileStart(in, 32));
  ReaderKind reader = ReaderKind::kZpx;
  if (kind != "ZPX" && !ProgramKind(kind, reader)) return false;
  PairPicture picture;
  std::string refusal;
  return ThroughProgram(in, reader, picture, refusal);
}

bool ImportPicture(const std::string& in, const std::string& outZpx, bool fit, std::string& error) {
  PairPicture picture;
  // Writing starts only once the pairs are complete, so a refused picture never touches `outZpx`.
  return ImportPairs(in, fit, picture, error) && WriteZpx(outZpx, picture, error);
}

std::string DosName(const std::string& in, const std::function<bool(const std::string&)>& taken) {
  const std::string stem = DosStem(in);
  if (!taken(stem + ".ZPX")) return stem + ".ZPX";
  return NumberedDosName(stem, "ZPX", taken);
}

// Subdirectories are listed too, so their names count as taken. Of cat.zpx and CAT.ZPX, the one
// listed first is kept. A directory that cannot be opened gives an empty map.
std::map<std::string, std::string> FilesByDosName(const std::string& dir) {
  std::map<std::string, std::string> files;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(dir, ignored))
    files.emplace(Upper(entry.path().filename().string()), entry.path().filename().string());
  return files;
}

// Nothing is reserved: a second call before the file is written gives the same name.
std::string FreeDosName(const std::string& in, const std::string& dir) {
  const std::map<std::string, std::string> files = FilesByDosName(dir);
  return DosName(in, [&](const std::string& name) { return files.count(name) != 0; });
}

bool EndsInZpx(const std::string& name) {
  // The length test comes first because size() - 4 would wrap round for a shorter name.
  return name.size() >= 4 && Upper(name.substr(name.size() - 4)) == ".ZPX";
}

}  // namespace lmr::zpx
