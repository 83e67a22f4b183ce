// The USB walk over the platform's simulated tree: host controllers, their root hubs and hubs
// found on the way, and the devices of a supported model with their serial numbers and
// product texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "USBPrinters.h"
#include "usb_identity.h"
#include "win/plat_usb.h"
#include "win/plat_usbprint.h"

namespace {

namespace device = m714e::device;

std::u16string text(const USBText& t) { return std::u16string(reinterpret_cast<const char16_t*>(t.c_str())); }

plat::usb::Device M714e(const char16_t* serial = device::kUsbSerialNumber) {
    plat::usb::Device d = plat::usb::m714eDevice();
    d.serial = serial;
    return d;
}

plat::usb::Device Hub(int ports) {
    plat::usb::Device d;
    d.hub = true;
    d.ports = ports;
    return d;
}

PrinterToInstall Model(const char16_t* vendor = device::kUsbVendorText, const char16_t* product = device::kUsbProductText) {
    PrinterToInstall model{};
    CopyField(model.USBVendor, reinterpret_cast<const WCHAR*>(vendor));
    CopyField(model.USBProductID, reinterpret_cast<const WCHAR*>(product));
    return model;
}

class UsbWalk : public ::testing::Test {
protected:
    void SetUp() override { plat::usb::reset(); }
    void TearDown() override { plat::usb::reset(); }

    // The whole walk, then the model's devices.
    static USBMatch Walk(CUSB& usb, PrinterToInstall& model, int controllers = 1, bool walked = true) {
        EXPECT_EQ(usb.FindHostControllers(), controllers);
        usb.OpenHubs();
        EXPECT_EQ(usb.WalkPorts(), walked);
        USBMatch match;
        match.Model = &model;
        EXPECT_EQ(usb.FindMatchingDevices(&match), match.Count);
        return match;
    }
};

TEST_F(UsbWalk, FindsTheDeviceOnTheFirstControllersRootHub) {
    ASSERT_TRUE(plat::usb::addController(0, 4));
    ASSERT_TRUE(plat::usb::attach({0, {}}, 1, M714e()));
    PrinterToInstall model = Model();
    CUSB_2000 usb;
    const USBMatch match = Walk(usb, model);
    ASSERT_EQ(match.Count, 1);
    ASSERT_EQ(match.Instances.size(), 1u);
    // The serial number's blank is not part of an instance name.
    EXPECT_EQ(text(match.Instances[0]), u"M714E_0001");
    ASSERT_EQ(match.Products.size(), 1u);
    EXPECT_EQ(text(match.Products[0]), device::kUsbProductString);
}

TEST_F(UsbWalk, DevicesOnHubsFoundOnTheWayAreFoundToo) {
    ASSERT_TRUE(plat::usb::addController(0, 2));
    ASSERT_TRUE(plat::usb::addController(5, 2));
    ASSERT_TRUE(plat::usb::attach({0, {}}, 2, Hub(4)));
    ASSERT_TRUE(plat::usb::attach({0, {2}}, 3, Hub(2)));
    ASSERT_TRUE(plat::usb::attach({0, {2, 3}}, 2, M714e(u"SN A")));
    ASSERT_TRUE(plat::usb::attach({5, {}}, 1, M714e(u"SN B")));
    plat::usb::Device other = M714e(u"SN C");
    other.product = 0x714F;  // another model of the maker
    ASSERT_TRUE(plat::usb::attach({0, {2}}, 1, other));
    PrinterToInstall model = Model();
    CUSB_2000 usb;
    const USBMatch match = Walk(usb, model, 2);
    ASSERT_EQ(match.Count, 2);
    std::vector<std::u16string> instances;
    for (const USBText& i : match.Instances) instances.push_back(text(i));
    std::sort(instances.begin(), instances.end());
    EXPECT_EQ(instances, (std::vector<std::u16string>{u"SN_A", u"SN_B"}));
}

TEST_F(UsbWalk, TheIdsAreComparedExactlyOnlyByTheFactorysForm) {
    ASSERT_TRUE(plat::usb::addController(0, 1));
    ASSERT_TRUE(plat::usb::attach({0, {}}, 1, M714e()));
    struct Case {
        const char16_t *vendor, *product;
        int exact, anyCase;
    } cases[] = {
        {u"f714", u"714e", 1, 1}, {u"F714", u"714E", 0, 1}, {u"f714", u"714f", 0, 0}, {u"0714", u"714e", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vendor, c.vendor + 4) + "/" + std::string(c.product, c.product + 4));
        PrinterToInstall model = Model(c.vendor, c.product);
        CUSB_2000 exact;
        EXPECT_EQ(Walk(exact, model).Count, c.exact);
        CUSB anyCase;
        EXPECT_EQ(Walk(anyCase, model).Count, c.anyCase);
    }
}

