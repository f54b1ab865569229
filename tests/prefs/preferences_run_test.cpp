// The real program on the headless machine: File > Preferences by clicks
// and digits, the view after a change of display mode, and the dialog as
// it looks.
#include <gtest/gtest.h>

#include <string>

#include "tests/prefs/prefs_run.h"
#include "tests/support/golden.h"

namespace lmr {
namespace {

using test::prefs::kBlackAndWhite;
using test::prefs::kCancel;
using test::prefs::kDownArrow;
using test::prefs::kOk;
using test::prefs::kOpen;
using test::prefs::kPreferences;
using test::prefs::kRest;
using test::prefs::kRightArrow;
using test::prefs::kSixteenColours;
using test::prefs::kZoomIn;
using test::prefs::RunDirs;
using test::prefs::Shot;

// Joined at start-up from inline strings of the header, which are initialised first because they
// are defined earlier in this translation unit.
const std::string kMoveView = kZoomIn + kRightArrow + kDownArrow;

// Each of the three mode changes starts from a moved view, so a match with a shot of an unmoved
// view shows that the change itself went back to the corner.
TEST(PreferencesRun, ChangingTheDisplayModeShowsThePictureAtOneToOneFromItsCorner) {
  RunDirs dirs;
  // The pointer is part of a shot, so kRest puts it at the same point before each one that is
  // compared.
  std::string script = kOpen + kRest + dirs.ShotLine("opened");
  script += kMoveView + kRest + dirs.ShotLine("moved");
  script += kPreferences + kSixteenColours + kOk + kRest + dirs.ShotLine("colour");
  script += kMoveView + kPreferences + kBlackAndWhite + kOk + kRest + dirs.ShotLine("grey");
  script +=
      kMoveView + kPreferences + kSixteenColours + kOk + kRest + dirs.ShotLine("colour again");
  script += "halt\n";
  const test::LmrRun run = dirs.Run("A:", script);
  ASSERT_EQ(run.status, 0) << run.err;

  // A run that chooses "16 Color" at once, the view never moved.
  RunDirs plain;
  const test::LmrRun direct = plain.Run("A:", kOpen + kPreferences + kSixteenColours + kOk + kRest +
                                                  plain.ShotLine("colour") + "halt\n");
  ASSERT_EQ(direct.status, 0) << direct.err;

  // Both runs have a shot named "colour"; each RunDirs keeps its own directory, so this one comes
  // from the direct run.
  const Shot opened = dirs.Read("opened"), colour = plain.Read("colour");
  // Were the clicks to miss, all shots could be alike and the equalities below would prove
  // nothing; this check and the next rule that out.
  EXPECT_FALSE(dirs.Read("moved") == opened) << "the view did move";
  EXPECT_FALSE(colour.palette == opened.palette);
  EXPECT_TRUE(dirs.Read("colour") == colour);
  EXPECT_TRUE(dirs.Read("grey") == opened);
  EXPECT_TRUE(dirs.Read("colour again") == colour);
}

TEST(PreferencesRun, OkWithoutChangesCancelAndTheCloseBoxLeaveTheViewAlone) {
  struct Case {
    const char* what;
    std::string before;  // after the open, before the view moves
    std::string dialog;  // what is done in the dialog
  };
  // "16 Color and back" shows that a click alone does not count as a change. The last row goes
  // through the dialog twice, first to set 16 Color, then with OK alone.
  const Case cases[] = {
      {"OK at once", "", kOk},
      {"16 Color and back, OK", "", kSixteenColours + kBlackAndWhite + kOk},
      {"saver settings only", "", test::prefs::kSaverOff + test::prefs::StartingTime("9") + kOk},
      {"Cancel after a change", "", kSixteenColours + kCancel},
      {"close box after a change", "", kSixteenColours + test::prefs::InDialog(10, 10)},
      {"OK at once in 16 Color", kPreferences + kSixteenColours + kOk, kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDirs dirs;
    // The view is moved before the first shot, since a jump back to the corner would go unseen
    // from an unmoved one.
    const std::string script = kOpen + c.before + kMoveView + kRest + dirs.ShotLine("view") +
                               kPreferences + c.dialog + kRest + dirs.ShotLine("after") + "halt\n";
    const test::LmrRun run = dirs.Run("A:", script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(dirs.Read("after") == dirs.Read("view"));
  }
}

TEST(PreferencesRun, DialogAsItOpensAndAsMovedWithItsWorkingCopies) {
  RunDirs dirs;
  std::string script =
      kOpen + kRest + dirs.ShotLine("start") + kPreferences + dirs.ShotLine("open");
  // No OK follows, so these remain working copies, which the Cancel at the end drops.
  script += kSixteenColours + test::prefs::kSaverOff + test::prefs::StartingTime("0012");
  script += dirs.ShotLine("typed");
  // The title bar dragged 60 right and 100 down.
  script += "move 254 70\npress\nmove 314 170\nrelease\n" + dirs.ShotLine("moved");
  // Cancel's point follows the drag: corner 104, 60 plus 60, 100 plus 230, 84 gives 394, 244.
  // kCancel would click at 334, 144, above the moved dialog.
  script += test::prefs::Click(104 + 60 + 230, 60 + 100 + 84) + kRest + dirs.ShotLine("closed");
  script += "halt\n";
  const test::LmrRun run = dirs.Run("A:", script);
  ASSERT_EQ(run.status, 0) << run.err;
  test::ExpectMatchesGolden(dirs.Path("open"), "preferences");
  test::ExpectMatchesGolden(dirs.Path("typed"), "preferences_typed");
  test::ExpectMatchesGolden(dirs.Path("moved"), "preferences_moved");
  // Shots compare palette as well as pixels, so a display mode left at 16 Color would show here
  // too.
  EXPECT_TRUE(dirs.Read("closed") == dirs.Read("start")) << "Cancel at the new place";
}

}  // namespace
}  // namespace lmr
