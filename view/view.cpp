#include "view/view.h"

#include <cstring>
#include <iterator>

#include "ui/draw.h"
#include "ui/input.h"
#include "ui/text.h"
#include "view/render.h"
#include "view/text_overlay.h"

namespace lmr {
namespace {

struct ZoomStep {
  uint16_t factor;
  const char* label;
};
// Largest magnification first; zoom in steps towards the start.
constexpr ZoomStep kZoomTable[] = {
    {3, "4:1"}, {4, "3:1"}, {6, "2:1"}, {12, "1:1"}, {24, "1:2"}, {36, "1:3"}, {48, "1:4"},
};
constexpr int kZoomSteps = static_cast<int>(std::size(kZoomTable));
constexpr int kOneToOne = 3;

// Plane layout of the area: screen rows 36 to 380, bytes 1 to 76.
constexpr int kAreaFirstRow = kAreaY;
constexpr int kAreaFirstByte = (kMainX + kAreaX) / 8;
constexpr int kAreaBytes = kAreaWidth / 8;
constexpr uint16_t kAreaOffset = kAreaFirstRow * kPlaneBytesPerRow + kAreaFirstByte;  // 2881

// Scrolling moves the screen by 48 pixels, six plane bytes or 48 rows.
constexpr int kStripPixels = 48;
constexpr int kStripBytes = kStripPixels / 8;
constexpr uint16_t kRightStripOffset = kAreaOffset + kAreaBytes - kStripBytes;  // 2951
constexpr uint16_t kBottomStripOffset =
    (kAreaFirstRow + kAreaRows - kStripPixels) * kPlaneBytesPerRow + kAreaFirstByte;  // 26641

// The zoom label in the status field.
constexpr int kLabelX = 39;
constexpr int kLabelY = 384;

// Tracks.
constexpr int kThumbSize = 16;
constexpr int kHThumbTravel = 345;  // drag limit, and the divisor less one
constexpr int kVThumbTravel = 298;

int ZoomIndex(uint16_t factor) {
  for (int i = 0; i < kZoomSteps; ++i)
    if (kZoomTable[i].factor == factor) return i;
  return kOneToOne;
}

// The view is always in the main window, whatever frame is current when
// somebody asks for a redraw; the caller's frame comes back afterwards.
class MainFrameScope {
 public:
  explicit MainFrameScope(State& s) : s_(s), saved_(s.frame) { s.frame = &s.mainFrame; }
  ~MainFrameScope() { s_.frame = saved_; }
  MainFrameScope(const MainFrameScope&) = delete;
  MainFrameScope& operator=(const MainFrameScope&) = delete;

