// Test helper: the simulated M714e program itself with its SNMP agent on a free port and an
// address on the PC's network, started and stopped by a test. Kept apart from the Winsock
// headers, whose records share names with Linux's.
#pragma once

#include <memory>
#include <string>

namespace netcomm::test {

class DeviceProgram {
public:
    DeviceProgram();
    ~DeviceProgram();
    // Starts m714e-device in its folder under the case's host root with its agent on a free
    // port and `address` and `mac` as its network identity (its model its own); false when it
    // did not come up or its agent does not answer.
    bool start(const std::string& address, const std::string& mac);
    void stop();

private:
    struct Running;
    std::unique_ptr<Running> running_;
};

}  // namespace netcomm::test