TEST_F(UsbWalk, NothingIsFoundWithoutControllersOrWhenAPortCannotBeAsked) {
    PrinterToInstall model = Model();
    {
        CUSB_2000 usb;
        EXPECT_EQ(Walk(usb, model, 0).Count, 0);
    }
    ASSERT_TRUE(plat::usb::addController(0, 2));
    ASSERT_TRUE(plat::usb::attach({0, {}}, 1, M714e()));
    plat::usb::failConnectionInformation(true);
    CUSB_2000 usb;
    EXPECT_EQ(usb.FindHostControllers(), 1);
    usb.OpenHubs();
    EXPECT_FALSE(usb.WalkPorts());
}

TEST_F(UsbWalk, ADeviceWithoutAProductTextIsNotCounted) {
    ASSERT_TRUE(plat::usb::addController(0, 2));
    plat::usb::Device silent = M714e();
    silent.productText.clear();
    ASSERT_TRUE(plat::usb::attach({0, {}}, 2, silent));
    PrinterToInstall model = Model();
    CUSB_2000 usb;
    const USBMatch match = Walk(usb, model);
    EXPECT_EQ(match.Count, 0);
    EXPECT_TRUE(match.Products.empty());
}

}  // namespace

namespace {

// Writes a device instance below the registry's USB device keys, with its location when given.
void RecordInstance(const std::u16string& device, const std::u16string& instance, const char16_t* location) {
    const std::u16string path = u"SYSTEM\\CurrentControlSet\\Enum\\USB\\" + device + u"\\" + instance;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (location) {
        ASSERT_EQ(RegSetValueExW(key, u"LocationInformation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location),
                                 DWORD((std::char_traits<char16_t>::length(location) + 1) * sizeof(char16_t))),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);
}

TEST(UsbRegistry, EveryInstanceOfADeviceKeyNamingBothIdsIsTaken) {
    RecordInstance(u"Vid_f714&Pid_714e", u"M714E_0001", device::kUsbProductString);
    RecordInstance(u"Vid_f714&Pid_714e", u"SN_2", nullptr);
    RecordInstance(u"Vid_f714&Pid_714f", u"OTHER", u"Another model");
    RecordInstance(u"ROOT_HUB20", u"4&1&0", u"");
    struct Case {
        const char16_t *vendor, *product;
        bool named;
        std::vector<std::u16string> instances, products;
    } cases[] = {
        {u"f714", u"714e", true, {u"M714E_0001", u"SN_2"}, {device::kUsbProductString, u"NO_VALUE"}},
        // The IDs are compared with regard to case.
        {u"F714", u"714E", false, {}, {}},
        {u"f714", u"7150", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vendor, c.vendor + 4) + "/" + std::string(c.product, c.product + 4));
        PrinterToInstall model = Model(c.vendor, c.product);
        USBMatch match;
        match.Model = &model;
        CUSB_2000 usb;
        EXPECT_EQ(usb.FindMatchingDevicesInRegistry(&match), c.named);
        std::vector<std::u16string> instances, products;
        for (const USBText& i : match.Instances) instances.push_back(text(i));
        for (const USBText& p : match.Products) products.push_back(text(p));
        EXPECT_EQ(instances, c.instances);
        EXPECT_EQ(products, c.products);
        EXPECT_EQ(match.Count, int(c.instances.size()));
    }
}

TEST(UsbRegistry, NoUsbDeviceKeysNameNothing) {
    PrinterToInstall model = Model();
    USBMatch match;
    match.Model = &model;
    CUSB_2000 usb;
    EXPECT_FALSE(usb.FindMatchingDevicesInRegistry(&match));
    EXPECT_EQ(match.Count, 0);
}

}  // namespace

namespace {

// Deletes the Control subkey of every instance below a device key.
void RemovePresence(const std::u16string& deviceKey) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, deviceKey.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    std::vector<std::u16string> instances;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD units = 256;
        if (RegEnumKeyExW(key, i, name, &units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        instances.emplace_back(name, units);
    }
    RegCloseKey(key);
    ASSERT_FALSE(instances.empty());
    for (const std::u16string& instance : instances)
        EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, (deviceKey + u"\\" + instance + u"\\Control").c_str()), ERROR_SUCCESS);
}

