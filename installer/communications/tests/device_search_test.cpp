// The installer's search front end against the simulated M714e program itself, as a person's
// install meets it: the device started with its agent and an address of the PC's subnet, and
// nothing added to what its agent serves. A subnet search and a search of its one address both
// list it identified over SNMP: its model, MAC, mask and gateway from the device's own state.
#include <gtest/gtest.h>

#include <string>

#include "SearchNetworkPrinters.h"
#include "device_model.h"
#include "device_program.h"
#include "loopback_peer.h"
#include "net/host_network.h"

namespace {

using netcomm::test::RunningManualClock;

constexpr char kPc[] = "192.0.2.1", kDevice[] = "192.0.2.10", kMac[] = "02:00:5e:00:02:0a";

std::string text(const WCHAR* w) {
    std::string out;
    for (size_t i = 0; w[i]; ++i) out += char(w[i]);
    return out;
}

// The PC on 192.0.2.1/24 and the device at 192.0.2.10 of that subnet, its agent on a free port.
class DeviceSearch : public ::testing::Test {
protected:
    void SetUp() override {
        plat::net::HostNetwork pc;
        pc.interfaces = {{kPc, "255.255.255.0", plat::net::kIfTypeEthernet, {2, 0, 0, 0, 0, 1}, {}}};
        ASSERT_TRUE(plat::net::setHostNetwork(pc));
        ASSERT_TRUE(device.start(kDevice, kMac));
    }
    void expectTheM714e(const Printer& p) {
        EXPECT_EQ(text(p.IPAddress), kDevice);
        EXPECT_EQ(text(p.Model), m714e::model::kSupportedModelName);
        EXPECT_EQ(text(p.SysObjectID), m714e::model::kSupportedModelOid);
        EXPECT_EQ(text(p.MACAddress), kMac);
        EXPECT_EQ(text(p.SubnetMask), "255.255.255.0");
        EXPECT_EQ(text(p.DefaultGateway), "192.0.2.254");
        EXPECT_EQ(text(p.ConnectionType), "IP");
    }
    netcomm::test::DeviceProgram device;
};

TEST_F(DeviceSearch, TheLocalSubnetAndTheOneAddressListTheDeviceFromItsOwnAgent) {
    RunningManualClock clock(5);
    CListOfPrintersToInstall supported;
    PrinterToInstall ours;
    CopyFieldA(ours.SysObjectID, m714e::model::kSupportedModelOid);
    CopyFieldA(ours.Model, m714e::model::kSupportedModelName);
    supported.InsertItem(&ours);
    CSearchNetworkPrinters front;
    ASSERT_EQ(front.Initialize(&supported), 1);
    CPrinterList local;
    ASSERT_EQ(front.QueryLocalSubnet(&local), 1);
    ASSERT_EQ(local.GetSize(), 1u);
    expectTheM714e(*local.GetItem(0));
    Printer one;
    ASSERT_EQ(front.QueryIP(WTEXT("192.0.2.10"), &one), 1);
    expectTheM714e(one);
    EXPECT_EQ(front.QueryIP(WTEXT("192.0.2.11"), &one), 0) << "no device there";
}

}  // namespace
