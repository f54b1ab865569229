#include "ui/dialog.h"

#include <cstring>
#include <type_traits>

#include "ui/draw.h"
#include "ui/input.h"
#include "ui/text.h"

namespace lmr {

namespace {

constexpr int kHeaderSize = 6;
constexpr uint32_t kBeepTurns = 5 * 65536;

// The message box's area and Page Setup's window, the largest area any
// pop-up saves, come back whole when their files fail.
static_assert(KeptWhole(230, 120) && KeptWhole(500, 372));

// Window edges a dragged dialog keeps to, in screen pixels.
constexpr int kMoveLeft = 8;
constexpr int kMoveRight = 631;
constexpr int kMoveTop = 4;
constexpr int kMoveBottom = 396;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

uint8_t* DrawnPlane(State& s, int plane) {
  return s.machine->Plane(s.machine->DrawnPage(), plane);
}

// How many of `rows` rows of `perRow` bytes from `start` lie inside a
// plane; a save records only those, and a restore takes a file whose rows
// do not all fit as damaged.
int RowsInsidePlane(int start, int perRow, int rows) {
  if (start < 0 || perRow > kPlaneBytesPerRow || rows <= 0) return 0;
  const int room = kPlaneSize - perRow - start;
  if (room < 0) return 0;
  const int fit = room / kPlaneBytesPerRow + 1;
  return rows < fit ? rows : fit;
}

void PutLe16(uint8_t* at, int v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

int GetLe16(const uint8_t* at) { return at[0] | at[1] << 8; }

struct SavedArea {
  int start;
  int perRow;
  int rows;
};

// Reads and checks the header; rows 0 when the file is missing, short or
// names bytes outside the planes.
SavedArea ReadSavedArea(Dos& dos, int handle) {
  uint8_t header[kHeaderSize];
  if (dos.Read(handle, header, kHeaderSize) != kHeaderSize) return {0, 0, 0};
  const SavedArea a{GetLe16(header), GetLe16(header + 2), GetLe16(header + 4)};
  if (a.perRow == 0 || RowsInsidePlane(a.start, a.perRow, a.rows) != a.rows) return {0, 0, 0};
  const int32_t size = dos.Seek(handle, 0, SeekFrom::kEnd);
  if (size < kHeaderSize + kPlaneCount * a.rows * a.perRow) return {0, 0, 0};
  dos.Seek(handle, kHeaderSize, SeekFrom::kStart);
  return a;
}

// The area's rows of one plane, one after another, from or to `bytes`.
void CopyOut(State& s, const SavedArea& a, int plane, uint8_t* bytes) {
  const uint8_t* from = DrawnPlane(s, plane) + a.start;
  for (int r = 0; r < a.rows; ++r)
    std::memcpy(bytes + r * a.perRow, from + r * kPlaneBytesPerRow, a.perRow);
}

void CopyIn(State& s, const SavedArea& a, int plane, const uint8_t* bytes) {
  uint8_t* to = DrawnPlane(s, plane) + a.start;
  for (int r = 0; r < a.rows; ++r)
    std::memcpy(to + r * kPlaneBytesPerRow, bytes + r * a.perRow, a.perRow);
}

// False when the file could not be made or took less than every byte.
bool WroteSaveFile(State& s, const SavedArea& a, const char* name) {
  Dos& dos = *s.dos;
  const int handle = dos.Create(name);
  if (handle < 0) return false;
  uint8_t header[kHeaderSize];
  PutLe16(header, a.start);
  PutLe16(header + 2, a.perRow);
  PutLe16(header + 4, a.rows);
  bool whole = dos.Write(handle, header, kHeaderSize) == kHeaderSize;
  const uint16_t planeBytes = static_cast<uint16_t>(a.rows * a.perRow);
  for (int p = 0; whole && p < kPlaneCount; ++p) {
    CopyOut(s, a, p, s.planeBuffer);
    whole = dos.Write(handle, s.planeBuffer, planeBytes) == planeBytes;
  }
  dos.Close(handle);
  return whole;
}

// Only the screen-save files have a place in State.
constexpr int kKeptScreens = std::extent_v<decltype(State::keptScreens)>;
static_assert(kScreenSaveFile < kKeptScreens && kMessageSaveFile < kKeptScreens);

State::KeptScreen* KeptFor(State& s, WorkFile file) {
  return file >= 0 && file < kKeptScreens ? &s.keptScreens[file] : nullptr;
}

// An area too large for the room is not kept: better nothing back than a
// part of it.
void Keep(State& s, const SavedArea& a, State::KeptScreen& kept) {
  const int planeBytes = a.rows * a.perRow;
  if (kPlaneCount * planeBytes > int{sizeof kept.bytes}) return;
  for (int p = 0; p < kPlaneCount; ++p) CopyOut(s, a, p, kept.bytes + p * planeBytes);
  kept.start = static_cast<uint16_t>(a.start);
  kept.perRow = static_cast<uint16_t>(a.perRow);
  kept.rows = static_cast<uint16_t>(a.rows);
  kept.held = true;
}

void PutBackKept(State& s, const State::KeptScreen& kept) {
  const SavedArea a{kept.start, kept.perRow, kept.rows};
  for (int p = 0; p < kPlaneCount; ++p) CopyIn(s, a, p, kept.bytes + p * a.rows * a.perRow);
}

void InvertIntensity(State& s, int x, int y) {
  const int sx = s.frame->x + x;
  const int sy = s.frame->y + y;
  if (sx < 0 || sx >= kScreenWidth || sy < 0 || sy >= kScreenHeight) return;
  DrawnPlane(s, 3)[sy * kPlaneBytesPerRow + sx / 8] ^= static_cast<uint8_t>(0x80 >> (sx % 8));
}

// The count runs down from the length; bit 2 of it picks the dashes.
void DashedLine(State& s, int x, int y, int length, int stepX, int stepY) {
  for (int count = length; count > 0; --count, x += stepX, y += stepY)
    if (count & 4) InvertIntensity(s, x, y);
}

}  // namespace

void SaveScreen(State& s, int x, int y, int width, int height, WorkFile file) {
  const int start = (s.frame->y + y) * kPlaneBytesPerRow + (s.frame->x + x) / 8;
  const int perRow = width / 8 + 2;
  const SavedArea a{start, perRow, RowsInsidePlane(start, perRow, height)};
  State::KeptScreen* kept = KeptFor(s, file);
  if (kept) kept->held = false;
  if (WroteSaveFile(s, a, s.workFiles[file])) return;
  // Neither a half-written file nor an older one may come back instead.
  s.dos->Delete(s.workFiles[file]);
  if (kept) Keep(s, a, *kept);
}

void RestoreScreen(State& s, WorkFile file) {
  const State::KeptScreen* kept = KeptFor(s, file);
  if (kept && kept->held) {
    PutBackKept(s, *kept);
    return;
  }
  Dos& dos = *s.dos;
  const int handle = dos.Open(s.workFiles[file]);
  if (handle < 0) return;
  const SavedArea a = ReadSavedArea(dos, handle);
  const uint16_t planeBytes = static_cast<uint16_t>(a.rows * a.perRow);
  for (int p = 0; p < kPlaneCount; ++p) {
    if (dos.Read(handle, s.planeBuffer, planeBytes) != planeBytes) break;
    CopyIn(s, a, p, s.planeBuffer);
  }
  dos.Close(handle);
}

void DrawWindowChrome(State& s, int width, int height) {
  Fill(s, 0, 0, width, height, 14);
  Outline(s, 1, 1, width - 2, height - 2, 12);
  Outline(s, 2, 2, width - 4, height - 4, 12);
  Outline(s, 0, 0, width, height, 0);
  Outline(s, 3, 3, width - 6, height - 6, 0);
  // Close box.
  Fill(s, 4, 4, 16, 16, 10);
  Fill(s, 7, 11, 11, 3, 8);
  HLine(s, 7, 11, 11, 14);
  Outline(s, 6, 10, 11, 3, 0);
  HLine(s, 0, 20, width, 0);
  VLine(s, 20, 0, 20, 0);
  // Title bar and its two decoration buttons.
  Fill(s, 21, 4, width - 25, 16, 15);
  RaisedButton(s, width - 38, 3, 18, 18);
  RaisedButton(s, width - 21, 3, 18, 18);
  DrawChar(s, width - 33, 10, '{', 2);
  DrawChar(s, width - 16, 11, '|', 2);
}

void DashedOutline(State& s, int x, int y, int width, int height) {
  DashedLine(s, x, y, height, 0, 1);
  DashedLine(s, x, y, width, 1, 0);
  DashedLine(s, x, y + height - 1, width, 1, 0);
  DashedLine(s, x + width - 1, y, height, 0, 1);
}

void MoveWindow(State& s) {
  WindowFrame& f = *s.frame;
  const int pressX = s.pointer.x;
  const int pressY = s.pointer.y;
  int lastX = pressX, lastY = pressY;
  int dx = 0, dy = 0;
  DashedOutline(s, dx, dy, f.width, f.height);
  for (MouseState m = ReadMouse(s); m.left; m = ReadMouse(s)) {
    if (m.x == lastX && m.y == lastY) continue;
    lastX = m.x;
    lastY = m.y;
    DashedOutline(s, dx, dy, f.width, f.height);
    dx = Clamp(m.x - pressX, kMoveLeft - f.x, kMoveRight - f.width - f.x);
    dy = Clamp(m.y - pressY, kMoveTop - f.y, kMoveBottom - f.height - f.y);
    DashedOutline(s, dx, dy, f.width, f.height);
  }
  DashedOutline(s, dx, dy, f.width, f.height);
  RestoreScreen(s, kScreenSaveFile);
  f.x = static_cast<int16_t>(f.x + dx);
  f.y = static_cast<int16_t>(f.y + dy);
}

void MessageBox(State& s, const TextList& message) {
  SaveScreen(s, 45, 70, 230, 120, kMessageSaveFile);
  Fill(s, 45, 70, 230, 120, 12);
  Outline(s, 45, 70, 230, 120, 0);
  Outline(s, 46, 71, 228, 118, 0);
  Outline(s, 49, 74, 222, 112, 0);
  RaisedButton(s, 130, 155, 60, 20);
  DrawString(s, 152, 160, "OK", 0);
  DrawTextList(s, message);
  Beep(s);
  WaitForClick(s);
  RestoreScreen(s, kMessageSaveFile);
}

void Beep(State& s) {
  s.machine->BuzzerOn();
  s.machine->Pause(kBeepTurns);
  s.machine->BuzzerOff();
}

void OpenDialogFrame(State& s, int x, int y, int width, int height) {
  s.dialogFrame = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(width),
                   static_cast<uint16_t>(height)};
  s.frame = &s.dialogFrame;
}

void UseMainFrame(State& s) { s.frame = &s.mainFrame; }

}  // namespace lmr
