// The script player as the window uses it for start-up input: once the
// script is over a read gets nothing, so live input can take over where
// the script left the pointer; more input queues behind, its lines named
// as their own.
#include "platform/headless/script_player.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lmr {
namespace {

struct Effects : ScriptEffects {
  void CarryOut(const ScriptCommand& c) override { done.push_back(c.op); }
  [[noreturn]] void Stop(int, const std::string& message) override {
    throw std::runtime_error(message);
  }
  std::vector<ScriptOp> done;
};

Script Parse(const char* text) {
  Script s;
  std::string error;
  EXPECT_TRUE(ParseScript(text, s, error)) << error;
  return s;
}

TEST(ScriptPlayer, OverOnceEveryCommandIsCarriedOutAndNoMotionOrHoldIsOwed) {
  Effects effects;
  ScriptPlayer player(Parse("click 400 200\nshot x.png\n"), effects);
  int reads = 0, x = 320;
  bool pressed = false;
  for (std::optional<MouseRead> r; (r = player.ReadMouse()); ++reads) {
    x += r->dx;
    pressed = pressed || r->left;
    ASSERT_LT(reads, 20);
  }
  EXPECT_EQ(x, 400);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(reads, 1 + 3 + 3 + 1) << "the move, press and release held, the shot";
  EXPECT_EQ(effects.done, std::vector<ScriptOp>{ScriptOp::kShot});
  EXPECT_TRUE(player.Over());
  EXPECT_EQ(player.x(), 400);
  EXPECT_FALSE(player.ReadKey().has_value()) << "the keys are live input's now";
}

TEST(ScriptPlayer, KeysComeFromTheScriptUntilItIsOver) {
  Effects effects;
  ScriptPlayer player(Parse("type ab\n"), effects);
  EXPECT_EQ(player.ReadKey(), std::optional<uint8_t>('a'));
  EXPECT_EQ(player.ReadKey(), std::optional<uint8_t>('b'));
  EXPECT_FALSE(player.ReadKey().has_value());
  EXPECT_FALSE(player.ReadMouse().has_value());
}

// Appended input starts from where live input left the pointer, and a
// message names its line by its place in all the input played.
TEST(ScriptPlayer, AppendedInputMovesFromWherePlacedAndNamesItsOwnLines) {
  Effects effects;
  ScriptPlayer player(Parse("# start-up\nmove 10 10\n"), effects);
  while (player.ReadMouse()) {
  }
  player.Place(100, 50, false);
  player.Append(Parse("move 110 50\nkey 13\n"));
  const std::optional<MouseRead> r = player.ReadMouse();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->dx, 10);
  EXPECT_EQ(r->dy, 0);
  try {
    for (long i = 0; i <= kMouseWaitLimit; ++i) player.ReadMouse();
    FAIL() << "no end to a mouse wait for a key read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("script line 4: "), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(": key 13"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace lmr
