/*
 * Builds the table of host directories behind the 26 drive letters from the environment, and finds
 * the user's data directory. ReadDriveMap serves both the real run and the mere description; its
 * flag alone decides whether warnings are printed and the default A directory is made. Nothing is
 * cached, so a later call sees a changed environment or current directory.
 */
#include "platform/host/drives.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace lmr {
namespace {

namespace fs = std::filesystem;

std::string HostCurrentDirectory() {
  // The error_code overload does not throw, so a current directory that has been removed gives
  // "/".
  std::error_code error;
  const fs::path path = fs::current_path(error);
  return error ? std::string("/") : path.string();
}

std::string Absolute(std::string_view value) {
  fs::path path(value);
  if (path.is_relative()) path = fs::path(HostCurrentDirectory()) / path;
  // Works on the text alone and resolves no symlinks: "/a/b/../c/" becomes "/a/c/", and the loop
  // then cuts it to "/a/c".
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset and the password database is asked; callers must expect an empty
  // result.
  if (home != nullptr && home[0] != '\0') return home;
  const passwd* user = getpwuid(getuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// XDG's rule: a cache home that is not absolute is ignored.
std::string CacheHome() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const std::string home = HomeDirectory();
  if (!home.empty()) return home + "/.cache";
  return "/tmp/lmr-" + std::to_string(getuid());
}

// A missing directory is an empty drive, as a floppy drive without a disk
// is, and says nothing; a file in its place is most likely a mistake.
bool WarnIfNotDirectory(char letter, const std::string& dir) {
  struct stat info {};
  // ENOTDIR means that a parent in the path is a file; any other failure returns false silently.
  const bool notDirectory =
      stat(dir.c_str(), &info) == 0 ? !S_ISDIR(info.st_mode) : errno == ENOTDIR;
  if (notDirectory)
    std::fprintf(stderr,
                 "lmr: LMR_DRIVE_%c names %s, which is not a directory: drive %c: is not ready\n",
                 letter, dir.c_str(), letter);
  return notDirectory;
}

}  // namespace

namespace {

DriveMap ReadDriveMap(bool prepare) {
  DriveMap map;
  bool anySet = false;
  for (int drive = 0; drive < 26; ++drive) {
    const char letter = static_cast<char>('A' + drive);
    const std::string name = std::string("LMR_DRIVE_") + letter;
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || value[0] == '\0') continue;
    anySet = true;
    DriveMapping& mapping = map.drives[drive];
    // Replaces the whole mapping, toldNotDirectory included, so that flag can only be set
    // afterwards.
    mapping = {true, Absolute(value)};
    if (prepare) mapping.toldNotDirectory = WarnIfNotDirectory(letter, mapping.hostDir);
  }
  // One variable switches off both defaults: with only LMR_DRIVE_D set, there is no A or C.
  if (anySet) return map;

  map.drives[0] = {true, Absolute(CacheHome() + "/lmr/A")};
  std::error_code ignored;  // a directory that cannot be made is a drive not ready
  if (prepare) fs::create_directories(map.drives[0].hostDir, ignored);
  map.drives[2] = {true, Absolute(HostCurrentDirectory())};
  return map;
}

}  // namespace

DriveMap DriveMapFromEnvironment() { return ReadDriveMap(true); }

std::string DataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const std::string home = HomeDirectory();
  // The suffix joins either base: without a home, uid 1000 gets /tmp/lmr-1000/.local/share.
  return (home.empty() ? "/tmp/lmr-" + std::to_string(getuid()) : home) + "/.local/share";
}

DriveMap DescribeDriveMap() { return ReadDriveMap(false); }

// Skips empty values as ReadDriveMap does, so false means that the defaults apply.
bool DrivesSet() {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const char* value = std::getenv((std::string("LMR_DRIVE_") + letter).c_str());
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

}  // namespace lmr
