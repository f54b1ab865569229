/*
 * Turns the list of commands into answers to a program that polls its mouse and keys. ReadMouse
 * and ReadKey advance the same cursor, so the script keeps its order whichever the program calls.
 * Aim changes the target alone, and Report adds to the position what it hands out, so the program
 * and the player agree on where the pointer stands.
 */
#include "platform/headless/script_player.h"

#include <algorithm>

#include "ui/limits.h"

namespace lmr {
namespace {

constexpr int kMotionLimit = 127;  // what a signed 8-bit counter holds

// A longer way takes several reads: 300 to the right goes out as 127, 127 and 46.
int Step(int from, int to) { return std::clamp(to - from, -kMotionLimit, kMotionLimit); }

}  // namespace

// Motion still owed is reported before any command; a command waits until
// the button has kept its state for the hold.
std::optional<MouseRead> ScriptPlayer::ReadMouse() {
  for (;;) {
    if (x_ != targetX_ || y_ != targetY_) return Report(Step(x_, targetX_), Step(y_, targetY_));
    if (hold_ > 0) return Report(0, 0);
    if (next_ == script_.commands.size()) return std::nullopt;
    const ScriptCommand& c = script_.commands[next_];
    switch (c.op) {
      case ScriptOp::kMove:
        ++next_;
        Aim(c);  // a move to where the pointer stands takes no read
        continue;
      case ScriptOp::kPress:
      case ScriptOp::kRelease:
        ++next_;
        SetButton(c);
        // This read is the first of the hold: SetButton sets 3, Report leaves 2, and two more
        // reads follow before the next command.
        return Report(0, 0);
      case ScriptOp::kKey:
        // The key stays next, for ReadKey to take; reads in a row that end here are counted
        // towards the limit.
        return WaitForKeyRead(c);
      default:
        // Moved on first, so a command whose effect throws is not played again.
        ++next_;
        effects_.CarryOut(c);
        return Report(0, 0);
    }
  }
}

// The program is not watching the mouse: mouse commands take effect at
// once and their motion waits for the next mouse reads.
std::optional<uint8_t> ScriptPlayer::ReadKey() {
  waits_ = 0;
  while (next_ < script_.commands.size()) {
    const ScriptCommand& c = script_.commands[next_++];
    switch (c.op) {
      case ScriptOp::kMove:
        Aim(c);
        break;
      case ScriptOp::kPress:
      case ScriptOp::kRelease:
        SetButton(c);
        break;
      case ScriptOp::kKey:
        return static_cast<uint8_t>(c.a);
      default:
        effects_.CarryOut(c);
        break;
    }
  }
  return std::nullopt;
}

void ScriptPlayer::Append(const Script& more) {
  const int offset = static_cast<int>(script_.lines.size());
  for (ScriptCommand c : more.commands) {
    c.line += offset;
    script_.commands.push_back(std::move(c));
  }
  script_.lines.insert(script_.lines.end(), more.lines.begin(), more.lines.end());
}

bool ScriptPlayer::Over() const {
  return next_ == script_.commands.size() && hold_ == 0 && x_ == targetX_ && y_ == targetY_;
}

void ScriptPlayer::Place(int x, int y, bool left) {
  // Setting the target as well drops any motion still owed; a hold goes on.
  x_ = targetX_ = std::clamp(x, 0, kPointerMaxX);
  y_ = targetY_ = std::clamp(y, 0, kPointerMaxY);
  left_ = left;
}

MouseRead ScriptPlayer::Report(int dx, int dy) {
  x_ += dx;
  y_ += dy;
  if (hold_ > 0) --hold_;
  waits_ = 0;
  return {static_cast<int8_t>(dx), static_cast<int8_t>(dy), left_};
}

MouseRead ScriptPlayer::WaitForKeyRead(const ScriptCommand& c) {
  if (++waits_ >= kMouseWaitLimit)
    effects_.Stop(2, LineMessage(c,
                                 "the program kept reading the mouse while the script waits "
                                 "for a key read"));
  return {0, 0, left_};
}

void ScriptPlayer::Aim(const ScriptCommand& c) {
  targetX_ = std::clamp(c.a, 0, kPointerMaxX);
  targetY_ = std::clamp(c.b, 0, kPointerMaxY);
}

void ScriptPlayer::SetButton(const ScriptCommand& c) {
  left_ = c.op == ScriptOp::kPress;
  hold_ = kHoldReads;
}

std::string ScriptPlayer::LineMessage(const ScriptCommand& c, const char* why) const {
  const std::string& text = c.line >= 1 && c.line <= static_cast<int>(script_.lines.size())
                                ? script_.lines[c.line - 1]
                                : std::string();
  return "lmr: script line " + std::to_string(c.line) + ": " + why + ": " + text;
}

}  // namespace lmr
