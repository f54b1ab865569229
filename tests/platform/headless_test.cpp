/*
 * Runs short scripts through the headless machine and checks what a program asking for mouse,
 * keys, clock, printer and screen shots would see. Start parses a script and builds a machine
 * whose exit hook throws Ended, so the end of a run arrives as an exception out of a read. The
 * script advances as the program asks, which is why the tests count reads and fix their order.
 * Further tests cover the indexed PNG round trip and, in child processes, the endings used when no
 * hook is set.
 */
#include "platform/headless/headless_machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/indexed_png.h"
#include "platform/host/printer_port.h"
#include "tests/platform/scratch_files.h"

namespace lmr {
namespace {

using test::ReadFile;
using test::TempPath;

// How the test's exit hook ends a run.
struct Ended {
  int status;
  std::string message;
};

// One mouse read as the tables list it: the motion since the read before and the left button's
// state.
struct Read {
  int dx;
  int dy;
  bool left;
};

constexpr bool U = false;  // button up
constexpr bool D = true;   // button down

class HeadlessTest : public ::testing::Test {
 protected:
  // Replaces any machine from an earlier call, so the returned reference holds until the next
  // Start or a reset of machine_.
  HeadlessMachine& Start(const char* text, const char* printer = nullptr) {
    Script script;
    std::string error;
    EXPECT_TRUE(ParseScript(text, script, error)) << error;
    machine_ = std::make_unique<HeadlessMachine>(std::move(script), printer);
    // Throwing stops the run inside the read that ended it and carries status and message to the
    // test.
    machine_->exitHook = [](int status, const std::string& message) {
      throw Ended{status, message};
    };
    return *machine_;
  }

  // Mouse reads until the run ends (or `limit` reads, a test failure).
  std::vector<Read> ReadsToEnd(Ended& end, int limit = 1000) {
    // Declared outside the try, so the reads made before the end survive the exception.
    std::vector<Read> reads;
    try {
      for (int i = 0; i < limit; ++i) {
        const MouseRead r = machine_->ReadMouse();
        reads.push_back({r.dx, r.dy, r.left});
      }
      ADD_FAILURE() << "the run did not end";
    } catch (const Ended& e) {
      end = e;
    }
    return reads;
  }

