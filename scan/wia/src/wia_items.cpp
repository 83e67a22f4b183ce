// The WIA operations over the item tree and its properties.
#include "wia_scan_driver.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "scan_button_event.h"
#include "wiascan_strings.h"
#include "wtext.h"

namespace wiascan {

namespace {

constexpr WCHAR kEventIcon[] = WTEXT("sti.dll,-1001");
constexpr WCHAR kCommandIcon[] = WTEXT("sti.dll,-2000");

constexpr WCHAR kRootName[] = WTEXT("Root");
constexpr WCHAR kFlatbedName[] = WTEXT("Flatbed");
constexpr size_t kMaxItemName = 260;
constexpr LONG kItemContextBytes = 32;
constexpr LONG kRootItemFlags = WiaItemTypeRoot | WiaItemTypeFolder | WiaItemTypeDevice;
constexpr LONG kFlatbedItemFlags = WiaItemTypeImage | WiaItemTypeFile | WiaItemTypeDevice;
constexpr LONG kIntentBits = WIA_INTENT_IMAGE_TYPE_COLOR | WIA_INTENT_IMAGE_TYPE_GRAYSCALE |
                             WIA_INTENT_IMAGE_TYPE_TEXT | WIA_INTENT_MINIMIZE_SIZE | WIA_INTENT_MAXIMIZE_QUALITY;
// The driver's own property: the line-art mode the device scans in.
constexpr PROPID kPropMonoScanMode = 16400;
constexpr LONG kWriteAccess = WIA_PROP_RW;

constexpr LONG kResolutions[] = {75, 100, 150, 200, 300, 400, 600};
constexpr LONG kDataTypes[] = {WIA_DATA_THRESHOLD, WIA_DATA_GRAYSCALE, WIA_DATA_COLOR};
constexpr LONG kBitDepths[] = {1, 8, 24};
constexpr LONG kCompressions[] = {0};
constexpr LONG kMediaTypes[] = {TYMED_FILE, TYMED_CALLBACK, TYMED_MULTIPAGE_CALLBACK};
constexpr LONG kPreviewValues[] = {0, 1};
// The properties a validation may change besides the application's.
constexpr PROPID kTrackedProperties[] = {WIA_IPS_CUR_INTENT, WIA_IPS_XRES,    WIA_IPS_YRES,    WIA_IPS_XPOS,
                                         WIA_IPS_YPOS,       WIA_IPS_XEXTENT, WIA_IPS_YEXTENT, WIA_IPA_DATATYPE,
                                         WIA_IPA_DEPTH,      WIA_IPA_FORMAT,  WIA_IPA_TYMED};

LONG BytesPerLine(LONG width, LONG depth) {
    switch (depth) {
    case 1: return (width + 31) / 32 * 4;
    case 8: return (width + 3) / 4 * 4;
    case 24: return (3 * width + 3) / 4 * 4;
    default: return (depth * width + 31) / 8;
    }
}

bool AtLeastWindows7() {
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExW(&v)) return false;
    return v.dwPlatformId == VER_PLATFORM_WIN32_NT &&
           (v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion >= 1));
}

