// The device half of installation as an installer drives it: a root-enumerated node made from
// an INF of the store, registered, given its driver (files copied from where the INF came from,
// driver key with its AddReg values) and removed; nodes that are never registered go with their
// list; properties read with their type and size; a restart answered as the host says; and the
// re-enumeration that gives a present USB scanner without a driver the matching stored INF.
#include <gtest/gtest.h>

#include <windows.h>
#include <setupapi.h>
#include <cfgmgr32.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_files.h"
#include "win/plat.h"
#include "win/plat_usbprint.h"

namespace {

constexpr GUID kImage = {0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};
constexpr const char16_t* kFolder = u"C:\\Media\\Scan";

std::string usbScannerId() {
    const plat::usb::Device d = plat::usb::m714eDevice();
    char text[64];
    std::snprintf(text, sizeof text, "USB\\VID_%04X&PID_%04X&MI_01", d.vendor, d.product);
    return text;
}

// An Image-class INF whose model serves the given ids, one driver file and its AddReg values.
std::string scannerInf(const std::string& ids) {
    return "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Image\r\nClassGUID={6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\r\n"
           "Provider=%Maker%\r\n[Manufacturer]\r\n%Maker%=Models,NTamd64\r\n"
           "[Models]\r\n%Plain%=Plain.Install," + ids + "\r\n"
           "[Models.NTamd64]\r\n%Desc%=Scan.Install," + ids + "\r\n"
           "[Scan.Install.NTamd64]\r\nCopyFiles=Scan.Files\r\nAddReg=Scan.AddReg\r\n"
           "[Scan.Files]\r\nscanusd.dll\r\n[Scan.AddReg]\r\nHKR,,USDClass,,\"{23ADD7A4-F359-4150-8D34-98CE55882700}\"\r\n"
           "HKR,DeviceData,MaxRequestBytes,0x10001,65534\r\n"
           "[DestinationDirs]\r\nDefaultDestDir=11\r\n[SourceDisksNames]\r\n1=%Disk%\r\n[SourceDisksFiles]\r\nscanusd.dll=1\r\n"
           "[Strings]\r\nMaker=\"Corvane\"\r\nDesc=\"Corvane M714e Scanner\"\r\nPlain=\"32-bit model\"\r\nDisk=\"Medium\"\r\n";
}

// The INF and its file on the medium, stored as an installer stores it.
void storeInf(const std::string& ids) {
    m714e::test::put(plat::hostPath(std::u16string(kFolder) + u"\\scan.inf"), scannerInf(ids));
    m714e::test::put(plat::hostPath(std::u16string(kFolder) + u"\\scanusd.dll"), "driver bytes");
    const std::u16string inf = std::u16string(kFolder) + u"\\scan.inf";
    ASSERT_TRUE(SetupCopyOEMInfW(inf.c_str(), nullptr, SPOST_PATH, 0, nullptr, 0, nullptr, nullptr));
}

std::u16string textOf(HKEY key, const char16_t* sub, const char16_t* name) {
    WCHAR buffer[256] = {};
    DWORD bytes = sizeof buffer - 2;
    if (RegGetValueW(key, sub, name, RRF_RT_REG_SZ, nullptr, buffer, &bytes) != ERROR_SUCCESS) return u"<none>";
    return buffer;
}

bool enumKeyExists(const std::u16string& id) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (u"SYSTEM\\CurrentControlSet\\Enum\\" + id).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::u16string instanceId(HDEVINFO set, SP_DEVINFO_DATA& data) {
    WCHAR id[MAX_DEVICE_ID_LEN] = {};
    EXPECT_TRUE(SetupDiGetDeviceInstanceIdW(set, &data, id, MAX_DEVICE_ID_LEN, nullptr));
    return id;
}

// A new registered root node of the Image class with the hardware id given.
bool makeNode(HDEVINFO set, SP_DEVINFO_DATA& data, const std::u16string& hardwareId) {
    data = {};
    data.cbSize = sizeof data;
    if (!SetupDiCreateDeviceInfoW(set, u"Image", &kImage, nullptr, nullptr, DICD_GENERATE_ID, &data)) return false;
    std::u16string ids = hardwareId + u'\0' + u'\0';
    return SetupDiSetDeviceRegistryPropertyW(set, &data, SPDRP_HARDWAREID, reinterpret_cast<const BYTE*>(ids.data()),
                                             DWORD(ids.size() * sizeof(WCHAR))) &&
           SetupDiCallClassInstaller(DIF_REGISTERDEVICE, set, &data);
}

class DeviceNodes : public ::testing::Test {
protected:
    void SetUp() override {
        plat::usb::resetPrinters();
        unsetenv("M714E_DEVICE_RESTART");
    }
    void TearDown() override {
        plat::usb::resetPrinters();
        unsetenv("M714E_DEVICE_RESTART");
    }
};

TEST_F(DeviceNodes, ARootNodeTakesItsDriverFromTheStoredInf) {
    storeInf("ROOT\\M714ESCAN");
    HDEVINFO set = SetupDiCreateDeviceInfoList(&kImage, nullptr);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVINFO_LIST_DETAIL_DATA_W detail{};
    detail.cbSize = sizeof detail;
    ASSERT_TRUE(SetupDiGetDeviceInfoListDetailW(set, &detail));
    EXPECT_TRUE(IsEqualGUID(detail.ClassGuid, kImage));
    SP_DEVINFO_DATA first{}, second{};
    ASSERT_TRUE(makeNode(set, first, u"ROOT\\M714ESCAN"));
    ASSERT_TRUE(makeNode(set, second, u"ROOT\\OTHER"));
    EXPECT_EQ(instanceId(set, first), u"ROOT\\IMAGE\\0000");
    EXPECT_EQ(instanceId(set, second), u"ROOT\\IMAGE\\0001");

    // Only the INF's machine model serves it; a node no INF serves gets no driver.
    ASSERT_TRUE(SetupDiBuildDriverInfoList(set, &first, SPDIT_COMPATDRIVER));
    ASSERT_TRUE(SetupDiSelectBestCompatDrv(set, &first));
    ASSERT_TRUE(SetupDiBuildDriverInfoList(set, &second, SPDIT_COMPATDRIVER));
    EXPECT_FALSE(SetupDiSelectBestCompatDrv(set, &second));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_COMPAT_DRIVERS));
    EXPECT_FALSE(SetupDiCallClassInstaller(DIF_INSTALLDEVICEFILES, set, &second));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_DRIVER_SELECTED));
    EXPECT_EQ(reinterpret_cast<HANDLE>(SetupDiOpenDevRegKey(set, &first, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ)),
              INVALID_HANDLE_VALUE);

    ASSERT_TRUE(SetupDiCallClassInstaller(DIF_INSTALLDEVICEFILES, set, &first));
    EXPECT_EQ(m714e::test::slurp(plat::hostPath(u"C:\\Windows\\System32\\scanusd.dll")), "driver bytes");
    ASSERT_TRUE(SetupDiCallClassInstaller(DIF_INSTALLDEVICE, set, &first));
    EXPECT_TRUE(SetupDiCallClassInstaller(DIF_NEWDEVICEWIZARD_FINISHINSTALL, set, &first));

    HKEY driver = SetupDiOpenDevRegKey(set, &first, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_ALL_ACCESS);
    ASSERT_NE(reinterpret_cast<HANDLE>(driver), INVALID_HANDLE_VALUE);
    EXPECT_EQ(textOf(driver, nullptr, u"InfSection"), u"Scan.Install");
    EXPECT_EQ(textOf(driver, nullptr, u"InfPath"), u"oem0.inf");
    EXPECT_EQ(textOf(driver, nullptr, u"MatchingDeviceId"), u"ROOT\\M714ESCAN");
    EXPECT_EQ(textOf(driver, nullptr, u"DriverDesc"), u"Corvane M714e Scanner");
    EXPECT_EQ(textOf(driver, nullptr, u"USDClass"), u"{23ADD7A4-F359-4150-8D34-98CE55882700}");
    EXPECT_EQ(textOf(driver, nullptr, u"SubClass"), u"StillImage");
    DWORD number = 0, bytes = sizeof number;
    EXPECT_EQ(RegGetValueW(driver, u"DeviceData", u"MaxRequestBytes", RRF_RT_REG_DWORD, nullptr, &number, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(number, 65534u);
    RegCloseKey(driver);

    WCHAR text[128] = {};
    DWORD type = 0;
    ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &first, SPDRP_DRIVER, &type, reinterpret_cast<BYTE*>(text),
                                                  sizeof text, nullptr));
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(std::u16string(text), u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000");
    ASSERT_TRUE(SetupDiDestroyDeviceInfoList(set));

    // The registered nodes stay and are present to every list of all classes.
    HDEVINFO all = SetupDiGetClassDevsExW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES, nullptr, nullptr,
                                          nullptr);
    ASSERT_NE(all, INVALID_HANDLE_VALUE);
    std::vector<std::u16string> ids;
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(all, i, &data); ++i) ids.push_back(instanceId(all, data));
    EXPECT_EQ(ids, (std::vector<std::u16string>{u"ROOT\\IMAGE\\0000", u"ROOT\\IMAGE\\0001"}));
    // Removal takes node and driver key.
    ASSERT_TRUE(SetupDiEnumDeviceInfo(all, 0, &data));
    ASSERT_TRUE(SetupDiCallClassInstaller(DIF_REMOVE, all, &data));
    EXPECT_FALSE(enumKeyExists(u"ROOT\\IMAGE\\0000"));
    EXPECT_EQ(textOf(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000",
                     u"InfSection"),
              u"<none>");
    ASSERT_TRUE(SetupDiEnumDeviceInfo(all, 0, &data));
    EXPECT_EQ(instanceId(all, data), u"ROOT\\IMAGE\\0001");
    EXPECT_FALSE(SetupDiEnumDeviceInfo(all, 1, &data));
    SetupDiDestroyDeviceInfoList(all);
}

