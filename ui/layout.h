// Where the main window keeps its parts and the colours of the program's
// own drawing; the width limit comes along from ui/limits.h. Main window
// coordinates (its frame stands at screen x 4).
#pragma once
#include <cstdint>

#include "ui/limits.h"
#include "ui/machine.h"

namespace lmr {

inline constexpr int kMainX = 4;  // screen x of the main window
inline constexpr int kMainWidth = 631;
inline constexpr int kMainHeight = 400;

// Every window's chrome: a frame of four outlines, the close box in its
// top-left corner and the title bar beside it, both above the line at
// kTitleBarBottom.
inline constexpr int kFrameInset = 4;  // the first pixel inside the frame
inline constexpr int kCloseBoxSize = 16;
inline constexpr int kTitleBarBottom = kFrameInset + kCloseBoxSize;
inline constexpr int kInsideRight = kMainWidth - kFrameInset;    // the main window's
inline constexpr int kInsideBottom = kMainHeight - kFrameInset;  // inside, exclusive

// The picture area.
inline constexpr int kAreaX = 4;
inline constexpr int kAreaY = 36;
inline constexpr int kAreaWidth = 608;
inline constexpr int kAreaRows = 345;
inline constexpr int kAreaBottom = kAreaY + kAreaRows;  // first row below the area

// The status field, which the progress bar shares with the zoom label.
inline constexpr int kStatusX = 36;
inline constexpr int kStatusY = 383;
inline constexpr int kStatusWidth = 184;
inline constexpr int kStatusHeight = 12;

// Scroll tracks: the full redraw and the drags use one length, the arrows
// one more, so an arrow may leave the thumb a pixel further along.
inline constexpr int kHTrackX = 236;
inline constexpr int kHTrackY = 382;
inline constexpr int kHTrackLength = 360;
inline constexpr int kVTrackX = 613;
inline constexpr int kVTrackY = 52;
inline constexpr int kVTrackLength = 313;
inline constexpr int kTrackThickness = 14;
// Each bar has a line along its inner side, where its arrow buttons stand;
// the zoom buttons and the status field share the horizontal one's row.
inline constexpr int kArrowButtonSize = 16;
inline constexpr int kVBarX = kVTrackX - 1;
inline constexpr int kHBarY = kHTrackY - 1;
inline constexpr int kScrollUpY = kAreaY;
inline constexpr int kScrollDownY = kVTrackY + kVTrackLength;
inline constexpr int kScrollLeftX = kHTrackX - kArrowButtonSize;
inline constexpr int kScrollRightX = kHTrackX + kHTrackLength;
inline constexpr int kZoomOutX = kFrameInset;
inline constexpr int kZoomInX = 20;
inline constexpr int kZoomEnd = kStatusX - 1;  // where the status field's fill starts

// Colours of the window's own parts.
inline constexpr int kBackgroundColour = 14;  // window, menus, dialogs, empty area
inline constexpr int kStatusColour = 12;
inline constexpr int kTrackColour = 10;
inline constexpr int kOutsideColour = 9;  // the area beyond the picture
inline constexpr int kLitColour = 15;     // a lit menu title or item
inline constexpr int kInkColour = 0;      // lines, outlines and text
inline constexpr int kFrameColour = 12;   // a frame's inner outlines, the message box
inline constexpr int kCloseBoxColour = 10;
inline constexpr int kCloseBarColour = 8;
inline constexpr int kTitleBarColour = 15;
inline constexpr int kTitleMarkColour = 2;  // the marks of the title bar's two buttons

static_assert(kMainX + kMainWidth <= kScreenWidth);
static_assert(kAreaX + kAreaWidth <= kVTrackX && kVTrackX + kTrackThickness <= kMainWidth);
static_assert(kAreaBottom <= kHTrackY && kHTrackY + kTrackThickness <= kMainHeight);
static_assert(kStatusX + kStatusWidth <= kHTrackX);
static_assert(kVTrackY == kScrollUpY + kArrowButtonSize);
static_assert(kScrollDownY + kArrowButtonSize == kHBarY);
static_assert(kVTrackX + kTrackThickness == kInsideRight);

}  // namespace lmr
