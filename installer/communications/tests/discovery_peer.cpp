#include "discovery_peer.h"

#include <gtest/gtest.h>

#include "net/host_network.h"
#include "net/simulated_agents.h"
#include "sim_device.h"
#include "snmp_tools.h"

namespace netcomm::test {
namespace {

constexpr uint16_t kDiscoveryPort = 1200;
// The request's fixed part; the repliers' addresses follow it.
constexpr size_t kRequestHeader = 15;

std::string withLength(const std::string& text) { return std::string(1, char(text.size())) + text; }

}  // namespace

std::string DiscoveryReply(const std::string& model, const std::string& address, const std::string& mac) {
    return std::string("vun\x01\0\0\0\0", 8) + withLength(model) + withLength(address) + withLength(mac);
}

struct SimulatedPrinter::Program {
    m714e::test::SimDevice device;
    std::filesystem::path folder;
    uint16_t agentPort = 0;
};

SimulatedPrinter::SimulatedPrinter(const std::string& address, const std::string& mac, const std::string& model,
                                   bool withAgent)
    : program_(new Program) {
    program_->folder = plat::hostRoot() / ("device-" + address);
    const std::vector<std::string> args{"--folder", program_->folder.string(), "--address", address, "--mac", mac,
                                        "--model", model};
    if (!withAgent) {
        program_->device.start(args);
        return;
    }
    // Another program may take the free port before the agent binds it: then another one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        program_->agentPort = m714e::test::freeUdpPort();
        std::vector<std::string> withPort = args;
        withPort.insert(withPort.end(), {"--snmp-port", std::to_string(program_->agentPort)});
        if (!program_->device.tryStart(withPort)) continue;
        // snmpd starts its handler at the first question: asked here, before a test's clock runs.
        if (m714e::test::snmpGet(program_->agentPort, "public", ".1.3.6.1.2.1.1.5.0").empty())
            ADD_FAILURE() << "the device's agent does not answer";
        return;
    }
    ADD_FAILURE() << "the device's agent did not start";
}

uint16_t SimulatedPrinter::AgentPort() const { return program_->agentPort; }

bool SimulatedPrinter::Beacon(const std::string& pc) {
    return m714e::test::deviceCtl("--folder " + program_->folder.string() + " beacon " + pc) == "ok\n";
}

bool SimulatedPrinter::Bootp(const std::string& pc) {
    return m714e::test::deviceCtl("--folder " + program_->folder.string() + " bootp " + pc) == "ok\n";
}

std::string SimulatedPrinter::Address() {
    const std::string answer = m714e::test::deviceCtl("--folder " + program_->folder.string() + " address");
    const std::string prefix = "ok address ";
    return answer.rfind(prefix, 0) == 0 ? answer.substr(prefix.size(), answer.find('\n') - prefix.size()) : "";
}

SimulatedPrinter::~SimulatedPrinter() = default;

FakeDiscoveryDevice::FakeDiscoveryDevice(std::string address, std::string reply, std::string pc, LoopbackPeer* alsoFrom)
    : address_(std::move(address)), reply_(std::move(reply)), pc_(std::move(pc)), alsoFrom_(alsoFrom) {
    EXPECT_TRUE(plat::net::registerSimulatedService(address_, kDiscoveryPort, peer_.port()));
    thread_ = std::thread([this] { serve(); });
}

FakeDiscoveryDevice::~FakeDiscoveryDevice() {
    stop_ = true;
    thread_.join();
}

std::vector<std::string> FakeDiscoveryDevice::requests() {
    std::lock_guard hold(lock_);
    return requests_;
}

void FakeDiscoveryDevice::serve() {
    const std::string pc = plat::net::interfaceLoopback(pc_);
    while (!stop_) {
        std::string request;
        uint16_t from = 0;
        if (!peer_.receive(request, &from, 20)) continue;
        size_t count = 0;
        {
            std::lock_guard hold(lock_);
            requests_.push_back(request);
            count = requests_.size();
        }
        if (alsoFrom_ && count == 1) alsoFrom_->sendTo(pc, from, "bootp request");
        if (request.find(withLength(address_), kRequestHeader) == std::string::npos) peer_.sendTo(pc, from, reply_);
    }
}

}  // namespace netcomm::test
