// Open, Save and Save as in trouble: a full work drive, a full or read-only
// picture drive, the picture disk taken out while the file dialog is open.
// To add a case, add a row (tests/rig/rig.h says what a row holds and what
// every case must show); another command family may keep its own table in
// a file of its own and instantiate RigCase with it.
#include "files/messages.h"
#include "tests/rig/rig.h"

namespace lmr {
namespace {

using enum MenuCommand;
using rig::BoxOver;
using rig::kDialogCancel;
using rig::kEnter;
using rig::kNameField;
using rig::kPause;
using rig::Trouble;

// Room for the box's screen save (14 406 bytes) but not for a picture.
constexpr uint32_t kSomeRoom = 24 * 1024;
// Less than a picture: the spare file starts and falls short.
constexpr uint32_t kPartRoom = 16 * 1024;

constexpr rig::Case kFileCommandCases[] = {
    // The work drive full.
    {.name = "OpenBiggerPictureWorkDriveFull",
     .trouble = Trouble::kWorkFull,
     .room = kSomeRoom,
     .command = kOpen,
     .steps = {kNameField, "type BIG.ZPX\n", kEnter},
     .message = &kWorkDriveFull},
    {.name = "OpenBiggerPictureWorkDriveFullToTheLastByte",
     .trouble = Trouble::kWorkFull,
     .room = 0,
     .command = kOpen,
     .steps = {kNameField, "type BIG.ZPX\n", kEnter},
     .message = &kWorkDriveFull},
    {.name = "SaveAsOntoTheFullWorkDrive",
     .trouble = Trouble::kWorkFull,
     .room = kSomeRoom,
     .command = kSaveAs,
     .steps = {kNameField, "type A:\\NEW.ZPX\n", kEnter},
     .message = &kCannotSave},
    // A save onto the picture drive needs no room on the work drive.
    {.name = "SaveWorkDriveFullToTheLastByte",
     .trouble = Trouble::kWorkFull,
     .room = 0,
     .command = kSave,
     .saved = "PIC.ZPX"},
    {.name = "SaveAsWorkDriveFullToTheLastByte",
     .trouble = Trouble::kWorkFull,
     .room = 0,
     .command = kSaveAs,
     .steps = {kNameField, "type NEW.ZPX\n", kEnter},
     .saved = "NEW.ZPX"},
    {.name = "SaveAsOverACaseTwinWorkDriveFullToTheLastByte",
     .trouble = Trouble::kWorkFull,
     .room = 0,
     .command = kSaveAs,
     .steps = {kNameField, "type TWIN.ZPX\n", kEnter},
     .saved = rig::kTwinHostName},

    // The picture drive full.
    {.name = "SavePictureDriveFull",
     .trouble = Trouble::kPicturesFull,
     .room = kPartRoom,
     .command = kSave,
     .message = &kCannotSave},
    {.name = "SaveAsPictureDriveFull",
     .trouble = Trouble::kPicturesFull,
     .room = kPartRoom,
     .command = kSaveAs,
     .steps = {kNameField, "type NEW.ZPX\n", kEnter},
     .message = &kCannotSave},
    {.name = "SaveAsOverAnotherPicturePictureDriveFull",
     .trouble = Trouble::kPicturesFull,
     .room = kPartRoom,
     .command = kSaveAs,
     .steps = {kNameField, "type OLD.ZPX\n", kEnter},
     .message = &kCannotSave},
    {.name = "SaveAsOverACaseTwinPictureDriveFull",
     .trouble = Trouble::kPicturesFull,
     .room = kPartRoom,
     .command = kSaveAs,
     .steps = {kNameField, "type TWIN.ZPX\n", kEnter},
     .message = &kCannotSave},

    // The picture directory read-only.
    {.name = "SaveReadOnlyPictures",
     .trouble = Trouble::kPicturesReadOnly,
     .command = kSave,
     .message = &kCannotSave},
    {.name = "SaveAsReadOnlyPictures",
     .trouble = Trouble::kPicturesReadOnly,
     .command = kSaveAs,
     .steps = {kNameField, "type NEW.ZPX\n", kEnter},
     .message = &kCannotSave},
    {.name = "SaveAsOverACaseTwinReadOnlyPictures",
     .trouble = Trouble::kPicturesReadOnly,
     .command = kSaveAs,
     .steps = {kNameField, "type TWIN.ZPX\n", kEnter},
     .message = &kCannotSave},

    // The picture disk taken out while the file dialog is open. Open finds
    // no such file there and keeps the dialog open.
    {.name = "OpenDiskTakenOutInTheDialog",
     .trouble = Trouble::kPicturesRemoved,
     .command = kOpen,
     .steps = {kPause, kNameField, "type BIG.ZPX\n", kEnter},
     .message = &kBadFileName,
     .over = BoxOver::kFileDialog,
     .afterBox = {kDialogCancel}},
    {.name = "SaveAsDiskTakenOutInTheDialog",
     .trouble = Trouble::kPicturesRemoved,
     .command = kSaveAs,
     .steps = {kPause, kNameField, "type NEW.ZPX\n", kEnter},
     .message = &kCannotSave},
};

INSTANTIATE_TEST_SUITE_P(FileCommands, RigCase, testing::ValuesIn(kFileCommandCases),
                         rig::CaseName);

}  // namespace
}  // namespace lmr
