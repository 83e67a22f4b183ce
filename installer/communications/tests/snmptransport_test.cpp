// The SNMPv1 transport and request objects against snmpd registered as the device 192.0.2.10:
// values as net-snmp's tools read them, answers matched to their request, stale answers
// dropped, and sets that snmpget then reads back.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "SNMPMediator.h"
#include "loopback_peer.h"
#include "net/simulated_agents.h"
#include "netsnmp_reader.h"
#include "test_agent.h"

namespace {

using namespace netcomm::test;

const std::string kMaker = "1.3.6.1.4.1.32473";
const std::string kAddressCell = kMaker + ".9.6.0";

class AgentEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(StartAgent({{"1.3.6.1.2.1.2.2.1.6.1", "octet", "00 11 22 00 44 55"},
                                {kAddressCell, "octet", "00 00 00 00"},
                                {kMaker + ".9.7.0", "integer", "1"}}));
    }
    void TearDown() override { StopAgent(); }
};
const auto* const g_agent = ::testing::AddGlobalTestEnvironment(new AgentEnvironment);

std::string narrow(const WCHAR* w) {
    std::string out;
    for (size_t i = 0; w[i]; ++i) out += char(w[i]);
    return out;
}

uint32_t takeError() {
    SXError e;
    CErrorMap::GetInstance()->GetErrorObj(e);
    return e.Code;
}

struct TransportTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(RegisterAgent());
        ASSERT_EQ(mediator.Initialize(), 1);
        takeError();
    }
    void TearDown() override { takeError(); }
    CSNMPMediator mediator;
};

TEST_F(TransportTest, GetsReadWhatSnmpgetReads) {
    CSimpleOIDList list(1);
    const char* oids[] = {"1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.25.2.2.0", "1.3.6.1.2.1.25.3.2.1.3.1"};
    for (const char* o : oids) list.AddOID(o);
    CSimpleMultiSNMP request;
    request.SetList(&list);
    EXPECT_EQ(mediator.Execute(kDeviceAddress, &request), snmp::kOctetString) << "the last variable's tag";
    for (int i = 0; i < list.GetSize(); ++i) {
        const SimpleOID& v = *list[i];
        const std::string tool = ToolGet("public", oids[i]);
        if (v.Type == snmp::kInteger) EXPECT_EQ(std::to_string(int32_t(v.IntegerValue)), tool);
        else if (v.Type == snmp::kObjectId) EXPECT_EQ("." + narrow(v.Value), tool);
        else EXPECT_EQ(narrow(v.Value), tool);
    }
    // One variable, and the hardware address byte for byte.
    CSimpleOIDList one(1);
    SimpleOID* mac = one.AddOID("1.3.6.1.2.1.2.2.1.6.1");
    CSimpleSNMP single;
    single.SetList(&one);
    EXPECT_EQ(mediator.Execute(kDeviceAddress, &single), snmp::kOctetString);
    EXPECT_EQ(mac->ValueLength, 6u);
    const WCHAR expected[] = {0x00, 0x11, 0x22, 0x00, 0x44, 0x55};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mac->Value[i], expected[i]) << i;
    // A request for two variables through the single get builds nothing.
    single.SetList(&list);
    EXPECT_EQ(mediator.SendRequest(kDeviceAddress, &single), 0);
    EXPECT_EQ(takeError(), 14002u);
}

TEST_F(TransportTest, GetNextWalksAsSnmpwalkDoes) {
    const auto walked = ToolWalk("public", "1.3.6.1.2.1.25.3.2.1.2");
    ASSERT_FALSE(walked.empty());
    CSimpleOIDList list(1);
    SimpleOID* item = list.AddOID("1.3.6.1.2.1.25.3.2.1.2");
    CSimpleGetNextSNMP request;
    request.SetList(&list);
    for (const auto& [oid, value] : walked) {
        ASSERT_EQ(mediator.Execute(kDeviceAddress, &request), snmp::kObjectId);
        EXPECT_EQ("." + narrow(item->OID), oid);
        EXPECT_EQ("." + narrow(item->Value), value);
    }
}

