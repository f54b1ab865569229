// What the edit tests share: a picture written straight as the work image,
// an older picture as the previous image, and the checks of a finished
// edit and of one the work drive refused.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "files/messages.h"
#include "files/work_image.h"
#include "tests/files/work_image_fixture.h"
#include "ui/state.h"

namespace lmr::test::edit {

using files::Bytes;
using files::Rows;

// The C byte of the pixel at `index` (counted over the whole picture):
// each differs from its neighbours, and half are negative.
inline uint8_t CAt(int index) { return static_cast<uint8_t>(0x81 + 29 * index); }

// Y values row by row, each with its own C byte.
inline Bytes Picture(const std::vector<uint8_t>& ys) {
  Bytes out;
  for (size_t i = 0; i < ys.size(); ++i) {
    out.push_back(ys[i]);
    out.push_back(CAt(static_cast<int>(i)));
  }
  return out;
}

// The size given to the previous image beforehand, so a size recorded or
// left shows.
inline constexpr int kOlderWidth = 31;
inline constexpr int kOlderHeight = 17;

class EditFixture : public files::WorkImageFixture {
 protected:
  void Give(int width, int height, const Bytes& rows) {
    given = rows;
    older = Rows(kOlderWidth, kOlderHeight, 50);
    dos.PutFile(s.workFiles[kWorkImageFile], rows);
    dos.PutFile(s.workFiles[kPreviousImageFile], older);
    s.image.width = static_cast<uint16_t>(width);
    s.image.height = static_cast<uint16_t>(height);
    s.image.rowLength = static_cast<uint16_t>(2 * width);
    s.image.previousWidth = kOlderWidth;
    s.image.previousHeight = kOlderHeight;
    s.appFlags = kPictureLoaded;
  }

  // The menu handler's part: the result becomes the current picture.
  void Swap() {
    ClearFlags(s, kSwapPending);
    SwapImages(s);
  }

  // The edit completed: `expected` as the previous image at the picture's
  // size, the swap asked for and nothing else, the picture itself as it was.
  void ExpectDone(const Bytes& expected) {
    EXPECT_EQ(WorkBytes(kPreviousImageFile), expected);
    EXPECT_EQ(s.image.previousWidth, s.image.width);
    EXPECT_EQ(s.image.previousHeight, s.image.height);
    EXPECT_EQ(s.appFlags, kPictureLoaded | kSwapPending);
    ExpectClosedAndClean();
  }

  // The work drive refused the result: said so, and both pictures and
  // their sizes as they were.
  void ExpectRefused(int width, int height) {
    EXPECT_EQ(ShownBox(), ExpectedBox(kWorkDriveFull));
    EXPECT_FALSE(AnyFlag(s, kSwapPending));
    EXPECT_EQ(WorkBytes(kPreviousImageFile), older);
    EXPECT_EQ(s.image.width, width);
    EXPECT_EQ(s.image.height, height);
    EXPECT_EQ(s.image.previousWidth, kOlderWidth);
    EXPECT_EQ(s.image.previousHeight, kOlderHeight);
    ExpectClosedAndClean();
  }

  void ExpectClosedAndClean() {
    EXPECT_EQ(WorkBytes(kWorkImageFile), given);
    EXPECT_FALSE(dos.Exists(s.workFiles[kIncomingFile]));
    EXPECT_FALSE(dos.Exists(s.workFiles[kSwapFile]));
    EXPECT_EQ(dos.OpenHandles(), 0);
  }

  Bytes given;  // the work image as given
  Bytes older;  // the previous image as given
};

// The commands, for the checks every one of them must pass.
struct Command {
  const char* name;
  void (*run)(State&);
};

}  // namespace lmr::test::edit
