/*
 * Gives tests a scratch directory that lives as long as its object, binary whole-file reads and
 * writes, and a snapshot of a directory tree as a map that compares with ==.
 */
#include "tests/support/temp_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lmr::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lmrtest.XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern holds the real name only after this call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Make(const std::string& relative) const {
  const std::string p = path_ + "/" + relative;
  std::filesystem::create_directories(p);
  return p;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, std::string> HostTree(const std::string& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    const std::string path = e.path().lexically_relative(dir).string();
    // Links come first because is_directory follows them and would list a link to a directory as a
    // directory.
    if (e.is_symlink()) {
      tree[path] = "link to " + fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      tree[path] = "directory";
    } else {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%o",
                    static_cast<unsigned>(e.status().permissions() & fs::perms::all));
      tree[path] = std::string(mode) + ": " + ReadFile(e.path().string());
    }
  }
  return tree;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace lmr::test