TEST_F(DeviceNodes, ANodeNeverRegisteredGoesWithItsList) {
    HDEVINFO set = SetupDiCreateDeviceInfoList(&kImage, nullptr);
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    ASSERT_TRUE(SetupDiCreateDeviceInfoW(set, u"Image", &kImage, nullptr, nullptr, DICD_GENERATE_ID, &data));
    EXPECT_TRUE(enumKeyExists(u"ROOT\\IMAGE\\0000"));
    // A node of another class does not join a list of one class; a whole identifier is not made twice.
    constexpr GUID kOther = {0x4D36E979, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
    EXPECT_FALSE(SetupDiCreateDeviceInfoW(set, u"Printer", &kOther, nullptr, nullptr, DICD_GENERATE_ID, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_MISMATCH));
    EXPECT_FALSE(SetupDiCreateDeviceInfoW(set, u"ROOT\\IMAGE\\0000", &kImage, nullptr, nullptr, 0, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DEVINST_ALREADY_EXISTS));
    SetupDiDestroyDeviceInfoList(set);
    EXPECT_FALSE(enumKeyExists(u"ROOT\\IMAGE\\0000"));
}

TEST_F(DeviceNodes, PropertiesAreReadWithTheirTypeAndSize) {
    HDEVINFO set = SetupDiCreateDeviceInfoList(&kImage, nullptr);
    SP_DEVINFO_DATA data{};
    ASSERT_TRUE(makeNode(set, data, u"ROOT\\M714ESCAN"));
    DWORD type = 0, needed = 0;
    BYTE small[4] = {};
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_HARDWAREID, &type, small, sizeof small, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(type, DWORD(REG_MULTI_SZ));
    EXPECT_EQ(needed, DWORD((14 + 2) * sizeof(WCHAR)));
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_FRIENDLYNAME, &type, small, sizeof small, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, 0x7777, &type, small, sizeof small, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_REG_PROPERTY));
    SetupDiCallClassInstaller(DIF_REMOVE, set, &data);
    SetupDiDestroyDeviceInfoList(set);
}

