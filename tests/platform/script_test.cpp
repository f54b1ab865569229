/*
 * Checks the script parser and the file loader by tables of texts and the commands or messages
 * they must give. ParseScript turns text into a flat list of commands, several of them for one
 * line in the case of click and type, and keeps the source lines beside them. A refused text gives
 * false and a message with the line number, the reason and the line itself. LoadScript is run on a
 * file that exists and again once it is gone.
 */
#include "platform/headless/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace lmr {
namespace {

struct Expected {
  ScriptOp op;
  int a;
  int b;
};

// Only the first count entries of commands are compared; the rest of the array is zero-filled by
// the initialiser. A row with more than six commands needs a larger array.
struct ValidCase {
  const char* name;
  const char* script;
  int count;
  Expected commands[6];
};

constexpr ScriptOp kMove = ScriptOp::kMove;
constexpr ScriptOp kPress = ScriptOp::kPress;
constexpr ScriptOp kRelease = ScriptOp::kRelease;
constexpr ScriptOp kKey = ScriptOp::kKey;
constexpr ScriptOp kClock = ScriptOp::kClock;
constexpr ScriptOp kIdle = ScriptOp::kIdle;
constexpr ScriptOp kHalt = ScriptOp::kHalt;

// Operands a command does not use are expected to be 0, so press is {kPress, 0, 0}. Only the first
// space after type is a separator: "type  x " gives a space, x and a space.
constexpr ValidCase kValid[] = {
    {"move", "move 10 20", 1, {{kMove, 10, 20}}},
    {"move off the screen is kept for the machine to clamp",
     "move -5 9999",
     1,
     {{kMove, -5, 9999}}},
    {"click is move, press, release",
     "click 3 4",
     3,
     {{kMove, 3, 4}, {kPress, 0, 0}, {kRelease, 0, 0}}},
    {"press and release", "press\nrelease", 2, {{kPress, 0, 0}, {kRelease, 0, 0}}},
    {"type gives one key per character, spaces included",
     "type a b",
     3,
     {{kKey, 'a', 0}, {kKey, ' ', 0}, {kKey, 'b', 0}}},
    {"type keeps leading and trailing spaces of the text",
     "type  x ",
     3,
     {{kKey, ' ', 0}, {kKey, 'x', 0}, {kKey, ' ', 0}}},
    {"key codes at both ends", "key 0\nkey 255", 2, {{kKey, 0, 0}, {kKey, 255, 0}}},
    {"clock with one or two hour digits",
     "clock 7:05\nclock 23:59",
     2,
     {{kClock, 7, 5}, {kClock, 23, 59}}},
    {"idle beyond a day", "idle 1441", 1, {{kIdle, 1441, 0}}},
    {"comments, blank lines and spaces around a command",
     "# c\n\n  \t\n  halt  \n",
     1,
     {{kHalt, 0, 0}}},
    {"DOS line ends", "halt\r\nmove 1 2\r\n", 2, {{kHalt, 0, 0}, {kMove, 1, 2}}},
    {"indented comment", "   # move 1\nmove 7 8", 1, {{kMove, 7, 8}}},
};

TEST(ScriptTest, ParsesEachCommand) {
  for (const ValidCase& c : kValid) {
    SCOPED_TRACE(c.name);
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript(c.script, script, error)) << error;
    // Stops here on a wrong count, since the loop below would otherwise index past the end of the
    // commands.
    ASSERT_EQ(static_cast<int>(script.commands.size()), c.count);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(script.commands[i].op, c.commands[i].op) << "command " << i;
      EXPECT_EQ(script.commands[i].a, c.commands[i].a) << "command " << i;
      EXPECT_EQ(script.commands[i].b, c.commands[i].b) << "command " << i;
    }
  }
}

TEST(ScriptTest, ShotTakesTheRestOfTheLineAsTheFile) {
  Script script;
  std::string error;
  // Unlike type, shot drops the spaces around its text: two before the name and one after it go,
  // while the one inside "a b.png" stays.
  ASSERT_TRUE(ParseScript("shot  out/a b.png \n", script, error)) << error;
  ASSERT_EQ(script.commands.size(), 1u);
  EXPECT_EQ(script.commands[0].op, ScriptOp::kShot);
  EXPECT_EQ(script.commands[0].text, "out/a b.png");
}

