// The SNMPv1 codec: element encodings, messages that net-snmp's parser reads back and snmpd
// answers, answers read as net-snmp's own tools read them, and bounded decoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SNMPWrapper.h"
#include "loopback_peer.h"
#include "netsnmp_reader.h"
#include "test_agent.h"

namespace {

using namespace netcomm::test;
using Bytes = std::vector<uint8_t>;

const char kMaker[] = "1.3.6.1.4.1.32473";
const std::string kEmptyText = std::string(kMaker) + ".9.3.0";
const std::string kBigCounter = std::string(kMaker) + ".9.4.0";

class AgentEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(StartAgent({{kEmptyText, "octet", ""},
                                {kBigCounter, "gauge", "4294967295"},
                                {"1.3.6.1.2.1.2.2.1.6.1", "octet", "00 11 22 00 44 55"}}));
    }
    void TearDown() override { StopAgent(); }
};
const auto* const g_agent = ::testing::AddGlobalTestEnvironment(new AgentEnvironment);

bool EndsWith(const Bytes& b, const Bytes& tail) {
    return b.size() >= tail.size() && std::equal(tail.begin(), tail.end(), b.end() - std::ptrdiff_t(tail.size()));
}
bool Contains(const Bytes& b, const Bytes& part) {
    return std::search(b.begin(), b.end(), part.begin(), part.end()) != b.end();
}

Bytes BuildSet(const char* oid, uint8_t type, const void* value, int length, int32_t id = 77) {
    CSNMPWrapper codec;
    Bytes buffer(1734);
    const int n = codec.BuildSetRequest(buffer.data(), buffer.size(), "private", oid, type, value, length, id);
    buffer.resize(n < 0 ? 0 : size_t(n));
    return buffer;
}

// Sends the message to the agent and waits for its answer (real time: the agent is outside).
Bytes Exchange(const Bytes& request) {
    LoopbackPeer peer;
    std::string answer;
    if (!peer.sendTo("127.0.0.1", AgentPort(), std::string(request.begin(), request.end())) || !peer.receive(answer, nullptr, 5000))
        return {};
    return Bytes(answer.begin(), answer.end());
}

TEST(SnmpCodec, IntegersTakeTheirShortestTwosComplementForm) {
    const struct {
        int32_t value;
        Bytes element;
    } cases[] = {{128, {0x02, 0x02, 0x00, 0x80}}, {-1, {0x02, 0x01, 0xFF}},       {-129, {0x02, 0x02, 0xFF, 0x7F}},
                 {256, {0x02, 0x02, 0x01, 0x00}}, {0, {0x02, 0x01, 0x00}},          {127, {0x02, 0x01, 0x7F}},
                 {-128, {0x02, 0x01, 0x80}},      {INT32_MIN, {0x02, 0x04, 0x80, 0, 0, 0}},
                 {INT32_MAX, {0x02, 0x04, 0x7F, 0xFF, 0xFF, 0xFF}}, {65535, {0x02, 0x03, 0x00, 0xFF, 0xFF}}};
    for (const auto& c : cases) {
        const Bytes m = BuildSet("1.3.6.1.2.1.1.2.0", snmp::kInteger, reinterpret_cast<const void*>(intptr_t(c.value)), 0);
        EXPECT_TRUE(EndsWith(m, c.element)) << c.value;
        ParsedMessage parsed;
        ASSERT_TRUE(NetSnmpParse(m, parsed)) << c.value;
        ASSERT_EQ(parsed.variables.size(), 1u);
        EXPECT_EQ(parsed.variables[0].integer, c.value);
        int32_t back = 0;
        EXPECT_EQ(CSNMPWrapper::ParseBase256(c.element.data() + 2, int(c.element.size() - 2), &back),
                  int(c.element.size() - 2));
        EXPECT_EQ(back, c.value);
    }
}

