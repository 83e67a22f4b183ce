// The device-node installer on the platform's device tree: a scanner node made from an INF on
// the medium and its driver installed, the scanner record named after it; every present device
// of the hardware id restarted in order, one line each; the name's fallbacks; the restart
// answers; a failed class lookup that still restarts and re-enumerates; id lists of any bytes.
#include <gtest/gtest.h>

#include <windows.h>
#include <setupapi.h>
#include <cfgmgr32.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CommRecords.h"
#include "DeviceInstaller.h"
#include "InstallerContext.h"
#include "test_files.h"
#include "win/plat.h"
#include "win/plat_usbprint.h"

namespace {

constexpr GUID kImage = {0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};
constexpr const char16_t* kInf = u"C:\\Media\\Scan\\scan.inf";
constexpr const char16_t* kRootId = u"ROOT\\M714ESCAN";

std::u16string usbScannerId() {
    const plat::usb::Device d = plat::usb::m714eDevice();
    char text[64];
    std::snprintf(text, sizeof text, "USB\\VID_%04X&PID_%04X&MI_01", d.vendor, d.product);
    return plat::fromUtf8(text);
}

std::string inf(const std::string& ids, bool withClass = true) {
    return std::string("[Version]\r\nSignature=\"$Windows NT$\"\r\n") +
           (withClass ? "Class=Image\r\nClassGUID={6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\r\n" : "") +
           "Provider=Corvane\r\n[Manufacturer]\r\nCorvane=Models,NTamd64\r\n[Models.NTamd64]\r\n"
           "\"Corvane M714e Scanner\"=Scan.Install," + ids + "\r\n[Scan.Install]\r\nCopyFiles=Scan.Files\r\n"
           "[Scan.Files]\r\nscanusd.dll\r\n[DestinationDirs]\r\nDefaultDestDir=11\r\n"
           "[SourceDisksNames]\r\n1=\"Medium\"\r\n[SourceDisksFiles]\r\nscanusd.dll=1\r\n";
}

void putMedium(const std::string& text, const std::u16string& path = kInf) {
    m714e::test::put(plat::hostPath(path), text);
    m714e::test::put(plat::hostPath(path.substr(0, path.rfind(u'\\')) + u"\\scanusd.dll"), "driver bytes");
}

struct Line {
    std::string id, text;
};

// The lines ReportDevice wrote: the id padded to 60 columns, ": " and the text.
std::vector<Line> linesOf(const std::string& out) {
    std::vector<Line> lines;
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        EXPECT_GE(line.size(), 62u) << line;
        if (line.size() < 62) continue;
        EXPECT_EQ(line.substr(60, 2), ": ") << line;
        std::string id = line.substr(0, 60);
        id.erase(id.find_last_not_of(' ') + 1);
        lines.push_back({id, line.substr(62)});
    }
    return lines;
}

std::u16string driverValue(const std::u16string& instance, const char16_t* name) {
    WCHAR driver[128] = {}, value[128] = {};
    DWORD bytes = sizeof driver - 2;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, (u"SYSTEM\\CurrentControlSet\\Enum\\" + instance).c_str(), u"Driver", RRF_RT_REG_SZ,
                     nullptr, driver, &bytes) != ERROR_SUCCESS)
        return u"<no driver>";
    bytes = sizeof value - 2;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, (u"SYSTEM\\CurrentControlSet\\Control\\Class\\" + std::u16string(driver)).c_str(),
                     name, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS)
        return u"<none>";
    return value;
}

class DeviceNodeInstall : public ::testing::Test {
protected:
    void SetUp() override {
        plat::usb::resetPrinters();
        unsetenv("M714E_DEVICE_RESTART");
        context.SelectedScanner = &scanner;
    }
    void TearDown() override {
        plat::usb::resetPrinters();
        unsetenv("M714E_DEVICE_RESTART");
    }
    DeviceInstaller installer(const std::u16string& id, const std::u16string& path = kInf) {
        ids.push_back(id);
        paths.push_back(path);
        DeviceInstaller i;
        i.HardwareId = ids.back().c_str();
        i.InfPath = paths.back().c_str();
        i.Devices = &context;
        return i;
    }
    InstallerContext context;
    CommunicationsLibrary::Printer scanner;
    std::vector<std::u16string> ids, paths;
};

