// devoptions against simulated devices' real agents on loopback: address forms, the broadcast
// search (order, model matching, filters, a stopped agent), the getters on the three-tray M714e
// compared with what snmpget reads from the same agent, a device of another model, the
// community, and the information tables. The agents start once for the program; each case
// registers the addresses it uses in its own host root, and restores any state it changes.
#include "devoptions.h"

#include "device_model.h"
#include "devprobe_testing.h"
#include "net/simulated_agents.h"
#include "sim_device.h"
#include "snmp_tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace {

using m714e::device::AgentState;
using m714e::model::kMakerMibRoot;
using m714e::model::kSupportedModelOid;

// A directed request is answered (or refused before it is sent) long before its bound, which is
// for a machine busy with builds; a search waits its whole bound for every answer; a request
// meant to go unanswered waits its bound out.
constexpr DWORD kTimeoutMs = 5000;
constexpr DWORD kSearchMs = 1000;
constexpr DWORD kSilentMs = 300;

// The agents, by the address each case registers them under.
struct Agents {
    std::map<std::string, std::unique_ptr<m714e::test::SimDevice>> byName;
    m714e::test::SimDevice& operator[](const std::string& n) { return *byName.at(n); }
};
Agents* g_agents = nullptr;

const char* const kA = "192.0.2.10";
const char* const kB = "192.0.2.11";
const char* const kOther = "192.0.2.12";
const char* const kDot7 = "192.0.2.13";
const char* const kDigit7 = "192.0.2.14";
const char* const kPrivate = "192.0.2.20";

class AgentsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_agents = new Agents;
        auto start = [](const std::string& address, AgentState state) {
            auto d = std::make_unique<m714e::test::SimDevice>();
            d->startWithAgent(plat::hostRoot() / "device" / address, state);
            g_agents->byName[address] = std::move(d);
        };
        const AgentState standard = AgentState::standard();
        start(kA, standard);
        AgentState b = standard;
        b.sysName = "B";
        start(kB, b);
        AgentState other = standard;
        other.sysObjectID = std::string(kMakerMibRoot) + ".1.715";
        start(kOther, other);
        AgentState dot7 = standard;
        dot7.sysObjectID = std::string(kSupportedModelOid) + ".7";
        start(kDot7, dot7);
        AgentState digit7 = standard;
        digit7.sysObjectID = std::string(kSupportedModelOid) + "7";
        start(kDigit7, digit7);
        AgentState priv = standard;
        priv.community = "private-7";
        start(kPrivate, priv);
    }
    void TearDown() override { delete g_agents; }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new AgentsEnvironment);

class Devoptions : public ::testing::Test {
protected:
    void SetUp() override {
        start = devprobe::counts();
        devprobe::clearLog();
        ASSERT_EQ(PSWInit(&handle), PSW_OK);
    }
    void TearDown() override {
        PSWUnInit(handle);
        const auto end = devprobe::counts();
        EXPECT_EQ(end.created - start.created, end.released - start.released) << "objects left unreleased";
    }
    void registerAgents(std::initializer_list<const char*> addresses) {
        for (const char* a : addresses) ASSERT_TRUE(plat::net::registerSimulatedAgent(a, (*g_agents)[a].agentPort()));
    }
    void openA() {
        registerAgents({kA});
        ASSERT_EQ(PSWInitDevice(handle, kA, PSW_PROTOCOL_TCPIP, kTimeoutMs, 1), PSW_OK);
        ASSERT_EQ(PSWRefreshOptions(handle), PSW_OK);
    }
    std::vector<std::string> foundAddresses() {
        std::vector<std::string> out;
        char a[32], m[64], o[64];
        BYTE f = 0;
        while (PSWGetDeviceNext(handle, a, m, &f, o) == 1) out.push_back(a);
        return out;
    }
    LONG integer(const char* name, SHORT index = 0) {
        LONG v = -12345;
        EXPECT_EQ(PSWGetOptionValueInteger(handle, name, index, &v), PSW_OK) << name << " " << index;
        return v;
    }
    bool flag(const char* name) {
        SHORT v = -1;
        EXPECT_EQ(PSWGetOptionValueBoolean(handle, name, 0, &v), PSW_OK) << name;
        return v == 1;
    }
    std::string text(const char* name, SHORT index = 0) {
        char t[256] = "unset";
        EXPECT_EQ(PSWGetOptionValueString(handle, name, index, t), PSW_OK) << name;
        return t;
    }
    std::string get(const std::string& oid) { return m714e::test::snmpGet((*g_agents)[kA].agentPort(), "public", oid); }