TEST(SnmpCodec, LengthsAndIdentifiersEncodeAsBerSays) {
    // A variable binding of 200 content bytes: the OID element (10) and a 187-byte string (190).
    const std::string text(187, 'x');
    const Bytes m = BuildSet("1.3.6.1.2.1.1.5.0", snmp::kOctetString, text.c_str(), -1);
    EXPECT_TRUE(Contains(m, {0x30, 0x81, 0xC8, 0x06, 0x08, 0x2B}));
    CSNMPWrapper codec;
    Bytes get(1734);
    get.resize(size_t(codec.BuildGetRequest(get.data(), get.size(), "public", "1.3.6.1.2.1.1.2.0", 5)));
    EXPECT_TRUE(Contains(get, {0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00}));

    const uint32_t big = 22521000;
    Bytes content;
    ASSERT_TRUE(snmp::EncodeOid("1.3.6.1.4.1.32473.8.51.10.2.1.2.2.22521000", content));
    EXPECT_TRUE(EndsWith(content, {uint8_t(0x80 | (big >> 21)), uint8_t(0x80 | ((big >> 14) & 0x7F)),
                                   uint8_t(0x80 | ((big >> 7) & 0x7F)), uint8_t(big & 0x7F)}));
    std::string back;
    ASSERT_TRUE(snmp::DecodeOid(content.data(), content.size(), back));
    EXPECT_EQ(back, "1.3.6.1.4.1.32473.8.51.10.2.1.2.2.22521000");
    const char* const bads[] = {"", "1", "1.3.", "1..3", "1.3.x", "3.1", "1.40", "1.3.6.4294967296", nullptr};
    for (const char* bad : bads)
        EXPECT_FALSE(snmp::EncodeOid(bad, content)) << (bad ? bad : "null");
    ASSERT_TRUE(snmp::EncodeOid("1.3.6.4294967295", content));
    // A sub-identifier above 32 bits and one cut off are refused, not wrapped or cut.
    const Bytes tooBig = {0x2B, 0x90, 0x80, 0x80, 0x80, 0x00};
    EXPECT_FALSE(snmp::DecodeOid(tooBig.data(), tooBig.size(), back));
    const Bytes cut = {0x2B, 0x06, 0x81};
    EXPECT_FALSE(snmp::DecodeOid(cut.data(), cut.size(), back));
}

TEST(SnmpCodec, EveryRequestIsReadByNetSnmpAndAnsweredBySnmpd) {
    CSNMPWrapper codec;
    const char* oids[] = {"1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.25.3.2.1.3.1", nullptr};
    const struct {
        const char* name;
        uint8_t pdu;
        int size;
    } kinds[] = {{"get", snmp::kGetRequest, 3}, {"getnext", snmp::kGetNextRequest, 3}};
    for (const auto& k : kinds) {
        Bytes m(1734);
        const int n = k.pdu == snmp::kGetRequest ? codec.BuildGetRequestMulti(m.data(), m.size(), "public", oids, 4242)
                                                 : codec.BuildGetNextRequestMulti(m.data(), m.size(), "public", oids, 4242);
        ASSERT_GT(n, 0);
        m.resize(size_t(n));
        ParsedMessage parsed;
        ASSERT_TRUE(NetSnmpParse(m, parsed)) << k.name;
        EXPECT_EQ(parsed.version, 0);
        EXPECT_EQ(parsed.community, "public");
        EXPECT_EQ(parsed.command, k.pdu);
        EXPECT_EQ(parsed.requestId, 4242);
        ASSERT_EQ(int(parsed.variables.size()), k.size);
        for (int i = 0; i < k.size; ++i) {
            EXPECT_EQ(parsed.variables[size_t(i)].oid, oids[i]);
            EXPECT_EQ(parsed.variables[size_t(i)].type, snmp::kNull);
        }
        const Bytes answer = Exchange(m);
        ASSERT_FALSE(answer.empty()) << k.name;
        int32_t id = 0;
        char name[512];
        EXPECT_GT(codec.ResponseType(answer.data(), answer.size(), 0, &id, name), 0);
        EXPECT_EQ(id, 4242);
    }
}

