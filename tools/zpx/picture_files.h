// The files zpx reads and writes: PNG through libpng, ZPX as the program
// writes it. A file written appears whole under its name or not at all.
#pragma once
#include <string>

#include "tools/zpx/pixels.h"

namespace lmr::zpx {

// Any PNG: palette, grey, 16-bit and interlaced pictures become 8-bit
// R, G, B; transparency is laid over white. False with the reason in
// `error` for a file that is not a whole, sound PNG.
bool ReadPng(const std::string& path, RgbPicture& picture, std::string& error);
bool WritePng(const std::string& path, const RgbPicture& picture, std::string& error);

// As the program reads ZPX: the first two bytes of the magic, any fields,
// the last X and Y; unlike the program, a file whose rows end early is
// refused rather than filled with repeats.
bool ReadZpx(const std::string& path, PairPicture& picture, std::string& error);
// The 29-byte header the program writes, then the rows.
bool WriteZpx(const std::string& path, const PairPicture& picture, std::string& error);

// The first bytes of a file, for telling its kind; empty when unreadable.
std::string FileStart(const std::string& path, size_t count);

// The width a BMP's header or a JPEG's frame gives, for telling the user;
// 0 when the file does not say (or is of another kind).
int StatedWidth(const std::string& path);

}  // namespace lmr::zpx
