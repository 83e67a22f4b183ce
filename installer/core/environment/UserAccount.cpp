// User: the account's and the computer's facts, each through the system library that answers
// it, bound by name so that a missing library gives an empty answer rather than a failed load.
// Winsock's header comes before the others, as it must on Windows.
#include <winsock2.h>

#include <lm.h>
#include <shlobj.h>
#include <userenv.h>

#include "OperatingSystem.h"
#include "User.h"
#include "XProcess.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

template <typename F>
F bound(HMODULE module, const char* name) {
    return module != nullptr ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

using NetWkstaUserGetInfoFunction = NET_API_STATUS(WINAPI*)(LPWSTR, DWORD, LPBYTE*);
using NetApiBufferFreeFunction = NET_API_STATUS(WINAPI*)(LPVOID);
using SHGetFolderPathFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
using GetUserProfileDirectoryFunction = BOOL(WINAPI*)(HANDLE, LPWSTR, LPDWORD);
using WSAStartupFunction = int(WINAPI*)(WORD, LPWSADATA);
using WSACleanupFunction = int(WINAPI*)();
using gethostnameFunction = int(WINAPI*)(char*, int);
using gethostbynameFunction = hostent*(WINAPI*)(const char*);
using inet_ntoaFunction = char*(WINAPI*)(in_addr);

const int kPersonalFolder = 5;      // CSIDL_PERSONAL
const int kApplicationData = 26;    // CSIDL_APPDATA
const DWORD kCurrentFolderPath = 0;  // SHGFP_TYPE_CURRENT
const WORD kWinsockVersion = MAKEWORD(2, 2);
const int kHostNameRoom = 260;
const DWORD kTokenQuery = TOKEN_QUERY;

}  // namespace

bool User::GetCurrentUserName(CXString& name) {
    name.Empty();
    try {
        OperatingSystem loader;
        HMODULE netapi = loader.LoadModule(WTEXT("netapi32.dll"));
        auto getInfo = bound<NetWkstaUserGetInfoFunction>(netapi, "NetWkstaUserGetInfo");
        auto release = bound<NetApiBufferFreeFunction>(netapi, "NetApiBufferFree");
        if (getInfo == nullptr || release == nullptr) return false;
        LPBYTE buffer = nullptr;
        if (getInfo(nullptr, 0, &buffer) != NERR_Success) return false;
        name = reinterpret_cast<WKSTA_USER_INFO_0*>(buffer)->wkui0_username;
        (void)release(buffer);
        return true;
    } catch (const ExceptionOperatingSystemFailure&) {
        return false;
    }
}

CXString User::GetUserNameW() {
    CXString name;
    (void)GetCurrentUserName(name);
    return name;
}

CXString User::GetComputerIPAddressStr() {
    const CXString path = ZantoUtilities::formatString(WTEXT("%s\\Ws2_32.dll"),
                                                        static_cast<const WCHAR*>(OperatingSystem().GetSystemDirectoryW()));
    HMODULE winsock = LoadLibraryW(path);
    if (reinterpret_cast<ULONG_PTR>(winsock) <= HINSTANCE_ERROR) return CXString();
    char address[MAX_PATH] = {0};
    auto startup = bound<WSAStartupFunction>(winsock, "WSAStartup");
    auto cleanup = bound<WSACleanupFunction>(winsock, "WSACleanup");
    auto hostName = bound<gethostnameFunction>(winsock, "gethostname");
    auto byName = bound<gethostbynameFunction>(winsock, "gethostbyname");
    auto toText = bound<inet_ntoaFunction>(winsock, "inet_ntoa");
    WSADATA data;
    if (startup && cleanup && hostName && byName && toText && startup(kWinsockVersion, &data) == 0) {
        if (data.wVersion == kWinsockVersion) {
            char name[kHostNameRoom] = {0};
            hostent* host = hostName(name, kHostNameRoom) == 0 ? byName(name) : nullptr;
            // Every address in turn: the list's last is the one kept.
            for (int i = 0; host != nullptr && host->h_addr_list[i] != nullptr; ++i) {
                in_addr one;
                memcpy(&one, host->h_addr_list[i], sizeof one);
                const char* text = toText(one);
                if (text != nullptr) lstrcpynA(address, text, MAX_PATH);
            }
        }
        (void)cleanup();
    }
    (void)FreeLibrary(winsock);
    return CXString(address);
}

CXString User::GetPersonalFolderPath(int folderId) {
    WCHAR path[MAX_PATH] = {0};
    HMODULE shell = LoadLibraryW(WTEXT("ShFolder.dll"));
    if (auto folderPath = bound<SHGetFolderPathFunction>(shell, "SHGetFolderPathW"))
        (void)folderPath(nullptr, folderId, nullptr, kCurrentFolderPath, path);
    if (shell != nullptr) (void)FreeLibrary(shell);
    if (path[0] == 0) (void)GetWindowsDirectoryW(path, MAX_PATH);
    return CXString(path);
}

CXString User::GetPersonalFolder() { return GetPersonalFolderPath(kPersonalFolder); }
CXString User::GetUserApplicationDirectory() { return GetPersonalFolderPath(kApplicationData); }

CXString User::GetProcessOwner() { return XProcess().GetProcessOwner(); }

CXString User::GetUserProfileDirectory() {
    OperatingSystem loader;
    HMODULE userenv = nullptr;
    try {
        userenv = loader.LoadModule(WTEXT("userenv.dll"));
    } catch (const ExceptionOperatingSystemFailure&) {
        ZANTO_THROW(ExceptionUserFailure, "User::GetUserProfileDirectory", CXString());
    }
    auto profileDirectory = bound<GetUserProfileDirectoryFunction>(userenv, "GetUserProfileDirectoryW");
    if (profileDirectory == nullptr) ZANTO_THROW(ExceptionUserFailure, "User::GetUserProfileDirectory", CXString());
    XProcess process;
    HANDLE token = process.CreateProcessToken(kTokenQuery);
    DWORD size = 0;
    (void)profileDirectory(token, nullptr, &size);
    CXString folder;
    if (size > 0) {
        WCHAR* buffer = folder.GetBuffer(int(size));
        const BOOL read = profileDirectory(token, buffer, &size);
        folder.ReleaseBuffer();
        if (read) return folder;
    }
    ZANTO_THROW(ExceptionUserFailure, "User::GetUserProfileDirectory", CXString());
}
