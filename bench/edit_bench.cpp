// Cost of each edit on a 999 x 999 picture, per call: the whole edit pass,
// from the work image on a host directory mapped as A: to the result
// renamed into the previous-image file, as a user's run pays it (the swap
// and redraw afterwards are not counted). edit_bench.sh runs it beside
// ImageMagick's nearest operations on the same picture.
//   edit_bench --ppm FILE    writes the picture as a PPM and exits
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "bench/bench_host.h"
#include "edit/filters.h"
#include "edit/mirror_flip.h"
#include "files/work_image.h"
#include "platform/host/host_dos.h"
#include "tests/support/fake_machine.h"
#include "ui/state.h"

namespace lmr {
namespace {

constexpr int kSide = 999;

// Colour gradients with texture, so the filters meet edges of every size.
void PixelAt(int x, int y, uint8_t rgb[3]) {
  rgb[0] = static_cast<uint8_t>(x * 255 / kSide);
  rgb[1] = static_cast<uint8_t>((x ^ y) & 0xFF);
  rgb[2] = static_cast<uint8_t>(y * 255 / kSide);
}

class Bench {
 public:
  Bench() : dir_(bench::MakeBenchDirectory("lmr-edit-bench-")), dos_(MapA(dir_), keys_) {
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
  void WritePicture() {
    const int handle = dos_.Create(s.workFiles[kBoxImage]);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        uint8_t rgb[3];
        PixelAt(x, y, rgb);
        const YcColour c = EncodeRgb(rgb[0], rgb[1], rgb[2]);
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

int WritePpm(const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return 1;
  std::fprintf(f, "P6\n%d %d\n255\n", kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      uint8_t rgb[3];
      PixelAt(x, y, rgb);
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