    PswHandle handle = nullptr;
    devprobe::Counts start;
};

TEST_F(Devoptions, AddressesAreExactlyFourDecimalNumbersOrAnIpxNetworkAndNode) {
    registerAgents({kA});
    struct Case {
        const char* address;
        LONG protocol;
        LONG result;
    } cases[] = {
        {kA, PSW_PROTOCOL_TCPIP, PSW_OK},
        {"192.0.2.256", PSW_PROTOCOL_TCPIP, PSW_BAD_ARGUMENT},
        {"-1.0.0.1", PSW_PROTOCOL_TCPIP, PSW_BAD_ARGUMENT},
        {"1.2.3.4x", PSW_PROTOCOL_TCPIP, PSW_BAD_ARGUMENT},
        {"1.2.3", PSW_PROTOCOL_TCPIP, PSW_BAD_ARGUMENT},
        {" 1.2.3.4", PSW_PROTOCOL_TCPIP, PSW_BAD_ARGUMENT},
        {"1.2.3.4 ", PSW_PROTOCOL_TCPIP, PSW_BAD_ARGUMENT},
        {"+1.2.3.4", PSW_PROTOCOL_TCPIP, PSW_BAD_ARGUMENT},
        {"1.2..4", PSW_PROTOCOL_TCPIP, PSW_BAD_ARGUMENT},
        {"0001.2.3.4", PSW_PROTOCOL_TCPIP, PSW_BAD_ARGUMENT},
        {"", PSW_PROTOCOL_TCPIP, PSW_BAD_ARGUMENT},
        {kA, PSW_PROTOCOL_IPX, PSW_BAD_ARGUMENT},
        {"0000000A:00AA00BBCCDD", PSW_PROTOCOL_TCPIP, PSW_BAD_ARGUMENT},
        {"0000000A:00AA00BBCCD", PSW_PROTOCOL_IPX, PSW_BAD_ARGUMENT},
        {"0000000A:00AA00BBCCDDE", PSW_PROTOCOL_IPX, PSW_BAD_ARGUMENT},
        {"0000000G:00AA00BBCCDD", PSW_PROTOCOL_IPX, PSW_BAD_ARGUMENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PSWInitDevice(handle, c.address, c.protocol, kTimeoutMs, 0), c.result) << "'" << c.address << "'";
        LONG count = -1;
        if (c.result == PSW_BAD_ARGUMENT) {
            EXPECT_EQ(PSWFindDeviceSNMP(handle, c.address, c.protocol, kSearchMs, 0, &count), PSW_BAD_ARGUMENT);
        }
    }
    // Accepted as IPX: the request reaches the device-probe library, which has no IPX here.
    EXPECT_EQ(PSWInitDevice(handle, "0000000A:00AA00BBCCDD", PSW_PROTOCOL_IPX, kTimeoutMs, 0),
              NSondResult::eUnsupportedProtocol);
    LONG count = -1;
    EXPECT_EQ(PSWFindDeviceSNMP(handle, kA, 3, kSearchMs, 0, &count), PSW_UNRECOGNISED);
}

