// An attached USB printer as the device installation records it, read back through the
// registry, the spooler's ports and SetupAPI's device lists; an unplugged device drops out of
// the present lists, and a refused attach records nothing.
#include <gtest/gtest.h>

#include <windows.h>
#include <setupapi.h>
#include <winspool.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win/plat_usbprint.h"

namespace {

constexpr GUID kImage = {0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};

std::vector<std::u16string> Instances(const char16_t* enumerator, DWORD flags = DIGCF_PRESENT | DIGCF_ALLCLASSES) {
    std::vector<std::u16string> ids;
    HDEVINFO set = SetupDiGetClassDevsW(nullptr, enumerator, nullptr, flags);
    EXPECT_NE(set, INVALID_HANDLE_VALUE);
    if (set == INVALID_HANDLE_VALUE) return ids;
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
        DWORD needed = 0;
        EXPECT_FALSE(SetupDiGetDeviceInstanceIdW(set, &data, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        std::vector<WCHAR> id(needed);
        EXPECT_TRUE(SetupDiGetDeviceInstanceIdW(set, &data, id.data(), needed, nullptr));
        ids.emplace_back(id.data());
    }
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_ITEMS));
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    return ids;
}

std::vector<std::u16string> InterfacePaths() {
    std::vector<std::u16string> paths;
    HDEVINFO set = SetupDiGetClassDevsW(&kImage, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    EXPECT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &kImage, i, &data); ++i) {
        DWORD needed = 0;
        EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &needed, nullptr));
        std::vector<BYTE> buffer(needed);
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
        detail->cbSize = 1;  // not the fixed part's size
        EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &data, detail, needed, nullptr, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_USER_BUFFER));
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &data, detail, needed, nullptr, nullptr));
        paths.emplace_back(detail->DevicePath);
    }
    SetupDiDestroyDeviceInfoList(set);
    return paths;
}

std::u16string PortMonitor(const std::u16string& name) {
    DWORD needed = 0, count = 0;
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &count)) return {};
    const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (name == ports[i].pPortName) return ports[i].pMonitorName;
    return {};
}

plat::usb::Device Hub() {
    plat::usb::Device hub;
    hub.hub = true;
    hub.ports = 2;
    return hub;
}

class RecordedDevices : public ::testing::Test {
protected:
    void SetUp() override { plat::usb::resetPrinters(); }
    void TearDown() override { plat::usb::resetPrinters(); }
};

TEST_F(RecordedDevices, APrinterIsRecordedWithItsFunctionsNodeAndPort) {
    std::u16string first, second;
    ASSERT_TRUE(plat::usb::attachM714e(nullptr, &first));
    ASSERT_TRUE(plat::usb::attach({0, {}}, 2, Hub()));
    ASSERT_TRUE(plat::usb::attachPrinter({0, {2}}, 1, plat::usb::m714eDevice(), plat::usb::kM714ePrintNode, &second));
    EXPECT_EQ(first, u"USB001");
    EXPECT_EQ(second, u"USB002");
    for (const auto& port : {first, second}) EXPECT_EQ(PortMonitor(port), u"USB Monitor");

    const std::vector<std::u16string> nodes = Instances(u"USBPRINT");
    ASSERT_EQ(nodes.size(), 2u);
    for (const std::u16string& node : nodes) EXPECT_TRUE(node.starts_with(u"USBPRINT\\CorvaneM714e\\7&"));
    // Each device, its printer function and its scanner function; one serial number, blanks made '_'.
    const std::vector<std::u16string> usb = Instances(u"USB");
    ASSERT_EQ(usb.size(), 5u);
    EXPECT_EQ(std::count(usb.begin(), usb.end(), u"USB\\Vid_f714&Pid_714e\\M714E_0001"), 1);
    EXPECT_EQ(InterfacePaths().size(), 2u);
    for (const std::u16string& path : InterfacePaths())
        EXPECT_TRUE(path.starts_with(u"\\\\?\\USB#Vid_f714&Pid_714e&MI_01#6&")) << std::string(path.begin(), path.end());

    // Unplugged: the keys stay, without the Control key that says the device is present.
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, (u"SYSTEM\\CurrentControlSet\\Enum\\" + nodes[0] + u"\\Control").c_str()),
              ERROR_SUCCESS);
    EXPECT_EQ(Instances(u"USBPRINT").size(), 1u);
    EXPECT_EQ(Instances(u"USBPRINT", DIGCF_ALLCLASSES).size(), 2u);
}

TEST_F(RecordedDevices, ARefusedAttachRecordsNothing) {
    ASSERT_TRUE(plat::usb::attachM714e());
    // The port is taken, and a hub is no printer.
    EXPECT_FALSE(plat::usb::attachM714e(u"OTHER"));
    EXPECT_FALSE(plat::usb::attachPrinter({0, {}}, 2, Hub(), plat::usb::kM714ePrintNode));
    EXPECT_EQ(Instances(u"USBPRINT").size(), 1u);
    EXPECT_EQ(PortMonitor(u"USB002"), u"");
    EXPECT_EQ(plat::usb::statusChannel(u"USB002"), nullptr);
}

TEST_F(RecordedDevices, ListsAreAskedAsSetupApiAsksThem) {
    // An enumerator's devices only with all classes; interfaces only of a class.
    EXPECT_EQ(SetupDiGetClassDevsW(nullptr, u"USB", nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_DEVICEINTERFACE), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Instances(u"USB").empty());
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(reinterpret_cast<HDEVINFO>(0x1234)));
}

}  // namespace
