// Printer identification and the beacon destination against snmpd playing one device family
// (chosen by NETCOMM_IDENTIFY_GROUP: the simulated M714e of group D with its own objects alone,
// or a device of group A, C or C without a gateway, E, made of its objects and the family's),
// read back with net-snmp's own tools.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AutoDiscovery.h"
#include "NetworkDiscovery.h"
#include "PrinterInfo.h"
#include "SearchNetworkPrinters.h"
#include "SubNetScan.h"
#include "discovery_peer.h"
#include "loopback_peer.h"
#include "net/host_network.h"
#include "net/simulated_agents.h"
#include "test_agent.h"

namespace {

using namespace netcomm::test;
const std::string M = "1.3.6.1.4.1.32473";
const std::string T = M + ".2";
const std::string kNovell = "1.3.6.1.4.1.23.2.32.3.2.1.10.36.";

std::string text(const WCHAR* w) {
    std::string out;
    for (size_t i = 0; w[i]; ++i) out += char(w[i]);
    return out;
}

ExtraObject octets(const std::string& oid, const std::string& bytes) { return {oid, "octet", Hex(bytes)}; }

class AgentEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::vector<ExtraObject> extra = {octets("1.3.6.1.2.1.2.2.1.6.1", std::string("\x00\x11\x22\x00\x44\x55", 6))};
        std::string id;
#if NETCOMM_IDENTIFY_GROUP == 'A'
        id = M + ".8.62.1.19.4.1.7";
        extra.push_back(octets(T + ".2.1.3.1.2.0", "M714a; older line"));
        extra.push_back(octets(kNovell + "18", std::string("\xFF\xFF\xFF\x00", 4)));
        extra.push_back(octets(kNovell + "1", "older-host"));
        extra.push_back(octets(kNovell + "21", std::string("\xC0\xA8\x01\x80", 4)));
        extra.push_back(octets(kNovell + "49", std::string(4, '\0')));
        extra.push_back({"1.3.6.1.2.1.25.3.2.1.1.6", "integer", "6"});
        extra.push_back({"1.3.6.1.2.1.25.3.2.1.2.6", "objectid", "1.3.6.1.2.1.25.3.1.6"});
#elif NETCOMM_IDENTIFY_GROUP == 'C' || NETCOMM_IDENTIFY_GROUP == 'E'
        // Group E is a device of group C that has no gateway set.
        id = M + ".8.62.1.19.9.9";
        extra.push_back(octets("1.3.6.1.2.1.25.3.2.1.3.1", "M714c"));
        extra.push_back(octets(M + ".8.64.4.2.1.7.2.22440000", "255.255.0.0"));
        extra.push_back(octets(M + ".8.64.4.2.1.7.2.24590000", "c-host"));
        extra.push_back(octets(M + ".8.64.4.2.1.7.2.22420000", NETCOMM_IDENTIFY_GROUP == 'E' ? "" : "10.0.0.1"));
        for (const char* column : {"2", "4"}) extra.push_back({M + ".8.51.10.2.1." + column + ".2.100", "integer", "0"});
        extra.push_back({M + ".8.51.10.2.1.3.2.100", "objectid", "0.0"});
        extra.push_back(octets(M + ".8.51.10.2.1.7.2.100", ""));
        extra.push_back({M + ".8.51.9.2.1.3.2.1", "integer", "0"});
        extra.push_back({M + ".8.51.9.2.1.4.2.1", "integer", "0"});
#else
        // The simulated M714e's own objects, nothing added.
        extra.clear();
#endif
        ASSERT_TRUE(StartAgent(extra, id));
    }
    void TearDown() override { StopAgent(); }
};
const auto* const g_agent = ::testing::AddGlobalTestEnvironment(new AgentEnvironment);

struct IdentifyTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(RegisterAgent()); }
};

