// What both executables take from their start: the DOS command tail and
// the environment's settings.
#pragma once
#include <cstdlib>
#include <string>

namespace lmr {

// As DOS passes it: each argument from `from` on preceded by one space.
inline std::string CommandTail(int argc, char** argv, int from = 1) {
  std::string tail;
  for (int i = from; i < argc; ++i) tail += std::string(" ") + argv[i];
  return tail;
}

// A variable set to something; null when unset or empty.
inline const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// The window program, built beside lmr; lmr hands a run that wants a window
// over to it, so that lmr itself never loads SDL and the libraries behind it.
inline constexpr char kWindowProgram[] = "lmr_window";

}  // namespace lmr
