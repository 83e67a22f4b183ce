// SetupAPI as Windows' setupapi.dll exports it: the cabinet iteration, where the caller's
// callback is told of the cabinet and of each file in it and decides file by file whether and
// where it is written; and the device information lists over the devices and interfaces the
// device installation recorded (platform/setupapi).
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UINT(CALLBACK* PSP_FILE_CALLBACK_W)(PVOID Context, UINT Notification, UINT_PTR Param1, UINT_PTR Param2);

#define SPFILENOTIFY_CABINETINFO 0x00000010
#define SPFILENOTIFY_FILEINCABINET 0x00000011
#define SPFILENOTIFY_NEEDNEWCABINET 0x00000012
#define SPFILENOTIFY_FILEEXTRACTED 0x00000013

// Answers to SPFILENOTIFY_FILEINCABINET.
#define FILEOP_ABORT 0
#define FILEOP_DOIT 1
#define FILEOP_SKIP 2

typedef struct _CABINET_INFO_W {
    PCWSTR CabinetPath;
    PCWSTR CabinetFile;
    PCWSTR DiskName;
    USHORT SetId;
    USHORT CabinetNumber;
} CABINET_INFO_W, *PCABINET_INFO_W;

typedef struct _FILE_IN_CABINET_INFO_W {
    PCWSTR NameInCabinet;
    DWORD FileSize;
    DWORD Win32Error;
    WORD DosDate;
    WORD DosTime;
    WORD DosAttribs;
    WCHAR FullTargetName[MAX_PATH];
} FILE_IN_CABINET_INFO_W, *PFILE_IN_CABINET_INFO_W;

typedef struct _FILEPATHS_W {
    PCWSTR Target;
    PCWSTR Source;
    UINT Win32Error;
    DWORD Flags;
} FILEPATHS_W, *PFILEPATHS_W;

// Iterates a cabinet file: SPFILENOTIFY_CABINETINFO first (Param1 a CABINET_INFO_W), then for
// each file SPFILENOTIFY_FILEINCABINET (Param1 a FILE_IN_CABINET_INFO_W, Param2 the cabinet's
// path). FILEOP_DOIT writes the file to FullTargetName, whose folder must exist, and is followed
// by SPFILENOTIFY_FILEEXTRACTED (Param1 a FILEPATHS_W whose Win32Error tells how the writing
// went); FILEOP_SKIP goes on; FILEOP_ABORT ends the iteration with FALSE and the error the
// callback set. A nonzero answer to the other notifications ends it with FALSE and that error.
// A file is written whole or not at all, owner-only, with the cabinet's date and time; one that
// exists and is read-only is not replaced (ERROR_ACCESS_DENIED). A cabinet that cannot be read
// gives FALSE with ERROR_FILE_NOT_FOUND (missing) or ERROR_INVALID_DATA (no cabinet, or damaged).
WINBASEAPI BOOL WINAPI SetupIterateCabinetW(PCWSTR CabinetFile, DWORD Reserved, PSP_FILE_CALLBACK_W MsgHandler,
                                            PVOID Context);

typedef PVOID HDEVINFO;

typedef struct _SP_DEVINFO_DATA {
    DWORD cbSize;
    GUID ClassGuid;
    DWORD DevInst;
    ULONG_PTR Reserved;
} SP_DEVINFO_DATA, *PSP_DEVINFO_DATA;

typedef struct _SP_DEVICE_INTERFACE_DATA {
    DWORD cbSize;
    GUID InterfaceClassGuid;
    DWORD Flags;
    ULONG_PTR Reserved;
} SP_DEVICE_INTERFACE_DATA, *PSP_DEVICE_INTERFACE_DATA;

typedef struct _SP_DEVICE_INTERFACE_DETAIL_DATA_W {
    DWORD cbSize;
    WCHAR DevicePath[1];
} SP_DEVICE_INTERFACE_DETAIL_DATA_W, *PSP_DEVICE_INTERFACE_DETAIL_DATA_W;

#define SPINT_ACTIVE 0x00000001
#define DIGCF_DEFAULT 0x00000001
#define DIGCF_PRESENT 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define DIGCF_PROFILE 0x00000008
#define DIGCF_DEVICEINTERFACE 0x00000010

// A list of the recorded devices of an enumerator ("USB", "USBPRINT"; DIGCF_ALLCLASSES), or
// with DIGCF_DEVICEINTERFACE of the interfaces of a class; DIGCF_PRESENT keeps only devices
// present now. INVALID_HANDLE_VALUE with the last error when it cannot be made.
WINBASEAPI HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* ClassGuid, PCWSTR Enumerator, HWND hwndParent, DWORD Flags);
// Member n of the list; FALSE with ERROR_NO_MORE_ITEMS past the last.
WINBASEAPI BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData);
// A member's instance identifier ("USBPRINT\CorvaneM714e\7&1a2b3c4&0&USB001"); the units it needs,
// its null included, in *RequiredSize; ERROR_INSUFFICIENT_BUFFER when it does not fit.
WINBASEAPI BOOL WINAPI SetupDiGetDeviceInstanceIdW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                   PWSTR DeviceInstanceId, DWORD DeviceInstanceIdSize, PDWORD RequiredSize);
WINBASEAPI BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                   const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                                   PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData);
// An interface's device path; the bytes the detail record needs in *RequiredSize, and
// ERROR_INSUFFICIENT_BUFFER when it is not given room (its cbSize must be the fixed part's size).
WINBASEAPI BOOL WINAPI SetupDiGetDeviceInterfaceDetailW(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                                        PSP_DEVICE_INTERFACE_DETAIL_DATA_W DeviceInterfaceDetailData,
                                                        DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                                        PSP_DEVINFO_DATA DeviceInfoData);
WINBASEAPI BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);

#ifdef __cplusplus
}
#endif
