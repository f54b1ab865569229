// Pictures of every kind this system's libvips decodes (JPEG of any
// colour model, PNG, WebP, HEIC and AVIF, GIF, TIFF, BMP through
// ImageMagick, ...), as the 8-bit R, G, B the tool encodes: upright by the
// EXIF orientation, an embedded colour profile converted to sRGB (a CMYK
// picture without one through libvips' own CMYK profile), transparency
// laid over white, 16-bit samples scaled to 8 with rounding.
#pragma once
#include <string>

#include "tools/zpx/pixels.h"

namespace lmr::zpx {

// What a file is by its first bytes, for telling the user: "JPEG", "PNG",
// "HEIC", ...; empty for none zpx knows by sight.
std::string KindOf(const std::string& start);

struct PictureHeader {
  int width = 0;  // as it comes out: upright
  int height = 0;
  bool upright = true;   // stored the right way up
  bool profile = false;  // carries an embedded colour profile
};

// The header alone. False, with the reason in words naming `kind`, for a
// file libvips has no decoder for or cannot read the header of.
bool ReadHeader(const std::string& path, const std::string& kind, PictureHeader& header,
                std::string& error);

// The whole picture whose header ReadHeader gave. With `fitWidth` above 0 a wider one comes out
// that wide (the area average of FitWidth); a JPEG is first decoded at 1/2, 1/4 or 1/8 scale by
// libjpeg's scaled transform, the smallest that stays at least `fitWidth` wide, as vipsthumbnail
// shrinks on load.
bool LoadPicture(const std::string& path, const std::string& kind, const PictureHeader& header,
                 int fitWidth, RgbPicture& picture, std::string& error);

// An 8-bit R, G, B PNG of the picture, as bytes.
bool EncodePng(const RgbPicture& picture, std::string& bytes, std::string& error);

}  // namespace lmr::zpx
