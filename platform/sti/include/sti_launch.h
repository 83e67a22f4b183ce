// The still-image service's application side: IStillImageW as StiCreateInstanceW hands it out,
// with the launch applications that the service starts for device events kept as records of
// the registry store (HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\StillImage\Registered
// Applications: the display name, the command line). The device calls answer E_NOTIMPL.
#pragma once

#include <objbase.h>

#define STI_VERSION_FLAG_UNICODE 0x01000000
#ifndef STI_VERSION
#define STI_VERSION (STI_VERSION_REAL | STI_VERSION_FLAG_UNICODE)
#endif

struct IStiDevice;
struct _STINOTIFY;
struct _STI_DEVICE_INFORMATIONW;

struct IStillImageW : IUnknown {
    STDMETHOD(Initialize)(HINSTANCE hinst, DWORD dwVersion) = 0;
    STDMETHOD(GetDeviceList)(DWORD dwType, DWORD dwFlags, DWORD* pdwItemsReturned, LPVOID* ppBuffer) = 0;
    STDMETHOD(GetDeviceInfo)(LPWSTR pwszDeviceName, LPVOID* ppBuffer) = 0;
    STDMETHOD(CreateDevice)(LPWSTR pwszDeviceName, DWORD dwMode, IStiDevice** pDevice, LPUNKNOWN punkOuter) = 0;
    STDMETHOD(GetDeviceValue)(LPWSTR pwszDeviceName, LPWSTR pValueName, LPDWORD pType, LPBYTE pData,
                              LPDWORD cbData) = 0;
    STDMETHOD(SetDeviceValue)(LPWSTR pwszDeviceName, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) = 0;
    STDMETHOD(GetSTILaunchInformation)(LPWSTR pwszDeviceName, DWORD* pdwEventCode, LPWSTR pwszEventName) = 0;
    STDMETHOD(RegisterLaunchApplication)(LPWSTR pwszAppName, LPWSTR pwszCommandLine) = 0;
    STDMETHOD(UnregisterLaunchApplication)(LPWSTR pwszAppName) = 0;
    STDMETHOD(EnableHwNotifications)(LPCWSTR pwszDeviceName, BOOL bNewState) = 0;
    STDMETHOD(GetHwNotificationState)(LPCWSTR pwszDeviceName, BOOL* pbCurrentState) = 0;
    STDMETHOD(RefreshDeviceBus)(LPCWSTR pwszDeviceName) = 0;
    STDMETHOD(LaunchApplicationForDevice)(LPWSTR pwszDeviceName, LPWSTR pwszAppName, _STINOTIFY* pStiNotify) = 0;
    STDMETHOD(SetupDeviceParameters)(_STI_DEVICE_INFORMATIONW* pDevInfo) = 0;
    STDMETHOD(WriteToErrorLog)(DWORD dwMessageType, LPCWSTR pszMessage) = 0;
};
typedef IStillImageW* PSTIW;

// {641BD880-2DC8-11D0-90EA-00AA0060F86C}
DEFINE_GUID(IID_IStillImageW, 0x641BD880, 0x2DC8, 0x11D0, 0x90, 0xEA, 0x00, 0xAA, 0x00, 0x60, 0xF8, 0x6C);

// A new instance for the caller (one reference); only the real version 2, with or without the
// Unicode flag, and no outer object.
extern "C" WINBASEAPI HRESULT WINAPI StiCreateInstanceW(HINSTANCE hinst, DWORD dwVer, PSTIW* ppSti,
                                                        LPUNKNOWN punkOuter);