TEST_F(DeviceNodeInstall, EachInstallRestartsEveryDeviceOfTheIdInOrder) {
    putMedium(inf("ROOT\\M714ESCAN"));
    DeviceInstaller first = installer(kRootId);
    testing::internal::CaptureStdout();
    EXPECT_EQ(InstallDeviceFromInf(first), 0);
    DeviceInstaller second = installer(kRootId);
    EXPECT_EQ(InstallDeviceFromInf(second), 0);
    const std::vector<Line> lines = linesOf(testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].id, "ROOT\\IMAGE\\0000");
    EXPECT_EQ(lines[1].id, "ROOT\\IMAGE\\0000");
    EXPECT_EQ(lines[2].id, "ROOT\\IMAGE\\0001");
    for (const Line& l : lines) EXPECT_EQ(l.text, "Restarted");
    EXPECT_EQ(first.RestartNeeded, 0);

    // The record is named after the device; the driver key asks for the port to be found.
    EXPECT_EQ(std::u16string(scanner.Name), u"Corvane M714e Scanner");
    EXPECT_EQ(driverValue(u"ROOT\\IMAGE\\0000", u"CreateFileName"), u"AUTO");
    EXPECT_EQ(m714e::test::slurp(plat::hostPath(u"C:\\Windows\\System32\\scanusd.dll")), "driver bytes");
}

TEST_F(DeviceNodeInstall, RestartAnswersGiveTheResultAndTheFlag) {
    struct Case {
        const char* setting;
        int result, needed;
        const char* text;
    };
    for (const Case& c : {Case{"restart", 1, 1, "Requires reboot"}, Case{"fail", 0, 0, "Restart failed"}}) {
        SCOPED_TRACE(c.setting);
        putMedium(inf("ROOT\\M714ESCAN"));
        setenv("M714E_DEVICE_RESTART", c.setting, 1);
        DeviceInstaller i = installer(kRootId);
        testing::internal::CaptureStdout();
        EXPECT_EQ(InstallDeviceFromInf(i), c.result);
        const std::vector<Line> lines = linesOf(testing::internal::GetCapturedStdout());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().text, c.text);
        EXPECT_EQ(i.RestartNeeded, c.needed);
    }
}

