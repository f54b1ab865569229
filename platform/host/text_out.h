// The text screen on the host: the program's Shift-JIS texts shown on a
// UTF-8 terminal.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace lmr {

// Shift-JIS (with the PC's extensions) to UTF-8. A line break, CR LF or LF,
// becomes "\n"; a byte that is no character becomes U+FFFD.
std::string ShiftJisToUtf8(std::string_view text);

// Writes the text converted and flushes, so it shows before anything else
// the process does.
void WriteShiftJis(std::FILE* out, std::string_view text);

}  // namespace lmr
