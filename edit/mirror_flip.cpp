#include "edit/mirror_flip.h"

#include "edit/edit_pass.h"

namespace lmr {

void MirrorRow(const uint8_t* in, uint8_t* out, int width) {
  // At an even width the pair's partner column gives the C byte, so that
  // Cr (even) and Cb (odd) of one pair stay together.
  const int partner = (width & 1) ? 0 : 1;
  for (int p = 0; p < width; ++p) {
    out[2 * p] = in[2 * (width - 1 - p)];
    out[2 * p + 1] = in[2 * (width - 1 - (p ^ partner)) + 1];
  }
}

void Mirror(State& s) {
  const int height = s.image.height;
  const int width = s.image.width;
  RunEditPass(s, height, [&](EditPass& pass) {
    uint8_t* const read = s.editRows[0];
    uint8_t* const built = s.editRows[1];
    for (int r = 0; r < height; ++r) {
      ReadEditRow(s, pass, read);
      MirrorRow(read, built, width);
      WriteEditRow(s, pass, built);
      CountEditRow(s, pass);
    }
  });
}

// The file is walked backwards by position, never held.
void FlipVertical(State& s) {
  const int height = s.image.height;
  RunEditPass(s, height, [&](EditPass& pass) {
    uint8_t* const row = s.editRows[0];
    for (int r = height - 1; r >= 0; --r) {
      SeekEditRow(s, pass, static_cast<uint32_t>(r));
      ReadEditRow(s, pass, row);
      WriteEditRow(s, pass, row);
      CountEditRow(s, pass);
    }
  });
}

void Undo(State& s) { SetFlags(s, kSwapPending); }

}  // namespace lmr
