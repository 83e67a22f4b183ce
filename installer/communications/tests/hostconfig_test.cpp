// The PC's interfaces, gateway, ARP entries and DNS settings as the SNMP extension agent and the
// registry give them, and the address conversions.
#include <gtest/gtest.h>

#include <string>

#include "HostAddress.h"
#include "IPConfig.h"
#include "net/host_network.h"
#include "net/simulated_agents.h"

namespace {

std::u16string text(const WCHAR* w) { return std::u16string(reinterpret_cast<const char16_t*>(w)); }

plat::net::HostNetwork mixedAdapters() {
    plat::net::HostNetwork n;
    n.interfaces = {{"192.168.1.20", "255.255.255.0", plat::net::kIfTypeEthernet, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, ""},
                    {"10.64.0.5", "255.255.255.255", plat::net::kIfTypePpp, {}, ""},
                    {"192.168.7.3", "255.255.254.0", plat::net::kIfTypeTokenRing, {0x02, 0, 0, 0, 0, 9}, ""}};
    n.gateway = "192.168.1.1";
    n.arp = {{"192.168.1.77", {0x00, 0x11, 0x22, 0x00, 0x44, 0x55}}};
    return n;
}

TEST(HostInterfaces, OnlyEthernetAndTokenRingInterfacesAreListed) {
    ASSERT_TRUE(plat::net::setHostNetwork(mixedAdapters()));
    CHostAttributesList list;
    ASSERT_EQ(CHostInterface::GetInterfaces(list), 2u);
    // Table order: by address; the dial-up and loopback interfaces are left out.
    EXPECT_EQ(text(list.GetItem(0)->IPAddress), u"192.168.1.20");
    EXPECT_EQ(text(list.GetItem(0)->SubnetMask), u"255.255.255.0");
    EXPECT_EQ(text(list.GetItem(1)->IPAddress), u"192.168.7.3");
    EXPECT_EQ(text(list.GetItem(1)->SubnetMask), u"255.255.254.0");
}

TEST(HostInterfaces, ConfigKnowsGatewayArpAndPhysicalAddresses) {
    ASSERT_TRUE(plat::net::setHostNetwork(mixedAdapters()));
    CIPConfig config;
    ASSERT_EQ(config.Init(), 0);
    ASSERT_EQ(config.GetIfSize(), 2u);
    EXPECT_EQ(config.GetIfEntry(2), nullptr);
    const CIPInterface* first = config.GetIfEntry(0);
    EXPECT_EQ(first->m_address, 0xC0A80114u);
    EXPECT_EQ(first->m_broadcast, 0xC0A801FFu);
    EXPECT_EQ(first->m_type, 6u);
    ASSERT_EQ(first->m_physicalLength, 6u);
    EXPECT_EQ(first->m_physical[5], 0x55);
    EXPECT_EQ(config.GetIfEntry(1)->NetmaskBits(), 23);
    EXPECT_EQ(config.GatewayAddress(IPAddressRow{}), 0xC0A80101u);
    EXPECT_TRUE(config.AnyAtEntry(0xC0A8014Du));
    EXPECT_FALSE(config.AnyAtEntry(0xC0A8014Eu));

    plat::net::HostNetwork bare;
    ASSERT_TRUE(plat::net::setHostNetwork(bare));
    ASSERT_EQ(config.Init(), 0);
    EXPECT_EQ(config.GetIfSize(), 0u) << "the loopback interface alone";
    EXPECT_EQ(config.GatewayAddress(IPAddressRow{}), 0u);
    EXPECT_FALSE(config.AnyAtEntry(0xC0A8014Du));
}

TEST(HostInterfaces, NetmaskBitsCountsTheLeadingOnes) {
    const struct {
        uint32_t mask;
        int bits;
    } cases[] = {{0xFFFFFE00, 23}, {0xFFFFFF00, 24}, {0xFFFFFFFF, 32}, {0x80000000, 1}, {0, 0}, {0xFFFF0000, 16}};
    for (const auto& c : cases) {
        CIPInterface i(0xC0A80001, c.mask, 2, 6, nullptr, 0);
        EXPECT_EQ(i.NetmaskBits(), c.bits) << std::hex << c.mask;
    }
}

TEST(HostInterfaces, NameServersComeFromTheTcpipParameters) {
    WCHAR domain[8], servers[64], search[64];
    CIPConfig config;
    EXPECT_EQ(config.GetNameServers(domain, 8, servers, 64, search, 64), 1) << "a missing key is no failure";
    EXPECT_EQ(text(servers), u"");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, WTEXT("System\\CurrentControlSet\\Services\\Tcpip\\Parameters"), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto set = [&](const WCHAR* name, const char16_t* value) {
        const std::u16string v(value);
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                                 DWORD((v.size() + 1) * 2)),
                  ERROR_SUCCESS);
    };
    set(WTEXT("Domain"), u"example.internal");
    set(WTEXT("NameServer"), u"192.0.2.53 192.0.2.54");
    set(WTEXT("SearchList"), u"example.internal");
    RegCloseKey(key);
    EXPECT_EQ(config.GetNameServers(domain, 8, servers, 64, search, 64), 1);
    EXPECT_EQ(text(domain), u"example") << "cut to the caller's buffer";
    EXPECT_EQ(text(servers), u"192.0.2.53 192.0.2.54");
    EXPECT_EQ(text(search), u"example.internal");
}

