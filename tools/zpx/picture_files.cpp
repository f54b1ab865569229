#include "tools/zpx/picture_files.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/host/durable_file.h"

namespace lmr::zpx {
namespace {

// Far larger than any picture zpx has a use for, small enough to hold.
constexpr long kMaxPixels = 100'000'000;

struct PngTrouble {
  char text[256] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* trouble = static_cast<PngTrouble*>(png_get_error_ptr(png));
  std::snprintf(trouble->text, sizeof trouble->text, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

std::string Reason() { return std::strerror(errno); }

// What a new file gets: the mode of the file it replaces, else what the
// umask leaves of read and write for all.
mode_t TargetMode(const std::string& target) {
  struct stat info {};
  if (stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A file written under a spare name beside its target, then renamed over
// it: the target is the old file or the whole new one, never part of it.
class SpareFile {
 public:
  explicit SpareFile(const std::string& target) : target_(target) {
    std::string pattern = target + ".zpx-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return;
    spare_ = name.data();
    fchmod(fd, TargetMode(target));
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) close(fd);
  }
  ~SpareFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!spare_.empty()) std::remove(spare_.c_str());
  }
  SpareFile(const SpareFile&) = delete;
  SpareFile& operator=(const SpareFile&) = delete;

  std::FILE* file() const { return file_; }
  // Puts the file in the target's place; false, with the reason, when a
  // byte did not reach it or the rename failed (the spare is then gone).
  bool Commit(std::string& error) {
    const bool flushed = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) {
      error = "cannot write " + target_ + ": " + Reason();
      return false;
    }
    if (!DurableReplace(spare_, target_)) {
      error = "cannot write " + target_ + ": " + Reason();
      return false;
    }
    spare_.clear();
    return true;
  }

 private:
  std::string target_;
  std::string spare_;
  std::FILE* file_ = nullptr;
};

// Everything libpng may jump out of lives in the caller, so the jump skips
// no destructor.
struct PngRead {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngTrouble trouble;
  std::vector<png_bytep> rows;
};

bool DecodePng(PngRead& r, RgbPicture& picture, std::vector<uint8_t>& rgba) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_init_io(r.png, r.file);
  png_set_user_limits(r.png, 1 << 20, 1 << 20);
  png_read_info(r.png, r.info);
  const png_uint_32 width = png_get_image_width(r.png, r.info);
  const png_uint_32 height = png_get_image_height(r.png, r.info);
  if (static_cast<long>(width) * static_cast<long>(height) > kMaxPixels)
    png_error(r.png, "picture too large");
  png_set_expand(r.png);  // palette to R, G, B; grey to 8 bits; tRNS to alpha
  png_set_scale_16(r.png);
  png_set_gray_to_rgb(r.png);
  png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  if (png_get_channels(r.png, r.info) != 4 || png_get_bit_depth(r.png, r.info) != 8)
    png_error(r.png, "unexpected pixel layout");
  rgba.resize(static_cast<size_t>(4) * width * height);
  r.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) r.rows[y] = &rgba[static_cast<size_t>(4) * width * y];
  png_read_image(r.png, r.rows.data());
  png_read_end(r.png, nullptr);
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  return true;
}

// Over white, rounded.
uint8_t OverWhite(uint8_t value, uint8_t alpha) {
  return static_cast<uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngTrouble trouble;
  std::vector<png_bytep> rows;
};

bool EncodePng(PngWrite& w, std::FILE* file, const RgbPicture& picture) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, file);
  png_set_IHDR(w.png, w.info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png, w.info);
  w.rows.resize(picture.height);
  for (int y = 0; y < picture.height; ++y)
    w.rows[y] = const_cast<png_bytep>(&picture.pixels[static_cast<size_t>(3) * picture.width * y]);
  png_write_image(w.png, w.rows.data());
  png_write_end(w.png, nullptr);
  return true;
}

uint16_t Be16(const unsigned char* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

}  // namespace

std::string FileStart(const std::string& path, size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string start(count, '\0');
  in.read(start.data(), static_cast<std::streamsize>(count));
  start.resize(static_cast<size_t>(in.gcount()));
  return start;
}

