#include "platform/host/text_out.h"

#include <iconv.h>

#include <cerrno>

namespace lmr {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// CR LF and LF alike end a line. Neither byte can be the second byte of a
// Shift-JIS pair, so this is safe before the conversion.
std::string UnifyLineBreaks(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

iconv_t OpenConverter() {
  // CP932 first: it has the NEC rows the PC-98's own texts may use.
  for (const char* from : {"CP932", "SHIFT_JIS", "SJIS"}) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd != reinterpret_cast<iconv_t>(-1)) return cd;
  }
  return reinterpret_cast<iconv_t>(-1);
}

// Without a converter on the host, ASCII still shows.
std::string AsciiOnly(std::string_view text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x80)
      out += c;
    else
      out += kReplacement;
  return out;
}

}  // namespace

std::string ShiftJisToUtf8(std::string_view text) {
  std::string in = UnifyLineBreaks(text);
  iconv_t cd = OpenConverter();
  if (cd == reinterpret_cast<iconv_t>(-1)) return AsciiOnly(in);
  std::string out;
  char* src = in.data();
  size_t srcLeft = in.size();
  char chunk[256];
  while (srcLeft > 0) {
    char* dst = chunk;
    size_t dstLeft = sizeof chunk;
    const size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(chunk, static_cast<size_t>(dst - chunk));
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      // The next byte starts no character (or an unfinished one at the end).
      out += kReplacement;
      ++src;
      --srcLeft;
    }
  }
  iconv_close(cd);
  return out;
}

void WriteShiftJis(std::FILE* out, std::string_view text) {
  const std::string utf8 = ShiftJisToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), out);
  std::fflush(out);
}

}  // namespace lmr