TEST_F(DeviceNodeInstall, AFailedClassLookupStillRestartsAndReenumerates) {
    // The USB scanner is present without a driver, and the store holds one for it.
    ASSERT_TRUE(plat::usb::attachM714e());
    putMedium(inf(plat::toUtf8(usbScannerId())), u"C:\\Media\\Usb\\q47qusbs.inf");
    ASSERT_TRUE(SetupCopyOEMInfW(u"C:\\Media\\Usb\\q47qusbs.inf", nullptr, SPOST_PATH, 0, nullptr, 0, nullptr, nullptr));
    putMedium(inf("ROOT\\M714ESCAN", false));
    DeviceInstaller i = installer(usbScannerId());
    testing::internal::CaptureStdout();
    EXPECT_EQ(InstallDeviceFromInf(i), 0);
    const std::vector<Line> lines = linesOf(testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].id.find("&MI_01\\"), std::string::npos);
    EXPECT_EQ(lines[0].text, "Restarted");
    EXPECT_EQ(driverValue(plat::fromUtf8(lines[0].id), u"MatchingDeviceId"), usbScannerId());
    // No node was made of the INF without a class.
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Enum\\ROOT\\IMAGE\\0000", 0, KEY_READ, &key),
              ERROR_SUCCESS);

    // With no id at all only the re-enumeration has an effect.
    DeviceInstaller none = installer(u"");
    testing::internal::CaptureStdout();
    EXPECT_EQ(RestartMatchingDevices(none), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(DeviceNodeInstall, ADriverThatCannotBeInstalledGivesTwoAndLeavesNoNode) {
    // No model serves the id, and a path too long for Windows is not tried.
    putMedium(inf("ROOT\\OTHER"));
    DeviceInstaller i = installer(kRootId);
    EXPECT_EQ(InstallDeviceFromInf(i), 2);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Enum\\ROOT\\IMAGE\\0000", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(scanner.Name[0], 0);
    DeviceInstaller longPath = installer(kRootId, u"C:\\" + std::u16string(300, u'a') + u".inf");
    EXPECT_EQ(InstallDeviceFromInf(longPath), 2);
}

TEST_F(DeviceNodeInstall, TheNameFallsBackInOrder) {
    struct Case {
        const char* name;
        const char16_t *friendly, *classFriendly, *description, *expected;
    };
    const Case cases[] = {
        {"OwnName", u"Front scanner", u"Class name", u"Description", u"Front scanner"},
        {"ClassKeyName", nullptr, u"Class name", u"Description", u"Class name"},
        {"Description", nullptr, nullptr, u"Description", u"Description"},
        {"Fixed", nullptr, nullptr, nullptr, u"Scanner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HDEVINFO set = SetupDiCreateDeviceInfoList(&kImage, nullptr);
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        ASSERT_TRUE(SetupDiCreateDeviceInfoW(set, u"Image", &kImage, nullptr, nullptr, DICD_GENERATE_ID, &device));
        auto set16 = [&](DWORD property, const char16_t* text) {
            if (!text) return;
            ASSERT_TRUE(SetupDiSetDeviceRegistryPropertyW(set, &device, property, reinterpret_cast<const BYTE*>(text),
                                                          DWORD((std::char_traits<char16_t>::length(text) + 1) * 2)));
        };
        set16(SPDRP_FRIENDLYNAME, c.friendly);
        set16(SPDRP_DEVICEDESC, c.description);
        if (c.classFriendly) {
            const std::u16string driver = u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0042";
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (u"SYSTEM\\CurrentControlSet\\Control\\Class\\" + driver).c_str(), 0,
                                      nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegSetValueExW(key, u"FriendlyName", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.classFriendly),
                           DWORD((std::char_traits<char16_t>::length(c.classFriendly) + 1) * 2));
            RegCloseKey(key);
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Enum\\ROOT\\IMAGE\\0000", 0, nullptr, 0,
                                      KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegSetValueExW(key, u"Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(driver.c_str()), DWORD((driver.size() + 1) * 2));
            RegCloseKey(key);
        }
        EXPECT_EQ(GetDeviceFriendlyName(set, &device), c.expected);
        SetupDiCallClassInstaller(DIF_REMOVE, set, &device);
        SetupDiDestroyDeviceInfoList(set);
    }
}

TEST(DeviceIdLists, BytesOfAnyLengthAreReadToTheirEndAndNoFurther) {
    struct Case {
        const char* name;
        std::u16string data;
        size_t cutBytes;  // bytes taken off the end
        std::vector<std::u16string> expected;
    };
    using S = std::u16string;
    const Case cases[] = {
        {"Empty", S(), 0, {}},
        {"Terminated", S(u"A\0B\0\0", 5), 0, {u"A", u"B"}},
        {"WithoutItsZeros", S(u"ABC", 3), 0, {u"ABC"}},
        {"OddLength", S(u"AB\0C", 4), 1, {u"AB"}},
        {"StopsAtAnEmptyEntry", S(u"A\0\0B\0\0", 6), 0, {u"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceIdList list = DeviceIdListFromBytes(reinterpret_cast<const BYTE*>(c.data.data()),
                                                        c.data.size() * 2 - c.cutBytes);
        ASSERT_EQ(list.Ids.size(), c.expected.size() + 1);
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(std::u16string(list.Ids[i]), c.expected[i]);
        EXPECT_EQ(list.Ids.back(), nullptr);
    }
}

TEST(DeviceIdLists, APropertyIsReadWhateverItsTypeAndSize) {
    HDEVINFO set = SetupDiCreateDeviceInfoList(&kImage, nullptr);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    ASSERT_TRUE(SetupDiCreateDeviceInfoW(set, u"Image", &kImage, nullptr, nullptr, DICD_GENERATE_ID, &device));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Enum\\ROOT\\IMAGE\\0000", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // A list larger than the first buffer is read whole; one of another type that does not fit is none.
    std::u16string big;
    for (int n = 0; n < 600; ++n) big += u"ROOT\\ID" + plat::fromUtf8(std::to_string(n)) + u'\0';
    ASSERT_EQ(RegSetValueExW(key, u"HardwareID", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(big.data()),
                             DWORD(big.size() * 2)),
              ERROR_SUCCESS);
    const std::string binary(9000, 'A');
    ASSERT_EQ(RegSetValueExW(key, u"CompatibleIDs", 0, REG_BINARY, reinterpret_cast<const BYTE*>(binary.data()),
                             DWORD(binary.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
    const DeviceIdList hardware = ReadDeviceIdList(set, &device, SPDRP_HARDWAREID);
    ASSERT_EQ(hardware.Ids.size(), 601u);
    EXPECT_EQ(std::u16string(hardware.Ids[599]), u"ROOT\\ID599");
    EXPECT_TRUE(ReadDeviceIdList(set, &device, SPDRP_COMPATIBLEIDS).Ids.empty());
    EXPECT_TRUE(ReadDeviceIdList(set, &device, SPDRP_FRIENDLYNAME).Ids.empty());
    SetupDiDestroyDeviceInfoList(set);
}

}  // namespace