TEST(SnmpCodec, ValuesReadAsNetSnmpsToolsReadThem) {
    CSNMPWrapper codec;
    const char* oids[] = {"1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.25.2.2.0",
                          "1.3.6.1.2.1.2.2.1.6.1", kBigCounter.c_str(), nullptr};
    Bytes m(1734);
    m.resize(size_t(codec.BuildGetRequestMulti(m.data(), m.size(), "public", oids, 9)));
    const Bytes answer = Exchange(m);
    ASSERT_FALSE(answer.empty());
    for (int i = 0; oids[i]; ++i) {
        char name[512];
        const int tag = codec.ResponseType(answer.data(), answer.size(), i, nullptr, name);
        EXPECT_STREQ(name, oids[i]);
        char out[512];
        const int n = codec.ResponseData(answer.data(), answer.size(), i, out, sizeof out);
        std::string ours;
        bool hex = false;
        if (tag == snmp::kOctetString) {
            ASSERT_GE(n, 0);
            ours.assign(out, size_t(n));
            hex = std::string(oids[i]) == "1.3.6.1.2.1.2.2.1.6.1";
            if (hex) ours = Hex(ours);
        } else if (tag == snmp::kObjectId) {
            ours = "." + std::string(out, size_t(n));
        } else {
            int32_t v = 0;
            std::memcpy(&v, out, 4);
            ours = tag == snmp::kInteger ? std::to_string(v) : std::to_string(uint32_t(v));
        }
        EXPECT_EQ(ours, ToolGet("public", oids[i], hex)) << oids[i];
    }
    // A walk read by our get-next, object by object, as snmpwalk reads it.
    const auto walked = ToolWalk("public", "1.3.6.1.2.1.25.3.2.1.3");
    ASSERT_FALSE(walked.empty());
    std::string at = "1.3.6.1.2.1.25.3.2.1.3";
    for (const auto& [oid, value] : walked) {
        Bytes next(1734);
        next.resize(size_t(codec.BuildGetNextRequest(next.data(), next.size(), "public", at.c_str(), 3)));
        const Bytes a = Exchange(next);
        char name[512], out[512];
        ASSERT_EQ(codec.ResponseType(a.data(), a.size(), 0, nullptr, name), snmp::kOctetString);
        const int n = codec.ResponseData(a.data(), a.size(), 0, out, sizeof out);
        EXPECT_EQ("." + std::string(name), oid);
        EXPECT_EQ(std::string(out, size_t(n)), value);
        at = name;
    }
}

TEST(SnmpCodec, ErrorsEndsAndEmptyStrings) {
    CSNMPWrapper codec;
    // noSuchName from the agent.
    Bytes m(1734);
    m.resize(size_t(codec.BuildGetRequest(m.data(), m.size(), "public", "1.3.6.1.2.1.1.9.0", 1)));
    Bytes answer = Exchange(m);
    ParsedMessage parsed;
    ASSERT_TRUE(NetSnmpParse(answer, parsed));
    EXPECT_EQ(parsed.errorStatus, 2);
    EXPECT_EQ(codec.ResponseType(answer.data(), answer.size(), 0, nullptr, nullptr), -1);
    char out[64];
    EXPECT_EQ(codec.ResponseData(answer.data(), answer.size(), 0, out, sizeof out), -1);

    const char* two[] = {"1.3.6.1.2.1.1.5.0", kEmptyText.c_str(), nullptr};
    m.resize(1734);
    m.resize(size_t(codec.BuildGetRequestMulti(m.data(), m.size(), "public", two, 2)));
    answer = Exchange(m);
    EXPECT_EQ(codec.ResponseType(answer.data(), answer.size(), 2, nullptr, nullptr), 0) << "one past the last";
    EXPECT_EQ(codec.ResponseType(answer.data(), answer.size(), 3, nullptr, nullptr), -1);
    EXPECT_EQ(codec.ResponseType(answer.data(), answer.size(), 1, nullptr, nullptr), snmp::kOctetString);
    std::memset(out, 'z', sizeof out);
    EXPECT_EQ(codec.ResponseData(answer.data(), answer.size(), 1, out, sizeof out), 0);
    EXPECT_EQ(out[0], 0);
    // A value that does not fit its destination is refused, not cut.
    EXPECT_EQ(codec.ResponseData(answer.data(), answer.size(), 0, out, 5), -1) << "\"M714e\" needs 6 bytes";
    EXPECT_EQ(codec.ResponseData(answer.data(), answer.size(), 0, out, 6), 5);
    char shortName[10];
    EXPECT_EQ(codec.ResponseType(answer.data(), answer.size(), 0, nullptr, shortName, sizeof shortName), -1);
}

