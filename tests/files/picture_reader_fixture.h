// What the BMP and TIFF reader tests share: the committed fixture files and
// the pixels they were made from, pairs computed from those pixels without
// the program's own code, and a fixture that runs a reader on a memory DOS
// and tells which message boxes it showed, in order.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "files/messages.h"
#include "files/open_save.h"
#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "ui/dialog.h"
#include "ui/state.h"

namespace lmr::test {

using Bytes = std::vector<uint8_t>;

inline Bytes FixtureBytes(const std::string& name) {
  const std::string path = std::string(LMR_SOURCE_DIR) + "/tests/files/fixtures/" + name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing fixture " << path;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A binary PPM (P6, maxval 255) of the fixture sources.
struct Rgb {
  int width = 0;
  int height = 0;
  Bytes pixels;  // r, g, b per pixel, rows top to bottom
};

inline Rgb SourcePixels(const std::string& name) {
  const Bytes bytes = FixtureBytes(name);
  const std::string text(bytes.begin(), bytes.end());
  std::istringstream in(text);
  std::string magic;
  int maxval = 0;
  Rgb rgb;
  in >> magic >> rgb.width >> rgb.height >> maxval;
  in.get();  // the one white space before the samples
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(maxval, 255);
  const size_t start = static_cast<size_t>(in.tellg());
  rgb.pixels.assign(bytes.begin() + static_cast<long>(start), bytes.end());
  EXPECT_EQ(rgb.pixels.size(), static_cast<size_t>(3 * rgb.width * rgb.height));
  return rgb;
}

// The pixel encoding worked out in plain integers and floating-point
// floors, apart from the program's 8-bit arithmetic.
inline int OracleY(int r, int g, int b) { return (77 * r + 151 * g + 28 * b) / 256; }
inline int OracleHalf(int colour, int y) {
  return static_cast<int>(std::floor((colour - y) / 2.0));
}

inline Bytes ExpectedPairs(const Rgb& rgb) {
  Bytes out;
  for (int row = 0; row < rgb.height; ++row)
    for (int x = 0; x < rgb.width; ++x) {
      const uint8_t* p = &rgb.pixels[3 * (row * rgb.width + x)];
      const int y = OracleY(p[0], p[1], p[2]);
      out.push_back(static_cast<uint8_t>(y));
      out.push_back(static_cast<uint8_t>(OracleHalf(x % 2 ? p[2] : p[0], y)));
    }
  return out;
}

// Remembers the message box area each time a box has beeped and first
// reads the mouse: the box is then drawn whole and the pointer not yet.
class BoxWatchingMachine : public FakeMachine {
 public:
  MouseRead ReadMouse() override {
    if (buzzerOns > seenBeeps) {
      seenBeeps = buzzerOns;
      boxes.push_back(BoxArea());
    }
    return FakeMachine::ReadMouse();
  }
  // The box of ui/dialog.h MessageBox, in the main window at x 4.
  Bytes BoxArea() {
    Bytes area;
    for (int y = 70; y < 190; ++y)
      for (int x = 49; x < 279; ++x) area.push_back(static_cast<uint8_t>(Pixel(x, y)));
    return area;
  }
  // One click, as WaitForClick takes it.
  void QueueClick() {
    Queue(0, 0, false, 2);
    Queue(0, 0, true, 2);
  }
  int seenBeeps = 0;
  std::vector<Bytes> boxes;
};

struct NamedMessage {
  const char* name;
  const TextList* message;
};
// clang-format off
inline const NamedMessage kReaderMessages[] = {
    {"palette notice", &kPaletteNotice},
    {"width message", &kWidthMessage},
    {"monochrome message", &kMonochromeMessage},
    {"Bit Map Format Error", &kBitMapFormatError},
    {"TIF File Format Error", &kTifFormatError},
    {"Compressed Format is", &kCompressedMessage},
    {"Work Drive is Full", &kWorkDriveFull},
};
// clang-format on

// The box area as MessageBox draws the message over a blank screen.
inline Bytes DrawnBox(const TextList& message) {
  BoxWatchingMachine m;
  MemoryDos dos;
  State s;
  s.machine = &m;
  s.dos = &dos;
  m.QueueClick();
  MessageBox(s, message);
  return m.boxes.at(0);
}

inline std::string MessageName(const Bytes& box) {
  for (const NamedMessage& n : kReaderMessages)
    if (DrawnBox(*n.message) == box) return n.name;
  return "a box of no reader message";
}

// A reader run on a memory DOS over an earlier picture, so that a refusal
// can be seen to leave that picture, its record and its file alone.
class PictureReaderTest : public ::testing::Test {
 protected:
  PictureReaderTest() {
    s.machine = &m;
    s.dos = &dos;
    dos.PutFile(s.workFiles[kWorkImageFile], kOldRows);
    s.image.width = 7;
    s.image.height = 1;
    s.image.rowLength = 14;
    s.image.previousWidth = 9;
    s.image.previousHeight = 4;
    s.appFlags = kPictureLoaded;
  }

  // Puts the file on the current drive under `name`, chooses it, answers
  // `clicks` message boxes and runs the reader as Open does, which shows
  // its refusal.
  Refusal Run(Reader reader, const std::string& name, const Bytes& bytes, int clicks) {
    dos.PutFile("C:\\" + name, bytes);
    std::memset(s.image.chosenFileName, 0, sizeof s.image.chosenFileName);
    std::memcpy(s.image.chosenFileName, name.data(), name.size());
    s.appFlags |= kFileChosen;
    m.boxes.clear();
    m.mouse.clear();
    for (int i = 0; i < clicks; ++i) m.QueueClick();
    refusal = ReadChosenFile(s, reader);
    return refusal;
  }

  std::vector<std::string> Shown() const {
    std::vector<std::string> names;
    for (const Bytes& box : m.boxes) names.push_back(MessageName(box));
    return names;
  }

  Bytes WorkRows() const { return dos.FileBytes(s.workFiles[kWorkImageFile]); }

  void ExpectOldPictureKept() {
    EXPECT_EQ(WorkRows(), Bytes(kOldRows.begin(), kOldRows.end()));
    EXPECT_EQ(s.image.width, 7);
    EXPECT_EQ(s.image.height, 1);
    EXPECT_EQ(s.image.rowLength, 14);
    EXPECT_EQ(s.image.previousWidth, 9);
    EXPECT_EQ(s.image.previousHeight, 4);
    EXPECT_TRUE(Refused(refusal));
    EXPECT_FALSE(dos.Exists(s.workFiles[kIncomingFile])) << "no half-read picture is left";
    EXPECT_EQ(dos.OpenHandles(), 0);
  }

  void ExpectLoaded(const Bytes& pairs, int width, int height) {
    EXPECT_EQ(refusal, Refusal::kNone);
    EXPECT_EQ(WorkRows(), pairs);
    EXPECT_EQ(s.image.width, width);
    EXPECT_EQ(s.image.height, height);
    EXPECT_EQ(s.image.rowLength, 2 * width);
    EXPECT_EQ(s.image.previousWidth, 9) << "Open, not the reader, records the previous size";
    EXPECT_NE(s.appFlags & kFileChosen, 0);
    EXPECT_FALSE(dos.Exists(s.workFiles[kIncomingFile]));
    EXPECT_EQ(dos.OpenHandles(), 0);
    EXPECT_TRUE(m.mouse.empty()) << "fewer boxes than expected";
  }
  // An encoder's file loads as the pairs of the picture it was made from,
  // with the palette notice when it keeps a palette.
  void ExpectLoadsAsItsSource(Reader reader, const std::string& name, const char* file,
                              const char* source, bool notice) {
    SCOPED_TRACE(file);
    const Rgb rgb = SourcePixels(source);
    Run(reader, name, FixtureBytes(file), notice ? 1 : 0);
    ExpectLoaded(ExpectedPairs(rgb), rgb.width, rgb.height);
    EXPECT_EQ(Shown(), std::vector<std::string>(notice ? 1 : 0, "palette notice"));
  }

  // Seven pairs of an earlier picture.
  const std::string kOldRows = "0123456789abcd";
  BoxWatchingMachine m;
  MemoryDos dos;
  State s;
  Refusal refusal = Refusal::kNone;  // the last run's
};

// Little-endian patching of fixture copies.
inline void Put16Le(Bytes& b, size_t at, uint32_t v) {
  b.at(at) = static_cast<uint8_t>(v);
  b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
inline void Put32Le(Bytes& b, size_t at, uint32_t v) {
  Put16Le(b, at, v);
  Put16Le(b, at + 2, v >> 16);
}

}  // namespace lmr::test
