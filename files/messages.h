// The message boxes of the picture files: what Open, Save, the file dialog
// and the readers say when they refuse something. Positions are inside the
// box (ui/dialog.h MessageBox); the leading spaces belong to the texts.
#pragma once
#include "ui/tables.h"

namespace lmr {

inline constexpr TextItem kExtensionItems[] = {
    {73, 90, 0, "Only Following Files"},
    {80, 105, 0, "are Supported, Sorry."},
    {68, 130, 0, ".BMP .TIF .JIF .JPG .ZPX"},
};
inline constexpr TextList kExtensionMessage = MakeTextList(kExtensionItems);

inline constexpr TextItem kSaveAsItems[] = {
    {95, 100, 0, "Only *.ZPX Format"},
    {135, 120, 0, "Available"},
};
inline constexpr TextList kSaveAsMessage = MakeTextList(kSaveAsItems);

inline constexpr TextItem kWidthItems[] = {
    {60, 90, 0, "Image Width is too Big"},
    {60, 106, 0, "          to Open, Sorry."},
    {60, 120, 0, "(Image Width must be"},
    {60, 136, 0, "     less than 1000 pix.)"},
};
inline constexpr TextList kWidthMessage = MakeTextList(kWidthItems);

// Not a refusal: the reader shows it and goes on.
inline constexpr TextItem kPaletteItems[] = {
    {60, 84, 0, "This File Includes"},
    {80, 100, 0, "Poor Color Information."},
    {60, 120, 0, "It will be Extended"},
    {60, 136, 0, "         into Full Color."},
};
inline constexpr TextList kPaletteNotice = MakeTextList(kPaletteItems);

inline constexpr TextItem kMonochromeItems[] = {
    {60, 100, 0, "Monocrome File is not"},
    {60, 120, 0, "       Supported, Sorry"},
};
inline constexpr TextList kMonochromeMessage = MakeTextList(kMonochromeItems);

inline constexpr TextItem kZpxFormatItems[] = {{90, 110, 0, "ZPX File Format Error"}};
inline constexpr TextList kZpxFormatError = MakeTextList(kZpxFormatItems);

inline constexpr TextItem kBadFileNameItems[] = {{105, 110, 0, "Bad File Name"}};
inline constexpr TextList kBadFileName = MakeTextList(kBadFileNameItems);

inline constexpr TextItem kDriveNotReadyItems[] = {{90, 110, 0, "Drive is not Ready"}};
inline constexpr TextList kDriveNotReady = MakeTextList(kDriveNotReadyItems);

inline constexpr TextItem kBitMapFormatItems[] = {{90, 110, 0, "Bit Map Format Error"}};
inline constexpr TextList kBitMapFormatError = MakeTextList(kBitMapFormatItems);

inline constexpr TextItem kJpegItems[] = {
    {90, 100, 0, "This JPEG File"},
    {68, 120, 0, "cannot be Opened, Sorry."},
};
inline constexpr TextList kJpegCannotOpen = MakeTextList(kJpegItems);

inline constexpr TextItem kTifFormatItems[] = {{90, 110, 0, "TIF File Format Error"}};
inline constexpr TextList kTifFormatError = MakeTextList(kTifFormatItems);

inline constexpr TextItem kCompressedItems[] = {
    {60, 100, 0, "Compressed Format is"},
    {60, 120, 0, " not Supported, Sorry"},
};
inline constexpr TextList kCompressedMessage = MakeTextList(kCompressedItems);

// Ours: the original never looked at a write's result. A picture that did
// not fit on the work drive is refused whole; the old one stays.
inline constexpr TextItem kWorkDriveFullItems[] = {{90, 110, 0, "Work Drive is Full"}};
inline constexpr TextList kWorkDriveFull = MakeTextList(kWorkDriveFullItems);

// Ours too: a ZPX file that could not be written whole; any older file of
// that name is kept as it was.
inline constexpr TextItem kCannotSaveItems[] = {
    {124, 100, 0, "This File"},
    {68, 120, 0, "cannot be Saved, Sorry."},
};
inline constexpr TextList kCannotSave = MakeTextList(kCannotSaveItems);

}  // namespace lmr
