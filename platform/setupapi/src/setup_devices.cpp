// SetupAPI's device information lists over what the device installation recorded: the device
// instances under Enum\<enumerator>, present when their Control subkey is there, and the
// interfaces of a class under Control\DeviceClasses with their device instances; and the device
// half of installation: nodes made, registered, given a driver of the INF store and removed, and
// the configuration manager's node handles and re-enumeration.
#include <windows.h>
#include <setupapi.h>
#include <cfgmgr32.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reg_system.h"
#include "win/plat.h"

namespace fs = std::filesystem;

namespace {

constexpr const char16_t* kEnum = u"SYSTEM\\CurrentControlSet\\Enum\\";
constexpr const char16_t* kEnumRoot = u"SYSTEM\\CurrentControlSet\\Enum";
constexpr const char16_t* kDeviceClasses = u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\";
constexpr const char16_t* kClassKeys = u"SYSTEM\\CurrentControlSet\\Control\\Class\\";
constexpr const char16_t* kRootNode = u"HTREE\\ROOT\\0";
// This machine's INF decoration.
constexpr const char16_t* kDecoration = u"NTamd64";

struct DriverNode {
    std::u16string inf;  // the INF's path
    std::u16string section, description, manufacturer, provider, matchingId;
    DWORD rank = 0;
};

struct Member {
    std::u16string id;
    GUID classGuid{};
    DWORD installFlags = 0;
    std::u16string driverPath;
    std::vector<BYTE> classParams;
    std::vector<DriverNode> drivers;
    int selected = -1;
    bool created = false, registered = false, filesCopied = false, removed = false;
};

struct DeviceList : plat::KernelObject {
    std::vector<Member> members;
    struct Interface {
        std::u16string path, instance;
    };
    std::vector<Interface> interfaces;
    GUID interfaceClass{};
    GUID classGuid{};
    bool hasClass = false;
    ~DeviceList() override {
        // A node made here and never registered goes with its list, as a phantom does.
        for (const Member& m : members)
            if (m.created && !m.registered && !m.removed) RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kEnum + m.id).c_str());
    }
};

std::u16string upper(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return text;
}

bool sameText(const std::u16string& a, const std::u16string& b) { return upper(a) == upper(b); }

std::vector<std::u16string> subkeys(const std::u16string& path) { return plat::reg::subkeyNames(HKEY_LOCAL_MACHINE, path); }

bool keyExists(const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool present(const std::u16string& instance) { return keyExists(kEnum + instance + u"\\Control"); }

std::u16string textValue(const std::u16string& path, const char16_t* name) {
    WCHAR buffer[512] = {};
    DWORD bytes = sizeof buffer - sizeof(WCHAR);
    DWORD type = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), name, RRF_RT_REG_SZ, &type, buffer, &bytes) != ERROR_SUCCESS)
        return {};
    return buffer;
}

// The entries of a REG_MULTI_SZ value, read to its length whether or not it is terminated.
std::vector<std::u16string> listValue(const std::u16string& path, const char16_t* name) {
    std::vector<std::u16string> out;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    DWORD type = 0, bytes = 0;
    std::vector<BYTE> data;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_MULTI_SZ) {
        data.resize(bytes + 2);
        if (RegQueryValueExW(key, name, nullptr, &type, data.data(), &bytes) != ERROR_SUCCESS) bytes = 0;
    }
    RegCloseKey(key);
    std::u16string text(bytes / sizeof(char16_t), u'\0');
    if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find(u'\0', start), text.size());
        if (end == start) break;
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

LSTATUS setText(HKEY key, const char16_t* name, const std::u16string& text) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD((text.size() + 1) * sizeof(char16_t)));
}

