// The screen saver, run by the wait for a click once the pointer has
// rested for the saver delay: six figures fall across the second page
// while the program's own page stays as it was.
#pragma once
#include <cstdint>

#include "ui/state.h"

namespace lmr {

// Shows page 1 in the saver's palette and plays frames there until the
// pointer's position changes; a press without movement does nothing. Then
// page 0 is shown and drawn again, untouched, in the palette of the display
// mode (the picture's in "16 Color", grey in "B/W Minute"). The figures and
// their count of falls go on from where the last run left them. Under the
// "N" option it returns at once, having touched nothing.
void RunScreenSaver(State& s);

// One frame on the drawn page: each figure in turn, after a retrace,
// taken off its last place, drawn at its place, given its overlay or
// detail and moved on.
void SaverFrame(State& s);

// The steps of a frame, for those who examine them one at a time.
inline constexpr uint16_t kDetailDown = 0x8000;
inline constexpr uint16_t kPoseBit = 0x4000;
inline constexpr uint16_t kFrameCount = 0x1F00;
inline constexpr uint16_t kDetailIndex = 0x0003;

// One more frame in bits 8 to 12, the other bits kept; true every 32nd
// frame, when the count comes round to 0.
bool CountFrame(uint16_t& state);
// The detail index one step on in its direction, turning at 0 and 3, so
// that the details play 0, 1, 2, 3, 2, 1, 0, ...
void StepDetail(uint16_t& state);
// 239 further on: three rows down and one byte left. From 32000 on the
// figure goes 37040 back, above the top: the pose bit is cleared, the fall
// counted modulo 16 in `falls`, and the pose bit set when that count comes
// round to 0.
void MoveSprite(SaverSprite& sprite, uint8_t& falls);
// Clears the figure's 64 x 64 at its previous place and draws it at its
// place in its pose, in the B, R and G planes of the drawn page, then the
// overlay when `overlay` and the detail of its index, ORed. A row that
// would start outside the plane is left out; bytes of a row past the
// plane's end are dropped.
void DrawSprite(State& s, const SaverSprite& sprite, bool overlay);

}  // namespace lmr
