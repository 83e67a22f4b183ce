// Which loopback agents and services a device address reaches: registered ones only, a
// broadcast those of its subnet in registration order, and the list file stays owner-only.
#include <gtest/gtest.h>

#include "net/host_network.h"
#include "net/simulated_agents.h"
#include "win/plat.h"

#include <sys/stat.h>

namespace {

using plat::net::simulatedAgentsFor;

std::vector<uint16_t> portsFor(const std::string& address) {
    std::vector<uint16_t> out;
    for (const auto& a : simulatedAgentsFor(address)) out.push_back(a.port);
    return out;
}

TEST(SimulatedAgents, AddressesReachOnlyTheirRegisteredAgents) {
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.10", 40001));
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.11", 40002));
    struct Case {
        const char* address;
        std::vector<uint16_t> ports;
    } cases[] = {
        {"192.0.2.10", {40001}},
        {"192.0.2.11", {40002}},
        {"192.0.2.12", {}},
        {"255.255.255.255", {40001, 40002}},
        {"192.0.2.255", {40001, 40002}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(portsFor(c.address), c.ports) << c.address;
    EXPECT_EQ(simulatedAgentsFor("192.0.2.11").at(0).address, "192.0.2.11");
}

TEST(SimulatedAgents, RegisteringAgainMovesToTheEndAndUnregisteringRemoves) {
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.10", 40001));
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.11", 40002));
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.10", 40003));
    EXPECT_EQ(portsFor("255.255.255.255"), (std::vector<uint16_t>{40002, 40003}));
    ASSERT_TRUE(plat::net::unregisterSimulatedAgent("192.0.2.11"));
    EXPECT_EQ(portsFor("255.255.255.255"), (std::vector<uint16_t>{40003}));
    EXPECT_TRUE(portsFor("192.0.2.11").empty());
    struct stat st{};
    ASSERT_EQ(::stat((plat::hostRoot() / "net" / "snmp-agents").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SimulatedAgents, MalformedEntriesAreRefused) {
    EXPECT_FALSE(plat::net::registerSimulatedAgent("", 40001));
    EXPECT_FALSE(plat::net::registerSimulatedAgent("192.0.2.10 x", 40001));
    EXPECT_FALSE(plat::net::registerSimulatedAgent("192.0.2.10", 0));
    EXPECT_TRUE(portsFor("255.255.255.255").empty());
}

TEST(SimulatedAgents, AnAgentPortNamesItsDevice) {
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.10", 40001));
    EXPECT_EQ(plat::net::simulatedAgentAt(40001), "192.0.2.10");
    EXPECT_EQ(plat::net::simulatedAgentAt(40009), "");
}

TEST(SimulatedAgents, ASubnetBroadcastReachesTheDevicesOfThatSubnetOnly) {
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.168.1.9", 40001));
    ASSERT_TRUE(plat::net::registerSimulatedAgent("198.51.100.7", 40002));
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.168.0.9", 40003));
    ASSERT_TRUE(plat::net::registerSimulatedAgent("10.20.30.40", 40004));
    const struct {
        const char* address;
        std::vector<uint16_t> ports;
    } withoutInterfaces[] = {
        {"255.255.255.255", {40001, 40002, 40003, 40004}},
        {"192.168.1.255", {40001}},
        {"198.51.100.255", {40002}},
        {"10.20.255.255", {40004}},
        {"10.255.255.255", {40004}},
        {"203.0.113.255", {}},
    };
    for (const auto& c : withoutInterfaces) EXPECT_EQ(portsFor(c.address), c.ports) << c.address;
    // A configured interface gives its subnet's broadcast address its own mask: here a /23.
    plat::net::HostNetwork settings;
    settings.interfaces = {{"192.168.0.5", "255.255.254.0", plat::net::kIfTypeEthernet, {}, {}}};
    ASSERT_TRUE(plat::net::setHostNetwork(settings));
    EXPECT_EQ(portsFor("192.168.1.255"), (std::vector<uint16_t>{40001, 40003}));
}

TEST(SimulatedAgents, AServiceTakesItsPortAndTheAgentTheRest) {
    using plat::net::simulatedDestinationsFor;
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.10", 40001));
    ASSERT_TRUE(plat::net::registerSimulatedService("192.0.2.10", 1200, 40005));
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.11", 40002));
    auto ports = [](const std::vector<plat::net::SimulatedAgent>& list) {
        std::vector<uint16_t> out;
        for (const auto& a : list) out.push_back(a.port);
        return out;
    };
    const struct {
        const char* address;
        uint16_t service;
        std::vector<uint16_t> ports;
    } cases[] = {
        {"192.0.2.10", 1200, {40005}},
        {"192.0.2.10", 161, {40001}},
        {"192.0.2.10", 1201, {40001}},
        {"192.0.2.11", 1200, {40002}},
        {"192.0.2.255", 1200, {40005, 40002}},
        {"192.0.2.12", 1200, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ports(simulatedDestinationsFor(c.address, c.service)), c.ports) << c.address << ":" << c.service;
    // An unconfigured device hears the BOOTP replies broadcast on any subnet.
    ASSERT_TRUE(plat::net::registerSimulatedService("0.0.0.0", 68, 40010));
    EXPECT_EQ(ports(simulatedDestinationsFor("198.51.100.255", 68)), std::vector<uint16_t>{40010});
    EXPECT_EQ(ports(simulatedDestinationsFor("192.0.2.255", 68)), (std::vector<uint16_t>{40001, 40002, 40010}));
    EXPECT_EQ(portsFor("192.0.2.10"), std::vector<uint16_t>{40001}) << "the agents alone";

    plat::net::SimulatedAgent entry;
    ASSERT_TRUE(plat::net::simulatedEntryAt(40005, entry));
    EXPECT_EQ(entry.address, "192.0.2.10");
    EXPECT_EQ(entry.service, 1200);
    ASSERT_TRUE(plat::net::simulatedEntryAt(40001, entry));
    EXPECT_EQ(entry.service, 0);
    EXPECT_EQ(plat::net::simulatedAgentAt(40005), "") << "a service is no agent";

    ASSERT_TRUE(plat::net::registerSimulatedService("192.0.2.10", 1200, 40006));
    EXPECT_EQ(ports(simulatedDestinationsFor("192.0.2.10", 1200)), std::vector<uint16_t>{40006});
    EXPECT_FALSE(plat::net::registerSimulatedService("192.0.2.10", 0, 40007));
    EXPECT_FALSE(plat::net::registerSimulatedService("192.0.2.10", 1200, 0));
    ASSERT_TRUE(plat::net::unregisterSimulatedAgent("192.0.2.10"));
    EXPECT_TRUE(simulatedDestinationsFor("192.0.2.10", 1200).empty());
    EXPECT_FALSE(plat::net::simulatedEntryAt(40006, entry));
}

TEST(SimulatedNames, NamesAnswerBothWaysAndMove) {
    ASSERT_TRUE(plat::net::registerSimulatedName("printer.example", "192.0.2.10"));
    ASSERT_TRUE(plat::net::registerSimulatedName("other.example", "192.0.2.11"));
    EXPECT_EQ(plat::net::simulatedAddressOf("Printer.Example"), "192.0.2.10");
    EXPECT_EQ(plat::net::simulatedNameOf("192.0.2.11"), "other.example");
    EXPECT_EQ(plat::net::simulatedNameOf("192.0.2.12"), "");
    ASSERT_TRUE(plat::net::registerSimulatedName("PRINTER.example", "192.0.2.12"));
    EXPECT_EQ(plat::net::simulatedNameOf("192.0.2.10"), "");
    EXPECT_EQ(plat::net::simulatedNameOf("192.0.2.12"), "PRINTER.example");
    ASSERT_TRUE(plat::net::unregisterSimulatedName("printer.example"));
    EXPECT_EQ(plat::net::simulatedAddressOf("printer.example"), "");
    EXPECT_FALSE(plat::net::registerSimulatedName("two words", "192.0.2.10"));
    EXPECT_FALSE(plat::net::registerSimulatedName("name", ""));
}

}  // namespace
