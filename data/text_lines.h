// Reading the tables compiled in as text (the font, the saver's pictures)
// line by line while compiling.
#pragma once
#include <string_view>

namespace lmr::text {

// Reads the next line of the text and moves past it.
constexpr std::string_view NextLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

// Blank lines and lines starting with ';' say nothing.
constexpr bool Skipped(std::string_view line) { return line.empty() || line[0] == ';'; }

}  // namespace lmr::text
