// The device-probe stand-in against a simulated device's real agent: scalars and tables read
// through its objects equal what net-snmp's own tools read, only registered loopback agents are
// reached, a wrong community is a time-out, IPX is refused, and every object handed out comes
// back exactly once. The agents start once for the program; each case registers the addresses
// it uses in its own host root.
#include "devprobe_testing.h"

#include "device_model.h"
#include "net/simulated_agents.h"
#include "sim_device.h"
#include "snmp_tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using NSondResult::ECode;
using m714e::model::kSupportedModelOid;

m714e::test::SimDevice* g_device = nullptr;   // the standard device, community "public"
m714e::test::SimDevice* g_private = nullptr;  // one that accepts only "private-7"

class Agents : public ::testing::Environment {
public:
    void SetUp() override {
        g_device = new m714e::test::SimDevice;
        g_device->startWithAgent(plat::hostRoot() / "device" / "A", m714e::device::AgentState::standard());
        auto other = m714e::device::AgentState::standard();
        other.community = "private-7";
        other.sysName = "other";
        g_private = new m714e::test::SimDevice;
        g_private->startWithAgent(plat::hostRoot() / "device" / "P", other);
    }
    void TearDown() override {
        delete g_device;
        delete g_private;
    }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Agents);

constexpr uint32_t kTimeoutMs = 300;

// Each case: its own addresses, its log cleared, and no object left unreleased at its end.
class DevProbe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.10", g_device->agentPort()));
        ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.20", g_private->agentPort()));
        devprobe::clearLog();
        devprobe::setScript({});
        start = devprobe::counts();
    }
    void TearDown() override {
        const auto end = devprobe::counts();
        EXPECT_EQ(end.created - start.created, end.released - start.released) << "objects left unreleased";
        devprobe::setScript({});
    }

    // A get-data object for the address with these identifiers, initialised.
    ISondGetData* request(const char* address, std::vector<std::pair<const char*, bool>> oids,
                          const char* community = nullptr) {
        ECode code = NSondResult::eFailed;
        ISondGetData* g = sond_create_get_data(&code);
        EXPECT_EQ(code, NSondResult::eOk);
        if (community) { EXPECT_EQ(g->set_community(community), NSondResult::eOk); }
        EXPECT_EQ(g->init(address, ISondNetworkAddress::eTcpIp, 161, kTimeoutMs, 0, 0), NSondResult::eOk);
        for (auto& [oid, scalar] : oids) EXPECT_EQ(g->add_oid_string(oid, scalar), NSondResult::eOk);
        return g;
    }

    devprobe::Counts start;
};

std::string cellText(ISondCell* cell, bool oid) {
    ISondString* s = nullptr;
    if ((oid ? cell->get_oid(&s) : cell->get_string(&s)) != NSondResult::eOk) return "<none>";
    std::string out(s->text(), s->length());
    s->release();
    return out;
}

TEST_F(DevProbe, ScalarsReadAsTheAgentAnswersThem) {
    const unsigned port = g_device->agentPort();
    struct Case {
        const char* oid;
        bool asText;
    } cases[] = {{"1.3.6.1.2.1.1.2", true}, {"1.3.6.1.2.1.1.5", true}, {"1.3.6.1.2.1.25.2.2", false}};
    for (const auto& c : cases) {
        ISondGetData* g = request("192.0.2.10", {{c.oid, true}});
        const std::string expected = m714e::test::snmpGet(port, "public", std::string(".") + c.oid + ".0");
        ASSERT_FALSE(expected.empty()) << c.oid;
        if (c.asText) {
            char text[256];
            ASSERT_EQ(g->get_string(text, sizeof text), NSondResult::eOk) << c.oid;
            EXPECT_EQ("." + std::string(text) == expected || std::string(text) == expected, true)
                << c.oid << ": " << text << " vs " << expected;
        } else {
            int32_t v = 0;
            ASSERT_EQ(g->get_int(&v), NSondResult::eOk);
            EXPECT_EQ(std::to_string(v), expected);
        }
        g->release();
    }
    ISondGetData* g = request("192.0.2.10", {{"1.3.6.1.2.1.1.2", true}});
    char text[256];
    ASSERT_EQ(g->get_string(text, sizeof text), NSondResult::eOk);
    EXPECT_STREQ(text, kSupportedModelOid);
    g->release();
}

