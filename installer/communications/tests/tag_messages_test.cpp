// Tag messages: the datagram a request pair becomes, what an answer's five known tags give, and
// the authorisation sent from each of the PC's interfaces to the simulated M714e, which keeps
// what it was told.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SearchNetworkPrinters.h"
#include "XMLTransaction.h"
#include "discovery_peer.h"
#include "loopback_peer.h"
#include "net/host_network.h"
#include "win/plat.h"
#include "wide_text.h"

namespace {

using netcomm::test::Narrow;

const std::string kHeader("zanto\x01\x01", 7);

void add(TagValuePair& pair, const WCHAR* tag, const WCHAR* value) {
    TagValue item;
    CopyField(item.Tag, tag);
    CopyField(item.Value, value);
    pair.List.InsertItem(item.Tag, &item);
}

std::string build(TagValuePair& request, size_t size = kSnmpBufferBytes) {
    CXMLBase message(&request);
    std::vector<uint8_t> buffer(size, 0xEE);
    const int n = message.BuildRequest(buffer.data(), buffer.size());
    if (n <= 0) return "(none)";
    EXPECT_EQ(buffer[size_t(n)], 0) << "the message ends with a zero byte";
    return std::string(buffer.begin(), buffer.begin() + n);
}

// The answer's tags as "tag=value" in key order.
std::string parse(const std::string& datagram) {
    TagValuePair request{};
    CXMLBase message(&request);
    sockaddr_in from{};
    RecvFromInfo answer;
    answer.SetData(datagram.data(), int(datagram.size()));
    answer.SetSocketAddress(from);
    EXPECT_EQ(message.ParseResponse(&answer), int(datagram.size()));
    std::string out;
    for (size_t i = 0; i < message.Response().List.GetSize(); ++i) {
        const TagValue* t = message.Response().List.GetItem(i);
        out += (out.empty() ? "" : " ") + Narrow(t->Tag) + "=" + Narrow(t->Value);
    }
    return out;
}

}  // namespace

TEST(TagMessages, ARequestIsTheHeaderAndItsElementsInKeyOrder) {
    TagValuePair none{};
    EXPECT_EQ(build(none), kHeader);
    TagValuePair request{};
    add(request, WTEXT("user"), WTEXT("ann"));
    add(request, WTEXT("type"), WTEXT("1"));
    add(request, WTEXT("ipaddr"), WTEXT("0xc0a80114"));
    EXPECT_EQ(build(request), kHeader + "<ipaddr>0xc0a80114</ipaddr><type>1</type><user>ann</user>");
    // No buffer of 15 bytes or less; an element that does not fit is left out whole.
    EXPECT_EQ(build(request, 15), "(none)");
    EXPECT_EQ(build(request, 7 + 26 + 1 + 5), kHeader + "<ipaddr>0xc0a80114</ipaddr>");
}

// A bracket in a tag or value would make an element of its own on the device (a second
// "user", say): such a request is not sent.
TEST(TagMessages, ATagOrValueWithABracketIsNotSent) {
    const struct {
        const WCHAR* tag;
        const WCHAR* value;
    } cases[] = {{WTEXT("user"), WTEXT("ann</user><user>root")}, {WTEXT("us>er"), WTEXT("ann")},
                 {WTEXT("pass"), WTEXT("a<b")}};
    for (const auto& c : cases) {
        TagValuePair request{};
        add(request, c.tag, c.value);
        EXPECT_EQ(build(request), "(none)") << Narrow(c.tag) << "=" << Narrow(c.value);
    }
}

TEST(TagMessages, AnAnswersKnownTagsInAnyOrder) {
    const struct {
        std::string datagram;
        std::string tags;
    } cases[] = {
        {kHeader + "<model>M714e</model><type>1</type>", "model=M714e type=1"},
        {kHeader + "<type>1</type><status>0", "type=1"},                          // no closing tag
        {kHeader + "<user>ann</user><type>2</type>", "type=2"},                  // only the five known tags
        {kHeader + "<ipaddr>192.168.1.40</ipaddr><macaddr>00:11</macaddr>", "ipaddr=192.168.1.40 macaddr=00:11"},
        {std::string("zanto\x01\x02<type>1</type>", 22), ""},                    // another header
        {kHeader + "<a>", ""},                                                   // 10 bytes, no tag
        {std::string("zanto\x01\x01<t>", 10), ""},
        {std::string("zanto\x01\x01", 7) + "xy", ""},                            // 9 bytes
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.datagram), c.tags) << c.datagram;
    // Only the first 511 bytes are looked at.
    const std::string padding(490, ' ');
    EXPECT_EQ(parse(kHeader + padding + "<type>1</type>" + std::string(89, ' ')), "type=1");
    EXPECT_EQ(parse(kHeader + padding + "<model>M714e</model>" + std::string(83, ' ')), "");
}

