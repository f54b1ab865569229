// Runs the real lmr on the headless machine, as a user would from a shell.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace lmr::test {

struct LmrRun {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // standard output
  std::string err;  // standard error
};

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

// Runs `lmr args...` with exactly the given environment (plus PATH and
// HOME), the script given as text through a file, in the directory cwd.
LmrRun RunLmr(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
              const std::string& script, const std::string& cwd);

// Starts `lmr args...` as RunLmr does, the script at scriptPath, its
// output to the two files, and returns at once with the child's pid.
pid_t StartLmr(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const std::string& scriptPath, const std::string& cwd, const std::string& outPath,
               const std::string& errPath);

// The 29-byte ZPX header the program writes for a picture of that size
// (fields X, Y and A), to which a test appends the rows.
std::string ZpxHeader(int width, int height);
// A ZPX file in bands of grey and of both chroma signs, so that a picture
// shown shifted, mirrored or with Cr and Cb exchanged looks different, and
// its sixteen colours are no grey ramp.
std::string BandedZpx(int width, int height);

// One command of a scripted session: its script (menu clicks, a dialog),
// then a Save as under `name`, whose file must equal `expected`.
struct SavedStep {
  std::string name;
  std::string script;
  std::string expected;  // the whole ZPX file
};
// Opens `picture` as PIC.ZPX through the file dialog, runs every step with
// its Save as, and checks each saved file and that PIC.ZPX is left alone.
void ExpectSavedSteps(const std::string& picture, const std::vector<SavedStep>& steps);

std::string ReadFile(const std::string& path);
// Each host entry below `dir` by its path from there: a file as its mode in
// octal and its contents ("644: ..."), a symlink as "link to TARGET", a
// directory as "directory". What a test compares to see exactly what a run
// changed.
std::map<std::string, std::string> HostTree(const std::string& dir);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

}  // namespace lmr::test