TEST_F(DeviceNodes, ARestartIsAnsweredAsTheHostSays) {
    struct Case {
        const char* setting;
        BOOL result;
        DWORD flags;
    };
    for (const Case& c : {Case{"", TRUE, 0}, Case{"restart", TRUE, DI_NEEDRESTART}, Case{"fail", FALSE, 0}}) {
        SCOPED_TRACE(c.setting);
        setenv("M714E_DEVICE_RESTART", c.setting, 1);
        HDEVINFO set = SetupDiCreateDeviceInfoList(&kImage, nullptr);
        SP_DEVINFO_DATA data{};
        ASSERT_TRUE(makeNode(set, data, u"ROOT\\M714ESCAN"));
        // Without its parameters the class installer is not asked.
        EXPECT_FALSE(SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set, &data));
        SP_PROPCHANGE_PARAMS params{};
        params.ClassInstallHeader = {sizeof(SP_CLASSINSTALL_HEADER), DIF_PROPERTYCHANGE};
        params.StateChange = DICS_PROPCHANGE;
        params.Scope = DICS_FLAG_CONFIGSPECIFIC;
        ASSERT_TRUE(SetupDiSetClassInstallParamsW(set, &data, &params.ClassInstallHeader, sizeof params));
        EXPECT_EQ(SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set, &data), c.result);
        SP_DEVINSTALL_PARAMS_W install{};
        install.cbSize = sizeof install;
        ASSERT_TRUE(SetupDiGetDeviceInstallParamsW(set, &data, &install));
        EXPECT_EQ(install.Flags & (DI_NEEDRESTART | DI_NEEDREBOOT), c.flags);
        ASSERT_TRUE(SetupDiCallClassInstaller(DIF_REMOVE, set, &data));
        SetupDiDestroyDeviceInfoList(set);
    }
}

