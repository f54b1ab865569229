// Files of a test's own in gtest's scratch directory, and their bytes.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace lmr::test {

inline std::string TempPath(const char* name) { return ::testing::TempDir() + name; }

inline std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace lmr::test
