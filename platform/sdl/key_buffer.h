// The BIOS type-ahead buffer of a machine whose keys come from the host:
// they wait in order, and one typed while it is full is lost, as on DOS.
#pragma once
#include <cstdint>

namespace lmr {

struct KeyBuffer {
  static constexpr int kSize = 16;
  uint8_t keys[kSize] = {};
  int head = 0, count = 0;
};

inline void PushKey(KeyBuffer& b, uint8_t code) {
  if (b.count == KeyBuffer::kSize) return;
  b.keys[(b.head + b.count) % KeyBuffer::kSize] = code;
  ++b.count;
}

// False when no key waits.
inline bool PopKey(KeyBuffer& b, uint8_t& code) {
  if (b.count == 0) return false;
  code = b.keys[b.head];
  b.head = (b.head + 1) % KeyBuffer::kSize;
  --b.count;
  return true;
}

}  // namespace lmr
