// Which host directory each DOS drive letter stands for.
#pragma once
#include <array>
#include <string>

namespace lmr {

struct DriveMapping {
  bool exists = false;
  std::string hostDir;  // absolute; may name something that is not a directory
  // Standard error has said so already, so a refusal of the drive says no
  // more.
  bool toldNotDirectory = false;
};

struct DriveMap {
  std::array<DriveMapping, 26> drives;  // 0 = A
};

// LMR_DRIVE_A .. LMR_DRIVE_Z; when none is set, A is $XDG_CACHE_HOME/lmr/A
// (else ~/.cache/lmr/A, created on demand) and C the current directory.
DriveMap DriveMapFromEnvironment();
// The same map without a word on standard error and without making the
// work directory: what a run would get, for telling.
DriveMap DescribeDriveMap();
// Where the user's data files go: $XDG_DATA_HOME where that is an
// absolute path, else ~/.local/share.
std::string DataHome();
// Whether any LMR_DRIVE_ variable is set.
bool DrivesSet();

}  // namespace lmr
