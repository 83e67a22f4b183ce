// The WIA driver kit's mini-driver interface, which the WIA service calls on a scanner driver,
// with the records it passes (capabilities, the transfer context), the driver item the driver
// builds its tree of, and the service's wias calls over an item's properties.
#pragma once

#include <objbase.h>
#include <wia.h>

struct IWiaMiniDrv;
struct IWiaMiniDrvCallBack;

// Access and valid values of one property.
typedef struct _WIA_PROPERTY_INFO {
    ULONG lAccessFlags;
    VARTYPE vt;
    union {
        struct {
            LONG Min;
            LONG Nom;
            LONG Max;
            LONG Inc;
        } Range;
        struct {
            LONG cNumList;
            LONG Nom;
            BYTE* pList;
        } List;
        struct {
            LONG cNumList;
            GUID Nom;
            GUID* pList;
        } ListGuid;
        struct {
            LONG Nom;
            LONG ValidBits;
        } Flag;
        struct {
            LONG Dummy;
        } None;
    } ValidVal;
} WIA_PROPERTY_INFO, *PWIA_PROPERTY_INFO;

// The properties of one validation, each with whether it changed.
typedef struct _WIA_PROPERTY_CONTEXT {
    ULONG cProps;
    PROPID* pProps;
    BOOL* pChanged;
} WIA_PROPERTY_CONTEXT;

typedef struct _WIAS_CHANGED_VALUE_INFO {
    BOOL bChanged;
    LONG vt;
    union {
        LONG lVal;
        BSTR bstrVal;
        GUID guidVal;
    } Old;
    union {
        LONG lVal;
        BSTR bstrVal;
        GUID guidVal;
    } Current;
} WIAS_CHANGED_VALUE_INFO, *PWIAS_CHANGED_VALUE_INFO;

// One item of the driver's tree.
struct IWiaDrvItem : IUnknown {
    STDMETHOD(GetItemFlags)(LONG* plFlags) = 0;
    STDMETHOD(GetDeviceSpecContext)(BYTE** ppSpecContext) = 0;
    STDMETHOD(GetFullItemName)(BSTR* pbstrFullItemName) = 0;
    STDMETHOD(GetItemName)(BSTR* pbstrItemName) = 0;
    STDMETHOD(AddItemToFolder)(IWiaDrvItem* pIFolder) = 0;
    STDMETHOD(UnlinkItemTree)(LONG lReason) = 0;
    STDMETHOD(RemoveItemFromFolder)(LONG lReason) = 0;
    STDMETHOD(FindItemByName)(LONG lFlags, BSTR bstrFullItemName, IWiaDrvItem** ppItem) = 0;
    STDMETHOD(FindChildItemByName)(BSTR bstrItemName, IWiaDrvItem** ppIChildItem) = 0;
    STDMETHOD(GetParentItem)(IWiaDrvItem** ppIParentItem) = 0;
    STDMETHOD(GetFirstChildItem)(IWiaDrvItem** ppIFirstChildItem) = 0;
    STDMETHOD(GetNextSiblingItem)(IWiaDrvItem** ppINextSiblingItem) = 0;
    STDMETHOD(DumpItemData)(BSTR* bstrDrvItemData) = 0;
};

typedef struct _WIA_DEV_CAP_DRV {
    GUID* guid;
    ULONG ulFlags;
    LPOLESTR wszName;
    LPOLESTR wszDescription;
    LPOLESTR wszIcon;
} WIA_DEV_CAP_DRV, *PWIA_DEV_CAP_DRV;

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

// The service's side of a transfer: data, status and new pages as the driver hands them over.
// S_FALSE asks the driver to stop the transfer.
struct IWiaMiniDrvCallBack : IUnknown {
    STDMETHOD(MiniDrvCallback)(LONG lReason, LONG lStatus, LONG lPercentComplete, LONG lOffset, LONG lLength,
                               PMINIDRV_TRANSFER_CONTEXT pTranCtx, LONG lReserved) = 0;
};

// {33A57D5A-3DE8-11D2-9A36-00C04FA36145}
DEFINE_GUID(IID_IWiaMiniDrvCallBack, 0x33A57D5A, 0x3DE8, 0x11D2, 0x9A, 0x36, 0x00, 0xC0, 0x4F, 0xA3, 0x61, 0x45);

// wiasGetImageInformation's flag: fill the transfer context from the item's properties first.
#define WIAS_INIT_CONTEXT 1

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


