// The device hand-over.
#include <winsock2.h>

#include "HandOver.h"

#include <cstring>
#include <memory>

#include "CommRecords.h"
#include "DeviceSearch.h"
#include "InstallerContext.h"

namespace {

constexpr size_t kValueBytes = 520;

WString textOf(const XmlDomNode* parent, const WCHAR* name) {
    if (!parent || !*parent) return {};
    const std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), 0);
    if (!e || !*e) return {};
    WString out(static_cast<const WCHAR*>(e->GetTextValue()));
    if (out.size() > 259) out.resize(259);
    return out;
}

WString readValue(HKEY key, const WCHAR* name) {
    BYTE data[kValueBytes] = {};
    DWORD type = 0, bytes = sizeof data;
    if (RegQueryValueExW(key, name, nullptr, &type, data, &bytes) != ERROR_SUCCESS) return {};
    return HandOverText(type, data, bytes);
}

}  // namespace

WString HandOverText(DWORD type, const BYTE* data, size_t size) {
    if (type != REG_SZ || !data) return {};
    if (size > kValueBytes) size = kValueBytes;
    WString out(size / sizeof(WCHAR), WTEXT('\0'));
    if (!out.empty()) std::memcpy(out.data(), data, out.size() * sizeof(WCHAR));
    const size_t end = out.find(WTEXT('\0'));
    if (end != WString::npos) out.resize(end);
    return out;
}

int TakeOverHandedDevice(CPrinterList* found, const XmlDomNode* modelRoot, DeviceSearch* search) {
    const WString path = textOf(modelRoot, WTEXT("TempDeviceIDKey"));
    if (path.empty()) return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
    HandOverValues values;
    values.DeviceId = readValue(key, WTEXT("DeviceID"));
    RegDeleteValueW(key, WTEXT("DeviceID"));
    values.DeviceDataPath = readValue(key, WTEXT("DeviceDataPath"));
    Installer().FetchAgentRootPath = values.DeviceDataPath;
    RegDeleteValueW(key, WTEXT("DeviceDataPath"));
    RegCloseKey(key);
    // Used once: the key goes whole, with anything else it held.
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());

    if (values.DeviceId == WTEXT("USB")) {
        if (!found) return 0;
        Printer device;
        const WString model = textOf(modelRoot, WTEXT("GenericModelType"));
        CopyField(device.Model, model.c_str());
        CopyField(device.Name, model.c_str());
        CopyField(device.ConnectionType, WTEXT("USB"));
        CopyField(device.IPAddress, WTEXT("USB"));
        CopyField(device.Port, WTEXT("USB"));
        device.Reserved4 = 1;
        found->AddItem(&device);
        return 1;
    }
    if (!search || values.DeviceId.empty()) return 0;
    const int index = IdentifyPrinterAtAddress(search, nullptr, values.DeviceId.c_str());
    if (index < 0 || !search->FoundPrinters || size_t(index) >= search->FoundPrinters->GetSize()) return 0;
    // The record identified is the one chosen (the list may hold others before it).
    search->FoundPrinters->GetItem(size_t(index))->Reserved4 = 1;
    return 2;
}
