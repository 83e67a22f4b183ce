// What the rendering half of the system PostScript driver and its rendering plug-ins exchange:
// the driver's per-device object handed to every call, the injection points of its PostScript
// stream, the plug-in's IPrintOemPS and IPrintOemPS2 and the driver's own IPrintCorePS2.
#pragma once

#include <windows.h>
#include <wingdi.h>
#include <winddi.h>
#include <unknwn.h>

#include "printoem.h"

// The driver's object of one PDEV: the plug-in's own PDEV, the printer, the device modes.
typedef struct _DEVOBJ {
    DWORD dwSize;
    PVOID pdevOEM;      // what the plug-in's EnablePDEV answered
    HANDLE hEngine;     // the driver's PDEV
    HANDLE hPrinter;
    HANDLE hOEM;        // the plug-in's module
    PDEVMODEW pPublicDM;
    PVOID pOEMDM;       // the plug-in's private part of the device mode
    PVOID pDrvProcs;
} DEVOBJ, *PDEVOBJ;

// Injection points of the PostScript stream.
#define PSINJECT_BEGINSTREAM 1
#define PSINJECT_PSADOBE 2
#define PSINJECT_PAGESATEND 3
#define PSINJECT_PAGES 4
#define PSINJECT_DOCNEEDEDRES 5
#define PSINJECT_DOCSUPPLIEDRES 6
#define PSINJECT_BEGINDEFAULTS 12
#define PSINJECT_ENDDEFAULTS 13
#define PSINJECT_BEGINPROLOG 14
#define PSINJECT_ENDPROLOG 15
#define PSINJECT_BEGINSETUP 16
#define PSINJECT_ENDSETUP 17
#define PSINJECT_TRAILER 18
#define PSINJECT_EOF 19
#define PSINJECT_ENDSTREAM 20
#define PSINJECT_BEGINPAGESETUP 101
#define PSINJECT_ENDPAGESETUP 102

#define PDEV_ADJUST_PAPER_MARGIN_TYPE 1

// Data types of the driver's attribute answers.
#define kADT_ASCII 7
#define kADT_SIZE 8
#define kADT_RECT 9

DEFINE_GUID(IID_IPrintOemPS, 0x688342B5, 0x8E1A, 0x11D1, 0x88, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC);
DEFINE_GUID(IID_IPrintOemPS2, 0xBECF7F34, 0x51B3, 0x46C9, 0x8A, 0x1C, 0x18, 0x67, 0x9B, 0xD2, 0x1F, 0x36);
DEFINE_GUID(IID_IPrintCorePS2, 0xCDBB0B0B, 0xA917, 0x40D7, 0x9F, 0xBF, 0x48, 0x3B, 0x3B, 0xE7, 0xEF, 0x22);

// What the driver asks of a rendering plug-in, in slot order after IUnknown's.
struct IPrintOemPS : IUnknown {
    STDMETHOD(GetInfo)(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) = 0;
    STDMETHOD(DevMode)(DWORD dwMode, POEMDMPARAM pOemDMParam) = 0;
    STDMETHOD(EnableDriver)(DWORD DriverVersion, DWORD cbSize, PDRVENABLEDATA pded) = 0;
    STDMETHOD(DisableDriver)() = 0;
    STDMETHOD(EnablePDEV)(PDEVOBJ pdevobj, PWSTR pPrinterName, ULONG cPatterns, HSURF* phsurfPatterns,
                          ULONG cjGdiInfo, GDIINFO* pGdiInfo, ULONG cjDevInfo, DEVINFO* pDevInfo,
                          DRVENABLEDATA* pded, PVOID* pDevOem) = 0;
    STDMETHOD(DisablePDEV)(PDEVOBJ pdevobj) = 0;
    STDMETHOD(ResetPDEV)(PDEVOBJ pdevobjOld, PDEVOBJ pdevobjNew) = 0;
    STDMETHOD(PublishDriverInterface)(IUnknown* pIUnknown) = 0;
    STDMETHOD(Command)(PDEVOBJ pdevobj, DWORD dwIndex, PVOID pData, DWORD cbSize, PDWORD pdwResult) = 0;
};

struct IPrintOemPS2 : IPrintOemPS {
    STDMETHOD(WritePrinter)(PDEVOBJ pdevobj, PVOID pBuf, DWORD cbBuffer, PDWORD pcbWritten) = 0;
    STDMETHOD(GetPDEVAdjustment)(PDEVOBJ pdevobj, DWORD dwAdjustType, PVOID pBuf, DWORD cbBuffer,
                                 BOOL* pbAdjustmentDone) = 0;
};

// The driver's interface for its rendering plug-ins: its stream and its features and options by
// keyword. Lists are double-NUL-terminated ANSI texts; GetOptions answers keyword/option pairs.
struct IPrintCorePS2 : IUnknown {
    STDMETHOD(DrvWriteSpoolBuf)(PDEVOBJ pdevobj, PVOID pBuffer, DWORD cbSize, DWORD* pdwResult) = 0;
    STDMETHOD(GetGlobalAttribute)(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszAttribute, PDWORD pdwDataType,
                                  PBYTE pbData, DWORD cbSize, PDWORD pcbNeeded) = 0;
    STDMETHOD(GetFeatureAttribute)(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszFeatureKeyword, PCSTR pszAttribute,
                                   PDWORD pdwDataType, PBYTE pbData, DWORD cbSize, PDWORD pcbNeeded) = 0;
    STDMETHOD(GetOptionAttribute)(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszFeatureKeyword, PCSTR pszOptionKeyword,
                                  PCSTR pszAttribute, PDWORD pdwDataType, PBYTE pbData, DWORD cbSize,
                                  PDWORD pcbNeeded) = 0;
    STDMETHOD(EnumFeatures)(PDEVOBJ pdevobj, DWORD dwFlags, PSTR pmszFeatureList, DWORD cbSize, PDWORD pcbNeeded) = 0;
    STDMETHOD(EnumOptions)(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszFeatureKeyword, PSTR pmszOptionList,
                           DWORD cbSize, PDWORD pcbNeeded) = 0;
    STDMETHOD(GetOptions)(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pmszFeaturesRequested, DWORD cbIn,
                          PSTR pmszFeatureOptionBuf, DWORD cbSize, PDWORD pcbNeeded) = 0;
};
