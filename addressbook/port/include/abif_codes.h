// bookport's result codes: 0 is success; every export that hands back no count, length or
// handle returns one of these (or a file layer or device library code passed through).
#pragma once

#include <windows.h>

constexpr DWORD ABIF_OK = 0;
constexpr DWORD ABIF_E_FAILED = 0x20000001;
constexpr DWORD ABIF_E_LIMIT = 0x20000002;
constexpr DWORD ABIF_E_PASSCODE = 0x20000003;
constexpr DWORD ABIF_E_CANCELLED = 0x20000004;
constexpr DWORD ABIF_E_INDEX = 0x20000005;
constexpr DWORD ABIF_E_NULL = 0x20000006;
constexpr DWORD ABIF_E_END = 0x20000007;
constexpr DWORD ABIF_E_FORMAT = 0x20000008;
constexpr DWORD ABIF_E_HANDLE = 0x2000000a;
constexpr DWORD ABIF_E_MEMORY = 0x2000000b;
constexpr DWORD ABIF_E_REPLY = 0x2000000c;
constexpr DWORD ABIF_E_NODEVLIB = 0x2000000d;
constexpr DWORD ABIF_E_INUSE = 0x2000000e;
constexpr DWORD ABIF_E_BUSY = 0x2000000f;
constexpr DWORD ABIF_E_DUPLICATE = 0x20000010;
constexpr DWORD ABIF_S_STATUS = 0x21000000;
constexpr DWORD ABIF_E_DEVICE = 0x22000000;
