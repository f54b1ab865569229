/*
 * Appends latched bytes to a file that stands for the printer; a null file_ means no printer
 * throughout. Data sets the byte and Strobe sends it, marking a job that InputRead later ends.
 */
#include "platform/host/printer_port.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lmr {

PrinterPort::PrinterPort(const char* path) {
  if (path == nullptr || *path == '\0') return;
  file_ = std::fopen(path, "ab");
  if (file_ == nullptr)
    std::fprintf(stderr, "lmr: printer file %s: %s; no printer is connected\n", path,
                 std::strerror(errno));
}

PrinterPort PrinterPort::FromEnvironment() { return PrinterPort(std::getenv("LMR_PRINTER")); }

PrinterPort::~PrinterPort() {
  if (file_ != nullptr) std::fclose(file_);
}

void PrinterPort::Strobe() {
  if (file_ == nullptr) return;
  std::fputc(latch_, file_);
  sending_ = true;
  if (tap_ != nullptr) tap_->Sent(latch_);
}

void PrinterPort::TellNoPrinter() {
  // Keeps repeated Ready calls from printing the hint again until InputRead clears the flag.
  told_ = true;
  std::fprintf(stderr,
               "lmr: no printer is connected: set LMR_PRINTER to a file that receives what is "
               "printed (lmr_printview makes pictures of it; in the window LMR_PRINTS names a "
               "folder that gets each copy as a picture)\n");
}

void PrinterPort::Flush() {
  if (file_ != nullptr) std::fflush(file_);
}

}  // namespace lmr
