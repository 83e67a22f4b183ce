// The port check.
#include "PortChecker.h"

#include <winspool.h>

#include <cstring>
#include <vector>

#include "InstallerContext.h"
#include "MISCText.h"

PortChecker::PortChecker() {
    WCHAR path[MAX_PATH];
    if (GetSystemDirectoryW(path, MAX_PATH) && MiscText::Append(path, MAX_PATH, WTEXT("\\Winspool.drv")))
        Spooler = LoadLibraryW(path);
}

PortChecker::~PortChecker() {
    if (Spooler) FreeLibrary(Spooler);
}

void BuildPortBlock(const WCHAR* port, BYTE (&block)[kPortBlockBytes]) {
    std::memset(block, 0, sizeof block);
    const size_t n = port ? MiscText::Length(port) : 0;
    std::memcpy(block, port, (n < 63 ? n : 63) * sizeof(WCHAR));
    const DWORD version = 1, size = kPortBlockBytes;
    std::memcpy(block + 128, &version, 4);
    std::memcpy(block + 136, &size, 4);
    std::memcpy(block + 312, port, (n < 32 ? n : 32) * sizeof(WCHAR));
}

int AddLocalPortThroughXcv(PortChecker& checker) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    WCHAR monitor[] = WTEXT(",XcvMonitor Local Port");
    HANDLE xcv = nullptr;
    (void)OpenPrinterW(monitor, &xcv, &defaults);
    BYTE block[kPortBlockBytes];
    BuildPortBlock(checker.Port, block);
    using XcvData = BOOL(WINAPI*)(HANDLE, PCWSTR, PBYTE, DWORD, PBYTE, DWORD, PDWORD, PDWORD);
    XcvData send = checker.Spooler ? reinterpret_cast<XcvData>(reinterpret_cast<void*>(GetProcAddress(checker.Spooler, "XcvDataW")))
                                   : nullptr;
    int result = 0;
    if (send) {
        DWORD needed = 0, status = 0;
        // The monitor's answer is in the status: a port it refused is no port, one that is there
        // already is the port wanted.
        result = send(xcv, WTEXT("AddPort"), block, kPortBlockBytes, nullptr, 0, &needed, &status) &&
                         (status == ERROR_SUCCESS || status == ERROR_ALREADY_EXISTS)
                     ? 1
                     : 0;
        if (!result && status != ERROR_SUCCESS) SetLastError(status);
    }
    if (xcv) ClosePrinter(xcv);
    return result;
}

int EnsurePortExists(PortChecker& checker, const WCHAR* port) {
    checker.Port = port;
    DWORD needed = 0, count = 0;
    EnumPortsW(nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (needed && EnumPortsW(nullptr, 1, buffer.data(), needed, &needed, &count)) {
        const PORT_INFO_1W* ports = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
        for (DWORD i = 0; i < count; ++i)
            if (port && ports[i].pName && _wcsicmp(ports[i].pName, port) == 0) return 1;
    }
    if (Installer().OsKind < 2) return 1;
    return AddLocalPortThroughXcv(checker);
}