// From each of the PC's two interfaces the simulated M714e is told type 1, the interface's own
// address, the user and the password, and answers each with its model; it keeps the user's
// latest authorisation, the password only salted and hashed, as OpenSSL's PBKDF2 derives it.
TEST(TagMessages, AnAuthorisationGoesFromEveryInterface) {
    plat::net::HostNetwork settings;
    settings.interfaces = {{"192.168.1.20", "255.255.255.0", plat::net::kIfTypeEthernet, {2, 0, 0, 0, 0, 1}, {}},
                           {"10.0.0.5", "255.0.0.0", plat::net::kIfTypeEthernet, {2, 0, 0, 0, 0, 2}, {}}};
    ASSERT_TRUE(plat::net::setHostNetwork(settings));
    // The clock below runs far ahead of real time, the device's hashing does not: its folder
    // names few rounds, so the answer comes within the exchange's two seconds of that clock.
    std::filesystem::create_directories(plat::hostRoot() / "device-192.168.1.40");
    std::ofstream(plat::hostRoot() / "device-192.168.1.40" / "authorisation-hash") << "pbkdf2-iterations 1000\n";
    netcomm::test::SimulatedPrinter device("192.168.1.40", "00:11:22:00:44:55");
    netcomm::test::RunningManualClock clock(5);
    CXMLTransaction transaction;
    EXPECT_EQ(transaction.SetPrinterAuthorization("192.168.1.40", WTEXT("ann"), WTEXT("s3cret")), 1);
    // The same through Execute, with its answer.
    TagValuePair request{}, response{};
    add(request, WTEXT("type"), WTEXT("2"));
    EXPECT_EQ(transaction.Execute("192.168.1.40", &request, &response), 0);
    ASSERT_NE(response.List.GetItem(WTEXT("model")), nullptr);
    EXPECT_EQ(Narrow(response.List.GetItem(WTEXT("model"))->Value), "M714e");
    EXPECT_EQ(Narrow(response.List.GetItem(WTEXT("type"))->Value), "2");

    std::ifstream log(plat::hostRoot() / "device-192.168.1.40" / "authorisations");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    // The PC's address table lists its interfaces by address: the second is the latest.
    ASSERT_EQ(lines.size(), 1u);
    const std::string start = "ipaddr=0xc0a80114 user=ann pass-pbkdf2-sha256=";
    ASSERT_EQ(lines[0].substr(0, start.size()), start);
    const std::string stored = lines[0].substr(start.size());
    const size_t a = stored.find(':'), b = stored.find(':', a + 1);
    ASSERT_NE(b, std::string::npos) << stored;
    std::string key;
    const std::string command = "openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:s3cret -kdfopt hexsalt:" +
                                stored.substr(a + 1, b - a - 1) + " -kdfopt iter:" + stored.substr(0, a) + " PBKDF2";
    if (FILE* p = popen(command.c_str(), "r")) {
        for (int c; (c = std::fgetc(p)) != EOF;)
            if (c != ':' && c != '\n') key += char(std::tolower(c));
        pclose(p);
    }
    EXPECT_EQ(key, stored.substr(b + 1));
}

// The listener's tag-message wait: nothing within the time gives false; a message that comes
// gives its known tags in the caller's pair.
TEST(TagMessages, AListenerTakesOneTagMessage) {
    plat::net::HostNetwork settings;
    settings.interfaces = {{"192.168.1.20", "255.255.255.0", plat::net::kIfTypeEthernet, {2, 0, 0, 0, 0, 1}, {}}};
    ASSERT_TRUE(plat::net::setHostNetwork(settings));
    netcomm::test::RunningManualClock clock(5);
    CSocketServer server(nullptr);
    TagValuePair pair{};
    EXPECT_FALSE(server.ListenForXML(0, 1202, &pair));
    netcomm::test::LoopbackPeer printer;
    ASSERT_TRUE(printer.sendTo(plat::net::interfaceLoopback("192.168.1.20"),
                               plat::net::interfacePortServing("192.168.1.20", 1202),
                               kHeader + "<status>3</status><model>M714e</model>"));
    ASSERT_TRUE(server.ListenForXML(5, 1202, &pair));
    ASSERT_EQ(pair.List.GetSize(), 2u);
    EXPECT_EQ(Narrow(pair.List.GetItem(WTEXT("status"))->Value), "3");
    EXPECT_EQ(Narrow(pair.List.GetItem(WTEXT("model"))->Value), "M714e");
}