TEST_F(Devoptions, ASearchListsTheNewestAnswerFirst) {
    registerAgents({kA, kB});
    LONG count = 0;
    // No address: a TCP/IP broadcast whatever protocol was asked.
    ASSERT_EQ(PSWFindDeviceSNMP(handle, nullptr, PSW_PROTOCOL_IPX, kSearchMs, 0, &count), PSW_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(foundAddresses(), (std::vector<std::string>{kB, kA}));
    EXPECT_EQ(foundAddresses(), std::vector<std::string>{});
    ASSERT_EQ(PSWFindResetPosition(handle), PSW_OK);
    EXPECT_EQ(foundAddresses(), (std::vector<std::string>{kB, kA}));
    ASSERT_EQ(PSWFindDeviceSNMP(handle, "192.0.2.255", PSW_PROTOCOL_TCPIP, kSearchMs, 0, &count), PSW_OK);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(PSWFindDeviceSNMP(handle, kA, PSW_PROTOCOL_TCPIP, kSearchMs, 0, &count), PSW_OK);
    EXPECT_EQ(foundAddresses(), std::vector<std::string>{kA});
}

TEST_F(Devoptions, OnlyTheModelOrAnIdentifierBelowItIsFound) {
    registerAgents({kA, kOther, kDot7, kDigit7});
    LONG count = 0;
    ASSERT_EQ(PSWFindDeviceSNMP(handle, nullptr, PSW_PROTOCOL_TCPIP, kSearchMs, 0, &count), PSW_OK);
    ASSERT_EQ(count, 2);
    char a[32], m[64], o[64];
    BYTE f = 7;
    ASSERT_EQ(PSWGetDeviceNext(handle, a, m, &f, o), 1);
    EXPECT_STREQ(a, kDot7);
    EXPECT_EQ(std::string(o), std::string(kSupportedModelOid) + ".7");
    EXPECT_STREQ(m, "Corvane M714e");
    EXPECT_EQ(f, 0);
    ASSERT_EQ(PSWGetDeviceNext(handle, a, m, &f, o), 1);
    EXPECT_STREQ(a, kA);
    EXPECT_STREQ(o, kSupportedModelOid);
    EXPECT_EQ(PSWGetDeviceNext(handle, a, m, &f, o), 0);
}

TEST_F(Devoptions, FiltersListOnlyMatchingDevices) {
    registerAgents({kA, kDot7});
    struct Case {
        std::vector<std::string> filters;
        LONG count;
    } cases[] = {
        {{kSupportedModelOid}, 2},
        {{std::string(kSupportedModelOid) + ".7"}, 1},
        {{"1.3.6.1.4.1.99999"}, 0},
        {{"1.3.6.1.4.1.99999", std::string(kSupportedModelOid) + ".7"}, 1},
        {{}, 2},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(PSWFindClearFilter(handle), PSW_OK);
        for (const auto& f : c.filters) ASSERT_EQ(PSWFindAddFilter(handle, f.c_str()), PSW_OK);
        LONG count = -1;
        ASSERT_EQ(PSWFindDeviceSNMP(handle, nullptr, PSW_PROTOCOL_TCPIP, kSearchMs, 0, &count), PSW_OK);
        EXPECT_EQ(count, c.count) << (c.filters.empty() ? "" : c.filters[0]);
    }
}

TEST_F(Devoptions, AStoppedAgentIsNotFound) {
    registerAgents({kA, kB});
    struct Continue {
        ~Continue() { (*g_agents)[kB].pauseAgent(false); }
    } continueAfter;
    (*g_agents)[kB].pauseAgent(true);
    LONG count = 0;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(PSWFindDeviceSNMP(handle, nullptr, PSW_PROTOCOL_TCPIP, kSearchMs, 0, &count), PSW_OK);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kSearchMs));
    EXPECT_EQ(foundAddresses(), std::vector<std::string>{kA});
}

