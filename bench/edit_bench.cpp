// Cost of each edit on a 999 x 999 picture, per call: the whole edit pass,
// from the work image on a host directory mapped as A: to the result
// renamed into the previous-image file, as a user's run pays it (the swap
// and redraw afterwards are not counted); Canvas Size grows a 640 x 480
// picture to 999 x 999. edit_bench.sh runs it beside ImageMagick's nearest
// operations on the same pictures.
//   edit_bench --ppm FILE [WIDTH HEIGHT]   writes the picture as a PPM and exits
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_host.h"
#include "edit/filters.h"
#include "edit/gamma.h"
#include "edit/mirror_flip.h"
#include "edit/resize.h"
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

bench::WorkDrive& SharedVga() {
  static bench::WorkDrive drive("lmr-edit-bench-vga-", 640, 480);
  return drive;
}

// The work image stays as it is: the result waits unswapped each time.
template <void (*kEdit)(State&), bench::WorkDrive& (*kDrive)() = Shared>
void Edit(benchmark::State& state) {
  State& s = kDrive().s;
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

// Reduction to about half each way, every output row a blend of two; Canvas
// Size about the middle, white on all four sides.
void ReductionToHalf(State& s) { ResamplePicture(s, 500, 500); }
void CanvasTo999(State& s) { ResizeCanvas(s, 999, 999, kMiddleAnchor); }
BENCHMARK(Edit<ReductionToHalf>)->Name("Reduction")->Unit(benchmark::kMillisecond);
BENCHMARK(Edit<CanvasTo999, SharedVga>)->Name("CanvasSize")->Unit(benchmark::kMillisecond);

int WritePpm(const char* path, int width, int height) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return 1;
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t rgb[3];
      bench::PixelAt(x, y, rgb);
      std::fwrite(rgb, 1, 3, f);
    }
  return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace
}  // namespace lmr

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 5) && std::strcmp(argv[1], "--ppm") == 0)
    return lmr::WritePpm(argv[2], argc == 5 ? std::atoi(argv[3]) : lmr::bench::kSide,
                         argc == 5 ? std::atoi(argv[4]) : lmr::bench::kSide);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
