// The spooler's store: where drivers and printers live in the registry, the checks on the
// names that become key names there, and the packing of answer structures with their strings
// into a caller's buffer. Every call group (drivers, printers, and later printer data, forms,
// jobs) works through it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "win/plat.h"

namespace plat::spool {

// The machine's own environment follows its processor: "Windows x64", or "Windows NT x86" on a
// 32-bit machine, whose drivers live in their own folder and key (read at each call, since a
// host setting can change it between questions).
const char16_t* localEnvironment();
// The environment a 32-bit machine keeps beside the local one on 64-bit Windows, and the other
// way round: known to the spooler but holding no drivers here.
const char16_t* otherEnvironment();
inline constexpr DWORD kDriverVersion = 3;
// GetPrinterDriverDirectoryW's answer, where installers put a driver's files before adding it;
// adding the driver copies them into its version folder, where the spooler keeps them.
std::u16string driverStagingDirectory();
std::u16string driverDirectory();
std::u16string driversKey();
inline constexpr const char16_t* kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";

// Printer and driver names become registry key names: a backslash would reach another key, a
// comma is the spooler's own separator, and an unbounded name would bloat the store.
inline constexpr size_t kMaxNameUnits = 220;
bool validName(LPCWSTR name);

// Null or empty means this machine; another server name is not reachable here.
bool localServer(LPCWSTR server);
// Null, empty or the local environment.
bool knownEnvironment(LPCWSTR environment);
// A level-1 question about this machine's own environment: false, with the error set, for
// another server, another environment or another level.
bool machineLevelOneRequest(LPCWSTR server, LPCWSTR environment, DWORD level);
// The end of a call that stored values: TRUE, or FALSE with ERROR_NOT_ENOUGH_MEMORY when a
// value could not be stored.
BOOL storedOrFail(bool stored);

// A key below HKLM, opened (create false) or created; null on failure with the registry's code
// in *error.
HKEY openKey(const std::u16string& path, bool create, LSTATUS* error = nullptr);
// RegDeleteTreeW of a key of the store (a path under HKEY_LOCAL_MACHINE), as the system.
[[nodiscard]] LSTATUS deleteTree(const std::u16string& path);

std::optional<std::u16string> readString(HKEY key, LPCWSTR value);
DWORD readDword(HKEY key, LPCWSTR value, DWORD fallback = 0);
std::vector<std::u16string> readMultiString(HKEY key, LPCWSTR value);
bool writeString(HKEY key, LPCWSTR value, LPCWSTR text);  // null text stores an empty one
bool writeDword(HKEY key, LPCWSTR value, DWORD number);
bool writeMultiString(HKEY key, LPCWSTR value, LPCWSTR list);  // list in NUL-separated form

// Below HKCU: the user's own device mode of each printer, a value named as the printer.
inline constexpr const char16_t* kPerUserDevmodeKey = u"Printers\\DevModePerUser";

// A printer's key below HKLM.
std::u16string printerKeyPath(const std::u16string& name);

// True when a driver of that name is installed.
bool driverExists(LPCWSTR name);

// The file name part of a path (after its last backslash or slash).
std::u16string fileName(LPCWSTR path);

// Lays out a fixed structure followed by its strings in a caller's buffer. First every string
// is added (measured), then, when the buffer is large enough, written out.
class Packer {
public:
    explicit Packer(size_t fixedSize) : fixed_(fixedSize) {}
    // Index of a string slot; null texts stay null pointers.
    void add(const std::u16string* text) { texts_.push_back(text); }
    DWORD needed() const;
    // Writes the strings after the fixed part and returns their addresses in add order.
    std::vector<LPWSTR> write(BYTE* buffer) const;

private:
    size_t fixed_;
    std::vector<const std::u16string*> texts_;
};

// Sets *pcbNeeded and the last error; true when the answer fits in cbBuf.
bool fitsOrFail(DWORD needed, BYTE* buffer, DWORD cbBuf, LPDWORD pcbNeeded);

// Where a device mode keeps dmSpecVersion, dmSize (dmDriverExtra follows) and dmFields, and the
// bytes up to and including dmFields that every device mode has.
inline constexpr size_t kDmVersionAt = 64, kDmSizeAt = 68, kDmFieldsAt = 72, kDmMinimumSize = 76;
// dmSize + dmDriverExtra: the bytes the device mode says it has.
DWORD devmodeBytes(const BYTE* devmode);
// The public part's sizes a device mode may have: through dmFields, up to the whole DEVMODEW.
inline constexpr WORD kDmLargestPublicSize = 220;
bool plausibleDmSize(const BYTE* devmode);
// True when `bytes` bytes hold a device mode whose dmSize + dmDriverExtra are exactly those
// bytes: the only stored device modes the spooler hands out.
bool devmodeFits(const BYTE* devmode, size_t bytes);

// A machine-wide named mutex held for a scope, for what processes must do in turn; held() is
// false when it could not be had within `waitMs`, with the error set. A holder that died hands
// it on abandoned.
class MachineTurn {
public:
    MachineTurn(const char16_t* name, DWORD waitMs) : mutex_(CreateMutexW(nullptr, FALSE, name)) {
        if (!mutex_) return;
        const DWORD w = WaitForSingleObject(mutex_, waitMs);
        held_ = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
        if (!held_) SetLastError(w == WAIT_TIMEOUT ? DWORD(ERROR_TIMEOUT) : GetLastError());
    }
    ~MachineTurn() {
        if (held_) ReleaseMutex(mutex_);
        if (mutex_) CloseHandle(mutex_);
    }
    MachineTurn(const MachineTurn&) = delete;
    MachineTurn& operator=(const MachineTurn&) = delete;
    bool held() const { return held_; }

private:
    HANDLE mutex_;
    bool held_ = false;
};

}  // namespace plat::spool
