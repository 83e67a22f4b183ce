// The port check before a printer share is installed locally: a local port named like the share
// must exist, and when the spooler does not list it, the Local Port monitor is asked for it
// through its configuration interface ("XcvDataW" of the spooler module loaded at construction).
#pragma once

#include <windows.h>

inline constexpr DWORD kPortBlockBytes = 964;

struct PortChecker {
    PortChecker();
    ~PortChecker();
    PortChecker(const PortChecker&) = delete;
    PortChecker& operator=(const PortChecker&) = delete;

    const WCHAR* Port = nullptr;
    HMODULE Spooler = nullptr;
};

// 1 when the port is there (or the OS kind is below 2, where no port is added), else the
// result of AddLocalPortThroughXcv.
int EnsurePortExists(PortChecker& checker, const WCHAR* port);
// 1 when the Local Port monitor made the port or has it already.
int AddLocalPortThroughXcv(PortChecker& checker);
// The block "AddPort" carries: the name (63 characters) at 0, version 1 at 128, the size 964 at
// 136 and the name again, cut to 32 characters, in the queue field at 312.
void BuildPortBlock(const WCHAR* port, BYTE (&block)[kPortBlockBytes]);
