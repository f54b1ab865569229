/*
 * Decodes JPEG, TIFF and BMP files to 8-bit R, G, B, or only finds their width. Each format has
 * one function of the same signature, picked from kDecoders by kind; a null picture asks for the
 * width alone and returns before any pixels are decoded. libjpeg-turbo reports errors by a jump,
 * libtiff through a text shared by the whole process, and the BMP reader checks sizes itself
 * before it touches a row. Each decoder refuses a picture over kMaxPixels before making room for
 * its pixels.
 */
#include "tools/zpx/wide_pictures.h"

// jpeglib.h wants size_t and FILE declared first.
#include <cstdio>
#include <cstddef>
#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <csetjmp>
#include <fstream>
#include <iterator>

#include "tools/zpx/picture_files.h"

namespace lmr::zpx {
namespace {

// As for PNG: far larger than any photograph, small enough to hold.
constexpr long kMaxPixels = 100'000'000;

// The limit itself passes: 10000 by 10000 is accepted.
bool TooLarge(long width, long height) { return width * height > kMaxPixels; }

// ---- JPEG, by libjpeg-turbo ----------------------------------------------

struct JpegTrouble {
  // Must stay the first member: the handlers get a pointer to the manager and cast it back to the
  // whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, while
// the error's details are still in `info`.
void OnJpegError(j_common_ptr info) {
  auto* trouble = reinterpret_cast<JpegTrouble*>(info->err);
  (*info->err->format_message)(info, trouble->text);
  std::longjmp(trouble->jump, 1);
}

// A warning is a damaged file (libjpeg would fill the rest with grey): the
// first one is kept as the reason, none is printed.
void OnJpegMessage(j_common_ptr info, int level) {
  auto* trouble = reinterpret_cast<JpegTrouble*>(info->err);
  // Negative levels are warnings, the others trace messages. The count goes up for warnings only,
  // and RunJpeg checks it at the end.
  if (level < 0 && info->err->num_warnings++ == 0)
    (*info->err->format_message)(info, trouble->text);
}

// Everything libjpeg may jump out of lives in the caller, so the jump skips
// no destructor.
struct JpegRead {
  std::FILE* file = nullptr;
  // Zeroed, so that jpeg_destroy_decompress finds nothing to free if creation itself fails.
  jpeg_decompress_struct info{};
  JpegTrouble trouble{};
};

// The header only when `picture` is null; else the whole picture.
bool RunJpeg(JpegRead& r, int& width, RgbPicture* picture) {
  if (setjmp(r.trouble.jump)) return false;
  jpeg_create_decompress(&r.info);
  jpeg_stdio_src(&r.info, r.file);
  jpeg_read_header(&r.info, TRUE);
  width = static_cast<int>(r.info.image_width);
  if (picture == nullptr) return true;
  if (TooLarge(r.info.image_width, r.info.image_height)) {
    std::snprintf(r.trouble.text, sizeof r.trouble.text, "picture too large");
    return false;
  }
  // Has to come after the header is read, which sets a default, and before decompression starts,
  // which fixes the choice. Grey pictures come out as three equal channels.
  r.info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&r.info);
  picture->width = static_cast<int>(r.info.output_width);
  picture->height = static_cast<int>(r.info.output_height);
  picture->pixels.resize(static_cast<size_t>(3) * picture->width * picture->height);
  // libjpeg moves output_scanline on as it delivers rows, so the loop has no counter and the
  // target row is worked out anew each time.
  while (r.info.output_scanline < r.info.output_height) {
    const size_t at = static_cast<size_t>(3) * picture->width * r.info.output_scanline;
    JSAMPROW row = &picture->pixels[at];
    jpeg_read_scanlines(&r.info, &row, 1);
  }
  jpeg_finish_decompress(&r.info);
  // A file that decoded with warnings is refused too; the picture is already filled by then, so
  // callers must go by the result.
  return r.trouble.manager.num_warnings == 0;
}

bool Jpeg(const std::string& path, int& width, RgbPicture* picture, std::string& error) {
  JpegRead r;
  r.file = std::fopen(path.c_str(), "rb");
  if (r.file == nullptr) {
    error = "cannot open " + path;
    return false;
  }
  // jpeg_std_error fills in every default handler, so the two replacements must follow it.
  r.info.err = jpeg_std_error(&r.trouble.manager);
  r.trouble.manager.error_exit = OnJpegError;
  r.trouble.manager.emit_message = OnJpegMessage;
  const bool read = RunJpeg(r, width, picture);
  jpeg_destroy_decompress(&r.info);
  std::fclose(r.file);
  if (!read) error = path + ": a damaged JPEG, or one libjpeg-turbo cannot decode (" +
                     r.trouble.text + ")";
  return read;
}

// ---- TIFF, by libtiff ------------------------------------------------------

// libtiff reports through one handler for the whole process: the last
// error is kept here for the message, warnings (unknown tags) are dropped.
char tiffError[256] = "";

// Each call overwrites the text, so the last error stays. Long messages are cut to fit.
void OnTiffError(const char* module, const char* format, va_list args) {
  char text[200];
  std::vsnprintf(text, sizeof text, format, args);
  std::snprintf(tiffError, sizeof tiffError, "%s%s%s", module ? module : "", module ? ": " : "",
                text);
}

class TiffFile {
 public:
  explicit TiffFile(const std::string& path) {
    // The handlers are set and the old text cleared before opening, because TIFFOpen may already
    // report an error, and a reason left from an earlier file must not show up for this one.
    TIFFSetErrorHandler(OnTiffError);
    TIFFSetWarningHandler(nullptr);
    tiffError[0] = '\0';
    tiff_ = TIFFOpen(path.c_str(), "r");
  }
  ~TiffFile() {
    if (tiff_ != nullptr) TIFFClose(tiff_);
  }
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;
  TIFF* get() const { return tiff_; }