TEST(PrinterGroups, TheSysObjectIdChoosesTheFamily) {
    const struct {
        std::string id;
        PrinterGroup group;
    } cases[] = {{T + ".2.1.4.3", kGroupA},          {M + ".8.62.1.19.4.1.7", kGroupA}, {M + ".8.62.1.19.5.1.2", kGroupA},
                 {M + ".8.62.1.19.2.1.9", kGroupA},  {M + ".8.62.1.19.4.3.1", kGroupB}, {M + ".8.62.1.19.6.1.4", kGroupB},
                 {M + ".8.62.1.19.5.3.8", kGroupB},  {M + ".8.62.1.19.9.9", kGroupC},   {M + ".8.62.1.19.4.8.1", kGroupC},
                 {M + ".1.714", kGroupD},            {"1.3.6.1.4.1.9.1.1", kGroupD},      {"", kGroupD}};
    for (const auto& c : cases) EXPECT_EQ(CQuerySNMPPrinterInfo::GroupOf(c.id), c.group) << c.id;
    const struct {
        const char* model;
        const char* cut;
    } models[] = {{"M714e, PCL; x", "M714e"}, {"M714e; PCL, x", "M714e"}, {"M714e", "M714e"}, {",x", ""}, {"", ""}};
    for (const auto& c : models) EXPECT_EQ(CQuerySNMPPrinterInfo::CutModel(c.model), c.cut) << c.model;
}

#if NETCOMM_IDENTIFY_GROUP == 'C' || NETCOMM_IDENTIFY_GROUP == 'E'
// The PC with one interface and the agent registered under a device address of its subnet.
void placePcAndAgent(const char* pc, const char* mask, const char* device) {
    plat::net::HostNetwork settings;
    settings.interfaces = {{pc, mask, plat::net::kIfTypeEthernet, {2, 0, 0, 0, 0, 1}, {}}};
    ASSERT_TRUE(plat::net::setHostNetwork(settings));
    ASSERT_TRUE(RegisterAgent(device));
}

// A search of the PC interface's own subnet with `method`, run.
void runLocalSearch(CNetworkDiscovery& search, int method, CListOfPrintersToInstall* supported = nullptr) {
    search.setSearchMethod(method);
    ASSERT_TRUE(search.Initialize(supported));
    ASSERT_TRUE(search.LoadHostInterfaces());
    SearchInterface* at = search.Interfaces().GetItem(0);
    CopyField(at->TargetAddress, at->Address);
    CopyField(at->TargetMask, at->Mask);
    search.RunSearch();
}

#endif

#if NETCOMM_IDENTIFY_GROUP == 'A'
TEST_F(IdentifyTest, GroupANetworkBytesBecomeDottedText) {
    CQuerySNMPPrinterInfo query;
    CommunicationsLibrary::Printer p;
    ASSERT_TRUE(query.GetIdentification(kDeviceAddress, &p));
    EXPECT_EQ(text(p.SysObjectID), M + ".8.62.1.19.4.1.7");
    EXPECT_EQ(text(p.Model), "M714a");
    EXPECT_EQ(text(p.SubnetMask), "255.255.255.0");
    EXPECT_EQ(text(p.DefaultGateway), "192.168.1.128");
    EXPECT_EQ(text(p.DNSName), "older-host");
    EXPECT_TRUE(query.HasHardDrive(kDeviceAddress, &p));
    EXPECT_EQ(p.HasHardDrive, 1u);
}

TEST_F(IdentifyTest, GroupABeaconDestinationIsTheFourAddressBytes) {
    CSetSNMPPrinterInfo set;
    const BYTE broadcast[4] = {192, 168, 1, 255};
    uint32_t network;
    std::memcpy(&network, broadcast, 4);
    EXPECT_EQ(set.UpdateBroadcastTable(kDeviceAddress, (M + ".8.62.1.19.2.1.1").c_str(), network), 1);
    EXPECT_EQ(ToolGet("public", kNovell + "49", true), "C0 A8 01 FF");
}
#elif NETCOMM_IDENTIFY_GROUP == 'C'
TEST_F(IdentifyTest, GroupCReadsItsTextNetworkObjects) {
    CQuerySNMPPrinterInfo query;
    CommunicationsLibrary::Printer p;
    ASSERT_TRUE(query.GetIdentification(kDeviceAddress, &p));
    EXPECT_EQ(text(p.Model), "M714c");
    EXPECT_EQ(text(p.SubnetMask), "255.255.0.0");
    EXPECT_EQ(text(p.DNSName), "c-host");
    EXPECT_EQ(text(p.DefaultGateway), "10.0.0.1");
}