std::u16string guidText(const GUID& guid) {
    WCHAR text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

GUID classOf(const std::u16string& instance) {
    GUID guid{};
    const std::u16string text = textValue(kEnum + instance, u"ClassGUID");
    if (text.empty() || CLSIDFromString(text.c_str(), &guid) != S_OK) return GUID{};
    return guid;
}

std::shared_ptr<DeviceList> listOf(HDEVINFO set) {
    auto list = plat::lookupHandleAs<DeviceList>(set);
    if (!list) SetLastError(ERROR_INVALID_HANDLE);
    return list;
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The process's device node handles: the root first, then each instance as it is first named.
struct NodeTable {
    std::mutex lock;
    std::vector<std::u16string> ids{kRootNode};
};
NodeTable& nodes() {
    static NodeTable table;
    return table;
}

DEVINST nodeOf(const std::u16string& id) {
    NodeTable& t = nodes();
    std::lock_guard<std::mutex> guard(t.lock);
    for (size_t i = 0; i < t.ids.size(); ++i)
        if (sameText(t.ids[i], id)) return DEVINST(i + 1);
    t.ids.push_back(id);
    return DEVINST(t.ids.size());
}

std::optional<std::u16string> idOfNode(DEVINST node) {
    NodeTable& t = nodes();
    std::lock_guard<std::mutex> guard(t.lock);
    if (node < 1 || node > t.ids.size()) return std::nullopt;
    return t.ids[node - 1];
}

Member* memberOf(DeviceList& list, PSP_DEVINFO_DATA data) {
    if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA) || data->Reserved < 1 || data->Reserved > list.members.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Member& m = list.members[data->Reserved - 1];
    if (m.removed) {
        SetLastError(ERROR_NO_SUCH_DEVINST);
        return nullptr;
    }
    return &m;
}

void describe(const DeviceList& list, size_t index, PSP_DEVINFO_DATA data) {
    data->ClassGuid = list.members[index].classGuid;
    data->DevInst = nodeOf(list.members[index].id);
    data->Reserved = index + 1;
}

void addInstance(DeviceList& list, const std::u16string& id) {
    for (const Member& m : list.members)
        if (sameText(m.id, id)) return;
    Member m;
    m.id = id;
    m.classGuid = classOf(id);
    list.members.push_back(std::move(m));
}

// The registry value a property is kept in.
const char16_t* propertyValue(DWORD property) {
    switch (property) {
        case SPDRP_DEVICEDESC: return u"DeviceDesc";
        case SPDRP_HARDWAREID: return u"HardwareID";
        case SPDRP_COMPATIBLEIDS: return u"CompatibleIDs";
        case SPDRP_SERVICE: return u"Service";
        case SPDRP_CLASS: return u"Class";
        case SPDRP_CLASSGUID: return u"ClassGUID";
        case SPDRP_DRIVER: return u"Driver";
        case SPDRP_MFG: return u"Mfg";
        case SPDRP_FRIENDLYNAME: return u"FriendlyName";
        default: return nullptr;
    }
}

// --- INF store and drivers ---

std::u16string infStore() {
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    return std::u16string(windows) + u"\\inf";
}

std::vector<std::u16string> storedInfs() {
    std::vector<std::u16string> out;
    const std::u16string store = infStore();
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(plat::hostPath(store), ec)) {
        const std::string file = entry.path().filename().string();
        if (file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".inf") == 0) names.push_back(file);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) out.push_back(store + u"\\" + plat::fromUtf8(n));
    return out;
}

std::u16string field(const INFCONTEXT& context, DWORD index) {
    WCHAR buffer[MAX_INF_STRING_LENGTH] = {};
    if (!SetupGetStringFieldW(&context, index, buffer, MAX_INF_STRING_LENGTH, nullptr)) return {};
    return buffer;
}

std::u16string versionField(HINF inf, const char16_t* key) {
    INFCONTEXT context{};
    return SetupFindFirstLineW(inf, u"Version", key, &context) ? field(context, 1) : std::u16string();
}

bool hasSection(HINF inf, const std::u16string& section) {
    INFCONTEXT context{};
    return SetupFindFirstLineW(inf, section.c_str(), nullptr, &context) || GetLastError() != DWORD(ERROR_SECTION_NOT_FOUND);
}

// The section as this machine installs it: its NTamd64 decoration when the INF has one.
std::u16string decorated(HINF inf, const std::u16string& section) {
    const std::u16string d = section + u"." + kDecoration;
    return hasSection(inf, d) ? d : section;
}

// The drivers of one INF whose models name one of the ids; hardware ids rank before compatible.
void driversOf(const std::u16string& path, const std::vector<std::u16string>& hardware,
               const std::vector<std::u16string>& compatible, std::vector<DriverNode>& out) {
    UINT line = 0;
    HINF inf = SetupOpenInfFileW(path.c_str(), nullptr, INF_STYLE_WIN4, &line);
    if (inf == INVALID_HANDLE_VALUE) return;
    const std::u16string provider = versionField(inf, u"Provider");
    INFCONTEXT maker{};
    for (BOOL more = SetupFindFirstLineW(inf, u"Manufacturer", nullptr, &maker); more;
         more = SetupFindNextLine(&maker, &maker)) {
        const std::u16string manufacturer = field(maker, 0), models = field(maker, 1);
        if (models.empty()) continue;
        std::u16string section = models;
        for (DWORD f = 2; f <= SetupGetFieldCount(&maker); ++f) {
            const std::u16string d = field(maker, f);
            if (upper(d).starts_with(upper(kDecoration)) && hasSection(inf, models + u"." + d)) {
                section = models + u"." + d;
                break;
            }
        }
        INFCONTEXT model{};
        for (BOOL m = SetupFindFirstLineW(inf, section.c_str(), nullptr, &model); m; m = SetupFindNextLine(&model, &model)) {
            const std::u16string install = field(model, 1);
            for (DWORD f = 2; f <= SetupGetFieldCount(&model) && !install.empty(); ++f) {
                const std::u16string id = field(model, f);
                std::optional<DWORD> rank;
                for (size_t k = 0; k < hardware.size() && !rank; ++k)
                    if (sameText(hardware[k], id)) rank = DWORD(k);
                for (size_t k = 0; k < compatible.size() && !rank; ++k)
                    if (sameText(compatible[k], id)) rank = DWORD(0x1000 + k);
                if (!rank) continue;
                out.push_back({path, install, field(model, 0), manufacturer, provider, id, *rank});
                break;
            }
        }
    }
    SetupCloseInfFile(inf);
}

