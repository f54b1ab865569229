// What the benchmarks need of the host: a directory of their own to map as
// a drive, and a key source that never waits.
#pragma once
#include <filesystem>
#include <random>
#include <string>

#include "platform/host/key_source.h"

namespace lmr::bench {

class NoKeys : public KeySource {
 public:
  uint8_t ReadKey() override { return 13; }
};

// A new directory in the temporary directory; the caller removes it.
inline std::filesystem::path MakeBenchDirectory(const char* prefix) {
  std::random_device random;
  const auto dir =
      std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace lmr::bench
