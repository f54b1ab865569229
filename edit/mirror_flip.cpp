#include "edit/mirror_flip.h"

#include "edit/edit_pass.h"

namespace lmr {

// Odd width: whole pairs in reverse order, each keeping its C byte. Even
// width: the groups in reverse order, the two Ys of each exchanged, so Cr
// and Cb of a group stay together in their columns. Done in pairs and
// groups, not pixels, so the compiler can move several at once.
void MirrorRow(const uint8_t* in, uint8_t* out, int width) {
  if (width & 1) {
    for (int p = 0; p < width; ++p) {
      const uint8_t* pair = in + 2 * (width - 1 - p);
      out[2 * p] = pair[0];
      out[2 * p + 1] = pair[1];
    }
    return;
  }
  const int groups = width / 2;
  for (int j = 0; j < groups; ++j) {
    const uint8_t* g = in + 4 * (groups - 1 - j);
    uint8_t* o = out + 4 * j;
    o[0] = g[2];
    o[1] = g[1];
    o[2] = g[0];
    o[3] = g[3];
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