// Where a stored INF's files are: the folder its copy into the store recorded, else its own.
std::u16string sourceOf(const std::u16string& inf) {
    const size_t slash = inf.find_last_of(u'\\');
    const std::u16string folder = slash == std::u16string::npos ? std::u16string() : inf.substr(0, slash);
    if (inf.size() > 4) {
        std::ifstream in(plat::hostPath(inf.substr(0, inf.size() - 4) + u".pnf"), std::ios::binary);
        std::ostringstream read;
        read << in.rdbuf();
        if (in && !read.str().empty()) return plat::fromUtf8(read.str());
    }
    return folder;
}

bool copyFiles(Member& m) {
    if (m.selected < 0) return fail(ERROR_NO_DRIVER_SELECTED);
    const DriverNode& d = m.drivers[size_t(m.selected)];
    UINT line = 0;
    HINF inf = SetupOpenInfFileW(d.inf.c_str(), nullptr, INF_STYLE_WIN4, &line);
    if (inf == INVALID_HANDLE_VALUE) return FALSE;
    const std::u16string source = sourceOf(d.inf);
    const BOOL ok = SetupInstallFromInfSectionW(nullptr, inf, decorated(inf, d.section).c_str(), SPINST_FILES, nullptr,
                                                source.empty() ? nullptr : source.c_str(), 0, nullptr, nullptr, nullptr,
                                                nullptr);
    const DWORD error = GetLastError();
    SetupCloseInfFile(inf);
    if (!ok) return fail(error);
    m.filesCopied = true;
    return TRUE;
}

// An INF number: decimal, or hexadecimal after "0x".
unsigned long numberOf(const std::u16string& text) {
    const std::string t = plat::toUtf8(text);
    return std::strtoul(t.c_str(), nullptr, 0);
}

// The AddReg lines of a section, HKR being the driver's key.
LSTATUS addRegistry(HINF inf, const std::u16string& section, HKEY relative) {
    INFCONTEXT context{};
    for (BOOL more = SetupFindFirstLineW(inf, section.c_str(), u"AddReg", &context); more;
         more = SetupFindNextMatchLineW(&context, u"AddReg", &context)) {
        for (DWORD f = 1; f <= SetupGetFieldCount(&context); ++f) {
            INFCONTEXT entry{};
            const std::u16string name = field(context, f);
            for (BOOL e = SetupFindFirstLineW(inf, name.c_str(), nullptr, &entry); e; e = SetupFindNextLine(&entry, &entry)) {
                const std::u16string root = field(entry, 0).empty() ? field(entry, 1) : field(entry, 0);
                if (!sameText(root, u"HKR")) continue;  // only the driver's own key is written here
                const std::u16string sub = field(entry, 2), value = field(entry, 3);
                const DWORD flags = DWORD(numberOf(field(entry, 4)));
                const std::u16string data = field(entry, 5);
                HKEY key = nullptr;
                LSTATUS rc = RegCreateKeyExW(relative, sub.empty() ? nullptr : sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr);
                if (rc != ERROR_SUCCESS) return rc;
                if (!(flags & 0x10)) {  // FLG_ADDREG_KEYONLY
                    const char16_t* valueName = value.empty() ? nullptr : value.c_str();
                    if ((flags & 0x10001) == 0x10001) {
                        const DWORD number = DWORD(numberOf(data));
                        rc = RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
                    } else if (flags & 0x10000) {
                        std::u16string list;
                        for (DWORD g = 5; g <= SetupGetFieldCount(&entry); ++g) list += field(entry, g) + u'\0';
                        list += u'\0';
                        rc = RegSetValueExW(key, valueName, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                                            DWORD(list.size() * sizeof(char16_t)));
                    } else {
                        rc = setText(key, valueName, data);
                    }
                }
                RegCloseKey(key);
                if (rc != ERROR_SUCCESS) return rc;
            }
        }
    }
    return ERROR_SUCCESS;
}