// One item's property table: names, initial values and access with valid values, handed to
// the service in three calls and freed after.
class PropertyTable {
public:
    PropertyTable() = default;
    PropertyTable(const PropertyTable&) = delete;
    PropertyTable& operator=(const PropertyTable&) = delete;
    ~PropertyTable() {
        for (PROPVARIANT& v : values_) PropVariantClear(&v);
    }
    void value(const WCHAR* name, PROPID id, LONG v, VARTYPE vt = VT_I4) {
        PROPVARIANT& p = add(name, id, WIA_PROP_READ | WIA_PROP_NONE);
        p.vt = vt;
        p.lVal = v;
    }
    void text(const WCHAR* name, PROPID id, WStringView v) {
        PROPVARIANT& p = add(name, id, WIA_PROP_READ | WIA_PROP_NONE);
        p.vt = VT_BSTR;
        p.bstrVal = SysAllocStringLen(v.data(), UINT(v.size()));
        if (!p.bstrVal) failed_ = true;
    }
    void flag(const WCHAR* name, PROPID id, LONG v, LONG validBits, ULONG access) {
        PROPVARIANT& p = add(name, id, access | WIA_PROP_FLAG);
        p.vt = VT_I4;
        p.lVal = v;
        infos_.back().ValidVal.Flag.Nom = v;
        infos_.back().ValidVal.Flag.ValidBits = validBits;
    }
    void range(const WCHAR* name, PROPID id, LONG v, LONG min, LONG nominal, LONG max, LONG step) {
        PROPVARIANT& p = add(name, id, kWriteAccess | WIA_PROP_RANGE);
        p.vt = VT_I4;
        p.lVal = v;
        auto& r = infos_.back().ValidVal.Range;
        r.Min = min, r.Nom = nominal, r.Max = max, r.Inc = step;
    }
    template <size_t N>
    void list(const WCHAR* name, PROPID id, LONG v, const LONG (&values)[N], LONG nominal) {
        PROPVARIANT& p = add(name, id, kWriteAccess | WIA_PROP_LIST);
        p.vt = VT_I4;
        p.lVal = v;
        setList(infos_.back(), values, N, nominal);
    }
    void guid(const WCHAR* name, PROPID id, const GUID& v, bool formats) {
        PROPVARIANT& p = add(name, id, formats ? kWriteAccess | WIA_PROP_LIST : WIA_PROP_READ | WIA_PROP_NONE);
        p.vt = VT_CLSID;
        p.puuid = static_cast<CLSID*>(CoTaskMemAlloc(sizeof(CLSID)));
        if (!p.puuid) {
            p.vt = VT_EMPTY;
            failed_ = true;
            return;
        }
        *p.puuid = v;
        infos_.back().vt = VT_CLSID;
        if (formats) {
            auto& l = infos_.back().ValidVal.ListGuid;
            l.cNumList = 1;
            l.Nom = v;
            l.pList = const_cast<GUID*>(&WiaImgFmt_MEMORYBMP);
        }
    }
    HRESULT apply(BYTE* context) {
        if (failed_) return E_OUTOFMEMORY;
        std::vector<PROPSPEC> which(ids_.size());
        std::vector<LPOLESTR> names(ids_.size());
        for (size_t i = 0; i < ids_.size(); ++i) {
            which[i].ulKind = PRSPEC_PROPID;
            which[i].propid = ids_[i];
            names[i] = const_cast<LPOLESTR>(names_[i]);
        }
        const LONG n = LONG(ids_.size());
        HRESULT hr = wiasSetItemPropNames(context, n, ids_.data(), names.data());
        if (SUCCEEDED(hr)) hr = wiasWriteMultiple(context, ULONG(n), which.data(), values_.data());
        if (SUCCEEDED(hr)) hr = wiasSetItemPropAttribs(context, n, which.data(), infos_.data());
        return hr;
    }

private:
    PROPVARIANT& add(const WCHAR* name, PROPID id, ULONG access) {
        names_.push_back(name);
        ids_.push_back(id);
        values_.emplace_back();
        PropVariantInit(&values_.back());
        WIA_PROPERTY_INFO info{};
        info.lAccessFlags = access;
        info.vt = VT_I4;
        infos_.push_back(info);
        return values_.back();
    }
    static void setList(WIA_PROPERTY_INFO& info, const LONG* values, size_t n, LONG nominal) {
        info.ValidVal.List.cNumList = LONG(n);
        info.ValidVal.List.Nom = nominal;
        info.ValidVal.List.pList = reinterpret_cast<BYTE*>(const_cast<LONG*>(values));
    }
    std::vector<const WCHAR*> names_;
    std::vector<PROPID> ids_;
    std::vector<PROPVARIANT> values_;
    std::vector<WIA_PROPERTY_INFO> infos_;
    bool failed_ = false;
};

// Built once per process: the service copies nothing, it reads the driver's array.
WIA_FORMAT_INFO g_formats[] = {{WiaImgFmt_BMP, TYMED_FILE}, {WiaImgFmt_MEMORYBMP, TYMED_CALLBACK}};

}  // namespace

STDMETHODIMP WiaScanDriver::drvInitializeWia(BYTE* context, LONG, BSTR, BSTR rootName, IUnknown* stiDevice,
                                             IUnknown*, IWiaDrvItem** root, IUnknown** inner, LONG* error) {
    if (!context || !rootName || !root || !inner || !error) return E_INVALIDARG;
    *root = nullptr;
    *inner = nullptr;
    *error = 0;
    // The still-image device holds this driver inside it and outlives it: a counted reference
    // back would keep both alive.
    if (!stiDevice_ && stiDevice) {
        if (FAILED(stiDevice->QueryInterface(IID_IStiDevice, reinterpret_cast<void**>(&stiDevice_))))
            stiDevice_ = nullptr;
        else
            stiDevice_->Release();
    }
    if (!transport_) return E_UNEXPECTED;
    HRESULT hr = transport_->QueryConfiguration();
    if (FAILED(hr) || FAILED(hr = buildCapabilities())) return hr;
    if (!rootItem_) {
        const WString full = WString(rootName) + WTEXT("\\") + kFlatbedName;
        if (full.size() > kMaxItemName) return E_INVALIDARG;
        BSTR rootShort = SysAllocString(kRootName), flatShort = SysAllocString(kFlatbedName);
        BSTR flatFull = SysAllocStringLen(full.data(), UINT(full.size()));
        IWiaDrvItem* made = nullptr;
        IWiaDrvItem* flatbed = nullptr;
        BYTE* itemContext = nullptr;
        hr = rootShort && flatShort && flatFull ? S_OK : E_OUTOFMEMORY;
        if (SUCCEEDED(hr))
            hr = wiasCreateDrvItem(kRootItemFlags, rootShort, rootName, this, kItemContextBytes, &itemContext, &made);
        if (SUCCEEDED(hr))
            hr = wiasCreateDrvItem(kFlatbedItemFlags, flatShort, flatFull, this, kItemContextBytes, &itemContext,
                                   &flatbed);
        if (SUCCEEDED(hr)) hr = flatbed->AddItemToFolder(made);
        if (flatbed) flatbed->Release();
        SysFreeString(rootShort);
        SysFreeString(flatShort);
        SysFreeString(flatFull);
        if (FAILED(hr)) {
            if (made) made->UnlinkItemTree(0), made->Release();
            return hr;
        }
        rootItem_ = made;
        rootName_ = rootName;
    }
    rootItem_->AddRef();
    *root = rootItem_;
    ++initCount_;
    return S_OK;
}

