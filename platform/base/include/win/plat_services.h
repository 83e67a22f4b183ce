// Internal service of the platform layer: what the service control manager recorded of the
// machine's services, for the areas that play a service (the spooler answers only while its
// service runs) and for tests. System code never includes this.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace plat {

// One state a service entered, in the order they happened, with the platform clock's wall
// time (FILETIME ticks) it entered it at.
struct ServiceStateChange {
    std::u16string service;
    DWORD state;
    int64_t at;
};

// Every change recorded on this host root, oldest first.
WINBASEAPI std::vector<ServiceStateChange> serviceHistory();
// Whether the service is running now (a service never stopped is); false for one unknown.
WINBASEAPI bool serviceRunning(std::u16string_view service);

// How long a stop and a start take on the platform clock: the host settings
// M714E_SERVICE_STOP_MS and M714E_SERVICE_START_MS, default 1000 ms each.
WINBASEAPI DWORD serviceStopMs();
WINBASEAPI DWORD serviceStartMs();

}  // namespace plat
