// The simulated M714e for the install tests.
#include "DeviceProgramHost.h"

#include "net/host_network.h"

namespace netcomm::test {

bool DeviceHost::start(const std::string& address) {
    plat::net::HostNetwork pc;
    pc.interfaces = {{"192.0.2.1", "255.255.255.0", plat::net::kIfTypeEthernet, {2, 0, 0, 0, 0, 1}, {}}};
    if (!plat::net::setHostNetwork(pc)) return false;
    return device_.start(address, "02:00:5e:00:02:0a");
}

}  // namespace netcomm::test
