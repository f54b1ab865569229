// zpx: pictures into Lumora's own format and out of it.
//   zpx import [--fit] [--force] IN OUT.ZPX     one picture
//   zpx import [--fit] [--force] IN... DIR/     many, into a directory
//   zpx export [--size N] IN.ZPX OUT.png
// Exit status 0 done, 1 refused (the reason on standard error, no output
// file made or changed for it), 2 a command zpx does not know.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <vips/vips.h>

#include "tools/zpx/batch.h"
#include "tools/zpx/import.h"
#include "tools/zpx/picture_files.h"
#include "tools/zpx/pixels.h"

namespace {

using namespace lmr::zpx;
namespace fs = std::filesystem;

constexpr char kUsage[] =
    "Usage: zpx import [--fit] [--force] IN OUT.ZPX\n"
    "       zpx import [--fit] [--force] IN... DIR/\n"
    "       zpx export [--size N] IN.ZPX OUT.png\n"
    "       zpx --version | --help\n"
    "\n"
    "import  makes a ZPX file, Lumora's own format, of a picture of any kind\n"
    "        this system's libvips reads: JPEG (CMYK too), PNG, WebP, HEIC,\n"
    "        AVIF, GIF (its first frame), TIFF, BMP, ... A BMP, TIFF or JPEG\n"
    "        Lumora opens (less than 1000 pixels wide) is read by Lumora's own\n"
    "        readers, exactly as File > Open reads it, unless its EXIF says to\n"
    "        turn it or it carries a colour profile. Any other comes upright,\n"
    "        in sRGB, transparency over white, each pixel through the same\n"
    "        R, G, B to Y/C arithmetic as Lumora's readers.\n"
    "        --fit    a picture 1000 pixels wide or more is scaled down to 999\n"
    "                 wide (an area average); without it such a picture is\n"
    "                 refused, as Lumora opens pictures less than 1000 wide.\n"
    "        --force  write OUT even if it does not end in .ZPX; into DIR,\n"
    "                 replace files of the names the pictures get.\n"
    "        Into DIR, on every core, each picture is named as DOS shows names\n"
    "        (8.3, upper case, no two alike: PHOTO~1.ZPX), with a progress bar\n"
    "        on a terminal and a summary of what was refused.\n"
    "export  makes an 8-bit R, G, B PNG of a ZPX file, each pixel the colour\n"
    "        whose Y/C pair Lumora would store as the file has it.\n"
    "        --size N  scaled down (an area average) to at most N pixels a side\n"
    "\n"
    "An output file appears whole or not at all.\n";

// With a problem, the text goes to standard error and the result is 2; with null it is asked-for
// help, on standard output with 0. Callers return the result as the exit status.
int Usage(const char* problem) {
  if (problem != nullptr) std::fprintf(stderr, "zpx: %s\n", problem);
  std::fputs(kUsage, problem != nullptr ? stderr : stdout);
  return problem != nullptr ? 2 : 0;
}

int Version() {
  std::printf("zpx (Lumora for Linux) %s\nlibvips %s\n", LMR_VERSION, vips_version_string());
  return 0;
}

// Gives 1, so that a caller can report and leave in one statement.
int Refuse(const std::string& why) {
  std::fprintf(stderr, "zpx: %s\n", why.c_str());
  return 1;
}

// The name is checked before the picture is read: OUT.png without --force is refused before
// ImportPicture runs.
int ImportOne(const std::string& in, const std::string& out, bool fit, bool force) {
  if (!force && !EndsInZpx(out))
    return Refuse(out + ": not a .ZPX name, which Lumora lists (--force writes it all the same)");
  std::string error;
  return ImportPicture(in, out, fit, error) ? 0 : Refuse(error);
}

// An item whose refusal is empty counts as imported. With five items and two refusals it prints "3
// of 5", then "; 2 refused", and returns 1, though three pictures were imported.
int ImportMany(const BatchPlan& plan) {
  std::vector<BatchItem> items = PlanBatch(plan);
  // Standard error is passed for progress when it is a terminal; redirected to a file or pipe, it
  // gives null instead.
  RunBatch(items, plan, isatty(STDERR_FILENO) ? stderr : nullptr);
  size_t refused = 0;
  for (const BatchItem& item : items)
    if (!item.refusal.empty()) {
      std::fprintf(stderr, "zpx: %s\n", item.refusal.c_str());
      ++refused;
    }
  std::printf("%zu of %zu pictures imported into %s", items.size() - refused, items.size(),
              plan.dir.c_str());
  if (refused > 0) std::printf("; %zu refused", refused);
  std::printf("\n");
  return refused > 0 ? 1 : 0;
}

// The error_code form does not throw: a path that is missing or cannot be examined counts as no
// directory.
bool IsDirectory(const std::string& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

int Import(const std::vector<std::string>& files, bool fit, bool force) {
  if (files.size() < 2) return Usage("give the input files and an output file or directory");
  const std::string& last = files.back();
  // A trailing slash asks for a directory even where none exists, so "new/" reaches the "no such
  // directory" refusal below instead of being taken for an output file.
  const bool intoDir = IsDirectory(last) || last.back() == '/';
  if (!intoDir && files.size() != 2)
    return Usage("many input files go into a directory: the last name must be one");
  if (!intoDir) return ImportOne(files[0], last, fit, force);
  // Got here by the trailing slash alone. This is a refusal, status 1, as the command itself was
  // well formed.
  if (!IsDirectory(last)) return Refuse(last + ": no such directory");
  // The last name is the destination and stays out of the inputs: from A, B and DIR/ the plan gets
  // A and B.
  BatchPlan plan{{files.begin(), files.end() - 1}, last, fit, force};
  return ImportMany(plan);
}

// A size of 0 means no --size was given, and the picture keeps its full dimensions. The output is
// opened last, after reading and decoding, so an unreadable input leaves it untouched.
int Export(const std::vector<std::string>& files, int size) {
  if (files.size() != 2) return Usage("give one input file and one output file");
  PairPicture picture;
  std::string error;
  if (!ReadZpx(files[0], picture, error)) return Refuse(error);
  RgbPicture rgb = DecodePicture(picture);
  if (size > 0) rgb = FitInside(rgb, size);
  if (!WritePng(files[1], rgb, error)) return Refuse(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help and version count only as the sole argument; "import --help" ends in the loop below as an
  // unknown option.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return Usage(nullptr);
  if (args.size() == 1 && args[0] == "--version") return Version();
  if (args.empty()) return Usage("no command");
  const std::string command = args[0];
  // With the command taken off, the loop sees just options and file names, which may be mixed in
  // any order.
  args.erase(args.begin());
  bool fit = false, force = false;
  int size = 0;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    // Options are matched together with their command, so "export --fit" is unknown, not silently
    // ignored.
    if (command == "import" && args[i] == "--fit") {
      fit = true;
    } else if (command == "import" && args[i] == "--force") {
      force = true;
    } else if (command == "export" && args[i] == "--size" && i + 1 < args.size()) {
      char* end = nullptr;
      const long n = std::strtol(args[++i].c_str(), &end, 10);
      // "640x" stops at the x and is refused. A number too big for long comes back as the largest
      // or smallest long, which the range check also refuses, so the cast to int below cannot lose
      // anything.
      if (*end != '\0' || n < 1 || n > 65535) return Usage("--size takes a number of pixels");
      size = static_cast<int>(n);
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      // A --size with no value after it also ends here. A lone "-" passes as a file name; a file
      // whose name starts with a dash can be given as ./-name.
      return Usage(("unknown option " + args[i]).c_str());
    } else {
      files.push_back(args[i]);
    }
  }
  if (command == "import") return Import(files, fit, force);
  if (command == "export") return Export(files, size);
  // The command is judged after its arguments, so a bad option is reported before an unknown
  // command.
  return Usage(("unknown command " + command).c_str());
}