TEST_F(Devoptions, TheThreeTrayDeviceAnswersItsOptions) {
    openA();
    EXPECT_EQ(integer("MemorySizeInKByte"), 131072);
    EXPECT_EQ(integer("MemorySizeInMByte"), 128);
    EXPECT_EQ(integer("NumberOfInputTray"), 3);
    struct Tray {
        LONG index, type, size, direction, capacity, percent;
    } trays[] = {{1, 4, 1, 3, 250, 50}, {2, 4, 25, 3, 500, 100}, {3, 5, 1, 2, 50, 20}, {0, 0, 0, 0, 0, 0}};
    for (SHORT i = 0; i < 4; ++i) {
        EXPECT_EQ(integer("InputTrayIndex", i), trays[i].index) << i;
        EXPECT_EQ(integer("InputTrayType", i), trays[i].type) << i;
        EXPECT_EQ(integer("InputTrayMediaSize", i), trays[i].size) << i;
        EXPECT_EQ(integer("InputTrayMediaDirection", i), trays[i].direction) << i;
        EXPECT_EQ(integer("InputTrayMaxCapacityInSheets", i), trays[i].capacity) << i;
        EXPECT_EQ(integer("InputTrayCurrentLevelInPercent", i), trays[i].percent) << i;
    }
    LONG v = 0;
    EXPECT_EQ(PSWGetOptionValueInteger(handle, "InputTrayType", 4, &v), PSW_OUT_OF_RANGE);
    for (const char* f : {"Scanner", "Copier", "FAXUnit", "RamDisk", "DuplexModule", "InTrayMSI"})
        EXPECT_TRUE(flag(f)) << f;
    EXPECT_EQ(text("PrinterRomVersion"), "Printer Controller v1.2.3 - Processor");
    EXPECT_EQ(text("SysName"), "M714e");
    EXPECT_EQ(text("InputTrayMediaType", 2), "transparency");
    EXPECT_EQ(PSWIsSupportedOID(handle, kSupportedModelOid), 1);
    EXPECT_EQ(PSWIsSupportedOID(handle, ""), 1);
    EXPECT_EQ(PSWIsSupportedOID(handle, "1.3.6.1.4.1.99999"), 0);
}

TEST_F(Devoptions, EveryAnswerEqualsWhatSnmpgetReadsAndFollowsAChangedTray) {
    openA();
    auto& device = (*g_agents)[kA];
    const std::string input = ".1.3.6.1.2.1.43.8.2.1";
    auto check = [&] {
        EXPECT_EQ(text("SysName"), get(".1.3.6.1.2.1.1.5.0"));
        EXPECT_EQ(std::to_string(integer("MemorySizeInKByte")), get(".1.3.6.1.2.1.25.2.2.0"));
        EXPECT_EQ(text("PrinterRomVersion"), get(".1.3.6.1.2.1.25.3.2.1.3.2"));
        EXPECT_EQ(text("NetWareSAPUnitName"), get(std::string(".") + kMakerMibRoot + ".8.64.4.2.1.7.2.19159104"));
        const auto rows = m714e::test::snmpWalk(device.agentPort(), "public", input + ".2");
        EXPECT_EQ(std::to_string(integer("NumberOfInputTray")), std::to_string(rows.size()));
        for (SHORT i = 0; i < SHORT(rows.size()); ++i) {
            const std::string row = rows[size_t(i)].first.substr(input.size() + 3);  // "1.<n>"
            auto column = [&](int c) { return get(input + "." + std::to_string(c) + "." + row); };
            EXPECT_EQ(std::to_string(integer("InputTrayType", i)), column(2));
            EXPECT_EQ(std::to_string(integer("InputTrayMediaDimFeedDirChosen", i)), column(6));
            EXPECT_EQ(std::to_string(integer("InputTrayMediaDimXFeedDirChosen", i)), column(7));
            const LONG max = std::stol(column(9)), level = std::stol(column(10));
            EXPECT_EQ(integer("InputTrayMaxCapacityInSheets", i), column(8) == "8" ? max : -1);
            EXPECT_EQ(integer("InputTrayCurrentLevelInPercent", i), (level * 100 + max / 2) / max);
            EXPECT_EQ(text("InputTrayName", i), column(13));
            EXPECT_EQ(text("InputTrayModelName", i), column(15));
            EXPECT_EQ(text("InputTrayDescription", i), column(18));
            EXPECT_EQ(text("InputTrayMediaType", i), column(21));
        }
        for (auto [name, index] : {std::pair{"Scanner", 102}, {"Copier", 103}, {"FAXUnit", 104}})
            EXPECT_EQ(flag(name), get(".1.3.6.1.2.1.25.3.2.1.1." + std::to_string(index)) == std::to_string(index));
    };
    check();
    EXPECT_EQ(integer("InputTrayMediaSize", 1), 25);
    const AgentState original = device.agentState();
    struct Restore {
        AgentState state;
        ~Restore() { (*g_agents)[kA].changeAgentState(state); }
    } restore{original};
    AgentState a5 = original;
    a5.inputTrays[1].feedChosen = 210000;
    a5.inputTrays[1].crossFeedChosen = 148000;
    a5.inputTrays[1].name = "Tray 2 (A5)";
    a5.inputTrays[1].level = 125;
    device.changeAgentState(a5);
    ASSERT_EQ(PSWRefreshOptions(handle), PSW_OK);
    check();
    EXPECT_EQ(integer("InputTrayMediaSize", 1), 26);
    EXPECT_EQ(integer("InputTrayMediaDirection", 1), 3);
    EXPECT_EQ(integer("InputTrayCurrentLevelInPercent", 1), 25);
    EXPECT_EQ(text("InputTrayName", 1), "Tray 2 (A5)");
}

