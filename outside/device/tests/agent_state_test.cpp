// The simulated device's SNMP face: its agent state survives the state file, the running agent
// answers exactly the state's objects as snmpwalk reads them, and a changed state (tray 2 set
// to A5) reaches the running agent through its SIGHUP; the one set it takes, the format lock's,
// stays in the state; a device with an address answers its network settings under it, and its
// agent lives as long as the device, started again when it ends and gone when the device is.
#include "agent_state.h"
#include "sim_device.h"
#include "snmp_tools.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>

#include "device_model.h"
#include "net/simulated_agents.h"

namespace {

using m714e::device::AgentState;

m714e::test::SimDevice* g_device = nullptr;

class Agent : public ::testing::Environment {
public:
    void SetUp() override {
        g_device = new m714e::test::SimDevice;
        g_device->startWithAgent(plat::hostRoot() / "device" / "M714e-agent", AgentState::standard());
    }
    void TearDown() override { delete g_device; }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Agent);

std::string hexPairs(const std::string& bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) std::snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", c), out += b;
    return out;
}

TEST(AgentState, TheStateFileKeepsEveryValue) {
    auto s = AgentState::standard();
    s.sysName = "with\ttab and % and \xE9";
    s.printers[0].errorState = std::string("\0\x01\xFF", 3);
    s.inputTrays[1].description.clear();
    s.formatLock[0] = 0, s.formatLock[1] = -7;
    const auto file = plat::hostRoot() / "state";
    ASSERT_TRUE(s.save(file));
    AgentState back;
    ASSERT_TRUE(back.load(file));
    EXPECT_EQ(back.sysName, s.sysName);
    EXPECT_EQ(back.printers[0].errorState, s.printers[0].errorState);
    EXPECT_EQ(back.inputTrays[1].description, "");
    EXPECT_EQ(back.formatLock[0], 0);
    EXPECT_EQ(back.formatLock[1], -7);
    const auto a = s.objects(), b = back.objects();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].oid + a[i].type + a[i].value, b[i].oid + b[i].type + b[i].value);
}

TEST(AgentState, MalformedStateFilesAreRefusedAndChangeNothing) {
    const auto file = plat::hostRoot() / "state";
    const char* bad[] = {
        "",                                            // no system line
        "system\tpublic\t1.3\tname\t12x\t%\n",        // a number with a tail
        "system\tpublic\t1.3\tname\t12\t%\nfoo\t1\n",  // an unknown record
        "system\tpublic\t1.3\tname\t12\t%\npath\t1\n", // a record short of fields
        "system\tpublic\t1.3\tname\t12\t%\npath\t1\t2\t3\n",
        "system\tpublic\t1.3\tna%2\t12\t%\n",          // a cut escape
        "system\tpublic\t1.3\tname\t12\t%\nlock\t0\n",  // one half of the format lock
    };
    for (const char* text : bad) {
        std::ofstream(file) << text;
        AgentState s = AgentState::standard();
        EXPECT_FALSE(s.load(file)) << text;
        EXPECT_EQ(s.sysName, "M714e");
    }
    AgentState s;
    EXPECT_FALSE(s.load(plat::hostRoot() / "missing"));
}

TEST(AgentState, ACommunityTheConfigurationCannotCarryIsRefused) {
    for (const char* community : {"", "two words", "quo\"te", "hash#"}) {
        auto s = AgentState::standard();
        s.community = community;
        EXPECT_FALSE(m714e::device::writeAgentConfig(s, plat::hostRoot() / "dev", "/bin/true")) << community;
    }
}

TEST(Agent, AnswersTheStateObjectsAsSnmpwalkReadsThem) {
    const auto objects = g_device->agentState().objects();
    const auto walked = m714e::test::snmpWalk(g_device->agentPort(), "public", ".1", true);
    ASSERT_EQ(walked.size(), objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(walked[i].first, objects[i].oid);
        EXPECT_EQ(walked[i].second, objects[i].value) << objects[i].oid;
    }
    // Nothing of this machine's own tables, and nothing for another community.
    EXPECT_EQ(m714e::test::snmpGet(g_device->agentPort(), "public", ".1.3.6.1.2.1.1.3.0"), "");
    EXPECT_TRUE(m714e::test::snmpWalk(g_device->agentPort(), "nobody", ".1.3.6.1.2.1.1", false, true).empty());
}

TEST(Agent, AChangedTrayReachesTheRunningAgent) {
    const auto original = g_device->agentState();
    auto a5 = original;
    a5.inputTrays[1].feedChosen = 210000;
    a5.inputTrays[1].crossFeedChosen = 148000;
    a5.inputTrays[1].mediaName = "A5";
    g_device->changeAgentState(a5);
    const unsigned port = g_device->agentPort();
    EXPECT_EQ(m714e::test::snmpGet(port, "public", ".1.3.6.1.2.1.43.8.2.1.6.1.2"), "210000");
    EXPECT_EQ(m714e::test::snmpGet(port, "public", ".1.3.6.1.2.1.43.8.2.1.7.1.2"), "148000");
    EXPECT_EQ(m714e::test::snmpGet(port, "public", ".1.3.6.1.2.1.43.8.2.1.12.1.2", true), hexPairs("A5"));
    g_device->changeAgentState(original);
    EXPECT_EQ(m714e::test::snmpGet(port, "public", ".1.3.6.1.2.1.43.8.2.1.6.1.2"), "297000");
}