// The selected driver put in place: its files (unless copied already), its driver key with the
// values Windows keeps there and its AddReg values, and the device's properties that name it.
BOOL installDevice(Member& m) {
    if (m.selected < 0) return fail(ERROR_NO_DRIVER_SELECTED);
    if (!m.filesCopied && !copyFiles(m)) return FALSE;
    const DriverNode& d = m.drivers[size_t(m.selected)];
    UINT line = 0;
    HINF inf = SetupOpenInfFileW(d.inf.c_str(), nullptr, INF_STYLE_WIN4, &line);
    if (inf == INVALID_HANDLE_VALUE) return FALSE;
    const std::u16string className = versionField(inf, u"Class"), classText = versionField(inf, u"ClassGUID");
    GUID guid{};
    if (classText.empty() || CLSIDFromString(classText.c_str(), &guid) != S_OK) guid = m.classGuid;
    const std::u16string classKey = kClassKeys + guidText(guid);
    std::u16string driver = textValue(kEnum + m.id, u"Driver");
    if (driver.empty() || !sameText(driver.substr(0, 38), guidText(guid))) {
        for (unsigned n = 0; n < 10000; ++n) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%04u", n);
            if (!keyExists(classKey + u"\\" + plat::fromUtf8(digits))) {
                driver = guidText(guid) + u"\\" + plat::fromUtf8(digits);
                break;
            }
        }
    }
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kClassKeys + driver).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                 &key, nullptr);
    const size_t slash = d.inf.find_last_of(u'\\');
    const std::u16string infName = slash == std::u16string::npos ? d.inf : d.inf.substr(slash + 1);
    if (rc == ERROR_SUCCESS) {
        for (const auto& [name, value] : {std::pair<const char16_t*, std::u16string>{u"DriverDesc", d.description},
                                          {u"ProviderName", d.provider},
                                          {u"InfPath", infName},
                                          {u"InfSection", d.section},
                                          {u"MatchingDeviceId", d.matchingId}})
            if (rc == ERROR_SUCCESS) rc = setText(key, name, value);
        if (rc == ERROR_SUCCESS) rc = addRegistry(inf, decorated(inf, d.section), key);
        // The still-image class installer: the device is one the still-image service lists.
        if (rc == ERROR_SUCCESS && sameText(className, u"Image")) {
            if (RegQueryValueExW(key, u"SubClass", nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                rc = setText(key, u"SubClass", u"StillImage");
            HKEY data = nullptr;
            if (rc == ERROR_SUCCESS)
                rc = RegCreateKeyExW(key, u"DeviceData", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &data, nullptr);
            if (data) RegCloseKey(data);
        }
        RegCloseKey(key);
    }
    SetupCloseInfFile(inf);
    if (rc == ERROR_SUCCESS && RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kEnum + m.id).c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        for (const auto& [name, value] : {std::pair<const char16_t*, std::u16string>{u"Driver", driver},
                                          {u"DeviceDesc", d.description},
                                          {u"Mfg", d.manufacturer},
                                          {u"ClassGUID", guidText(guid)},
                                          {u"Class", className}})
            if (rc == ERROR_SUCCESS) rc = setText(key, name, value);
        RegCloseKey(key);
        m.classGuid = guid;
    } else if (rc == ERROR_SUCCESS) {
        rc = ERROR_NO_SUCH_DEVINST;
    }
    return rc == ERROR_SUCCESS ? TRUE : fail(DWORD(rc));
}

BOOL buildDrivers(Member& m) {
    m.drivers.clear();
    m.selected = -1;
    const std::vector<std::u16string> hardware = listValue(kEnum + m.id, u"HardwareID"),
                                      compatible = listValue(kEnum + m.id, u"CompatibleIDs");
    const std::vector<std::u16string> infs = m.driverPath.empty() ? storedInfs() : std::vector<std::u16string>{m.driverPath};
    for (const std::u16string& inf : infs) driversOf(inf, hardware, compatible, m.drivers);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL selectBest(Member& m) {
    if (m.drivers.empty()) return fail(ERROR_NO_COMPAT_DRIVERS);
    size_t best = 0;
    for (size_t i = 1; i < m.drivers.size(); ++i)
        if (m.drivers[i].rank < m.drivers[best].rank) best = i;
    m.selected = int(best);
    return TRUE;
}

// What a device asked to restart answers, a setting of the host: "restart" (a restart of the
// system is needed) or "fail" (the device could not be restarted); else it restarts.
std::string restartSetting() {
    const char* v = std::getenv("M714E_DEVICE_RESTART");
    return v ? v : "";
}

BOOL propertyChange(Member& m) {
    if (m.classParams.size() < sizeof(SP_PROPCHANGE_PARAMS)) return fail(ERROR_INVALID_PARAMETER);
    SP_PROPCHANGE_PARAMS params{};
    std::memcpy(&params, m.classParams.data(), sizeof params);
    if (params.ClassInstallHeader.InstallFunction != DIF_PROPERTYCHANGE || params.StateChange < DICS_ENABLE ||
        params.StateChange > DICS_STOP)
        return fail(ERROR_INVALID_PARAMETER);
    if (!present(m.id)) return fail(ERROR_NO_SUCH_DEVINST);
    const std::string setting = restartSetting();
    if (setting == "fail") return fail(ERROR_NOT_READY);
    if (setting == "restart") m.installFlags |= DI_NEEDRESTART;
    return TRUE;
}

BOOL removeDevice(Member& m) {
    const std::u16string driver = textValue(kEnum + m.id, u"Driver");
    if (!driver.empty()) {
        const LSTATUS rc = RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kClassKeys + driver).c_str());
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return fail(DWORD(rc));
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kClassKeys + driver).c_str());
    }
    const LSTATUS rc = RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kEnum + m.id).c_str());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return fail(DWORD(rc));
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kEnum + m.id).c_str());
    m.removed = true;
    return TRUE;
}