TEST_F(Devoptions, ADeviceOfAnotherModelIsRefusedButKeepsItsIdentifier) {
    registerAgents({kOther});
    EXPECT_EQ(PSWInitDevice(handle, kOther, PSW_PROTOCOL_TCPIP, kTimeoutMs, 0), PSW_BAD_ARGUMENT);
    LONG count = 0;
    EXPECT_EQ(PSWGetNumberOfStorageInfo(handle, &count), PSW_NO_DEVICE);
    EXPECT_EQ(PSWIsSupportedOID(handle, (std::string(kMakerMibRoot) + ".1.715").c_str()), 1);
    EXPECT_EQ(PSWIsSupportedOID(handle, (std::string(kMakerMibRoot) + ".1").c_str()), 1);
    EXPECT_EQ(PSWIsSupportedOID(handle, kSupportedModelOid), 0);
    // The option object stays: its answers are empty until a refresh.
    EXPECT_EQ(integer("MemorySizeInKByte"), 0);
    // The model identifier followed by another digit is another model too.
    registerAgents({kDigit7});
    EXPECT_EQ(PSWInitDevice(handle, kDigit7, PSW_PROTOCOL_TCPIP, kTimeoutMs, 0), PSW_BAD_ARGUMENT);
    EXPECT_EQ(PSWIsSupportedOID(handle, kSupportedModelOid), 1);
}

TEST_F(Devoptions, TheOptionCommunityReachesAnAgentThatAcceptsOnlyIt) {
    registerAgents({kPrivate});
    EXPECT_EQ(PSWInitDevice(handle, kPrivate, PSW_PROTOCOL_TCPIP, kSilentMs, 0), NSondResult::eTimeout);
    const auto log = devprobe::logLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), (devprobe::LogLine{"PSW", 1, "pGetData->get_data()", NSondResult::eTimeout}));
    ASSERT_EQ(PSWCommandString(handle, "CmdSetCommunityGetOption", "private-7"), PSW_OK);
    ASSERT_EQ(PSWInitDevice(handle, kPrivate, PSW_PROTOCOL_TCPIP, kTimeoutMs, 0), PSW_OK);
    ASSERT_EQ(PSWRefreshOptions(handle), PSW_OK);
    EXPECT_EQ(integer("MemorySizeInKByte"), 131072);
    LONG count = 0;
    EXPECT_EQ(PSWGetNumberOfDeviceInfo(handle, &count), PSW_OK);
    EXPECT_EQ(count, 9);
    // The search has a community of its own.
    ASSERT_EQ(PSWFindDeviceSNMP(handle, nullptr, PSW_PROTOCOL_TCPIP, kSearchMs, 0, &count), PSW_OK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(PSWCommandString(handle, "CmdSetCommunityFind", "private-7"), PSW_OK);
    ASSERT_EQ(PSWFindDeviceSNMP(handle, nullptr, PSW_PROTOCOL_TCPIP, kSearchMs, 0, &count), PSW_OK);
    EXPECT_EQ(foundAddresses(), std::vector<std::string>{kPrivate});
}

