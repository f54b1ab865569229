/*
 * Reads a whole script into memory and turns it into a flat list of simple commands before
 * anything is played. LoadScript gets a descriptor from OpenScript, or takes standard input, has
 * ReadScript gather the bytes and hands them to ParseScript. That cuts the text into lines and
 * gives each line that holds a command to a LineParser of its own, which appends to the shared
 * command list. Failure travels up as false with the reason in `error`; inside LineParser it is a
 * pointer to a fixed text, null for success. The first bad line ends the parse.
 */
#include "platform/headless/script.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace lmr {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits off the first blank-separated word.
std::string_view NextWord(std::string_view& rest) {
  rest = TrimLeft(rest);
  size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

bool ToInt(std::string_view word, int& value) {
  if (word.empty()) return false;
  const char* last = word.data() + word.size();
  // from_chars takes a minus sign but no plus sign or leading blank, and reports overflow through
  // `ec`; the check on `ptr` refuses a tail, so "12x" is not read as 12.
  auto [ptr, ec] = std::from_chars(word.data(), last, value);
  return ec == std::errc() && ptr == last;
}

// The argument words of a command; false when there are not exactly `n`.
bool Words(std::string_view rest, std::string_view* words, int n) {
  for (int i = 0; i < n; ++i) {
    words[i] = NextWord(rest);
    if (words[i].empty()) return false;
  }
  // `rest` is a copy, so the caller's view stays whole. With n = 2, "10 20 30" fills both words
  // and then fails here on the "30" left over.
  return Trim(rest).empty();
}

bool TwoDigits(std::string_view s, int& value, size_t minDigits) {
  if (s.size() < minDigits || s.size() > 2) return false;
  // Checked before ToInt, which alone would take "-5".
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return ToInt(s, value);
}

// Fills `commands` from one non-blank, non-comment line, or says why not.
class LineParser {
 public:
  LineParser(std::string_view line, int number, std::vector<ScriptCommand>& out)
      : rest_(line), number_(number), out_(out) {}

  const char* Parse() {
    const std::string_view word = NextWord(rest_);
    if (word == "move") return Move();
    if (word == "click") return Click();
    if (word == "press") return NoArguments(ScriptOp::kPress);
    if (word == "release") return NoArguments(ScriptOp::kRelease);
    if (word == "halt") return NoArguments(ScriptOp::kHalt);
    if (word == "type") return Type();
    if (word == "key") return Key();
    if (word == "clock") return Clock();
    if (word == "idle") return Idle();
    if (word == "shot") return Shot();
    return "unknown command";
  }

 private:
  // Every command of a line carries the same line number, so the parts of a `click` or a long
  // `type` are traced back to the line they came from.
  void Add(ScriptOp op, int a = 0, int b = 0, std::string text = {}) {
    out_.push_back({op, a, b, std::move(text), number_});
  }

  const char* Point(int& x, int& y) {
    std::string_view w[2];
    if (!Words(rest_, w, 2)) return "expected X and Y";
    if (!ToInt(w[0], x) || !ToInt(w[1], y)) return "X and Y must be whole numbers";
    return nullptr;
  }

  const char* Move() {
    int x = 0, y = 0;
    if (const char* why = Point(x, y)) return why;
    Add(ScriptOp::kMove, x, y);
    return nullptr;
  }

  const char* Click() {
    int x = 0, y = 0;
    if (const char* why = Point(x, y)) return why;
    // The move goes first so that the press lands at the point.
    Add(ScriptOp::kMove, x, y);
    Add(ScriptOp::kPress);
    Add(ScriptOp::kRelease);
    return nullptr;
  }

  const char* NoArguments(ScriptOp op) {
    if (!Trim(rest_).empty()) return "takes no arguments";
    Add(op);
    return nullptr;
  }

  // The text is everything after the one blank that follows the word.
  const char* Type() {
    // NextWord leaves the separating blank at the front of rest_, so a size of 1 is that blank
    // alone. Further blanks count as text, at the end too: "type  a" gives the keys 32 and 97.
    if (rest_.size() < 2) return "nothing to type";
    // The cast keeps a byte above 127 from going negative where char is signed: 0xE9 becomes 233,
    // not -23. A UTF-8 character gives one key for each of its bytes.
    for (char c : rest_.substr(1)) Add(ScriptOp::kKey, static_cast<uint8_t>(c));
    return nullptr;
  }

  const char* Key() {
    std::string_view w[1];
    int code = 0;
    if (!Words(rest_, w, 1) || !ToInt(w[0], code) || code < 0 || code > 255)
      return "expected a key code 0 to 255";
    Add(ScriptOp::kKey, code);
    return nullptr;
  }

  const char* Clock() {
    std::string_view w[1];
    if (!Words(rest_, w, 1)) return "expected HH:MM";
    const size_t colon = w[0].find(':');
    int hour = 0, minute = 0;
    // The hour may have one digit, the minute needs two: "7:05" becomes 7 and 5, "7:5" is refused.
    // A second colon lands in the minute part and fails there.
    if (colon == std::string_view::npos || !TwoDigits(w[0].substr(0, colon), hour, 1) ||
        !TwoDigits(w[0].substr(colon + 1), minute, 2))
      return "expected HH:MM";
    if (hour > 23 || minute > 59) return "no such time of day";
    Add(ScriptOp::kClock, hour, minute);
    return nullptr;
  }

  const char* Idle() {
    std::string_view w[1];
    int minutes = 0;
    if (!Words(rest_, w, 1) || !ToInt(w[0], minutes) || minutes < 0)
      return "expected a number of minutes";
    Add(ScriptOp::kIdle, minutes);
    return nullptr;
  }

  const char* Shot() {
    const std::string_view file = Trim(rest_);
    if (file.empty()) return "expected a file name";
    Add(ScriptOp::kShot, 0, 0, std::string(file));
    return nullptr;
  }

  std::string_view rest_;
  int number_;
  std::vector<ScriptCommand>& out_;
};

}  // namespace

