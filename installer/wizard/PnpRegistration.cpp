// Plug and Play registration of a local printer's queue and driver.
#include "PnpRegistration.h"

#include <setupapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "MISCText.h"

namespace {

const WCHAR kClassRoot[] = WTEXT("SYSTEM\\CurrentControlSet\\Control\\Class\\");
const WCHAR kQueueRoot[] = WTEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\");
const WCHAR kMaker[] = WTEXT("Zanto");

bool field(INFCONTEXT& line, DWORD index, WCHAR* out, DWORD chars) {
    DWORD needed = 0;
    if (!SetupGetStringFieldW(&line, index, out, chars, &needed)) {
        out[0] = 0;
        return false;
    }
    return true;
}

void setText(HKEY key, const WCHAR* name, const WCHAR* value) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   DWORD((MiscText::Length(value) + 1) * sizeof(WCHAR)));
}

void setNumber(HKEY key, const WCHAR* name, DWORD value) {
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

std::vector<WString> subkeys(HKEY key) {
    std::vector<WString> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD chars = 256;
        if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name);
    }
    return names;
}

WString upper(const WCHAR* s, size_t limit) {
    WString out;
    for (size_t i = 0; s[i] && i < limit; ++i) out.push_back(s[i] >= 'a' && s[i] <= 'z' ? WCHAR(s[i] - 32) : s[i]);
    return out;
}

}  // namespace

CPnPRegistration::CPnPRegistration(const Printer& printer, const DriverInfo& info)
    : m_printer(printer), m_info(info), m_mode(wcsstr(printer.ConnectionType, WTEXT("LPT")) ? 0 : 1) {}

int CPnPRegistration::NextInstanceNumber(const std::vector<int>& taken) {
    int n = int(taken.size());
    while (std::find(taken.begin(), taken.end(), n) != taken.end()) ++n;
    return n;
}

bool CPnPRegistration::readInf(const WCHAR* infPath) {
    HINF inf = SetupOpenInfFileW(infPath, WTEXT("Printer"), INF_STYLE_WIN4, nullptr);
    if (inf == INVALID_HANDLE_VALUE) return false;
    bool ok = false;
    INFCONTEXT line;
    if (SetupFindFirstLineW(inf, WTEXT("Version"), WTEXT("ClassGUID"), &line) && field(line, 1, m_classGuid, 64)) {
        if (SetupFindFirstLineW(inf, WTEXT("Version"), WTEXT("DriverVer"), &line)) field(line, 1, m_driverVersion, 32);
        INFCONTEXT maker;
        WCHAR models[64];
        if (SetupFindFirstLineW(inf, WTEXT("Manufacturer"), nullptr, &maker) && field(maker, 1, models, 64)) {
            const DWORD fields = SetupGetFieldCount(&maker);
            for (DWORD f = 2; f <= fields && f <= 4 && !ok; ++f) {
                WCHAR decoration[64], section[160];
                if (!field(maker, f, decoration, 64)) continue;
                (void)_snwprintf(section, 160, WTEXT("%s.%s"), models, decoration);
                section[159] = 0;
                INFCONTEXT model;
                if (!wcsstr(section, kMaker) || !SetupFindFirstLineW(inf, section, m_info.DriverName, &model)) continue;
                field(model, 1, m_installSection, 64);
                field(model, 2, m_hardwareId, 64);
                WCHAR third[64];
                field(model, 3, third, 64);
                const DWORD first = wcsstr(third, WTEXT("LPTENUM")) ? 4 : 3;
                field(model, first, m_firstExtraId, 64);
                field(model, first + 1, m_secondExtraId, 64);
                ok = m_hardwareId[0] && m_firstExtraId[0] && m_secondExtraId[0];
                break;
            }
        }
    }
    SetupCloseInfFile(inf);
    return ok;
}

