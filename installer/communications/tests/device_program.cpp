#include "device_program.h"

#include "agent_state.h"
#include "sim_device.h"
#include "snmp_tools.h"
#include "win/plat.h"

namespace netcomm::test {

struct DeviceProgram::Running {
    m714e::test::SimDevice device;
};

DeviceProgram::DeviceProgram() = default;
DeviceProgram::~DeviceProgram() { stop(); }

bool DeviceProgram::start(const std::string& address, const std::string& mac) {
    running_ = std::make_unique<Running>();
    running_->device.startWithAgent(plat::hostRoot() / "device" / "M714e", m714e::device::AgentState::standard(),
                                    {"--address", address, "--mac", mac});
    // snmpd starts its handler at the first question: asked here, before a test's clock runs.
    return running_->device.agentPort() != 0 &&
           !m714e::test::snmpGet(running_->device.agentPort(), "public", ".1.3.6.1.2.1.1.5.0").empty();
}

void DeviceProgram::stop() { running_.reset(); }

}  // namespace netcomm::test
