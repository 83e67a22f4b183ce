// Test helper: a printer's discovery face on loopback, registered under its address for UDP
// 1200: it answers every request that does not list its address with the reply it was given,
// and keeps every request it got. Kept apart from the Winsock headers.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback_peer.h"

namespace netcomm::test {

// A reply or beacon: the magic, four unread bytes and the three length-prefixed texts.
std::string DiscoveryReply(const std::string& model, const std::string& address, const std::string& mac);

// The device program (the simulated M714e) answering the discovery datagram under `address`,
// in a folder of the case's host root; stopped when destroyed. Under 0.0.0.0 it is unconfigured:
// it holds 0.0.0.0:68 until a BOOTP reply gives it an address.
class SimulatedPrinter {
public:
    // `withAgent`: its SNMP agent runs too, on a loopback port of its own (AgentPort()).
    SimulatedPrinter(const std::string& address, const std::string& mac, const std::string& model = "M714e",
                     bool withAgent = false);
    ~SimulatedPrinter();
    SimulatedPrinter(const SimulatedPrinter&) = delete;
    SimulatedPrinter& operator=(const SimulatedPrinter&) = delete;
    // Has the device send its beacon to the PC interface `pc`; false when it could not.
    bool Beacon(const std::string& pc);
    // Has the unconfigured device send its BOOTP request to the PC interface `pc`; false when
    // it could not (it has an address).
    bool Bootp(const std::string& pc);
    // The address it answers under now ("0.0.0.0" while it has none).
    std::string Address();
    uint16_t AgentPort() const;

private:
    struct Program;
    std::unique_ptr<Program> program_;
};

class FakeDiscoveryDevice {
public:
    // Answers requests of the PC interface `pc`; `alsoFrom` sends "bootp request" to the PC when
    // the first request comes (an unconfigured device's BOOTP request from another peer).
    FakeDiscoveryDevice(std::string address, std::string reply, std::string pc, LoopbackPeer* alsoFrom = nullptr);
    ~FakeDiscoveryDevice();
    FakeDiscoveryDevice(const FakeDiscoveryDevice&) = delete;
    FakeDiscoveryDevice& operator=(const FakeDiscoveryDevice&) = delete;
    std::vector<std::string> requests();

private:
    void serve();

    LoopbackPeer peer_;
    std::string address_, reply_, pc_;
    LoopbackPeer* alsoFrom_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace netcomm::test