TEST(HostInterfaces, TheSystemFolderHoldsOnlyWindowsOwnModules) {
    for (const char16_t* name : {u"C:\\Windows\\System32\\inetmib1.dll", u"C:\\Windows\\System32\\snmpapi.dll",
                                 u"C:\\Windows\\System32\\iphlpapi.dll", u"C:\\Windows\\System32\\Ws2_32.dll"}) {
        HMODULE m = LoadLibraryW(reinterpret_cast<const WCHAR*>(name));
        EXPECT_NE(m, nullptr);
        if (m) FreeLibrary(m);
    }
    // A suite module beside them is not reached through the system folder.
    EXPECT_EQ(LoadLibraryW(WTEXT("C:\\Windows\\System32\\netcomm.dll")), nullptr);
    EXPECT_EQ(LoadLibraryW(WTEXT("C:\\Windows\\System32\\setupcore.dll")), nullptr);
}

TEST(AddressFormats, CIPFormatConvertsBothWays) {
    CIPFormat fromBytes;
    const BYTE reply[] = {0x99, 0xC0, 0xA8, 0x00, 0x01};
    EXPECT_EQ(fromBytes.FormatSNMPResponse(reply, 1), 0xC0A80001u);
    EXPECT_STREQ(static_cast<char*>(fromBytes), "192.168.0.1");
    const struct {
        const char* text;
        unsigned value;
    } cases[] = {{"192.168.0.1", 0xC0A80001u}, {"255.255.255.255", 0xFFFFFFFFu}, {"", 0}, {"1.2.3", 0}, {"300.1.1.1", 0}};
    for (const auto& c : cases) EXPECT_EQ(unsigned(CIPFormat(c.text)), c.value) << c.text;
    CIPFormat number(0x0A000001u);
    EXPECT_STREQ(static_cast<char*>(number), "10.0.0.1");
}

TEST(AddressFormats, BroadcastFromTextNeedsTwoIPv4Texts) {
    ASSERT_TRUE(plat::net::registerSimulatedName("printer.example", "192.0.2.10"));
    const struct {
        const char* address;
        const char* mask;
        const char* broadcast;
    } cases[] = {{"192.168.1.20", "255.255.255.0", "192.168.1.255"},
                 {"192.168.1.20", "", ""},
                 {"", "255.255.255.0", ""},
                 {"10.1.2.3", "255.0.0.0", "10.255.255.255"},
                 {"192.168.7.3", "255.255.254.0", "192.168.7.255"},
                 {"printer.example", "255.255.255.0", "192.0.2.255"},
                 {"nowhere.example", "255.255.255.0", ""}};
    CHostAddress host;
    for (const auto& c : cases) EXPECT_EQ(host.BroadcastFromText(c.address, c.mask), c.broadcast) << c.address;
    EXPECT_EQ(HostOrderAddress(host.IPv4FromText("printer.example")), 0xC000020Au);
    EXPECT_EQ(host.IPv4FromText(""), 0u);
    CHostAddress named("printer.example");
    EXPECT_TRUE(named.IsResolved());
    EXPECT_STREQ(named.GetNumericText(), "192.0.2.10");
    named.SetHost("nowhere.example");
    EXPECT_FALSE(named.IsResolved());
    EXPECT_STREQ(named.GetNumericText(), "");
}

}  // namespace
