// Plays a script into a machine's mouse and key reads, as docs/design.md
// tells: mouse commands by mouse reads (a press or release held three
// reads), keys by key reads, and the machine's own commands (clock, idle,
// shot, halt) each at a read of its own. The headless machine plays its
// whole input so; the window plays its start-up input so before live input.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/headless/script.h"
#include "ui/machine.h"

namespace lmr {

// Reads a pressed or released button keeps before the next command.
inline constexpr int kHoldReads = 3;
// Mouse reads in a row with a key command next before the run is given up.
inline constexpr long kMouseWaitLimit = 100000;

// What the machine does for the commands that are its own.
class ScriptEffects {
 public:
  virtual ~ScriptEffects() = default;
  // clock, idle, shot or halt.
  virtual void CarryOut(const ScriptCommand& c) = 0;
  // Ends the run: a script and program that wait for each other.
  [[noreturn]] virtual void Stop(int status, const std::string& message) = 0;
};

class ScriptPlayer {
 public:
  ScriptPlayer(Script script, ScriptEffects& effects)
      : script_(std::move(script)), effects_(effects) {}

  // The read's motion and button, or nothing once every command has been
  // carried out and no motion or hold is owed.
  std::optional<MouseRead> ReadMouse();
  // The next key, carrying out every command before it; nothing when the
  // script ends before one.
  std::optional<uint8_t> ReadKey();

  // More commands after those still to come (the lines numbered in `more`).
  void Append(const Script& more);
  // Nothing left to play.
  bool Over() const;

  // Where the program's pointer stands as the script has moved it; the
  // program's pointer starts at the screen's centre.
  int x() const { return x_; }
  int y() const { return y_; }
  bool left() const { return left_; }
  // A machine whose live input moved the pointer tells the player so.
  void Place(int x, int y, bool left);

  // "lmr: script line N: WHY: TEXT".
  std::string LineMessage(const ScriptCommand& c, const char* why) const;

 private:
  MouseRead Report(int dx, int dy);
  MouseRead WaitForKeyRead(const ScriptCommand& c);
  void Aim(const ScriptCommand& c);
  void SetButton(const ScriptCommand& c);

  Script script_;
  ScriptEffects& effects_;
  size_t next_ = 0;  // the next command to carry out

  // The pointer as the program has been told of it, and where the script
  // sends it; the difference is motion still to report.
  int x_ = 320;
  int y_ = 200;
  int targetX_ = 320;
  int targetY_ = 200;
  bool left_ = false;
  int hold_ = 0;    // reads the button keeps its state before the next command
  long waits_ = 0;  // mouse reads in a row with a key command next
};

}  // namespace lmr
