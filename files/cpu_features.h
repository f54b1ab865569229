#pragma once
// What the CPU offers beyond the build's baseline, for the readers' vector
// paths. Read from the C library's own record of the CPU, taken once at
// process start: asking the CPU again costs tens of microseconds under a
// hypervisor, on every start, whether a picture is opened or not.

#if defined(__x86_64__) || defined(__i386__)
// The header is C: clang's C++ has no _Bool, which g++ takes as bool.
#if defined(__clang__)
#define _Bool bool  // NOLINT(bugprone-reserved-identifier): the C header's own type
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif

namespace lmr {

inline bool CpuHasSsse3() { return CPU_FEATURE_ACTIVE(SSSE3); }
inline bool CpuHasAvx2() { return CPU_FEATURE_ACTIVE(AVX2); }

}  // namespace lmr
#endif
