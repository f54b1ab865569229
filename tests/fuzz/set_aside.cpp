/*
 * Decides whether a broken promise is one the run was told to step over, and counts each such
 * break. The environment is read once, at the first broken promise, and the counts are logged as
 * running totals, so the last line for a process and promise is the highest.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "tests/fuzz/rig.h"

namespace lmr::fuzz {
namespace {

struct Ledger {
  std::string promises;  // "|a|b|", so that a promise is found whole
  const char* log = nullptr;
  std::map<std::string, long> counts;

  Ledger() {
    if (const char* list = std::getenv("LMR_FUZZ_SET_ASIDE"))
      promises = std::string("|") + list + "|";
    log = std::getenv("LMR_FUZZ_SET_ASIDE_LOG");
  }
  void Write(const std::string& promise, long count) const {
    if (log == nullptr) return;
    if (std::FILE* out = std::fopen(log, "a")) {
      std::fprintf(out, "%ld\t%ld\t%s\n", static_cast<long>(getpid()), count, promise.c_str());
      std::fclose(out);
    }
  }
};

Ledger& TheLedger() {
  static Ledger* const ledger = [] {
    auto* l = new Ledger;
    // The ledger is never deleted, so this handler can still read it at exit.
    std::atexit([] {
      for (const auto& [promise, count] : TheLedger().counts) TheLedger().Write(promise, count);
    });
    return l;
  }();
  return *ledger;
}

}  // namespace

bool SetAsideFor(const char* promise) {
  Ledger& l = TheLedger();
  if (l.promises.find(std::string("|") + promise + "|") == std::string::npos) return false;
  const long count = ++l.counts[promise];
  // A power of two has one bit set: counts 1, 2, 4 and 8 are logged, 3 and 6 are not. std::abort
  // skips exit handlers, so only these lines survive it.
  if ((count & (count - 1)) == 0) l.Write(promise, count);
  return true;
}

}  // namespace lmr::fuzz
