// The trouble rig: the real program run end to end on small drives of its
// own (tmpfs mounts), with a command meeting a full work drive, a full or
// read-only picture directory, or a picture disk taken out while its
// dialog is open.
//
// Every case runs the same way. The drives are A (work), C (pictures, the
// current directory) and D (a roomy one for the last check). PIC.ZPX is
// opened first and becomes the current picture; the work drive already
// holds a previous image (Undo's picture). Then the rig makes the trouble,
// runs the case's menu command and its steps, and checks:
//   - the case's message box shows, with its own text, and nothing else
//     on the screen changes while it does (the progress bar and the lit
//     menu title aside);
//   - after its OK the screen is the one before the command, pixel for
//     pixel and palette (but for the status field, which a refused picture
//     clears);
//   - the current and the previous image files are as they were, byte for
//     byte, and no other work file is left (no BOX00004.BAK, BOX00006.TMP,
//     LMRSAVE?.TMP);
//   - every file on the picture drive is as it was and none was added (no
//     partial target, no spare), but for the one a case expects saved;
//   - the program still holds the picture: Save as D:\CHECK.ZPX, once the
//     trouble is over, writes PIC.ZPX again byte for byte.
//
// Adding a case, say "Image > Mirror with a full work drive": one row in a
// table of Cases, the command given by its MenuCommand (the rig finds the
// menu and the item in shell/menu_tables.h and clicks them), the steps its dialog
// needs, the message it must show. A full work drive's room should still
// take the box's screen save (14 406 bytes), or the box cannot be taken
// off the screen again. A command family may keep its own
// table in a file of its own here and instantiate the rig's test with it:
//   constexpr rig::Case kMirrorCases[] = {
//       {.name = "MirrorWorkDriveFull", .trouble = rig::Trouble::kWorkFull,
//        .room = 24 * 1024, .command = MenuCommand::kMirror,
//        .message = &kWorkDriveFull, .over = rig::BoxOver::kMainWindow},
//   };
//   INSTANTIATE_TEST_SUITE_P(Mirror, RigCase, testing::ValuesIn(kMirrorCases),
//                            rig::CaseName);
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "shell/menu_tables.h"
#include "ui/tables.h"

namespace lmr::rig {

enum class Trouble : uint8_t {
  kWorkFull,          // the work drive keeps only `room` bytes free
  kPicturesFull,      // so does the picture drive
  kPicturesReadOnly,  // the picture drive cannot be written
  kPicturesRemoved,   // the picture drive's disk is taken out
};

// Where the message box opens: over the main window, over the file
// dialog, or over the command's own dialog (at the main window's origin
// plus 100, 60, of the case's dialog size); the dialog stays open behind it.
enum class BoxOver : uint8_t { kMainWindow, kFileDialog, kDialog };

struct DialogSize {
  int16_t width = 0;
  int16_t height = 0;
};

inline constexpr int kMaxSteps = 6;

struct Case {
  const char* name;  // the test's name
  Trouble trouble;
  uint32_t room = 0;  // the full drive's free bytes, rounded down to blocks
  MenuCommand command;
  // Script after the menu item. The trouble starts at the first kPause, or
  // before the menu when there is none.
  const char* steps[kMaxSteps] = {};
  // The box the command must show; none: the command must simply work and
  // leave the picture as it is (a save).
  const TextList* message = nullptr;
  BoxOver over = BoxOver::kMainWindow;
  DialogSize dialog = {};                // with BoxOver::kDialog
  const char* afterBox[kMaxSteps] = {};  // script after the box's OK
  // A file on the picture drive the command must have written the picture
  // to (as ZPX, the same bytes as PIC.ZPX); all others stay as they were.
  const char* saved = nullptr;
  // A fault being fixed elsewhere: the case is skipped, naming it.
  const char* knownFault = nullptr;
};

// Steps. Screen points of the file dialog, which opens at 154, 50.
inline constexpr char kPause[] = "pause\n";
inline constexpr char kNameField[] = "click 304 90\n";
inline constexpr char kEnter[] = "key 13\n";
inline constexpr char kDialogOk[] = "click 244 312\n";
inline constexpr char kDialogCancel[] = "click 354 312\n";

// The pictures on the drives at the start.
inline constexpr char kPicture[] = "PIC.ZPX";        // opened first: the current picture
inline constexpr char kBigger[] = "BIG.ZPX";         // too big for a full work drive
inline constexpr char kOther[] = "OLD.ZPX";          // another picture, to save over
inline constexpr char kTwinHostName[] = "twin.zpx";  // found as TWIN.ZPX

// The clicks that choose a menu item: its title, then the item.
std::string MenuItem(MenuCommand command);

// Runs one case and checks all of the above.
void RunCase(const Case& c);

std::string CaseName(const testing::TestParamInfo<Case>& info);
void PrintTo(const Case& c, std::ostream* out);

}  // namespace lmr::rig

namespace lmr {
// The rig's one test; tables instantiate it (see above).
class RigCase : public testing::TestWithParam<rig::Case> {};
}  // namespace lmr
