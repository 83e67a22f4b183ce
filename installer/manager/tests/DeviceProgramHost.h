// Test helper: the simulated M714e started for an install test on the PC's subnet 192.0.2.0/24.
#pragma once

#include <memory>
#include <string>

namespace netcomm::test {

class DeviceHost {
public:
    DeviceHost();
    ~DeviceHost();
    // The PC on 192.0.2.1/24 and the device at the address, its agent answering; a system name
    // given replaces the shipped one (the name the queue is given after).
    bool start(const std::string& address, const std::string& systemName = "");

private:
    struct Running;
    std::unique_ptr<Running> running_;
};

}  // namespace netcomm::test
