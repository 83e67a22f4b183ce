// The simulated PC's own network settings: its IPv4 interfaces (address, mask, interface type,
// hardware address, DHCP server), default gateway, DNS servers and ARP entries, kept owner-only
// under the host root. The SNMP extension agent and the IP helper answer from them. Without a
// settings file the interfaces are the host addresses ($M714E_HOST_ADDRESSES), Ethernet, /24.
// The software loopback interface (127.0.0.1/8) is always there, first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::net {

// Interface types of the MIB-II ifTable.
inline constexpr uint32_t kIfTypeEthernet = 6;
inline constexpr uint32_t kIfTypeTokenRing = 9;
inline constexpr uint32_t kIfTypePpp = 23;
inline constexpr uint32_t kIfTypeLoopback = 24;

struct HostInterface {
    std::string address, mask;
    uint32_t type = kIfTypeEthernet;
    std::vector<uint8_t> physical;  // empty for none
    std::string dhcpServer;         // empty for none
};

struct ArpEntry {
    std::string address;
    std::vector<uint8_t> physical;
};

struct HostNetwork {
    std::vector<HostInterface> interfaces;  // without the loopback interface
    std::string gateway;
    std::vector<std::string> dnsServers;
    std::vector<ArpEntry> arp;
};

HostNetwork hostNetwork();
// Written whole; false when a field holds blanks or the file cannot be written.
bool setHostNetwork(const HostNetwork& settings);
// The loopback interface followed by the configured ones, as the interface table numbers them
// (the n-th has ifIndex n + 1).
std::vector<HostInterface> hostInterfacesWithLoopback();

// A dotted IPv4 address ("192.168.1.20", nothing after it) as its four bytes, first octet first;
// false for any other text.
bool parseDottedIPv4(const std::string& text, uint8_t out[4]);

// Where a configured interface of the PC is served on this machine: the n-th configured
// interface (n from 1, at most 254) on its own loopback address 127.1.0.n, so that a socket
// bound to one interface's address receives what is sent to that address and nothing else.
// "" for an address that is no configured interface (or a loopback one, served as it is).
std::string interfaceLoopback(const std::string& address);
// The configured interface address served on this loopback address, or "".
std::string interfaceOfLoopback(const std::string& loopback);

// A socket of an interface address whose port is privileged (below 1024) or taken on its
// loopback address (by another test program with the same interfaces) is served on another
// port of it; the host root keeps which, so that what is sent to the interface's port reaches
// it and it is reported under that port. `actual` 0 forgets the entry.
bool setInterfacePort(const std::string& address, uint16_t port, uint16_t actual);
// The loopback port that serves `port` of the interface address (`port` itself when none).
uint16_t interfacePortServing(const std::string& address, uint16_t port);
// The interface's port that this loopback port serves (`actual` itself when none).
uint16_t interfacePortServed(const std::string& address, uint16_t actual);

}  // namespace plat::net
