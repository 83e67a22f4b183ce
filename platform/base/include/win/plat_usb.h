// The simulated USB tree behind the hub driver's device names: host controllers \\.\HCD0 to
// \\.\HCD7, each with a root hub, hubs and devices on their ports, as a test builds it. The
// root hub of controller n is "USB#ROOT_HUB#<n>#{f18a0e88-c30c-11d0-8815-00a0c906bed8}", a hub on
// a port "USB#HUB#<n>&<port>[&<port>...]#{...}". Platform-internal and for tests.
#pragma once

#include <string>
#include <vector>

#include "win/plat.h"

namespace plat::usb {

// A device on a port; a hub has ports of its own (its devices attach by the path to it).
struct Device {
    WORD vendor = 0, product = 0;
    std::u16string manufacturer, productText, serial;  // string descriptors 1, 2 and 3; empty: none
    bool hub = false;
    int ports = 0;  // a hub's downstream ports
};

// A hub by its place: the controller, then the ports from its root hub down.
struct HubPath {
    int controller = 0;
    std::vector<int> ports;
};

// Adds host controller n (0..7) with a root hub of `ports` ports; false when it is there.
WINBASEAPI bool addController(int n, int ports);
// Attaches a device at `port` of the hub at `hub`; false for a hub that is none, a port out of
// its range or one taken.
WINBASEAPI bool attach(const HubPath& hub, int port, const Device& device);
// The hub's node connection information requests fail (ERROR_GEN_FAILURE) while set.
WINBASEAPI void failConnectionInformation(bool fail);
// Removes every controller and ends any failure asked.
WINBASEAPI void reset();

}  // namespace plat::usb
