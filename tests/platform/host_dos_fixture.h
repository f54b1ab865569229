// A temporary host tree with drives mapped onto it, for HostDos to run on.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/host/host_dos.h"
#include "tests/support/temp_files.h"

namespace lmr::hostdostest {

namespace fs = std::filesystem;

class FakeKeys : public KeySource {
 public:
  uint8_t ReadKey() override {
    const uint8_t key = keys.front();
    keys.pop_front();
    return key;
  }
  std::deque<uint8_t> keys;
};

// A temporary tree to map drives onto; the host's current directory is "/"
// (inside no drive) unless a test moves it.
class HostDosTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lmr-dos-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = fs::canonical(pattern).string();
    oldCwd_ = fs::current_path();
    fs::current_path("/");
  }
  void TearDown() override {
    dos_.reset();
    fs::current_path(oldCwd_);
    fs::remove_all(root_);
  }

  std::string At(const std::string& relative) const { return root_ + "/" + relative; }
  void MakeDir(const std::string& relative) { fs::create_directories(At(relative)); }
  void MakeFile(const std::string& relative, const std::string& content) {
    fs::create_directories(fs::path(At(relative)).parent_path());
    std::ofstream(At(relative), std::ios::binary) << content;
  }
  void MakeLink(const std::string& relative, const std::string& target) {
    fs::create_symlink(target, At(relative));
  }
  std::string HostContents(const std::string& relative) const {
    return test::ReadFile(At(relative));
  }
  void Map(char letter, const std::string& relative) {
    map_.drives[letter - 'A'] = {true, At(relative)};
  }
  HostDos& Start() {
    dos_.reset();
    dos_ = std::make_unique<HostDos>(map_, keys_);
    return *dos_;
  }
  HostDos& StartWithLinks();

  FakeKeys keys_;
  DriveMap map_;
  std::unique_ptr<HostDos> dos_;
  std::string root_;
  fs::path oldCwd_;
};

// C: with a picture, links to a file below (relative, absolute, through a
// linked directory) and one file off the drive.
inline HostDos& HostDosTest::StartWithLinks() {
  fs::remove_all(root_);
  MakeFile("c/PIC.ZPX", "picture");
  MakeFile("c/SUB/OTHER.ZPX", "other");
  MakeFile("outside/SECRET.ZPX", "secret");
  MakeLink("c/RELATIVE.ZPX", "SUB/OTHER.ZPX");
  MakeLink("c/ABSOLUTE.ZPX", At("c/SUB/OTHER.ZPX"));
  MakeLink("c/VIA", "SUB");
  Map('C', "c");
  return Start();
}

// The names a search finds, in order, joined by spaces.
inline std::string Search(Dos& dos, const char* pattern, uint8_t attribute) {
  std::string names;
  FindData dta;
  for (bool more = dos.FindFirst(pattern, attribute, dta); more; more = dos.FindNext(dta)) {
    if (!names.empty()) names += ' ';
    names += dta.name;
  }
  return names;
}

}  // namespace lmr::hostdostest