 private:
  TIFF* tiff_ = nullptr;
};

std::string TiffTrouble(const std::string& path) {
  return path + ": a damaged TIFF, or one libtiff cannot decode (" +
         (tiffError[0] ? tiffError : "no reason given") + ")";
}

// libtiff's R, G, B, A come premultiplied: over white, the rest is white.
uint8_t OverWhitePremultiplied(uint32_t value, uint32_t alpha) {
  // Premultiplied colour needs only the white share added: 64 at alpha 128 gives 64 + 127 = 191.
  // The cap covers a value larger than its alpha, which would pass 255.
  return static_cast<uint8_t>(std::min<uint32_t>(255, value + 255 - alpha));
}

bool Tiff(const std::string& path, int& width, RgbPicture* picture, std::string& error) {
  const TiffFile file(path);
  uint32_t w = 0, h = 0;
  if (file.get() == nullptr || TIFFGetField(file.get(), TIFFTAG_IMAGEWIDTH, &w) != 1 ||
      TIFFGetField(file.get(), TIFFTAG_IMAGELENGTH, &h) != 1 || w == 0 || h == 0) {
    error = TiffTrouble(path);
    return false;
  }
  // A TIFF width is unsigned, so one beyond the range of int is given as the largest int.
  width = w > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(w);
  if (picture == nullptr) return true;
  char why[1024] = "";
  // TooLarge is tested first and leaves `why` empty, which selects the "too large" text;
  // TIFFRGBAImageOK fills in `why` when it refuses.
  if (TooLarge(w, h) || !TIFFRGBAImageOK(file.get(), why)) {
    error = path + ": a TIFF libtiff cannot decode (" + (why[0] ? why : "picture too large") + ")";
    return false;
  }
  std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
  // Asks for the top row first, where libtiff's plain call starts at the bottom. The final 1 makes
  // it stop at the first error, so a half-decoded picture is refused.
  if (TIFFReadRGBAImageOriented(file.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 1) != 1) {
    error = TiffTrouble(path);
    return false;
  }
  picture->width = static_cast<int>(w);
  picture->height = static_cast<int>(h);
  picture->pixels.resize(static_cast<size_t>(3) * w * h);
  uint8_t* out = picture->pixels.data();
  for (const uint32_t p : raster) {
    const uint32_t a = TIFFGetA(p);
    *out++ = OverWhitePremultiplied(TIFFGetR(p), a);
    *out++ = OverWhitePremultiplied(TIFFGetG(p), a);
    *out++ = OverWhitePremultiplied(TIFFGetB(p), a);
  }
  return true;
}

// ---- BMP, by a reader of the tool's own ---------------------------------------
// The kinds Lumora's reader takes, by its rules: a 12-byte or a 40-byte (and
// later) header, 4, 8 or 24 bits, uncompressed, rows padded to 4 bytes,
// stored bottom row first unless the height is negative, a palette of as
// many entries as fit before the rows (a pixel past them is black).

uint32_t Le16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t Le32(const unsigned char* p) { return Le16(p) | Le16(p + 2) << 16; }

// The offsets count from the start of the file. entrySize is 4 bytes, or 3 after a 12-byte header.
struct BmpShape {
  uint32_t dataOffset = 0, paletteStart = 0;
  long width = 0, height = 0;  // height negative: top row first
  uint32_t bits = 0, compression = 0, entrySize = 4;
};

// Only collects the fields; BmpKnown judges them. It needs 14 + 12 = 26 bytes for the short header
// and 14 + 40 = 54 for the longer ones, so the 64 bytes Bmp passes in are enough.
bool ReadBmpShape(const std::string& bytes, BmpShape& shape) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 26 || b[0] != 'B' || b[1] != 'M') return false;
  shape.dataOffset = Le32(b + 10);
  const uint32_t header = Le32(b + 14);
  shape.paletteStart = 14 + header;
  if (header == 12) {
    shape.width = Le16(b + 18);
    shape.height = Le16(b + 20);
    shape.bits = Le16(b + 24);
    shape.entrySize = 3;
    return true;
  }
  if (header < 40 || bytes.size() < 54) return false;
  shape.width = static_cast<int32_t>(Le32(b + 18));
  // The cast brings back the sign: 0xFFFFFFFE becomes -2, two rows stored top first.
  shape.height = static_cast<int32_t>(Le32(b + 22));
  shape.bits = Le16(b + 28);
  shape.compression = Le32(b + 30);
  return true;
}

