// Cost of each edit on a 999 x 999 picture, per call: the whole edit pass,
// from the work image on a host directory mapped as A: to the result
// renamed into the previous-image file, as a user's run pays it (the swap
// and redraw afterwards are not counted). edit_bench.sh runs it beside
// ImageMagick's nearest operations on the same picture.
//   edit_bench --ppm FILE    writes the picture as a PPM and exits
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/bench_host.h"
#include "edit/filters.h"
#include "edit/gamma.h"
#include "edit/mirror_flip.h"
#include "edit/tuning.h"
#include "files/work_image.h"
#include "ui/state.h"

namespace lmr {
namespace {

using bench::kSide;

bench::WorkDrive& Shared() {
  static bench::WorkDrive drive("lmr-edit-bench-");
  return drive;
}

// The work image stays as it is: the result waits unswapped each time.
template <void (*kEdit)(State&)>
void Edit(benchmark::State& state) {
  State& s = Shared().s;
  for (auto _ : state) {
    kEdit(s);
    if (!AnyFlag(s, kSwapPending)) state.SkipWithError("the edit did not complete");
    ClearFlags(s, kSwapPending);
  }
}
BENCHMARK(Edit<Mirror>)->Name("Mirror")->Unit(benchmark::kMillisecond);
BENCHMARK(Edit<FlipVertical>)->Name("FlipVertical")->Unit(benchmark::kMillisecond);
BENCHMARK(Edit<Blur>)->Name("Blur")->Unit(benchmark::kMillisecond);
BENCHMARK(Edit<Sharpen>)->Name("Sharpen")->Unit(benchmark::kMillisecond);

// Gamma and Tuning as their OK applies them: a darkening curve, and every
// setting away from 128 so that no term drops out.
void GammaNine(State& s) { ApplyToneCurve(s, 9); }
void TuningMoved(State& s) {
  s.tuning = {140, 168, 150, 110};
  ApplyTuning(s);
}
BENCHMARK(Edit<GammaNine>)->Name("Gamma")->Unit(benchmark::kMillisecond);
BENCHMARK(Edit<TuningMoved>)->Name("Tuning")->Unit(benchmark::kMillisecond);

int WritePpm(const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return 1;
  std::fprintf(f, "P6\n%d %d\n255\n", kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      uint8_t rgb[3];
      bench::PixelAt(x, y, rgb);
      std::fwrite(rgb, 1, 3, f);
    }
  return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace
}  // namespace lmr

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--ppm") == 0) return lmr::WritePpm(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
