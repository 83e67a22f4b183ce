// The still-image records and the service's device interface: capabilities, status,
// diagnostics, notifications and IStiDevice.
#pragma once

#include <objbase.h>
#include <winreg.h>

#define STI_VERSION_REAL 0x00000002
#define STI_GENCAP_NOTIFICATIONS 0x00000001
#define STI_GENCAP_WIA 0x00000010  // the driver is a WIA mini-driver too

typedef struct _STI_DEV_CAPS {
    DWORD dwGeneric;
} STI_DEV_CAPS, *PSTI_DEV_CAPS;

// Status mask bits of STI_DEVICE_STATUS.
#define STI_DEVSTATUS_ONLINE_STATE 0x0001
#define STI_DEVSTATUS_EVENTS_STATE 0x0002
// Online states.
#define STI_ONLINESTATE_OPERATIONAL 0x00000001
#define STI_ONLINESTATE_PAPER_JAM 0x00000010
#define STI_ONLINESTATE_PAPER_PROBLEM 0x00000020
#define STI_ONLINESTATE_OFFLINE 0x00000040
// Event-handling state.
#define STI_EVENTHANDLING_PENDING 0x00000004

#define STI_RAW_RESERVED 0x1000

typedef DWORD STI_RAW_CONTROL_CODE;

typedef struct _STI_DEVICE_STATUS {
    DWORD dwSize;
    DWORD StatusMask;
    DWORD dwOnlineState;
    DWORD dwHardwareStatusCode;
    DWORD dwEventHandlingState;
    DWORD dwPollingInterval;
} STI_DEVICE_STATUS, *PSTI_DEVICE_STATUS;
static_assert(sizeof(STI_DEVICE_STATUS) == 24);

#define MAX_NOTIFICATION_DATA 64
#define STI_MAX_INTERNAL_NAME_LENGTH 128

typedef struct _STI_ERROR_INFOW {
    DWORD dwSize;
    DWORD dwGenericError;
    DWORD dwVendorError;
    WCHAR szExtendedErrorText[255];
} STI_ERROR_INFOW, *PSTI_ERROR_INFOW, STI_ERROR_INFO, *PSTI_ERROR_INFO;
static_assert(sizeof(STI_ERROR_INFO) == 524);

typedef struct _STI_DIAG {
    DWORD dwSize;
    DWORD dwBasicDiagCode;
    DWORD dwVendorDiagCode;
    DWORD dwStatusMask;
    STI_ERROR_INFOW sErrorInfo;
} STI_DIAG, *LPSTI_DIAG, *LPDIAG;
static_assert(sizeof(STI_DIAG) == 540);

typedef struct _STINOTIFY {
    DWORD dwSize;
    GUID guidNotificationCode;
    BYTE abNotificationData[MAX_NOTIFICATION_DATA];
} STINOTIFY, *LPSTINOTIFY;
static_assert(sizeof(STINOTIFY) == 84);

struct IStiDevice : IUnknown {
    STDMETHOD(Initialize)(HINSTANCE hinst, LPCWSTR pwszDeviceName, DWORD dwVersion, DWORD dwMode) = 0;
    STDMETHOD(GetCapabilities)(PSTI_DEV_CAPS pDevCaps) = 0;
    STDMETHOD(GetStatus)(PSTI_DEVICE_STATUS pDevStatus) = 0;
    STDMETHOD(DeviceReset)() = 0;
    STDMETHOD(Diagnostic)(LPSTI_DIAG pBuffer) = 0;
    STDMETHOD(Escape)(STI_RAW_CONTROL_CODE EscapeFunction, LPVOID lpInData, DWORD cbInDataSize, LPVOID pOutData,
                      DWORD dwOutDataSize, LPDWORD pdwActualData) = 0;
    STDMETHOD(GetLastError)(LPDWORD pdwLastDeviceError) = 0;
    STDMETHOD(LockDevice)(DWORD dwTimeOut) = 0;
    STDMETHOD(UnLockDevice)() = 0;
    STDMETHOD(RawReadData)(LPVOID lpBuffer, LPDWORD lpdwNumberOfBytes, LPOVERLAPPED lpOverlapped) = 0;
    STDMETHOD(RawWriteData)(LPVOID lpBuffer, DWORD nNumberOfBytes, LPOVERLAPPED lpOverlapped) = 0;
    STDMETHOD(RawReadCommand)(LPVOID lpBuffer, LPDWORD lpdwNumberOfBytes, LPOVERLAPPED lpOverlapped) = 0;
    STDMETHOD(RawWriteCommand)(LPVOID lpBuffer, DWORD nNumberOfBytes, LPOVERLAPPED lpOverlapped) = 0;
    STDMETHOD(Subscribe)(void* lpSubsribe) = 0;
    STDMETHOD(GetLastNotificationData)(LPSTINOTIFY lpNotify) = 0;
    STDMETHOD(UnSubscribe)() = 0;
    STDMETHOD(GetLastErrorInfo)(STI_ERROR_INFO* pLastErrorInfo) = 0;
};
typedef IStiDevice* PSTIDEVICE;

// {6CFA5A80-2DC8-11D0-90EA-00AA0060F86C}
DEFINE_GUID(IID_IStiDevice, 0x6CFA5A80, 0x2DC8, 0x11D0, 0x90, 0xEA, 0x00, 0xAA, 0x00, 0x60, 0xF8, 0x6C);

// The application side: StiCreateInstanceW and the launch applications.
#include "sti_launch.h"