int StatedWidth(const std::string& path) {
  const std::string head = FileStart(path, 1 << 16);
  const auto* b = reinterpret_cast<const unsigned char*>(head.data());
  if (head.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
    const uint32_t header = b[14] | b[15] << 8 | b[16] << 16 | uint32_t(b[17]) << 24;
    if (header == 12) return b[18] | b[19] << 8;
    const int32_t width = static_cast<int32_t>(b[18] | b[19] << 8 | b[20] << 16 | uint32_t(b[21]) << 24);
    return width > 0 ? width : 0;
  }
  if (head.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return 0;
  // The marker walk up to a frame header, which gives the width.
  for (size_t at = 2; at + 9 < head.size();) {
    if (b[at] != 0xFF) return 0;
    const unsigned char marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (frame) return Be16(b + at + 7);
    if (marker == 0xDA || marker == 0xD9) return 0;
    at += 2 + Be16(b + at + 2);
  }
  return 0;
}

bool ReadPng(const std::string& path, RgbPicture& picture, std::string& error) {
  PngRead r;
  r.file = std::fopen(path.c_str(), "rb");
  if (r.file == nullptr) {
    error = "cannot open " + path + ": " + Reason();
    return false;
  }
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.trouble, OnPngError, OnPngWarning);
  if (r.png != nullptr) r.info = png_create_info_struct(r.png);
  std::vector<uint8_t> rgba;
  const bool read = r.info != nullptr && DecodePng(r, picture, rgba);
  png_destroy_read_struct(&r.png, &r.info, nullptr);
  std::fclose(r.file);
  if (!read) {
    error = path + ": a damaged PNG, or none (libpng: " +
            (r.trouble.text[0] ? r.trouble.text : "out of memory") + ")";
    return false;
  }
  picture.pixels.resize(static_cast<size_t>(3) * picture.width * picture.height);
  for (size_t i = 0, o = 0; i < rgba.size(); i += 4, o += 3)
    for (int c = 0; c < 3; ++c) picture.pixels[o + c] = OverWhite(rgba[i + c], rgba[i + 3]);
  return true;
}

bool WritePng(const std::string& path, const RgbPicture& picture, std::string& error) {
  SpareFile spare(path);
  if (spare.file() == nullptr) {
    error = "cannot write " + path + ": " + Reason();
    return false;
  }
  PngWrite w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w.trouble, OnPngError, OnPngWarning);
  if (w.png != nullptr) w.info = png_create_info_struct(w.png);
  const bool encoded = w.info != nullptr && EncodePng(w, spare.file(), picture);
  png_destroy_write_struct(&w.png, &w.info);
  if (!encoded) {
    error = "cannot write " + path + ": " + (w.trouble.text[0] ? w.trouble.text : "no memory");
    return false;
  }
  return spare.Commit(error);
}

bool ReadZpx(const std::string& path, PairPicture& picture, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path + ": " + Reason();
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 5 || data[0] != 'Z' || data[1] != 'P') {
    error = path + ": not a ZPX file";
    return false;
  }
  const size_t fields = data[4];
  const size_t start = 5 + 8 * fields;
  if (bytes.size() < start) {
    error = path + ": damaged ZPX file (the header ends early)";
    return false;
  }
  int width = 0, height = 0;
  for (size_t i = 0; i < fields; ++i) {
    const unsigned char* field = data + 5 + 8 * i;
    if (field[0] == 'X') width = Be16(field + 1);
    if (field[0] == 'Y') height = Be16(field + 1);
  }
  if (width == 0 || height == 0) {
    error = path + ": damaged ZPX file (no width or height)";
    return false;
  }
  const size_t length = static_cast<size_t>(2) * width * height;
  if (bytes.size() - start < length) {
    error = path + ": damaged ZPX file (the rows end early)";
    return false;
  }
  picture.width = width;
  picture.height = height;
  picture.pairs.assign(bytes.begin() + static_cast<long>(start),
                       bytes.begin() + static_cast<long>(start + length));
  return true;
}

bool WriteZpx(const std::string& path, const PairPicture& picture, std::string& error) {
  SpareFile spare(path);
  if (spare.file() == nullptr) {
    error = "cannot write " + path + ": " + Reason();
    return false;
  }
  unsigned char header[29];
  std::memset(header, ' ', sizeof header);
  std::memcpy(header, "ZPX \x03X", 6);
  header[6] = static_cast<unsigned char>(picture.width >> 8);
  header[7] = static_cast<unsigned char>(picture.width);
  header[13] = 'Y';
  header[14] = static_cast<unsigned char>(picture.height >> 8);
  header[15] = static_cast<unsigned char>(picture.height);
  header[21] = 'A';
  header[22] = 0;
  const bool written =
      std::fwrite(header, 1, sizeof header, spare.file()) == sizeof header &&
      std::fwrite(picture.pairs.data(), 1, picture.pairs.size(), spare.file()) ==
          picture.pairs.size();
  if (!written) {
    error = "cannot write " + path + ": " + Reason();
    return false;
  }
  return spare.Commit(error);
}

}  // namespace lmr::zpx
