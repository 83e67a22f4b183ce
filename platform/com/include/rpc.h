// The RPC runtime's UUID calls: new version-4 UUIDs from the system's random source and their
// standard text form (36 characters, lower case, no braces).
#pragma once

#include <windows.h>

typedef GUID UUID;
typedef LONG RPC_STATUS;
typedef WCHAR* RPC_WSTR;

#define RPC_S_OK 0
#define RPC_S_OUT_OF_MEMORY 14
#define RPC_S_INVALID_ARG 87
#define RPC_S_INVALID_STRING_UUID 1705
#define RPC_S_UUID_LOCAL_ONLY 1824
#define RPC_S_UUID_NO_ADDRESS 1739

extern "C" {
// A random (version 4, variant 1) UUID; RPC_S_UUID_NO_ADDRESS when the random source fails.
WINBASEAPI RPC_STATUS WINAPI UuidCreate(UUID* Uuid);
// The text in a block freed with RpcStringFreeW.
WINBASEAPI RPC_STATUS WINAPI UuidToStringW(const UUID* Uuid, RPC_WSTR* StringUuid);
// Hex digits of either case, no braces; a null text gives the nil UUID.
WINBASEAPI RPC_STATUS WINAPI UuidFromStringW(RPC_WSTR StringUuid, UUID* Uuid);
WINBASEAPI RPC_STATUS WINAPI RpcStringFreeW(RPC_WSTR* String);
}