TEST_F(DevProbe, TableRowsHoldTheColumnsInTheirOrderAsSnmpwalkReadsThem) {
    const char* kIndex = "1.3.6.1.2.1.25.3.2.1.1";
    const char* kDescr = "1.3.6.1.2.1.25.3.2.1.3";
    const char* kStatus = "1.3.6.1.2.1.25.3.2.1.5";
    ISondGetData* g = request("192.0.2.10", {{kIndex, false}, {kDescr, false}, {kStatus, false}});
    ECode code = NSondResult::eFailed;
    ISondResultTable* table = sond_create_result_table(&code);
    ASSERT_EQ(code, NSondResult::eOk);
    ASSERT_EQ(g->get_data(table, kIndex), NSondResult::eOk);
    const auto port = g_device->agentPort();
    const auto indexes = m714e::test::snmpWalk(port, "public", std::string(".") + kIndex);
    const auto descrs = m714e::test::snmpWalk(port, "public", std::string(".") + kDescr);
    const auto statuses = m714e::test::snmpWalk(port, "public", std::string(".") + kStatus);
    ASSERT_EQ(indexes.size(), m714e::device::AgentState::standard().devices.size());
    SondPosition pos = 0;
    ASSERT_EQ(table->start_walk(&pos), NSondResult::eOk);
    size_t n = 0;
    for (ISondRow* row; (row = table->get_row(pos)); table->advance(&pos), ++n) {
        ASSERT_LT(n, indexes.size());
        ISondCell* cells[3] = {};
        for (auto& c : cells) ASSERT_EQ(row->next_cell(&c), NSondResult::eOk);
        ISondCell* extra = nullptr;
        EXPECT_EQ(row->next_cell(&extra), NSondResult::eEndOfTable);
        int32_t index = 0, status = 0;
        ASSERT_EQ(cells[0]->get_int(&index), NSondResult::eOk);
        EXPECT_EQ(std::to_string(index), indexes[n].second);
        EXPECT_EQ("." + cellText(cells[0], true), indexes[n].first);
        EXPECT_EQ(cellText(cells[1], false), descrs[n].second);
        EXPECT_EQ("." + cellText(cells[1], true), descrs[n].first);
        ASSERT_EQ(cells[2]->get_int(&status), NSondResult::eOk);
        EXPECT_EQ(std::to_string(status), statuses[n].second);
        uint32_t u = 0;
        EXPECT_EQ(cells[1]->get_uint(&u), NSondResult::eWrongType);
        for (auto* c : cells) c->release();
    }
    table->end_walk(pos);
    EXPECT_EQ(n, indexes.size());
    table->release();
    g->release();
}

TEST_F(DevProbe, BroadcastAnswersComeFromEveryRegisteredAgentWithItsAddress) {
    struct Case {
        const char* address;
        std::vector<std::string> responders;
    } cases[] = {
        {"255.255.255.255", {"192.0.2.10"}},  // the private agent ignores the default community
        {"192.0.2.10", {"192.0.2.10"}},
        {"192.0.2.99", {}},
    };
    for (const auto& c : cases) {
        ECode code = NSondResult::eFailed;
        ISondFindDeviceSnmp* f = sond_create_find_device_snmp(&code);
        ASSERT_EQ(code, NSondResult::eOk);
        ASSERT_EQ(f->init(c.address, ISondNetworkAddress::eTcpIp, 161, kTimeoutMs, 0, 0), NSondResult::eOk);
        ASSERT_EQ(f->add_oid_string("1.3.6.1.2.1.1.2", true), NSondResult::eOk);
        ISondResultTable* answers = nullptr;
        ASSERT_EQ(f->send_broad_cast(&answers), NSondResult::eOk);
        std::vector<std::string> got;
        SondPosition pos = 0;
        ASSERT_EQ(answers->start_walk(&pos), NSondResult::eOk);
        for (ISondRow* row; (row = answers->get_row(pos)); answers->advance(&pos)) {
            ISondNetworkAddress* a = nullptr;
            ASSERT_EQ(row->get_address(&a), NSondResult::eOk);
            got.push_back(a->text());
            a->release();
            ISondCell* cell = nullptr;
            ASSERT_EQ(row->next_cell(&cell), NSondResult::eOk);
            EXPECT_EQ(cellText(cell, false), kSupportedModelOid);
            cell->release();
        }
        answers->end_walk(pos);
        answers->release();
        f->release();
        EXPECT_EQ(got, c.responders) << c.address;
    }
}

