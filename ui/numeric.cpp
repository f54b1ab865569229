/*
 * Shows and reads the four-character numbers of the dialogs. Output goes from NumberText through
 * DrawNumber, which RedrawNumber calls once it has cleared the field. Entry runs its own loop:
 * TakeKey edits a local EntryBuffer, ShowEntry repaints it after each key that TakeKey accepts,
 * and Value turns it into the result at Enter.
 */
#include "ui/numeric.h"

#include "ui/draw.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace lmr {

namespace {

constexpr int kEntryHeight = 15;

// Up to four digits typed; with none, the buffer is the single "0".
struct EntryBuffer {
  char digits[kNumberDigits + 1] = {'0', '\0'};
  int count = 0;
};

void Clear(EntryBuffer& b) {
  b.digits[0] = '0';
  b.digits[1] = '\0';
  b.count = 0;
}

void ShowEntry(State& s, int x, int y, const EntryBuffer& b) {
  Fill(s, x - 8 * (kNumberDigits - 1), y, kNumberFieldWidth, kEntryHeight, kBackgroundColour);
  const int shown = b.count == 0 ? 1 : b.count;
  // x is the last character's place, so three digits start at x - 16 and grow to the left.
  DrawString(s, x - 8 * (shown - 1), y, b.digits, kInkColour);
}

uint16_t Value(const EntryBuffer& b) {
  int v = 0;
  for (int i = 0; i < b.count; ++i) v = 10 * v + (b.digits[i] - '0');
  return static_cast<uint16_t>(v);
}

// What one key does to the buffer; false for a key that changes nothing
// to show.
bool TakeKey(EntryBuffer& b, uint8_t key) {
  if (key >= '0' && key <= '9') {
    if (b.count < kNumberDigits) {
      b.digits[b.count++] = static_cast<char>(key);
      b.digits[b.count] = '\0';
    }
    return true;
  }
  if (key != kKeyBackspace) return false;
  // Resetting count to 0 lets the next digit replace the shown "0" instead of following it.
  if (b.count < 2) {
    Clear(b);
  } else {
    b.digits[--b.count] = '\0';
  }
  return true;
}

}  // namespace

void NumberText(uint16_t value, char (&text)[kNumberDigits + 1]) {
  // 12345 becomes 2345, and 10005 becomes 5, shown as "   5".
  int v = value % (kMaxNumber + 1);
  for (int i = kNumberDigits - 1; i >= 0; --i) {
    // Once v runs out, the places further left turn blank.
    const bool shown = i == kNumberDigits - 1 || v != 0;
    text[i] = shown ? static_cast<char>('0' + v % 10) : ' ';
    v /= 10;
  }
  text[kNumberDigits] = '\0';
}

void DrawNumber(State& s, int x, int y, uint16_t value) {
  char text[kNumberDigits + 1];
  NumberText(value, text);
  DrawString(s, x, y, text, kInkColour);
}

void RedrawNumber(State& s, int x, int y, uint16_t value, int clearHeight) {
  Fill(s, x, y, kNumberFieldWidth, clearHeight, kBackgroundColour);
  DrawNumber(s, x, y, value);
}

uint16_t NumericEntry(State& s, int x, int y) {
  EntryBuffer b;
  ShowEntry(s, x, y, b);
  for (;;) {
    const uint8_t key = s.dos->ReadKey();
    if (key == kKeyEnter) return Value(b);
    if (TakeKey(b, key)) ShowEntry(s, x, y, b);
  }
}

}  // namespace lmr
