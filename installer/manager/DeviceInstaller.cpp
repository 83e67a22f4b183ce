// The device-node installer.
#include "DeviceInstaller.h"

#include <cfgmgr32.h>

#include <cstdio>
#include <cstring>

#include "CommRecords.h"
#include "InstallerContext.h"
#include "MISCText.h"

namespace {

bool sameId(const WCHAR* a, const WCHAR* b) { return _wcsicmp(a, b) == 0; }

bool listHolds(const DeviceIdList& list, const WCHAR* id) {
    for (const WCHAR* entry : list.Ids)
        if (entry && sameId(entry, id)) return true;
    return false;
}

// A text property read into a buffer of 920 bytes; empty when it cannot be read.
WString textProperty(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD property) {
    WCHAR buffer[460] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set, device, property, &type, reinterpret_cast<BYTE*>(buffer),
                                           sizeof buffer - sizeof(WCHAR), nullptr))
        return {};
    buffer[459] = 0;
    return buffer;
}

}  // namespace

DeviceIdList DeviceIdListFromBytes(const BYTE* bytes, size_t size) {
    DeviceIdList list;
    const size_t units = size / sizeof(WCHAR);
    // Two zeros after the data, whether or not it brought its own.
    list.Data.assign(units + 2, 0);
    if (units) std::memcpy(list.Data.data(), bytes, units * sizeof(WCHAR));
    for (size_t at = 0; at < units && list.Data[at];) {
        list.Ids.push_back(list.Data.data() + at);
        while (list.Data[at]) ++at;
        ++at;
    }
    list.Ids.push_back(nullptr);
    return list;
}

DeviceIdList ReadDeviceIdList(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD property) {
    std::vector<BYTE> buffer(8192);
    DWORD type = 0, needed = 0;
    while (!SetupDiGetDeviceRegistryPropertyW(set, device, property, &type, buffer.data(), DWORD(buffer.size()), &needed)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || type != REG_MULTI_SZ || needed + 2 * sizeof(WCHAR) <= buffer.size())
            return {};
        buffer.assign(needed + 2 * sizeof(WCHAR), 0);
    }
    return DeviceIdListFromBytes(buffer.data(), needed < buffer.size() ? needed : buffer.size());
}

void ReportDevice(HDEVINFO, PSP_DEVINFO_DATA device, const WCHAR* text) {
    WCHAR id[MAX_DEVICE_ID_LEN + 1] = {};
    if (!device || CM_Get_Device_ID_ExW(device->DevInst, id, MAX_DEVICE_ID_LEN, 0, nullptr) != CR_SUCCESS)
        MiscText::Copy(id, MAX_DEVICE_ID_LEN + 1, WTEXT("?"));
    id[MAX_DEVICE_ID_LEN] = 0;
    WCHAR line[1024] = {};
    if (text)
        _snwprintf(line, 1023, WTEXT("%-60s: %s\n"), id, text);
    else
        _snwprintf(line, 1023, WTEXT("%s\n"), id);
    char bytes[4096] = {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, line, -1, bytes, sizeof bytes, nullptr, nullptr);
    if (n > 1) std::fwrite(bytes, 1, size_t(n - 1), stdout);
    std::fflush(stdout);
}

WString GetDeviceFriendlyName(HDEVINFO set, PSP_DEVINFO_DATA device) {
    WString name = textProperty(set, device, SPDRP_FRIENDLYNAME);
    if (!name.empty()) return name;
    const WString driver = textProperty(set, device, SPDRP_DRIVER);
    if (!driver.empty()) {
        WCHAR path[512] = {};
        HKEY key = nullptr;
        if (_snwprintf(path, 511, WTEXT("SYSTEM\\CurrentControlSet\\Control\\Class\\%s"), driver.c_str()) > 0 &&
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            WCHAR value[260] = {};
            DWORD bytes = sizeof value - sizeof(WCHAR), type = 0;
            const LSTATUS rc = RegQueryValueExW(key, WTEXT("FriendlyName"), nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
            RegCloseKey(key);
            value[259] = 0;
            if (rc == ERROR_SUCCESS && type == REG_SZ && value[0]) return value;
        }
    }
    name = textProperty(set, device, SPDRP_DEVICEDESC);
    return name.empty() ? WString(WTEXT("Scanner")) : name;
}

int RestartDevice(DeviceInstaller& installer, RestartContext& context, HDEVINFO set, PSP_DEVINFO_DATA device) {
    SP_PROPCHANGE_PARAMS params{};
    params.ClassInstallHeader.cbSize = sizeof(SP_CLASSINSTALL_HEADER);
    params.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
    params.StateChange = context.StateChange;
    if (context.StateChange == DICS_ENABLE) {
        params.Scope = DICS_FLAG_GLOBAL;
        SetupDiSetClassInstallParamsW(set, device, &params.ClassInstallHeader, sizeof params);
        SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set, device);
    }
    params.Scope = DICS_FLAG_CONFIGSPECIFIC;
    params.HwProfile = 0;
    if (!SetupDiSetClassInstallParamsW(set, device, &params.ClassInstallHeader, sizeof params) ||
        !SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set, device)) {
        ReportDevice(set, device, context.RestartFailed);
        return 0;
    }
    SP_DEVINSTALL_PARAMS_W install{};
    install.cbSize = sizeof install;
    if (SetupDiGetDeviceInstallParamsW(set, device, &install) && (install.Flags & (DI_NEEDRESTART | DI_NEEDREBOOT))) {
        ReportDevice(set, device, context.RequiresReboot);
        context.Reboot = 1;
        installer.RestartNeeded = 1;
    } else {
        ReportDevice(set, device, context.Restarted);
    }
    ++context.Count;
    return 0;
}

