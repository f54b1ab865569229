// Cost of showing the work image: a full redraw of a 999 x 999 picture in
// "B/W Minute" and "16 Color", the colour table build, and one right-arrow
// scroll. The work image is a real file on a host directory mapped as A:,
// so each figure includes the DOS reads a user's run pays. Google
// Benchmark reports each figure per call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_host.h"
#include "files/work_image.h"
#include "platform/host/host_dos.h"
#include "tests/support/fake_machine.h"
#include "ui/state.h"
#include "view/palette16.h"
#include "view/render.h"
#include "view/view.h"

namespace lmr {
namespace {

constexpr uint16_t kSide = 999;

// A work drive of its own in the temporary directory, gone at exit.
class Bench {
 public:
  Bench() : dir_(bench::MakeBenchDirectory("lmr-render-bench-")), dos_(MapA(dir_), keys_) {
    s.machine = &machine_;
    s.dos = &dos_;
    WritePicture();
    s.appFlags = kPictureLoaded;
  }
  ~Bench() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  State s;

 private:
  static DriveMap MapA(const std::filesystem::path& dir) {
    DriveMap map;
    map.drives[0] = {true, dir.string()};
    return map;
  }
  // Colour gradients with some texture, so both modes see many cells.
  void WritePicture() {
    const int handle = dos_.Create(s.workFiles[kBoxImage]);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const YcColour c =
            EncodeRgb(static_cast<uint8_t>(x * 255 / kSide), static_cast<uint8_t>((x ^ y) & 0xFF),
                      static_cast<uint8_t>(y * 255 / kSide));
        s.rowBuffer[2 * x] = c.y;
        s.rowBuffer[2 * x + 1] = static_cast<uint8_t>(ColumnC(c, x));
      }
      dos_.Write(handle, s.rowBuffer, 2 * kSide);
    }
    dos_.Close(handle);
    s.image.width = kSide;
    s.image.height = kSide;
    s.image.rowLength = 2 * kSide;
  }

  std::filesystem::path dir_;
  bench::NoKeys keys_;
  HostDos dos_;
  test::FakeMachine machine_;
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

void Use(State& s, uint8_t mode) {
  s.displayMode = mode;
  s.view.zoom = 12;
  s.view.originColumn = 0;
  s.view.originRow = 0;
}

void FullRedrawBw(benchmark::State& state) {
  State& s = Shared().s;
  Use(s, 0);
  for (auto _ : state) FullRedraw(s);
}
BENCHMARK(FullRedrawBw)->Unit(benchmark::kMillisecond);

// The table is built by the first call, outside the timing.
void FullRedrawColour(benchmark::State& state) {
  State& s = Shared().s;
  Use(s, 1);
  s.colour.built = false;
  FullRedraw(s);
  for (auto _ : state) FullRedraw(s);
}
BENCHMARK(FullRedrawColour)->Unit(benchmark::kMillisecond);

void FullRedrawAtQuarter(benchmark::State& state) {
  State& s = Shared().s;
  Use(s, static_cast<uint8_t>(state.range(0)));
  s.view.zoom = 48;
  FullRedraw(s);
  for (auto _ : state) FullRedraw(s);
}
BENCHMARK(FullRedrawAtQuarter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ColourTableBuild(benchmark::State& state) {
  State& s = Shared().s;
  Use(s, 1);
  for (auto _ : state) {
    s.colour.built = false;
    PrepareColourTable(s);
  }
}
BENCHMARK(ColourTableBuild)->Unit(benchmark::kMillisecond);

// From the left edge every press moves the planes and renders one strip.
void ArrowScrollRight(benchmark::State& state) {
  State& s = Shared().s;
  Use(s, static_cast<uint8_t>(state.range(0)));
  FullRedraw(s);
  for (auto _ : state) {
    s.view.originColumn = 0;
    ScrollRight(s);
  }
}
BENCHMARK(ArrowScrollRight)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lmr

BENCHMARK_MAIN();