void collect(DeviceList& list, const GUID* classGuid, const char16_t* enumerator, DWORD flags) {
    const bool onlyPresent = flags & DIGCF_PRESENT;
    std::vector<std::u16string> enumerators;
    if (enumerator && *enumerator)
        enumerators.push_back(enumerator);
    else
        enumerators = subkeys(kEnumRoot);
    for (const std::u16string& e : enumerators)
        for (const std::u16string& device : subkeys(kEnum + e))
            for (const std::u16string& instance : subkeys(kEnum + e + u"\\" + device)) {
                const std::u16string id = e + u"\\" + device + u"\\" + instance;
                if (onlyPresent && !present(id)) continue;
                if (!(flags & DIGCF_ALLCLASSES) && classGuid && !IsEqualGUID(classOf(id), *classGuid)) continue;
                addInstance(list, id);
            }
}

}  // namespace

extern "C" {

WINBASEAPI HDEVINFO WINAPI SetupDiGetClassDevsExW(const GUID* ClassGuid, PCWSTR Enumerator, HWND, DWORD Flags,
                                                  HDEVINFO DeviceInfoSet, PCWSTR MachineName, PVOID) {
    if (MachineName && *MachineName) {
        SetLastError(ERROR_INVALID_MACHINENAME);
        return INVALID_HANDLE_VALUE;
    }
    std::shared_ptr<DeviceList> list;
    if (DeviceInfoSet && DeviceInfoSet != INVALID_HANDLE_VALUE) {
        list = listOf(DeviceInfoSet);
        if (!list) return INVALID_HANDLE_VALUE;
    } else {
        list = std::make_shared<DeviceList>();
    }
    if (Flags & DIGCF_DEVICEINTERFACE) {
        if (!ClassGuid) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        const std::u16string classKey = std::u16string(kDeviceClasses) + guidText(*ClassGuid);
        for (const std::u16string& name : subkeys(classKey)) {
            if (!name.starts_with(u"##?#")) continue;
            const std::u16string instance = textValue(classKey + u"\\" + name, u"DeviceInstance");
            if (instance.empty() || ((Flags & DIGCF_PRESENT) && !present(instance))) continue;
            list->interfaces.push_back({u"\\\\?\\" + name.substr(4), instance});
        }
        list->interfaceClass = *ClassGuid;
    } else {
        if (!(Flags & DIGCF_ALLCLASSES) && !ClassGuid) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        collect(*list, ClassGuid, Enumerator, Flags);
    }
    if (DeviceInfoSet && DeviceInfoSet != INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_SUCCESS);
        return DeviceInfoSet;
    }
    HDEVINFO set = plat::registerHandle(list);
    SetLastError(ERROR_SUCCESS);
    return set;
}

WINBASEAPI HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* ClassGuid, PCWSTR Enumerator, HWND hwndParent, DWORD Flags) {
    return SetupDiGetClassDevsExW(ClassGuid, Enumerator, hwndParent, Flags, nullptr, nullptr, nullptr);
}

WINBASEAPI HDEVINFO WINAPI SetupDiCreateDeviceInfoList(const GUID* ClassGuid, HWND) {
    auto list = std::make_shared<DeviceList>();
    if (ClassGuid) {
        list->classGuid = *ClassGuid;
        list->hasClass = true;
    }
    HDEVINFO set = plat::registerHandle(list);
    SetLastError(ERROR_SUCCESS);
    return set;
}

WINBASEAPI BOOL WINAPI SetupDiGetDeviceInfoListDetailW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_LIST_DETAIL_DATA_W Detail) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    if (!Detail || Detail->cbSize != sizeof(SP_DEVINFO_LIST_DETAIL_DATA_W)) return fail(ERROR_INVALID_USER_BUFFER);
    Detail->ClassGuid = list->hasClass ? list->classGuid : GUID{};
    Detail->RemoteMachineHandle = nullptr;
    Detail->RemoteMachineName[0] = 0;
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    if (!DeviceInfoData || DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)) return fail(ERROR_INVALID_PARAMETER);
    // Removed members are passed over, as Windows takes them out of the list.
    DWORD seen = 0;
    for (size_t i = 0; i < list->members.size(); ++i) {
        if (list->members[i].removed) continue;
        if (seen++ == MemberIndex) {
            describe(*list, i, DeviceInfoData);
            return TRUE;
        }
    }
    return fail(ERROR_NO_MORE_ITEMS);
}

