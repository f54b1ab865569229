// Where a helper thread of the program runs, for the back ends'
// HasAnotherCore and KeepApart.
#pragma once
#include <thread>

namespace lmr {

// Whether this process may use a core besides the one the calling thread
// stands on now.
bool AnotherCoreThanThis();
// Lets `helper` run on every core this process may use but that one;
// where there is no other, nothing changes.
void KeepOffThisCore(std::thread& helper);

}  // namespace lmr
