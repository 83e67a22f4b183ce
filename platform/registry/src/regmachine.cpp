// The machine values a fresh Windows host answers with before any installer or person has
// written to the registry: programs read them as they would on Windows, and tests set them
// only where they need another answer.
#include "regmachine.h"

#include <cstring>
#include <string_view>

namespace reg {

namespace {

struct MachineValue {
    std::u16string_view key;  // below HKEY_LOCAL_MACHINE
    std::u16string_view name;
    DWORD type;               // REG_SZ (text with its terminator) or REG_DWORD
    std::u16string_view text;
    DWORD number;
};

constexpr std::u16string_view kBaseProvider =
    u"SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider\\Microsoft Base Cryptographic Provider v1.0";
constexpr std::u16string_view kEnhancedProvider =
    u"SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider\\Microsoft Enhanced Cryptographic Provider v1.0";
constexpr std::u16string_view kStrongProvider =
    u"SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider\\Microsoft Strong Cryptographic Provider";
constexpr DWORD kProvRsaFull = 1;

// The one list of them. The browser is of the 6.0 series, as the certificate checks of the
// signing layer expect of a machine that may sign; the software RSA providers are the ones
// every installation lists; the HTML Help control is registered as Windows ships it.
constexpr MachineValue kMachineValues[] = {
    {u"SOFTWARE\\Microsoft\\Internet Explorer", u"Version", REG_SZ, u"6.0.2900.2180", 0},
    {kBaseProvider, u"Image Path", REG_SZ, u"rsaenh.dll", 0},
    {kBaseProvider, u"Type", REG_DWORD, {}, kProvRsaFull},
    {kEnhancedProvider, u"Image Path", REG_SZ, u"rsaenh.dll", 0},
    {kEnhancedProvider, u"Type", REG_DWORD, {}, kProvRsaFull},
    {kStrongProvider, u"Image Path", REG_SZ, u"rsaenh.dll", 0},
    {kStrongProvider, u"Type", REG_DWORD, {}, kProvRsaFull},
    // The HTML Help control, which programs may find through its class.
    {u"SOFTWARE\\Classes\\CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32", u"", REG_SZ,
     u"C:\\Windows\\System32\\hhctrl.ocx", 0},
};

// The machine hive's key at a path of backslash-separated names, made where missing.
int64_t machineKey(Db& db, std::u16string_view path) {
    int64_t id = db.findChild(0, u"MACHINE");
    if (!id) id = db.createChild(0, u"MACHINE");
    while (!path.empty()) {
        const size_t cut = path.find(u'\\');
        const std::u16string_view name = path.substr(0, cut);
        path = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(cut + 1);
        int64_t child = db.findChild(id, name);
        if (!child) child = db.createChild(id, name);
        id = child;
    }
    return id;
}

}  // namespace

void seedMachineValues(Db& db) {
    for (const MachineValue& v : kMachineValues) {
        const int64_t key = machineKey(db, v.key);
        if (db.getValue(key, v.name, nullptr)) continue;
        if (v.type == REG_DWORD) {
            BYTE data[sizeof(DWORD)];
            std::memcpy(data, &v.number, sizeof data);
            db.putValue(key, v.name, v.type, data, sizeof data);
        } else {
            std::u16string text(v.text);
            db.putValue(key, v.name, v.type, reinterpret_cast<const BYTE*>(text.c_str()), (text.size() + 1) * 2);
        }
    }
}

}  // namespace reg