WINBASEAPI BOOL WINAPI SetupDiGetDeviceInstanceIdW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                   PWSTR DeviceInstanceId, DWORD DeviceInstanceIdSize, PDWORD RequiredSize) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    Member* m = memberOf(*list, DeviceInfoData);
    if (!m) return FALSE;
    const std::u16string& id = m->id;
    if (RequiredSize) *RequiredSize = DWORD(id.size() + 1);
    if (!DeviceInstanceId || DeviceInstanceIdSize < id.size() + 1) return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(DeviceInstanceId, id.c_str(), (id.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetupDiCreateDeviceInfoW(HDEVINFO DeviceInfoSet, PCWSTR DeviceName, const GUID* ClassGuid,
                                                PCWSTR DeviceDescription, HWND, DWORD CreationFlags,
                                                PSP_DEVINFO_DATA DeviceInfoData) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    if (!DeviceName || !*DeviceName || !ClassGuid) return fail(ERROR_INVALID_PARAMETER);
    if (DeviceInfoData && DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)) return fail(ERROR_INVALID_USER_BUFFER);
    if (list->hasClass && !IsEqualGUID(list->classGuid, *ClassGuid)) return fail(ERROR_CLASS_MISMATCH);
    std::u16string id;
    if (CreationFlags & DICD_GENERATE_ID) {
        const std::u16string name = upper(DeviceName);
        if (name.find(u'\\') != std::u16string::npos) return fail(ERROR_INVALID_DEVINST_NAME);
        for (unsigned n = 0; n < 10000 && id.empty(); ++n) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%04u", n);
            const std::u16string candidate = u"ROOT\\" + name + u"\\" + plat::fromUtf8(digits);
            if (!keyExists(kEnum + candidate)) id = candidate;
        }
        if (id.empty()) return fail(ERROR_DEVINST_ALREADY_EXISTS);
    } else {
        id = DeviceName;
        if (std::count(id.begin(), id.end(), u'\\') != 2) return fail(ERROR_INVALID_DEVINST_NAME);
        if (keyExists(kEnum + id)) return fail(ERROR_DEVINST_ALREADY_EXISTS);
    }
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kEnum + id).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return fail(DWORD(rc));
    rc = setText(key, u"ClassGUID", guidText(*ClassGuid));
    if (rc == ERROR_SUCCESS && (CreationFlags & DICD_GENERATE_ID)) rc = setText(key, u"Class", DeviceName);
    if (rc == ERROR_SUCCESS && DeviceDescription && *DeviceDescription) rc = setText(key, u"DeviceDesc", DeviceDescription);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kEnum + id).c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kEnum + id).c_str());
        return fail(DWORD(rc));
    }
    Member m;
    m.id = id;
    m.classGuid = *ClassGuid;
    m.created = true;
    list->members.push_back(std::move(m));
    if (DeviceInfoData) describe(*list, list->members.size() - 1, DeviceInfoData);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                         DWORD Property, PDWORD PropertyRegDataType,
                                                         PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                                         PDWORD RequiredSize) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    Member* m = memberOf(*list, DeviceInfoData);
    if (!m) return FALSE;
    const char16_t* name = propertyValue(Property);
    if (!name) return fail(ERROR_INVALID_REG_PROPERTY);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kEnum + m->id).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return fail(ERROR_NO_SUCH_DEVINST);
    DWORD type = 0, bytes = 0;
    LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
    if (rc == ERROR_SUCCESS && PropertyBuffer && PropertyBufferSize >= bytes) {
        DWORD size = PropertyBufferSize;
        rc = RegQueryValueExW(key, name, nullptr, &type, PropertyBuffer, &size);
        bytes = size;
    }
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return fail(ERROR_INVALID_DATA);
    if (PropertyRegDataType) *PropertyRegDataType = type;
    if (RequiredSize) *RequiredSize = bytes;
    if (!PropertyBuffer || PropertyBufferSize < bytes) return fail(ERROR_INSUFFICIENT_BUFFER);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetupDiSetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                         DWORD Property, const BYTE* PropertyBuffer,
                                                         DWORD PropertyBufferSize) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    Member* m = memberOf(*list, DeviceInfoData);
    if (!m) return FALSE;
    const char16_t* name = propertyValue(Property);
    if (!name || Property == SPDRP_CLASS || Property == SPDRP_DRIVER || Property == SPDRP_SERVICE)
        return fail(ERROR_INVALID_REG_PROPERTY);
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kEnum + m->id).c_str(), 0, KEY_ALL_ACCESS, &key);
    if (rc != ERROR_SUCCESS) return fail(rc == ERROR_FILE_NOT_FOUND ? DWORD(ERROR_NO_SUCH_DEVINST) : DWORD(rc));
    const DWORD type = Property == SPDRP_HARDWAREID || Property == SPDRP_COMPATIBLEIDS ? REG_MULTI_SZ : REG_SZ;
    if (!PropertyBuffer)
        rc = RegDeleteValueW(key, name);
    else
        rc = RegSetValueExW(key, name, 0, type, PropertyBuffer, PropertyBufferSize);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS && !(rc == ERROR_FILE_NOT_FOUND && !PropertyBuffer)) return fail(DWORD(rc));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetupDiBuildDriverInfoList(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD DriverType) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    if (DriverType != SPDIT_COMPATDRIVER) return fail(ERROR_INVALID_PARAMETER);
    Member* m = memberOf(*list, DeviceInfoData);
    return m ? buildDrivers(*m) : FALSE;
}