STDMETHODIMP WiaScanDriver::drvInitItemProperties(BYTE* context, LONG, LONG* error) {
    if (!context || !error) return E_INVALIDARG;
    *error = 0;
    IWiaDrvItem* item = nullptr;
    LONG flags = 0;
    HRESULT hr = wiasGetDrvItem(context, &item);
    if (SUCCEEDED(hr)) hr = item->GetItemFlags(&flags);
    if (FAILED(hr)) return hr;
    return (flags & WiaItemTypeRoot) ? initRootProperties(context) : initFlatbedProperties(context);
}

HRESULT WiaScanDriver::initRootProperties(BYTE* context) {
    if (!capabilitiesBuilt_) return E_FAIL;
    if (!deviceInfoRead_) {
        const HRESULT hr = transport_->QueryDeviceInfo(deviceInfo_);
        if (FAILED(hr)) return hr;
        deviceInfoRead_ = true;
    }
    const DeviceInfo& d = deviceInfo_;
    PropertyTable t;
    t.value(WTEXT("Horizontal Bed Size"), WIA_DPS_HORIZONTAL_BED_SIZE, d.flatbedWidth);
    t.value(WTEXT("Vertical Bed Size"), WIA_DPS_VERTICAL_BED_SIZE, d.flatbedHeight);
    t.value(WTEXT("Access Rights"), WIA_IPA_ACCESS_RIGHTS, WIA_PROP_RW, VT_UI4);
    t.value(WTEXT("Horizontal Optical Resolution"), WIA_DPS_OPTICAL_XRES, d.opticalX);
    t.value(WTEXT("Vertical Optical Resolution"), WIA_DPS_OPTICAL_YRES, d.opticalY);
    t.text(WTEXT("Firmware Version"), WIA_DPA_FIRMWARE_VERSION, d.firmware);
    t.flag(WTEXT("Item Flags"), WIA_IPA_ITEM_FLAGS, kRootItemFlags, kRootItemFlags, WIA_PROP_READ);
    t.value(WTEXT("Max Scan Time"), WIA_DPS_MAX_SCAN_TIME, d.maxScanTime);
    t.list(WTEXT("Preview"), WIA_DPS_PREVIEW, 0, kPreviewValues, 0);
    t.value(WTEXT("Show preview control"), WIA_DPS_SHOW_PREVIEW_CONTROL, 1);
    t.text(WTEXT("Manufacturer"), WIA_DIP_VEND_DESC, d.manufacturer);
    if (!transport_->HasNoFeeder()) {
        t.value(WTEXT("Horizontal Sheet Feed Size"), WIA_DPS_HORIZONTAL_SHEET_FEED_SIZE, d.feederWidth);
        t.value(WTEXT("Vertical Sheet Feed Size"), WIA_DPS_VERTICAL_SHEET_FEED_SIZE, d.feederHeight);
        t.value(WTEXT("Minimum Horizontal Sheet Feed Size"), WIA_DPS_MIN_HORIZONTAL_SHEET_FEED_SIZE, 1);
        t.value(WTEXT("Minimum Vertical Sheet Feed Size"), WIA_DPS_MIN_VERTICAL_SHEET_FEED_SIZE, 1);
        t.flag(WTEXT("Document Handling Capabilities"), WIA_DPS_DOCUMENT_HANDLING_CAPABILITIES,
               d.handlingCapabilities, d.handlingCapabilities, WIA_PROP_READ);
        t.flag(WTEXT("Document Handling Status"), WIA_DPS_DOCUMENT_HANDLING_STATUS, d.handlingStatus,
               d.handlingStatus, WIA_PROP_READ);
        t.flag(WTEXT("Document Handling Select"), WIA_DPS_DOCUMENT_HANDLING_SELECT, FLATBED, FEEDER | FLATBED,
               WIA_PROP_RW);
        t.range(WTEXT("Pages"), WIA_DPS_PAGES, 1, 0, 1, d.maxPages, 1);
        t.value(WTEXT("Sheet Feeder Registration"), WIA_DPS_SHEET_FEEDER_REGISTRATION, d.sheetFeederRegistration);
        t.value(WTEXT("Horizontal Bed Registration"), WIA_DPS_HORIZONTAL_BED_REGISTRATION,
                d.horizontalBedRegistration);
        t.value(WTEXT("Vertical Bed Registration"), WIA_DPS_VERTICAL_BED_REGISTRATION, d.verticalBedRegistration);
    }
    return t.apply(context);
}