TEST_F(Devoptions, TheInformationTablesMapTypesAndKeepTheirRecords) {
    openA();
    LONG count = 0;
    ASSERT_EQ(PSWGetNumberOfDeviceInfo(handle, &count), PSW_OK);
    ASSERT_EQ(count, 9);
    std::vector<LONG> types;
    for (LONG i = 0; i < count; ++i) {
        PswDeviceInfo d;
        ASSERT_EQ(PSWGetDeviceInfo(handle, i, &d), PSW_OK);
        types.push_back(d.type);
    }
    EXPECT_EQ(types, (std::vector<LONG>{5, 3, 6, 102, 103, 104, 0, 0, 151}));
    PswDeviceInfo d;
    EXPECT_EQ(PSWGetDeviceInfo(handle, count, &d), PSW_OUT_OF_RANGE);

    ASSERT_EQ(PSWGetNumberOfStorageInfo(handle, &count), PSW_OK);
    ASSERT_EQ(count, 2);
    PswStorageInfo s;
    ASSERT_EQ(PSWGetStorageInfo(handle, 1, &s), PSW_OK);
    EXPECT_EQ(s.type, 8);
    EXPECT_EQ(s.allocationUnits, 1024);
    EXPECT_EQ(s.size, 8192);
    EXPECT_STREQ(s.description, "RAM disk");
    EXPECT_EQ(PSWGetStorageInfo(handle, 2, &s), PSW_OUT_OF_RANGE);

    ASSERT_EQ(PSWGetNumberOfInputTrayInfo(handle, &count), PSW_OK);
    ASSERT_EQ(count, 3);
    PswInputTrayInfo t;
    ASSERT_EQ(PSWGetInputTrayInfo(handle, 2, &t), PSW_OK);
    EXPECT_EQ(t.type, 5);
    EXPECT_EQ(t.feedDeclared, 215900);
    EXPECT_EQ(t.maxCapacity, 50);
    EXPECT_STREQ(t.mediaName, "Letter");
    EXPECT_STREQ(t.mediaColour, "clear");

    ASSERT_EQ(PSWGetNumberOfOutputTrayInfo(handle, &count), PSW_OK);
    ASSERT_EQ(count, 1);
    PswOutputTrayInfo o;
    ASSERT_EQ(PSWGetOutputTrayInfo(handle, 0, &o), PSW_OK);
    EXPECT_STREQ(o.description, "Top output tray");

    // Only the toner rows among the supplies.
    ASSERT_EQ(PSWGetNumberOfTonerInfo(handle, &count), PSW_OK);
    ASSERT_EQ(count, 1);
    PswTonerInfo toner;
    ASSERT_EQ(PSWGetTonerInfo(handle, 0, &toner), PSW_OK);
    EXPECT_STREQ(toner.description, "Black toner");
    EXPECT_EQ(toner.level, 80);

    ASSERT_EQ(PSWGetNumberOfAlertInfo(handle, &count), PSW_OK);
    ASSERT_EQ(count, 1);
    PswAlertInfo alert;
    ASSERT_EQ(PSWGetAlertInfo(handle, 0, &alert), PSW_OK);
    EXPECT_EQ((std::vector<LONG>{alert.severity, alert.group, alert.groupIndex, alert.location, alert.code}),
              (std::vector<LONG>{3, 8, 2, 0, 801}));
    EXPECT_STREQ(alert.description, "Tray 2 is open");

    BYTE info[8];
    ASSERT_EQ(PSWGetPrinterInfo(handle, info), PSW_OK);
    LONG status = 0;
    std::memcpy(&status, info, 4);
    EXPECT_EQ(status, 3);
    EXPECT_EQ((std::vector<BYTE>(info + 4, info + 8)), (std::vector<BYTE>{0x80, 0, 0, 0}));

    LONG set = 0;
    ASSERT_EQ(PSWGetCharSet(handle, 0, &set), PSW_OK);
    EXPECT_EQ(set, 3);
    ASSERT_EQ(PSWGetCharSet(handle, 1, &set), PSW_OK);
    EXPECT_EQ(set, 106);
}