TEST_F(IdentifyTest, GroupCWritesBeaconRow100) {
    CSetSNMPPrinterInfo set;
    const BYTE broadcast[4] = {192, 168, 1, 255};
    uint32_t network;
    std::memcpy(&network, broadcast, 4);
    ASSERT_EQ(set.UpdateBroadcastTable(kDeviceAddress, (M + ".8.62.1.19.9.9").c_str(), network), 1);
    const auto row = ToolWalk("public", M + ".8.51.10.2.1.7.2");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].first, "." + M + ".8.51.10.2.1.7.2.100");
    EXPECT_EQ(row[0].second, "192.168.1.255");
    EXPECT_EQ(ToolGet("public", M + ".8.51.10.2.1.2.2.100"), "4");
    EXPECT_EQ(ToolGet("public", M + ".8.51.10.2.1.3.2.100"), "." + M + ".8.63.14.1301.61.2");
    EXPECT_EQ(ToolGet("public", M + ".8.51.10.2.1.4.2.100"), "13");
    EXPECT_EQ(ToolGet("public", M + ".8.51.9.2.1.3.2.1"), "100");
    EXPECT_EQ(ToolGet("public", M + ".8.51.9.2.1.4.2.1"), "6");
}

// The SNMP broadcast of a discovery finds the agent on the PC's subnet; identification writes
// the PC's broadcast address into its beacon table only when the printer's own gateway and
// mask (10.0.0.1/16) put it in another subnet, and drops it when its model is not supported.
TEST(DiscoveryIdentification, TheBeaconTableIsWrittenForAnotherSubnetOnly) {
    const struct {
        const char *pc, *mask, *device, *pcBroadcast;
        bool written;
    } cases[] = {{"192.168.1.20", "255.255.255.0", "192.168.1.40", "192.168.1.255", true},
                 {"10.0.5.20", "255.255.0.0", "10.0.7.40", "10.0.255.255", false}};
    for (const auto& c : cases) {
        placePcAndAgent(c.pc, c.mask, c.device);
        RunningManualClock clock(5);
        CNetworkDiscovery search;
        runLocalSearch(search, CNetworkDiscovery::kSnmpBroadcast);
        ASSERT_EQ(search.Replies().GetSize(), 1u) << c.pc;
        EXPECT_EQ(text(search.Replies().GetItem(size_t(0))->printer->SysObjectID), M + ".8.62.1.19.9.9");
        EXPECT_EQ(search.IdentifyReplies(), 1) << c.pc;
        const CommunicationsLibrary::Printer* p = search.Replies().GetItem(size_t(0))->printer;
        EXPECT_EQ(text(p->IPAddress), c.device);
        EXPECT_EQ(text(p->Model), "M714c");
        EXPECT_EQ(text(p->ConnectionType), "IP");
        const std::string row = ToolGet("public", M + ".8.51.10.2.1.7.2.100");
        if (c.written) EXPECT_EQ(row, c.pcBroadcast) << c.pc;
        else EXPECT_NE(row, c.pcBroadcast) << c.pc;
        // The agent answers under one address at a time.
        ASSERT_TRUE(plat::net::unregisterSimulatedAgent(c.device));
    }
}