class UsbRecords : public UsbWalk {
protected:
    static std::unique_ptr<CPrinterCollection> Records(CUSB& usb, USBMatch& match) {
        usb.BuildPrinterRecords(&match);
        usb.CompleteRecords();
        return std::unique_ptr<CPrinterCollection>(usb.GetPrinters());
    }
};

TEST_F(UsbRecords, TheWalkedDeviceBecomesARecordOfItsSpoolerPort) {
    std::u16string port;
    ASSERT_TRUE(plat::usb::attachM714e(nullptr, &port));
    EXPECT_EQ(port, u"USB001");
    PrinterToInstall model = Model();
    CopyField(model.USBSecondaryName, WTEXT("corvanem714e"));
    CUSB_2000 walked;
    USBMatch byWalk = Walk(walked, model);
    std::unique_ptr<CPrinterCollection> records = Records(walked, byWalk);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->GetSize(), 1u);
    const Printer& p = *records->GetItem(0);
    EXPECT_EQ(text(p.ConnectionType), u"USB");
    EXPECT_EQ(text(p.PortName), u"USB001");
    EXPECT_EQ(text(p.Port), u"USB001");
    for (const WCHAR* field : {p.Name, p.Model, p.Manufacturer}) EXPECT_EQ(text(field), device::kUsbProductString);
    EXPECT_EQ(text(p.MonitorName), u"USB Monitor");
    // The object's own list was handed out.
    EXPECT_EQ(walked.GetPrinters(), nullptr);

    // The registry's way gives the same record.
    CUSB_2000 recorded;
    USBMatch byRegistry;
    byRegistry.Model = &model;
    ASSERT_TRUE(recorded.FindMatchingDevicesInRegistry(&byRegistry));
    std::unique_ptr<CPrinterCollection> same = Records(recorded, byRegistry);
    ASSERT_NE(same, nullptr);
    ASSERT_EQ(same->GetSize(), 1u);
    const Printer& q = *same->GetItem(0);
    for (auto field : {&Printer::ConnectionType, &Printer::PortName, &Printer::Port, &Printer::Name, &Printer::Model,
                       &Printer::Manufacturer, &Printer::MonitorName})
        EXPECT_EQ(text(q.*field), text(p.*field));
}

TEST_F(UsbRecords, TwoDevicesOfOneModelOnDifferentHubsGiveTwoPorts) {
    ASSERT_TRUE(plat::usb::addController(0, 2));
    ASSERT_TRUE(plat::usb::attach({0, {}}, 2, Hub(4)));
    ASSERT_TRUE(plat::usb::attachPrinter({0, {}}, 1, M714e(u"SN A"), plat::usb::kM714ePrintNode));
    ASSERT_TRUE(plat::usb::attachPrinter({0, {2}}, 3, M714e(u"SN B"), plat::usb::kM714ePrintNode));
    PrinterToInstall model = Model();
    CopyField(model.USBSecondaryName, WTEXT("CorvaneM714e"));
    CUSB_2000 usb;
    USBMatch match = Walk(usb, model);
    std::unique_ptr<CPrinterCollection> records = Records(usb, match);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->GetSize(), 2u);
    std::vector<std::u16string> ports{text(records->GetItem(0)->PortName), text(records->GetItem(1)->PortName)};
    std::sort(ports.begin(), ports.end());
    EXPECT_EQ(ports, (std::vector<std::u16string>{u"USB001", u"USB002"}));
}

TEST_F(UsbRecords, ADeviceNotPresentOrOfAnotherNodeGivesNoRecord) {
    struct Case {
        bool present;
        const char16_t* secondary;
    } cases[] = {{false, u"CorvaneM714e"}, {true, u"OtherNode"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present);
        plat::usb::reset();
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Enum");
        ASSERT_TRUE(plat::usb::attachM714e());
        // A device that was unplugged keeps its keys without their Control subkey.
        if (!c.present) RemovePresence(u"SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\CorvaneM714e");
        PrinterToInstall model = Model();
        CopyField(model.USBSecondaryName, reinterpret_cast<const WCHAR*>(c.secondary));
        CUSB_2000 usb;
        USBMatch match = Walk(usb, model);
        EXPECT_EQ(Records(usb, match), nullptr);
    }
}

}  // namespace
