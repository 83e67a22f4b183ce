// Printers: adding, opening, closing, deleting, and what a printer is (levels 1 and 2).
#include <windows.h>
#include <winspool.h>
#include <winddiui.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "net/share_connections.h"
#include "spool_handles.h"
#include "win/plat_services.h"
#include "spool_testing.h"
#include "spool_store.h"

namespace plat::spool {

std::u16string printerKeyPath(const std::u16string& name) { return std::u16string(kPrintersKey) + u"\\" + name; }

namespace {

// Adding a printer looks for a key, clears what an unfinished add left and writes the new one:
// another process adding at the same time must not take this process's half-written key for
// such leftovers, so adds take turns on one machine-wide mutex (a holder that died hands it on).
inline constexpr const char16_t* kAddPrinterTurn = u"Global\\M714eSpoolerAddPrinter";

// A printer is set up after its key is whole: its driver's default device mode is stored and its
// driver initialises it, both through handles the driver opens by the printer's name. Until then
// the key carries this value, and only the thread adding it opens the printer: no other process
// lists it or prints to it half set up. A process killed before the value is cleared leaves a
// printer no one opens, made again by the next add.
inline constexpr const char16_t* kBeingAddedValue = u"Being Added";
thread_local std::u16string t_beingAddedHere;

bool beingAdded(HKEY key) {
    return RegQueryValueExW(key, kBeingAddedValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// A printer key this thread may open: whole, or the one it is adding.
std::optional<std::u16string> openableName(HKEY key) {
    std::optional<std::u16string> name = readString(key, u"Name");
    if (name && beingAdded(key) && _wcsicmp(name->c_str(), t_beingAddedHere.c_str()) != 0) return std::nullopt;
    return name;
}

// Printers are administered by the administrators group: a standard user, or an administrator
// whose process was not elevated, gets use access only.
bool userAdministersPrinters() { return plat::hostUserIsAdministrator(); }

// What AddPrinterW and SetPrinterW level 2 store of a printer, all but its name and status.
bool writeSettings(HKEY key, const PRINTER_INFO_2W& info) {
    const WCHAR* processor = info.pPrintProcessor && info.pPrintProcessor[0] ? info.pPrintProcessor : u"winprint";
    const WCHAR* datatype = info.pDatatype && info.pDatatype[0] ? info.pDatatype : u"RAW";
    return writeString(key, u"Share Name", info.pShareName) && writeString(key, u"Port", info.pPortName) &&
           writeString(key, u"Printer Driver", info.pDriverName) && writeString(key, u"Description", info.pComment) &&
           writeString(key, u"Location", info.pLocation) && writeString(key, u"Separator File", info.pSepFile) &&
           writeString(key, u"Print Processor", processor) && writeString(key, u"Datatype", datatype) &&
           writeString(key, u"Parameters", info.pParameters) &&
           writeDword(key, u"Attributes", info.Attributes | PRINTER_ATTRIBUTE_LOCAL) &&
           writeDword(key, u"Priority", info.Priority) && writeDword(key, u"Default Priority", info.DefaultPriority) &&
           writeDword(key, u"StartTime", info.StartTime) && writeDword(key, u"UntilTime", info.UntilTime);
}

std::vector<BYTE> readBinary(HKEY key, LPCWSTR value) {
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(key, value, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_BINARY) return {};
    std::vector<BYTE> out(bytes);
    if (RegQueryValueExW(key, value, nullptr, &type, out.data(), &bytes) != ERROR_SUCCESS) return {};
    out.resize(bytes);
    return out;
}

// The calling user's own device mode of a printer, as stored (checked by the caller).
std::vector<BYTE> readUserDevmode(const PrinterObject& printer) {
    HKEY user = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPerUserDevmodeKey, 0, KEY_READ, &user) != ERROR_SUCCESS) return {};
    std::vector<BYTE> out = readBinary(user, printer.name.c_str());
    RegCloseKey(user);
    return out;
}

// A printer name as OpenPrinterW takes it: "\\<server>\<rest>" or the rest alone; the server,
// when there is one, is this computer (reached over the network by its own name), kept as
// "\\<COMPUTER>".
struct NetworkName {
    std::u16string server, rest;
};

std::optional<NetworkName> splitNetworkName(std::u16string_view name) {
    if (!name.starts_with(u"\\\\")) return NetworkName{{}, std::u16string(name)};
    name.remove_prefix(2);
    const size_t slash = name.find(u'\\');
    if (slash == std::u16string_view::npos || slash == 0) return std::nullopt;
    WCHAR own[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(own, &size) || slash != size ||
        _wcsnicmp(std::u16string(name.substr(0, slash)).c_str(), own, size) != 0)
        return std::nullopt;  // another computer: not reachable here
    return NetworkName{u"\\\\" + std::u16string(own, size), std::u16string(name.substr(slash + 1))};
}

// The name a printer is stored under: the printer of that name, or, for a name reached over the
// network, the shared printer of that share name; none for a printer whose adding did not finish.
std::optional<std::u16string> storedPrinterName(const std::u16string& asked, bool byShare) {
    if (!validName(asked.c_str())) return std::nullopt;
    if (HKEY key = openKey(printerKeyPath(asked), false)) {
        std::optional<std::u16string> stored = openableName(key);
        RegCloseKey(key);
        if (stored) return stored;
    }
    if (!byShare) return std::nullopt;
    HKEY printers = openKey(kPrintersKey, false);
    if (!printers) return std::nullopt;
    std::optional<std::u16string> found;
    for (DWORD i = 0; !found; ++i) {
        WCHAR child[256];
        DWORD units = 256;
        if (RegEnumKeyExW(printers, i, child, &units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY key = nullptr;
        if (RegOpenKeyExW(printers, child, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        const std::optional<std::u16string> share = readString(key, u"Share Name");
        if ((readDword(key, u"Attributes") & PRINTER_ATTRIBUTE_SHARED) && share && !share->empty() &&
            _wcsicmp(share->c_str(), asked.c_str()) == 0)
            found = openableName(key);
        RegCloseKey(key);
    }
    RegCloseKey(printers);
    return found;
}

// Below HKCU: the user's printer connections, one key ",,<computer>,<printer>" each.
inline constexpr const char16_t* kConnectionsKey = u"Printers\\Connections";

std::u16string connectionKeyPath(const NetworkName& name) {
    return std::u16string(kConnectionsKey) + u"\\,," + name.server.substr(2) + u"," + name.rest;
}

// Levels 8 and 9: a single device mode pointer, the device mode after it; null when none.
BOOL answerDevmode(std::vector<BYTE> devmode, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
    // A stored device mode whose sizes disagree with its bytes would send its readers past them.
    if (!devmode.empty() && !devmodeFits(devmode.data(), devmode.size())) devmode.clear();
    const DWORD devmodeAt = (DWORD(sizeof(PRINTER_INFO_8W)) + 7) & ~DWORD(7);
    const DWORD needed = devmode.empty() ? DWORD(sizeof(PRINTER_INFO_8W)) : devmodeAt + DWORD(devmode.size());
    if (!fitsOrFail(needed, pPrinter, cbBuf, pcbNeeded)) return FALSE;
    PRINTER_INFO_8W info{};
    if (!devmode.empty()) {
        std::memcpy(pPrinter + devmodeAt, devmode.data(), devmode.size());
        info.pDevMode = reinterpret_cast<LPDEVMODEW>(pPrinter + devmodeAt);
    }
    std::memcpy(pPrinter, &info, sizeof(info));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// SetPrinterW levels 8 and 9: the device mode stored as one value, or the value deleted.
BOOL storeDevmode(HKEY key, LPCWSTR value, const BYTE* devmode) {
    LSTATUS rc = devmode ? RegSetValueExW(key, value, 0, REG_BINARY, devmode, devmodeBytes(devmode))
                         : RegDeleteValueW(key, value);
    if (!devmode && rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;  // nothing to clear
    if (rc != ERROR_SUCCESS) {
        SetLastError(DWORD(rc));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace

DWORD devmodeBytes(const BYTE* devmode) {
    WORD size = 0, extra = 0;
    std::memcpy(&size, devmode + kDmSizeAt, 2);
    std::memcpy(&extra, devmode + kDmSizeAt + 2, 2);
    return DWORD(size) + extra;
}

bool plausibleDmSize(const BYTE* devmode) {
    WORD size = 0;
    std::memcpy(&size, devmode + kDmSizeAt, 2);
    return size >= kDmMinimumSize && size <= kDmLargestPublicSize;
}

bool devmodeFits(const BYTE* devmode, size_t bytes) {
    return devmode && bytes >= kDmMinimumSize && plausibleDmSize(devmode) && devmodeBytes(devmode) == bytes;
}

std::shared_ptr<PrinterObject> printerFromHandle(HANDLE printer) {
    auto object = plat::lookupHandleAs<PrinterObject>(printer);
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

HKEY openPrinterKey(const PrinterObject& printer) {
    HKEY key = openKey(printerKeyPath(printer.name), false);
    if (!key) SetLastError(ERROR_INVALID_PRINTER_NAME);
    return key;
}

}  // namespace plat::spool

using namespace plat::spool;

namespace {

std::atomic<unsigned long> g_getPrinterCalls{0};
std::atomic<unsigned long> g_openPrinterCalls{0};
std::atomic<DWORD> g_refusedLevel{0};

// Where SetPrinterW level 7 keeps the directory action asked.
inline constexpr const char16_t* kDsActionValue = u"DsAction";

}  // namespace

WINBASEAPI unsigned long plat::spooler::getPrinterCalls() { return g_getPrinterCalls.load(); }
WINBASEAPI unsigned long plat::spooler::openPrinterCalls() { return g_openPrinterCalls.load(); }
WINBASEAPI void plat::spooler::refuseInfoLevel(DWORD level) { g_refusedLevel.store(level); }

namespace {

// AddPrinterW's own work, in the machine's turn of adding printers.
HANDLE addPrinterInTurn(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
    if (!localServer(pName)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    if (!userAdministersPrinters()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return nullptr;
    }
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(pPrinter);
    if (!info || !info->pPortName || !info->pPortName[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!validName(info->pPrinterName)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    if (!driverExists(info->pDriverName)) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return nullptr;
    }
    const std::u16string path = printerKeyPath(info->pPrinterName);
    if (HKEY existing = openKey(path, false)) {
        // In the machine's turn, a printer still being added is one whose adder died.
        const bool whole = readString(existing, u"Name").has_value() && !beingAdded(existing);
        RegCloseKey(existing);
        if (whole) {
            SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
            return nullptr;
        }
        // What an AddPrinterW that did not finish left: made again from the start (the
        // creation below fails if it is still there).
        (void)deleteTree(path);
    }
    LSTATUS rc = ERROR_SUCCESS;
    HKEY key = openKey(path, true, &rc);
    if (!key) {
        SetLastError(DWORD(rc));
        return nullptr;
    }
    const BYTE* devmode = reinterpret_cast<const BYTE*>(info->pDevMode);
    if (devmode && !plausibleDmSize(devmode)) {
        RegCloseKey(key);
        (void)deleteTree(path);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The printer's name is written last: a printer exists once it has one, so a process
    // killed before that leaves no half-made printer that anyone opens.
    bool ok = writeDword(key, kBeingAddedValue, 1) && writeSettings(key, *info) && writeDword(key, u"Status", 0) &&
              (!devmode ||
               RegSetValueExW(key, u"Default DevMode", 0, REG_BINARY, devmode, devmodeBytes(devmode)) == ERROR_SUCCESS) &&
              writeString(key, u"Name", info->pPrinterName);
    RegCloseKey(key);
    if (!ok) {
        // A printer is added whole or not at all: without its name the rest is never opened.
        (void)deleteTree(path);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HANDLE h = plat::registerHandle(std::make_shared<PrinterObject>(info->pPrinterName, DWORD(PRINTER_ALL_ACCESS)));
    t_beingAddedHere = info->pPrinterName;
    SetLastError(ERROR_SUCCESS);
    return h;
}

// The end of a printer's set-up: listed and opened by everyone from now on; false when that
// could not be stored.
bool finishAdding(HANDLE printer) {
    t_beingAddedHere.clear();
    auto object = printerFromHandle(printer);
    HKEY key = object ? openPrinterKey(*object) : nullptr;
    if (!key) return false;
    const LSTATUS rc = RegDeleteValueW(key, kBeingAddedValue);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

}  // namespace

namespace {

// The names of the subkeys of a key, in the registry's order; none when it does not open.
std::vector<std::u16string> subkeyNames(HKEY root, const char16_t* path) {
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        WCHAR child[256];
        DWORD units = 256;
        if (RegEnumKeyExW(key, i, child, &units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(child, units);
    }
    RegCloseKey(key);
    return names;
}

// One printer's level-2 answer as GetPrinterW gives it, its pointers into its own bytes; empty
// for a printer that does not open (gone, or its adding unfinished).
std::vector<BYTE> levelTwoAnswer(const std::u16string& name) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, nullptr)) return {};
    DWORD needed = 0;
    (void)GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> answer(needed);
    if (needed < sizeof(PRINTER_INFO_2W) || !GetPrinterW(printer, 2, answer.data(), needed, &needed)) answer.clear();
    ClosePrinter(printer);
    return answer;
}

// A pointer into an answer moved from `from` to `to`.
BYTE* moved(const void* pointer, const BYTE* from, BYTE* to) {
    return pointer ? to + (static_cast<const BYTE*>(pointer) - from) : nullptr;
}

}  // namespace

extern "C" {

WINBASEAPI HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
    // The machine's turn of adding printers lasts until the printer is set up, so that another
    // process adding the same printer finds it whole.
    const MachineTurn turn(kAddPrinterTurn, INFINITE);
    if (!turn.held()) {
        SetLastError(ERROR_BUSY);
        return nullptr;
    }
    HANDLE h = addPrinterInTurn(pName, Level, pPrinter);
    // Without a device mode of the installer's, the printer's default is its driver's, asked
    // once the printer exists: the module opens the printer to make it.
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
    if (h && !info->pDevMode) storeDriverDefault(h);
    // The driver's printer set up as the spooler sets up a new printer: its answer changes
    // nothing, a printer once added stays.
    if (!h) return nullptr;
    (void)sendPrinterEvent(h, PRINTER_EVENT_INITIALIZE, 0);
    if (!finishAdding(h)) {
        // Added whole or not at all.
        auto object = printerFromHandle(h);
        if (object) (void)deleteTree(printerKeyPath(object->name));
        plat::unregisterHandle(h);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return h;
}

WINBASEAPI BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
    g_openPrinterCalls.fetch_add(1);
    if (!phPrinter) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phPrinter = nullptr;
    // While its service is stopped the spooler answers no one, as Windows' RPC end does.
    if (!plat::serviceRunning(u"Spooler")) {
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return FALSE;
    }
    const std::optional<NetworkName> asked = pPrinterName ? splitNetworkName(pPrinterName) : std::nullopt;
    if (!asked) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    if (asked->rest.starts_with(u",")) {
        *phPrinter = openXcv(asked->rest.substr(1));
        return *phPrinter ? TRUE : FALSE;
    }
    std::optional<std::u16string> stored = storedPrinterName(asked->rest, !asked->server.empty());
    if (!stored) {  // none, or a printer whose adding did not finish
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    // A share of this server that refuses access until a network connection to it is made.
    if (!asked->server.empty() && plat::net::shareRefusesAccess(std::u16string(pPrinterName))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD access = pDefault && pDefault->DesiredAccess ? pDefault->DesiredAccess : DWORD(PRINTER_ACCESS_USE);
    if ((access & PRINTER_ACCESS_ADMINISTER) && !userAdministersPrinters()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    *phPrinter = plat::registerHandle(std::make_shared<PrinterObject>(std::move(*stored), access, asked->server));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI AddPrinterConnectionW(LPWSTR pName) {
    // The machine has no print servers to reach: what a server would answer when a connection
    // fails (ERROR_INVALID_NAME, RPC_S_SERVER_UNAVAILABLE, ...) is the host setting
    // M714E_CONNECTION_ERROR, a Windows error code.
    if (const char* failure = std::getenv("M714E_CONNECTION_ERROR"); failure && *failure) {
        char* end = nullptr;
        const unsigned long code = std::strtoul(failure, &end, 10);
        if (*end == 0 && code != 0) {
            SetLastError(DWORD(code));
            return FALSE;
        }
    }
    const std::optional<NetworkName> asked = pName ? splitNetworkName(pName) : std::nullopt;
    if (!asked || asked->server.empty() || asked->rest.starts_with(u",") ||
        !storedPrinterName(asked->rest, true)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    HKEY key = nullptr;
    const std::u16string path = connectionKeyPath(*asked);
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) {
        SetLastError(DWORD(rc));
        return FALSE;
    }
    const bool ok = writeString(key, u"Server", asked->server.c_str()) && writeString(key, u"Provider", u"win32spl.dll");
    RegCloseKey(key);
    if (!ok) (void)RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    return storedOrFail(ok);
}

WINBASEAPI BOOL WINAPI DeletePrinterConnectionW(LPWSTR pName) {
    const std::optional<NetworkName> asked = pName ? splitNetworkName(pName) : std::nullopt;
    if (!asked || asked->server.empty()) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    const std::u16string path = connectionKeyPath(*asked);
    HKEY connection = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &connection) != ERROR_SUCCESS) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    RegCloseKey(connection);
    // The driver is told while the connection still stands, on a handle reached by its name.
    HANDLE printer = nullptr;
    if (OpenPrinterW(pName, &printer, nullptr)) {
        (void)sendPrinterEvent(printer, PRINTER_EVENT_DELETE_CONNECTION, PRINTER_EVENT_FLAG_NO_UI);
        ClosePrinter(printer);
    }
    const LSTATUS rc = RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc == ERROR_FILE_NOT_FOUND ? DWORD(ERROR_INVALID_PRINTER_NAME) : DWORD(rc));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
    if (plat::lookupHandleAs<XcvObject>(hPrinter)) {
        plat::unregisterHandle(hPrinter);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return FALSE;
    plat::unregisterHandle(hPrinter);
    if (!completeOpenJob(*printer)) return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI DeletePrinter(HANDLE hPrinter) {
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return FALSE;
    const std::u16string path = printerKeyPath(printer->name);
    HKEY key = openPrinterKey(*printer);
    if (!key) return FALSE;
    RegCloseKey(key);
    // The driver is told while the printer still has its data.
    (void)sendPrinterEvent(hPrinter, PRINTER_EVENT_DELETE, PRINTER_EVENT_FLAG_NO_UI);
    deleteJobFiles(printer->name);
    LSTATUS rc = deleteTree(path);
    if (rc != ERROR_SUCCESS) {
        SetLastError(DWORD(rc));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
    g_getPrinterCalls.fetch_add(1);
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return FALSE;
    if (!pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if ((Level < 1 || Level > 9 || Level == 3 || Level == 6) || Level == g_refusedLevel.load()) {
        *pcbNeeded = 0;
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    HKEY key = openPrinterKey(*printer);
    if (!key) return FALSE;
    if (Level == 7) {
        // A printer never asked to publish or unpublish answers by its published attribute.
        const DWORD published = readDword(key, u"Attributes") & PRINTER_ATTRIBUTE_PUBLISHED;
        const DWORD action = readDword(key, kDsActionValue, published ? DSPRINT_PUBLISH : DSPRINT_UNPUBLISH);
        RegCloseKey(key);
        if (!fitsOrFail(DWORD(sizeof(PRINTER_INFO_7W)), pPrinter, cbBuf, pcbNeeded)) return FALSE;
        const PRINTER_INFO_7W info{nullptr, action};
        std::memcpy(pPrinter, &info, sizeof(info));
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    if (Level == 8 || Level == 9) {
        std::vector<BYTE> devmode = Level == 8 ? readBinary(key, u"Default DevMode") : readUserDevmode(*printer);
        RegCloseKey(key);
        return answerDevmode(std::move(devmode), pPrinter, cbBuf, pcbNeeded);
    }
    auto text = [&](LPCWSTR value) { return readString(key, value).value_or(u""); };
    const std::u16string name = printer->shownName(), server = printer->server, share = text(u"Share Name"), port = text(u"Port"),
                         driver = text(u"Printer Driver"), comment = text(u"Description"),
                         location = text(u"Location"), sepFile = text(u"Separator File"),
                         processor = text(u"Print Processor"), datatype = text(u"Datatype"),
                         parameters = text(u"Parameters");
    const std::u16string description = name + u"," + driver + u"," + location;
    // Level 2's device mode is the calling user's own where they keep one, as Windows answers
    // it, else the printer's. One whose sizes disagree with its bytes would send its readers
    // past them.
    std::vector<BYTE> devmode = Level == 2 ? readUserDevmode(*printer) : std::vector<BYTE>();
    if (!devmode.empty() && !devmodeFits(devmode.data(), devmode.size())) devmode.clear();
    if (Level == 2 && devmode.empty()) devmode = readBinary(key, u"Default DevMode");
    if (!devmode.empty() && !devmodeFits(devmode.data(), devmode.size())) devmode.clear();
    DWORD attributes = readDword(key, u"Attributes"), priority = readDword(key, u"Priority"),
          defaultPriority = readDword(key, u"Default Priority"), start = readDword(key, u"StartTime"),
          until = readDword(key, u"UntilTime"), status = readDword(key, u"Status");
    DWORD jobs = 0;
    HKEY jobsKey = nullptr;
    if (RegOpenKeyExW(key, u"Jobs", 0, KEY_READ, &jobsKey) == ERROR_SUCCESS) {
        RegQueryInfoKeyW(jobsKey, nullptr, nullptr, nullptr, &jobs, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
        RegCloseKey(jobsKey);
    }
    RegCloseKey(key);
    // A printer reached over the network is a network printer of this user's, not a local one.
    if (printer->connection()) attributes = (attributes & ~DWORD(PRINTER_ATTRIBUTE_LOCAL)) | PRINTER_ATTRIBUTE_NETWORK;
    const std::u16string* serverText = printer->connection() ? &server : nullptr;

    if (Level == 4) {
        Packer packer(sizeof(PRINTER_INFO_4W));
        packer.add(&name);
        packer.add(serverText);
        if (!fitsOrFail(packer.needed(), pPrinter, cbBuf, pcbNeeded)) return FALSE;
        std::vector<LPWSTR> at = packer.write(pPrinter);
        const PRINTER_INFO_4W info{at[0], at[1], attributes};
        std::memcpy(pPrinter, &info, sizeof(info));
    } else if (Level == 5) {
        Packer packer(sizeof(PRINTER_INFO_5W));
        for (const std::u16string* s : {&name, &port}) packer.add(s);
        if (!fitsOrFail(packer.needed(), pPrinter, cbBuf, pcbNeeded)) return FALSE;
        std::vector<LPWSTR> at = packer.write(pPrinter);
        // The time-outs are the spooler's defaults for a local port.
        PRINTER_INFO_5W info{at[0], at[1], attributes, 15000, 45000};
        std::memcpy(pPrinter, &info, sizeof(info));
    } else if (Level == 1) {
        Packer packer(sizeof(PRINTER_INFO_1W));
        for (const std::u16string* s : {&description, &name, &comment}) packer.add(s);
        if (!fitsOrFail(packer.needed(), pPrinter, cbBuf, pcbNeeded)) return FALSE;
        std::vector<LPWSTR> at = packer.write(pPrinter);
        PRINTER_INFO_1W info{0x00800000 /* PRINTER_ENUM_ICON8 */, at[0], at[1], at[2]};
        std::memcpy(pPrinter, &info, sizeof(info));
    } else {
        // No security descriptor is kept: that member stays null. The device mode follows the
        // strings, aligned for its fields.
        Packer packer(sizeof(PRINTER_INFO_2W));
        for (const std::u16string* s : {&name, &share, &port, &driver, &comment, &location, &sepFile, &processor,
                                        &datatype, &parameters, serverText})
            packer.add(s);
        const DWORD devmodeAt = (packer.needed() + 7) & ~DWORD(7);
        const DWORD needed = devmode.empty() ? packer.needed() : devmodeAt + DWORD(devmode.size());
        if (!fitsOrFail(needed, pPrinter, cbBuf, pcbNeeded)) return FALSE;
        std::vector<LPWSTR> at = packer.write(pPrinter);
        PRINTER_INFO_2W info{};
        if (!devmode.empty()) {
            std::memcpy(pPrinter + devmodeAt, devmode.data(), devmode.size());
            info.pDevMode = reinterpret_cast<LPDEVMODEW>(pPrinter + devmodeAt);
        }
        info.pServerName = at[10];
        info.pPrinterName = at[0];
        info.pShareName = at[1];
        info.pPortName = at[2];
        info.pDriverName = at[3];
        info.pComment = at[4];
        info.pLocation = at[5];
        info.pSepFile = at[6];
        info.pPrintProcessor = at[7];
        info.pDatatype = at[8];
        info.pParameters = at[9];
        info.Attributes = attributes;
        info.Priority = priority;
        info.DefaultPriority = defaultPriority;
        info.StartTime = start;
        info.UntilTime = until;
        info.Status = status;
        info.cJobs = jobs;
        std::memcpy(pPrinter, &info, sizeof(info));
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                     LPDWORD pcbNeeded, LPDWORD pcReturned) {
    if (!pcbNeeded || !pcReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcReturned = 0;
    if ((Flags & PRINTER_ENUM_LOCAL) && !localServer(Name)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    if (Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::vector<std::u16string> names;
    if (Flags & PRINTER_ENUM_LOCAL) names = subkeyNames(HKEY_LOCAL_MACHINE, kPrintersKey);
    if (Flags & PRINTER_ENUM_CONNECTIONS) {
        // ",,<computer>,<printer>" is the connection "\\<computer>\<printer>".
        for (const std::u16string& key : subkeyNames(HKEY_CURRENT_USER, kConnectionsKey)) {
            const size_t comma = key.find(u',', 2);
            if (!key.starts_with(u",,") || comma == std::u16string::npos) continue;
            names.push_back(u"\\\\" + key.substr(2, comma - 2) + u"\\" + key.substr(comma + 1));
        }
    }
    std::vector<std::vector<BYTE>> answers;
    for (const std::u16string& name : names)
        if (std::vector<BYTE> answer = levelTwoAnswer(name); !answer.empty()) answers.push_back(std::move(answer));
    // Each answer keeps its own layout after the records, aligned for its device mode.
    auto aligned = [](size_t at) { return (at + 7) & ~size_t(7); };
    size_t needed = answers.size() * sizeof(PRINTER_INFO_2W);
    for (const std::vector<BYTE>& answer : answers) needed = aligned(needed) + answer.size();
    if (!fitsOrFail(DWORD(needed), pPrinterEnum, cbBuf, pcbNeeded)) return FALSE;
    size_t at = answers.size() * sizeof(PRINTER_INFO_2W);
    for (size_t i = 0; i < answers.size(); ++i) {
        at = aligned(at);
        const BYTE* from = answers[i].data();
        BYTE* to = pPrinterEnum + at;
        std::memcpy(to, from, answers[i].size());
        PRINTER_INFO_2W info;
        std::memcpy(&info, from, sizeof info);
        for (LPWSTR* text : {&info.pServerName, &info.pPrinterName, &info.pShareName, &info.pPortName,
                             &info.pDriverName, &info.pComment, &info.pLocation, &info.pSepFile,
                             &info.pPrintProcessor, &info.pDatatype, &info.pParameters})
            *text = reinterpret_cast<LPWSTR>(moved(*text, from, to));
        info.pDevMode = reinterpret_cast<LPDEVMODEW>(moved(info.pDevMode, from, to));
        info.pSecurityDescriptor = nullptr;
        std::memcpy(pPrinterEnum + i * sizeof info, &info, sizeof info);
        at += answers[i].size();
    }
    *pcReturned = DWORD(answers.size());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return FALSE;
    if (Level == 8 || Level == 9) {
        // The user's own device mode is theirs to set; the printer's default is the
        // administrators', as the rest of the printer's settings are.
        if (Level == 8 && !(printer->access & PRINTER_ACCESS_ADMINISTER)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        auto* info = reinterpret_cast<PRINTER_INFO_8W*>(pPrinter);
        if (!info || Command != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const BYTE* devmode = reinterpret_cast<const BYTE*>(info->pDevMode);
        if (devmode && !plausibleDmSize(devmode)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        HKEY key = openPrinterKey(*printer);
        if (!key) return FALSE;
        if (Level == 8) {
            const BOOL ok = storeDevmode(key, u"Default DevMode", devmode);
            RegCloseKey(key);
            return ok;
        }
        RegCloseKey(key);
        HKEY user = nullptr;
        const LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, kPerUserDevmodeKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &user, nullptr);
        if (rc != ERROR_SUCCESS) {
            SetLastError(DWORD(rc));
            return FALSE;
        }
        const BOOL ok = storeDevmode(user, printer->name.c_str(), devmode);
        RegCloseKey(user);
        return ok;
    }
    if (Level != 2 && Level != 7) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (!(printer->access & PRINTER_ACCESS_ADMINISTER)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (Level == 7) {
        const auto* info = reinterpret_cast<const PRINTER_INFO_7W*>(pPrinter);
        const DWORD known = DSPRINT_PUBLISH | DSPRINT_UPDATE | DSPRINT_UNPUBLISH | DSPRINT_REPUBLISH;
        if (!info || Command != 0 || !info->dwAction || (info->dwAction & ~known) ||
            ((info->dwAction & DSPRINT_PUBLISH) && (info->dwAction & DSPRINT_UNPUBLISH))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        HKEY key = openPrinterKey(*printer);
        if (!key) return FALSE;
        // An update or a republish keeps the printer where it is: only publishing and
        // unpublishing change what level 7 answers.
        const bool moves = info->dwAction & (DSPRINT_PUBLISH | DSPRINT_UNPUBLISH);
        const bool ok = !moves || writeDword(key, kDsActionValue, info->dwAction & (DSPRINT_PUBLISH | DSPRINT_UNPUBLISH));
        RegCloseKey(key);
        return storedOrFail(ok);
    }
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(pPrinter);
    if (!info || Command != 0 || !info->pPortName || !info->pPortName[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Printers are not renamed here.
    if (!info->pPrinterName || lstrcmpiW(info->pPrinterName, printer->name.c_str()) != 0) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    if (!driverExists(info->pDriverName)) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return FALSE;
    }
    const BYTE* devmode = reinterpret_cast<const BYTE*>(info->pDevMode);
    if (devmode && !plausibleDmSize(devmode)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HKEY key = openPrinterKey(*printer);
    if (!key) return FALSE;
    // One store call per value: each lands whole, and a reader sees either the old or the new.
    bool ok = writeSettings(key, *info) &&
              (!devmode || RegSetValueExW(key, u"Default DevMode", 0, REG_BINARY, devmode, devmodeBytes(devmode)) ==
                               ERROR_SUCCESS);
    RegCloseKey(key);
    return storedOrFail(ok);
}

}  // extern "C"