TEST_F(Devoptions, TheInformationRecordsEqualWhatSnmpwalkReads) {
    openA();
    const unsigned port = (*g_agents)[kA].agentPort();
    auto walk = [&](const std::string& oid) {
        std::vector<std::string> values;
        for (const auto& [o, v] : m714e::test::snmpWalk(port, "public", oid)) values.push_back(v);
        return values;
    };
    auto n = [](LONG v) { return std::to_string(v); };
    // Each table: its count function, and per record the fields against the walked columns.
    struct Column {
        std::string oid;
        std::function<std::string(LONG index)> field;
    };
    auto check = [&](const char* what, LONG (*count)(PswHandle, LONG*), const std::vector<Column>& columns) {
        LONG records = -1;
        ASSERT_EQ(count(handle, &records), PSW_OK) << what;
        for (const auto& c : columns) {
            const auto values = walk(c.oid);
            ASSERT_EQ(values.size(), size_t(records)) << what << " " << c.oid;
            for (LONG i = 0; i < records; ++i) EXPECT_EQ(c.field(i), values[size_t(i)]) << what << " " << c.oid << " " << i;
        }
    };
    auto storage = [&](LONG i) { PswStorageInfo r{}; EXPECT_EQ(PSWGetStorageInfo(handle, i, &r), PSW_OK); return r; };
    check("storage", PSWGetNumberOfStorageInfo,
          {{".1.3.6.1.2.1.25.2.3.1.3", [&](LONG i) { return std::string(storage(i).description); }},
           {".1.3.6.1.2.1.25.2.3.1.4", [&](LONG i) { return n(storage(i).allocationUnits); }},
           {".1.3.6.1.2.1.25.2.3.1.5", [&](LONG i) { return n(storage(i).size); }}});
    auto device = [&](LONG i) { PswDeviceInfo r{}; EXPECT_EQ(PSWGetDeviceInfo(handle, i, &r), PSW_OK); return r; };
    check("device", PSWGetNumberOfDeviceInfo,
          {{".1.3.6.1.2.1.25.3.2.1.3", [&](LONG i) { return std::string(device(i).description); }},
           {".1.3.6.1.2.1.25.3.2.1.5", [&](LONG i) { return n(device(i).status); }}});
    auto tray = [&](LONG i) { PswInputTrayInfo r{}; EXPECT_EQ(PSWGetInputTrayInfo(handle, i, &r), PSW_OK); return r; };
    std::vector<Column> trayColumns;
    for (int c = 2; c <= 11; ++c)
        trayColumns.push_back({".1.3.6.1.2.1.43.8.2.1." + std::to_string(c), [&, c](LONG i) {
                                   const auto r = tray(i);
                                   const LONG* numbers = &r.type;
                                   return n(numbers[c - 2]);
                               }});
    trayColumns.push_back({".1.3.6.1.2.1.43.8.2.1.12", [&](LONG i) { return std::string(tray(i).mediaName); }});
    trayColumns.push_back({".1.3.6.1.2.1.43.8.2.1.22", [&](LONG i) { return std::string(tray(i).mediaColour); }});
    check("input tray", PSWGetNumberOfInputTrayInfo, trayColumns);
    auto output = [&](LONG i) { PswOutputTrayInfo r{}; EXPECT_EQ(PSWGetOutputTrayInfo(handle, i, &r), PSW_OK); return r; };
    check("output tray", PSWGetNumberOfOutputTrayInfo,
          {{".1.3.6.1.2.1.43.9.2.1.2", [&](LONG i) { return n(output(i).type); }},
           {".1.3.6.1.2.1.43.9.2.1.6", [&](LONG i) { return n(output(i).status); }},
           {".1.3.6.1.2.1.43.9.2.1.7", [&](LONG i) { return std::string(output(i).name); }}});
    auto alert = [&](LONG i) { PswAlertInfo r{}; EXPECT_EQ(PSWGetAlertInfo(handle, i, &r), PSW_OK); return r; };
    check("alert", PSWGetNumberOfAlertInfo,
          {{".1.3.6.1.2.1.43.18.1.1.7", [&](LONG i) { return n(alert(i).code); }},
           {".1.3.6.1.2.1.43.18.1.1.8", [&](LONG i) { return std::string(alert(i).description); }}});
    // The supplies: only the rows the walk shows as toner (type 3).
    const auto types = walk(".1.3.6.1.2.1.43.11.1.1.5"), levels = walk(".1.3.6.1.2.1.43.11.1.1.9");
    std::vector<std::string> tonerLevels;
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i] == "3") tonerLevels.push_back(levels.at(i));
    LONG count = 0;
    ASSERT_EQ(PSWGetNumberOfTonerInfo(handle, &count), PSW_OK);
    std::vector<std::string> got;
    for (LONG i = 0; i < count; ++i) {
        PswTonerInfo t{};
        ASSERT_EQ(PSWGetTonerInfo(handle, i, &t), PSW_OK);
        got.push_back(n(t.level));
    }
    EXPECT_EQ(got, tonerLevels);
    // Each job's first text is the maker text its row and string number name in the maker set.
    ASSERT_EQ(PSWGetNumberOfJobInfo(handle, 0, &count), PSW_OK);
    const auto jobTexts = walk(std::string(".") + kMakerMibRoot + ".8.59.6.1.1.5");
    const auto makerSet = walk(std::string(".") + kMakerMibRoot + ".8.51.4.1.1.7");
    ASSERT_EQ(jobTexts.size(), size_t(count));
    ASSERT_EQ(makerSet.size(), 1u);
    for (LONG i = 0; i < count; ++i) {
        PswJobInfo j{};
        ASSERT_EQ(PSWGetJobInfo(handle, i, &j), PSW_OK);
        EXPECT_EQ(j.texts[0], get(std::string(".") + kMakerMibRoot + ".8.51.5.1.1.4." + n(i + 1) + "." +
                                  jobTexts[size_t(i)] + "." + makerSet[0]));
    }
}

