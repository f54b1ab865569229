/*
 * Checks a buffered file reader against an in-memory DOS holding a file of known bytes. One reader
 * serves a mixed run of forward, backward and refused reads, and its results are compared with the
 * source bytes. A second reader is used after a failed open. Both tests end by counting the DOS's
 * open handles after the close.
 */
#include "files/file_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/memory_dos.h"

namespace lmr {
namespace {

// No two neighbouring bytes alike and no period near the buffer's size,
// so bytes from the wrong offset show.
std::vector<uint8_t> Numbered(size_t size) {
  std::vector<uint8_t> b(size);
  // The pattern repeats every 251 bytes. 4096 is 16 * 251 + 80, so bytes one full buffer apart
  // differ by 80 * 7 % 251 = 58.
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 7 % 251);
  return b;
}

TEST(FileReaderTest, ReadsGiveAllTheBytesAskedForOrNone) {
  struct Case {
    const char* what;
    uint32_t offset;
    uint16_t count;
    // True expects a non-null pointer even when count is 0, as for no bytes at offset 10000.
    bool whole;
  };
  // In order: each read may find the buffer as the one before left it.
  constexpr Case cases[] = {
      {"the first bytes", 0, 18, true},
      {"further on, inside the buffered part", 3000, 100, true},
      {"across the buffered part's end", 4000, 200, true},
      {"back before the buffered part", 10, 4096, true},
      {"a whole buffer ending at the end", 10000 - 4096, 4096, true},
      {"the last byte", 9999, 1, true},
      {"one byte past the end", 9999, 2, false},
      {"starting at the end", 10000, 1, false},
      {"far past the end", 4000000000u, 4, false},
      {"more than the buffer", 0, 4097, false},
      {"nothing at the end", 10000, 0, true},
      {"the first bytes again", 0, 18, true},
  };
  test::MemoryDos dos;
  const std::vector<uint8_t> bytes = Numbered(10000);
  dos.PutFile("C:\\PIC.BMP", bytes);
  FileReader file;
  ASSERT_TRUE(OpenFileReader(dos, file, "PIC.BMP"));
  EXPECT_EQ(file.size, 10000u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint8_t* got = ReadAt(file, c.offset, c.count);
    // Stops the test on a mismatch, so a null pointer is never copied from below.
    ASSERT_EQ(got != nullptr, c.whole);
    if (got == nullptr) continue;
    EXPECT_EQ(std::vector<uint8_t>(got, got + c.count),
              std::vector<uint8_t>(bytes.begin() + c.offset, bytes.begin() + c.offset + c.count));
  }
  CloseFileReader(file);
  EXPECT_EQ(dos.OpenHandles(), 0);
}

TEST(FileReaderTest, MissingFileOpensNothing) {
  test::MemoryDos dos;
  FileReader file;
  EXPECT_FALSE(OpenFileReader(dos, file, "NONE.BMP"));
  // A reader whose open failed must still refuse reads with null and accept a close.
  EXPECT_EQ(ReadAt(file, 0, 1), nullptr);
  CloseFileReader(file);
  EXPECT_EQ(dos.OpenHandles(), 0);
}

}  // namespace
}  // namespace lmr
