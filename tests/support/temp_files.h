// Files and scratch directories on the host, for the tests that look at
// what a run left there; no other process is involved.
#pragma once
#include <map>
#include <string>

namespace lmr::test {

// A scratch directory removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Creates a subdirectory (and parents) and returns its path.
  std::string Make(const std::string& relative) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
// Each host entry below `dir` by its path from there: a file as its mode in
// octal and its contents ("644: ..."), a symlink as "link to TARGET", a
// directory as "directory". What a test compares to see exactly what a run
// changed.
std::map<std::string, std::string> HostTree(const std::string& dir);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

}  // namespace lmr::test
