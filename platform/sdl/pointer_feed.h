// Turns the host pointer, which is absolute, into bus-mouse reads, which
// are relative: the program's own pointer is tracked as the program tracks
// it, and each read reports the way still to go (at most 127 per axis), so
// the drawn pointer ends exactly under the host one.
#pragma once
#include <algorithm>
#include <cstdint>

#include "ui/machine.h"

namespace lmr {

class PointerFeed {
 public:
  static constexpr int kStartX = 320;
  static constexpr int kStartY = 200;
  static constexpr int kMaxX = 629;
  static constexpr int kMaxY = 386;
  static constexpr int kMaxStep = 127;
  // A button change keeps its state this many reads before the next one
  // applies, as the headless machine's press and release do, so a click
  // quicker than the program's reads still lands as a click.
  static constexpr int kHoldReads = 3;

  // Host pointer in screen pixels; it may lie outside the screen.
  void HostMoved(int x, int y) {
    hostX_ = std::clamp(x, 0, kMaxX);
    hostY_ = std::clamp(y, 0, kMaxY);
  }

  // A press or release, where it happened. Changes wait in order, so the
  // pointer first travels to where the press was made.
  void HostButton(bool left, int x, int y) {
    HostMoved(x, y);
    Change c{left, hostX_, hostY_};
    if (count_ == kQueue) {
      changes_[(head_ + count_ - 1) % kQueue] = c;  // a flood: keep the latest state
      return;
    }
    changes_[(head_ + count_) % kQueue] = c;
    ++count_;
  }

  // The program reads keys, not the mouse: clicks made meanwhile are not
  // replayed later, only the button's state as it ends up counts.
  void ForgetClicks() {
    if (count_ == 0) return;
    left_ = changes_[(head_ + count_ - 1) % kQueue].left;
    count_ = 0;
    hold_ = 0;
  }

  // Where the program's pointer stands after input of another kind moved
  // it; the host's button changes made meanwhile are not replayed.
  void Place(int x, int y, bool left) {
    x_ = x;
    y_ = y;
    left_ = left;
    count_ = 0;
    hold_ = 0;
  }

  MouseRead Next() {
    if (hold_ > 0) {
      --hold_;
      return {0, 0, left_};
    }
    int tx = hostX_, ty = hostY_;
    if (count_ > 0) {
      tx = changes_[head_].x;
      ty = changes_[head_].y;
    }
    if (tx == x_ && ty == y_) {
      if (count_ > 0) ApplyChange();
      return {0, 0, left_};
    }
    const int dx = std::clamp(tx - x_, -kMaxStep, kMaxStep);
    const int dy = std::clamp(ty - y_, -kMaxStep, kMaxStep);
    x_ += dx;
    y_ += dy;
    return {static_cast<int8_t>(dx), static_cast<int8_t>(dy), left_};
  }

  // Nothing left to report: the next read would show no motion and no
  // button change unless the host does something.
  bool Settled() const { return hold_ == 0 && count_ == 0 && x_ == hostX_ && y_ == hostY_; }

  int x() const { return x_; }
  int y() const { return y_; }
  bool left() const { return left_; }

 private:
  struct Change {
    bool left;
    int x, y;
  };
  static constexpr int kQueue = 16;

  void ApplyChange() {
    const bool left = changes_[head_].left;
    head_ = (head_ + 1) % kQueue;
    --count_;
    if (left == left_) return;
    left_ = left;
    hold_ = kHoldReads - 1;
  }

  int x_ = kStartX, y_ = kStartY;
  int hostX_ = kStartX, hostY_ = kStartY;
  bool left_ = false;
  int hold_ = 0;
  Change changes_[kQueue] = {};
  int head_ = 0, count_ = 0;
};

// The program's mouse reads in a row that brought nothing new (no way to
// go, the button as it was, no retrace since): after a few of them a read
// may wait for the host instead of returning at once, since the program
// polls the mouse forever while it waits for a click.
struct StillReads {
  static constexpr int kBeforeWait = 2;
  int count = 0;
  bool lastLeft = false;
  bool retraced = false;
};

inline bool MayWait(const StillReads& s) { return s.count >= StillReads::kBeforeWait; }

inline void CountRead(StillReads& s, const MouseRead& r) {
  const bool still = r.dx == 0 && r.dy == 0 && r.left == s.lastLeft && !s.retraced;
  s.count = still ? s.count + 1 : 0;
  s.lastLeft = r.left;
  s.retraced = false;
}

}  // namespace lmr
