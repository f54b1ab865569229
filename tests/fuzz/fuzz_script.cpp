// ParseScript on arbitrary text. What it promises:
// - a refusal names the first line it cannot take ("script line N: ..."),
//   and the text before that line parses;
// - what it takes is in range (keys 0 to 255, a time of day, minutes not
//   negative, a shot's file name without blanks at either end), each
//   command on a real line, lines in order, and `lines` is the text;
// - the commands, written back one a line in their plain form, parse to
//   the same commands.
#include <string>
#include <string_view>

#include "platform/headless/script.h"
#include "tests/fuzz/rig.h"

namespace lmr::fuzz {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string Written(const ScriptCommand& c) {
  switch (c.op) {
    case ScriptOp::kMove:
      return "move " + std::to_string(c.a) + " " + std::to_string(c.b);
    case ScriptOp::kPress:
      return "press";
    case ScriptOp::kRelease:
      return "release";
    case ScriptOp::kKey:
      return "key " + std::to_string(c.a);
    case ScriptOp::kClock:
      return "clock " + std::to_string(c.a) + ":" + (c.b < 10 ? "0" : "") + std::to_string(c.b);
    case ScriptOp::kIdle:
      return "idle " + std::to_string(c.a);
    case ScriptOp::kShot:
      return "shot " + c.text + " ";  // a carriage return at its end stays
    case ScriptOp::kHalt:
      return "halt";
  }
  return "";
}

bool Same(const ScriptCommand& x, const ScriptCommand& y) {
  return x.op == y.op && x.a == y.a && x.b == y.b && x.text == y.text;
}

void ExpectInRange(const ScriptCommand& c, int lines) {
  Expect(c.line >= 1 && c.line <= lines, "a command stands on a line of the script");
  switch (c.op) {
    case ScriptOp::kKey:
      Expect(c.a >= 0 && c.a <= 255, "a key is 0 to 255");
      break;
    case ScriptOp::kClock:
      Expect(c.a >= 0 && c.a <= 23 && c.b >= 0 && c.b <= 59, "a clock is a time of day");
      break;
    case ScriptOp::kIdle:
      Expect(c.a >= 0, "idle minutes are not negative");
      break;
    case ScriptOp::kShot:
      Expect(!c.text.empty() && !Blank(c.text.front()) && !Blank(c.text.back()) &&
                 c.text.find('\n') == std::string::npos,
             "a shot names a file without blanks around it");
      break;
    default:
      Expect(c.text.empty(), "only a shot carries text");
      break;
  }
}

// The number of lines ParseScript sees: one more than the line feeds,
// unless the text ends with one.
int LineCount(std::string_view text) {
  int n = 0;
  for (size_t at = 0; at < text.size(); ++n) {
    const size_t end = text.find('\n', at);
    at = end == std::string_view::npos ? text.size() : end + 1;
  }
  return n;
}

int Run(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static Script script, again;
  std::string error;
  const bool ok = ParseScript(text, script, error);
  const int lines = LineCount(text);
  if (!ok) {
    const std::string lead = "script line ";
    Expect(error.compare(0, lead.size(), lead) == 0, "a refusal names its line");
    const int line = std::stoi(error.substr(lead.size()));
    Expect(line >= 1 && line <= lines, "a refused line is a line of the script");
    size_t cut = 0;
    for (int i = 1; i < line; ++i) cut = text.find('\n', cut) + 1;
    std::string ignored;
    Expect(ParseScript(text.substr(0, cut), again, ignored), "the lines before a refusal parse");
    return 0;
  }
  Expect(static_cast<int>(script.lines.size()) == lines, "every line is kept");
  size_t at = 0;
  for (const std::string& line : script.lines) {
    Expect(text.compare(at, line.size(), line) == 0, "the lines are the text as written");
    at += line.size();
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size()) ++at;  // the line feed
  }
  std::string written;
  int last = 0;
  for (const ScriptCommand& c : script.commands) {
    ExpectInRange(c, lines);
    Expect(c.line >= last, "commands come in the order of their lines");
    last = c.line;
    written += Written(c) + "\n";
  }
  Expect(ParseScript(written, again, error), "the commands written back parse");
  Expect(again.commands.size() == script.commands.size(), "written back, as many commands");
  for (size_t i = 0; i < again.commands.size(); ++i)
    Expect(Same(again.commands[i], script.commands[i]), "written back, the same commands");
  return 0;
}

}  // namespace
}  // namespace lmr::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return lmr::fuzz::Guarded([&] { return lmr::fuzz::Run(data, size); });
}