TEST(SnmpCodec, DecodingStaysInsideTheMessage) {
    const std::vector<ParsedVariable> vars = {{"1.3.6.1.2.1.1.5.0", snmp::kOctetString, 0, "M714e"},
                                              {"1.3.6.1.2.1.1.3.0", snmp::kTimeTicks, 1234, ""},
                                              {"1.3.6.1.2.1.1.2.0", snmp::kObjectId, 0, "1.3.6.1.4.1.32473.1.714"}};
    const Bytes whole = NetSnmpBuildResponse("public", 31, 0, vars);
    ASSERT_FALSE(whole.empty());
    CSNMPWrapper codec;
    char out[512];
    ASSERT_EQ(codec.ResponseData(whole.data(), whole.size(), 1, out, sizeof out), 1234);
    ASSERT_EQ(codec.ResponseData(whole.data(), whole.size(), 2, out, sizeof out), 23);
    EXPECT_STREQ(out, "1.3.6.1.4.1.32473.1.714");
    snmp::Response r;
    ASSERT_TRUE(snmp::DecodeResponse(whole.data(), whole.size(), r));
    EXPECT_EQ(r.requestId, 31);
    EXPECT_EQ(r.variables.size(), 3u);
    // Every shorter prefix is malformed; the decoder reads nothing beyond it (the sanitizers
    // watch the copy, which ends where the prefix ends).
    for (size_t n = 0; n < whole.size(); ++n) {
        const Bytes prefix(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        EXPECT_EQ(codec.ResponseType(prefix.data(), prefix.size(), 0, nullptr, nullptr), -1) << n;
        EXPECT_FALSE(snmp::DecodeResponse(prefix.data(), prefix.size(), r)) << n;
    }
    const Bytes error = NetSnmpBuildResponse("public", 31, 2, vars);
    EXPECT_EQ(codec.ResponseType(error.data(), error.size(), 0, nullptr, nullptr), -1);
    // An indefinite length is refused.
    Bytes indefinite = whole;
    indefinite[1] = 0x80;
    EXPECT_EQ(codec.ResponseType(indefinite.data(), indefinite.size(), 0, nullptr, nullptr), -1);
}

TEST(SnmpCodec, BuildsRefuseWhatDoesNotFitOrIsUnknown) {
    CSNMPWrapper codec;
    Bytes m(1734);
    EXPECT_EQ(codec.BuildSetRequest(m.data(), m.size(), "private", "1.3.6.1.2.1.1.5.0", 0x40, "x", 1, 1), -1);
    EXPECT_EQ(codec.BuildGetRequest(m.data(), 20, "public", "1.3.6.1.2.1.1.5.0", 1), -1);
    EXPECT_EQ(codec.BuildGetRequest(m.data(), m.size(), "public", "1.3.6.x", 1), -1);
    const int n = codec.BuildGetRequest(m.data(), m.size(), "public", "1.3.6.1.2.1.1.5.0", 1);
    EXPECT_EQ(codec.BuildGetRequest(m.data(), size_t(n), "public", "1.3.6.1.2.1.1.5.0", 1), n);
    EXPECT_EQ(codec.BuildGetRequest(m.data(), size_t(n - 1), "public", "1.3.6.1.2.1.1.5.0", 1), -1);
    CSNMPAttributesArray array(2);
    ASSERT_TRUE(array.Set(0, snmp::kInteger, reinterpret_cast<const void*>(intptr_t(4)), 4, "1.3.6.1.4.1.32473.9.1.0"));
    ASSERT_TRUE(array.Set(1, snmp::kObjectId, "1.3.6.1.4.1.32473.8.63.14.1301.61.2", 0, "1.3.6.1.4.1.32473.9.5.0"));
    m.resize(1734);
    m.resize(size_t(codec.BuildSetRequestMulti(m.data(), m.size(), "private", &array, 8)));
    ParsedMessage parsed;
    ASSERT_TRUE(NetSnmpParse(m, parsed));
    EXPECT_EQ(parsed.command, snmp::kSetRequest);
    ASSERT_EQ(parsed.variables.size(), 2u);
    EXPECT_EQ(parsed.variables[0].integer, 4);
    EXPECT_EQ(parsed.variables[1].bytes, "1.3.6.1.4.1.32473.8.63.14.1301.61.2");
    CSNMPAttributes text(snmp::kOctetString, "abc", -1, "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(text.m_length, 3);
}

}  // namespace
