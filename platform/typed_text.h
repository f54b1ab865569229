// Typed text, as a window's or a page's text input delivers it (UTF-8), to
// the program's keys: printable ASCII is the program's character set, so
// each such character is its key, and any other (é, ñ, a tab) is dropped
// whole. Every byte of a longer UTF-8 sequence is 0x80 or more, so the
// bytes can be taken one by one.
#pragma once
#include <cstdint>

#include "platform/sdl/key_buffer.h"

namespace lmr {

inline void PushText(KeyBuffer& keys, const char* utf8) {
  for (const char* c = utf8; *c != '\0'; ++c)
    if (*c >= 0x20 && *c <= 0x7E) PushKey(keys, static_cast<uint8_t>(*c));
}

}  // namespace lmr