HRESULT WiaScanDriver::initFlatbedProperties(BYTE* context) {
    if (!capabilitiesBuilt_) return E_FAIL;
    const ImageRanges r = UsbScanTransport::GetImageRanges();
    const LONG res = kResolutions[0];
    const LONG width = res * deviceInfo_.flatbedWidth / 1000, height = res * deviceInfo_.flatbedHeight / 1000;
    PropertyTable t;
    t.list(WTEXT("Horizontal Resolution"), WIA_IPS_XRES, res, kResolutions, res);
    t.list(WTEXT("Vertical Resolution"), WIA_IPS_YRES, res, kResolutions, res);
    t.range(WTEXT("Horizontal Extent"), WIA_IPS_XEXTENT, width, 1, width, width, 1);
    t.range(WTEXT("Vertical Extent"), WIA_IPS_YEXTENT, height, 1, height, height, 1);
    t.range(WTEXT("Horizontal Start Position"), WIA_IPS_XPOS, 0, 0, 0, width - 1, 1);
    t.range(WTEXT("Vertical Start Position"), WIA_IPS_YPOS, 0, 0, 0, height - 1, 1);
    t.list(WTEXT("Data Type"), WIA_IPA_DATATYPE, WIA_DATA_COLOR, kDataTypes, WIA_DATA_COLOR);
    t.list(WTEXT("Bits Per Pixel"), WIA_IPA_DEPTH, 24, kBitDepths, 24);
    t.range(WTEXT("Brightness"), WIA_IPS_BRIGHTNESS, r.brightnessNominal, r.brightnessMin, r.brightnessNominal,
            r.brightnessMax, r.brightnessStep);
    t.range(WTEXT("Contrast"), WIA_IPS_CONTRAST, r.contrastNominal, r.contrastMin, r.contrastNominal, r.contrastMax,
            r.contrastStep);
    t.flag(WTEXT("Current Intent"), WIA_IPS_CUR_INTENT, 0, kIntentBits, WIA_PROP_RW);
    t.value(WTEXT("Pixels Per Line"), WIA_IPA_PIXELS_PER_LINE, width);
    t.value(WTEXT("Number of Lines"), WIA_IPA_NUMBER_OF_LINES, height);
    t.guid(WTEXT("Preferred Format"), WIA_IPA_PREFERRED_FORMAT, WiaImgFmt_MEMORYBMP, false);
    t.value(WTEXT("Item Size"), WIA_IPA_ITEM_SIZE, 0);
    t.range(WTEXT("Threshold"), WIA_IPS_THRESHOLD, r.thresholdNominal, r.thresholdMin, r.thresholdNominal,
            r.thresholdMax, r.thresholdStep);
    t.guid(WTEXT("Format"), WIA_IPA_FORMAT, WiaImgFmt_MEMORYBMP, true);
    t.text(WTEXT("Filename extension"), WIA_IPA_FILENAME_EXTENSION, WTEXT("BMP"));
    t.list(WTEXT("Media Type"), WIA_IPA_TYMED, TYMED_CALLBACK, kMediaTypes, TYMED_CALLBACK);
    t.value(WTEXT("Channels Per Pixel"), WIA_IPA_CHANNELS_PER_PIXEL, 1);
    t.value(WTEXT("Bits Per Channel"), WIA_IPA_BITS_PER_CHANNEL, 8);
    t.value(WTEXT("Planar"), WIA_IPA_PLANAR, 0);
    t.value(WTEXT("Bytes Per Line"), WIA_IPA_BYTES_PER_LINE, BytesPerLine(width, 24));
    t.value(WTEXT("Buffer Size"), WIA_IPA_MIN_BUFFER_SIZE, settings_.maxRequestBytes);
    t.value(WTEXT("Access Rights"), WIA_IPA_ACCESS_RIGHTS, WIA_PROP_RW);
    t.list(WTEXT("Compression"), WIA_IPA_COMPRESSION, 0, kCompressions, 0);
    t.flag(WTEXT("Item Flags"), WIA_IPA_ITEM_FLAGS, kFlatbedItemFlags, kFlatbedItemFlags, WIA_PROP_READ);
    t.value(WTEXT("Photometric Interpretation"), WIA_IPS_PHOTOMETRIC_INTERP, 0);
    t.value(WTEXT("Lamp Warm up Time"), WIA_IPS_WARM_UP_TIME, r.warmUpMs);
    const LONG modes[] = {0, 1};
    t.list(WTEXT("Monocrome Scan Mode"), kPropMonoScanMode, settings_.monoScanMode, modes, settings_.monoScanMode);
    const HRESULT hr = t.apply(context);
    return FAILED(hr) ? hr : updateItemSize(context);
}

STDMETHODIMP WiaScanDriver::drvValidateItemProperties(BYTE* context, LONG, ULONG count, const PROPSPEC* which,
                                                      LONG* error) {
    if (!context || !which || !error) return E_INVALIDARG;
    *error = 0;
    IWiaDrvItem* item = nullptr;
    LONG flags = 0;
    HRESULT hr = wiasGetDrvItem(context, &item);
    if (SUCCEEDED(hr)) hr = item->GetItemFlags(&flags);
    if (FAILED(hr)) return hr;
    WIA_PROPERTY_CONTEXT changes{};
    hr = wiasCreatePropContext(count, const_cast<PROPSPEC*>(which), ULONG(std::size(kTrackedProperties)),
                               const_cast<PROPID*>(kTrackedProperties), &changes);
    if (FAILED(hr)) return hr;
    hr = (flags & WiaItemTypeRoot) ? validateRoot(context) : validateFlatbed(context, changes);
    if (SUCCEEDED(hr)) hr = wiasValidateItemProperties(context, count, which);
    wiasFreePropContext(&changes);
    return hr;
}

