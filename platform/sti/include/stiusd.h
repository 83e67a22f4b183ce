// IStiUSD: the still-image user-mode driver's interface, which the still-image service calls.
#pragma once

#include "sti.h"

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