bool CPnPRegistration::addDriverEntry() {
    HKEY classKey = nullptr;
    const WString path = WString(kClassRoot) + m_classGuid;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &classKey, nullptr) !=
        ERROR_SUCCESS)
        return false;
    std::vector<int> taken;
    for (const WString& name : subkeys(classKey)) taken.push_back(_wtoi(name.c_str()));
    (void)_snwprintf(m_classInstance, 32, WTEXT("%0.4d"), NextInstanceNumber(taken));
    HKEY entry = nullptr;
    bool ok = RegCreateKeyExW(classKey, m_classInstance, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &entry, nullptr) ==
              ERROR_SUCCESS;
    if (ok) {
        setText(entry, WTEXT("InfPath"), WTEXT("oem0.inf"));
        setText(entry, WTEXT("InfSection"), m_installSection);
        setText(entry, WTEXT("ProviderName"), kMaker);
        setText(entry, WTEXT("DriverDesc"), m_info.DriverName);
        setText(entry, WTEXT("DriverDate"), m_driverVersion);
        setText(entry, WTEXT("MatchingDeviceId"), m_mode == 0 ? m_hardwareId : m_firstExtraId);
        const BYTE date[4] = {0x9E, 0x31, 0x00, 0x00};
        RegSetValueExW(entry, WTEXT("DriverDateData"), 0, REG_BINARY, date, 4);
        RegCloseKey(entry);
    }
    RegCloseKey(classKey);
    return ok;
}

bool CPnPRegistration::findDevice(std::vector<WString>& instances) {
    const WString root = m_mode == 0 ? WTEXT("SYSTEM\\CurrentControlSet\\Enum\\LPTENUM")
                                     : WTEXT("SYSTEM\\CurrentControlSet\\Enum\\USBPRINT");
    HKEY enumKey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, root.c_str(), 0, KEY_READ, &enumKey) != ERROR_SUCCESS) return false;
    for (const WString& device : subkeys(enumKey)) {
        if (!wcsstr(m_secondExtraId, device.c_str())) continue;
        HKEY deviceKey = nullptr;
        if (RegOpenKeyExW(enumKey, device.c_str(), 0, KEY_READ, &deviceKey) == ERROR_SUCCESS) {
            for (const WString& instance : subkeys(deviceKey)) instances.push_back(root + WTEXT("\\") + device + WTEXT("\\") + instance);
            RegCloseKey(deviceKey);
        }
        break;
    }
    RegCloseKey(enumKey);
    return !instances.empty();
}

void CPnPRegistration::recordWithQueue() {
    HKEY data = nullptr;
    const WString path = WString(kQueueRoot) + m_printer.Name + WTEXT("\\PnPData");
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &data, nullptr) !=
        ERROR_SUCCESS)
        return;
    setText(data, WTEXT("HardwareID"), m_hardwareId);
    setText(data, WTEXT("Manufacturer"), kMaker);
    RegCloseKey(data);
}

bool CPnPRegistration::pointDevice(const std::vector<WString>& instances) {
    WString match;
    const WCHAR* valueName;
    if (m_mode == 0) {
        WCHAR port[61];
        const size_t n = MiscText::Length(m_printer.Port);
        MiscText::CopyPart(port, 61, m_printer.Port, n ? n - 1 : 0);
        match = upper(port, 60);
        valueName = WTEXT("LocationInformation");
    } else {
        match = upper(m_firstExtraId, 64);
        valueName = WTEXT("HardwareID");
    }
    for (const WString& path : instances) {
        HKEY instance = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &instance) != ERROR_SUCCESS) continue;
        // The value read whole, since a longer one answers nothing into a short buffer; its first
        // 128 bytes are compared, so of a multi-string the first entry.
        DWORD bytes = 0, type = 0;
        std::vector<WCHAR> value(1, 0);
        if (RegQueryValueExW(instance, valueName, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && bytes) {
            value.assign(bytes / sizeof(WCHAR) + 1, 0);
            if (RegQueryValueExW(instance, valueName, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) !=
                ERROR_SUCCESS)
                value.assign(1, 0);
        }
        if (!match.empty() && wcsstr(upper(value.data(), 64).c_str(), match.c_str())) {
            WCHAR driver[128];
            (void)_snwprintf(driver, 128, WTEXT("%s\\%s"), m_classGuid, m_classInstance);
            setText(instance, WTEXT("Mfg"), kMaker);
            setNumber(instance, WTEXT("ConfigFlags"), 0);
            setText(instance, WTEXT("Driver"), driver);
            if (m_mode == 0) setNumber(instance, WTEXT("Capabilities"), 0x60);
            setText(instance, WTEXT("ClassGUID"), m_classGuid);
            setText(instance, WTEXT("Class"), WTEXT("Printer"));
            RegCloseKey(instance);
            return true;
        }
        RegCloseKey(instance);
    }
    return false;
}

int CPnPRegistration::Register(const WCHAR* infPath) {
    if (!infPath || !readInf(infPath) || !addDriverEntry()) return 0;
    std::vector<WString> instances;
    if (!findDevice(instances)) return 0;
    recordWithQueue();
    return pointDevice(instances) ? 1 : 0;
}
