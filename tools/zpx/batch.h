// Many pictures into one directory at once, on every core.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace lmr::zpx {

struct BatchPlan {
  std::vector<std::string> inputs;
  std::string dir;
  bool fit = false;
  bool force = false;  // replace a file of the name a picture gets
};

struct BatchItem {
  std::string in;
  std::string out;      // where it goes, DIR/NAME.ZPX
  std::string refusal;  // why it did not, when it did not
};

// Each input's file in the directory: DosName's names in the order given,
// no two alike (in any case); a name an existing file has is that file's
// (which is refused unless `force`).
std::vector<BatchItem> PlanBatch(const BatchPlan& plan);

// Imports the planned items on as many threads as there are cores, each
// item's refusal filled in. With `progress` (a terminal), a bar there:
// done of total, the rate and the time left.
void RunBatch(std::vector<BatchItem>& items, const BatchPlan& plan, std::FILE* progress);

}  // namespace lmr::zpx
