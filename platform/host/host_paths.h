// What the parts of HostDos share: how DOS paths are spelt and joined.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lmr::host_paths {

inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrArchive = 0x20;
inline constexpr size_t kMaxDosDirectory = 63;  // 64 bytes with the NUL

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string Join(const std::string& root, const std::vector<std::string>& parts,
                        size_t count) {
  std::string path = root;
  for (size_t i = 0; i < count; ++i) path += "/" + parts[i];
  return path;
}

}  // namespace lmr::host_paths