int ForEachMatchingDevice(DeviceInstaller& installer, RestartContext& context) {
    HDEVINFO set = SetupDiGetClassDevsExW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES, nullptr, nullptr, nullptr);
    if (set == INVALID_HANDLE_VALUE) return 2;
    SP_DEVINFO_LIST_DETAIL_DATA_W detail{};
    detail.cbSize = sizeof detail;
    if (!SetupDiGetDeviceInfoListDetailW(set, &detail)) {
        SetupDiDestroyDeviceInfoList(set);
        return 2;
    }
    const WCHAR* wanted = installer.HardwareId ? installer.HardwareId : WTEXT("");
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        const DeviceIdList hardware = ReadDeviceIdList(set, &device, SPDRP_HARDWAREID);
        const DeviceIdList compatible = ReadDeviceIdList(set, &device, SPDRP_COMPATIBLEIDS);
        if (*wanted && (listHolds(hardware, wanted) || listHolds(compatible, wanted)))
            RestartDevice(installer, context, set, &device);
    }
    SetupDiDestroyDeviceInfoList(set);
    return 0;
}

int RestartMatchingDevices(DeviceInstaller& installer) {
    RestartContext context;
    const int walk = ForEachMatchingDevice(installer, context);
    const int result = walk == 0 && context.Count != 0 && context.Reboot ? 1 : walk;
    DEVINST root = 0;
    if (CM_Locate_DevNode_ExW(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL, nullptr) == CR_SUCCESS)
        CM_Reenumerate_DevNode_Ex(root, 0, nullptr);
    return result;
}

int InstallDeviceFromInf(DeviceInstaller& installer) {
    WCHAR infPath[MAX_PATH] = {};
    const DWORD length = GetFullPathNameW(installer.InfPath ? installer.InfPath : WTEXT(""), MAX_PATH, infPath, nullptr);
    if (length == 0 || length >= MAX_PATH) return 2;
    // A one-entry id list: the id (cut to 256 characters) and a second zero.
    WCHAR ids[258] = {};
    MiscText::Copy(ids, 257, installer.HardwareId ? installer.HardwareId : WTEXT(""));
    const size_t idUnits = MiscText::Length(ids);

    WCHAR remembered[MAX_PATH] = {};
    bool folderChanged = false;
    auto finish = [&]() {
        const int result = RestartMatchingDevices(installer);
        if (folderChanged) SetCurrentDirectoryW(remembered);
        return result;
    };

    GUID classGuid{};
    WCHAR className[32] = {};
    if (!SetupDiGetINFClassW(infPath, &classGuid, className, 32, nullptr)) return finish();
    SetupCopyOEMInfW(infPath, nullptr, SPOST_PATH, 0, nullptr, 0, nullptr, nullptr);

    HDEVINFO set = SetupDiCreateDeviceInfoList(&classGuid, nullptr);
    if (set == INVALID_HANDLE_VALUE) return finish();
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!SetupDiCreateDeviceInfoW(set, className, &classGuid, nullptr, nullptr, DICD_GENERATE_ID, &device) ||
        !SetupDiSetDeviceRegistryPropertyW(set, &device, SPDRP_HARDWAREID, reinterpret_cast<const BYTE*>(ids),
                                           DWORD((idUnits + 2) * sizeof(WCHAR))) ||
        !SetupDiCallClassInstaller(DIF_REGISTERDEVICE, set, &device)) {
        SetupDiDestroyDeviceInfoList(set);
        return finish();
    }
    if (!SetupDiBuildDriverInfoList(set, &device, SPDIT_COMPATDRIVER) || !SetupDiSelectBestCompatDrv(set, &device) ||
        !SetupDiCallClassInstaller(DIF_INSTALLDEVICEFILES, set, &device)) {
        SetupDiCallClassInstaller(DIF_REMOVE, set, &device);
        SetupDiDestroyDeviceInfoList(set);
        return 2;
    }
    folderChanged = GetCurrentDirectoryW(MAX_PATH, remembered) > 0;
    WCHAR infFolder[MAX_PATH] = {};
    MiscText::Copy(infFolder, MAX_PATH, infPath);
    for (size_t i = MiscText::Length(infFolder); i > 0; --i)
        if (infFolder[i - 1] == WTEXT('\\')) {
            infFolder[i - 1] = 0;
            break;
        }
    SetCurrentDirectoryW(infFolder);
    if (!SetupDiCallClassInstaller(DIF_INSTALLDEVICE, set, &device)) {
        SetupDiCallClassInstaller(DIF_REMOVE, set, &device);
        SetupDiDestroyDeviceInfoList(set);
        if (folderChanged) SetCurrentDirectoryW(remembered);
        return 2;
    }
    if (installer.Devices && installer.Devices->SelectedScanner)
        CopyField(installer.Devices->SelectedScanner->Name, GetDeviceFriendlyName(set, &device).c_str());
    SetupDiCallClassInstaller(DIF_NEWDEVICEWIZARD_FINISHINSTALL, set, &device);
    HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_ALL_ACCESS);
    if (key && key != reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) {
        RegSetValueExW(key, WTEXT("CreateFileName"), 0, REG_SZ, reinterpret_cast<const BYTE*>(WTEXT("AUTO")), 10);
        RegCloseKey(key);
    }
    SetupDiDestroyDeviceInfoList(set);
    return finish();
}
