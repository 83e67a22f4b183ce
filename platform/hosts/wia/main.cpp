// m714e-wia: the WIA service's part for the M714e on this machine. It installs the scanner's
// WIA device as the scan-side install does, loads the driver class the registration names, made
// aggregated inside the still-image device on port \\.\Usbscan0 as the service makes it, and
// waits for the device's button events and scans through the driver as the service does.
// `m714e-wia --help` lists its commands and exit codes.
#include <windows.h>
#include <wingdi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "m714e_install.h"
#include "plat_sti.h"
#include "plat_wia.h"
#include "wia_device.h"
#include "win/plat.h"

namespace {

constexpr DWORD kDefaultTimeoutMs = 30000;
// The root item's full name as the service names the first device's tree.
constexpr WCHAR kRootFullName[] = WTEXT("0000\\Root");

constexpr char kUsage[] =
    "usage: m714e-wia props\n"
    "       m714e-wia wait-event [--timeout MS]\n"
    "       m714e-wia scan [--intent colour|gray|text] [--dpi N] [--feeder [--pages N]] (--bmp OUT | --callback OUT)\n"
    "       m714e-wia --help\n"
    "props lists the driver's items with their properties; wait-event prints the GUID of the next\n"
    "press of a device button; scan writes a page from the glass, or the feeder's pages (N of them,\n"
    "0 or none: all), as BMP files, by the driver's file transfer (--bmp) or its memory bands\n"
    "(--callback); a feeder's pages go to OUT's name with -1, -2, ... before its extension.\n"
    "exit status: 0 done; 1 the feeder is empty, or no button was pressed within the time-out;\n"
    "2 a command line it does not know; 3 the device or the driver failed (the reason on standard error)\n";

// Exit codes.
enum Status { kDone = 0, kNothing = 1, kBadArguments = 2, kFailed = 3 };

int usage(bool asked = false) {
    std::fputs(kUsage, asked ? stdout : stderr);
    return asked ? kDone : kBadArguments;
}

void report(const char* what, HRESULT hr) {
    std::fprintf(stderr, "m714e-wia: %s (0x%08lX)\n", what, static_cast<unsigned long>(hr));
}

std::string guidText(const GUID& g) {
    WCHAR text[39] = {};
    StringFromGUID2(g, text, 39);
    return plat::toUtf8(text);
}

std::string valueText(const PROPVARIANT& v) {
    switch (v.vt) {
    case VT_I4: return std::to_string(v.lVal);
    case VT_UI4: return std::to_string(v.ulVal);
    case VT_BSTR: return "\"" + (v.bstrVal ? plat::toUtf8(v.bstrVal) : std::string()) + "\"";
    case VT_CLSID: return v.puuid ? guidText(*v.puuid) : "(none)";
    default: return "(kind " + std::to_string(v.vt) + ")";
    }
}

// One line a property: number, name, value, access and the valid values.
void printProperties(BYTE* context) {
    for (const plat::wia::PropertyView& p : plat::wia::properties(context)) {
        std::string line = "  " + std::to_string(p.id) + " " + plat::toUtf8(p.name) + " = " + valueText(*p.value) +
                           "  " + ((p.access & WIA_PROP_WRITE) ? "RW" : "R");
        char number[128];
        if (p.access & WIA_PROP_RANGE) {
            std::snprintf(number, sizeof number, " range %ld..%ld step %ld nominal %ld", long(p.min), long(p.max),
                          long(p.step), long(p.nominal));
            line += number;
        } else if (p.access & WIA_PROP_FLAG) {
            std::snprintf(number, sizeof number, " flag bits 0x%lX nominal 0x%lX", static_cast<unsigned long>(p.max),
                          static_cast<unsigned long>(p.nominal));
            line += number;
        } else if (p.access & WIA_PROP_LIST) {
            line += " list {";
            for (size_t i = 0; i < p.list.size(); ++i) line += (i ? ", " : "") + std::to_string(p.list[i]);
            for (size_t i = 0; i < p.guids.size(); ++i) line += (i ? ", " : "") + guidText(p.guids[i]);
            line += "}";
            if (p.guids.empty()) line += " nominal " + std::to_string(p.nominal);
        }
        std::printf("%s\n", line.c_str());
    }
}

// The driver's item tree as the service builds it, each item's properties initialised.
struct Tree {
    IWiaMiniDrv* wia = nullptr;
    IWiaDrvItem* root = nullptr;
    IWiaDrvItem* flatbed = nullptr;
    ~Tree() {
        if (flatbed) flatbed->Release();
        if (root) {
            (void)wia->drvUnInitializeWia(plat::wia::contextOf(root));
            root->Release();
        }
        if (wia) wia->Release();
    }
    HRESULT build(m714e::hosts::WiaDevice& d) {
        HRESULT hr = d.device->QueryInterface(IID_IWiaMiniDrv, reinterpret_cast<void**>(&wia));
        if (FAILED(hr)) return report("the driver is no WIA driver", hr), hr;
        hr = plat::wia::buildTree(wia, d.device, kRootFullName, &root, &flatbed);
        if (FAILED(hr)) report("the driver's items failed", hr);
        return hr;
    }
};

int props() {
    m714e::hosts::WiaDevice d;
    if (!d.open("m714e-wia")) return kFailed;
    Tree tree;
    if (FAILED(tree.build(d))) return kFailed;
    for (IWiaDrvItem* item : {tree.root, tree.flatbed}) {
        BSTR full = nullptr;
        LONG flags = 0;
        if (FAILED(item->GetFullItemName(&full)) || FAILED(item->GetItemFlags(&flags))) return kFailed;
        std::printf("%s (flags 0x%lX)\n", plat::toUtf8(full).c_str(), static_cast<unsigned long>(flags));
        SysFreeString(full);
        printProperties(plat::wia::contextOf(item));
    }
    return kDone;
}

struct ScanOptions {
    LONG intent = WIA_INTENT_IMAGE_TYPE_COLOR;
    LONG dpi = 0;
    bool feeder = false;
    LONG pages = 0;
    bool byFile = true;
    std::string out;
};

// OUT for the glass's page; OUT's name with -k before its extension for feeder page k.
std::string pagePath(const ScanOptions& o, int page) {
    if (!o.feeder) return o.out;
    const size_t slash = o.out.find_last_of('/'), dot = o.out.find_last_of('.');
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = extension ? o.out.substr(0, dot) : o.out, ext = extension ? o.out.substr(dot) : "";
    return stem + "-" + std::to_string(page) + ext;
}

// A file beside the page's path that becomes it only when whole: a killed scan leaves no part
// of a page under its name.
struct PageFile {
    std::u16string path, part;
    HANDLE file = INVALID_HANDLE_VALUE;
    explicit PageFile(const std::string& out) : path(plat::fromUtf8(out)), part(path + WTEXT(".part")) {}
    ~PageFile() {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file), DeleteFileW(part.c_str());
    }
    bool open() {
        file = CreateFileW(part.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        return file != INVALID_HANDLE_VALUE;
    }
    bool write(const void* data, size_t n) {
        DWORD done = 0;
        return WriteFile(file, data, DWORD(n), &done, nullptr) && done == n;
    }
    bool keep() {
        const bool flushed = FlushFileBuffers(file);
        CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        if (flushed && MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
        DeleteFileW(part.c_str());
        return false;
    }
};

// The memory bitmaps of a callback transfer, each page a BMP file once it is complete.
class PageWriter : public plat::wia::TransferClient {
public:
    explicit PageWriter(const ScanOptions& o) : options(o) {}
    HRESULT data(LONG offset, const BYTE* bytes, LONG length, LONG) override {
        const size_t at = size_t(offset) - pageStart;
        if (size_t(offset) < pageStart) return E_INVALIDARG;
        try {
            if (at + size_t(length) > page.size()) page.resize(at + size_t(length));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        std::memcpy(page.data() + at, bytes, size_t(length));
        return S_OK;
    }
    HRESULT newPage(LONG) override {
        pageStart += page.size();
        const HRESULT hr = writePage();
        page.clear();
        return hr;
    }
    // The page collected so far, when the transfer ended without its page end.
    HRESULT writePage() {
        BITMAPINFOHEADER h{};
        if (page.size() < sizeof h) return E_FAIL;
        std::memcpy(&h, page.data(), sizeof h);
        const size_t head = h.biSize + size_t(h.biClrUsed) * sizeof(RGBQUAD);
        if (h.biSize != sizeof h || head > page.size()) return E_FAIL;
        BITMAPFILEHEADER f{};
        f.bfType = 0x4D42;
        f.bfSize = DWORD(sizeof f + page.size());
        f.bfOffBits = DWORD(sizeof f + head);
        PageFile out(pagePath(options, ++written));
        if (!out.open() || !out.write(&f, sizeof f) || !out.write(page.data(), page.size()) || !out.keep())
            return E_FAIL;
        std::printf("%s\n", pagePath(options, written).c_str());
        return S_OK;
    }
    const ScanOptions& options;
    std::vector<BYTE> page;
    size_t pageStart = 0;
    int written = 0;
};

class NoCallbackData : public plat::wia::TransferClient {
public:
    HRESULT data(LONG, const BYTE*, LONG, LONG) override { return E_UNEXPECTED; }
};

HRESULT setLong(BYTE* context, IWiaMiniDrv* wia, PROPID id, LONG value) {
    return plat::wia::writeLongs(context, wia, {{id, value}});
}

// The settings an application would make, each validated by the driver as the service has it.
HRESULT applySettings(Tree& t, const ScanOptions& o) {
    BYTE* root = plat::wia::contextOf(t.root);
    BYTE* flat = plat::wia::contextOf(t.flatbed);
    HRESULT hr = S_OK;
    if (o.feeder && FAILED(hr = setLong(root, t.wia, WIA_DPS_DOCUMENT_HANDLING_SELECT, FEEDER)))
        return report("the feeder cannot be chosen", hr), hr;
    if (FAILED(hr = setLong(flat, t.wia, WIA_IPS_CUR_INTENT, o.intent))) return report("the intent was refused", hr), hr;
    if (o.dpi && (FAILED(hr = setLong(flat, t.wia, WIA_IPS_XRES, o.dpi)) ||
                  FAILED(hr = setLong(flat, t.wia, WIA_IPS_YRES, o.dpi))))
        return report("the resolution was refused", hr), hr;
    // The whole bed at the resolution: the largest extents the driver allows.
    for (const plat::wia::PropertyView& p : plat::wia::properties(flat))
        if ((p.id == WIA_IPS_XEXTENT || p.id == WIA_IPS_YEXTENT) && FAILED(hr = setLong(flat, t.wia, p.id, p.max)))
            return report("the extents were refused", hr), hr;
    hr = o.byFile ? plat::wia::writeFormat(flat, t.wia, WiaImgFmt_BMP, TYMED_FILE)
                  : plat::wia::writeFormat(flat, t.wia, WiaImgFmt_MEMORYBMP, TYMED_CALLBACK);
    if (FAILED(hr)) return report("the format was refused", hr), hr;
    if (o.feeder && !o.byFile && FAILED(hr = setLong(root, t.wia, WIA_DPS_PAGES, o.pages)))
        return report("the page count was refused", hr), hr;
    MINIDRV_TRANSFER_CONTEXT unused{};
    LONG error = 0;
    if (FAILED(hr = t.wia->drvWriteItemProperties(flat, 0, &unused, &error)))
        return report("the driver did not take the settings", hr), hr;
    return S_OK;
}

int scan(const ScanOptions& o) {
    if (!m714e::hosts::stageColourProfiles()) {
        std::fprintf(stderr, "m714e-wia: the colour profiles could not be laid out\n");
        return kFailed;
    }
    m714e::hosts::WiaDevice d;
    if (!d.open("m714e-wia")) return kFailed;
    Tree tree;
    if (FAILED(tree.build(d)) || FAILED(applySettings(tree, o))) return kFailed;
    BYTE* flat = plat::wia::contextOf(tree.flatbed);
    LONG error = 0;
    HRESULT hr = tree.wia->drvLockWiaDevice(flat, 0, &error);
    if (FAILED(hr)) return report("the device is locked by another program", hr), kFailed;
    int pages = 0, status = kDone;
    if (o.byFile) {
        // A file holds one page: the service asks for the feeder's pages one transfer each.
        for (;;) {
            if (o.feeder && o.pages && pages == o.pages) break;
            PageFile out(pagePath(o, pages + 1));
            if (!out.open()) {
                std::fprintf(stderr, "m714e-wia: %s cannot be written\n", pagePath(o, pages + 1).c_str());
                status = kFailed;
                break;
            }
            NoCallbackData none;
            hr = plat::wia::acquire(flat, tree.wia, out.file, none, &error);
            if (hr == WIA_ERROR_PAPER_EMPTY && pages) break;
            if (hr != S_OK || !out.keep()) {
                if (hr == WIA_ERROR_PAPER_EMPTY) std::fprintf(stderr, "m714e-wia: the feeder is empty\n");
                else report("the scan failed", hr == S_OK ? E_FAIL : hr);
                status = hr == WIA_ERROR_PAPER_EMPTY ? kNothing : kFailed;
                break;
            }
            std::printf("%s\n", pagePath(o, ++pages).c_str());
            if (!o.feeder) break;
        }
    } else {
        PageWriter writer(o);
        hr = plat::wia::acquire(flat, tree.wia, nullptr, writer, &error);
        // Without a page end (the glass's page is one), the bytes collected are the page.
        if (hr == S_OK && !writer.page.empty() && FAILED(writer.writePage())) hr = E_FAIL;
        if (hr == WIA_ERROR_PAPER_EMPTY) std::fprintf(stderr, "m714e-wia: the feeder is empty\n");
        else if (hr != S_OK && hr != WIA_STATUS_END_OF_MEDIA) report("the scan failed", hr);
        status = hr == S_OK || hr == WIA_STATUS_END_OF_MEDIA ? kDone : hr == WIA_ERROR_PAPER_EMPTY ? kNothing : kFailed;
    }
    (void)tree.wia->drvUnLockWiaDevice(flat, 0, &error);
    return status;
}

bool parseScan(int argc, char** argv, ScanOptions& o) {
    bool haveOut = false, havePages = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--feeder") {
            o.feeder = true;
            continue;
        }
        if (!value) return false;
        ++i;
        char* end = nullptr;
        if (a == "--intent") {
            const std::string v = value;
            o.intent = v == "colour" ? WIA_INTENT_IMAGE_TYPE_COLOR
                       : v == "gray" ? WIA_INTENT_IMAGE_TYPE_GRAYSCALE
                       : v == "text" ? WIA_INTENT_IMAGE_TYPE_TEXT
                                     : 0;
            if (!o.intent) return false;
        } else if (a == "--dpi") {
            o.dpi = LONG(std::strtol(value, &end, 10));
            if (*end || o.dpi <= 0) return false;
        } else if (a == "--pages") {
            o.pages = LONG(std::strtol(value, &end, 10));
            if (*end || o.pages < 0) return false;
            havePages = true;
        } else if ((a == "--bmp" || a == "--callback") && !haveOut && *value) {
            o.byFile = a == "--bmp";
            o.out = value;
            haveOut = true;
        } else {
            return false;
        }
    }
    return haveOut && (o.feeder || !havePages);
}

int waitEvent(DWORD timeoutMs) {
    m714e::hosts::WiaDevice d;
    if (!d.open("m714e-wia")) return kFailed;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HRESULT hr = d.usd->SetNotificationHandle(event);
    if (FAILED(hr)) {
        std::fprintf(stderr, "m714e-wia: no event wait on the device (0x%08lX)\n", static_cast<unsigned long>(hr));
        CloseHandle(event);
        return kFailed;
    }
    int status = kNothing;
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    // A packet that names no event re-arms the wait; the time-out counts from the start.
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        if (WaitForSingleObject(event, DWORD(end - now)) != WAIT_OBJECT_0) break;
        STINOTIFY notify{};
        notify.dwSize = sizeof notify;
        if (d.usd->GetNotificationData(&notify) == S_OK) {
            WCHAR text[39] = {};
            StringFromGUID2(notify.guidNotificationCode, text, 39);
            std::printf("%s\n", plat::toUtf8(text).c_str());
            status = kDone;
            break;
        }
    }
    (void)d.usd->SetNotificationHandle(nullptr);
    CloseHandle(event);
    if (status) std::fprintf(stderr, "m714e-wia: no button was pressed within %lu ms\n", static_cast<unsigned long>(timeoutMs));
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return usage(true);
    if (argc < 2) return usage();
    if (CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_OK) return kFailed;
    int status = kBadArguments;
    if (std::strcmp(argv[1], "props") == 0) {
        status = argc == 2 ? props() : usage();
    } else if (std::strcmp(argv[1], "scan") == 0) {
        ScanOptions options;
        status = parseScan(argc, argv, options) ? scan(options) : usage();
    } else if (std::strcmp(argv[1], "wait-event") == 0) {
        DWORD timeout = kDefaultTimeoutMs;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
                timeout = DWORD(std::strtoul(argv[++i], nullptr, 10));
            else
                return CoUninitialize(), usage();
        }
        status = waitEvent(timeout);
    } else {
        status = usage();
    }
    CoUninitialize();
    return status;
}
