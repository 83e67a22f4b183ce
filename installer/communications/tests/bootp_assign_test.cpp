// The address setting against an unconfigured printer on loopback: a listener registered as
// 0.0.0.0:68 captures the BOOTP reply, and snmpd answers SNMP (only) at the address it gives,
// which must take the format-lock set; a printer that already answered keeps its address, an
// unsupported model gets no reply, one that never takes the set is not listed, and a subnet
// without a free address leaves it unconfigured.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "BootpAssigner.h"
#include "loopback_peer.h"
#include "net/host_network.h"
#include "net/simulated_agents.h"
#include "discovery_peer.h"
#include "snmp_tools.h"
#include "test_agent.h"
#include "wide_text.h"

namespace {

using namespace netcomm::test;
using Bytes = std::vector<uint8_t>;
const char* const kLock[] = {"1.3.6.1.4.1.23.2.32.3.2.1.9.36.24", "1.3.6.1.4.1.23.2.32.3.2.1.9.36.40"};
const std::string kDomain = "office.example";

class AgentEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(StartAgent({{kLock[0], "integer", "1"}, {kLock[1], "integer", "1"}}));
    }
    void TearDown() override { StopAgent(); }
};
const auto* const g_agent = ::testing::AddGlobalTestEnvironment(new AgentEnvironment);

