// Pictures 1000 pixels wide or more in the formats Lumora opens, which its
// readers refuse (their row buffers end at 999): for --fit they are decoded
// here to R, G, B instead, JPEG by libjpeg-turbo, TIFF by libtiff, BMP by a
// reader of the tool's own for the kinds Lumora's reader takes. Narrower
// pictures never come here: they go through Lumora's readers.
#pragma once
#include <string>

#include "tools/zpx/pixels.h"

namespace lmr::zpx {

enum class WideKind { kBmp, kTiff, kJpeg };

// The width the file's header gives as its decoder reads it; 0, with the
// decoder's reason in `error`, when it cannot read the header (or, for a
// BMP, the file is of a kind Lumora's reader refuses: 1 bit, 16 or 32
// bits, compressed).
int HeaderWidth(const std::string& path, WideKind kind, std::string& error);

// The whole picture as 8-bit R, G, B (a TIFF's transparency laid over
// white, a BMP's palette expanded); false with the reason in `error` for a
// file its decoder finds damaged or cannot turn into R, G, B.
bool DecodeWide(const std::string& path, WideKind kind, RgbPicture& picture, std::string& error);

}  // namespace lmr::zpx
