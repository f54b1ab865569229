// Cost of showing the work image: a full redraw of a 999 x 999 picture in
// "B/W Minute" and "16 Color" at every zoom, the colour table build, and
// one right-arrow scroll at 1:1. The work image is a real file on a host directory mapped as A:,
// so each figure includes the DOS reads a user's run pays. Google
// Benchmark reports each figure per call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_host.h"
#include "files/work_image.h"
#include "ui/state.h"
#include "view/palette16.h"
#include "view/render.h"
#include "view/view.h"

namespace lmr {
namespace {

bench::WorkDrive& Shared() {
  static bench::WorkDrive drive("lmr-render-bench-");
  return drive;
}

void Use(State& s, uint8_t mode) {
  s.displayMode = mode;
  s.view.zoom = 12;
  s.view.originColumn = 0;
  s.view.originRow = 0;
}

// Both display modes at every zoom, each factor in twelfths of a pixel
// (3 is 4:1, 48 is 1:4). A colour table is built by the first call,
// outside the timing.
void FullRedrawAt(benchmark::State& state) {
  State& s = Shared().s;
  Use(s, static_cast<uint8_t>(state.range(0)));
  s.view.zoom = static_cast<uint16_t>(state.range(1));
  s.colour.built = false;
  FullRedraw(s);
  for (auto _ : state) FullRedraw(s);
}
BENCHMARK(FullRedrawAt)
    ->ArgNames({"mode", "zoom"})
    ->ArgsProduct({{0, 1}, {3, 4, 6, 12, 24, 36, 48}})
    ->Unit(benchmark::kMillisecond);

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
