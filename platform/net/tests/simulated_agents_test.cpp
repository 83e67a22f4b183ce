// Which loopback agents a device address reaches: registered ones only, broadcasts all of them
// in registration order, and the list file stays owner-only.
#include <gtest/gtest.h>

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
