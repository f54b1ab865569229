// zpx: pictures into Lumora's own format and out of it.
//   zpx import [--fit] IN OUT.ZPX   PNG, BMP, TIFF, JPEG or ZPX to ZPX
//   zpx export [--size N] IN.ZPX OUT.png
// Exit status 0 done, 1 refused (the reason on standard error, no output
// file made or changed), 2 a command zpx does not know.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/zpx/picture_files.h"
#include "tools/zpx/pixels.h"
#include "tools/zpx/program_readers.h"
#include "ui/layout.h"

namespace {

using namespace lmr::zpx;

constexpr char kUsage[] =
    "Usage: zpx import [--fit] IN OUT.ZPX\n"
    "       zpx export [--size N] IN.ZPX OUT.png\n"
    "\n"
    "import  makes a ZPX file, Lumora's own format, of a PNG, BMP, TIFF, JPEG or\n"
    "        ZPX picture. PNG pixels go through the same R, G, B to Y/C\n"
    "        arithmetic as Lumora's readers (transparency laid over white);\n"
    "        BMP, TIFF, JPEG and ZPX files are read by Lumora's own readers,\n"
    "        exactly as File > Open reads them.\n"
    "        --fit  a PNG 1000 pixels wide or more is scaled down to 999 wide\n"
    "               (an area average); without it such a picture is refused,\n"
    "               as Lumora opens pictures less than 1000 pixels wide.\n"
    "export  makes an 8-bit R, G, B PNG of a ZPX file, each pixel the colour\n"
    "        whose Y/C pair Lumora would store as the file has it.\n"
    "        --size N  scaled down (an area average) to at most N pixels a side\n"
    "\n"
    "An output file appears whole or not at all.\n";

// A null problem means help was asked for: the text goes to standard output with status 0.
// Otherwise the problem comes first, both go to standard error, and the status is 2.
int Usage(const char* problem) {
  if (problem != nullptr) std::fprintf(stderr, "zpx: %s\n", problem);
  std::fputs(kUsage, problem != nullptr ? stderr : stdout);
  return problem != nullptr ? 2 : 0;
}

// Returns the exit status itself, so a caller can report and leave in one statement.
int Refuse(const std::string& why) {
  std::fprintf(stderr, "zpx: %s\n", why.c_str());
  return 1;
}

// The order matters: Import uses the value as an index into kReaders, so a new kind needs an entry
// at the same place there, and kUnknown stays last, outside the table.
enum class Kind { kPng, kBmp, kTiff, kJpeg, kZpx, kUnknown };

// By the file's first bytes, not its name.
Kind KindOf(const std::string& path) {
  // Eight bytes cover the longest signature tested, PNG's. rfind from position 0 is a plain prefix
  // test, and a file shorter than a signature does not match it.
  const std::string start = FileStart(path, 8);
  if (start.rfind("\x89PNG\r\n\x1a\n", 0) == 0) return Kind::kPng;
  if (start.rfind("BM", 0) == 0) return Kind::kBmp;
  // The length 4 is given because these signatures hold a zero byte. Without it the second would
  // shrink to "MM" and match far more than TIFF.
  if (start.rfind(std::string("II*\0", 4), 0) == 0 || start.rfind(std::string("MM\0*", 4), 0) == 0)
    return Kind::kTiff;
  if (start.rfind("\xFF\xD8", 0) == 0) return Kind::kJpeg;
  if (start.rfind("ZP", 0) == 0) return Kind::kZpx;
  return Kind::kUnknown;
}

int ImportPng(const std::string& in, const std::string& out, bool fit) {
  RgbPicture picture;
  std::string error;
  if (!ReadPng(in, picture, error)) return Refuse(error);
  // The limit itself is allowed: a picture exactly kMaxImageWidth wide goes on unscaled, with or
  // without --fit.
  if (picture.width > lmr::kMaxImageWidth) {
    if (!fit)
      return Refuse(in + ": " + std::to_string(picture.width) +
                    " pixels wide; Lumora opens pictures less than 1000 pixels wide "
                    "(--fit scales it down to 999)");
    picture = FitWidth(picture, lmr::kMaxImageWidth);
  }
  // Tested after the scaling, so it is the rows about to be written that count.
  if (picture.height > 0xFFFF)
    return Refuse(in + ": " + std::to_string(picture.height) +
                  " rows; a ZPX file holds at most 65535");
  if (!WriteZpx(out, EncodePicture(picture), error)) return Refuse(error);
  return 0;
}

int Import(const std::string& in, const std::string& out, bool fit) {
  const Kind kind = KindOf(in);
  // No first byte means there is nothing to recognise, so an empty file is reported here too and
  // not as a wrong format.
  if (FileStart(in, 1).empty() && kind == Kind::kUnknown)
    return Refuse("cannot read " + in);
  if (kind == Kind::kPng) return ImportPng(in, out, fit);
  if (kind == Kind::kUnknown)
    return Refuse(in + ": not a PNG, BMP, TIFF, JPEG or ZPX picture");
  // Indexed by Kind: kTiff is 2 and takes the third entry. The first entry only fills the place of
  // kPng, which has returned above, as has kUnknown, whose 5 would be past the end.
  static constexpr ReaderKind kReaders[] = {ReaderKind::kBmp, ReaderKind::kBmp, ReaderKind::kTiff,
                                            ReaderKind::kJpeg, ReaderKind::kZpx};
  PairPicture picture;
  std::string error;
  if (!ReadWithProgram(in, kReaders[static_cast<int>(kind)], picture, error)) {
    // A wide file may be refused for something else first; either way,
    // the user wants to know what --fit can do for it.
    const int width = StatedWidth(in);
    const std::string fitting = "--fit scales PNG pictures only: make a PNG of it first";
    // Goes by the wording of the reader's message. If the width was the complaint, the message is
    // replaced by one with the actual width; any other complaint is kept and the width added.
    // Should the reader's wording change, a wide file gets the second form.
    if (width > lmr::kMaxImageWidth && error.find("less than 1000 pixels wide") != std::string::npos)
      error = in + ": " + std::to_string(width) +
              " pixels wide; Lumora opens pictures less than 1000 pixels wide (" + fitting + ")";
    else if (width > lmr::kMaxImageWidth)
      error += "; it is " + std::to_string(width) + " pixels wide too (" + fitting + ")";
    return Refuse(error);
  }
  if (!WriteZpx(out, picture, error)) return Refuse(error);
  return 0;
}

// A size of 0 means no --size was given, and the picture keeps its own dimensions.
int Export(const std::string& in, const std::string& out, int size) {
  PairPicture picture;
  std::string error;
  if (!ReadZpx(in, picture, error)) return Refuse(error);
  RgbPicture rgb = DecodePicture(picture);
  if (size > 0) rgb = FitInside(rgb, size);
  if (!WritePng(out, rgb, error)) return Refuse(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return Usage(nullptr);
  if (args.empty()) return Usage("no command");
  const std::string command = args[0];
  args.erase(args.begin());
  bool fit = false;
  int size = 0;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    // Options count only with their own command, before, between or after the file names. "export
    // --fit", or --size with nothing after it, falls through to the unknown option below.
    if (command == "import" && args[i] == "--fit") {
      fit = true;
    } else if (command == "export" && args[i] == "--size" && i + 1 < args.size()) {
      char* end = nullptr;
      const long n = std::strtol(args[++i].c_str(), &end, 10);
      // "200px" stops at the p and is refused; an empty argument gives 0, and a number too large
      // for long gives its limit, so both fail the range. What passes fits an int.
      if (*end != '\0' || n < 1 || n > 65535) return Usage("--size takes a number of pixels");
      size = static_cast<int>(n);
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      // A lone "-" is taken as a file name.
      return Usage(("unknown option " + args[i]).c_str());
    } else {
      files.push_back(args[i]);
    }
  }
  // Comes after the loop, so a wrong command followed by an option is reported as an unknown
  // option first.
  if (command != "import" && command != "export")
    return Usage(("unknown command " + command).c_str());
  if (files.size() != 2) return Usage("give one input file and one output file");
  return command == "import" ? Import(files[0], files[1], fit) : Export(files[0], files[1], size);
}
