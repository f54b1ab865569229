/*
 * Turns mouse motion into a pointer position kept in State and waits for clicks, with the pointer
 * drawn straight into the planes of the drawn page. Drawing keeps the bytes it covers in one save
 * area, so ErasePointer must run before the pointer is drawn anew. While the pointer rests, the
 * wait counts clock minutes towards the saver.
 */
#include "ui/input.h"

#include "data/pointer.h"

namespace lmr {

namespace {

constexpr uint32_t kDebounceTurns = 65536;
constexpr int kMinutesPerDay = 1440;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The tens stand in the high four bits: 0x59 gives 5 * 10 + 9 = 59.
int FromBcd(uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); }

uint8_t* DrawnPlane(State& s, int plane) { return s.machine->Plane(s.machine->DrawnPage(), plane); }

// A row touches two plane bytes: at x = 13 it starts in byte 1, shifted right by 5. The same bits
// go into all four planes, so image pixels get colour 15 and masked pixels without an image bit
// colour 0.
void DrawPointerRow(State& s, int offset, int row, int shift) {
  const uint16_t mask = static_cast<uint16_t>(kPointerImage[row].mask >> shift);
  const uint16_t image = static_cast<uint16_t>(kPointerImage[row].image >> shift);
  const uint8_t keep[2] = {static_cast<uint8_t>(~(mask >> 8)), static_cast<uint8_t>(~mask)};
  const uint8_t set[2] = {static_cast<uint8_t>(image >> 8), static_cast<uint8_t>(image)};
  for (int p = 0; p < kPlaneCount; ++p) {
    uint8_t* bytes = DrawnPlane(s, p) + offset;
    for (int b = 0; b < 2; ++b) {
      s.pointer.saved[p][row][b] = bytes[b];
      bytes[b] = static_cast<uint8_t>((bytes[b] & keep[b]) | set[b]);
    }
  }
}

}  // namespace

MouseState ReadMouse(State& s) {
  const MouseRead r = s.machine->ReadMouse();
  s.pointer.x = static_cast<int16_t>(Clamp(s.pointer.x + r.dx, 0, kPointerMaxX));
  s.pointer.y = static_cast<int16_t>(Clamp(s.pointer.y + r.dy, 0, kPointerMaxY));
  return {s.pointer.x, s.pointer.y, r.left};
}

MouseState ReadMouseRelative(State& s) {
  MouseState m = ReadMouse(s);
  m.x -= s.frame->x;
  m.y -= s.frame->y;
  if (m.x < 0) m.x = 0;
  if (m.y < 0) m.y = 0;
  return m;
}

int MinutesOfDay(State& s) {
  const ClockBcd c = s.machine->ReadClock();
  return FromBcd(c.hour) * 60 + FromBcd(c.minute);
}

void StartIdleCount(State& s) {
  s.idleMinutes = 0;
  s.lastMinuteOfDay = static_cast<uint16_t>(MinutesOfDay(s));
}

void UpdateIdleCount(State& s, int minuteOfDay) {
  if (minuteOfDay == s.lastMinuteOfDay) return;
  int passed = minuteOfDay - s.lastMinuteOfDay;
  // Past midnight the difference is negative: from 1439 to 1 it is -1438, and adding 1440 gives 2.
  if (passed < 0) passed += kMinutesPerDay;
  s.idleMinutes = static_cast<uint16_t>(s.idleMinutes + passed);
  s.lastMinuteOfDay = static_cast<uint16_t>(minuteOfDay);
}

void DrawPointer(State& s, int x, int y) {
  // The clamp keeps both bytes of every row inside the row and the plane.
  x = Clamp(x, 0, kPointerMaxX);
  y = Clamp(y, 0, kPointerMaxY);
  const int offset = y * kPlaneBytesPerRow + x / 8;
  s.pointer.savedOffset = static_cast<uint16_t>(offset);
  s.pointer.drawnX = static_cast<int16_t>(x);
  s.pointer.drawnY = static_cast<int16_t>(y);
  for (int row = 0; row < kPointerRows; ++row)
    DrawPointerRow(s, offset + row * kPlaneBytesPerRow, row, x % 8);
}

// Goes by the offset kept at drawing, since ReadMouse may have moved the position on.
void ErasePointer(State& s) {
  for (int p = 0; p < kPlaneCount; ++p) {
    uint8_t* plane = DrawnPlane(s, p);
    for (int row = 0; row < kPointerRows; ++row) {
      const int offset = s.pointer.savedOffset + row * kPlaneBytesPerRow;
      plane[offset] = s.pointer.saved[p][row][0];
      plane[offset + 1] = s.pointer.saved[p][row][1];
    }
  }
}

namespace {

// One turn of the wait while the pointer rests: counts clock minutes and
// runs the saver once the rest has lasted long enough.
void RestTurn(State& s) {
  UpdateIdleCount(s, MinutesOfDay(s));
  // The first minute can change moments after the count starts, so one more is asked for: a delay
  // of 5 needs 6 changes, which is over 5 full minutes.
  if (s.idleMinutes < s.saverDelay + 1) return;
  if (s.saverOn && s.runSaver) s.runSaver(s);
  StartIdleCount(s);
}

}  // namespace

Point WaitForClick(State& s) {
  // A button still held from the last click must be released first, or it would count as a new
  // one.
  while (ReadMouse(s).left) {
  }
  s.machine->Pause(kDebounceTurns);
  const MouseState first = ReadMouse(s);
  DrawPointer(s, first.x, first.y);
  StartIdleCount(s);
  for (;;) {
    const MouseState m = ReadMouse(s);
    if (m.left) {
      // The pointer goes before the caller draws; erased later, it would put old bytes over the
      // new drawing.
      ErasePointer(s);
      const MouseState r = ReadMouseRelative(s);
      return {r.x, r.y};
    }
    if (m.x != s.pointer.drawnX || m.y != s.pointer.drawnY) {
      ErasePointer(s);
      DrawPointer(s, m.x, m.y);
      StartIdleCount(s);
    } else {
      RestTurn(s);
    }
  }
}

}  // namespace lmr
