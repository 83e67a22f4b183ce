// The records the system PostScript driver and its plug-ins exchange: the header of a plug-in's
// private part of the device mode, the device-mode request, the driver's user-interface object,
// the blocks of the common property sheet and document sheet calls, and their numbers.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include <cstddef>

#include "compstui.h"

// The first 12 bytes of every plug-in's private part of the device mode.
typedef struct _OEM_DMEXTRAHEADER {
    DWORD dwSize;       // the whole part, header included
    DWORD dwSignature;  // the plug-in's
    DWORD dwVersion;
} OEM_DMEXTRAHEADER, *POEM_DMEXTRAHEADER;
static_assert(sizeof(OEM_DMEXTRAHEADER) == 12);

// The driver's object a plug-in is handed back with every call of the sheets.
typedef struct _OEMUIOBJ {
    DWORD cbSize;
    PVOID pOemUIProcs;
} OEMUIOBJ, *POEMUIOBJ;

// A device-mode request (IPrintOemUI::DevMode).
typedef struct _OEMDMPARAM {
    DWORD cbSize;
    PVOID pdriverobj;
    HANDLE hPrinter;
    HANDLE hModule;
    PDEVMODEW pPublicDMIn;
    PDEVMODEW pPublicDMOut;
    PVOID pOEMDMIn;   // the plug-in's part of the input device mode
    PVOID pOEMDMOut;  // the plug-in's part of the output device mode
    DWORD cbBufSize;  // the plug-in's part's size (OEMDM_SIZE answers it here)
} OEMDMPARAM, *POEMDMPARAM;
static_assert(offsetof(OEMDMPARAM, pOEMDMIn) == 48 && offsetof(OEMDMPARAM, cbBufSize) == 64);

#define OEMDM_SIZE 1
#define OEMDM_DEFAULT 2
#define OEMDM_CONVERT 3
#define OEMDM_MERGE 4

#define OEMGI_GETSIGNATURE 1
#define OEMGI_GETINTERFACEVERSION 2
#define OEMGI_GETVERSION 3

#define OEMCUIP_DOCPROP 1
#define OEMCUIP_PRNPROP 2

// The common property sheet's option item and callback block (compstui.h), only passed through.
struct _OPTITEM;
struct _CPSUICBPARAM;
struct _OEMCUIPPARAM;
typedef LONG(APIENTRY* OEMCUIPCALLBACK)(struct _CPSUICBPARAM* pCallbackParam, struct _OEMCUIPPARAM* pOEMUIParam);

// The block of a CommonUIProp call: the driver's option items and the plug-in's.
typedef struct _OEMCUIPPARAM {
    DWORD cbSize;
    POEMUIOBJ poemuiobj;
    HANDLE hPrinter;
    LPWSTR pPrinterName;
    HANDLE hModule;
    HANDLE hOEMHeap;
    PDEVMODEW pPublicDM;
    PVOID pOEMDM;
    DWORD dwFlags;
    struct _OPTITEM* pDrvOptItems;
    DWORD cDrvOptItems;
    struct _OPTITEM* pOEMOptItems;
    DWORD cOEMOptItems;
    PVOID pOEMUserData;
    OEMCUIPCALLBACK OEMCUIPCallback;
} OEMCUIPPARAM, *POEMCUIPPARAM;

// The block of a document or printer sheet call (lParamInit of PROPSHEETUI_REASON_INIT).
typedef struct _OEMUIPSPARAM {
    DWORD cbSize;
    POEMUIOBJ poemuiobj;
    HANDLE hPrinter;
    LPWSTR pPrinterName;
    HANDLE hModule;
    HANDLE hOEMHeap;
    PDEVMODEW pPublicDM;
    PVOID pOEMDM;
    PVOID pOEMUserData;
    DWORD dwFlags;
    PVOID pOemEntry;
} OEMUIPSPARAM, *POEMUIPSPARAM;
