// The Type Tool's text committed onto a full work drive: the box shows, the
// floating text is gone, and the picture and Undo's are as they were. The
// drive fills once the dialog has closed and the text floats.
#include "files/messages.h"
#include "tests/rig/rig.h"

namespace lmr {
namespace {

using rig::Trouble;

// Screen points: the Type Tool's field and OK, then a press beside the
// text, which floats from image point 96, 164.
constexpr char kTypeText[] = "click 250 100\ntype Full$\nkey 13\n";
constexpr char kTypeToolOk[] = "click 214 224\n";
constexpr char kBesideTheText[] = "click 13 41\n";

constexpr rig::Case kTextCases[] = {
    {.name = "TextCommitWorkDriveFull",
     .trouble = Trouble::kWorkFull,
     .room = 24 * 1024,
     .command = MenuCommand::kText,
     .steps = {kTypeText, kTypeToolOk, rig::kPause, kBesideTheText},
     .message = &kWorkDriveFull},
    {.name = "TextCommitWorkDriveFullToTheLastByte",
     .trouble = Trouble::kWorkFull,
     .room = 0,
     .command = MenuCommand::kText,
     .steps = {kTypeText, kTypeToolOk, rig::kPause, kBesideTheText},
     .message = &kWorkDriveFull},
};

INSTANTIATE_TEST_SUITE_P(Text, RigCase, testing::ValuesIn(kTextCases), rig::CaseName);

}  // namespace
}  // namespace lmr
