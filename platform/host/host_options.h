// The two questions the host answers itself, in English, before the
// program sees its command tail: `--help` and `--version`.
#pragma once
#include <cstdio>

namespace lmr {

// When the command is exactly `lmr --help` or `lmr --version` (one
// argument), prints the answer to `out` and returns true; any other
// command is the program's and returns false untouched.
bool AnswerHostOption(int argc, char** argv, std::FILE* out);

}  // namespace lmr
