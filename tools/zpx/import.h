// Bringing a picture into Lumora: the library form of `zpx import`, for
// the tool and for callers that bring a picture in themselves.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "tools/zpx/pixels.h"

namespace lmr::zpx {

// Makes the ZPX file `outZpx` of the picture `in`, of any kind this
// system's libvips decodes, or a ZPX file. A BMP, TIFF or JPEG that
// Lumora's own readers open (less than 1000 pixels wide), stored upright
// and without a colour profile, is read by them, exactly as File > Open
// reads it; any other picture comes through libvips (see
// library_pictures.h). A picture 1000 pixels wide or more is refused
// unless `fit`, which scales it down to 999 wide. False, with the reason
// in `error` (the file's name first), when the picture is refused or the
// file cannot be written; `outZpx` is then as it was. Safe to call from
// several threads at once.
bool ImportPicture(const std::string& in, const std::string& outZpx, bool fit, std::string& error);

// Whether Lumora's own reader of the file's kind (BMP, TIFF, JPEG, ZPX)
// opens it as it is, as File > Open would: not a picture 1000 or more
// pixels wide, nor one of a kind or form the readers refuse. `kind` is
// KindOf's name for it.
bool ProgramOpens(const std::string& in, std::string& kind);

// The same into memory, for callers that write the pairs themselves.
bool ImportPairs(const std::string& in, bool fit, PairPicture& picture, std::string& error);

// The 8.3 name a picture gets, as DOS shows names well: the host name's
// stem in upper case, spaces and full stops dropped, a character DOS
// refuses as "_", cut to 8, and ".ZPX"; when `taken` says that name is
// taken (it is asked upper-case names), NAME~N.ZPX with the lowest N it
// does not refuse. A stem that leaves nothing is "PICTURE"; a DOS device
// name (CON, PRN, ...) gets a "_".
std::string DosName(const std::string& in, const std::function<bool(const std::string&)>& taken);

// The files in `dir` by their names in upper case, as DOS compares them.
std::map<std::string, std::string> FilesByDosName(const std::string& dir);

// DosName with every name of the files in `dir` taken, whatever their case.
std::string FreeDosName(const std::string& in, const std::string& dir);

// True for a name that ends in ".ZPX", in any case.
bool EndsInZpx(const std::string& name);

}  // namespace lmr::zpx
