#include "platform/host/host_threads.h"

#include <pthread.h>
#include <sched.h>

namespace lmr {

namespace {

// The cores of the process less the caller's; none when either is unknown.
cpu_set_t OtherCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  const int here = sched_getcpu();
  if (here < 0 || sched_getaffinity(0, sizeof cores, &cores) != 0) CPU_ZERO(&cores);
  if (here >= 0) CPU_CLR(here, &cores);
  return cores;
}

}  // namespace

bool AnotherCoreThanThis() {
  const cpu_set_t cores = OtherCores();
  return CPU_COUNT(&cores) > 0;
}

void KeepOffThisCore(std::thread& helper) {
  const cpu_set_t cores = OtherCores();
  if (CPU_COUNT(&cores) > 0)
    pthread_setaffinity_np(helper.native_handle(), sizeof cores, &cores);
}

}  // namespace lmr
