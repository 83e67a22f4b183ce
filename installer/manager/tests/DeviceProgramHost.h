// Test helper: the simulated M714e started for an install test on the PC's subnet 192.0.2.0/24.
#pragma once

#include <string>

#include "device_program.h"

namespace netcomm::test {

class DeviceHost {
public:
    // The PC on 192.0.2.1/24 and the device at the address, its agent answering.
    bool start(const std::string& address);

private:
    DeviceProgram device_;
};

}  // namespace netcomm::test