WINBASEAPI BOOL WINAPI SetupDiSelectBestCompatDrv(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    Member* m = memberOf(*list, DeviceInfoData);
    return m ? selectBest(*m) : FALSE;
}

WINBASEAPI BOOL WINAPI SetupDiSetClassInstallParamsW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                     PSP_CLASSINSTALL_HEADER ClassInstallParams, DWORD ClassInstallParamsSize) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    Member* m = memberOf(*list, DeviceInfoData);
    if (!m) return FALSE;
    if (!ClassInstallParams) {
        m->classParams.clear();
        return TRUE;
    }
    if (ClassInstallParams->cbSize != sizeof(SP_CLASSINSTALL_HEADER) || ClassInstallParamsSize < sizeof(SP_CLASSINSTALL_HEADER) ||
        ClassInstallParamsSize > 4096)
        return fail(ERROR_INVALID_USER_BUFFER);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(ClassInstallParams);
    m->classParams.assign(bytes, bytes + ClassInstallParamsSize);
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetupDiGetDeviceInstallParamsW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                      PSP_DEVINSTALL_PARAMS_W Params) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    if (!Params || Params->cbSize != sizeof(SP_DEVINSTALL_PARAMS_W)) return fail(ERROR_INVALID_USER_BUFFER);
    Member* m = memberOf(*list, DeviceInfoData);
    if (!m) return FALSE;
    const DWORD size = Params->cbSize;
    std::memset(Params, 0, sizeof *Params);
    Params->cbSize = size;
    Params->Flags = m->installFlags;
    const size_t n = std::min<size_t>(m->driverPath.size(), MAX_PATH - 1);
    std::memcpy(Params->DriverPath, m->driverPath.data(), n * sizeof(WCHAR));
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetupDiSetDeviceInstallParamsW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                      PSP_DEVINSTALL_PARAMS_W Params) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    if (!Params || Params->cbSize != sizeof(SP_DEVINSTALL_PARAMS_W)) return fail(ERROR_INVALID_USER_BUFFER);
    Member* m = memberOf(*list, DeviceInfoData);
    if (!m) return FALSE;
    m->installFlags = Params->Flags;
    m->driverPath.assign(Params->DriverPath, std::find(Params->DriverPath, Params->DriverPath + MAX_PATH, WCHAR(0)));
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetupDiCallClassInstaller(DI_FUNCTION InstallFunction, HDEVINFO DeviceInfoSet,
                                                 PSP_DEVINFO_DATA DeviceInfoData) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    Member* m = memberOf(*list, DeviceInfoData);
    if (!m) return FALSE;
    switch (InstallFunction) {
        case DIF_REGISTERDEVICE: {
            if (!m->created) return fail(ERROR_DEVINST_ALREADY_EXISTS);
            if (m->registered) return TRUE;
            HKEY key = nullptr;
            const LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kEnum + m->id + u"\\Control").c_str(), 0, nullptr, 0,
                                               KEY_ALL_ACCESS, nullptr, &key, nullptr);
            if (rc != ERROR_SUCCESS) return fail(DWORD(rc));
            RegCloseKey(key);
            m->registered = true;
            return TRUE;
        }
        case DIF_SELECTBESTCOMPATDRV: return buildDrivers(*m) && selectBest(*m);
        case DIF_INSTALLDEVICEFILES: return copyFiles(*m);
        case DIF_INSTALLDEVICE: return installDevice(*m);
        case DIF_REMOVE: return removeDevice(*m);
        case DIF_PROPERTYCHANGE: return propertyChange(*m);
        case DIF_NEWDEVICEWIZARD_FINISHINSTALL: return TRUE;
        default: return fail(ERROR_DI_DO_DEFAULT);
    }
}

WINBASEAPI HKEY WINAPI SetupDiOpenDevRegKey(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Scope, DWORD,
                                            DWORD KeyType, REGSAM samDesired) {
    HKEY none = reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE);
    auto list = listOf(DeviceInfoSet);
    if (!list) return none;
    Member* m = memberOf(*list, DeviceInfoData);
    if (!m) return none;
    if (Scope != DICS_FLAG_GLOBAL && Scope != DICS_FLAG_CONFIGSPECIFIC) {
        fail(ERROR_INVALID_FLAGS);
        return none;
    }
    std::u16string path;
    if (KeyType == DIREG_DRV) {
        const std::u16string driver = textValue(kEnum + m->id, u"Driver");
        if (driver.empty()) {
            fail(ERROR_KEY_DOES_NOT_EXIST);
            return none;
        }
        path = kClassKeys + driver;
    } else if (KeyType == DIREG_DEV) {
        path = kEnum + m->id + u"\\Device Parameters";
    } else {
        fail(ERROR_INVALID_FLAGS);
        return none;
    }
    HKEY key = nullptr;
    const LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, samDesired, &key);
    if (rc != ERROR_SUCCESS) {
        fail(rc == ERROR_FILE_NOT_FOUND ? DWORD(ERROR_KEY_DOES_NOT_EXIST) : DWORD(rc));
        return none;
    }
    SetLastError(ERROR_SUCCESS);
    return key;
}

