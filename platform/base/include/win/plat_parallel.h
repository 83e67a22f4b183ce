// The simulated parallel ports behind the parallel port driver's devices \Device\Parallel0 to
// \Device\Parallel7 (LPT1 to LPT8), which a caller reaches through a DOS device name it defines
// (DefineDosDeviceW with DDD_RAW_TARGET_PATH) and opens as \\.\NAME. A port without a device
// reports PARALLEL_NOT_CONNECTED. Platform-internal and for tests.
#pragma once

#include <string>

#include "win/plat.h"

namespace plat::parallel {

struct Device {
    std::string deviceId;  // the IEEE 1284 device identifier, without its two length bytes
    unsigned char status = 0x80;  // what the query-information code answers (PARALLEL_SELECTED)
    // The next this many device-identifier queries fail with ERROR_IO_DEVICE (1117), as a busy
    // printer makes them fail; an initialise does not end it.
    int ioErrors = 0;
};

// What callers did with a port since it was connected (or since reset).
struct Counts {
    int opens = 0, idQueries = 0, inits = 0;
};

// Connects a device to LPTn (1..8); false for a port out of range.
WINBASEAPI bool connect(int n, const Device& device);
WINBASEAPI Counts counts(int n);
// Disconnects every device and clears the counts.
WINBASEAPI void reset();

}  // namespace plat::parallel
