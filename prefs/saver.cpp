/*
 * Animates the saver's figures by writing bytes straight into the planes of page 1. RunScreenSaver
 * sets up the page and palette and repeats SaverFrame until the pointer has moved; a frame takes
 * each sprite through CountFrame, StepDetail, DrawSprite and MoveSprite in that order. One 16-bit
 * state word per sprite packs the frame count, the detail index and its direction, and the pose.
 * The sprites live in the shared State, so a later run continues them.
 */
#include "prefs/saver.h"

#include <cstring>

#include "data/startup.h"
#include "ui/draw.h"
#include "ui/input.h"

namespace lmr {
namespace {

constexpr int kSaverPage = 1;
constexpr int kStep = 239;      // three rows down, one byte left
constexpr int kBackUp = 37040;  // 463 rows
constexpr uint16_t kOneFrame = 0x0100;
constexpr uint8_t kFallsCounted = 16;

// What is written at one byte of a figure's row.
enum class Put { kClear, kCopy, kOr };

// `rows` rows of `width` bytes from `offset`, row r at offset + 80 r.
void PutRows(uint8_t* plane, int offset, const uint8_t* bytes, int width, int rows, Put how) {
  for (int r = 0; r < rows; ++r, offset += kPlaneBytesPerRow) {
    // Skips rather than stops, because a figure above the top has later rows in view: from offset
    // -4901 rows 0 to 61 are left out and row 62 lands at 59.
    if (offset < 0 || offset >= kPlaneSize) continue;
    const int inside = offset + width <= kPlaneSize ? width : kPlaneSize - offset;
    uint8_t* to = plane + offset;
    const uint8_t* from = bytes + r * width;
    for (int b = 0; b < inside; ++b) {
      if (how == Put::kClear)
        to[b] = 0;
      else if (how == Put::kCopy)
        to[b] = from[b];
      else
        to[b] = static_cast<uint8_t>(to[b] | from[b]);
    }
  }
}

uint8_t* DrawnPlane(State& s, int plane) { return s.machine->Plane(s.machine->DrawnPage(), plane); }

}  // namespace

bool CountFrame(uint16_t& state) {
  // The mask drops the carry out of the field: 0x1F00 + 0x0100 = 0x2000 becomes 0, and the pose
  // and direction bits above stay as they were.
  const uint16_t count = static_cast<uint16_t>((state + kOneFrame) & kFrameCount);
  state = static_cast<uint16_t>((state & ~kFrameCount) | count);
  return count == 0;
}

void StepDetail(uint16_t& state) {
  int index = state & kDetailIndex;
  bool down = (state & kDetailDown) != 0;
  // Corrected before the step too, so that a state at an end with the wrong direction cannot leave
  // 0 to 3. From 2 going up, the result is 0x8003, and the next one 0x8002.
  if (index == 0) down = false;
  if (index == 3) down = true;
  index += down ? -1 : 1;
  // The direction turns as the index arrives at an end.
  if (index == 0) down = false;
  if (index == 3) down = true;
  state = static_cast<uint16_t>((state & ~(kDetailIndex | kDetailDown)) | index |
                                (down ? kDetailDown : 0));
}

void MoveSprite(SaverSprite& sprite, uint8_t& falls) {
  int position = sprite.position + kStep;
  if (position >= kPlaneSize) {
    // From 31900 the step gives 32139, which becomes -4901, about 62 rows above the top.
    position -= kBackUp;
    sprite.state = static_cast<uint16_t>(sprite.state & ~kPoseBit);
    falls = static_cast<uint8_t>((falls + 1) % kFallsCounted);
    // The count is shared by the sprites, so the pose goes to whichever figure makes the 16th fall
    // and lasts until that figure falls again.
    if (falls == 0) sprite.state = static_cast<uint16_t>(sprite.state | kPoseBit);
  }
  sprite.position = static_cast<int16_t>(position);
}

void DrawSprite(State& s, const SaverSprite& sprite, bool overlay) {
  const SaverArt& art = kSaverArt;
  const int pose = (sprite.state & kPoseBit) ? 1 : 0;
  for (int p = 0; p < kFigurePlanes; ++p) {
    uint8_t* plane = DrawnPlane(s, p);
    // Cleared first because the old and new places overlap; the other order would wipe part of the
    // new figure.
    PutRows(plane, sprite.previous, nullptr, kFigureBytes, kFigureRows, Put::kClear);
    PutRows(plane, sprite.position, &art.pose[pose][p][0][0], kFigureBytes, kFigureRows,
            Put::kCopy);
    if (overlay)
      PutRows(plane, sprite.position + kOverlayRow * kPlaneBytesPerRow + kOverlayByte,
              &art.overlay[p][0][0], kOverlayBytes, kOverlayRows, Put::kCopy);
  }
  const int detail = sprite.state & kDetailIndex;
  for (int p = 0; p < kDetailPlanes; ++p)
    PutRows(DrawnPlane(s, p), sprite.position + kDetailRow * kPlaneBytesPerRow + kDetailByte,
            &art.detail[detail][p][0][0], kDetailBytes, kDetailRows, Put::kOr);
}

void SaverFrame(State& s) {
  for (SaverSprite& sprite : s.saver.sprites) {
    // Waited for once per figure, so a frame lasts as many retraces as there are sprites.
    s.machine->WaitRetrace();
    const bool overlay = CountFrame(sprite.state);
    StepDetail(sprite.state);
    DrawSprite(s, sprite, overlay);
    // Must be kept before the move, or the next frame would clear the new place and leave the old
    // figure standing.
    sprite.previous = sprite.position;
    MoveSprite(sprite, s.saver.poseCounter);
  }
}

void RunScreenSaver(State& s) {
  if (s.option == 'N') return;
  Machine& m = *s.machine;
  const int x = s.pointer.x;
  const int y = s.pointer.y;
  m.SelectShownPage(kSaverPage);
  m.SelectDrawnPage(kSaverPage);
  for (int p = 0; p < kPlaneCount; ++p) std::memset(m.Plane(kSaverPage, p), 0, kPlaneSize);
  m.ClearTextScreen();
  LoadPalette(s, kSaverPalette);
  for (;;) {
    SaverFrame(s);
    const MouseState now = ReadMouse(s);
    // Compared with the place at the start, not with the last reading, so slow drift ends the
    // saver too.
    if (now.x != x || now.y != y) break;
  }
  // Loaded while page 1 is still shown, so page 0 does not appear in the saver's colours.
  LoadPalette(s, s.displayMode != 0 ? s.colour.palette : kGreyPalette);
  m.SelectShownPage(0);
  m.SelectDrawnPage(0);
}

}  // namespace lmr
