/*
 * Tests the wait that takes one click and reports which rectangle of a list it hit, with the entry
 * and the window-relative position. The fixture places the pointer and queues the button reads;
 * the wait consumes them and only reports, leaving handlers uncalled, which a global counter
 * checks.
 */
#include "ui/modal.h"

#include <gtest/gtest.h>

#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"

namespace lmr {
namespace {

int g_handlerCalls = 0;
void CountCall(State&) { ++g_handlerCalls; }

// A piece of the main window's list: the close box, two menu titles, and
// scroll up ahead of the picture area it overlaps.
constexpr HitRect kEntries[] = {
    {3, 3, 20, 20, CountCall},     {10, 20, 42, 35, CountCall},  {66, 20, 98, 35, CountCall},
    {612, 36, 628, 52, CountCall}, {4, 36, 612, 380, CountCall},
};
constexpr HitList kList = MakeHitList(kEntries);

class ModalTest : public ::testing::Test {
 protected:
  ModalTest() {
    s.machine = &m;
    s.dos = &dos;
    g_handlerCalls = 0;
  }
  // One click at a window-relative place, as the hand gives it.
  ModalResult ClickAt(int x, int y) {
    // Adding the frame's origin undoes the subtraction made by the wait, so x and y come back
    // unchanged in the result's click.
    s.pointer.x = static_cast<int16_t>(s.frame->x + x);
    s.pointer.y = static_cast<int16_t>(s.frame->y + y);
    m.Queue(0, 0, false, 2);
    m.Queue(0, 0, true, 3);
    m.Queue(0, 0, false, 3);
    return ModalWait(s, kList);
  }
  test::FakeMachine m;
  test::MemoryDos dos;
  State s;
};

// Left and top edges belong to an entry, right and bottom do not. So 20, 20 misses entry 0 and
// hits entry 1, and x 612 is outside entry 4 but inside entry 3.
TEST_F(ModalTest, FirstEntryContainingTheClickWinsAndRightAndBottomEdgesAreOutside) {
  struct Case {
    int x, y;
    uint8_t index;
  };
  constexpr Case cases[] = {
      {3, 3, 0},        {19, 19, 0},      {20, 20, 1},     {10, 20, 1},        {41, 34, 1},
      {42, 25, kNoHit}, {10, 35, kNoHit}, {9, 25, kNoHit}, {97, 34, 2},        {98, 34, kNoHit},
      {4, 36, 4},       {612, 36, 3},     {611, 379, 4},   {612, 380, kNoHit}, {0, 0, kNoHit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.x << ", " << c.y);
    const ModalResult r = ClickAt(c.x, c.y);
    EXPECT_EQ(r.index, c.index);
    // The result points into the caller's array, so the address is compared.
    EXPECT_EQ(r.entry, c.index == kNoHit ? nullptr : &kEntries[c.index]);
    EXPECT_EQ(r.click.x, c.x);
    EXPECT_EQ(r.click.y, c.y);
  }
  EXPECT_EQ(g_handlerCalls, 0) << "the modal wait never runs a handler";
}

TEST_F(ModalTest, ClickIsTestedRelativeToTheDialogFrame) {
  // Tested in screen pixels, 109, 65 would hit entry 4 instead of 0.
  s.dialogFrame = {104, 60, 260, 105};
  s.frame = &s.dialogFrame;
  const ModalResult r = ClickAt(5, 5);
  EXPECT_EQ(r.index, 0);
  EXPECT_EQ(s.pointer.x, 109);
  EXPECT_EQ(s.pointer.y, 65);
}

TEST_F(ModalTest, OneWaitTakesOneClick) {
  s.pointer.x = 4 + 20;
  s.pointer.y = 25;
  m.Queue(0, 0, false, 2);
  m.Queue(0, 0, true, 3);
  m.Queue(0, 0, false, 3);
  m.Queue(0, 0, true, 3);  // a second click, for the next wait
  EXPECT_EQ(ModalWait(s, kList).index, 1);
  // The second press must still be queued after the first wait.
  EXPECT_FALSE(m.mouse.empty());
  m.Queue(0, 0, false, 3);
  EXPECT_EQ(ModalWait(s, kList).index, 1);
}

}  // namespace
}  // namespace lmr