// The WIA service's calls. An item's context is the service's handle of the item, which the
// service passes to the driver's item operations; its properties live there.
extern "C" {
WINBASEAPI HRESULT WINAPI wiasCreateDrvItem(LONG lObjectFlags, BSTR bstrItemName, BSTR bstrFullItemName, IWiaMiniDrv* pIMiniDrv,
                                 LONG cbDevSpecContext, BYTE** ppDevSpecContext, IWiaDrvItem** ppIWiaDrvItem);
WINBASEAPI HRESULT WINAPI wiasGetDrvItem(BYTE* pWiasContext, IWiaDrvItem** ppIWiaDrvItem);
// The context of the item with that full name in the same tree.
WINBASEAPI HRESULT WINAPI wiasGetContextFromName(BYTE* pWiasContext, LONG lFlags, BSTR bstrName, BYTE** ppWiasContext);
WINBASEAPI HRESULT WINAPI wiasSetItemPropNames(BYTE* pWiasContext, LONG cItemProps, PROPID* ppId, LPOLESTR* ppszNames);
WINBASEAPI HRESULT WINAPI wiasSetItemPropAttribs(BYTE* pWiasContext, LONG cPropSpec, PROPSPEC* pPropSpec,
                                      PWIA_PROPERTY_INFO pwpi);
WINBASEAPI HRESULT WINAPI wiasWriteMultiple(BYTE* pWiasContext, ULONG ulCount, const PROPSPEC* ps, const PROPVARIANT* pv);
WINBASEAPI HRESULT WINAPI wiasReadMultiple(BYTE* pWiasContext, ULONG ulCount, const PROPSPEC* ps, PROPVARIANT* pv,
                                PROPVARIANT* pvOld);
// S_FALSE for a property the item lacks when it need not exist, E_INVALIDARG when it must.
WINBASEAPI HRESULT WINAPI wiasReadPropLong(BYTE* pWiasContext, PROPID propid, LONG* plVal, LONG* plValOld, BOOL bMustExist);
WINBASEAPI HRESULT WINAPI wiasWritePropLong(BYTE* pWiasContext, PROPID propid, LONG lVal);
WINBASEAPI HRESULT WINAPI wiasReadPropStr(BYTE* pWiasContext, PROPID propid, BSTR* pbstr, BSTR* pbstrOld, BOOL bMustExist);
WINBASEAPI HRESULT WINAPI wiasWritePropStr(BYTE* pWiasContext, PROPID propid, BSTR bstr);
WINBASEAPI HRESULT WINAPI wiasReadPropGuid(BYTE* pWiasContext, PROPID propid, GUID* pguidVal, GUID* pguidValOld,
                                BOOL bMustExist);
WINBASEAPI HRESULT WINAPI wiasWritePropGuid(BYTE* pWiasContext, PROPID propid, GUID guidVal);
WINBASEAPI HRESULT WINAPI wiasSetValidListLong(BYTE* pWiasContext, PROPID propid, ULONG ulCount, LONG lDefault, LONG* plValues);
WINBASEAPI HRESULT WINAPI wiasSetValidRangeLong(BYTE* pWiasContext, PROPID propid, LONG lMin, LONG lNom, LONG lMax, LONG lStep);
WINBASEAPI HRESULT WINAPI wiasCreatePropContext(ULONG cPropSpec, PROPSPEC* pPropSpec, ULONG cProps, PROPID* pProps,
                                     WIA_PROPERTY_CONTEXT* pPropContext);
WINBASEAPI HRESULT WINAPI wiasFreePropContext(WIA_PROPERTY_CONTEXT* pPropContext);
WINBASEAPI HRESULT WINAPI wiasIsPropChanged(PROPID propid, WIA_PROPERTY_CONTEXT* pContext, BOOL* pbChanged);
WINBASEAPI HRESULT WINAPI wiasSetPropChanged(PROPID propid, WIA_PROPERTY_CONTEXT* pContext, BOOL bChanged);
// The value before and after the application's write, and whether it changed; unless
// bNoValidation, E_INVALIDARG for a changed value outside the valid values.
WINBASEAPI HRESULT WINAPI wiasGetChangedValueLong(BYTE* pWiasContext, WIA_PROPERTY_CONTEXT* pContext, BOOL bNoValidation,
                                       PROPID propID, WIAS_CHANGED_VALUE_INFO* pInfo);
WINBASEAPI HRESULT WINAPI wiasGetChangedValueGuid(BYTE* pWiasContext, WIA_PROPERTY_CONTEXT* pContext, BOOL bNoValidation,
                                       PROPID propID, WIAS_CHANGED_VALUE_INFO* pInfo);
// E_INVALIDARG when a named property's value lies outside its valid values.
WINBASEAPI HRESULT WINAPI wiasValidateItemProperties(BYTE* pWiasContext, ULONG nPropSpec, const PROPSPEC* pPropSpec);
// The start positions' and extents' valid ranges for a bed of lWidth x lHeight thousandths of an
// inch at the item's resolutions; the values are left for the validation.
WINBASEAPI HRESULT WINAPI wiasUpdateScanRect(BYTE* pWiasContext, WIA_PROPERTY_CONTEXT* pContext, LONG lWidth, LONG lHeight);
// The formats the driver offers for the item's media type become "Format"'s valid list; a
// format not among them that the change did not name becomes the first.
WINBASEAPI HRESULT WINAPI wiasUpdateValidFormat(BYTE* pWiasContext, WIA_PROPERTY_CONTEXT* pContext, IWiaMiniDrv* pIMiniDrv);
// The image's sizes from the item's properties (with WIAS_INIT_CONTEXT also its geometry,
// format and media type) into the transfer context, and the image's header (a BMP file's, or a
// memory bitmap's) at the start of the transfer buffer when the buffer holds it.
WINBASEAPI HRESULT WINAPI wiasGetImageInformation(BYTE* pWiasContext, LONG lFlags, PMINIDRV_TRANSFER_CONTEXT pmdtc);
// The transfer buffer's first item-size bytes to the context's file at its position.
WINBASEAPI HRESULT WINAPI wiasWriteBufToFile(LONG lFlags, PMINIDRV_TRANSFER_CONTEXT pmdtc);
// Tells the transfer's callback that page lPageCount (from 0) is complete.
WINBASEAPI HRESULT WINAPI wiasSendEndOfPage(BYTE* pWiasContext, LONG lPageCount, PMINIDRV_TRANSFER_CONTEXT pmdtc);
}