TEST_F(DeviceNodes, ReenumerationGivesAPresentScannerTheStoredDriver) {
    ASSERT_TRUE(plat::usb::attachM714e());
    storeInf(usbScannerId());
    DEVINST root = 0;
    ASSERT_EQ(CM_Locate_DevNode_ExW(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL, nullptr), CR_SUCCESS);
    WCHAR id[MAX_DEVICE_ID_LEN] = {};
    ASSERT_EQ(CM_Get_Device_ID_ExW(root, id, MAX_DEVICE_ID_LEN, 0, nullptr), CR_SUCCESS);
    EXPECT_EQ(std::u16string(id), u"HTREE\\ROOT\\0");
    EXPECT_EQ(CM_Get_Device_ID_ExW(root, id, 4, 0, nullptr), DWORD(CR_BUFFER_SMALL));
    EXPECT_EQ(CM_Get_Device_ID_ExW(0x7FFFFFFF, id, MAX_DEVICE_ID_LEN, 0, nullptr), DWORD(CR_INVALID_DEVNODE));
    ASSERT_EQ(CM_Reenumerate_DevNode_Ex(root, 0, nullptr), CR_SUCCESS);

    // The scanner function has its driver; the other functions, which no INF serves, have none.
    HDEVINFO set = SetupDiGetClassDevsExW(nullptr, u"USB", nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES, nullptr, nullptr,
                                          nullptr);
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    int withDriver = 0;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
        HKEY key = SetupDiOpenDevRegKey(set, &data, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
        if (reinterpret_cast<HANDLE>(key) == INVALID_HANDLE_VALUE) continue;
        ++withDriver;
        EXPECT_TRUE(instanceId(set, data).find(u"&MI_01\\") != std::u16string::npos);
        EXPECT_EQ(textOf(key, nullptr, u"MatchingDeviceId"), plat::fromUtf8(usbScannerId()));
        RegCloseKey(key);
        // The configuration manager knows the node by the list's handle.
        ASSERT_EQ(CM_Get_Device_ID_ExW(data.DevInst, id, MAX_DEVICE_ID_LEN, 0, nullptr), CR_SUCCESS);
        EXPECT_EQ(std::u16string(id), instanceId(set, data));
    }
    EXPECT_EQ(withDriver, 1);
    SetupDiDestroyDeviceInfoList(set);
}

}  // namespace
