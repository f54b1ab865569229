// The files zpx writes, PNG and ZPX, and ZPX as the program reads it. A
// file written appears whole under its name or not at all.
#pragma once
#include <string>

#include "tools/zpx/pixels.h"

namespace lmr::zpx {

bool WritePng(const std::string& path, const RgbPicture& picture, std::string& error);

// As the program reads ZPX: the first two bytes of the magic, any fields,
// the last X and Y; unlike the program, a file whose rows end early is
// refused rather than filled with repeats.
bool ReadZpx(const std::string& path, PairPicture& picture, std::string& error);
// The 29-byte header the program writes, then the rows.
bool WriteZpx(const std::string& path, const PairPicture& picture, std::string& error);

// The first bytes of a file, for telling its kind; empty when unreadable.
std::string FileStart(const std::string& path, size_t count);

}  // namespace lmr::zpx
