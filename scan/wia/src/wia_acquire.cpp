// The acquisition: pages scanned in bands of whole device lines, each band turned into bitmap
// lines, matched to the target profile, passed through rasterlib's steps and handed to the
// service by callback or collected for one bottom-up BMP file.
#include "wia_scan_driver.h"

#include <icm.h>
#include <wingdi.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "rasterlib.h"
#include "wtext.h"

namespace wiascan {

namespace {

constexpr HRESULT kUnitInUse = HRESULT(0x80070021);
constexpr WCHAR kDefaultTargetProfile[] = WTEXT("sRGB Color Space Profile.icm");
constexpr WCHAR kRasterLibrary[] = WTEXT("rasterlib.dll");
constexpr DWORD kMatchFlags = BEST_MODE | ENABLE_GAMUT_CHECKING;
constexpr LONG kMasterDpi = 600;
// LCS_SIGNATURE ('PSOC') spelt as its number, which every compiler reads alike.
constexpr DWORD kColourSpaceSignature = 0x50534F43;

// The 2.30 and 16.16 fixed-point forms of the source space's end points and gammas.
constexpr LONG Fixed230(double v) { return LONG(v * (1 << 30)); }
constexpr DWORD Fixed1616(double v) { return DWORD(v * 65536); }

LONG Clamped(LONG v) { return v < -5 ? -5 : v > 5 ? 5 : v; }
// The steps' values of the item's settings -5..5: contrast takes smaller steps below 0.
LONG BrightnessValue(LONG setting) { return 20 * Clamped(setting); }
LONG ContrastValue(LONG setting) {
    const LONG s = Clamped(setting);
    return s < 0 ? 18 * s : 20 * s;
}

LONG OutputLineBytes(LONG w, LONG depth) {
    switch (depth) {
    case 1: return ((w + 7) / 8 + 3) / 4 * 4;
    case 8: return (w + 3) & ~3;
    default: return (3 * w + 3) & ~3;
    }
}

// The device's line for w pixels at r dpi: the window's width in 1/600 inch rounded up to 32,
// back at r dpi and rounded up to 32 pixels again.
LONG DeviceLineBytes(LONG w, LONG r, LONG depth) {
    if (r <= 0) return 0;
    const LONGLONG w600 = LONGLONG(w) * kMasterDpi / r;
    const LONGLONG wide = (w600 + 31) / 32 * 32;
    const LONGLONG pixels = (wide * r / kMasterDpi + 31) / 32 * 32;
    const LONGLONG bytes = depth == 1 ? pixels / 8 : depth == 8 ? pixels : 3 * pixels;
    return bytes > 0x7FFFFFFF ? 0 : LONG(bytes);
}

// An export by ordinal as the function type it has, through the generic function pointer.
template <class F>
F BindOrdinal(HMODULE library, WORD ordinal) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(library, MAKEINTRESOURCEA(ordinal))));
}

bool CallbackMedia(LONG tymed) { return tymed == TYMED_CALLBACK || tymed == TYMED_MULTIPAGE_CALLBACK; }
bool FileMedia(LONG tymed) { return tymed == TYMED_FILE || tymed == TYMED_MULTIPAGE_FILE; }

}  // namespace

// One acquisition's colour matching: the transform, the target profile and the scratch it
// translates through; released with the acquisition.
class ColourMatch {
public:
    ColourMatch() = default;
    ColourMatch(const ColourMatch&) = delete;
    ColourMatch& operator=(const ColourMatch&) = delete;
    ~ColourMatch() {
        if (transform_) DeleteColorTransform(transform_);
        if (target_) CloseColorProfile(target_);
    }

