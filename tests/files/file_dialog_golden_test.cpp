// The file dialog against its reviewed picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data/startup.h"
#include "platform/host/indexed_png.h"
#include "shell/main_window.h"
#include "tests/files/file_dialog_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/temp_files.h"

namespace lmr {
namespace {

using namespace filedialogtest;

TEST_F(FileDialogTest, LooksAsReviewed) {
  LoadPalette(s, kGreyPalette);
  DrawMainWindow(s);
  // The folder holds a subfolder and eleven files, more than the eight rows of the file list, so
  // the list can scroll.
  dos.AddDirectory("C:\\PICTURES");
  dos.AddDirectory("C:\\PICTURES\\HOLIDAY");
  dos.ChangeDirectory("C:\\PICTURES");
  for (const char* name : {"CAT.BMP", "HARBOUR.JPG", "LOGO.TIF", "NIGHT.ZPX", "README", "SKY.JIF",
                           "STREET.BMP", "SUNSET.JPG", "TOWER.ZPX", "WAVES.BMP", "ZEBRA.TIF"})
    dos.PutFile(std::string("C:\\PICTURES\\") + name, "x");
  QueueClick(130, 230);  // down one row
  QueueClick(60, 130);   // HARBOUR.JPG, the second row
  // Run returns false when the queued input runs out with the dialog still open. That is what is
  // wanted here: had it closed, the screen saved below would no longer show it.
  ASSERT_FALSE(Run());
  test::TempDir dir;
  const std::string png = dir.path() + "/file_dialog.png";
  uint8_t palette[16][3];
  // The picture is written with the machine's current palette, so a wrong colour loaded there
  // fails the comparison too.
  for (int k = 0; k < 16; ++k)
    for (int c = 0; c < 3; ++c) palette[k][c] = m.palette[k][c];
  ASSERT_TRUE(WritePagePng(png, m, 0, palette));
  test::ExpectMatchesGolden(png, "file_dialog");
}

}  // namespace
}  // namespace lmr