// Both workers of method 2 fill the one map: the discovery face of one device and the agent
// of another, each of the PC's subnet; a cancel before identification stops at the first entry.
TEST(DiscoveryIdentification, BothWorkersFillOneMapAndACancelStopsTheIdentification) {
    placePcAndAgent("192.168.1.20", "255.255.255.0", "192.168.1.40");
    RunningManualClock clock(5);
    FakeDiscoveryDevice face("192.168.1.9", DiscoveryReply("M714e", "192.168.1.9", "00:11:22:00:00:09"),
                             "192.168.1.20");
    CNetworkDiscovery search;
    runLocalSearch(search, CNetworkDiscovery::kBoth);
    ASSERT_EQ(search.Replies().GetSize(), 2u);
    const CommunicationsLibrary::Printer* byDatagram = search.Replies().GetItem(size_t(0))->printer;
    const CommunicationsLibrary::Printer* bySnmp = search.Replies().GetItem(size_t(1))->printer;
    EXPECT_EQ(text(byDatagram->Model), "M714e");
    EXPECT_EQ(text(bySnmp->SysObjectID), M + ".8.62.1.19.9.9");
    search.Cancel();
    EXPECT_EQ(search.IdentifyReplies(), 2);
    EXPECT_EQ(text(search.Replies().GetItem(size_t(1))->printer->ConnectionType), "") << "not identified";
}