 private:
  State& s_;
  WindowFrame* saved_;
};

int Zoom(const State& s) { return s.view.zoom; }

// Image pixels that fill `screenPixels` at the current zoom.
int SourceSpan(const State& s, int screenPixels) { return screenPixels * Zoom(s) / 12; }
int ScreenSpan(const State& s, int imagePixels) { return imagePixels * 12 / Zoom(s); }
int ScrollStep(const State& s) { return 4 * Zoom(s); }

uint16_t BlankRows(const State& s) {
  const int shown = ScreenSpan(s, s.image.height - s.view.originRow);
  return static_cast<uint16_t>(shown < kAreaRows ? kAreaRows - shown : 0);
}

uint16_t RenderAt(State& s, int column, int row, int width, int rows, uint16_t offset) {
  // The origin is kept inside the picture, so a strip's column is too.
  const int valid = s.image.width - column;
  const RenderRequest request{static_cast<uint16_t>(column),
                              static_cast<uint16_t>(row),
                              static_cast<uint16_t>(width),
                              static_cast<uint16_t>(rows),
                              offset,
                              s.view.zoom,
                              static_cast<uint16_t>(valid),
                              BlankRows(s)};
  return Render(s, request);
}

void FillTracks(State& s) {
  Fill(s, kHTrackX, kHTrackY, kHTrackLength, kTrackThickness, kTrackColour);
  Fill(s, kVTrackX, kVTrackY, kTrackThickness, kVTrackLength, kTrackColour);
}

void DrawHorizontalThumb(State& s, int trackLength) {
  s.view.horizontalThumb = DrawThumb(s, kHTrackX, kHTrackY, trackLength, s.view.zoomedWidth,
                                     ScreenSpan(s, s.view.originColumn), kAreaWidth, false);
}

void DrawVerticalThumb(State& s, int trackLength) {
  s.view.verticalThumb = DrawThumb(s, kVTrackX, kVTrackY, trackLength, s.view.zoomedHeight,
                                   ScreenSpan(s, s.view.originRow), kAreaRows, true);
}

uint8_t* DrawnPlane(State& s, int plane) { return s.machine->Plane(s.machine->DrawnPage(), plane); }

// Within every row of the area, the bytes a column scroll keeps, from byte
// `from` to byte `to`. A row's kept bytes are all loaded before any is
// stored, in overlapping 16-byte pieces held in registers: a copy through a
// buffer on the stack stored its tail narrower than it loaded it back, and
// that stall cost more than the whole move.
constexpr int kKeptBytes = kAreaBytes - kStripBytes;
constexpr int kPieceBytes = 16;
constexpr int kPieces = (kKeptBytes + kPieceBytes - 1) / kPieceBytes;
static_assert(kKeptBytes >= kPieceBytes);
using Piece = uint8_t __attribute__((vector_size(kPieceBytes)));

// The piece `i` starts at, the last one ending where the kept bytes end.
constexpr int PieceStart(int i) {
  return i + 1 < kPieces ? i * kPieceBytes : kKeptBytes - kPieceBytes;
}

void MoveColumns(State& s, int from, int to) {
  for (int p = 0; p < kPlaneCount; ++p) {
    uint8_t* plane = DrawnPlane(s, p);
    for (int row = kAreaFirstRow; row < kAreaFirstRow + kAreaRows; ++row) {
      uint8_t* line = plane + row * kPlaneBytesPerRow;
      Piece kept[kPieces];
      for (int i = 0; i < kPieces; ++i)
        std::memcpy(&kept[i], line + from + PieceStart(i), kPieceBytes);
      for (int i = 0; i < kPieces; ++i)
        std::memcpy(line + to + PieceStart(i), &kept[i], kPieceBytes);
    }
  }
}

// The area's bytes of `count` screen rows from row `from` to row `to`,
// taken in the order that reads every row before it is overwritten. The
// bytes either side (the frame, the vertical bar) stay.
void MoveAreaRows(State& s, int from, int to, int count) {
  const bool upwards = to < from;
  for (int p = 0; p < kPlaneCount; ++p) {
    uint8_t* plane = DrawnPlane(s, p) + kAreaFirstByte;
    for (int i = 0; i < count; ++i) {
      const int r = upwards ? i : count - 1 - i;
      std::memcpy(plane + (to + r) * kPlaneBytesPerRow, plane + (from + r) * kPlaneBytesPerRow,
                  kAreaBytes);
    }
  }
}

constexpr int kMovedRows = kAreaRows - kStripPixels;  // 297

// Follows the pointer along a track from the press at `start` until
// release: `position` picks the pointer's coordinate, `draw` puts the thumb
// at its new place. The thumb stays where it was if the pointer never moves.
template <typename Position, typename Draw>
int DragThumb(State& s, int start, int thumb, int travel, Position position, Draw draw) {
  int last = start;
  int moved = thumb;
  for (MouseState m = ReadMouseRelative(s); m.left; m = ReadMouseRelative(s)) {
    if (position(m) == last) continue;
    last = position(m);
    const int t = thumb + (last - start);
    moved = t < 0 ? 0 : (t > travel ? travel : t);
    draw(moved);
  }
  return moved;
}

// Every handler leaves the origin at most at its highest value; only a swap
// to a smaller picture (Undo after Reduction) can leave it past the end,
// where nothing of the picture would show and no bar could bring it back.
void KeepOriginInPicture(State& s) {
  const int highestColumn = s.image.width - SourceSpan(s, kAreaWidth);
  const int highestRow = s.image.height - SourceSpan(s, kAreaRows);
  if (s.view.originColumn > highestColumn)
    s.view.originColumn = static_cast<uint16_t>(highestColumn > 0 ? highestColumn : 0);
  if (s.view.originRow > highestRow)
    s.view.originRow = static_cast<uint16_t>(highestRow > 0 ? highestRow : 0);
}

bool PointerOnThumb(int pointer, int trackStart, int thumb) {
  return trackStart + thumb <= pointer && pointer < trackStart + thumb + kThumbSize;
}

}  // namespace

void DrawStatus(State& s) {
  MainFrameScope main(s);
  Fill(s, kStatusX, kStatusY, kStatusWidth, kStatusHeight, kStatusColour);
  DrawString(s, kLabelX, kLabelY, kZoomTable[ZoomIndex(s.view.zoom)].label, kInkColour);
}

void FullRedraw(State& s) {
  MainFrameScope main(s);
  KeepOriginInPicture(s);
  DrawStatus(s);
  const uint16_t notDrawn =
      RenderAt(s, s.view.originColumn, s.view.originRow, kAreaWidth, kAreaRows, kAreaOffset);
  if (notDrawn != 0) {
    // Floating text below the picture would be covered by the fill, and
    // the next inversion would leave its print there: it comes off first
    // and goes on again over the fill.
    EraseTextOverlay(s);
    Fill(s, kAreaX, kAreaBottom - notDrawn, kAreaWidth, notDrawn, kOutsideColour);
    DrawTextOverlay(s);
  }
  FillTracks(s);
  ClearFlags(s, kFileChosen | kHorizontalBarActive | kVerticalBarActive);
  s.view.zoomedWidth = static_cast<uint16_t>(ScreenSpan(s, s.image.width));
  if (s.view.zoomedWidth > kAreaWidth) {
    SetFlags(s, kHorizontalBarActive);
    DrawHorizontalThumb(s, kHTrackLength);
  }
  s.view.zoomedHeight = static_cast<uint16_t>(ScreenSpan(s, s.image.height));
  if (s.view.zoomedHeight > kAreaRows) {
    SetFlags(s, kVerticalBarActive);
    DrawVerticalThumb(s, kVTrackLength);
  }
}

void ViewFromCorner(State& s) {
  s.view.originColumn = 0;
  s.view.originRow = 0;
}

void ResetView(State& s) {
  s.appFlags = static_cast<uint16_t>((s.appFlags & 0xFF00) | kPictureLoaded);
  s.view.zoom = kZoomTable[kOneToOne].factor;
  s.view.originColumn = 0;
  s.view.originRow = 0;
  s.view.horizontalThumb = 0;
  s.view.verticalThumb = 0;
  FullRedraw(s);
}

uint16_t DrawThumb(State& s, int x, int y, int trackLength, int total, int position, int visible,
                   bool vertical) {
  const int travel = trackLength - kThumbSize;
  if (vertical)
    Fill(s, x, y, kTrackThickness, trackLength - 1, kTrackColour);
  else
    Fill(s, x, y, trackLength - 1, kTrackThickness, kTrackColour);
  // A bar is active only when the picture is larger than the view; the
  // guard keeps a caller that asks anyway from dividing by zero.
  int t = total > visible ? travel * position / (total - visible) : 0;
  if (t > travel) t = travel;
  if (t < 0) t = 0;
  if (vertical)
    RaisedButton(s, x - 1, y - 1 + t, kThumbSize, kThumbSize);
  else
    RaisedButton(s, x - 1 + t, y - 1, kThumbSize, kThumbSize);
  return static_cast<uint16_t>(t);
}

void ZoomOut(State& s) {
  const int i = ZoomIndex(s.view.zoom);
  if (!AnyFlag(s, kPictureLoaded) || i == kZoomSteps - 1) return;
  s.view.zoom = kZoomTable[i + 1].factor;
  s.view.originColumn = 0;
  s.view.originRow = 0;
  s.view.horizontalThumb = 0;
  s.view.verticalThumb = 0;
  FullRedraw(s);
}

void ZoomIn(State& s) {
  const int i = ZoomIndex(s.view.zoom);
  if (!AnyFlag(s, kPictureLoaded) || i == 0) return;
  s.view.zoom = kZoomTable[i - 1].factor;
  FullRedraw(s);
}

void ScrollRight(State& s) {
  if (!AnyFlag(s, kHorizontalBarActive)) return;
  MainFrameScope main(s);
  EraseTextOverlay(s);
  const int highest = s.image.width - SourceSpan(s, kAreaWidth);
  const int column = s.view.originColumn + ScrollStep(s);
  if (column >= highest) {
    s.view.originColumn = static_cast<uint16_t>(highest);
    FullRedraw(s);
  } else {
    s.view.originColumn = static_cast<uint16_t>(column);
    MoveColumns(s, kAreaFirstByte + kStripBytes, kAreaFirstByte);
    RenderAt(s, column + SourceSpan(s, kAreaWidth - kStripPixels), s.view.originRow, kStripPixels,
             kAreaRows, kRightStripOffset);
  }
  DrawHorizontalThumb(s, kHTrackLength + 1);
}

void ScrollLeft(State& s) {
  if (!AnyFlag(s, kHorizontalBarActive)) return;
  MainFrameScope main(s);
  EraseTextOverlay(s);
  if (s.view.originColumn < ScrollStep(s)) {
    s.view.originColumn = 0;
    FullRedraw(s);
  } else {
    s.view.originColumn = static_cast<uint16_t>(s.view.originColumn - ScrollStep(s));
    MoveColumns(s, kAreaFirstByte, kAreaFirstByte + kStripBytes);
    RenderAt(s, s.view.originColumn, s.view.originRow, kStripPixels, kAreaRows, kAreaOffset);
  }
  DrawHorizontalThumb(s, kHTrackLength + 1);
}

void ScrollDown(State& s) {
  if (!AnyFlag(s, kVerticalBarActive)) return;
  MainFrameScope main(s);
  EraseTextOverlay(s);
  const int highest = s.image.height - SourceSpan(s, kAreaRows);
  const int row = s.view.originRow + ScrollStep(s);
  if (row >= highest) {
    s.view.originRow = static_cast<uint16_t>(highest);
    FullRedraw(s);
  } else {
    s.view.originRow = static_cast<uint16_t>(row);
    MoveAreaRows(s, kAreaFirstRow + kStripPixels, kAreaFirstRow, kMovedRows);
    RenderAt(s, s.view.originColumn, row + SourceSpan(s, kMovedRows), kAreaWidth, kStripPixels,
             kBottomStripOffset);
  }
  DrawVerticalThumb(s, kVTrackLength + 1);
}

void ScrollUp(State& s) {
  if (!AnyFlag(s, kVerticalBarActive)) return;
  MainFrameScope main(s);
  EraseTextOverlay(s);
  if (s.view.originRow < ScrollStep(s)) {
    s.view.originRow = 0;
    FullRedraw(s);
  } else {
    s.view.originRow = static_cast<uint16_t>(s.view.originRow - ScrollStep(s));
    MoveAreaRows(s, kAreaFirstRow, kAreaFirstRow + kStripPixels, kMovedRows);
    RenderAt(s, s.view.originColumn, s.view.originRow, kAreaWidth, kStripPixels, kAreaOffset);
  }
  DrawVerticalThumb(s, kVTrackLength + 1);
}

void HorizontalTrack(State& s) {
  if (!AnyFlag(s, kHorizontalBarActive)) return;
  MainFrameScope main(s);
  const int pointer = s.pointer.x - s.mainFrame.x;
  if (!PointerOnThumb(pointer, kHTrackX, s.view.horizontalThumb)) return;
  const int t = DragThumb(
      s, pointer, s.view.horizontalThumb, kHThumbTravel, [](const MouseState& m) { return m.x; },
      [&s](int at) {
        s.view.horizontalThumb = static_cast<uint16_t>(at);
        Fill(s, kHTrackX, kHTrackY, kHTrackLength, kTrackThickness, kTrackColour);
        RaisedButton(s, kHTrackX - 1 + at, kHTrackY - 1, kThumbSize, kThumbSize);
      });
  s.view.horizontalThumb = static_cast<uint16_t>(t);
  const int highest = s.image.width - SourceSpan(s, kAreaWidth);
  s.view.originColumn = static_cast<uint16_t>(highest * t / (kHThumbTravel + 1));
  FullRedraw(s);
}

void VerticalTrack(State& s) {
  if (!AnyFlag(s, kVerticalBarActive)) return;
  MainFrameScope main(s);
  const int pointer = s.pointer.y - s.mainFrame.y;
  if (!PointerOnThumb(pointer, kVTrackY, s.view.verticalThumb)) return;
  const int t = DragThumb(
      s, pointer, s.view.verticalThumb, kVThumbTravel, [](const MouseState& m) { return m.y; },
      [&s](int at) {
        s.view.verticalThumb = static_cast<uint16_t>(at);
        Fill(s, kVTrackX, kVTrackY, kTrackThickness, kVTrackLength, kTrackColour);
        RaisedButton(s, kVTrackX - 1, kVTrackY - 1 + at, kThumbSize, kThumbSize);
      });
  s.view.verticalThumb = static_cast<uint16_t>(t);
  const int highest = s.image.height - SourceSpan(s, kAreaRows);
  s.view.originRow = static_cast<uint16_t>(highest * t / (kVThumbTravel + 1));
  FullRedraw(s);
}

}  // namespace lmr
