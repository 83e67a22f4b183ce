// The USB hub driver over the simulated tree: controllers and their root hubs' names, hubs'
// ports, a hub's name on a port and string descriptors cut to the buffer and the request.
#include <gtest/gtest.h>
#include <windows.h>
#include <usbioctl.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/plat_usb.h"

namespace {

class UsbTree : public ::testing::Test {
protected:
    void SetUp() override { plat::usb::reset(); }
    void TearDown() override { plat::usb::reset(); }

    static HANDLE Open(const std::u16string& name) {
        return CreateFileW((u"\\\\.\\" + name).c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    }
    // A control code's answer: its bytes, or none with the error kept.
    static std::vector<BYTE> Ask(HANDLE device, DWORD code, const void* in, DWORD inSize, DWORD outSize,
                                 DWORD* error = nullptr) {
        std::vector<BYTE> out(outSize);
        DWORD done = 0;
        const BOOL ok = DeviceIoControl(device, code, const_cast<void*>(in), inSize, out.data(), outSize, &done, nullptr);
        if (error) *error = ok ? ERROR_SUCCESS : GetLastError();
        out.resize(ok ? done : 0);
        return out;
    }
    static std::u16string RootHubName(int n) {
        const std::u16string name = u"HCD" + std::u16string(1, char16_t(u'0' + n));
        HANDLE controller = Open(name);
        EXPECT_NE(controller, INVALID_HANDLE_VALUE);
        // First the size, then the name.
        std::vector<BYTE> first = Ask(controller, IOCTL_USB_GET_ROOT_HUB_NAME, nullptr, 0, sizeof(USB_ROOT_HUB_NAME));
        EXPECT_EQ(first.size(), sizeof(USB_ROOT_HUB_NAME));
        ULONG whole = 0;
        std::memcpy(&whole, first.data(), sizeof whole);
        std::vector<BYTE> answer = Ask(controller, IOCTL_USB_GET_ROOT_HUB_NAME, nullptr, 0, whole);
        CloseHandle(controller);
        EXPECT_EQ(answer.size(), whole);
        return std::u16string(reinterpret_cast<const char16_t*>(answer.data() + sizeof(ULONG)));
    }
    static USB_NODE_CONNECTION_INFORMATION Connection(HANDLE hub, ULONG port, DWORD* error = nullptr) {
        USB_NODE_CONNECTION_INFORMATION info{};
        info.ConnectionIndex = port;
        std::vector<BYTE> answer =
            Ask(hub, IOCTL_USB_GET_NODE_CONNECTION_INFORMATION, &info, sizeof info, 365, error);
        if (answer.size() >= sizeof info) std::memcpy(&info, answer.data(), sizeof info);
        return info;
    }
};

plat::usb::Device printer() {
    plat::usb::Device d;
    d.vendor = 0x1234;
    d.product = 0xABCD;
    d.productText = u"Test Printer";
    d.serial = u"SN 01";
    return d;
}

TEST_F(UsbTree, ControllersAnswerTheirRootHubsWhichListTheirPorts) {
    EXPECT_EQ(Open(u"HCD0"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(plat::usb::addController(0, 4));
    ASSERT_TRUE(plat::usb::addController(3, 2));
    EXPECT_FALSE(plat::usb::addController(3, 2));
    EXPECT_FALSE(plat::usb::addController(8, 2));
    EXPECT_EQ(Open(u"HCD1"), INVALID_HANDLE_VALUE);
    const std::u16string root = RootHubName(3);
    EXPECT_EQ(root, u"USB#ROOT_HUB#3#{f18a0e88-c30c-11d0-8815-00a0c906bed8}");
    HANDLE hub = Open(root);
    ASSERT_NE(hub, INVALID_HANDLE_VALUE);
    std::vector<BYTE> node = Ask(hub, IOCTL_USB_GET_NODE_INFORMATION, nullptr, 0, 76);
    ASSERT_EQ(node.size(), 76u);
    EXPECT_EQ(reinterpret_cast<const USB_NODE_INFORMATION*>(node.data())->u.HubInformation.HubDescriptor.bNumberOfPorts,
              2);
    DWORD error = 0;
    for (ULONG port : {0u, 3u}) {
        Connection(hub, port, &error);
        EXPECT_EQ(error, DWORD(ERROR_INVALID_PARAMETER)) << port;
    }
    EXPECT_EQ(int(Connection(hub, 1).ConnectionStatus), NoDeviceConnected);
    CloseHandle(hub);
    for (const char16_t* none : {u"USB#ROOT_HUB#5#{f18a0e88-c30c-11d0-8815-00a0c906bed8}", u"USB#HUB#3&1#{x}",
                                 u"USB#HUB#3&1#{f18a0e88-c30c-11d0-8815-00a0c906bed8}"})
        EXPECT_EQ(Open(none), INVALID_HANDLE_VALUE);
}

TEST_F(UsbTree, DevicesOnHubsAnswerTheirDescriptorsAndHubsTheirNames) {
    ASSERT_TRUE(plat::usb::addController(0, 2));
    plat::usb::Device hubDevice;
    hubDevice.hub = true;
    hubDevice.ports = 4;
    ASSERT_TRUE(plat::usb::attach({0, {}}, 2, hubDevice));
    ASSERT_TRUE(plat::usb::attach({0, {2}}, 4, printer()));
    EXPECT_FALSE(plat::usb::attach({0, {2}}, 4, printer()));  // taken
    EXPECT_FALSE(plat::usb::attach({0, {2}}, 5, printer()));  // past its ports
    EXPECT_FALSE(plat::usb::attach({0, {1}}, 1, printer()));  // no hub there

    HANDLE root = Open(RootHubName(0));
    ASSERT_NE(root, INVALID_HANDLE_VALUE);
    const USB_NODE_CONNECTION_INFORMATION onTwo = Connection(root, 2);
    EXPECT_EQ(int(onTwo.ConnectionStatus), DeviceConnected);
    EXPECT_TRUE(onTwo.DeviceIsHub);
    USB_NODE_CONNECTION_NAME asked{2, 0, {0}};
    std::vector<BYTE> named = Ask(root, IOCTL_USB_GET_NODE_CONNECTION_NAME, &asked, sizeof asked, 265);
    ASSERT_GT(named.size(), 8u);
    const std::u16string hubName(reinterpret_cast<const char16_t*>(named.data() + 8));
    EXPECT_EQ(hubName, u"USB#HUB#0&2#{f18a0e88-c30c-11d0-8815-00a0c906bed8}");
    CloseHandle(root);

    HANDLE hub = Open(hubName);
    ASSERT_NE(hub, INVALID_HANDLE_VALUE);
    const USB_NODE_CONNECTION_INFORMATION onFour = Connection(hub, 4);
    EXPECT_EQ(int(onFour.ConnectionStatus), DeviceConnected);
    EXPECT_FALSE(onFour.DeviceIsHub);
    EXPECT_EQ(int(onFour.DeviceDescriptor.idVendor), 0x1234);
    EXPECT_EQ(int(onFour.DeviceDescriptor.idProduct), 0xABCD);
    EXPECT_EQ(onFour.DeviceDescriptor.iManufacturer, 0);
    EXPECT_EQ(onFour.DeviceDescriptor.iSerialNumber, 3);

    // A string descriptor: cut to the request's length, then to the caller's buffer.
    struct Case {
        UCHAR index;
        USHORT length;
        DWORD outSize;
        std::u16string text;
        DWORD error;
    } cases[] = {
        {3, 131, 143, u"SN 01", ERROR_SUCCESS},    {2, 131, 143, u"Test Printer", ERROR_SUCCESS},
        {2, 6, 143, u"Te", ERROR_SUCCESS},         {2, 131, 12 + 2 + 4 * 2, u"Test", ERROR_SUCCESS},
        {1, 131, 143, u"", ERROR_GEN_FAILURE},     {7, 131, 143, u"", ERROR_GEN_FAILURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.index));
        USB_DESCRIPTOR_REQUEST request{};
        request.ConnectionIndex = 4;
        request.SetupPacket.wValue = USHORT(0x0300 | c.index);
        request.SetupPacket.wIndex = 9;
        request.SetupPacket.wLength = c.length;
        DWORD error = 0;
        std::vector<BYTE> answer = Ask(hub, IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION, &request, sizeof request,
                                       c.outSize, &error);
        EXPECT_EQ(error, c.error);
        if (c.error != ERROR_SUCCESS) continue;
        ASSERT_GE(answer.size(), 14u);
        EXPECT_EQ(answer[12], 2 + 2 * std::u16string(c.index == 3 ? u"SN 01" : u"Test Printer").size());
        EXPECT_EQ(answer[13], USB_STRING_DESCRIPTOR_TYPE);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(answer.data() + 14), (answer.size() - 14) / 2),
                  c.text);
    }
    plat::usb::failConnectionInformation(true);
    DWORD error = 0;
    Connection(hub, 4, &error);
    EXPECT_EQ(error, DWORD(ERROR_GEN_FAILURE));
    CloseHandle(hub);
}

}  // namespace
