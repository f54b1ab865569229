// Cost of reading a JPEG into the work image, in the process: the header,
// the entropy decoding, the transform and the placement, and the writes of
// the incoming file, without a process start or a redraw. The file is the
// one LMR_BENCH_JPEG names (bench/jpeg_bench.sh makes the photograph).
//   LMR_BENCH_JPEG=PHOTO.JPG build/bench/jpeg_decode_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_host.h"
#include "files/jpeg/jpeg.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_threads.h"
#include "tests/support/fake_machine.h"
#include "ui/state.h"

namespace lmr {
namespace {

// Where the decoder's thread may run, as lmr's own machines answer it: the
// figures run on one core, as the program would there.
class HostCoresMachine : public test::FakeMachine {
 public:
  bool HasAnotherCore() override { return AnotherCoreThanThis(); }
  void KeepApart(std::thread& helper) override { KeepOffThisCore(helper); }
};

void ReadPhotograph(benchmark::State& state) {
  const char* photo = std::getenv("LMR_BENCH_JPEG");
  if (photo == nullptr || !std::filesystem::is_regular_file(photo)) {
    state.SkipWithError("set LMR_BENCH_JPEG to a JPEG file");
    return;
  }
  const std::filesystem::path file = std::filesystem::absolute(photo);
  const std::filesystem::path work = bench::MakeBenchDirectory("lmr-jpeg-bench-");
  DriveMap map;
  map.drives[0] = {true, work.string()};
  map.drives[2] = {true, file.parent_path().string()};
  bench::NoKeys keys;
  HostDos dos(map, keys);
  HostCoresMachine machine;
  State s;
  s.machine = &machine;
  s.dos = &dos;
  const std::string name = "C:" + file.filename().string();
  std::strncpy(s.image.chosenFileName, name.c_str(), sizeof s.image.chosenFileName - 1);
  for (auto _ : state) {
    if (Refused(ReadJpeg(s))) state.SkipWithError("the file was refused");
  }
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
}
BENCHMARK(ReadPhotograph)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lmr

BENCHMARK_MAIN();