TEST(DiscoveryIdentification, AnUnsupportedModelIsDropped) {
    placePcAndAgent("192.168.1.20", "255.255.255.0", "192.168.1.40");
    RunningManualClock clock(5);
    CListOfPrintersToInstall supported;
    PrinterToInstall other;
    CopyFieldA(other.SysObjectID, (M + ".1.714").c_str());
    CopyFieldA(other.Model, "M714e");
    supported.InsertItem(&other);
    CNetworkDiscovery search;
    runLocalSearch(search, CNetworkDiscovery::kSnmpBroadcast, &supported);
    ASSERT_EQ(search.Replies().GetSize(), 1u);
    EXPECT_EQ(search.IdentifyReplies(), 0);
}
// The front end's queries: one address (kept only for a supported model), a subnet, and a PC
// whose interfaces cannot be loaded.
TEST(AutoDiscovery, OneAddressASubnetAndNoInterfaces) {
    placePcAndAgent("192.168.1.20", "255.255.255.0", "192.168.1.40");
    RunningManualClock clock(5);
    CListOfPrintersToInstall supported, others;
    PrinterToInstall ours, other;
    CopyFieldA(ours.SysObjectID, (M + ".8.62.1.19.9.9").c_str());
    CopyFieldA(other.SysObjectID, (M + ".1.900").c_str());
    CopyFieldA(other.Model, "M900x");
    supported.InsertItem(&ours);
    others.InsertItem(&other);

    CAutoDiscovery owner(&supported, nullptr);
    CPrinterCollection* found = nullptr;
    ASSERT_EQ(owner.QueryIP("192.168.1.40", found), 1);
    ASSERT_NE(found, nullptr);
    std::unique_ptr<CPrinterCollection> one(found);
    EXPECT_EQ(text(one->GetItem(0)->Model), "M714c");
    EXPECT_EQ(text(one->GetItem(0)->IPAddress), "192.168.1.40");
    EXPECT_EQ(text(one->GetItem(0)->ConnectionType), "IP");

    CAutoDiscovery strict(&others, nullptr);
    EXPECT_EQ(strict.QueryIP("192.168.1.40", found), 0) << "an unsupported model";
    EXPECT_EQ(found, nullptr);

    owner.setSearchMethod(CNetworkDiscovery::kSnmpBroadcast);
    ASSERT_EQ(owner.QuerySubnet(nullptr, nullptr, found), 1);
    std::unique_ptr<CPrinterCollection> subnet(found);
    EXPECT_EQ(text(subnet->GetItem(0)->IPAddress), "192.168.1.40");

    ASSERT_TRUE(plat::net::setHostNetwork({}));
    EXPECT_EQ(owner.QuerySubnet(nullptr, nullptr, found), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(owner.QueryIP("192.168.1.40", found), 0);
}

// The supported models of the front-end cases: the agent's family, by its identifier and model.
void supportOurs(CListOfPrintersToInstall& list) {
    PrinterToInstall ours;
    CopyFieldA(ours.SysObjectID, (M + ".8.62.1.19.9.9").c_str());
    CopyFieldA(ours.Model, "M714c");
    list.InsertItem(&ours);
}

// The search front end: a second Initialize keeps the first models, one address is found only
// for a supported model, a named subnet is searched on the interface, and the PC's own subnet.
TEST(SearchFrontEnd, InitializeOnceThenOneAddressAndSubnets) {
    placePcAndAgent("192.168.1.20", "255.255.255.0", "192.168.1.40");
    RunningManualClock clock(5);
    CListOfPrintersToInstall supported, others;
    supportOurs(supported);
    PrinterToInstall other;
    CopyFieldA(other.SysObjectID, (M + ".1.900").c_str());
    CopyFieldA(other.Model, "M900x");
    others.InsertItem(&other);

    CSearchNetworkPrinters front;
    Printer p;
    EXPECT_EQ(front.QueryIP(WTEXT("192.168.1.40"), &p), 0) << "before Initialize";
    front.setSearchMethod(CNetworkDiscovery::kSnmpBroadcast);
    ASSERT_EQ(front.Initialize(&supported), 1);
    EXPECT_EQ(front.Initialize(&others), 0);
    ASSERT_EQ(front.QueryIP(WTEXT("192.168.1.40"), &p), 1) << "the first models still hold";
    EXPECT_EQ(text(p.Model), "M714c");
    EXPECT_EQ(text(p.IPAddress), "192.168.1.40");

    CSearchNetworkPrinters strict;
    ASSERT_EQ(strict.Initialize(&others), 1);
    EXPECT_EQ(strict.QueryIP(WTEXT("192.168.1.40"), &p), 0) << "an unsupported model";

    CPrinterList named, local;
    EXPECT_EQ(front.QuerySubnet(WTEXT("192.168.1.0"), WTEXT("255.255.255.0"), &named), 1);
    ASSERT_EQ(named.GetSize(), 1u);
    EXPECT_EQ(text(named.GetItem(0)->IPAddress), "192.168.1.40");
    EXPECT_EQ(front.QueryLocalSubnet(&local), 1);
    ASSERT_EQ(local.GetSize(), 1u);
    EXPECT_EQ(text(local.GetItem(0)->Model), "M714c");
}

// The beacon listener: with nothing queued a wait of 0 seconds returns at once; a simulated
// device's beacon of a model outside the supported list is skipped and the next one, the
// agent's family, is identified over SNMP.
TEST(SearchFrontEnd, ABeaconOfASupportedModelIsIdentified) {
    placePcAndAgent("192.168.1.20", "255.255.255.0", "192.168.1.40");
    RunningManualClock clock(5);
    CListOfPrintersToInstall supported;
    supportOurs(supported);
    CSearchNetworkPrinters front;
    ASSERT_EQ(front.Initialize(&supported), 1);
    Printer p;
    EXPECT_EQ(front.Beacon()->Listen(0, &p), 0);
    // The simulated devices send their beacons on the test's command.
    SimulatedPrinter other("192.168.1.41", "00:11:22:00:00:41", "M900x");
    SimulatedPrinter ours("192.168.1.40", "00:11:22:00:44:55", "M714c");
    ASSERT_TRUE(other.Beacon("192.168.1.20"));
    ASSERT_TRUE(ours.Beacon("192.168.1.20"));
    ASSERT_EQ(front.Beacon()->Listen(5, &p), 1);
    EXPECT_EQ(text(p.IPAddress), "192.168.1.40");
    EXPECT_EQ(text(p.SysObjectID), M + ".8.62.1.19.9.9");
    EXPECT_EQ(text(p.ConnectionType), "IP");
    EXPECT_EQ(front.Beacon()->Listen(0, &p), 0) << "both beacons were taken";
}

// The beacon table update re-identifies the printer at its stored address, which writes the
// PC's broadcast address into the printer's table: its own mask puts it in another subnet.
TEST(SearchFrontEnd, TheBeaconTableUpdateReidentifiesTheStoredAddress) {
    placePcAndAgent("192.168.2.20", "255.255.255.0", "192.168.2.40");
    RunningManualClock clock(5);
    CBconUpdate update;
    update.SetIPsettingTo(WTEXT("192.168.2.40"));
    EXPECT_EQ(update.BeaconTblUpdate(), 1);
    EXPECT_EQ(ToolGet("public", M + ".8.51.10.2.1.7.2.100"), "192.168.2.255");
}

// A registry key of the test's machine with its string values.
void addKey(const std::u16string& path, const std::vector<std::pair<std::u16string, std::u16string>>& values = {}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, value] : values)
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 DWORD((value.size() + 1) * 2)),
                  ERROR_SUCCESS);
    RegCloseKey(key);
}

