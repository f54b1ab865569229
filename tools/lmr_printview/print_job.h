// What the printer was sent, as pictures: the copies of a captured job, each
// turned back into colour by inverting the ink tables. lmr_printview reads
// a whole capture so; the window writes each copy as the program sends it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/printer_port.h"

namespace lmr::printview {

using Bytes = std::vector<uint8_t>;

struct Raster {
  int width = 0;
  int height = 0;
  size_t headerSize = 0;
  // The header and the three planes.
  size_t CopySize() const { return headerSize + 3 * static_cast<size_t>(width) * height; }
};

// The header at the start of `bytes`: its tagged fields, the "A" field
// telling the direction. False when there is none, not all of it is there
// yet, or it names no direction.
bool ReadHeader(const uint8_t* bytes, size_t size, Raster& r);

// The copy's three planes (from just past its header) as RGB rows.
Bytes Picture(const uint8_t* planes, const Raster& r);

bool WriteRgbPng(const std::string& path, const Bytes& rgb, int width, int height);

// The bytes a printer port sends, gathered: each copy, once whole, becomes
// PREFIX-N.png in `dir`, N its number within the job, PREFIX "print" and
// the first job number of four digits whose first picture is not there.
class CopyPictures : public PrintTap {
 public:
  explicit CopyPictures(std::string dir) : dir_(std::move(dir)) {}
  void Sent(uint8_t byte) override;
  // The job has ended (the program reads input again): the next copy
  // starts another.
  void JobOver() override;

 private:
  void CopyDone();
  std::string dir_;
  Bytes copy_;
  Raster raster_;
  bool known_ = false;  // the copy's header has been read
  bool lost_ = false;   // what was sent is no copy: dropped until the job ends
  int copies_ = 0;      // in this job
  std::string prefix_;
};

}  // namespace lmr::printview