HRESULT WiaScanDriver::validateRoot(BYTE* context) {
    LONG select = FLATBED, before = FLATBED;
    HRESULT hr = wiasReadPropLong(context, WIA_DPS_DOCUMENT_HANDLING_SELECT, &select, &before, FALSE);
    if (FAILED(hr)) return hr;
    const bool present = hr == S_OK;
    if (!present) select = before = FLATBED;
    const LONG previewOnFeeder[] = {0};
    if (select == FEEDER) {
        // Choosing the feeder ends a preview; a preview asked of the feeder later is refused.
        if (FAILED(hr = wiasSetValidListLong(context, WIA_DPS_PREVIEW, 1, 0, const_cast<LONG*>(previewOnFeeder))) ||
            (select != before && FAILED(hr = wiasWritePropLong(context, WIA_DPS_PREVIEW, 0))))
            return hr;
    } else if (select == FLATBED) {
        if (FAILED(hr = wiasSetValidListLong(context, WIA_DPS_PREVIEW, LONG(std::size(kPreviewValues)), 0,
                                             const_cast<LONG*>(kPreviewValues))))
            return hr;
    } else {
        return E_INVALIDARG;
    }
    feederSelected_ = select == FEEDER;
    transport_->SetFeederSelected(feederSelected_);
    // A device without a feeder has no handling status to show.
    if (present) {
        const LONG status = transport_->GetDocumentHandlingStatus();
        hr = wiasWritePropLong(context, WIA_DPS_DOCUMENT_HANDLING_STATUS,
                               status == kHandlingFlatbedReady && feederSelected_ ? FEED_READY : status);
        if (FAILED(hr)) return hr;
    }
    if (select != before) {
        const WString name = flatbedName();
        BSTR text = SysAllocStringLen(name.data(), UINT(name.size()));
        BYTE* flatbed = nullptr;
        hr = text ? wiasGetContextFromName(context, 0, text, &flatbed) : E_OUTOFMEMORY;
        SysFreeString(text);
        WIA_PROPERTY_CONTEXT flatChanges{};
        if (SUCCEEDED(hr))
            hr = wiasCreatePropContext(0, nullptr, ULONG(std::size(kTrackedProperties)),
                                       const_cast<PROPID*>(kTrackedProperties), &flatChanges);
        if (FAILED(hr)) return hr;
        hr = validateScanRect(flatbed, flatChanges, true);
        wiasFreePropContext(&flatChanges);
        if (FAILED(hr)) return hr;
    }
    // The preview: a preview scan only from the flatbed.
    LONG preview = 0;
    hr = wiasReadPropLong(context, WIA_DPS_PREVIEW, &preview, nullptr, FALSE);
    if (hr != S_OK || !present) return FAILED(hr) ? hr : S_OK;
    if (preview == 0) return S_OK;
    return preview == 1 && !feederSelected_ ? S_OK : E_INVALIDARG;
}

