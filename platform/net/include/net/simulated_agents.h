// The simulated devices' SNMP agents on loopback: a device address a test uses (a documentation
// address such as 192.0.2.10) is registered in the host root with its agent's UDP port on
// 127.0.0.1, so that the device-probe stand-in sends nothing anywhere else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::net {

struct SimulatedAgent {
    std::string address;   // the address the suite is given
    uint16_t port = 0;     // the agent's port on 127.0.0.1
    uint16_t service = 0;  // the device's port this one stands for; 0: its SNMP agent
};

// Adds (or moves to the end) the agent of one address. False when the list cannot be written.
bool registerSimulatedAgent(const std::string& address, uint16_t port);
bool unregisterSimulatedAgent(const std::string& address);
// The agents a datagram to this address reaches: 255.255.255.255 reaches every registered agent
// in registration order, a subnet's broadcast address (one ending in .255) those of the devices
// in that subnet, another address its own agent; an unregistered address reaches none. The
// subnet of a broadcast address is that of the PC's configured interface with this broadcast
// address (net/host_network.h), else the one its trailing 255 octets leave (/24, /16, /8). An
// unconfigured device, registered as 0.0.0.0, is reached by every broadcast.
std::vector<SimulatedAgent> simulatedAgentsFor(const std::string& address);
// The registered address whose agent listens on this loopback port, or "" when none.
std::string simulatedAgentAt(uint16_t port);

// A device's other datagram services (its discovery face on UDP 1200, say), each on a loopback
// port of its own: a datagram to the device's address and `service` goes to `port` on 127.0.0.1
// instead of its agent, and what leaves that port comes from the address and `service`.
// Registering a device's service again moves it; unregisterSimulatedAgent removes the device's
// services too. False for a malformed entry or when the list cannot be written.
bool registerSimulatedService(const std::string& address, uint16_t service, uint16_t port);
// Where a datagram to `address`:`service` goes, in registration order: for each device the
// address reaches (as simulatedAgentsFor), its entry for that service, else its agent.
std::vector<SimulatedAgent> simulatedDestinationsFor(const std::string& address, uint16_t service);
// The entry that listens on this loopback port; false when none.
bool simulatedEntryAt(uint16_t port, SimulatedAgent& entry);

// The names the host settings give addresses (a simulated DNS): a name resolves to its address,
// an address back to its name. Registering a name again moves it; a name holds no blanks.
bool registerSimulatedName(const std::string& name, const std::string& address);
bool unregisterSimulatedName(const std::string& name);
// The address of a name (case-insensitive), or "" when it has none.
std::string simulatedAddressOf(const std::string& name);
// The first name registered for an address, or "" when it has none.
std::string simulatedNameOf(const std::string& address);

}  // namespace plat::net
