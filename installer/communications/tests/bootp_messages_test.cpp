// The address setting's BOOTP messages and candidate walk: the first candidates on /24 and /16,
// a request's fields, options and vendor sub-options read within the datagram, and a reply with
// all five options compared field by field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BootpMessages.h"
#include "wide_text.h"

namespace {

using Bytes = std::vector<uint8_t>;

using netcomm::test::Narrow;

Bytes option(uint8_t code, const std::string& data) {
    Bytes out = {code, uint8_t(data.size())};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A request as an unconfigured printer sends it, with `options` after the cookie.
Bytes request(const Bytes& options, uint8_t htype = 1, bool cookie = true) {
    Bytes out(240, 0);
    out[0] = 1, out[1] = htype, out[2] = 6, out[3] = 0;
    out[4] = 0x12, out[5] = 0x34, out[6] = 0x56, out[7] = 0x78;  // xid
    out[8] = 0x00, out[9] = 0x05;                                 // secs
    out[10] = 0x80;                                               // flags: broadcast
    for (int i = 0; i < 6; ++i) out[28 + size_t(i)] = uint8_t(0x10 + i);
    if (cookie) out[236] = 99, out[237] = 130, out[238] = 83, out[239] = 99;
    out.insert(out.end(), options.begin(), options.end());
    return out;
}

TEST(BootpCandidates, TheWalkStartsAt218AndMovesOnPerPrinter) {
    bootp::CandidateCounter counter;
    EXPECT_EQ(counter.N(), 10288u);
    EXPECT_EQ(counter.Candidate(0xC0A80100, 0xFFFFFF00), 0xC0A801DAu) << "192.168.1.218";
    EXPECT_EQ(counter.Candidate(0xAC100000, 0xFFFF0000), 0xAC1034DAu) << "172.16.52.218";
    counter.Advance();
    EXPECT_EQ(counter.N(), 10331u);
    EXPECT_EQ(counter.Candidate(0xAC100000, 0xFFFF0000), 0xAC103515u) << "172.16.53.21";
    const struct {
        uint32_t mask, distinct;
    } bounds[] = {{0xFFFFFF00, 240}, {0xFFFFFE00, 480}, {0xFFFF0000, 57600}, {0xFF000000, 57600}, {0xFFFFFFFC, 4}};
    for (const auto& b : bounds) EXPECT_EQ(bootp::CandidateCounter::DistinctCandidates(b.mask), b.distinct) << b.mask;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(BootpRequest, FieldsOptionsAndVendorTextsAreReadWithinTheDatagram) {
    const Bytes vendor = join({option(21, "printer-name"), option(17, "M714e"), option(22, "00:11:22:33:44:55")});
    const Bytes vendorOption = join({Bytes{43, uint8_t(vendor.size())}, vendor});
    const std::string long70(70, 'n');
    const struct {
        const char* what;
        Bytes datagram;
        bool read, vendor, identified;
        std::string name, model, mac;
    } cases[] = {
        {"whole", request(join({Bytes{0, 0}, option(12, "host"), vendorOption, Bytes{255}})), true, true, true,
         "printer-name", "M714e", "00:11:22:33:44:55"},
        {"no vendor option", request({255}), true, false, false, "", "", ""},
        {"no hardware address: not identified",
         request(join({Bytes{43, 7}, option(17, "M714e"), Bytes{255}})), true, true, false, "", "M714e", ""},
        {"name cut to 63", request(join({Bytes{43, 72}, option(21, long70), Bytes{255}})), true, true, false,
         std::string(63, 'n'), "", ""},
        {"vendor option running past the end", request(join({Bytes{43, 200}, vendor})), true, false, false, "", "", ""},
        {"sub-option running past the end", request(join({Bytes{43, 5}, Bytes{17, 9, 'M', '7', '1'}})), true, true,
         false, "", "", ""},
        {"another hardware type", request({255}, 6), false, false, false, "", "", ""},
        {"no magic cookie", request({255}, 1, false), false, false, false, "", "", ""},
        {"short", Bytes(239, 1), false, false, false, "", "", ""},
    };
    for (const auto& c : cases) {
        bootp::Request r;
        ASSERT_EQ(bootp::ParseRequest(c.datagram.data(), c.datagram.size(), r), c.read) << c.what;
        if (!c.read) continue;
        EXPECT_EQ(r.vendor, c.vendor) << c.what;
        EXPECT_EQ(r.identified, c.identified) << c.what;
        EXPECT_EQ(Narrow(r.name), c.name) << c.what;
        EXPECT_EQ(Narrow(r.model), c.model) << c.what;
        EXPECT_EQ(Narrow(r.hardwareAddress), c.mac) << c.what;
        EXPECT_EQ(r.fixed.xid, 0x12345678u) << c.what;
        EXPECT_EQ(r.fixed.secs, 5u) << c.what;
        EXPECT_EQ(r.fixed.flags, 0x8000u) << c.what;
        EXPECT_EQ(r.fixed.chaddr[5], 0x15) << c.what;
    }
    bootp::Request r;
    const Bytes twice = request(join({option(12, "first"), option(12, "again"), Bytes{255}, option(15, "after end")}));
    ASSERT_TRUE(bootp::ParseRequest(twice.data(), twice.size(), r));
    ASSERT_EQ(r.options.size(), 1u) << "each code once, nothing after the end";
    EXPECT_EQ(std::string(r.options[12].begin(), r.options[12].end()), "first");
}

TEST(BootpReply, AllFiveOptionsFieldByField) {
    const Bytes datagram = request({255});
    bootp::Request r;
    ASSERT_TRUE(bootp::ParseRequest(datagram.data(), datagram.size(), r));
    const std::string domain = "office.example";
    bootp::Options options = {{bootp::kBroadcastAddress, {192, 168, 1, 255}},
                              {bootp::kSubnetMask, {255, 255, 255, 0}},
                              {bootp::kRouter, {192, 168, 1, 1}},
                              {bootp::kNameServer, {192, 168, 1, 2}},
                              {bootp::kDomainName, Bytes(domain.begin(), domain.end())}};
    const Bytes reply = bootp::BuildReply(r.fixed, 0xC0A801DA, 0xC0A80114, options);
    ASSERT_EQ(reply.size(), 240u + 6 + 6 + 6 + (2 + domain.size()) + 6 + 1);
    EXPECT_EQ(reply.back(), 255);
    const Bytes head = {2, 1, 6, 0, 0x12, 0x34, 0x56, 0x78, 0, 5, 0, 0, 0, 0, 0, 0, 192, 168, 1, 218, 192, 168, 1, 20,
                        0, 0, 0, 0};
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 28), head) << "op, types, hops, xid, secs, flags 0, addresses";
    EXPECT_EQ(Bytes(reply.begin() + 28, reply.begin() + 44), Bytes(datagram.begin() + 28, datagram.begin() + 44));
    EXPECT_EQ(Bytes(reply.begin() + 44, reply.begin() + 236), Bytes(192, 0)) << "sname and file";
    EXPECT_EQ(Bytes(reply.begin() + 236, reply.begin() + 240), (Bytes{99, 130, 83, 99}));
    const Bytes optionsPart = join({Bytes{1, 4, 255, 255, 255, 0}, Bytes{3, 4, 192, 168, 1, 1}, Bytes{6, 4, 192, 168, 1, 2},
                                    option(15, domain), Bytes{28, 4, 192, 168, 1, 255}, Bytes{255}});
    EXPECT_EQ(Bytes(reply.begin() + 240, reply.end()), optionsPart) << "ascending codes, then the end";
}

}  // namespace