HRESULT WiaScanDriver::validateFlatbed(BYTE* context, WIA_PROPERTY_CONTEXT& changes) {
    HRESULT hr = S_OK;
    BOOL changed = FALSE;
    // The intent.
    if (SUCCEEDED(wiasIsPropChanged(WIA_IPS_CUR_INTENT, &changes, &changed)) && changed) {
        LONG intent = 0;
        if (FAILED(hr = wiasReadPropLong(context, WIA_IPS_CUR_INTENT, &intent, nullptr, TRUE))) return hr;
        LONG dataType = -1, depth = 0;
        switch (intent & WIA_INTENT_IMAGE_TYPE_MASK) {
        case 0: break;
        case WIA_INTENT_IMAGE_TYPE_COLOR: dataType = WIA_DATA_COLOR, depth = 24; break;
        case WIA_INTENT_IMAGE_TYPE_GRAYSCALE: dataType = WIA_DATA_GRAYSCALE, depth = 8; break;
        case WIA_INTENT_IMAGE_TYPE_TEXT: dataType = WIA_DATA_THRESHOLD, depth = 1; break;
        default: return E_INVALIDARG;
        }
        if (dataType >= 0 && (FAILED(hr = wiasWritePropLong(context, WIA_IPA_DATATYPE, dataType)) ||
                              FAILED(hr = wiasWritePropLong(context, WIA_IPA_DEPTH, depth))))
            return hr;
        LONG res = 0;
        switch (intent & WIA_INTENT_SIZE_MASK) {
        case 0: break;
        case WIA_INTENT_MINIMIZE_SIZE: res = 150; break;
        case WIA_INTENT_MAXIMIZE_QUALITY: res = 600; break;
        default: return E_INVALIDARG;
        }
        if (res) {
            LONG xExtent = 0, yExtent = 0;
            if (FAILED(hr = wiasWritePropLong(context, WIA_IPS_XRES, res)) ||
                FAILED(hr = wiasWritePropLong(context, WIA_IPS_YRES, res)))
                return hr;
            wiasSetPropChanged(WIA_IPS_XRES, &changes, TRUE);
            wiasSetPropChanged(WIA_IPS_YRES, &changes, TRUE);
            wiasSetPropChanged(WIA_IPA_DATATYPE, &changes, TRUE);
            if (FAILED(hr = wiasReadPropLong(context, WIA_IPS_XEXTENT, &xExtent, nullptr, TRUE)) ||
                FAILED(hr = wiasReadPropLong(context, WIA_IPS_YEXTENT, &yExtent, nullptr, TRUE)) ||
                FAILED(hr = wiasWritePropLong(context, WIA_IPA_NUMBER_OF_LINES, yExtent)) ||
                FAILED(hr = wiasWritePropLong(context, WIA_IPA_PIXELS_PER_LINE, xExtent)))
                return hr;
        }
    }
    // The data type and the depth, each from the other.
    WIAS_CHANGED_VALUE_INFO type{}, depth{};
    if (FAILED(hr = wiasGetChangedValueLong(context, &changes, FALSE, WIA_IPA_DATATYPE, &type)) ||
        FAILED(hr = wiasGetChangedValueLong(context, &changes, type.bChanged, WIA_IPA_DEPTH, &depth)))
        return hr;
    if (type.bChanged || depth.bChanged) {
        LONG bits = depth.Current.lVal;
        if (type.bChanged) {
            switch (type.Current.lVal) {
            case WIA_DATA_THRESHOLD: bits = 1; break;
            case WIA_DATA_GRAYSCALE: bits = 8; break;
            case WIA_DATA_COLOR: bits = 24; break;
            default: return E_INVALIDARG;
            }
            if (FAILED(hr = wiasWritePropLong(context, WIA_IPA_DEPTH, bits))) return hr;
        }
        const LONG dataType = bits == 1 ? WIA_DATA_THRESHOLD : bits == 8 || bits == 16 ? WIA_DATA_GRAYSCALE : WIA_DATA_COLOR;
        if (FAILED(hr = wiasWritePropLong(context, WIA_IPA_DATATYPE, dataType))) return hr;
        const LONG channels = dataType == WIA_DATA_COLOR ? 3 : 1;
        const LONG perChannel = (dataType == WIA_DATA_THRESHOLD ? 1 : 8) * (bits == 16 || bits == 48 ? 2 : 1);
        if (FAILED(hr = wiasWritePropLong(context, WIA_IPA_CHANNELS_PER_PIXEL, channels)) ||
            FAILED(hr = wiasWritePropLong(context, WIA_IPA_BITS_PER_CHANNEL, perChannel)))
            return hr;
    }
    if (FAILED(hr = validateScanRect(context, changes, false))) return hr;
    // Format and extension.
    GUID format{};
    if (FAILED(hr = wiasReadPropGuid(context, WIA_IPA_FORMAT, &format, nullptr, TRUE))) return hr;
    const WCHAR* extension = format == WiaImgFmt_BMP || format == WiaImgFmt_MEMORYBMP ? WTEXT("BMP")
                             : format == WiaImgFmt_TIFF                                 ? WTEXT("TIF")
                                                                                        : nullptr;
    if (extension) {
        BSTR text = SysAllocString(extension);
        hr = text ? wiasWritePropStr(context, WIA_IPA_FILENAME_EXTENSION, text) : E_OUTOFMEMORY;
        SysFreeString(text);
        if (FAILED(hr)) return hr;
    }
    if (FAILED(hr = wiasWritePropGuid(context, WIA_IPA_PREFERRED_FORMAT, format))) return hr;
    // An extent of 0 becomes 1, with its companion.
    const struct {
        PROPID res, extent, companion;
    } axes[] = {{WIA_IPS_XRES, WIA_IPS_XEXTENT, WIA_IPA_PIXELS_PER_LINE},
                {WIA_IPS_YRES, WIA_IPS_YEXTENT, WIA_IPA_NUMBER_OF_LINES}};
    for (const auto& a : axes) {
        BOOL resChanged = FALSE, extentChanged = FALSE;
        LONG extent = 0;
        wiasIsPropChanged(a.res, &changes, &resChanged);
        wiasIsPropChanged(a.extent, &changes, &extentChanged);
        if (FAILED(hr = wiasReadPropLong(context, a.extent, &extent, nullptr, TRUE))) return hr;
        if (((resChanged && extent <= 0) || (extentChanged && extent == 0)) &&
            (FAILED(hr = wiasWritePropLong(context, a.extent, 1)) ||
             FAILED(hr = wiasWritePropLong(context, a.companion, 1))))
            return hr;
    }
    // The lines follow the height as the pixels follow the width, so that the item size is the
    // image's.
    LONG width = 0, height = 0, bits = 0;
    if (FAILED(hr = wiasReadPropLong(context, WIA_IPS_XEXTENT, &width, nullptr, TRUE)) ||
        FAILED(hr = wiasReadPropLong(context, WIA_IPS_YEXTENT, &height, nullptr, TRUE)) ||
        FAILED(hr = wiasReadPropLong(context, WIA_IPA_DEPTH, &bits, nullptr, TRUE)) ||
        FAILED(hr = wiasWritePropLong(context, WIA_IPA_BYTES_PER_LINE, BytesPerLine(width, bits))) ||
        FAILED(hr = wiasWritePropLong(context, WIA_IPA_PIXELS_PER_LINE, width)) ||
        FAILED(hr = wiasWritePropLong(context, WIA_IPA_NUMBER_OF_LINES, height)) ||
        FAILED(hr = wiasUpdateValidFormat(context, &changes, this)) || FAILED(hr = updateItemSize(context)))
        return hr;
    // The media type and "Pages", which lives on the root.
    LONG tymed = 0;
    if (FAILED(hr = wiasReadPropLong(context, WIA_IPA_TYMED, &tymed, nullptr, TRUE)) ||
        FAILED(hr = wiasReadPropGuid(context, WIA_IPA_FORMAT, &format, nullptr, TRUE)))
        return hr;
    BSTR name = SysAllocStringLen(rootName_.data(), UINT(rootName_.size()));
    BYTE* root = nullptr;
    hr = name ? wiasGetContextFromName(context, 0, name, &root) : E_OUTOFMEMORY;
    SysFreeString(name);
    LONG pages = 0;
    if (FAILED(hr) || wiasReadPropLong(root, WIA_DPS_PAGES, &pages, nullptr, FALSE) != S_OK) return hr;
    if (tymed == TYMED_FILE && format == WiaImgFmt_BMP) {
        if (FAILED(hr = wiasSetValidRangeLong(root, WIA_DPS_PAGES, 1, 1, 1, 1))) return hr;
        return wiasWritePropLong(root, WIA_DPS_PAGES, 1);
    }
    if ((tymed == TYMED_FILE && format == WiaImgFmt_TIFF) || tymed == TYMED_CALLBACK)
        return wiasSetValidRangeLong(root, WIA_DPS_PAGES, 0, 1, deviceInfo_.maxPages, 1);
    return S_OK;
}

