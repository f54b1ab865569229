// The edits meeting a full work drive: each must show its box and leave the
// current picture and Undo's as they were. The room takes the box's screen
// save but not the result; none at all leaves the box held in memory.
#include "files/messages.h"
#include "tests/rig/rig.h"

namespace lmr {
namespace {

using enum MenuCommand;
using rig::Trouble;

// clang-format off
constexpr rig::Case kEditCases[] = {
    {.name = "MirrorWorkDriveFull", .trouble = Trouble::kWorkFull, .room = 24 * 1024,
     .command = kMirror, .message = &kWorkDriveFull},
    {.name = "MirrorWorkDriveFullToTheLastByte", .trouble = Trouble::kWorkFull, .room = 0,
     .command = kMirror, .message = &kWorkDriveFull},
    {.name = "FlipWorkDriveFull", .trouble = Trouble::kWorkFull, .room = 24 * 1024,
     .command = kFlipVertical, .message = &kWorkDriveFull},
    {.name = "BlurWorkDriveFull", .trouble = Trouble::kWorkFull, .room = 24 * 1024,
     .command = kBlur, .message = &kWorkDriveFull},
    {.name = "SharpenWorkDriveFullToTheLastByte", .trouble = Trouble::kWorkFull, .room = 0,
     .command = kSharpen, .message = &kWorkDriveFull},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Edits, RigCase, testing::ValuesIn(kEditCases), rig::CaseName);

}  // namespace
}  // namespace lmr
