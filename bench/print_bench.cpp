// Cost of a print job as a user's run pays it: two landscape copies of a
// 999 x 999 picture from the default area, read from the work image on a
// host directory mapped as A:, converted and strobed byte by byte through
// the printer port into a host file, as LMR_PRINTER has it, flushed at the
// end. Each run starts a new file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>

#include "bench/bench_host.h"
#include "platform/host/printer_port.h"
#include "print/print_dialogs.h"
#include "print/printer.h"
#include "ui/dialog.h"

namespace lmr {
namespace {

// The bench's machine with the host layer's printer port in place of the
// fake's queue.
class FilePrinterMachine : public test::FakeMachine {
 public:
  bool PrinterReady() override { return port->Ready(); }
  void PrinterData(uint8_t byte) override { port->Data(byte); }
  void PrinterStrobe() override { port->Strobe(); }
  std::optional<PrinterPort> port;
};

void TwoLandscapeCopies(benchmark::State& state) {
  static bench::WorkDrive drive("lmr-print-bench-");
  State& s = drive.s;
  FilePrinterMachine machine;
  s.machine = &machine;
  SetPrintDefaults(s);
  s.print.portrait = false;
  s.print.copies = 2;
  const auto job = std::filesystem::temp_directory_path() / "lmr-print-bench.prn";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(job);
    machine.port.emplace(job.c_str());
    OpenDialogFrame(s, 104, 60, 352, 192);
    state.ResumeTiming();
    Print(s);
    machine.port->Flush();
  }
  const uintmax_t size = std::filesystem::file_size(job);
  if (size != 2 * (kPrintHeaderSize + 3u * kRasterLong * kRasterShort))
    state.SkipWithError("the job is not whole");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  machine.port.reset();
  std::filesystem::remove(job);
}
BENCHMARK(TwoLandscapeCopies)->Name("PrintTwoLandscapeCopies999")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lmr

BENCHMARK_MAIN();
