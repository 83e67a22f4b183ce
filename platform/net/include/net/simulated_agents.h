// The simulated devices' SNMP agents on loopback: a device address a test uses (a documentation
// address such as 192.0.2.10) is registered in the host root with its agent's UDP port on
// 127.0.0.1, so that the device-probe stand-in sends nothing anywhere else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::net {

struct SimulatedAgent {
    std::string address;  // the address the suite is given
    uint16_t port = 0;    // the agent's port on 127.0.0.1
};

// Adds (or moves to the end) the agent of one address. False when the list cannot be written.
bool registerSimulatedAgent(const std::string& address, uint16_t port);
bool unregisterSimulatedAgent(const std::string& address);
// The agents a datagram to this address reaches: a broadcast address (255.255.255.255 or one
// ending in .255) reaches every registered agent in registration order, another address its own
// agent; an unregistered address reaches none.
std::vector<SimulatedAgent> simulatedAgentsFor(const std::string& address);
// The registered address whose agent listens on this loopback port, or "" when none.
std::string simulatedAgentAt(uint16_t port);

// The names the host settings give addresses (a simulated DNS): a name resolves to its address,
// an address back to its name. Registering a name again moves it; a name holds no blanks.
bool registerSimulatedName(const std::string& name, const std::string& address);
bool unregisterSimulatedName(const std::string& name);
// The address of a name (case-insensitive), or "" when it has none.
std::string simulatedAddressOf(const std::string& name);
// The first name registered for an address, or "" when it has none.
std::string simulatedNameOf(const std::string& address);

}  // namespace plat::net
