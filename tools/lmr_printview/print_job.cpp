/*
 * Gathers the bytes of a print job and writes its copies as PNG files. Sent adds one byte at a
 * time until ReadHeader accepts the header, then waits for the size that header gives and hands
 * over to CopyDone, which picks the name and writes through WriteRgbPng. Bytes that cannot begin a
 * copy set a lost state, which drops what follows until JobOver.
 */
#include "tools/lmr_printview/print_job.h"

#include <png.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "platform/host/durable_file.h"
#include "print/printer.h"

namespace lmr::printview {
namespace {

// Whether the bytes gathered may yet begin a copy: the magic so far, the
// header not yet whole.
bool MayBeHeader(const Bytes& b) {
  static constexpr char kMagic[] = "ZPX ";
  for (size_t i = 0; i < b.size() && i < 4; ++i)
    if (b[i] != static_cast<uint8_t>(kMagic[i])) return false;
  // Two fields make a header of 5 + 16 = 21 bytes, so 20 bytes may still grow into one; 21 that
  // ReadHeader turned down cannot.
  return b.size() < 5 || b.size() < 5 + 8 * size_t{b[4]};
}

}  // namespace

// libpng reports errors by longjmp; nothing here needs unwinding. The
// picture is put in place whole, as a save is.
bool WriteRgbPng(const std::string& path, const Bytes& rgb, int width, int height) {
  SpareBeside spare(path);
  std::FILE* f = spare.file();
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  // An error in a later libpng call jumps back here with a nonzero value, so this branch cleans up
  // for those failures too.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgb.data() + static_cast<size_t>(y) * 3 * width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return spare.Commit();
}

void CopyPictures::Sent(uint8_t byte) {
  if (lost_) return;
  copy_.push_back(byte);
  if (known_) {
    // Equality is enough, since the copy grows by one byte per call.
    if (copy_.size() == raster_.CopySize()) CopyDone();
    return;
  }
  known_ = ReadHeader(copy_.data(), copy_.size(), raster_);
  if (!known_ && !MayBeHeader(copy_)) {
    lost_ = true;
    copy_.clear();
  }
}

void CopyPictures::CopyDone() {
  // The job number is sought at the first copy alone, so later copies share its prefix.
  if (copies_ == 0) {
    struct stat info {};
    for (int job = 1; job <= 9999; ++job) {
      char name[32];
      std::snprintf(name, sizeof name, "/print%04d", job);
      prefix_ = dir_ + name;
      if (stat((prefix_ + "-1.png").c_str(), &info) != 0) break;
    }
  }
  ++copies_;
  const std::string out = prefix_ + "-" + std::to_string(copies_) + ".png";
  if (!WriteRgbPng(out, Picture(copy_.data() + raster_.headerSize, raster_), raster_.width,
                   raster_.height))
    std::fprintf(stderr, "lmr: cannot write the printed picture %s\n", out.c_str());
  copy_.clear();
  known_ = false;
}

void CopyPictures::JobOver() {
  copies_ = 0;
  copy_.clear();
  known_ = false;
  lost_ = false;
}

}  // namespace lmr::printview