TEST(ScriptTest, CommandsKnowTheirLineCountingSkippedOnes) {
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript("# start\n\nmove 1 2\n# then\nclick 5 5\ntype ab", script, error));
  const int lines[] = {3, 5, 5, 5, 6, 6};
  ASSERT_EQ(script.commands.size(), std::size(lines));
  for (size_t i = 0; i < std::size(lines); ++i) EXPECT_EQ(script.commands[i].line, lines[i]);
  ASSERT_EQ(script.lines.size(), 6u);
  EXPECT_EQ(script.lines[4], "click 5 5");
}

struct BadCase {
  const char* script;
  const char* error;
};

// The message quotes the line as written, leading spaces included, but without its carriage
// return. A clock of the wrong shape, such as 12:5, is told apart from a well-formed one out of
// range, such as 24:00.
constexpr BadCase kBad[] = {
    {"halt\njump 3 4", "script line 2: unknown command: jump 3 4"},
    {"Move 1 2", "script line 1: unknown command: Move 1 2"},
    {"move 10", "script line 1: expected X and Y: move 10"},
    {"move 1 2 3", "script line 1: expected X and Y: move 1 2 3"},
    {"move a 2", "script line 1: X and Y must be whole numbers: move a 2"},
    {"click 1.5 2", "script line 1: X and Y must be whole numbers: click 1.5 2"},
    {"# ok\n\n  click 1", "script line 3: expected X and Y:   click 1"},
    {"key 256", "script line 1: expected a key code 0 to 255: key 256"},
    {"key -1", "script line 1: expected a key code 0 to 255: key -1"},
    {"key 0x1b", "script line 1: expected a key code 0 to 255: key 0x1b"},
    {"key", "script line 1: expected a key code 0 to 255: key"},
    {"move 1 2\r\nkey 300\r\n", "script line 2: expected a key code 0 to 255: key 300"},
    {"clock 24:00", "script line 1: no such time of day: clock 24:00"},
    {"clock 12:60", "script line 1: no such time of day: clock 12:60"},
    {"clock 1200", "script line 1: expected HH:MM: clock 1200"},
    {"clock 12:5", "script line 1: expected HH:MM: clock 12:5"},
    {"clock 123:05", "script line 1: expected HH:MM: clock 123:05"},
    {"idle -3", "script line 1: expected a number of minutes: idle -3"},
    {"idle", "script line 1: expected a number of minutes: idle"},
    {"press now", "script line 1: takes no arguments: press now"},
    {"halt 0", "script line 1: takes no arguments: halt 0"},
    {"shot   ", "script line 1: expected a file name: shot   "},
    {"type", "script line 1: nothing to type: type"},
    {"type ", "script line 1: nothing to type: type "},
};

TEST(ScriptTest, MalformedLineNamesItsNumberReasonAndText) {
  for (const BadCase& c : kBad) {
    SCOPED_TRACE(c.script);
    Script script;
    std::string error;
    EXPECT_FALSE(ParseScript(c.script, script, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(ScriptTest, LoadsAFileAndNamesOneThatIsMissing) {
  const std::string path = ::testing::TempDir() + "lmr_script_test.txt";
  std::ofstream(path) << "move 5 6\nkey 13\n";
  Script script;
  std::string error;
  ASSERT_TRUE(LoadScript(path, script, error)) << error;
  ASSERT_EQ(script.commands.size(), 2u);
  EXPECT_EQ(script.commands[1].op, ScriptOp::kKey);
  EXPECT_EQ(script.commands[1].a, 13);
  std::remove(path.c_str());

  // The same path, now removed, must fail with a message that names it.
  EXPECT_FALSE(LoadScript(path, script, error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST(ScriptTest, ALineOrAScriptAboveItsLimitIsRefusedNamingTheLimit) {
  // With the limit at 4096, "type " takes 5 characters and leaves 4091 for the text; one more
  // letter makes 4097 and is refused. The message then quotes just the first 40 characters, "type
  // " and 35 of the x's, followed by dots.
  const std::string longest(kMaxScriptLine - 5, 'x');  // "type " and this: the limit
  struct Case {
    std::string text;
    std::string error;  // empty: parsed
  };
  const Case cases[] = {
      {"halt\ntype " + longest + "\n", ""},
      {"halt\ntype " + longest + "\r\n", ""},  // the carriage return is no part of the line
      {"halt\ntype " + longest + "y\n",
       "script line 2: longer than 4096 characters, the most a line may have: type " +
           std::string(35, 'x') + "..."},
  };
  for (const Case& c : cases) {
    Script script;
    std::string error;
    EXPECT_EQ(ParseScript(c.text, script, error), c.error.empty()) << error;
    // For the rows that parse, this also requires that the error is left empty.
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace lmr