TEST_F(DevProbe, SilenceAndRefusalsGiveTheirCodes) {
    char text[256];
    // A wrong community gets no answer at all from snmpd.
    ISondGetData* g = request("192.0.2.20", {{"1.3.6.1.2.1.1.5", true}});
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(g->get_string(text, sizeof text), NSondResult::eTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kTimeoutMs));
    g->release();
    g = request("192.0.2.20", {{"1.3.6.1.2.1.1.5", true}}, "private-7");
    ASSERT_EQ(g->get_string(text, sizeof text), NSondResult::eOk);
    EXPECT_STREQ(text, "other");
    g->release();
    // Nothing is sent to an address no simulated device has.
    g = request("198.51.100.1", {{"1.3.6.1.2.1.1.5", true}});
    EXPECT_EQ(g->get_string(text, sizeof text), NSondResult::eTimeout);
    g->release();
    // An object the agent lacks.
    g = request("192.0.2.10", {{"1.3.6.1.2.1.1.1", true}});
    EXPECT_EQ(g->get_string(text, sizeof text), NSondResult::eNoSuchObject);
    g->release();
    // Malformed identifiers and use before init.
    ECode code = NSondResult::eFailed;
    g = sond_create_get_data(&code);
    EXPECT_EQ(g->add_oid_string("1.3.6.1", false), NSondResult::eNotInitialized);
    EXPECT_EQ(g->init("192.0.2.10", ISondNetworkAddress::eIpx, 36879, kTimeoutMs, 0, 0),
              NSondResult::eUnsupportedProtocol);
    EXPECT_EQ(g->init("192.0.2.10", ISondNetworkAddress::eTcpIp, 161, kTimeoutMs, 0, 0), NSondResult::eOk);
    EXPECT_EQ(g->get_string(text, sizeof text), NSondResult::eNotInitialized);
    for (const char* bad : {"", "1..3", "1.3.", "x.1", ".", "1.3.6.1.99999999999"})
        EXPECT_EQ(g->add_oid_string(bad, false), NSondResult::eBadArgument) << bad;
    g->release();
}

TEST_F(DevProbe, OnlyTcpIpDatagramSocketsOpen) {
    ISondDataGramSocket* s = nullptr;
    ASSERT_EQ(sond_create_data_gram_socket(NSondNetAddress::eTcpIp, &s), NSondResult::eOk);
    ASSERT_NE(s, nullptr);
    s->release();
    EXPECT_EQ(sond_create_data_gram_socket(NSondNetAddress::eIpx, &s), NSondResult::eUnsupportedProtocol);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(sond_create_data_gram_socket(NSondNetAddress::eTcpIp, nullptr), NSondResult::eBadArgument);
}

TEST_F(DevProbe, LogLinesAreRecordedInOrder) {
    sond_log_write("PSW", NSondLogging::eError, "pGetData->init()", 0x5005);
    sond_log_write(nullptr, NSondLogging::eWarning, nullptr, -1);
    const std::vector<devprobe::LogLine> expected{{"PSW", 1, "pGetData->init()", 0x5005}, {"", 2, "", -1}};
    EXPECT_EQ(devprobe::logLines(), expected);
}

TEST_F(DevProbe, AScriptAnswersInPlaceOfTheNetwork) {
    devprobe::Script script;
    script.get = [](const devprobe::Request& r, std::vector<devprobe::Cell>& out) {
        EXPECT_EQ(r.address, "192.0.2.77");
        EXPECT_EQ(r.community, "c");
        out.push_back({r.oids.at(0).first, {devprobe::Value::Octets, 0, std::string("a\0b", 3)}});
        return NSondResult::eOk;
    };
    devprobe::setScript(script);
    ISondGetData* g = request("192.0.2.77", {{"1.3.6.1.2.1.1.5", true}}, "c");
    char text[256];
    ASSERT_EQ(g->get_string(text, sizeof text), NSondResult::eOk);
    EXPECT_STREQ(text, "a");
    int32_t v = 0;
    EXPECT_EQ(g->get_int(&v), NSondResult::eWrongType);
    g->release();
}

}  // namespace
