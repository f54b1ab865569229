/*
 * Reads and writes ZPX files, and writes PNG files from bytes encoded in memory. Both writers fill
 * a spare file beside the target and commit it only after all the bytes were accepted. ReadZpx
 * takes a header of any number of fields and checks the file's length before each part it uses,
 * whereas WriteZpx lays down a fixed header of three.
 */
#include "tools/zpx/picture_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/host/durable_file.h"
#include "tools/zpx/library_pictures.h"

namespace lmr::zpx {
namespace {

// Reads errno as it stands, so it belongs straight after the call that failed.
std::string Reason() { return std::strerror(errno); }

// The file appears whole under its name or not at all; a refusal leaves
// an older file of that name as it was.
bool Commit(SpareBeside& spare, const std::string& path, std::string& error) {
  if (spare.Commit()) return true;
  error = "cannot write " + path + ": " + Reason();
  return false;
}

// High byte first: 0x03 0xE7 gives 3 * 256 + 231 = 999.
uint16_t Be16(const unsigned char* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

}  // namespace

std::string FileStart(const std::string& path, size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string start(count, '\0');
  in.read(start.data(), static_cast<std::streamsize>(count));
  // A short file gives fewer bytes than asked for, and one that cannot be opened gives none.
  start.resize(static_cast<size_t>(in.gcount()));
  return start;
}

bool WritePng(const std::string& path, const RgbPicture& picture, std::string& error) {
  std::string bytes;
  if (!EncodePng(picture, bytes, error)) {
    error = "cannot write " + path + ": " + error;
    return false;
  }
  SpareBeside spare(path);
  if (spare.file() == nullptr ||
      std::fwrite(bytes.data(), 1, bytes.size(), spare.file()) != bytes.size()) {
    error = "cannot write " + path + ": " + Reason();
    return false;
  }
  return Commit(spare, path, error);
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
  // Five bytes, then 8 for each field: three fields put the rows at byte 29.
  const size_t start = 5 + 8 * fields;
  if (bytes.size() < start) {
    error = path + ": damaged ZPX file (the header ends early)";
    return false;
  }
  int width = 0, height = 0;
  for (size_t i = 0; i < fields; ++i) {
    const unsigned char* field = data + 5 + 8 * i;
    // A field is a letter, a two-byte value and five bytes not looked at here. Other letters are
    // passed over, and a repeated X or Y overrides the earlier one.
    if (field[0] == 'X') width = Be16(field + 1);
    if (field[0] == 'Y') height = Be16(field + 1);
  }
  if (width == 0 || height == 0) {
    error = path + ": damaged ZPX file (no width or height)";
    return false;
  }
  // Two bytes a pixel, multiplied as size_t because 65535 x 65535 would overflow an int.
  const size_t length = static_cast<size_t>(2) * width * height;
  // The subtraction cannot wrap, since the header was found to fit above. Bytes after the last row
  // are ignored.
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
  SpareBeside spare(path);
  if (spare.file() == nullptr) {
    error = "cannot write " + path + ": " + Reason();
    return false;
  }
  // 5 + 3 * 8 bytes, with the fields X, Y and A at 5, 13 and 21. Bytes not set below stay spaces.
  unsigned char header[29];
  std::memset(header, ' ', sizeof header);
  std::memcpy(header, "ZPX \x03X", 6);
  // Only the low 16 bits are kept, so width and height must not exceed 65535.
  header[6] = static_cast<unsigned char>(picture.width >> 8);
  header[7] = static_cast<unsigned char>(picture.width);
  header[13] = 'Y';
  header[14] = static_cast<unsigned char>(picture.height >> 8);
  header[15] = static_cast<unsigned char>(picture.height);
  header[21] = 'A';
  header[22] = 0;
  // The pairs must hold 2 * width * height bytes; with fewer, ReadZpx would refuse the file.
  const bool written = std::fwrite(header, 1, sizeof header, spare.file()) == sizeof header &&
                       std::fwrite(picture.pairs.data(), 1, picture.pairs.size(), spare.file()) ==
                           picture.pairs.size();
  if (!written) {
    error = "cannot write " + path + ": " + Reason();
    return false;
  }
  return Commit(spare, path, error);
}

}  // namespace lmr::zpx