WINBASEAPI BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA, const GUID* InterfaceClassGuid,
                                                   DWORD MemberIndex, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData) {
    auto list = listOf(DeviceInfoSet);
    if (!list) return FALSE;
    if (!InterfaceClassGuid || !DeviceInterfaceData || DeviceInterfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA))
        return fail(ERROR_INVALID_PARAMETER);
    if (std::memcmp(InterfaceClassGuid, &list->interfaceClass, sizeof(GUID)) != 0 || MemberIndex >= list->interfaces.size())
        return fail(ERROR_NO_MORE_ITEMS);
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
    if (!DeviceInterfaceData || DeviceInterfaceData->Reserved < 1 || DeviceInterfaceData->Reserved > list->interfaces.size())
        return fail(ERROR_INVALID_PARAMETER);
    const std::u16string& path = list->interfaces[DeviceInterfaceData->Reserved - 1].path;
    const DWORD needed = DWORD(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + (path.size() + 1) * sizeof(WCHAR));
    if (RequiredSize) *RequiredSize = needed;
    if (!DeviceInterfaceDetailData || DeviceInterfaceDetailDataSize < needed) return fail(ERROR_INSUFFICIENT_BUFFER);
    if (DeviceInterfaceDetailData->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return fail(ERROR_INVALID_USER_BUFFER);
    std::memcpy(DeviceInterfaceDetailData->DevicePath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
    if (!listOf(DeviceInfoSet)) return FALSE;
    return plat::unregisterHandle(DeviceInfoSet) ? TRUE : FALSE;
}

WINBASEAPI CONFIGRET WINAPI CM_Locate_DevNode_ExW(PDEVINST pdnDevInst, DEVINSTID_W pDeviceID, ULONG ulFlags, HMACHINE hMachine) {
    if (!pdnDevInst) return CR_INVALID_POINTER;
    *pdnDevInst = 0;
    if (ulFlags & ~ULONG(CM_LOCATE_DEVNODE_PHANTOM)) return CR_INVALID_FLAG;
    if (hMachine) return CR_FAILURE;
    if (!pDeviceID || !*pDeviceID) {
        *pdnDevInst = nodeOf(kRootNode);
        return CR_SUCCESS;
    }
    const std::u16string id = pDeviceID;
    if (!keyExists(kEnum + id) || (!(ulFlags & CM_LOCATE_DEVNODE_PHANTOM) && !present(id))) return CR_NO_SUCH_DEVNODE;
    *pdnDevInst = nodeOf(id);
    return CR_SUCCESS;
}

WINBASEAPI CONFIGRET WINAPI CM_Get_Device_ID_ExW(DEVINST dnDevInst, PWSTR Buffer, ULONG BufferLen, ULONG ulFlags, HMACHINE hMachine) {
    if (!Buffer) return CR_INVALID_POINTER;
    if (ulFlags) return CR_INVALID_FLAG;
    if (hMachine) return CR_FAILURE;
    const std::optional<std::u16string> id = idOfNode(dnDevInst);
    if (!id) return CR_INVALID_DEVNODE;
    if (BufferLen < id->size() + 1) {
        // Windows fills what fits, unterminated, and says it was too small.
        std::memcpy(Buffer, id->data(), BufferLen * sizeof(WCHAR));
        return CR_BUFFER_SMALL;
    }
    std::memcpy(Buffer, id->c_str(), (id->size() + 1) * sizeof(WCHAR));
    return CR_SUCCESS;
}

WINBASEAPI CONFIGRET WINAPI CM_Reenumerate_DevNode_Ex(DEVINST dnDevInst, ULONG ulFlags, HMACHINE hMachine) {
    if (hMachine) return CR_FAILURE;
    if (ulFlags & ~ULONG(0x7)) return CR_INVALID_FLAG;
    const std::optional<std::u16string> id = idOfNode(dnDevInst);
    if (!id) return CR_INVALID_DEVNODE;
    // Plug and Play works as the system, whoever asked it to look.
    plat::reg::SystemScope system;
    DeviceList list;
    if (sameText(*id, kRootNode))
        collect(list, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    else if (present(*id))
        addInstance(list, *id);
    for (Member& m : list.members) {
        if (!textValue(kEnum + m.id, u"Driver").empty()) continue;
        buildDrivers(m);
        if (m.drivers.empty() || !selectBest(m)) continue;
        installDevice(m);  // a device whose driver cannot be put in place stays without one
    }
    return CR_SUCCESS;
}

}  // extern "C"
