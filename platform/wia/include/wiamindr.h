// The WIA mini-driver interface the WIA service calls on a scanner driver, with the records it
// passes: capabilities, format information and the transfer context.
#pragma once

#include <objbase.h>

#include "sti.h"

struct IWiaDrvItem;
struct IWiaMiniDrvCallBack;

typedef struct _WIA_DEV_CAP_DRV {
    GUID* guid;
    ULONG ulFlags;
    LPOLESTR wszName;
    LPOLESTR wszDescription;
    LPOLESTR wszIcon;
} WIA_DEV_CAP_DRV, *PWIA_DEV_CAP_DRV;

typedef struct _WIA_FORMAT_INFO {
    GUID guidFormatID;
    LONG lTymed;
} WIA_FORMAT_INFO, *PWIA_FORMAT_INFO;

typedef struct _MINIDRV_TRANSFER_CONTEXT {
    LONG lSize;
    LONG lWidthInPixels;
    LONG lLines;
    LONG lDepth;
    LONG lXRes;
    LONG lYRes;
    LONG lCompression;
    GUID guidFormatID;
    LONG tymed;
    LONG_PTR hFile;
    LONG cbOffset;
    LONG lBufferSize;
    LONG lActiveBuffer;
    LONG lNumBuffers;
    BYTE* pBaseBuffer;
    BYTE* pTransferBuffer;
    BOOL bTransferDataCB;
    BOOL bClassDrvAllocBuf;
    LONG_PTR lClientAddress;
    IWiaMiniDrvCallBack* pIWiaMiniDrvCallBack;
    LONG lImageSize;
    LONG lHeaderSize;
    LONG lItemSize;
    LONG cbWidthInBytes;
    LONG lPage;
    LONG lCurIfdOffset;
    LONG lPrevIfdOffset;
} MINIDRV_TRANSFER_CONTEXT, *PMINIDRV_TRANSFER_CONTEXT;

// Capability kinds drvGetCapabilities is asked for.
#define WIA_DEVICE_COMMANDS 1
#define WIA_DEVICE_EVENTS 2
#define WIA_NOTIFICATION_EVENT 1
#define WIA_ACTION_EVENT 2

struct IWiaMiniDrv : IUnknown {
    STDMETHOD(drvInitializeWia)(BYTE* pWiasContext, LONG lFlags, BSTR bstrDeviceID, BSTR bstrRootFullItemName,
                                IUnknown* pStiDevice, IUnknown* pIUnknownOuter, IWiaDrvItem** ppIDrvItemRoot,
                                IUnknown** ppIUnknownInner, LONG* plDevErrVal) = 0;
    STDMETHOD(drvAcquireItemData)(BYTE* pWiasContext, LONG lFlags, PMINIDRV_TRANSFER_CONTEXT pmdtc,
                                  LONG* plDevErrVal) = 0;
    STDMETHOD(drvInitItemProperties)(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) = 0;
    STDMETHOD(drvValidateItemProperties)(BYTE* pWiasContext, LONG lFlags, ULONG nPropSpec, const PROPSPEC* pPropSpec,
                                         LONG* plDevErrVal) = 0;
    STDMETHOD(drvWriteItemProperties)(BYTE* pWiasContext, LONG lFlags, PMINIDRV_TRANSFER_CONTEXT pmdtc,
                                      LONG* plDevErrVal) = 0;
    STDMETHOD(drvReadItemProperties)(BYTE* pWiasContext, LONG lFlags, ULONG nPropSpec, const PROPSPEC* pPropSpec,
                                     LONG* plDevErrVal) = 0;
    STDMETHOD(drvLockWiaDevice)(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) = 0;
    STDMETHOD(drvUnLockWiaDevice)(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) = 0;
    STDMETHOD(drvAnalyzeItem)(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) = 0;
    STDMETHOD(drvGetDeviceErrorStr)(LONG lFlags, LONG lDevErrVal, LPOLESTR* ppszDevErrStr, LONG* plDevErr) = 0;
    STDMETHOD(drvDeviceCommand)(BYTE* pWiasContext, LONG lFlags, const GUID* plCommand, IWiaDrvItem** ppWiaDrvItem,
                                LONG* plDevErrVal) = 0;
    STDMETHOD(drvGetCapabilities)(BYTE* pWiasContext, LONG ulFlags, LONG* pcelt, WIA_DEV_CAP_DRV** ppCapabilities,
                                  LONG* plDevErrVal) = 0;
    STDMETHOD(drvDeleteItem)(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) = 0;
    STDMETHOD(drvFreeDrvItemContext)(LONG lFlags, BYTE* pSpecContext, LONG* plDevErrVal) = 0;
    STDMETHOD(drvGetWiaFormatInfo)(BYTE* pWiasContext, LONG lFlags, LONG* pcelt, WIA_FORMAT_INFO** ppwfi,
                                   LONG* plDevErrVal) = 0;
    STDMETHOD(drvNotifyPnpEvent)(const GUID* pEventGUID, BSTR bstrDeviceID, ULONG ulReserved) = 0;
    STDMETHOD(drvUnInitializeWia)(BYTE* pWiasContext) = 0;
};

// {D8CDEE14-3C6C-11D2-9A35-00C04FA36145}
DEFINE_GUID(IID_IWiaMiniDrv, 0xD8CDEE14, 0x3C6C, 0x11D2, 0x9A, 0x35, 0x00, 0xC0, 0x4F, 0xA3, 0x61, 0x45);

DEFINE_GUID(WIA_EVENT_DEVICE_CONNECTED, 0xA28BBADE, 0x64B6, 0x11D2, 0xA2, 0x31, 0x00, 0xC0, 0x4F, 0xA3, 0x18, 0x09);
DEFINE_GUID(WIA_EVENT_DEVICE_DISCONNECTED, 0x143E4E83, 0x6497, 0x11D2, 0xA2, 0x31, 0x00, 0xC0, 0x4F, 0xA3, 0x18, 0x09);
DEFINE_GUID(WIA_CMD_SYNCHRONIZE, 0x9B26B7B2, 0xACAD, 0x11D2, 0xA0, 0x93, 0x00, 0xC0, 0x4F, 0x72, 0xDC, 0x3C);
DEFINE_GUID(WIA_EVENT_POWER_SUSPEND, 0xA0922FF9, 0xC3B4, 0x411C, 0x9E, 0x29, 0x03, 0xA6, 0x69, 0x93, 0xD2, 0xBE);
DEFINE_GUID(WIA_EVENT_POWER_RESUME, 0x618F153E, 0xF686, 0x4350, 0x96, 0x34, 0x41, 0x15, 0xA3, 0x04, 0x83, 0x0C);
DEFINE_GUID(WiaImgFmt_MEMORYBMP, 0xB96B3CAA, 0x0728, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);
DEFINE_GUID(WiaImgFmt_BMP, 0xB96B3CAB, 0x0728, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);
DEFINE_GUID(WiaImgFmt_TIFF, 0xB96B3CB1, 0x0728, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);

#define TYMED_FILE 2
#define TYMED_CALLBACK 128
#define TYMED_MULTIPAGE_CALLBACK 512
#define TYMED_MULTIPAGE_FILE 256

#define WIA_ERROR_PAPER_EMPTY ((HRESULT)0x80210003L)
#define WIA_ERROR_BUSY ((HRESULT)0x80210006L)
#define WIA_STATUS_END_OF_MEDIA ((HRESULT)0x00210001L)