void setTcpipParameters() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, WTEXT("System\\CurrentControlSet\\Services\\Tcpip\\Parameters"), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, value] : {std::pair{WTEXT("Domain"), kDomain}, std::pair{WTEXT("NameServer"), std::string("192.168.1.2")}}) {
        WString wide(value.begin(), value.end());
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                                 DWORD((wide.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);
}

void configurePc(const char* address, const char* mask) {
    plat::net::HostNetwork settings;
    settings.interfaces = {{address, mask, plat::net::kIfTypeEthernet, {2, 0, 0, 0, 0, 1}, {}}};
    settings.gateway = "192.168.1.1";
    ASSERT_TRUE(plat::net::setHostNetwork(settings));
    setTcpipParameters();
}

Bytes option(uint8_t code, const std::string& data) {
    Bytes out = {code, uint8_t(data.size())};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// An unconfigured printer's request: option 43 names it, its model and its hardware address.
Bytes request(const std::string& model, const std::string& mac) {
    Bytes out(240, 0);
    out[0] = 1, out[1] = 1, out[2] = 6;
    out[4] = 0xCA, out[5] = 0xFE, out[6] = 0x00, out[7] = 0x01;
    for (int i = 0; i < 6; ++i) out[28 + size_t(i)] = uint8_t(0x20 + i);
    out[236] = 99, out[237] = 130, out[238] = 83, out[239] = 99;
    Bytes vendor;
    for (const Bytes& o : {option(21, "fresh-printer"), option(17, model), option(22, mac)})
        vendor.insert(vendor.end(), o.begin(), o.end());
    out.push_back(43), out.push_back(uint8_t(vendor.size()));
    out.insert(out.end(), vendor.begin(), vendor.end());
    out.push_back(255);
    return out;
}

void addRequest(CNetworkDiscovery& search, const Bytes& datagram) {
    auto* entry = new NetworkPrinterInfo;
    entry->reply = new BroadCastReply(reinterpret_cast<const char*>(datagram.data()), int(datagram.size()), 0);
    entry->sender.sin_family = AF_INET;
    entry->sender.sin_port = NetOrder16(68);
    search.Record(entry);
}

// The unconfigured printer's side: captures the first BOOTP reply.
class UnconfiguredPrinter {
public:
    UnconfiguredPrinter() {
        EXPECT_TRUE(plat::net::registerSimulatedService("0.0.0.0", 68, peer_.port()));
        thread_ = std::thread([this] {
            while (!stop_ && !peer_.receive(reply_, nullptr, 20)) {
            }
            done_ = true;
        });
    }
    ~UnconfiguredPrinter() {
        stop_ = true;
        thread_.join();
    }
    // The reply, once the thread has seen one (or given up).
    std::string reply() {
        stop_ = true;
        while (!done_) std::this_thread::yield();
        return reply_;
    }

private:
    LoopbackPeer peer_;
    std::string reply_;
    std::atomic<bool> stop_{false}, done_{false};
    std::thread thread_;
};

CNetworkDiscovery* newSearch(CListOfPrintersToInstall* supported = nullptr) {
    auto* search = new CNetworkDiscovery;
    EXPECT_TRUE(search->Initialize(supported));
    EXPECT_TRUE(search->LoadHostInterfaces());
    return search;
}

TEST(BootpAssigner, AnUnconfiguredPrinterTakesTheFirstFreeAddress) {
    configurePc("192.168.1.20", "255.255.255.0");
    for (const char* oid : kLock) m714e::test::snmpTool("snmpset", AgentPort(), "private", std::string(oid) + " i 1");
    ASSERT_EQ(ToolGet("public", kLock[0]), "1");
    // The printer's SNMP at the first candidate, as it will answer once it has taken the
    // address: only UDP 161 is registered, so the probe of TCP 80 finds the address free.
    ASSERT_TRUE(plat::net::registerSimulatedService("192.168.1.218", 161, AgentPort()));
    // Slow enough that snmpd answers within the format-lock's 1.5 s of the platform clock.
    RunningManualClock clock(5);
    UnconfiguredPrinter printer;
    std::unique_ptr<CNetworkDiscovery> search(newSearch());
    addRequest(*search, request("M714e", "00:11:22:33:44:66"));
    CBootpAssigner assigner(*search);
    EXPECT_EQ(assigner.Run(), 1);

    const std::string reply = printer.reply();
    ASSERT_EQ(reply.size(), 240u + 6 + 6 + 6 + (2 + kDomain.size()) + 6 + 1);
    EXPECT_EQ(uint8_t(reply.back()), 255);
    EXPECT_EQ(uint8_t(reply[0]), 2);
    EXPECT_EQ(reply.substr(4, 4), std::string("\xCA\xFE\x00\x01", 4)) << "xid";
    EXPECT_EQ(reply.substr(16, 4), std::string("\xC0\xA8\x01\xDA", 4)) << "yiaddr 192.168.1.218";
    EXPECT_EQ(reply.substr(20, 4), std::string("\xC0\xA8\x01\x14", 4)) << "siaddr: the PC";
    const std::string options = reply.substr(240);
    EXPECT_EQ(options.substr(0, 6), std::string("\x01\x04\xFF\xFF\xFF\x00", 6));
    EXPECT_EQ(options.substr(6, 6), std::string("\x03\x04\xC0\xA8\x01\x01", 6));
    EXPECT_EQ(options.substr(12, 6), std::string("\x06\x04\xC0\xA8\x01\x02", 6));
    EXPECT_EQ(options.substr(18, 2 + kDomain.size()), std::string("\x0F\x0E", 2) + kDomain);
    EXPECT_EQ(options.substr(20 + kDomain.size(), 6), std::string("\x1C\x04\xC0\xA8\x01\xFF", 6));

    ASSERT_EQ(search->Replies().GetSize(), 1u);
    const CommunicationsLibrary::Printer* p = search->Replies().GetItem(size_t(0))->printer;
    EXPECT_EQ(Narrow(p->IPAddress), "192.168.1.218");
    EXPECT_EQ(Narrow(p->Port), "192.168.1.218");
    EXPECT_EQ(Narrow(p->Model), "M714e");
    EXPECT_EQ(Narrow(p->Name), "fresh-printer");
    EXPECT_EQ(ToolGet("public", kLock[0]), "0") << "the format-lock set arrived";
    EXPECT_EQ(ToolGet("public", kLock[1]), "0");
}

// The whole exchange with the simulated M714e: its own request, heard on the PC's discovery port,
// its agent answering the format-lock set at the address it took from the reply.
TEST(BootpAssigner, TheUnconfiguredSimulatedM714eTakesTheAddressAndTheFormatLock) {
    configurePc("192.168.1.20", "255.255.255.0");
    const std::string mac = "00:11:22:33:44:6a";
    SimulatedPrinter device("0.0.0.0", mac, "M714e", true);
    const uint16_t agentPort = device.AgentPort();
    ASSERT_NE(agentPort, 0);
    LoopbackPeer pc(plat::net::interfaceLoopback("192.168.1.20"));
    ASSERT_TRUE(plat::net::setInterfacePort("192.168.1.20", 1200, pc.port()));
    ASSERT_TRUE(device.Bootp("192.168.1.20"));
    std::string datagram;
    ASSERT_TRUE(pc.receive(datagram));
    ASSERT_TRUE(plat::net::setInterfacePort("192.168.1.20", 1200, 0));

    // Slow enough that the device's own answers (its new address, the agent's set) come within
    // the installer's waits on a busy machine.
    RunningManualClock clock(2);
    std::unique_ptr<CNetworkDiscovery> search(newSearch());
    addRequest(*search, Bytes(datagram.begin(), datagram.end()));
    EXPECT_EQ(CBootpAssigner(*search).Run(), 1);
    EXPECT_EQ(device.Address(), "192.168.1.218");
    ASSERT_EQ(search->Replies().GetSize(), 1u);
    const CommunicationsLibrary::Printer* p = search->Replies().GetItem(size_t(0))->printer;
    EXPECT_EQ(Narrow(p->IPAddress), "192.168.1.218");
    EXPECT_EQ(Narrow(p->Model), "M714e");
    EXPECT_EQ(Narrow(p->MACAddress), mac);
    for (const char* oid : kLock) {
        const auto got = m714e::test::snmpTool("snmpget", agentPort, "public", oid);
        ASSERT_EQ(got.size(), 1u) << oid;
        EXPECT_EQ(got[0].second, "0") << "the format-lock set arrived: " << oid;
    }
    // Its agent takes no other set.
    EXPECT_TRUE(m714e::test::snmpTool("snmpset", agentPort, "private", "1.3.6.1.2.1.1.5.0 s renamed").empty());
}

TEST(BootpAssigner, KnownUnsupportedSilentAndUnplaceablePrintersGetNoNewAddress) {
    RunningManualClock clock(50);
    {
        // It already answered the search at .40: listed once, with that address, and no reply.
        configurePc("192.168.1.20", "255.255.255.0");
        UnconfiguredPrinter printer;
        std::unique_ptr<CNetworkDiscovery> search(newSearch());
        auto* known = new NetworkPrinterInfo;
        known->printer = new CommunicationsLibrary::Printer;
        CopyFieldA(known->printer->IPAddress, "192.168.1.40");
        CopyFieldA(known->printer->MACAddress, "00:11:22:33:44:77");
        known->sender.sin_addr.s_addr = NetOrderAddress(0xC0A80128);
        known->sender.sin_port = NetOrder16(1200);
        search->Record(known);
        addRequest(*search, request("M714e", "00:11:22:33:44:77"));
        EXPECT_EQ(CBootpAssigner(*search).Run(), 1);
        EXPECT_EQ(printer.reply(), "");
        ASSERT_EQ(search->Replies().GetSize(), 1u);
        EXPECT_EQ(Narrow(search->Replies().GetItem(size_t(0))->printer->IPAddress), "192.168.1.40");
        EXPECT_EQ(Narrow(search->Replies().GetItem(size_t(0))->printer->Name), "fresh-printer");
    }
    {
        // A model outside the supported list.
        UnconfiguredPrinter printer;
        CListOfPrintersToInstall supported;
        PrinterToInstall other;
        CopyFieldA(other.Model, "M900x");
        CopyFieldA(other.SysObjectID, "1.3.6.1.4.1.32473.1.900");
        supported.InsertItem(&other);
        std::unique_ptr<CNetworkDiscovery> search(newSearch(&supported));
        addRequest(*search, request("M714e", "00:11:22:33:44:88"));
        EXPECT_EQ(CBootpAssigner(*search).Run(), 0);
        EXPECT_EQ(printer.reply(), "");
        EXPECT_EQ(search->Replies().GetSize(), 0u);
    }
    {
        // It is answered at the free candidate but never takes the format-lock set there: it is
        // not listed at an address it does not answer.
        configurePc("192.168.1.20", "255.255.255.0");
        UnconfiguredPrinter printer;
        std::unique_ptr<CNetworkDiscovery> search(newSearch());
        addRequest(*search, request("M714e", "00:11:22:33:44:aa"));
        EXPECT_EQ(CBootpAssigner(*search).Run(), 1);
        EXPECT_NE(printer.reply(), "");
        EXPECT_EQ(search->Replies().GetSize(), 0u);
    }
    {
        // A /30 whose every candidate answers: the PC itself and three devices.
        configurePc("192.168.1.216", "255.255.255.252");
        for (const char* taken : {"192.168.1.217", "192.168.1.218", "192.168.1.219"}) ASSERT_TRUE(RegisterAgent(taken));
        UnconfiguredPrinter printer;
        std::unique_ptr<CNetworkDiscovery> search(newSearch());
        addRequest(*search, request("M714e", "00:11:22:33:44:99"));
        EXPECT_EQ(CBootpAssigner(*search).Run(), 1);
        EXPECT_EQ(printer.reply(), "");
        EXPECT_EQ(search->Replies().GetSize(), 0u) << "not configured";
    }
}

}  // namespace
