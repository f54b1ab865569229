// What every edit shares through the edit pass: the progress bar and the
// refusal of a work drive that cannot take the result.
#include "edit/edit_pass.h"

#include <gtest/gtest.h>

#include "edit/filters.h"
#include "edit/mirror_flip.h"
#include "tests/edit/edit_fixture.h"
#include "ui/dialog.h"
#include "ui/draw.h"

namespace lmr {
namespace {

using test::edit::Bytes;
using test::edit::Rows;

class EditPassTest : public test::edit::EditFixture {};

// The bar's width after the command, from the screen: 0 when it was never
// drawn. Counters start at H for Mirror and Flip, H - 2 for Blur and H - 4
// for Sharpen; a copy of a picture too small to filter counts all H rows.
TEST_F(EditPassTest, BarGrowsAtEachSixteenthRowOfTheCommandsLoop) {
  struct Case {
    const char* what;
    void (*run)(State&);
    int width, height;
    int bar;
  };
  constexpr Case cases[] = {
      {"Mirror: 30 steps of 6", Mirror, 1, 480, 181},
      {"Flip: 30 steps of 6", FlipVertical, 3, 480, 181},
      {"Mirror: one step of 182", Mirror, 2, 16, 183},
      {"Blur counts 478: 29 steps", Blur, 3, 480, 175},
      {"Blur counts 15", Blur, 3, 17, 0},
      {"Blur counts 16", Blur, 3, 18, 183},
      {"Sharpen counts 476: 29 steps", Sharpen, 5, 480, 175},
      {"Sharpen counts 15", Sharpen, 5, 19, 0},
      {"Sharpen counts 16", Sharpen, 5, 20, 183},
      {"Blur copying two columns counts 480", Blur, 2, 480, 181},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Give(c.width, c.height, Rows(c.width, c.height, 8));
    UseMainFrame(s);
    Fill(s, 30, 380, 220, 18, kStatusColour);
    OpenDialogFrame(s, 104, 0, 288, 282);  // the bar stays in the main window's place
    c.run(s);
    const int x = s.mainFrame.x + kStatusX;
    if (c.bar == 0) {
      EXPECT_EQ(m.Pixel(x, kStatusY), kStatusColour);
    } else {
      EXPECT_EQ(m.Pixel(x, kStatusY), 0);
      EXPECT_EQ(m.Pixel(x + c.bar - 1, kStatusY + kStatusHeight - 1), 0);
      EXPECT_EQ(m.Pixel(x + c.bar, kStatusY), kStatusColour);
    }
    EXPECT_TRUE(AnyFlag(s, kSwapPending));
  }
}

// The result reaches the incoming file first and only a whole one is
// renamed into the previous image.
TEST_F(EditPassTest, FullWorkDriveKeepsBothPicturesAndSaysSo) {
  struct Case {
    const char* what;
    void (*run)(State&);
    int width, height;
    long room;
  };
  constexpr Case cases[] = {
      {"Mirror, nothing fits", Mirror, 5, 3, 0},
      {"Mirror, short in the first piece", Mirror, 999, 20, 100},
      {"Blur, the last row short", Blur, 5, 3, 29},
      {"Blur, only the first piece fits", Blur, 999, 20, 32768},
      {"Flip, the first row short", FlipVertical, 4, 3, 7},
      {"Sharpen, nothing fits", Sharpen, 6, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Give(c.width, c.height, Rows(c.width, c.height, 21));
    m.presses.clear();
    dos.Limit(s.workFiles[kIncomingFile], c.room);
    QueueDismiss();
    c.run(s);
    ExpectRefused(c.width, c.height);
    EXPECT_EQ(m.presses.size(), 1u) << "said once";
    dos.limiting = false;
  }
}

}  // namespace
}  // namespace lmr
