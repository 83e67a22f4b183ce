// The still-image driver kit's interfaces: IStiUSD, which a user-mode driver implements and the
// still-image service calls, its capability record, and IStiDeviceControl, the port the service
// opened the driver for.
#pragma once

#include <sti.h>

typedef struct _STI_USD_CAPS {
    DWORD dwVersion;
    DWORD dwGenericCaps;
} STI_USD_CAPS, *PSTI_USD_CAPS;
static_assert(sizeof(STI_USD_CAPS) == 8);

struct IStiDeviceControl : IUnknown {
    STDMETHOD(Initialize)(DWORD dwDeviceType, DWORD dwMode, LPCWSTR pwszPortName, DWORD dwFlags) = 0;
    STDMETHOD(RawReadData)(LPVOID lpBuffer, LPDWORD lpdwNumberOfBytes, LPOVERLAPPED lpOverlapped) = 0;
    STDMETHOD(RawWriteData)(LPVOID lpBuffer, DWORD nNumberOfBytes, LPOVERLAPPED lpOverlapped) = 0;
    STDMETHOD(RawReadCommand)(LPVOID lpBuffer, LPDWORD lpdwNumberOfBytes, LPOVERLAPPED lpOverlapped) = 0;
    STDMETHOD(RawWriteCommand)(LPVOID lpBuffer, DWORD nNumberOfBytes, LPOVERLAPPED lpOverlapped) = 0;
    STDMETHOD(RawDeviceControl)(DWORD EscapeFunction, LPVOID lpInData, DWORD cbInDataSize, LPVOID pOutData,
                                DWORD dwOutDataSize, LPDWORD pdwActualData) = 0;
    STDMETHOD(GetLastError)(LPDWORD lpdwLastError) = 0;
    STDMETHOD(GetMyDevicePortName)(LPWSTR lpszDevicePath, DWORD cwDevicePathSize) = 0;
    STDMETHOD(GetMyDeviceHandle)(LPHANDLE lph) = 0;
    STDMETHOD(GetMyDeviceOpenMode)(LPDWORD pdwOpenMode) = 0;
    STDMETHOD(WriteToErrorLog)(DWORD dwMessageType, LPCWSTR pszMessage, HRESULT dwErrorCode) = 0;
};
typedef IStiDeviceControl* PSTIDEVICECONTROL;


struct IStiUSD : IUnknown {
    STDMETHOD(Initialize)(PSTIDEVICECONTROL pHelDcb, DWORD dwStiVersion, HKEY hParametersKey) = 0;
    STDMETHOD(GetCapabilities)(PSTI_USD_CAPS pDevCaps) = 0;
    STDMETHOD(GetStatus)(PSTI_DEVICE_STATUS pDevStatus) = 0;
    STDMETHOD(DeviceReset)() = 0;
    STDMETHOD(Diagnostic)(LPDIAG pBuffer) = 0;
    STDMETHOD(Escape)(STI_RAW_CONTROL_CODE EscapeFunction, LPVOID lpInData, DWORD cbInDataSize, LPVOID pOutData,
                      DWORD dwOutDataSize, LPDWORD pdwActualData) = 0;
    STDMETHOD(GetLastError)(LPDWORD pdwLastDeviceError) = 0;
    STDMETHOD(LockDevice)() = 0;
    STDMETHOD(UnLockDevice)() = 0;
    STDMETHOD(RawReadData)(LPVOID lpBuffer, LPDWORD lpdwNumberOfBytes, LPOVERLAPPED lpOverlapped) = 0;
    STDMETHOD(RawWriteData)(LPVOID lpBuffer, DWORD nNumberOfBytes, LPOVERLAPPED lpOverlapped) = 0;
    STDMETHOD(RawReadCommand)(LPVOID lpBuffer, LPDWORD lpdwNumberOfBytes, LPOVERLAPPED lpOverlapped) = 0;
    STDMETHOD(RawWriteCommand)(LPVOID lpBuffer, DWORD nNumberOfBytes, LPOVERLAPPED lpOverlapped) = 0;
    STDMETHOD(SetNotificationHandle)(HANDLE hEvent) = 0;
    STDMETHOD(GetNotificationData)(LPSTINOTIFY lpNotify) = 0;
    STDMETHOD(GetLastErrorInfo)(STI_ERROR_INFO* pLastErrorInfo) = 0;
};
typedef IStiUSD* PSTIUSD;

// {0C9BB460-51AC-11D0-90EA-00AA0060F86C}
DEFINE_GUID(IID_IStiUSD, 0x0C9BB460, 0x51AC, 0x11D0, 0x90, 0xEA, 0x00, 0xAA, 0x00, 0x60, 0xF8, 0x6C);
// {128A9860-52DC-11D0-9EDF-444553540000}
DEFINE_GUID(IID_IStiDeviceControl, 0x128A9860, 0x52DC, 0x11D0, 0x9E, 0xDF, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00);
