#include "tests/support/run_lmr.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace lmr::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lmrtest.XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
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

std::string BandedZpx(int width, int height) {
  std::string zpx = ZpxHeader(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int band = x / 64 + y / 48;
      zpx += static_cast<char>((x * 255 / width + (band & 1) * 64) & 0xFF);
      const int c = (x & 1) ? (y * 100 / height) - 50 : ((band * 23) % 120) - 60;
      zpx += static_cast<char>(c);
    }
  return zpx;
}

std::string ZpxHeader(int width, int height) {
  std::string zpx = "ZPX \x03X";
  zpx += static_cast<char>(width >> 8);
  zpx += static_cast<char>(width);
  zpx += "     Y";
  zpx += static_cast<char>(height >> 8);
  zpx += static_cast<char>(height);
  zpx += "     A";
  zpx += '\0';
  zpx += "      ";
  return zpx;
}

void ExpectSavedSteps(const std::string& picture, const std::vector<SavedStep>& steps) {
  TempDir dir;
  const std::string work = dir.Make("work");
  const std::string pictures = dir.Make("pictures");
  WriteFile(pictures + "/PIC.ZPX", picture);
  // Screen points: File at 30, 27; Open and Save as six rows below their
  // labels; the file dialog's name field at 304, 90.
  std::string script = "click 30 27\nclick 40 62\nclick 304 90\ntype PIC.ZPX\nkey 13\n";
  for (const SavedStep& step : steps)
    script +=
        step.script + "click 30 27\nclick 40 116\nclick 304 90\ntype " + step.name + "\nkey 13\n";
  script += "halt\n";
  const LmrRun run =
      RunLmr({"A:"}, {{"LMR_DRIVE_A", work}, {"LMR_DRIVE_C", pictures}}, script, pictures);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const SavedStep& step : steps)
    EXPECT_TRUE(ReadFile(pictures + "/" + step.name) == step.expected)
        << step.name << " differs from the expected rows";
  EXPECT_EQ(ReadFile(pictures + "/PIC.ZPX"), picture) << "the opened file is left alone";
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

pid_t StartLmr(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const std::string& scriptPath, const std::string& cwd, const std::string& outPath,
               const std::string& errPath) {
  std::map<std::string, std::string> full = env;
  for (const char* keep : {"PATH", "HOME"})
    if (!full.count(keep) && std::getenv(keep)) full[keep] = std::getenv(keep);
  if (!full.count("LMR_SCRIPT")) full["LMR_SCRIPT"] = scriptPath;
  if (!full.count("LMR_VIDEO")) full["LMR_VIDEO"] = "headless";

  std::vector<std::string> envStrings;
  for (const auto& [k, v] : full) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argStrings{LMR_BINARY};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr) ||
        !freopen("/dev/null", "r", stdin))
      _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

LmrRun RunLmr(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
              const std::string& script, const std::string& cwd) {
  TempDir io;
  const std::string scriptPath = io.path() + "/script";
  const std::string outPath = io.path() + "/out";
  const std::string errPath = io.path() + "/err";
  WriteFile(scriptPath, script);
  const pid_t pid = StartLmr(args, env, scriptPath, cwd, outPath, errPath);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  LmrRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

}  // namespace lmr::test