    // No matching when the settings turn it off or the application maps colours itself.
    HRESULT setUp(BYTE* context, const DeviceSettings& settings) {
        LONG appMaps = 1;
        if (wiasReadPropLong(context, WIA_IPA_APP_COLOR_MAPPING, &appMaps, nullptr, FALSE) != S_OK) appMaps = 1;
        if (!settings.convertToSrgb || appMaps == 0) return S_OK;
        WCHAR directory[MAX_PATH] = {};
        DWORD size = sizeof directory;
        if (!GetColorDirectoryW(nullptr, directory, &size)) return E_FAIL;
        WString targetName = kDefaultTargetProfile;
        BSTR named = nullptr;
        if (wiasReadPropStr(context, WIA_IPA_ICM_PROFILE_NAME, &named, nullptr, FALSE) == S_OK && named)
            targetName = named;
        SysFreeString(named);
        const bool isPath = targetName.find(WCHAR(':')) != WString::npos || targetName.find(WCHAR('\\')) != WString::npos;
        const WString targetPath = isPath ? targetName : WString(directory) + WTEXT("\\") + targetName;
        PROFILE p{PROFILE_FILENAME, const_cast<WCHAR*>(targetPath.c_str()),
                  DWORD((targetPath.size() + 1) * sizeof(WCHAR))};
        target_ = OpenColorProfileW(&p, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
        if (!target_) return E_FAIL;
        BOOL valid = FALSE;
        if (!IsColorProfileValid(target_, &valid) || !valid) {
            CloseColorProfile(target_);
            target_ = nullptr;
            return E_FAIL;
        }
        LOGCOLORSPACEW space{};
        space.lcsSignature = kColourSpaceSignature;
        space.lcsVersion = 0x400;
        space.lcsSize = sizeof space;
        space.lcsCSType = LCS_CALIBRATED_RGB;
        space.lcsIntent = LCS_GM_IMAGES;
        space.lcsEndpoints.ciexyzRed = {Fixed230(0.64), Fixed230(0.33), Fixed230(0.03)};
        space.lcsEndpoints.ciexyzGreen = {Fixed230(0.30), Fixed230(0.60), Fixed230(0.10)};
        space.lcsEndpoints.ciexyzBlue = {Fixed230(0.15), Fixed230(0.06), Fixed230(0.79)};
        space.lcsGammaRed = space.lcsGammaGreen = space.lcsGammaBlue = Fixed1616(0.45);
        const WString source = WString(directory) + WTEXT("\\") + settings.privateProfile;
        const size_t n = std::min<size_t>(source.size(), MAX_PATH - 1);
        std::copy_n(source.begin(), n, space.lcsFilename);
        transform_ = CreateColorTransformW(&space, target_, nullptr, kMatchFlags);
        return transform_ ? S_OK : E_FAIL;
    }

    // w x lines blue-green-red pixels in lines of 4-byte multiples, matched in place.
    bool match(BYTE* pixels, LONG w, LONG lines) {
        if (!transform_) return true;
        const size_t stride = size_t((3 * w + 3) & ~3), bytes = stride * size_t(lines);
        if (work_.size() < bytes) work_.resize(bytes);
        if (!TranslateBitmapBits(transform_, pixels, BM_RGBTRIPLETS, DWORD(w), DWORD(lines), DWORD(stride),
                                 work_.data(), BM_RGBTRIPLETS, DWORD(stride), nullptr, 0))
            return false;
        std::memcpy(pixels, work_.data(), bytes);
        return true;
    }

private:
    HTRANSFORM transform_ = nullptr;
    HPROFILE target_ = nullptr;
    std::vector<BYTE> work_;
};

namespace {

// Task memory freed at the end of the page.
struct TaskBuffer {
    BYTE* data = nullptr;
    ~TaskBuffer() { CoTaskMemFree(data); }
};

// Three planes of `pixels` samples each (red, green, blue) into w pixels of a line, blue first
// or red first; the padding after them is left as it was.
void PlanesToPixels(const BYTE* planes, LONG pixels, LONG w, bool blueFirst, BYTE* out) {
    const BYTE* red = planes;
    const BYTE* green = planes + pixels;
    const BYTE* blue = planes + 2 * size_t(pixels);
    for (LONG j = 0; j < w; ++j, out += 3) {
        out[0] = blueFirst ? blue[j] : red[j];
        out[1] = green[j];
        out[2] = blueFirst ? red[j] : blue[j];
    }
}

}  // namespace

HRESULT WiaScanDriver::bindRasterLibrary() {
    if (rst_.call) return S_OK;
    HMODULE library = LoadLibraryW(kRasterLibrary);
    if (!library) return E_FAIL;
    RasterSteps steps;
    steps.library = library;
    steps.call = BindOrdinal<PFN_rst_Call>(library, kRstCallOrdinal);
    steps.toGray = BindOrdinal<PFN_rst_RGB24toGrayscale>(library, kRstRGB24toGrayscaleOrdinal);
    steps.lut = BindOrdinal<PFN_rst_lut>(library, kRstLutOrdinal);
    if (!steps.call || !steps.toGray || !steps.lut) {
        FreeLibrary(library);
        return E_FAIL;
    }
    rst_ = steps;
    return S_OK;
}

STDMETHODIMP WiaScanDriver::drvAcquireItemData(BYTE* context, LONG, PMINIDRV_TRANSFER_CONTEXT transfer, LONG* error) {
    if (!context || !transfer || !error) return E_INVALIDARG;
    *error = 0;
    if (!transport_) return E_UNEXPECTED;
    if (deviceData_) readSettings(deviceData_);
    HRESULT hr = bindRasterLibrary();
    if (FAILED(hr)) return hr;
    ColourMatch matching;
    if (FAILED(matching.setUp(context, settings_))) return E_FAIL;

    transport_->SetFeederSelected(feederSelected_);
    BYTE* root = nullptr;
    BSTR name = SysAllocStringLen(rootName_.data(), UINT(rootName_.size()));
    hr = name ? wiasGetContextFromName(context, 0, name, &root) : E_OUTOFMEMORY;
    SysFreeString(name);
    if (FAILED(hr)) return hr;
    LONG pages = 1, preview = 0;
    if (feederSelected_ && wiasReadPropLong(root, WIA_DPS_PAGES, &pages, nullptr, FALSE) != S_OK) pages = 1;
    if (!feederSelected_) pages = 1;
    const bool allPages = pages == 0;
    if (wiasReadPropLong(root, WIA_DPS_PREVIEW, &preview, nullptr, FALSE) != S_OK) preview = 0;
    const bool previewScan = preview > 0;

    for (LONG page = 0, left = allPages ? 1 : pages; left > 0; ++page) {
        hr = transport_->ReserveUnit();
        if (FAILED(hr)) {
            (void)transport_->CancelScan();
            return hr == kUnitInUse ? WIA_ERROR_BUSY : hr;
        }
        if (feederSelected_ && transport_->CheckFeederEmpty()) {
            if (page == 0 || transfer->tymed == TYMED_MULTIPAGE_CALLBACK) {
                (void)transport_->CancelScan();
                (void)transport_->ReleaseUnit();
                return page == 0 ? WIA_ERROR_PAPER_EMPTY : WIA_STATUS_END_OF_MEDIA;
            }
            // The pages before took the unit across; with no more paper nothing needs it.
            (void)transport_->CancelScan();
            (void)transport_->ReleaseUnit();
            return S_OK;
        }
        bool inPage = false;
        hr = acquirePage(context, transfer, matching, previewScan, inPage);
        if (hr == S_OK && !allPages) --left;
        if (hr == S_OK && CallbackMedia(transfer->tymed)) {
            hr = wiasSendEndOfPage(context, page, transfer);
            inPage = true;
        }
        if (hr != S_OK) {
            // A failure leaves nothing reserved; one inside the page stops the transfer early.
            if (FAILED(hr)) {
                (void)transport_->CancelScan();
                (void)transport_->ReleaseUnit();
            }
            return SUCCEEDED(hr) || inPage ? S_FALSE : hr;
        }
    }
    return S_OK;
}

HRESULT WiaScanDriver::acquirePage(BYTE* context, PMINIDRV_TRANSFER_CONTEXT t, ColourMatch& colour, bool previewScan,
                                   bool& inPage) {
    inPage = false;
    // The transfer buffer: the service's, or the item's buffer size of the driver's own; a BMP
    // file collects its whole image, which the service's buffer may not hold.
    BYTE* const serviceBuffer = t->pTransferBuffer;
    const LONG serviceSize = t->lBufferSize;
    struct Restore {
        PMINIDRV_TRANSFER_CONTEXT t;
        BYTE* buffer;
        LONG size;
        ~Restore() { t->pTransferBuffer = buffer, t->lBufferSize = size; }
    } restore{t, serviceBuffer, serviceSize};
    TaskBuffer own;
    LONG bufferSize = 0;
    HRESULT hr = S_OK;
    if (t->bClassDrvAllocBuf && serviceBuffer) {
        bufferSize = serviceSize;
    } else if (FAILED(hr = wiasReadPropLong(context, WIA_IPA_MIN_BUFFER_SIZE, &bufferSize, nullptr, TRUE))) {
        return hr;
    }
    BYTE* buffer = t->bClassDrvAllocBuf ? serviceBuffer : nullptr;
    // The image's size before any buffer is chosen, so that a collected file fits.
    t->pTransferBuffer = nullptr;
    t->lBufferSize = 0;
    if (FAILED(hr = wiasGetImageInformation(context, WIAS_INIT_CONTEXT, t))) return hr;
    const bool collect = FileMedia(t->tymed) && !t->bTransferDataCB && t->guidFormatID == WiaImgFmt_BMP;
    if (collect && bufferSize < t->lItemSize) bufferSize = t->lItemSize, buffer = nullptr;
    if (!buffer || bufferSize <= 0) {
        if (bufferSize <= 0) return E_INVALIDARG;
        own.data = static_cast<BYTE*>(CoTaskMemAlloc(size_t(bufferSize)));
        if (!own.data) return E_OUTOFMEMORY;
        buffer = own.data;
    }
    const LONG maxRequest = settings_.maxRequestBytes > 0 ? settings_.maxRequestBytes : 65534;
    std::vector<BYTE> readBuffer, colourWork;
    const LONG itemDepth = t->lDepth;
    const bool softGray = itemDepth == 8 && !settings_.hardwareGrayscale;
    try {
        readBuffer.resize(size_t(maxRequest));
        if (softGray) colourWork.resize(size_t(maxRequest));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    t->pTransferBuffer = buffer;
    t->lBufferSize = bufferSize;
    if (FAILED(hr = wiasGetImageInformation(context, 0, t))) return hr;
    const LONG w = t->lWidthInPixels;
    const LONG deviceDepth = softGray ? 24 : itemDepth;
    const LONG deviceLine = DeviceLineBytes(w, t->lXRes, deviceDepth);
    // Every conversion takes w pixels of each device line; the read buffer holds a line at least.
    const LONGLONG devicePixels =
        deviceDepth == 1 ? LONGLONG(deviceLine) * 8 : deviceDepth == 8 ? deviceLine : deviceLine / 3;
    if (deviceLine <= 0 || deviceLine > maxRequest || devicePixels < w) return E_INVALIDARG;
    if (t->guidFormatID == WiaImgFmt_MEMORYBMP && t->lHeaderSize >= LONG(sizeof(BITMAPINFOHEADER))) {
        BITMAPINFOHEADER h;
        std::memcpy(&h, buffer, sizeof h);
        h.biHeight = -std::abs(h.biHeight);
        std::memcpy(buffer, &h, sizeof h);
    }

    inPage = true;
    // The bands: each pass hands over what the buffer holds, then reads the next band.
    const LONG expected = t->lHeaderSize + t->lImageSize;
    const LONG outputLine = OutputLineBytes(w, itemDepth);
    const LONG largest = std::min({bufferSize, maxRequest, t->lImageSize - 1});
    const LONG brightness = BrightnessValue(transport_->brightness());
    const LONG contrast = ContrastValue(transport_->contrast());
    LONG done = 0, handed = t->lHeaderSize, output = t->lHeaderSize, at = 0;
    bool first = true, sent = false;
    IWiaMiniDrvCallBack* callback = t->pIWiaMiniDrvCallBack;
    for (;;) {
        done += handed;
        const LONG progress = LONG(float(done) / float(expected) * 100.0f);
        if (CallbackMedia(t->tymed)) {
            hr = callback ? callback->MiniDrvCallback(IT_MSG_DATA, IT_STATUS_TRANSFER_TO_CLIENT, progress,
                                                      t->cbOffset, handed, t, 0)
                          : E_FAIL;
            t->cbOffset += output;
        } else if (collect) {
            at += output;
            hr = callback ? callback->MiniDrvCallback(IT_MSG_STATUS, IT_STATUS_TRANSFER_TO_CLIENT, progress, 0, 0,
                                                      t, 0)
                          : S_OK;
        } else if (FileMedia(t->tymed)) {
            t->lItemSize = handed;
            hr = wiasWriteBufToFile(0, t);
            if (SUCCEEDED(hr) && callback)
                hr = callback->MiniDrvCallback(IT_MSG_STATUS, IT_STATUS_TRANSFER_TO_CLIENT, progress, 0, 0, t, 0);
        } else {
            hr = E_FAIL;
        }
        if (expected - done < 1 || hr != S_OK) break;
        // A band of the whole device lines still expected that the buffers take, and at least
        // one line, so that a small image is still read.
        const LONG linesLeft = (expected - done) / outputLine;
        LONGLONG request = std::min<LONGLONG>(LONGLONG(deviceLine) * linesLeft, largest);
        request -= request % deviceLine;
        if (request < deviceLine) request = deviceLine;
        DWORD got = 0;
        hr = transport_->ScanTransfer(first ? kScanFirstBand : kScanNextBand, readBuffer.data(), DWORD(request), &got,
                                      settings_.hardwareGrayscale);
        first = false;
        sent = true;
        if (FAILED(hr)) break;
        const LONG lines = std::min<LONG>(LONG(got) / deviceLine, std::max<LONG>(linesLeft, 1));
        // A band without a whole line would never end the page.
        if (lines <= 0) {
            hr = E_FAIL;
            break;
        }
        handed = t->cbWidthInBytes * lines;
        output = itemDepth == 1 ? handed : outputLine * lines;
        BYTE* band = buffer + at;
        if (LONGLONG(at) + output > bufferSize || LONGLONG(at) + handed > bufferSize) {
            hr = E_FAIL;
            break;
        }
        const BYTE* in = readBuffer.data();
        const bool blueFirst = t->guidFormatID == WiaImgFmt_BMP || t->guidFormatID == WiaImgFmt_MEMORYBMP;
        if (itemDepth == 24) {
            for (LONG y = 0; y < lines; ++y)
                PlanesToPixels(in + size_t(y) * deviceLine, deviceLine / 3, w, blueFirst, band + size_t(y) * outputLine);
            if (!colour.match(band, w, lines)) {
                hr = E_FAIL;
                break;
            }
            (void)rst_.lut(band, w, lines, previewScan ? kRstLutPreview : kRstLutFinal, 24);
            (void)rst_.call(band, w, lines, 8, 3, brightness, contrast);
        } else if (itemDepth == 8 && !softGray) {
            for (LONG y = 0; y < lines; ++y)
                std::memcpy(band + size_t(y) * outputLine, in + size_t(y) * deviceLine, size_t(w));
            (void)rst_.lut(band, w, lines, previewScan ? kRstLutPreview : kRstLutFinal, 8);
            (void)rst_.call(band, w, lines, 8, 1, brightness, contrast);
        } else if (itemDepth == 8) {
            const LONG colourLine = OutputLineBytes(w, 24);
            if (LONGLONG(colourLine) * lines > LONGLONG(colourWork.size())) {
                hr = E_FAIL;
                break;
            }
            BYTE* work = colourWork.data();
            for (LONG y = 0; y < lines; ++y)
                PlanesToPixels(in + size_t(y) * deviceLine, deviceLine / 3, w, true, work + size_t(y) * colourLine);
            if (!colour.match(work, w, lines)) {
                hr = E_FAIL;
                break;
            }
            (void)rst_.lut(work, w, lines, previewScan ? kRstLutPreview : kRstLutFinal, 24);
            (void)rst_.call(work, w, lines, 8, 3, brightness, contrast);
            (void)rst_.toGray(work, band, w, lines);
        } else {
            const LONG bytes = (w + 31) / 32 * 4;
            for (LONG y = 0; y < lines; ++y) {
                BYTE* line = band + size_t(y) * bytes;
                std::memcpy(line, in + size_t(y) * deviceLine, size_t(bytes));
                if (settings_.monoBitReverse)
                    for (LONG i = 0; i < bytes; ++i) line[i] = BYTE(~line[i]);
            }
        }
    }
    const LONG remaining = expected - done > 0 ? expected - done : 0;
    if (sent) (void)transport_->ScanTransfer(kScanEndPage, nullptr, DWORD(remaining), nullptr, previewScan);
    if (collect && remaining == 0) {
        // Bottom-up, as a BMP file keeps its lines: the first line swaps with the last.
        const LONG stride = t->cbWidthInBytes;
        std::vector<BYTE> spare(static_cast<size_t>(stride));
        BYTE* lines = buffer + t->lHeaderSize;
        for (LONG top = 0, bottom = t->lLines - 1; top < bottom; ++top, --bottom) {
            BYTE* a = lines + size_t(top) * stride;
            BYTE* b = lines + size_t(bottom) * stride;
            std::memcpy(spare.data(), a, size_t(stride));
            std::memcpy(a, b, size_t(stride));
            std::memcpy(b, spare.data(), size_t(stride));
        }
        const HANDLE file = reinterpret_cast<HANDLE>(t->hFile);
        DWORD written = 0;
        if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
            !WriteFile(file, buffer, DWORD(t->lItemSize), &written, nullptr) || written != DWORD(t->lItemSize))
            hr = E_FAIL;
    }
    return hr;
}

}  // namespace wiascan
