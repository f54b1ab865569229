/*
 * Matches a lone argument against two fixed words and prints the reply to the stream the caller
 * passes, returning false for everything else so that the caller can carry on. The help reply is
 * built in order from three pieces: the usage text, the drive list that DescribeDriveMap gives at
 * that moment, and the settings text. Only the last goes through printf formatting, because it
 * carries a number.
 */
#include "platform/host/host_options.h"

#include <cstring>

#include "platform/host/drives.h"
#include "ui/limits.h"

#ifndef LMR_VERSION
// A definition given by the build wins. It has to expand to a C string, since it is printed with
// %s.
#define LMR_VERSION "unknown"
#endif

namespace lmr {
namespace {

// Written with fputs, so a percent sign in this text would print as it stands, unlike in
// kSettings.
constexpr char kUsage[] =
    "Usage: lmr DRIVE: [/N]    start Lumora, its work files on DRIVE (lmr A:)\n"
    "       lmr --help | --version\n"
    "\n"
    "Lumora is a mouse-driven picture viewer and editor made for a 640 x 400,\n"
    "16-colour screen. With a display it opens a window; with LMR_SCRIPT (or no\n"
    "display) it runs on the headless machine, driven by a script.\n"
    "\n"
    "The command tail is the program's own and goes to it unchanged: the work\n"
    "drive's letter and a colon, then /N for the alternative palette (no palette\n"
    "previews, no screen saver). The program answers any other tail in Japanese.\n"
    "\n"
    "Drives are host directories:\n"
    "  LMR_DRIVE_A ... LMR_DRIVE_Z  the directory of that drive letter; a letter\n"
    "                   with no variable does not exist. With none set, A: is\n"
    "                   the work drive under the cache directory and C: the\n"
    "                   current directory.\n";

// This text is a printf format. Its one conversion is the %d of the picture width, filled from
// kWidthLimit, so a literal percent sign added here must be doubled and a further conversion needs
// a further argument in AnswerHostOption.
constexpr char kSettings[] =
    "Other settings:\n"
    "  LMR_VIDEO        sdl (a window) or headless\n"
    "  LMR_SCRIPT       script for the headless machine, a file or - (standard input)\n"
    "  LMR_PRINTER      file that receives the bytes sent to the printer (appended);\n"
    "                   without it no printer is connected and Color Print says\n"
    "                   \"Printer is not Ready\". lmr_printview JOB makes PNG\n"
    "                   pictures of what was printed\n"
    "  LMR_PRINTS       in the window, a folder that gets each printed copy as a\n"
    "                   PNG too (print0001-1.png, ...); lumora and ./build.sh run\n"
    "                   print into ~/.local/share/lumora/printer.prn and put the\n"
    "                   pictures in \"Lumora prints\" in the pictures folder\n"
    "  LMR_SCALE        the window's whole factor, 1 to 16 (2 by default, never\n"
    "                   more than fits the desktop)\n"
    "  LMR_SCREENSHOTS  directory for the window's screenshots (F12); by default\n"
    "                   the current directory\n"
    "\n"
    "Pictures: Open reads BMP (.BMP), TIFF (.TIF, uncompressed), JPEG (.JPG,\n"
    ".JIF, baseline or progressive) and ZPX (.ZPX, Lumora's own); Save writes\n"
    "ZPX only.\n"
    "A picture must be less than %d pixels wide. The file dialog shows DOS\n"
    "names (8.3, upper case): type a name in upper case. zpx brings PNG and\n"
    "wider pictures in and takes ZPX out as PNG (zpx --help).\n"
    "\n"
    "In the window: F10 fills the window or keeps whole factors, F11 or\n"
    "Alt+Enter full screen, F12 or Print Screen a screenshot (lmr0001.png, ...).\n"
    "A picture dropped on the window opens as File > Open would open it.\n"
    "\n"
    "The window program also takes, before the tail:\n"
    "  lmr_window --open FILE ... opens FILE as if chosen in File > Open (a\n"
    "                   picture Lumora cannot open as it is is converted by\n"
    "                   zpx import --fit first); more --open files are made\n"
    "                   ready on the same drive\n"
    "  lmr_window --script FILE   plays FILE's script commands before live input\n";

void PrintDrives(std::FILE* out) {
  const DriveMap map = DescribeDriveMap();
  // With no drive set the heading carries "(none set)", yet the loop still runs, since the map can
  // hold default drives.
  std::fprintf(out, "\nDrives now%s:\n", DrivesSet() ? "" : " (none set)");
  // Index 0 is A: and 25 is Z:, so drive 2 prints as "C:". Letters without a directory are
  // skipped.
  for (int drive = 0; drive < 26; ++drive) {
    if (!map.drives[drive].exists) continue;
    std::fprintf(out, "  %c:  %s\n", 'A' + drive, map.drives[drive].hostDir.c_str());
  }
  std::fprintf(out, "\n");
}

}  // namespace

bool AnswerHostOption(int argc, char** argv, std::FILE* out) {
  // argc counts the program's name, so `lmr` alone (1) and `lmr --help A:` (3) both leave here,
  // before argv[1] is read.
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--version") == 0) {
    std::fprintf(out, "Lumora for Linux %s\n", LMR_VERSION);
    return true;
  }
  if (std::strcmp(argv[1], "--help") != 0) return false;
  std::fputs(kUsage, out);
  PrintDrives(out);
  std::fprintf(out, kSettings, kWidthLimit);
  return true;
}

}  // namespace lmr
