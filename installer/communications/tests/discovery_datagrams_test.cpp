// The discovery datagram: the request's bytes with and without repliers listed, and a reply's
// reading within the datagram and the fields, over a table of well-formed and damaged replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DiscoveryDatagrams.h"
#include "wide_text.h"

namespace {

using Bytes = std::vector<uint8_t>;

using netcomm::test::Narrow;

// A reply as a device writes it: magic, four unread bytes, then each text with its length byte
// (the stated length may differ from the text's, as a faulty device's would).
Bytes reply(const std::vector<std::pair<size_t, std::string>>& texts) {
    Bytes out = {'v', 'u', 'n', 0x01, 0, 0, 0, 0};
    for (const auto& [stated, text] : texts) {
        out.push_back(uint8_t(stated));
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

constexpr uint32_t kSender = 0xC0A8011E;  // 192.168.1.30

TEST(DiscoveryRequest, HeaderAndTheRepliersListedInOrder) {
    const Bytes none = {'v', 'u', 'n', 0x01, 0, 0, 0, 15, 0x06, 0x2A, 0x00, 0xC0, 0xA8, 0x01, 0xFF};
    EXPECT_EQ(discovery::BuildRequest(0xC0A801FF, {}), none);

    Bytes two = none;
    two[7] = 15 + 1 + 12 + 1 + 8;
    for (const std::string& a : {std::string("192.168.1.30"), std::string("10.0.0.5")}) {
        two.push_back(uint8_t(a.size()));
        two.insert(two.end(), a.begin(), a.end());
    }
    EXPECT_EQ(discovery::BuildRequest(0xC0A801FF, {0xC0A8011E, 0x0A000005}), two);
}

TEST(DiscoveryReply, FieldsAreReadWithinTheDatagramAndTheirFields) {
    const std::string model200(200, 'M');
    const struct {
        const char* what;
        Bytes datagram;
        int result;
        std::string model, address, mac;
    } cases[] = {
        {"whole", reply({{5, "M714e"}, {12, "192.168.1.40"}, {17, "00:11:22:33:44:55"}}), 1, "M714e", "192.168.1.40",
         "00:11:22:33:44:55"},
        {"6-character address: the sender's", reply({{5, "M714e"}, {6, "1.2.3."}, {2, "ab"}}), 1, "M714e",
         "192.168.1.30", "ab"},
        {"7-character address is the device's", reply({{5, "M714e"}, {7, "1.2.3.4"}}), 1, "M714e", "1.2.3.4", ""},
        {"L1 = 200 keeps 63, the fields after it where 200 puts them",
         reply({{200, model200}, {12, "192.168.1.40"}, {17, "00:11:22:33:44:55"}}), 1, std::string(63, 'M'),
         "192.168.1.40", "00:11:22:33:44:55"},
        {"L1 = 200 and nothing after it", reply({{200, model200}}), 1, std::string(63, 'M'), "192.168.1.30", ""},
        {"model cut by the end", reply({{20, "M714"}}), 1, "M714", "192.168.1.30", ""},
        {"no address length byte", reply({{5, "M714e"}}), 1, "M714e", "192.168.1.30", ""},
        {"address cut by the end", reply({{5, "M714e"}, {15, "192.168.1"}}), 1, "M714e", "192.168.1", ""},
        {"hardware address past the end", reply({{5, "M714e"}, {8, "10.0.0.9"}, {17, "00:11"}}), 1, "M714e",
         "10.0.0.9", ""},
        {"hardware address cut to 31", reply({{5, "M714e"}, {8, "10.0.0.9"}, {40, std::string(40, 'h')}}), 1, "M714e",
         "10.0.0.9", std::string(31, 'h')},
        {"ten bytes", reply({{0, ""}, {0, ""}}), 1, "", "192.168.1.30", ""},
        {"nine bytes", reply({{0, ""}}), 0, "", "", ""},
        {"another magic", [] {
             Bytes b = reply({{5, "M714e"}, {8, "10.0.0.9"}});
             b[3] = 0x02;
             return b;
         }(),
         0, "", "", ""},
    };
    for (const auto& c : cases) {
        CommunicationsLibrary::Printer printer;
        // A reply the parser refuses leaves the record as it was.
        CopyFieldA(printer.Model, "untouched");
        const int got = discovery::ParseReply(c.datagram.data(), c.datagram.size(), kSender, printer);
        EXPECT_EQ(got, c.result) << c.what;
        if (got == 0) {
            EXPECT_EQ(Narrow(printer.Model), "untouched") << c.what;
            continue;
        }
        EXPECT_EQ(Narrow(printer.Model), c.model) << c.what;
        EXPECT_EQ(Narrow(printer.IPAddress), c.address) << c.what;
        EXPECT_EQ(Narrow(printer.Port), c.address) << c.what;
        EXPECT_EQ(Narrow(printer.MACAddress), c.mac) << c.what;
    }
}

}  // namespace