// The height limits keep width times height below 2^47 in TooLarge, and a height of 0 must not
// pass because Bmp later takes height - 1.
bool BmpKnown(const BmpShape& s) {
  return (s.bits == 4 || s.bits == 8 || s.bits == 24) && s.compression == 0 && s.width > 0 &&
         s.height != 0 && s.height >= -65535 && s.height <= 65535;
}

std::string WholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Does no bounds checks on the rows: Bmp must have made sure that they lie within `bytes`.
void DecodeBmpRows(const std::string& bytes, const BmpShape& s, RgbPicture& picture) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const uint32_t room =
      s.dataOffset > s.paletteStart ? (s.dataOffset - s.paletteStart) / s.entrySize : 0;
  // With the palette at 54 and the rows at 118, 4-byte entries leave room for 16, all that 4 bits
  // can name.
  const uint32_t entries = std::min(room, 1u << s.bits);
  // Whole bytes first, then up to a multiple of 4: 5 pixels of 24 bits take 15 bytes, stored as
  // 16.
  const size_t stride = ((static_cast<size_t>(s.width) * s.bits + 7) / 8 + 3) & ~size_t{3};
  for (long y = 0; y < picture.height; ++y) {
    // In a bottom-up file of 3 rows, output row 0 is stored row 2.
    const long stored = s.height > 0 ? picture.height - 1 - y : y;
    const unsigned char* row = b + s.dataOffset + stride * stored;
    uint8_t* out = &picture.pixels[static_cast<size_t>(3) * picture.width * y];
    for (long x = 0; x < picture.width; ++x, out += 3) {
      if (s.bits == 24) {
        // BMP stores blue, green, red; palette entries below have the same order.
        out[0] = row[3 * x + 2], out[1] = row[3 * x + 1], out[2] = row[3 * x];
        continue;
      }
      // At 4 bits the high half of a byte is the left pixel, at an even x.
      const uint32_t index = s.bits == 8 ? row[x] : (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
      if (index >= entries) {
        out[0] = out[1] = out[2] = 0;
        continue;
      }
      const unsigned char* e = b + s.paletteStart + s.entrySize * index;
      out[0] = e[2], out[1] = e[1], out[2] = e[0];
    }
  }
}

bool Bmp(const std::string& path, int& width, RgbPicture* picture, std::string& error) {
  // The header first, so that asking for the width reads little.
  const std::string head = FileStart(path, 64);
  BmpShape s;
  if (!ReadBmpShape(head, s) || !BmpKnown(s)) {
    error = path + ": not a BMP of 4, 8 or 24 bits, uncompressed";
    return false;
  }
  width = static_cast<int>(s.width);
  if (picture == nullptr) return true;
  const long height = s.height < 0 ? -s.height : s.height;
  const std::string bytes = WholeFile(path);
  const size_t stride = ((static_cast<size_t>(s.width) * s.bits + 7) / 8 + 3) & ~size_t{3};
  // The last row counts without its padding, so a file that ends right after its last pixel is
  // accepted: 5 pixels of 8 bits in 2 rows need 8 + 5 = 13 bytes.
  const size_t used = (static_cast<size_t>(s.width) * s.bits + 7) / 8;
  const bool indexed = s.bits != 24;
  // An indexed picture needs at least one palette entry before its rows, and rows that start
  // within the file, so that each entry DecodeBmpRows looks up is inside `bytes`.
  const bool palette = !indexed || (s.dataOffset >= s.paletteStart + s.entrySize &&
                                    s.dataOffset <= bytes.size());
  if (TooLarge(s.width, height) || !palette ||
      s.dataOffset + stride * (height - 1) + used > bytes.size()) {
    error = path + ": a damaged BMP (its rows end early)";
    return false;
  }
  picture->width = width;
  picture->height = static_cast<int>(height);
  picture->pixels.resize(static_cast<size_t>(3) * width * height);
  DecodeBmpRows(bytes, s, *picture);
  return true;
}

using Decoder = bool (*)(const std::string&, int&, RgbPicture*, std::string&);
// Indexed by the number of a WideKind, so the order must agree with that enum.
constexpr Decoder kDecoders[] = {Bmp, Tiff, Jpeg};

}  // namespace

// 0 means failure, with the reason in `error`. A width does not promise that the picture decodes,
// since the rows are not looked at.
int HeaderWidth(const std::string& path, WideKind kind, std::string& error) {
  int width = 0;
  return kDecoders[static_cast<int>(kind)](path, width, nullptr, error) ? width : 0;
}

// The local width only satisfies the shared signature; the picture carries its own. After false,
// its contents are not to be used.
bool DecodeWide(const std::string& path, WideKind kind, RgbPicture& picture, std::string& error) {
  int width = 0;
  return kDecoders[static_cast<int>(kind)](path, width, &picture, error);
}

}  // namespace lmr::zpx