  std::unique_ptr<HeadlessMachine> machine_;
};

struct SequenceCase {
  const char* name;
  const char* script;
  const char* keys;  // key reads made first, and what they return
  int status;        // how the run ends once the reads are done
  // How many entries of the array below are meant; the rest are zeros and are not compared.
  int count;
  Read reads[12];
};

// The pointer starts at 320, 200, and a step carries at most 127 on each axis. In the first row dx
// adds up to -320 and dy to 186, so the pointer stops at 386 although the script asks for 399; in
// the second, 127 + 127 + 55 = 309 leads to 629. A press or release lasts three reads, and motion
// still owed may use them: after a key read, 280 across and -150 down come as three reads with the
// button already down.
constexpr SequenceCase kSequences[] = {
    {"a long move goes in steps of 127",
     "move 0 399",
     "",
     2,
     3,
     {{-127, 127, U}, {-127, 59, U}, {-66, 0, U}}},
    {"a move past the right and top edges stops at 629, 0",
     "move 5000 -50",
     "",
     2,
     3,
     {{127, -127, U}, {127, -73, U}, {55, 0, U}}},
    {"a move to where the pointer stands takes no read",
     "move 320 200\npress",
     "",
     2,
     3,
     {{0, 0, D}, {0, 0, D}, {0, 0, D}}},
    {"press and release each hold three reads",
     "press\nrelease",
     "",
     2,
     6,
     {{0, 0, D}, {0, 0, D}, {0, 0, D}, {0, 0, U}, {0, 0, U}, {0, 0, U}}},
    {"click moves, then presses and releases",
     "click 330 190",
     "",
     2,
     7,
     {{10, -10, U}, {0, 0, D}, {0, 0, D}, {0, 0, D}, {0, 0, U}, {0, 0, U}, {0, 0, U}}},
    {"a drag moves with the button down",
     "press\nmove 400 200\nrelease",
     "",
     2,
     7,
     {{0, 0, D}, {0, 0, D}, {0, 0, D}, {80, 0, D}, {0, 0, U}, {0, 0, U}, {0, 0, U}}},
    {"clock and idle take an ask each",
     "move 321 200\nclock 1:00\nidle 1\nmove 322 201",
     "",
     2,
     4,
     {{1, 0, U}, {0, 0, U}, {0, 0, U}, {1, 1, U}}},
    {"halt waits for the hold, then ends with 0",
     "press\nhalt\nmove 0 0",
     "",
     0,
     3,
     {{0, 0, D}, {0, 0, D}, {0, 0, D}}},
    {"an empty script ends at the first read", "", "", 2, 0, {}},
    {"a script of comments ends at the first read", "# nothing\n\n", "", 2, 0, {}},
    {"type gives each character, then the script has ended", "type a b", "a b", 2, 0, {}},
    {"a key read carries out the mouse commands before the key and leaves the motion",
     "move 600 50\npress\nkey 65",
     "A",
     2,
     3,
     {{127, -127, D}, {127, -23, D}, {26, 0, D}}},
    {"motion owed after a key read counts towards the hold",
     "click 330 210\nkey 13\nmove 330 220",
     "\r",
     2,
     4,
     {{10, 10, U}, {0, 0, U}, {0, 0, U}, {0, 10, U}}},
    {"halt after a key waits for the next ask", "key 65\nhalt", "A", 0, 0, {}},
    {"halt at the first ask ends with 0", "halt\nkey 13", "", 0, 0, {}},
};

TEST_F(HeadlessTest, MouseAndKeyReadsFollowTheScript) {
  for (const SequenceCase& c : kSequences) {
    SCOPED_TRACE(c.name);
    Start(c.script);
    // A status of -1 matches no row, so a run that never ends cannot pass for one that did.
    Ended end{-1, ""};
    std::string keys;
    std::vector<Read> reads;
    // Catches an end that comes during the key reads; ReadsToEnd catches those that come later.
    try {
      for (size_t i = 0; i < std::strlen(c.keys); ++i)
        keys.push_back(static_cast<char>(machine_->ReadKey()));
      reads = ReadsToEnd(end);
    } catch (const Ended& e) {
      end = e;
    }
    EXPECT_EQ(keys, c.keys);
    // Must stop the test on a mismatch, because the loop below indexes both lists up to count.
    ASSERT_EQ(static_cast<int>(reads.size()), c.count);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(reads[i].dx, c.reads[i].dx) << "read " << i;
      EXPECT_EQ(reads[i].dy, c.reads[i].dy) << "read " << i;
      EXPECT_EQ(reads[i].left, c.reads[i].left) << "read " << i;
    }
    EXPECT_EQ(end.status, c.status);
    // A halt ends with status 0 and no message; running out of script ends with 2 and the fixed
    // one.
    EXPECT_EQ(end.message, c.status == 0 ? "" : kScriptEndedMessage);
  }
}

struct KeyEndCase {
  const char* script;
  int status;
  const char* message;
};

// The message is spelled out here, so a change to its wording shows, which a comparison with the
// constant would not reveal.
constexpr KeyEndCase kKeyEnds[] = {
    {"move 10 10", 2, "lmr: the script ended while the program waits for input"},
    {"halt\nkey 13", 0, ""},
    {"click 5 5\nclock 1:00\nhalt\nkey 13", 0, ""},
};

// Mouse and clock commands ahead of the end are carried out within the one key read, and the run
// then ends inside it.
TEST_F(HeadlessTest, KeyReadEndsTheRunWhenNoKeyComesFirst) {
  for (const KeyEndCase& c : kKeyEnds) {
    SCOPED_TRACE(c.script);
    Start(c.script);
    try {
      machine_->ReadKey();
      ADD_FAILURE() << "the key read returned";
    } catch (const Ended& e) {
      EXPECT_EQ(e.status, c.status);
      EXPECT_EQ(e.message, c.message);
    }
  }
}

TEST_F(HeadlessTest, MouseStaysWhileAKeyIsNextAndGivesUpAfter100000Reads) {
  Start("press\nkey 13");
  // These reads serve the press, so that the loop below starts with the button settled and the
  // script waiting at the key.
  for (int i = 0; i < kHoldReads; ++i) machine_->ReadMouse();
  // Starts at 1 and so makes one read fewer than the limit; the read after the loop is the one
  // that must end the run.
  for (long i = 1; i < kMouseWaitLimit; ++i) {
    const MouseRead r = machine_->ReadMouse();
    if (r.dx != 0 || r.dy != 0 || !r.left) {
      FAIL() << "read " << i << " changed the mouse";
    }
  }
  try {
    machine_->ReadMouse();
    FAIL() << "read 100000 returned";
  } catch (const Ended& e) {
    EXPECT_EQ(e.status, 2);
    // The message has to lead the script's writer to the command that was never asked for.
    EXPECT_NE(e.message.find("script line 2"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("key 13"), std::string::npos) << e.message;
  }
}

// The two loops together make nearly twice the limit, so the second would end the run if the key
// read between them did not restart the count.
TEST_F(HeadlessTest, AKeyReadStartsTheWaitingCountAgain) {
  Start("key 13\nkey 14");
  for (long i = 1; i < kMouseWaitLimit; ++i) machine_->ReadMouse();
  EXPECT_EQ(machine_->ReadKey(), 13);
  for (long i = 1; i < kMouseWaitLimit; ++i) machine_->ReadMouse();
  EXPECT_EQ(machine_->ReadKey(), 14);
}

struct ClockCase {
  const char* script;
  int reads;  // mouse reads before the clock is read
  uint8_t hour;
  uint8_t minute;
};

// Times are BCD, so 0x23 is 23 hours, and the clock starts at 12:00. After one read "clock 23:58"
// has been done but not the idle; after two, 3 minutes more give 00:01. 725 minutes are 12 h 5
// min, which leads to 00:05, and 2880 are two whole days, which change nothing.
constexpr ClockCase kClocks[] = {
    {"", 0, 0x12, 0x00},
    {"clock 23:58\nidle 3", 1, 0x23, 0x58},  // idle waits for an ask of its own
    {"clock 23:58\nidle 3", 2, 0x00, 0x01},
    {"clock 19:59\nidle 1", 2, 0x20, 0x00},
    {"clock 9:07\nidle 2880", 2, 0x09, 0x07},
    {"idle 725", 1, 0x00, 0x05},
    {"idle 30\nidle 45", 2, 0x13, 0x15},
};

TEST_F(HeadlessTest, ClockIsSetAndAdvancedAcrossMidnightInBcd) {
  for (const ClockCase& c : kClocks) {
    SCOPED_TRACE(c.script);
    Start(c.script);
    for (int i = 0; i < c.reads; ++i) {
      const MouseRead r = machine_->ReadMouse();
      // Reads spent on clock commands must not move the mouse.
      EXPECT_EQ(r.dx, 0);
      EXPECT_EQ(r.dy, 0);
    }
    const ClockBcd t = machine_->ReadClock();
    EXPECT_EQ(t.hour, c.hour);
    EXPECT_EQ(t.minute, c.minute);
  }
}

TEST_F(HeadlessTest, KeyReadCarriesOutIdleBeforeTheKey) {
  // One key read does both commands ahead of the key: 23:50 and 15 minutes make 00:05, with no
  // mouse read between.
  Start("clock 23:50\nidle 15\nkey 13");
  EXPECT_EQ(machine_->ReadKey(), 13);
  const ClockBcd t = machine_->ReadClock();
  EXPECT_EQ(t.hour, 0x00);
  EXPECT_EQ(t.minute, 0x05);
}

// A colour for every pixel that changes along a byte and down the rows, so
// that a swapped plane or a reversed bit order shows.
int PatternColour(int x, int y) { return (x + 3 * y + x / 8) % 16; }

// Plane p holds bit p of the colour, and the leftmost pixel of a byte is its top bit. Pixel 10, 2
// has colour (10 + 6 + 1) % 16 = 1, so bit 0x20 of byte 1 in row 2 is set in plane 0 and cleared
// in the others.
void DrawPattern(Machine& m, int page) {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      for (int p = 0; p < kPlaneCount; ++p) {
        uint8_t& byte = m.Plane(page, p)[y * kPlaneBytesPerRow + x / 8];
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        byte = (PatternColour(x, y) >> p & 1) ? byte | bit : byte & ~bit;
      }
}

TEST_F(HeadlessTest, ShotWritesTheShownPageWithItsPalette) {
  const std::string path = TempPath("lmr_headless_shot.png");
  // A file left by an earlier run would spoil the check that the shot has not been taken yet.
  std::remove(path.c_str());
  const std::string script = "move 330 200\nshot " + path;
  Start(script.c_str());
  DrawPattern(*machine_, 1);
  // A decoy: a shot of the wrong page would come out in one colour.
  std::memset(machine_->Plane(0, 1), 0xFF, kPlaneSize);  // page 0: colour 2 everywhere
  machine_->SelectShownPage(1);
  // Red, green and blue follow different rules, so swapped components show.
  for (int k = 0; k < 16; ++k) machine_->SetPaletteEntry(k, k, (k * 7 + 3) % 16, 15 - k);

  const MouseRead move = machine_->ReadMouse();
  EXPECT_EQ(move.dx, 10);
  EXPECT_FALSE(std::ifstream(path).good()) << "the shot came before its own ask";
  // The move used up the first ask, so the shot falls to this one, which reports no motion.
  const MouseRead shot = machine_->ReadMouse();
  EXPECT_EQ(shot.dx, 0);
  EXPECT_EQ(shot.dy, 0);

  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  std::vector<std::array<uint8_t, 3>> palette;
  ASSERT_TRUE(ReadIndexedPng(path, pixels, w, h, palette));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 400);
  ASSERT_EQ(palette.size(), 16u);
  for (int k = 0; k < 16; ++k) {
    // Four-bit levels are spread over 0 to 255 by 17. Entry 2 has levels 2, 1 and 13, which become
    // 34, 17 and 221.
    const std::array<uint8_t, 3> rgb = {static_cast<uint8_t>(k * 17),
                                        static_cast<uint8_t>((k * 7 + 3) % 16 * 17),
                                        static_cast<uint8_t>((15 - k) * 17)};
    EXPECT_EQ(palette[k], rgb) << "entry " << k;
  }
  // Counts every wrong pixel but reports the first five, so a broken shot does not flood the log.
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (pixels[y * w + x] != PatternColour(x, y) && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(pixels[y * w + x]);
  EXPECT_EQ(wrong, 0);
  std::remove(path.c_str());
}

TEST_F(HeadlessTest, ShotThatCannotBeWrittenEndsTheRunNamingTheLine) {
  Start("# shots\nshot /nonexistent-lmr-dir/x.png");
  try {
    machine_->ReadMouse();
    FAIL() << "the read returned";
  } catch (const Ended& e) {
    EXPECT_EQ(e.status, 2);
    EXPECT_NE(e.message.find("script line 2"), std::string::npos) << e.message;
  }
}

TEST(IndexedPngTest, RoundTripsAnOddSizeWithAShortPalette) {
  const std::string path = TempPath("lmr_indexed_roundtrip.png");
  // Rows of 3 pixels end inside a byte at any depth below 8 bits, so mistakes in row padding would
  // show. The highest index, 4, is the last of the five palette entries.
  const uint8_t pixels[] = {0, 1, 2, 4, 3, 0, 2, 4, 1};
  const uint8_t rgb[5][3] = {{1, 2, 3}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}};
  ASSERT_TRUE(WriteIndexedPng(path, pixels, 3, 3, rgb, 5));
  std::vector<uint8_t> read;
  int w = 0, h = 0;
  std::vector<std::array<uint8_t, 3>> palette;
  ASSERT_TRUE(ReadIndexedPng(path, read, w, h, palette));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(read, std::vector<uint8_t>(std::begin(pixels), std::end(pixels)));
  ASSERT_EQ(palette.size(), 5u);
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(palette[k], (std::array<uint8_t, 3>{rgb[k][0], rgb[k][1], rgb[k][2]}));
  std::remove(path.c_str());
  // With the file gone, the reader must report failure rather than leave the earlier result
  // standing as a success.
  EXPECT_FALSE(ReadIndexedPng(path, read, w, h, palette));
}

TEST_F(HeadlessTest, BuzzerIsCounted) {
  HeadlessMachine& m = Start("");
  m.BuzzerOn();
  EXPECT_TRUE(m.Buzzing());
  m.Pause(5 * 65536);
  // The second sounding has no pause at all and still counts.
  m.BuzzerOff();
  m.BuzzerOn();
  m.BuzzerOff();
  EXPECT_EQ(m.BuzzerCount(), 2);
  EXPECT_FALSE(m.Buzzing());
}

TEST_F(HeadlessTest, MachineSendsPrinterBytesToItsPort) {
  const std::string path = TempPath("lmr_headless_printer.prn");
  std::remove(path.c_str());
  HeadlessMachine& m = Start("", path.c_str());
  ASSERT_TRUE(m.PrinterReady());
  // The bytes include 0x00 and 0xFF, which handling as text could end early or alter. Each is set
  // first and then sent by its strobe.
  for (uint8_t b : {0x1B, 0x40, 0x00, 0xFF}) {
    m.PrinterData(b);
    m.PrinterStrobe();
  }
  // The machine must be gone before the file is read, so that nothing is still waiting in a
  // buffer.
  machine_.reset();
  // The length is given because the text contains a zero byte.
  EXPECT_EQ(ReadFile(path), std::string("\x1B\x40\x00\xFF", 4));
  std::remove(path.c_str());
}

// The default ending: message on stderr, status, and stdio flushed although
// no destructor runs.
TEST(HeadlessExitTest, DefaultEndingsExitWithTheirStatus) {
  // This style starts the test program afresh for each death test, so the lines above an
  // EXPECT_EXIT run in the child as well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string out = TempPath("lmr_halt_stdout.txt");
  const std::string job = TempPath("lmr_halt_job.prn");
  std::remove(out.c_str());
  std::remove(job.c_str());
  auto run = [](const char* text, const char* printer) {
    Script script;
    std::string error;
    ParseScript(text, script, error);
    static HeadlessMachine* leaked;  // never destroyed: the exit must flush
    leaked = new HeadlessMachine(std::move(script), printer);
    leaked->PrinterData('P');
    leaked->PrinterStrobe();
    // Has no way out of its own: the machine's default ending must finish the process.
    for (;;) leaked->ReadMouse();
  };
  // Standard output is redirected inside the child, which leaves the parent's alone. The text has
  // no newline and would be lost if the ending skipped the flush; a failed redirection exits with
  // 9 and so fails the test.
  EXPECT_EXIT(
      {
        if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::_Exit(9);
        std::fputs("before halt", stdout);
        run("halt", job.c_str());
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(out), "before halt");
  EXPECT_EQ(ReadFile(job), "P");
  // Without a printer path the printer calls in run still happen, and the ending must be the
  // ordinary one with status 2.
  EXPECT_EXIT(run("move 0 0", nullptr), ::testing::ExitedWithCode(2),
              "lmr: the script ended while the program waits for input");
  std::remove(out.c_str());
  std::remove(job.c_str());
}

}  // namespace
}  // namespace lmr
