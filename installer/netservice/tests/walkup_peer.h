// Test helpers for the walk-up channel: the datagrams a device sends, a device address served
// by a loopback port, and the Python peer of walkup_client.py that sends from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace netservice::test {

// "zanto", 0x01 and the type byte, then the text.
std::string Datagram(int type, const std::string& text);
// The device's messages on the installation channel: the query with its model and the status.
std::string Query(const std::string& ipaddrOf, const std::string& model);
std::string Status(const std::string& ipaddrOf, int status);
// "0x" and the address as one hexadecimal number, first octet most significant.
std::string HexAddress(const std::string& dotted);
std::string Hex(const std::string& bytes);

// A device address whose walk-up port is a free loopback port: what it sends from that port
// comes from the address, what is sent to the address's port 1203 reaches that port.
uint16_t ServeDevice(const std::string& address);
// The loopback port that serves this host root's walk-up port bound on any address; 0 when
// nothing holds it.
uint16_t WalkUpPortServed();
// Sends the datagrams from the device's port with walkup_client.py; with `replies`, waits for as
// many answers and gives them as bytes. True when the client ran.
bool PeerSend(uint16_t from, const std::vector<std::string>& datagrams, int replies = 0,
              std::vector<std::string>* answers = nullptr);
bool PeerFlood(uint16_t from, int count, const std::string& prefix);

}  // namespace netservice::test
