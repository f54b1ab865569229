// Reduction, Canvas Size and New on a full work drive, and the width of
// 1000 that Canvas Size and New refuse: each must show its box over its
// dialog and leave the current picture and Undo's as they were. The full
// drive's room takes the box's screen save but not the result (the
// picture is 240 x 160, 76 800 bytes; New's 640 x 480 needs 614 400).
#include "files/messages.h"
#include "tests/rig/rig.h"

namespace lmr {
namespace {

using enum MenuCommand;
using rig::BoxOver;
using rig::kPause;
using rig::Trouble;

constexpr uint32_t kSomeRoom = 24 * 1024;
// Room for what a refused width would need to show its box, and more:
// the refusal must come before anything is written.
constexpr uint32_t kRoomToSpare = 64 * 1024;

constexpr rig::DialogSize kReductionDialog{280, 220};
constexpr rig::DialogSize kCanvasDialog{280, 202};
constexpr rig::DialogSize kNewDialog{224, 164};

// Screen points: the dialogs stand at 104, 60.
constexpr char kSizeWidth[] = "click 224 196\n";
constexpr char kSizeHeight[] = "click 224 224\n";
constexpr char kSizeOk[] = "click 334 112\n";
constexpr char kNewWidth[] = "click 234 100\n";
constexpr char kNewHeight[] = "click 234 130\n";
constexpr char kNewOk[] = "click 164 194\n";

constexpr rig::Case kSizeCases[] = {
    {.name = "ReductionWorkDriveFull",
     .trouble = Trouble::kWorkFull,
     .room = kSomeRoom,
     .command = kReduction,
     .steps = {kSizeOk},
     .message = &kWorkDriveFull,
     .over = BoxOver::kDialog,
     .dialog = kReductionDialog},
    {.name = "ReductionWorkDriveFullToTheLastByteInTheDialog",
     .trouble = Trouble::kWorkFull,
     .room = 0,
     .command = kReduction,
     .steps = {kSizeWidth, "type 200\nkey 13\n", kPause, kSizeOk},
     .message = &kWorkDriveFull,
     .over = BoxOver::kDialog,
     .dialog = kReductionDialog},
    {.name = "CanvasSizeWorkDriveFull",
     .trouble = Trouble::kWorkFull,
     .room = kSomeRoom,
     .command = kCanvasSize,
     .steps = {kSizeWidth, "type 300\nkey 13\n", kSizeOk},
     .message = &kWorkDriveFull,
     .over = BoxOver::kDialog,
     .dialog = kCanvasDialog},
    {.name = "CanvasSizeWorkDriveFullToTheLastByteInTheDialog",
     .trouble = Trouble::kWorkFull,
     .room = 0,
     .command = kCanvasSize,
     .steps = {kPause, kSizeOk},
     .message = &kWorkDriveFull,
     .over = BoxOver::kDialog,
     .dialog = kCanvasDialog},
    {.name = "CanvasSizeRefusesWidth1000",
     .trouble = Trouble::kWorkFull,
     .room = kRoomToSpare,
     .command = kCanvasSize,
     .steps = {kSizeWidth, "type 1000\nkey 13\n", kSizeHeight, "type 10\nkey 13\n", kSizeOk},
     .message = &kWidthMessage,
     .over = BoxOver::kDialog,
     .dialog = kCanvasDialog},
    {.name = "NewWorkDriveFull",
     .trouble = Trouble::kWorkFull,
     .room = kSomeRoom,
     .command = kNew,
     .steps = {kNewOk},
     .message = &kWorkDriveFull,
     .over = BoxOver::kDialog,
     .dialog = kNewDialog},
    {.name = "NewWorkDriveFullHalfwayInTheDialog",
     .trouble = Trouble::kWorkFull,
     .room = kRoomToSpare,
     .command = kNew,
     .steps = {kNewWidth, "type 200\nkey 13\n", kNewHeight, "type 200\nkey 13\n", kPause, kNewOk},
     .message = &kWorkDriveFull,
     .over = BoxOver::kDialog,
     .dialog = kNewDialog},
    {.name = "NewWorkDriveFullToTheLastByte",
     .trouble = Trouble::kWorkFull,
     .room = 0,
     .command = kNew,
     .steps = {kNewOk},
     .message = &kWorkDriveFull,
     .over = BoxOver::kDialog,
     .dialog = kNewDialog},
    {.name = "NewRefusesWidth1000",
     .trouble = Trouble::kWorkFull,
     .room = kRoomToSpare,
     .command = kNew,
     .steps = {kNewWidth, "type 1000\nkey 13\n", kNewOk},
     .message = &kWidthMessage,
     .over = BoxOver::kDialog,
     .dialog = kNewDialog},
};

INSTANTIATE_TEST_SUITE_P(Sizes, RigCase, testing::ValuesIn(kSizeCases), rig::CaseName);

}  // namespace
}  // namespace lmr