const std::u16string kMonitorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\";

// Printer ports as the monitors leave them: the standard TCP/IP monitor's key holds only its
// "Ports" key, whose port keys name an address or a host; another monitor keeps its port keys
// beside a second key, so its one port's key is missing and the address comes from the port's
// name; the USB monitor's and the local ports are no network printers.
void addPorts() {
    addKey(kMonitorsKey + u"Standard TCP/IP Port\\Ports\\IP_10.0.7.40", {{u"IPAddress", u"10.0.7.40"}});
    addKey(kMonitorsKey + u"Standard TCP/IP Port\\Ports\\PRINTER2", {{u"HostName", u"10.0.9.9"}, {u"Protocol", u"1"}});
    addKey(kMonitorsKey + u"Corvane Port\\Ports\\X_10.0.8.41");
    addKey(kMonitorsKey + u"Corvane Port\\Settings");
    addKey(kMonitorsKey + u"USB Monitor\\Ports\\USB001");
}

TEST(SubNetScan, EachPortsAddressFromItsNameOrItsKey) {
    addPorts();
    CSubNetScan scan(nullptr);
    EXPECT_EQ(scan.EnumeratePorts(nullptr), 4) << "Corvane, Local, Standard TCP/IP and USB";
    scan.GetPortIPFromRegistry();
    CPrinterList list;
    ASSERT_EQ(scan.QueryEachIPFromRegistry(&list), 3);
    const struct {
        const char *address, *portName;
    } expected[] = {{"10.0.8.41", ""}, {"10.0.7.40", "IP_10.0.7.40"}, {"10.0.9.9", "PRINTER2"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(text(list.GetItem(i)->IPAddress), expected[i].address) << i;
        EXPECT_EQ(text(list.GetItem(i)->PortName), expected[i].portName) << i;
    }
}

// One printer is kept per remote subnet: a printer in the PC's own subnet and a second one of a
// subnet already kept go; so does one that was never identified (no mask).
TEST(SubNetScan, OnePrinterForEachRemoteSubnet) {
    plat::net::HostNetwork settings;
    settings.interfaces = {{"192.168.5.20", "255.255.0.0", plat::net::kIfTypeEthernet, {2, 0, 0, 0, 0, 1}, {}}};
    ASSERT_TRUE(plat::net::setHostNetwork(settings));
    CPrinterList list;
    for (const auto& [address, mask] : std::vector<std::pair<const char*, const char*>>{
             {"192.168.5.40", "255.255.0.0"}, {"10.0.7.40", "255.255.0.0"}, {"10.0.8.41", "255.255.0.0"},
             {"10.1.0.5", "255.255.255.0"}, {"10.2.0.5", ""}}) {
        Printer p;
        CopyFieldA(p.IPAddress, address);
        CopyFieldA(p.SubnetMask, mask);
        list.AddItem(&p);
    }
    CSubNetScan scan(nullptr);
    EXPECT_EQ(scan.DetermineUniqueBroadcast(&list), 3);
    EXPECT_EQ(scan.FilterOutPrinterObjects(&list), 2);
    EXPECT_EQ(text(list.GetItem(0)->IPAddress), "10.0.7.40");
    EXPECT_EQ(text(list.GetItem(1)->IPAddress), "10.1.0.5");
}

// The whole scan: of the ports' addresses only the agent's answers, so its subnet is the one
// searched: the representative first, then what that search finds.
TEST(SubNetScan, TheRemoteSubnetOfAnIdentifiedPortIsSearched) {
    placePcAndAgent("192.168.5.20", "255.255.0.0", "10.0.7.40");
    addPorts();
    RunningManualClock clock(5);
    CSearchNetworkPrinters front;
    front.setSearchMethod(CNetworkDiscovery::kSnmpBroadcast);
    ASSERT_EQ(front.Initialize(nullptr), 1);
    CPrinterList direct, out;
    const int found = front.QuerySubnet(WTEXT("10.0.7.40"), WTEXT("255.255.0.0"), &direct);
    ASSERT_GE(found, 1);
    CSubNetScan scan(&front);
    EXPECT_EQ(scan.Execute(&out), 1 + found) << "one subnet search";
    ASSERT_GE(out.GetSize(), 1u);
    EXPECT_EQ(text(out.GetItem(0)->IPAddress), "10.0.7.40");
    EXPECT_EQ(text(out.GetItem(0)->Model), "M714c");
    EXPECT_EQ(text(out.GetItem(0)->PortName), "IP_10.0.7.40");
}
#elif NETCOMM_IDENTIFY_GROUP == 'E'
// A printer of the PC's own subnet without a gateway set is not known to reach the PC's
// broadcast: its beacon table gets the PC's broadcast address, read back with snmpwalk.
TEST(DiscoveryIdentification, AnEmptyGatewayGetsTheBeaconTableWritten) {
    placePcAndAgent("192.168.1.20", "255.255.255.0", "192.168.1.40");
    RunningManualClock clock(5);
    CNetworkDiscovery search;
    runLocalSearch(search, CNetworkDiscovery::kSnmpBroadcast);
    ASSERT_EQ(search.Replies().GetSize(), 1u);
    EXPECT_EQ(search.IdentifyReplies(), 1);
    EXPECT_EQ(text(search.Replies().GetItem(size_t(0))->printer->DefaultGateway), "");
    bool written = false;
    for (const auto& [oid, value] : ToolWalk("public", M + ".8.51.10.2.1.7.2"))
        if (oid.ends_with(".8.51.10.2.1.7.2.100")) written = value == "192.168.1.255";
    EXPECT_TRUE(written);
    ASSERT_TRUE(plat::net::unregisterSimulatedAgent("192.168.1.40"));
}
#else
// The M714e as shipped, its network settings not yet given (the device program's own address
// and its agent are the search front end's test): a hard disk as the sixth device.
TEST_F(IdentifyTest, TheSimulatedM714eIsIdentified) {
    CQuerySNMPPrinterInfo query;
    CommunicationsLibrary::Printer p;
    ASSERT_TRUE(query.GetIdentification(kDeviceAddress, &p));
    EXPECT_EQ(text(p.SysObjectID), ToolGet("public", "1.3.6.1.2.1.1.2.0").substr(1));
    EXPECT_EQ(text(p.Name), ToolGet("public", "1.3.6.1.2.1.1.5.0"));
    EXPECT_EQ(text(p.Model), "Corvane M714e");
    EXPECT_EQ(text(p.MACAddress), "00:11:22:33:44:55");
    EXPECT_EQ(text(p.SubnetMask), "255.255.255.0");
    EXPECT_EQ(text(p.DNSName), "");
    EXPECT_EQ(text(p.DefaultGateway), "");
    EXPECT_TRUE(query.HasHardDrive(kDeviceAddress, &p));
    EXPECT_EQ(p.HasHardDrive, 1u);
}

TEST_F(IdentifyTest, AnUnansweringAddressLeavesTheRecordAlone) {
    RunningManualClock clock(100);
    CQuerySNMPPrinterInfo query;
    CommunicationsLibrary::Printer p;
    CopyFieldA(p.Name, "kept");
    EXPECT_FALSE(query.GetIdentification("192.0.2.99", &p));
    EXPECT_EQ(text(p.Name), "kept");
    EXPECT_EQ(query.initialize(), 0);
    query.setCommunityNames("public", "private");
    EXPECT_EQ(query.initialize(), 1);
}
#endif

}  // namespace
