// Internal services of the platform layer that its areas share (host root, UTF-8 bridging,
// handle table). System code never includes this: it speaks only the Windows interfaces.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/types.h"

namespace plat {

// --- Text bridging to Linux APIs (UTF-8) ---
WINBASEAPI std::string toUtf8(std::u16string_view s);
WINBASEAPI std::string toUtf8(const char16_t* s);  // null-safe: nullptr gives ""
WINBASEAPI std::u16string fromUtf8(std::string_view s);
// Length of a null-terminated UTF-16 string.
inline size_t wlen(const char16_t* s) {
    size_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

// One word of a Windows command line, quoted where the system's rules need it (blanks, tabs,
// quotes; backslashes before a quote doubled), so that splitting the line gives it back whole.
WINBASEAPI std::u16string quotedCommandWord(std::u16string_view word);

// --- Threads ---
// Calls `hook` on every thread of CreateThread as it ends, before its handle is signalled, so
// that what an area keeps per thread (the windowing layer's queue and windows) is gone by the
// time a waiter sees the thread end, as on Windows. Hooks stay for the life of the process.
WINBASEAPI void addThreadEndHook(void (*hook)());

// --- The simulated machine ---
// The host root folder: $M714E_HOST_ROOT, else ~/.m714e/host for a person. Read on every call
// so that a test can point a fresh root at each case. Created on demand.
WINBASEAPI std::filesystem::path hostRoot();
// Creates the folder and any missing parents as owner-only (0700 whatever the umask); folders
// that exist are left as they are. False (ec set) when one cannot be made.
WINBASEAPI bool createOwnerDirectories(const std::filesystem::path& dir, std::error_code& ec);
// Opens a host file for writing from its start ("wb"), made or truncated, and owner-only (0600
// whatever the umask, also when it was there before); null with errno set on failure.
WINBASEAPI FILE* createOwnerFile(const std::filesystem::path& file);
// Host settings come from the environment, with the defaults a person would get.
WINBASEAPI std::u16string hostUserName();      // $M714E_USER, default "User"
WINBASEAPI std::u16string hostComputerName();  // $M714E_COMPUTERNAME, default "M714E-PC"
WINBASEAPI UINT hostAnsiCodePage();            // $M714E_ACP, default 1252
// Whether the host's user acts as an administrator ($M714E_ADMIN: "1", the default, yes; "filtered"
// (not elevated) and "0" no). The token's groups and the spooler's access checks follow it.
WINBASEAPI bool hostUserIsAdministrator();
// The host setting M714E_SERVICE=1: the process plays a service, in session 0 on a window
// station no user sees.
WINBASEAPI bool hostRunsAsService();

// --- Files ---
// CopyFileW, with the copy flushed but not its folder's new name: for one who places several
// files in one folder and then flushes the folder once with syncFolderOf.
WINBASEAPI BOOL copyFileLeavingFolderUnsynced(LPCWSTR from, LPCWSTR to, BOOL failIfExists);
// CopyFileW (replacing) of each pair, all copies flushed at once and only then each put in its
// target's place, the folders not flushed: for one who places several files together. FALSE at
// the first refusal or failure, with the last error and the pair's index in *failed; the copies
// put in place before it stay.
WINBASEAPI BOOL copyFilesFlushedTogether(const std::vector<std::pair<std::u16string, std::u16string>>& copies,
                                         size_t* failed = nullptr);
// Flushes the names in a folder (a Windows path) to the disk.
WINBASEAPI void syncFolderOf(LPCWSTR folder);

// --- Windows paths on the host ---
// The Linux path a Windows path names: C:\... (any drive x) under <root>/drive_x, Z:\ the Linux
// root, a leading '/' a Linux path as it is, anything else relative to the current directory.
// '.' and '..' are resolved and existing components are matched case-insensitively; a missing
// component keeps the caller's spelling. Empty for a path that cannot be mapped.
WINBASEAPI std::filesystem::path hostPath(std::u16string_view windowsPath);
// The Windows form of a host path: files under the host root as C:\..., others as Z:\....
WINBASEAPI std::u16string windowsPath(const std::filesystem::path& hostPath);

// --- Modules (HMODULE = load base address) ---
// The module (shared object or the executable) that holds an address, or nullptr.
WINBASEAPI HMODULE moduleFromAddress(const void* address);
// The module's file on the host (symlinks resolved), or empty for a handle that is no loaded
// module. A data-file handle's tag bits are ignored.
WINBASEAPI std::filesystem::path modulePath(HMODULE module);
// A symbol defined by that module itself (never one found in a module it depends on), or nullptr.
// nullptr module means the executable; a data-file handle's tag bits are ignored.
WINBASEAPI void* moduleSymbol(HMODULE module, const char* name);

// --- Heaps ---
// The heaps HeapCreate made that are not destroyed yet, oldest first, and the number of blocks
// allocated in one of them (0 for a handle that is no live heap): how a test sees that a
// module's private heap is empty again.
WINBASEAPI std::vector<HANDLE> liveCreatedHeaps();
WINBASEAPI size_t heapBlockCount(HANDLE heap);

// --- Kernel objects behind HANDLE values ---
// Everything CloseHandle can close derives from this; the table keeps one reference per
// open handle, so an object lives while any handle or in-flight call holds it.
class WINBASEAPI KernelObject {
public:
    virtual ~KernelObject();
    // Called once when the last handle to the object is closed (before destruction).
    virtual void onLastHandleClosed() {}
};

// Registers an object and returns its new handle (never nullptr or INVALID_HANDLE_VALUE).
WINBASEAPI HANDLE registerHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or nullptr for an unknown or closed handle.
WINBASEAPI std::shared_ptr<KernelObject> lookupHandle(HANDLE h);
template <class T>
std::shared_ptr<T> lookupHandleAs(HANDLE h) {
    return std::dynamic_pointer_cast<T>(lookupHandle(h));
}
// Removes the handle; false when it was not open.
WINBASEAPI bool unregisterHandle(HANDLE h);

}  // namespace plat
