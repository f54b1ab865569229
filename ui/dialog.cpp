#include "ui/dialog.h"

#include <cstring>
#include <type_traits>

#include "ui/draw.h"
#include "ui/input.h"
#include "ui/text.h"

namespace lmr {

namespace {

// A save file's header: the start offset, bytes per row and rows, each
// 16-bit little-endian.
constexpr int kHeaderSize = 6;
constexpr int kStartField = 0;
constexpr int kPerRowField = 2;
constexpr int kRowsField = 4;
constexpr uint32_t kBeepTurns = 5 * 65536;

// The message box: its area, its three outlines in from the edge, its OK
// button and the button's label.
constexpr Box kMessageArea = {45, 70, 230, 120};
constexpr int kMessageOutlines[] = {0, 1, 4};
constexpr Box kMessageButton = {130, 155, 60, 20};
constexpr TextItem kMessageOk = {152, 160, kInkColour, "OK"};
static_assert(KeptWhole(kMessageArea.width, kMessageArea.height));

// Window edges a dragged dialog keeps to, in screen pixels: the inside of
// the main window's frame.
constexpr int kMoveLeft = kMainX + kFrameInset;
constexpr int kMoveRight = kMainX + kInsideRight;
constexpr int kMoveTop = kFrameInset;
constexpr int kMoveBottom = kInsideBottom;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

uint8_t* DrawnPlane(State& s, int plane) { return s.machine->Plane(s.machine->DrawnPage(), plane); }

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
  const SavedArea a{GetLe16(header + kStartField), GetLe16(header + kPerRowField),
                    GetLe16(header + kRowsField)};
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
  PutLe16(header + kStartField, a.start);
  PutLe16(header + kPerRowField, a.perRow);
  PutLe16(header + kRowsField, a.rows);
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

// The frame's outlines, each so far in from the window's edge.
struct FrameOutline {
  int inset;
  int colour;
};
constexpr FrameOutline kFrameOutlines[] = {
    {1, kFrameColour}, {2, kFrameColour}, {0, kInkColour}, {3, kInkColour}};
static_assert(std::size(kFrameOutlines) == kFrameInset);

// The close box's bar: a line of the background colour over a dark one,
// outlined.
constexpr Box kCloseBar = {7, 11, 11, 3};

// The title bar's two decoration buttons, placed from the right edge.
constexpr int kTitleButtonY = kFrameInset - 1;
constexpr int kTitleButtonSize = 18;
constexpr int kTitleMarkX = 5;
struct TitleButton {
  int fromRight;
  int markY;
  char mark;
};
constexpr TitleButton kTitleButtons[] = {{38, 10, '{'}, {21, 11, '|'}};

void InvertIntensity(State& s, int x, int y) {
  const int sx = s.frame->x + x;
  const int sy = s.frame->y + y;
  if (sx < 0 || sx >= kScreenWidth || sy < 0 || sy >= kScreenHeight) return;
  DrawnPlane(s, kIntensityPlane)[sy * kPlaneBytesPerRow + sx / 8] ^=
      static_cast<uint8_t>(0x80 >> (sx % 8));
}

// The count runs down from the length; bit 2 of it picks the dashes.
void DashedLine(State& s, int x, int y, int length, int stepX, int stepY) {
  for (int count = length; count > 0; --count, x += stepX, y += stepY)
    if (count & 4) InvertIntensity(s, x, y);
}

}  // namespace

void SaveScreen(State& s, int x, int y, int width, int height, WorkFile file) {
  const int start = (s.frame->y + y) * kPlaneBytesPerRow + (s.frame->x + x) / 8;
  const int perRow = SavedBytesPerRow(width);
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
  Fill(s, 0, 0, width, height, kBackgroundColour);
  for (const FrameOutline& o : kFrameOutlines)
    Outline(s, o.inset, o.inset, width - 2 * o.inset, height - 2 * o.inset, o.colour);
  Fill(s, kFrameInset, kFrameInset, kCloseBoxSize, kCloseBoxSize, kCloseBoxColour);
  Fill(s, kCloseBar.x, kCloseBar.y, kCloseBar.width, kCloseBar.height, kCloseBarColour);
  HLine(s, kCloseBar.x, kCloseBar.y, kCloseBar.width, kBackgroundColour);
  Outline(s, kCloseBar.x - 1, kCloseBar.y - 1, kCloseBar.width, kCloseBar.height, kInkColour);
  HLine(s, 0, kTitleBarBottom, width, kInkColour);
  VLine(s, kTitleBarBottom, 0, kTitleBarBottom, kInkColour);
  const int titleX = kTitleBarBottom + 1;
  Fill(s, titleX, kFrameInset, width - titleX - kFrameInset, kCloseBoxSize, kTitleBarColour);
  for (const TitleButton& b : kTitleButtons) {
    RaisedButton(s, width - b.fromRight, kTitleButtonY, kTitleButtonSize, kTitleButtonSize);
    DrawChar(s, width - b.fromRight + kTitleMarkX, b.markY, b.mark, kTitleMarkColour);
  }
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
  const Box& m = kMessageArea;
  SaveScreen(s, m.x, m.y, m.width, m.height, kMessageSaveFile);
  Fill(s, m.x, m.y, m.width, m.height, kFrameColour);
  for (const int in : kMessageOutlines)
    Outline(s, m.x + in, m.y + in, m.width - 2 * in, m.height - 2 * in, kInkColour);
  RaisedButton(s, kMessageButton.x, kMessageButton.y, kMessageButton.width, kMessageButton.height);
  DrawItem(s, kMessageOk);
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
