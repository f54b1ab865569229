// The JPEG reader in the real program, reached through its file dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "files/jpeg/jpeg.h"
#include "files/messages.h"
#include "tests/files/jpeg_fixture.h"
#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "tests/support/run_lmr.h"

namespace lmr {
namespace {

using namespace jpegtest;

// File > Open through the dialog, then Save as: the saved rows are the
// ones the reader gives on its own (the ZPX holds just the height's rows).
TEST(JpegRun, OpenedThroughTheDialogAndSavedAsZpx) {
  struct Case {
    const char* fixture;
    const char* name;  // as typed in the dialog
  };
  // The second name ends in .JIF, so a JPEG is also opened under an extension other than JPG.
  constexpr Case cases[] = {{"rose_420.jpg", "ROSE.JPG"},
                            {"wide999_422.jpg", "WIDE.JIF"},
                            {"progressive_odd_420.jpg", "PROG.JPG"},
                            {"grayscale_restart.jpg", "GREY.JPG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const Bytes jpeg = Fixture(c.fixture);
    // Made anew for each case, so a COPY.ZPX from an earlier one cannot be read as this one's
    // result.
    test::TempDir dir;
    const std::string work = dir.Make("work");
    const std::string pictures = dir.Make("pictures");
    test::WriteFile(pictures + "/" + c.name, std::string(jpeg.begin(), jpeg.end()));
    // Two rounds through the same menu: the item at y 62 opens the picture, the one at y 116 saves
    // it; key 13 is Enter.
    const std::string script = std::string("click 30 27\nclick 40 62\nclick 304 90\ntype ") +
                               c.name +
                               "\nkey 13\n"
                               "click 30 27\nclick 40 116\nclick 304 90\ntype COPY.ZPX\nkey 13\n"
                               "halt\n";
    const test::LmrRun run =
        test::RunLmr({"A:"}, {{"LMR_DRIVE_A", work}, {"LMR_DRIVE_C", pictures}}, script, pictures);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string saved = test::ReadFile(pictures + "/COPY.ZPX");

    // The same bytes are now decoded in this process, with no dialog, to get the rows to compare
    // with.
    test::FakeMachine m;
    test::MemoryDos dos;
    State s;
    s.machine = &m;
    s.dos = &dos;
    dos.PutFile("C:\\PIC.JPG", jpeg);
    std::snprintf(s.image.chosenFileName, sizeof s.image.chosenFileName, "PIC.JPG");
    ASSERT_EQ(ReadJpeg(s), Refusal::kNone);
    const Bytes rows = dos.FileBytes(kWork);
    // The work file ends on a whole MCU row and can be longer than this: rose_420.jpg, 70 x 46,
    // leaves 48 rows of 140 bytes, but length is 46 * 140 = 6440 and the ZPX 6469.
    const size_t length = size_t{s.image.rowLength} * s.image.height;
    ASSERT_EQ(saved.size(), 29 + length);
    // High byte first: 999 is stored as 03 E7. Without the casts a signed char would turn E7
    // negative and spoil the OR.
    EXPECT_EQ(static_cast<uint8_t>(saved[6]) << 8 | static_cast<uint8_t>(saved[7]), s.image.width);
    EXPECT_EQ(static_cast<uint8_t>(saved[14]) << 8 | static_cast<uint8_t>(saved[15]),
              s.image.height);
    // std::equal gets no end for the saved data; the size asserted above keeps it in bounds.
    EXPECT_TRUE(std::equal(rows.begin(), rows.begin() + static_cast<long>(length),
                           reinterpret_cast<const uint8_t*>(saved.data()) + 29));
  }
}

}  // namespace
}  // namespace lmr