bool ParseScript(std::string_view text, Script& out, std::string& error) {
  out = Script{};
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final newline the rest of the text is the last line; with one, no empty line is
    // counted after it.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // DOS line ends
    if (line.size() > kMaxScriptLine) {
      error = "script line " + std::to_string(number) + ": longer than " +
              std::to_string(kMaxScriptLine) +
              " characters, the most a line may have: " + std::string(line.substr(0, 40)) + "...";
      return false;
    }
    // Blank and comment lines are kept and counted too, so the text of line N is at lines[N - 1],
    // where ScriptPlayer::LineMessage looks for it.
    out.lines.emplace_back(line);
    // Trimmed on the left alone, since blanks at the end may belong to a `type`.
    const std::string_view body = TrimLeft(line);
    if (body.empty() || body.front() == '#') continue;
    const size_t before = out.commands.size();
    if (const char* why = LineParser(body, number, out.commands).Parse()) {
      // Drops whatever the bad line added; commands of the lines before it stay in `out`, so a
      // caller must heed the result.
      out.commands.resize(before);
      error = "script line " + std::to_string(number) + ": " + why + ": " + std::string(line);
      return false;
    }
  }
  return true;
}

namespace {

std::string TooLarge(const std::string& source) {
  return "the script " + source + " is larger than " + std::to_string(kMaxScriptBytes >> 20) +
         " MB, the most a script may be";
}

// Read without blocking, a FIFO with no writer gives its end at once and
// one whose writer has yet to write gives EAGAIN; the first piece is kept.
bool HasWriter(int fd, std::string& text) {
  char piece[4096];
  ssize_t got;
  while ((got = read(fd, piece, sizeof piece)) < 0 && errno == EINTR) {
  }
  // These bytes have left the FIFO and cannot be read again, so `text` has to go on to ReadScript,
  // which appends after them.
  if (got > 0) text.append(piece, static_cast<size_t>(got));
  return got > 0 || (got < 0 && errno == EAGAIN);
}

// The whole stream, reads blocking from here on; false past the limit.
bool ReadScript(int fd, const std::string& source, std::string& text, std::string& error) {
  // With O_NONBLOCK still set, a pause in the writer's output would show as EAGAIN and be taken
  // for a read error.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  char piece[65536];
  for (;;) {
    const ssize_t got = read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "cannot read the script " + source + ": " + std::strerror(errno);
      return false;
    }
    if (got == 0) return true;
    // Tested before the append, so `text` never grows past the limit, the bytes HasWriter kept
    // included.
    if (text.size() + static_cast<size_t>(got) > kMaxScriptBytes) {
      error = TooLarge(source);
      return false;
    }
    text.append(piece, static_cast<size_t>(got));
  }
}

// A FIFO is opened without waiting for a writer: one that has none yet
// reads as its end at once and is refused, one being written is read as
// it comes, and so is a device.
int OpenScript(const std::string& source, std::string& text, std::string& error) {
  const int fd = open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) {
    error = "cannot read the script " + source + ": " + std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    error = "cannot read the script " + source + ": it is a directory";
  } else if (S_ISREG(info.st_mode) && static_cast<size_t>(info.st_size) > kMaxScriptBytes) {
    error = TooLarge(source);
  } else if (S_ISFIFO(info.st_mode) && !HasWriter(fd, text)) {
    error = "cannot read the script " + source + ": a FIFO that nothing writes to";
  } else {
    return fd;
  }
  if (fd >= 0) close(fd);
  return -1;
}

}  // namespace

bool LoadScript(const std::string& source, Script& out, std::string& error) {
  const bool standardInput = source == "-";
  std::string text;
  const int fd = standardInput ? 0 : OpenScript(source, text, error);
  if (fd < 0) return false;
  const bool read = ReadScript(fd, standardInput ? "standard input" : source, text, error);
  // Descriptor 0 belongs to the process and stays open. `out` is untouched when opening or reading
  // fails, since ParseScript is what clears it.
  if (!standardInput) close(fd);
  return read && ParseScript(text, out, error);
}

}  // namespace lmr
