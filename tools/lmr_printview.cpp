// lmr_printview: what the printer was sent, as pictures. Reads a captured
// print job (the file LMR_PRINTER names) and writes one RGB PNG per copy,
// in the raster's orientation: 640 x 480 for landscape, 480 x 640 for
// portrait. Each plane's bytes are turned back into colour values by
// inverting its ink table; the blue, green and red values are then the
// pixel's colour, as the printer's conversion made them.
//
//   lmr_printview JOB [PREFIX]   writes PREFIX-1.png, PREFIX-2.png, ...
//
// PREFIX defaults to JOB without its extension. A file holding several
// jobs one after another (LMR_PRINTER is appended to) gives every copy of
// each in turn. Exit status 0 when every copy was written, 1 when the file
// cannot be read, holds no job, or ends inside a copy (the copies before it
// are written), 2 for a wrong command line.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/lmr_printview/print_job.h"

namespace {

using lmr::printview::Bytes;
using lmr::printview::Raster;

constexpr char kUsage[] =
    "Usage: lmr_printview JOB [PREFIX]\n"
    "       lmr_printview --help | --version\n"
    "\n"
    "Writes each copy of the print job JOB, the bytes Lumora sent to the printer\n"
    "(the file LMR_PRINTER names), as the RGB picture PREFIX-1.png, PREFIX-2.png,\n"
    "... in the raster's orientation: 640 x 480 landscape, 480 x 640 portrait.\n"
    "PREFIX is JOB without its extension unless given. Each pixel shows the colour\n"
    "the printer was asked for; where the picture does not reach, white paper.\n"
    "\n"
    "Exit status: 0 every copy written; 1 JOB cannot be read, holds no job or ends\n"
    "inside a copy (the whole copies before it are written); 2 a wrong command.\n";

bool ReadAll(const char* path, Bytes& out) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
    out.insert(out.end(), chunk, chunk + n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

std::string DefaultPrefix(const std::string& job) {
  const size_t slash = job.find_last_of('/');
  const size_t dot = job.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    return job;
  return job.substr(0, dot);
}

// Writes the copy at `at` as PREFIX-N.png and moves `at` past it; false,
// told on standard error, when it is no copy or cannot be written.
bool WriteCopy(const char* path, const Bytes& job, const std::string& prefix, int copy,
               size_t& at) {
  Raster r;
  if (!lmr::printview::ReadHeader(job.data() + at, job.size() - at, r)) {
    std::fprintf(stderr, "lmr_printview: %s: no print header at byte %zu (copy %d)\n", path, at,
                 copy);
    return false;
  }
  if (job.size() - at < r.CopySize()) {
    std::fprintf(stderr, "lmr_printview: %s: the job ends inside copy %d\n", path, copy);
    return false;
  }
  const std::string out = prefix + "-" + std::to_string(copy) + ".png";
  if (!lmr::printview::WriteRgbPng(out, lmr::printview::Picture(job.data() + at + r.headerSize, r),
                                   r.width, r.height)) {
    std::fprintf(stderr, "lmr_printview: cannot write %s\n", out.c_str());
    return false;
  }
  std::printf("%s: %s, %d x %d\n", out.c_str(), r.width > r.height ? "landscape" : "portrait",
              r.width, r.height);
  at += r.CopySize();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("Lumora for Linux %s\n", LMR_VERSION);
    return 0;
  }
  if (argc < 2 || argc > 3 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* path = argv[1];
  const std::string prefix = argc == 3 ? argv[2] : DefaultPrefix(path);
  Bytes job;
  if (!ReadAll(path, job)) {
    std::fprintf(stderr, "lmr_printview: cannot read %s\n", path);
    return 1;
  }
  int copy = 0;
  for (size_t at = 0; at < job.size();)
    if (!WriteCopy(path, job, prefix, ++copy, at)) return 1;
  if (copy == 0) {
    std::fprintf(stderr, "lmr_printview: %s holds no print job\n", path);
    return 1;
  }
  return 0;
}