HRESULT WiaScanDriver::validateScanRect(BYTE* context, WIA_PROPERTY_CONTEXT& changes, bool clip) {
    const LONG bedWidth = feederSelected_ ? deviceInfo_.feederWidth : deviceInfo_.flatbedWidth;
    const LONG bedHeight = feederSelected_ ? deviceInfo_.feederHeight : deviceInfo_.flatbedHeight;
    HRESULT hr = wiasUpdateScanRect(context, &changes, bedWidth, bedHeight);
    if (FAILED(hr)) return hr;
    const struct {
        PROPID res, pos, extent;
        LONG bed;
    } axes[] = {{WIA_IPS_XRES, WIA_IPS_XPOS, WIA_IPS_XEXTENT, bedWidth},
                {WIA_IPS_YRES, WIA_IPS_YPOS, WIA_IPS_YEXTENT, bedHeight}};
    LONG largest[2] = {}, res[2] = {}, pos[2] = {};
    for (int i = 0; i < 2; ++i) {
        const auto& a = axes[i];
        LONG extent = 0;
        if (FAILED(hr = wiasReadPropLong(context, a.res, &res[i], nullptr, TRUE)) ||
            FAILED(hr = wiasReadPropLong(context, a.pos, &pos[i], nullptr, TRUE)) ||
            FAILED(hr = wiasReadPropLong(context, a.extent, &extent, nullptr, TRUE)))
            return hr;
        largest[i] = res[i] * a.bed / 1000 - pos[i];
        if (clip && extent > largest[i]) {
            if (FAILED(hr = wiasWritePropLong(context, a.extent, largest[i]))) return hr;
            wiasSetPropChanged(a.extent, &changes, TRUE);
        }
        if (FAILED(hr = wiasSetValidRangeLong(context, a.extent, 1, largest[i], largest[i], 1))) return hr;
    }
    if (res[0] <= 0 || res[1] <= 0) return E_INVALIDARG;
    if (!AtLeastWindows7()) return S_OK;
    return wiasUpdateScanRect(context, &changes, (largest[0] + pos[0]) * 1000 / res[0],
                              (largest[1] + pos[1]) * 1000 / res[1]);
}

HRESULT WiaScanDriver::updateItemSize(BYTE* context) {
    LONG bytesPerLine = 0, lines = 0, depth = 0;
    GUID format{};
    HRESULT hr;
    if (FAILED(hr = wiasReadPropLong(context, WIA_IPA_BYTES_PER_LINE, &bytesPerLine, nullptr, TRUE)) ||
        FAILED(hr = wiasReadPropLong(context, WIA_IPA_NUMBER_OF_LINES, &lines, nullptr, TRUE)) ||
        FAILED(hr = wiasReadPropLong(context, WIA_IPA_DEPTH, &depth, nullptr, TRUE)) ||
        FAILED(hr = wiasReadPropGuid(context, WIA_IPA_FORMAT, &format, nullptr, TRUE)))
        return hr;
    const LONG palette = depth == 1 ? 8 : depth == 8 ? 1024 : depth == 16 ? 4096 : 0;
    const LONG header = format == WiaImgFmt_BMP ? 54 : format == WiaImgFmt_MEMORYBMP ? 40 : -1;
    const LONG size = header < 0 ? 0 : bytesPerLine * lines + palette + header;
    if (FAILED(hr = wiasWritePropLong(context, WIA_IPA_ITEM_SIZE, size))) return hr;
    LONG buffer = format == WiaImgFmt_BMP ? size : std::min(size, settings_.maxRequestBytes);
    if (!buffer && format != WiaImgFmt_BMP) buffer = settings_.maxRequestBytes;
    return wiasWritePropLong(context, WIA_IPA_MIN_BUFFER_SIZE, buffer);
}

