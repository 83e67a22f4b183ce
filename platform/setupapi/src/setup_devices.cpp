// SetupAPI's device information lists over what the device installation recorded: the device
// instances under Enum\<enumerator>, present when their Control subkey is there, and the
// interfaces of a class under Control\DeviceClasses with their device instances.
#include <windows.h>
#include <setupapi.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reg_system.h"
#include "win/plat.h"

namespace {

constexpr const char16_t* kEnum = u"SYSTEM\\CurrentControlSet\\Enum\\";
constexpr const char16_t* kDeviceClasses = u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\";

struct DeviceList : plat::KernelObject {
    std::vector<std::u16string> instances;
    struct Interface {
        std::u16string path, instance;
    };
    std::vector<Interface> interfaces;
    GUID interfaceClass{};
};

std::vector<std::u16string> subkeys(const std::u16string& path) { return plat::reg::subkeyNames(HKEY_LOCAL_MACHINE, path); }

bool present(const std::u16string& instance) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kEnum + instance + u"\\Control").c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::u16string textValue(const std::u16string& path, const char16_t* name) {
    WCHAR buffer[512] = {};
    DWORD bytes = sizeof buffer - sizeof(WCHAR);
    DWORD type = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), name, RRF_RT_REG_SZ, &type, buffer, &bytes) != ERROR_SUCCESS)
        return {};
    return buffer;
}

std::shared_ptr<DeviceList> listOf(HDEVINFO set) {
    auto list = plat::lookupHandleAs<DeviceList>(set);
    if (!list) SetLastError(ERROR_INVALID_HANDLE);
    return list;
}

}  // namespace

extern "C" {

WINBASEAPI HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* ClassGuid, PCWSTR Enumerator, HWND, DWORD Flags) {
    auto list = std::make_shared<DeviceList>();
    const bool onlyPresent = Flags & DIGCF_PRESENT;
    if (Flags & DIGCF_DEVICEINTERFACE) {
        if (!ClassGuid) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        WCHAR text[40];
        StringFromGUID2(*ClassGuid, text, 40);
        const std::u16string classKey = std::u16string(kDeviceClasses) + text;
        for (const std::u16string& name : subkeys(classKey)) {
            if (!name.starts_with(u"##?#")) continue;
            const std::u16string instance = textValue(classKey + u"\\" + name, u"DeviceInstance");
            if (instance.empty() || (onlyPresent && !present(instance))) continue;
            list->interfaces.push_back({u"\\\\?\\" + name.substr(4), instance});
        }
        list->interfaceClass = *ClassGuid;
    } else {
        if (!Enumerator || !*Enumerator || !(Flags & DIGCF_ALLCLASSES)) {
            // Devices of a setup class are not recorded here: only an enumerator's all.
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        const std::u16string enumerator = Enumerator;
        for (const std::u16string& device : subkeys(kEnum + enumerator))
            for (const std::u16string& instance : subkeys(kEnum + enumerator + u"\\" + device)) {
                const std::u16string id = enumerator + u"\\" + device + u"\\" + instance;
                if (!onlyPresent || present(id)) list->instances.push_back(id);
            }
    }
    HDEVINFO set = plat::registerHandle(list);
    SetLastError(ERROR_SUCCESS);
    return set;
}

WINBASEAPI BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    if (!DeviceInfoData || DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (MemberIndex >= list->instances.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    DeviceInfoData->ClassGuid = GUID{};
    DeviceInfoData->DevInst = MemberIndex + 1;
    DeviceInfoData->Reserved = MemberIndex + 1;
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetupDiGetDeviceInstanceIdW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                   PWSTR DeviceInstanceId, DWORD DeviceInstanceIdSize, PDWORD RequiredSize) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    if (!DeviceInfoData || DeviceInfoData->Reserved < 1 || DeviceInfoData->Reserved > list->instances.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string& id = list->instances[DeviceInfoData->Reserved - 1];
    if (RequiredSize) *RequiredSize = DWORD(id.size() + 1);
    if (!DeviceInstanceId || DeviceInstanceIdSize < id.size() + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(DeviceInstanceId, id.c_str(), (id.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA, const GUID* InterfaceClassGuid,
                                                   DWORD MemberIndex, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    if (!InterfaceClassGuid || !DeviceInterfaceData || DeviceInterfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (std::memcmp(InterfaceClassGuid, &list->interfaceClass, sizeof(GUID)) != 0 ||
        MemberIndex >= list->interfaces.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    DeviceInterfaceData->InterfaceClassGuid = *InterfaceClassGuid;
    DeviceInterfaceData->Flags = SPINT_ACTIVE;
    DeviceInterfaceData->Reserved = MemberIndex + 1;
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetupDiGetDeviceInterfaceDetailW(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                                        PSP_DEVICE_INTERFACE_DETAIL_DATA_W DeviceInterfaceDetailData,
                                                        DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                                        PSP_DEVINFO_DATA) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    if (!DeviceInterfaceData || DeviceInterfaceData->Reserved < 1 ||
        DeviceInterfaceData->Reserved > list->interfaces.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string& path = list->interfaces[DeviceInterfaceData->Reserved - 1].path;
    const DWORD needed = DWORD(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + (path.size() + 1) * sizeof(WCHAR));
    if (RequiredSize) *RequiredSize = needed;
    if (!DeviceInterfaceDetailData || DeviceInterfaceDetailDataSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (DeviceInterfaceDetailData->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    std::memcpy(DeviceInterfaceDetailData->DevicePath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
    if (!listOf(DeviceInfoSet)) return FALSE;
    return plat::unregisterHandle(DeviceInfoSet) ? TRUE : FALSE;
}

}  // extern "C"
