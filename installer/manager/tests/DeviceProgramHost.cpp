// The simulated M714e for the install tests, kept apart from the Winsock headers.
#include "DeviceProgramHost.h"

#include "agent_state.h"
#include "net/host_network.h"
#include "sim_device.h"
#include "snmp_tools.h"
#include "win/plat.h"

namespace netcomm::test {

struct DeviceHost::Running {
    m714e::test::SimDevice device;
};

DeviceHost::DeviceHost() = default;
DeviceHost::~DeviceHost() = default;

bool DeviceHost::start(const std::string& address, const std::string& systemName) {
    plat::net::HostNetwork pc;
    pc.interfaces = {{"192.0.2.1", "255.255.255.0", plat::net::kIfTypeEthernet, {2, 0, 0, 0, 0, 1}, {}}};
    if (!plat::net::setHostNetwork(pc)) return false;
    running_.reset();
    running_ = std::make_unique<Running>();
    m714e::device::AgentState state = m714e::device::AgentState::standard();
    if (!systemName.empty()) state.sysName = systemName;
    running_->device.startWithAgent(plat::hostRoot() / "device" / "M714e", state, {"--address", address, "--mac", "02:00:5e:00:02:0a"});
    // snmpd starts its handler at the first question: asked here, before a test's clock runs.
    return running_->device.agentPort() != 0 &&
           !m714e::test::snmpGet(running_->device.agentPort(), "public", ".1.3.6.1.2.1.1.5.0").empty();
}

}  // namespace netcomm::test
