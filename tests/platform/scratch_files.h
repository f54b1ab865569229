// Files of a test's own in gtest's scratch directory; ReadFile gives their
// bytes.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_files.h"

namespace lmr::test {

inline std::string TempPath(const char* name) { return ::testing::TempDir() + name; }

}  // namespace lmr::test