// Both halves in one request, as the installer sends them; the agent answers the set from then
// on, through a reread of the state too, and refuses every other set.
TEST(Agent, TheFormatLockSetStaysAndNoOtherSetIsTaken) {
    const auto original = g_device->agentState();
    struct Restore {
        AgentState state;
        ~Restore() { g_device->changeAgentState(state); }
    } restore{original};
    const unsigned port = g_device->agentPort();
    const std::string lock[] = {".1.3.6.1.4.1.23.2.32.3.2.1.9.36.24", ".1.3.6.1.4.1.23.2.32.3.2.1.9.36.40"};
    ASSERT_EQ(m714e::test::snmpGet(port, "public", lock[0]), "1");
    const auto set = m714e::test::snmpTool("snmpset", port, "private", lock[0] + " i 0 " + lock[1] + " i 0");
    ASSERT_EQ(set.size(), 2u);
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& oid : lock) {
            EXPECT_EQ(m714e::test::snmpGet(port, "public", oid), "0") << oid << " " << pass;
        }
        if (pass == 0) {
            ASSERT_EQ(g_device->signalReload(), "reloaded");
        }
    }
    AgentState saved;
    ASSERT_TRUE(saved.load(g_device->folder() / "agent-state"));
    EXPECT_EQ(saved.formatLock[0], 0);
    EXPECT_EQ(saved.formatLock[1], 0);

    const struct {
        const char* community;
        std::string assignment, oid, unchanged;
    } refused[] = {
        {"private", ".1.3.6.1.2.1.1.5.0 s renamed", ".1.3.6.1.2.1.1.5.0", original.sysName},
        {"private", lock[0] + " s 1", lock[0], "0"},
        {"public", lock[0] + " i 1", lock[0], "0"},
        {"nobody", lock[1] + " i 1", lock[1], "0"},
    };
    for (const auto& r : refused) {
        EXPECT_TRUE(m714e::test::snmpTool("snmpset", port, r.community, r.assignment).empty()) << r.assignment;
        EXPECT_EQ(m714e::test::snmpGet(port, "public", r.oid), r.unchanged) << r.assignment;
    }
    // The handler is still in step with the agent after the refusals.
    EXPECT_EQ(m714e::test::snmpGet(port, "public", ".1.3.6.1.2.1.1.5.0"), original.sysName);
}

TEST(Agent, AnUnreadableStateLeavesTheRunningAgentAsItWas) {
    const auto original = g_device->agentState();
    const auto file = g_device->folder() / "agent-state";
    struct Restore {
        AgentState state;
        ~Restore() { g_device->changeAgentState(state); }
    } restore{original};
    std::ofstream(file) << "system\tpublic\tnot a whole line\n";
    EXPECT_EQ(g_device->signalReload(), "reload failed");
    EXPECT_EQ(m714e::test::snmpGet(g_device->agentPort(), "public", ".1.3.6.1.2.1.1.5.0"), original.sysName);
}

// The pid in the agent's pid file, or 0.
pid_t agentPid(const m714e::test::SimDevice& device) {
    std::ifstream in(m714e::device::agentFolder(device.folder()) / "snmpd.pid");
    pid_t pid = 0;
    return in >> pid ? pid : 0;
}

// What identification reads of the device, from its address and MAC: the interface's hardware
// address, the maker's mask, gateway and host name as text, the sixth host-resources device (its
// disk); and the agent registered under the device's address.
TEST(Agent, ADeviceWithAnAddressAnswersItsNetworkSettingsUnderIt) {
    m714e::test::SimDevice device;
    device.startWithAgent(plat::hostRoot() / "device" / "addressed", AgentState::standard(),
                          {"--address", "192.0.2.30", "--mac", "02:00:5e:00:00:30"});
    const unsigned port = device.agentPort();
    const std::string maker = std::string(".") + m714e::model::kMakerMibRoot + ".8.64.4.2.1.7.2.";
    EXPECT_EQ(m714e::test::snmpGet(port, "public", ".1.3.6.1.2.1.2.2.1.6.1", true), "02 00 5E 00 00 30");
    EXPECT_EQ(m714e::test::snmpGet(port, "public", maker + "18"), "255.255.255.0");
    EXPECT_EQ(m714e::test::snmpGet(port, "public", maker + "19"), "192.0.2.254");
    EXPECT_EQ(m714e::test::snmpGet(port, "public", maker + "29"), "m714e");
    EXPECT_EQ(m714e::test::snmpGet(port, "public", ".1.3.6.1.2.1.25.3.2.1.1.6"), "6");
    EXPECT_EQ(m714e::test::snmpGet(port, "public", ".1.3.6.1.2.1.25.3.2.1.2.6"), ".1.3.6.1.2.1.25.3.1.6");
    const auto agents = plat::net::simulatedAgentsFor("192.0.2.30");
    ASSERT_EQ(agents.size(), 1u);
    EXPECT_EQ(agents[0].port, port);
    EXPECT_EQ(device.agentState().network.gateway, "192.0.2.254") << "kept in the state, for the agent's rereads";
}

// The agent has no lifetime of its own: one that ends is started again by the device, and a
// device that is killed takes its agent with it.
TEST(Agent, TheAgentLivesAsLongAsTheDevice) {
    m714e::test::SimDevice device;
    device.startWithAgent(plat::hostRoot() / "device" / "lasting", AgentState::standard());
    const unsigned port = device.agentPort();
    const pid_t first = agentPid(device);
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    std::string name;
    for (int i = 0; i < 60 && name.empty(); ++i) name = m714e::test::snmpGet(port, "public", ".1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(name, "M714e") << "answered again";
    const pid_t second = agentPid(device);
    EXPECT_NE(second, first);
    ASSERT_GT(second, 0);
    device.kill();
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = ::kill(second, 0) != 0;
        if (!gone) ::usleep(10000);
    }
    EXPECT_TRUE(gone) << "the agent ends with the device";
}

}  // namespace
