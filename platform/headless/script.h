// The input script of the headless machine: one command a line, read whole
// before the program starts. docs/design.md gives the language.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lmr {

// `click` becomes move, press, release; `type` becomes one kKey per
// character, so the machine only ever sees these.
enum class ScriptOp : uint8_t {
  kMove,  // a = x, b = y, as written (the machine clamps)
  kPress,
  kRelease,
  kKey,    // a = key code 0..255
  kClock,  // a = hour, b = minute
  kIdle,   // a = minutes
  kShot,   // text = host file
  kHalt,
};

struct ScriptCommand {
  ScriptOp op = ScriptOp::kHalt;
  int a = 0;
  int b = 0;
  std::string text;
  int line = 0;  // 1-based line of the script
};

struct Script {
  std::vector<ScriptCommand> commands;
  std::vector<std::string> lines;  // the script as written, for messages
};

// Far above any script written by hand or made by a program (a click on
// every pixel of the screen takes 3.6 MB; the longest `type` a dialog
// takes is a few dozen characters), so that a device or a runaway file is
// refused rather than read until memory runs out.
inline constexpr size_t kMaxScriptBytes = 8u << 20;
inline constexpr size_t kMaxScriptLine = 4096;

// On a malformed line, false and `error` = "script line N: <why>: <text>";
// the caller puts "lmr: " before it.
bool ParseScript(std::string_view text, Script& out, std::string& error);

// `source` is a host file or "-" for standard input. A FIFO or a device is
// read as a stream, never waited on for a writer that is not there.
bool LoadScript(const std::string& source, Script& out, std::string& error);

}  // namespace lmr
