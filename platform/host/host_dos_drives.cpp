// Drives mapped while the run goes on, and the names their files show.
#include <string>
#include <vector>

#include "platform/host/host_dir.h"
#include "platform/host/host_dos.h"

namespace lmr {

bool HostDos::MapDrive(int drive, const std::string& hostDir) {
  if (drive < 0 || drive >= 26 || map_.drives[drive].exists) return false;
  map_.drives[drive] = {true, hostDir};
  // A default Root is not known, so nothing remembered for this letter outlives the new mapping.
  roots_[drive] = Root{};
  cwd_[drive].clear();
  return true;
}

std::string HostDos::ShownName(int drive, const std::string& hostName) {
  std::string root;
  if (drive < 0 || drive >= 26 || !map_.drives[drive].exists || !ResolveRoot(drive, root))
    return {};
  std::vector<HostEntry> entries;
  // Sharing shown_ with the run's other listings keeps an alias given here the same there.
  if (!ListDirectory(root, root, shown_, entries)) return {};
  const int index = FindHostName(entries, hostName);
  // A directory of that name gives an empty string, just as a missing entry does.
  return index < 0 || entries[static_cast<size_t>(index)].directory
             ? std::string()
             : entries[static_cast<size_t>(index)].dos;
}

}  // namespace lmr