TEST_F(Devoptions, JobsAreSelectedByStateWithTheirTextsAndTimes) {
    openA();
    struct Case {
        LONG selection;
        std::vector<std::string> names;
    } cases[] = {{0, {"Report.pdf", "Scan 0002"}}, {1, {"Scan 0002"}}, {2, {"Report.pdf"}}};
    for (const auto& c : cases) {
        LONG count = -1;
        ASSERT_EQ(PSWGetNumberOfJobInfo(handle, c.selection, &count), PSW_OK);
        ASSERT_EQ(count, LONG(c.names.size()));
        std::vector<std::string> names;
        for (LONG i = 0; i < count; ++i) {
            PswJobInfo j;
            ASSERT_EQ(PSWGetJobInfo(handle, i, &j), PSW_OK);
            names.push_back(j.texts[0]);
        }
        EXPECT_EQ(names, c.names) << c.selection;
        PswJobInfo j;
        EXPECT_EQ(PSWGetJobInfo(handle, count, &j), PSW_OUT_OF_RANGE);
    }
    LONG count = 0;
    ASSERT_EQ(PSWGetNumberOfJobInfo(handle, 2, &count), PSW_OK);
    PswJobInfo j;
    ASSERT_EQ(PSWGetJobInfo(handle, 0, &j), PSW_OK);
    EXPECT_EQ(j.type, 1);
    EXPECT_EQ(j.state, 17);
    EXPECT_EQ(j.values[0], 3u);
    EXPECT_EQ(j.values[1], 1u);
    EXPECT_STREQ(j.texts[1], "alice");
    EXPECT_STREQ(j.texts[2], "M714E-PC");
    const PswDateTime& t = j.times[0];
    EXPECT_EQ((std::vector<WORD>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
              (std::vector<WORD>{2026, 12, 19, 14, 30, 5}));
    EXPECT_EQ(j.times[2].minute, 32);
    EXPECT_EQ(j.times[2].second, 16);
    ASSERT_EQ(PSWGetNumberOfJobInfo(handle, 1, &count), PSW_OK);
    ASSERT_EQ(PSWGetJobInfo(handle, 0, &j), PSW_OK);
    EXPECT_EQ(j.type, 3);
    EXPECT_STREQ(j.texts[2], "desk-7");
}

}  // namespace