TEST_F(TransportTest, AStaleAnswerIsDroppedAndAnotherObjectsAnswerChangesNothing) {
    CSimpleOIDList first(1), second(1);
    first.AddOID("1.3.6.1.2.1.1.5.0");
    SimpleOID* wanted = second.AddOID("1.3.6.1.2.1.1.2.0");
    CSimpleSNMP a, b;
    a.SetList(&first);
    b.SetList(&second);
    ASSERT_GT(mediator.SendRequest(kDeviceAddress, &a), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the agent's answer is in the socket
    EXPECT_EQ(mediator.Execute(kDeviceAddress, &b), snmp::kObjectId);
    EXPECT_EQ(narrow(wanted->Value), "1.3.6.1.4.1.32473.1.714");
    ASSERT_GT(mediator.SendRequest(kDeviceAddress, &a), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(mediator.ClearSocket(), 1);

    // An answer carrying another object's identifier.
    EXPECT_NE(a.RequestId(), b.RequestId());
    const auto answer = NetSnmpBuildResponse("public", a.RequestId(), 0,
                                             {{"1.3.6.1.2.1.1.2.0", snmp::kObjectId, 0, "1.3.6.1.4.1.9"}});
    RecvFromInfo info;
    info.SetData(reinterpret_cast<const char*>(answer.data()), int(answer.size()));
    SimpleOID before = *wanted;
    EXPECT_EQ(b.ParseResponse(&info), 0);
    EXPECT_EQ(std::memcmp(&before, wanted, sizeof before), 0);
    // The same answer is a's, whose variable it does not name.
    EXPECT_EQ(a.ParseResponse(&info), -1);
    EXPECT_EQ(takeError(), 14000u);
    RecvFromInfo garbage;
    garbage.SetData("\x30\x03\x02\x01", 4);
    EXPECT_EQ(b.ParseResponse(&garbage), -1);
    EXPECT_EQ(takeError(), 14000u);
    RecvFromInfo empty;
    EXPECT_EQ(b.ParseResponse(&empty), 0);
}

TEST_F(TransportTest, ASetOfAnEmptyTextSendsTheAddressBytes) {
    CSimpleOIDList list(1);
    SimpleOID* cell = list.AddOID(kAddressCell.c_str());
    cell->Type = snmp::kOctetString;
    cell->ValueLength = 4;
    const BYTE address[4] = {192, 168, 1, 255};
    std::memcpy(&cell->IntegerValue, address, 4);
    SimpleOID* flag = list.AddOID((kMaker + ".9.7.0").c_str());
    flag->Type = snmp::kInteger;
    flag->ValueLength = 4;
    flag->IntegerValue = 6;
    CSetMultiSNMP set;
    set.SetList(&list);
    EXPECT_EQ(mediator.Execute(kDeviceAddress, &set), 1);
    EXPECT_EQ(ToolGet("public", "." + kAddressCell, true), "C0 A8 01 FF");
    EXPECT_EQ(ToolGet("public", "." + kMaker + ".9.7.0"), "6");
}

TEST_F(TransportTest, NamesResolveOrNothingIsSent) {
    ASSERT_TRUE(plat::net::registerSimulatedName("m714e.example", kDeviceAddress));
    CSimpleOIDList list(1);
    list.AddOID("1.3.6.1.2.1.1.5.0");
    CSimpleSNMP request;
    request.SetList(&list);
    EXPECT_EQ(mediator.Execute("m714e.example", &request), snmp::kOctetString);
    EXPECT_EQ(narrow(list[0]->Value), ToolGet("public", "1.3.6.1.2.1.1.5.0"));
    EXPECT_EQ(mediator.SendRequest("nowhere.example", &request), 0);
}

TEST_F(TransportTest, SilenceGivesZeroAndNoResponseAfterTwoSeconds) {
    RunningManualClock clock;
    CSimpleOIDList list(1);
    list.AddOID("1.3.6.1.2.1.1.5.0");
    CSimpleSNMP request;
    request.SetList(&list);
    EXPECT_EQ(mediator.Execute("192.0.2.99", &request), 0) << "nobody registered that address";
    EXPECT_EQ(takeError(), 14005u);
    CSNMPMediator uninitialised;
    EXPECT_EQ(uninitialised.SendRequest(kDeviceAddress, &request), -1);
}

}  // namespace
