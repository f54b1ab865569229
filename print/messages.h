// The message box of printing. Positions are inside the box (ui/dialog.h
// MessageBox), as in files/messages.h.
#pragma once
#include "ui/tables.h"

namespace lmr {

// Ours: the original waited for the printer for ever. A port that does
// not come ready within a few seconds stops the job here.
inline constexpr TextItem kPrinterNotReadyItems[] = {{80, 110, 0, "Printer is not Ready"}};
inline constexpr TextList kPrinterNotReady = MakeTextList(kPrinterNotReadyItems);

}  // namespace lmr
