// The program's own picture readers run from the tool: the file is read
// exactly as File > Open reads it, into a work image on a work drive of
// the tool's own (a HostDos on a temporary directory, gone afterwards).
#pragma once
#include <string>

#include "tools/zpx/pixels.h"

namespace lmr::zpx {

enum class ReaderKind { kBmp, kTiff, kJpeg, kZpx };

// The work image the reader made of the file, or false with what the
// program would have said in `error` (its message box, in words of our
// own), for a refusal.
bool ReadWithProgram(const std::string& path, ReaderKind kind, PairPicture& picture,
                     std::string& error);

}  // namespace lmr::zpx
