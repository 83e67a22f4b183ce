// What the simulated spooler was asked, for tests that check a caller keeps what it read.
// Platform-internal: system code only calls winspool.h.
#pragma once

#include "win/types.h"

namespace plat::spooler {

// The GetPrinterW calls of this process so far, answered or not.
WINBASEAPI unsigned long getPrinterCalls();

}  // namespace plat::spooler