WString WiaScanDriver::flatbedName() const { return rootName_ + WTEXT("\\") + kFlatbedName; }

STDMETHODIMP WiaScanDriver::drvWriteItemProperties(BYTE* context, LONG, PMINIDRV_TRANSFER_CONTEXT transfer,
                                                   LONG* error) {
    if (!context || !transfer || !error) return E_INVALIDARG;
    *error = 0;
    const PROPID ids[] = {WIA_IPS_XRES,       WIA_IPS_YRES,     WIA_IPS_XPOS,      WIA_IPS_YPOS,
                          WIA_IPS_XEXTENT,    WIA_IPS_YEXTENT,  WIA_IPA_DATATYPE,  WIA_IPS_BRIGHTNESS,
                          WIA_IPS_CONTRAST,   kPropMonoScanMode, WIA_IPS_THRESHOLD};
    constexpr ULONG n = ULONG(std::size(ids));
    PROPSPEC which[n];
    PROPVARIANT values[n];
    for (ULONG i = 0; i < n; ++i) which[i].ulKind = PRSPEC_PROPID, which[i].propid = ids[i], PropVariantInit(&values[i]);
    HRESULT hr = wiasReadMultiple(context, n, which, values, nullptr);
    if (FAILED(hr)) return hr;
    transport_->SetResolution(values[0].lVal, values[1].lVal);
    hr = transport_->SetBitsPerPixel(values[6].lVal);
    if (SUCCEEDED(hr)) {
        transport_->SetBrightness(values[7].lVal);
        transport_->SetContrast(values[8].lVal);
        transport_->SetScanWindow(values[2].lVal, values[3].lVal, values[4].lVal, values[5].lVal);
    }
    for (PROPVARIANT& v : values) PropVariantClear(&v);
    return hr;
}

HRESULT WiaScanDriver::buildCapabilities() {
    if (capabilitiesBuilt_) return S_OK;
    const struct {
        GUID guid;
        ULONG flags;
        UINT name;
    } table[kCapabilityCount] = {
        {WIA_EVENT_DEVICE_CONNECTED, WIA_NOTIFICATION_EVENT, IDS_EVENT_CONNECTED},
        {WIA_EVENT_DEVICE_DISCONNECTED, WIA_NOTIFICATION_EVENT, IDS_EVENT_DISCONNECTED},
        {ScanButtonEventGuid(1), WIA_NOTIFICATION_EVENT | WIA_ACTION_EVENT, IDS_EVENT_BUTTON_BASE + 1},
        {ScanButtonEventGuid(2), WIA_NOTIFICATION_EVENT | WIA_ACTION_EVENT, IDS_EVENT_BUTTON_BASE + 2},
        {ScanButtonEventGuid(3), WIA_NOTIFICATION_EVENT | WIA_ACTION_EVENT, IDS_EVENT_BUTTON_BASE + 3},
        {ScanButtonEventGuid(4), WIA_NOTIFICATION_EVENT | WIA_ACTION_EVENT, IDS_EVENT_BUTTON_BASE + 4},
        {WIA_CMD_SYNCHRONIZE, 0, IDS_CMD_SYNCHRONIZE},
    };
    for (int i = 0; i < kCapabilityCount; ++i) {
        capabilityGuids_[i] = table[i].guid;
        WIA_DEV_CAP_DRV& c = capabilities_[i];
        c.guid = &capabilityGuids_[i];
        c.ulFlags = table[i].flags;
        c.wszIcon = const_cast<LPOLESTR>(i + 1 == kCapabilityCount ? kCommandIcon : kEventIcon);
        if (FAILED(loadText(table[i].name, &c.wszName)) ||
            FAILED(loadText(table[i].name + IDS_DESCRIPTION_OFFSET, &c.wszDescription)))
            return E_OUTOFMEMORY;
    }
    capabilitiesBuilt_ = true;
    return S_OK;
}

STDMETHODIMP WiaScanDriver::drvGetCapabilities(BYTE*, LONG flags, LONG* count, WIA_DEV_CAP_DRV** caps, LONG* error) {
    if (!count || !caps || !error) return E_INVALIDARG;
    *count = 0;
    *caps = nullptr;
    *error = 0;
    const HRESULT hr = buildCapabilities();
    if (FAILED(hr)) return hr;
    switch (flags) {
    case WIA_DEVICE_COMMANDS: *count = 1, *caps = &capabilities_[kCapabilityCount - 1]; break;
    case WIA_DEVICE_EVENTS: *count = kCapabilityCount - 1, *caps = capabilities_; break;
    case WIA_DEVICE_COMMANDS | WIA_DEVICE_EVENTS: *count = kCapabilityCount, *caps = capabilities_; break;
    default: return E_INVALIDARG;
    }
    return S_OK;
}

STDMETHODIMP WiaScanDriver::drvGetWiaFormatInfo(BYTE*, LONG, LONG* count, WIA_FORMAT_INFO** info, LONG* error) {
    if (!count || !info || !error) return E_INVALIDARG;
    *error = 0;
    *count = LONG(sizeof g_formats / sizeof g_formats[0]);
    *info = g_formats;
    return S_OK;
}

}  // namespace wiascan
