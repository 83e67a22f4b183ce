// The system PostScript driver's rendering half as this machine has it (pscore.so): a graphics
// driver the engine loads as it loads any printer driver. Each PDEV loads the rendering plug-ins
// of the driver's list (<description>.plugins), publishes IPrintCorePS2 to them and puts their
// hooks in front of its own entry points. For each document it writes a DSC-conforming stream
// (prolog, setup, pages, trailer) through the plug-in's WritePrinter, calling its Command at the
// injection points. What the application draws it takes and leaves: the page it writes is its
// own, a frame inset from the imageable area, a line of Helvetica and a filled square in the
// top-left corner. The options chosen on the sheets reach it in the core's part of the device
// mode; the description's code for each one that is not the printer's default goes into the setup.
#include <windows.h>
#include <objbase.h>
#include <winddi.h>
#include <winspool.h>

#include <psoemrender.h>
#include <prcomoem.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "psdriver/core_devmode.h"
#include "psdriver/ppd_reader.h"

namespace {

typedef HRESULT(STDAPICALLTYPE* GetClassObjectFn)(REFCLSID, REFIID, void**);

constexpr LONG kDpi = 300;
constexpr double kMarginPoints = 12.0;

struct PageSize {
    short paper;
    int width, height;  // points
};
const PageSize kSizes[] = {{DMPAPER_A4, 595, 842}, {DMPAPER_LETTER, 612, 792}, {8 /* A3 */, 842, 1191}};

PageSize sizeOf(const DEVMODEW* dm) {
    if (dm && (dm->dmFields & DM_PAPERSIZE))
        for (const PageSize& s : kSizes)
            if (s.paper == dm->dmPaperSize) return s;
    return kSizes[0];
}

struct Pdev;

// The driver's IPrintCorePS2: its stream and its features by keyword, the description's and
// its own "%" features.
class CorePs2 final : public IPrintCorePS2 {
public:
    explicit CorePs2(Pdev* pdev) : pdev_(pdev) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPrintCorePS2)) {
            *out = static_cast<IPrintCorePS2*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = --refs_;
        if (!n) delete this;
        return ULONG(n);
    }
    STDMETHODIMP DrvWriteSpoolBuf(PDEVOBJ, PVOID buffer, DWORD size, DWORD* result) override;
    STDMETHODIMP GetGlobalAttribute(PDEVOBJ, DWORD, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetFeatureAttribute(PDEVOBJ, DWORD, PCSTR, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP GetOptionAttribute(PDEVOBJ, DWORD, PCSTR feature, PCSTR option, PCSTR attribute, PDWORD type,
                                    PBYTE data, DWORD size, PDWORD needed) override;
    STDMETHODIMP EnumFeatures(PDEVOBJ, DWORD, PSTR list, DWORD size, PDWORD needed) override;
    STDMETHODIMP EnumOptions(PDEVOBJ, DWORD, PCSTR feature, PSTR list, DWORD size, PDWORD needed) override;
    STDMETHODIMP GetOptions(PDEVOBJ, DWORD, PCSTR requested, DWORD inSize, PSTR out, DWORD size,
                            PDWORD needed) override;

private:
    std::atomic<LONG> refs_{1};
    Pdev* pdev_;
};

struct Plugin {
    HMODULE module = nullptr;
    IPrintOemPS* ps = nullptr;
    IPrintOemPS2* ps2 = nullptr;
    DRVENABLEDATA hooks{};
};

// The PDEV; its DEVOBJ comes first, so a plug-in's hook finds it from the surface's dhpdev.
struct Pdev {
    DEVOBJ devobj{};
    HANDLE printer = nullptr;
    HDEV hdev = nullptr;
    HSURF surface = nullptr;
    HPALETTE palette = nullptr;
    std::vector<BYTE> devmode;
    plat::ppd::PpdFile ppd;
    // The current option of each feature: the description's defaults, then the device mode's.
    std::map<std::string, std::string> options;
    Plugin plugin;
    CorePs2* core = nullptr;
    PageSize size{};
    DWORD pages = 0;   // the application's pages so far
    DWORD sheets = 0;  // the sheets they went on
    std::u16string documentName;
};

Pdev* pdevOf(SURFOBJ* pso) { return pso ? reinterpret_cast<Pdev*>(pso->dhpdev) : nullptr; }

// The stream leaves through the plug-in when it writes the printer, else to the spooler.
void emit(Pdev* p, const void* data, DWORD size) {
    if (!size) return;
    DWORD written = 0;
    if (p->plugin.ps2) (void)p->plugin.ps2->WritePrinter(&p->devobj, const_cast<void*>(data), size, &written);
    else WritePrinter(p->printer, const_cast<void*>(data), size, &written);
}
void emit(Pdev* p, const std::string& text) { emit(p, text.data(), DWORD(text.size())); }
void line(Pdev* p, const std::string& text) { emit(p, text + "\r\n"); }

void inject(Pdev* p, DWORD index) {
    if (!p->plugin.ps) return;
    DWORD result = 0;
    (void)p->plugin.ps->Command(&p->devobj, index, nullptr, 0, &result);
}

STDMETHODIMP CorePs2::DrvWriteSpoolBuf(PDEVOBJ, PVOID buffer, DWORD size, DWORD* result) {
    if (!buffer && size) return E_INVALIDARG;
    emit(pdev_, buffer, size);
    if (result) *result = size;
    return S_OK;
}

std::string orientationOf(const Pdev* p) {
    const auto* dm = reinterpret_cast<const DEVMODEW*>(p->devmode.data());
    return dm && (dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == 2 ? "Landscape" : "Portrait";
}

// The driver's own features and their current options.
bool ownOption(const Pdev* p, const std::string& feature, std::string* option) {
    if (feature != "%Orientation" && feature[0] == '%')
        if (const auto at = p->options.find(feature); at != p->options.end()) {
            *option = at->second;
            return true;
        }
    if (feature == "%OutputFormat") *option = "Speed";
    else if (feature == "%CtrlDAfter") *option = "False";
    else if (feature == "%MetafileSpooling") *option = "False";
    else if (feature == "%PagePerSheet") *option = "1";
    else if (feature == "%Orientation") *option = orientationOf(p);
    else if (feature == "%Mirroring") *option = "False";
    else return false;
    return true;
}

const char* const kOwnFeatures[] = {"%OutputFormat", "%CtrlDAfter", "%MetafileSpooling",
                                    "%PagePerSheet", "%Orientation", "%Mirroring"};

HRESULT putList(const std::string& list, PSTR out, DWORD size, PDWORD needed) {
    if (needed) *needed = DWORD(list.size());
    if (!out || size < list.size()) return E_OUTOFMEMORY;
    std::memcpy(out, list.data(), list.size());
    return S_OK;
}

STDMETHODIMP CorePs2::GetOptions(PDEVOBJ, DWORD, PCSTR requested, DWORD inSize, PSTR out, DWORD size,
                                 PDWORD needed) {
    std::vector<std::string> features;
    if (requested) {
        for (DWORD at = 0; at < inSize && requested[at];) {
            const std::string f(requested + at, strnlen(requested + at, inSize - at));
            features.push_back(f);
            at += DWORD(f.size()) + 1;
        }
    } else {
        for (const char* f : kOwnFeatures) features.emplace_back(f);
        for (const auto& f : pdev_->ppd.features) features.push_back(f.keyword);
    }
    std::string list;
    for (const std::string& f : features) {
        std::string option;
        if (!ownOption(pdev_, f, &option)) {
            if (const auto at = pdev_->options.find(f); at != pdev_->options.end()) option = at->second;
            if (f == "PageSize") {
                const PageSize s = pdev_->size;
                option = s.paper == DMPAPER_LETTER ? "Letter" : s.paper == 8 ? "A3" : "A4";
            }
        }
        if (option.empty()) continue;
        list += f;
        list += '\0';
        list += option;
        list += '\0';
    }
    list += '\0';
    return putList(list, out, size, needed);
}

STDMETHODIMP CorePs2::EnumFeatures(PDEVOBJ, DWORD, PSTR out, DWORD size, PDWORD needed) {
    std::string list;
    for (const char* f : kOwnFeatures) list += std::string(f) + '\0';
    for (const auto& f : pdev_->ppd.features) list += f.keyword + '\0';
    list += '\0';
    return putList(list, out, size, needed);
}

STDMETHODIMP CorePs2::EnumOptions(PDEVOBJ, DWORD, PCSTR feature, PSTR out, DWORD size, PDWORD needed) {
    if (!feature) return E_INVALIDARG;
    for (const auto& f : pdev_->ppd.features)
        if (f.keyword == feature) {
            std::string list;
            for (const auto& o : f.options) list += o.keyword + '\0';
            list += '\0';
            return putList(list, out, size, needed);
        }
    return E_INVALIDARG;
}

STDMETHODIMP CorePs2::GetOptionAttribute(PDEVOBJ, DWORD, PCSTR feature, PCSTR option, PCSTR attribute,
                                         PDWORD type, PBYTE data, DWORD size, PDWORD needed) {
    if (!feature || !option || !attribute || !type) return E_INVALIDARG;
    const std::string attr = attribute;
    if (attr == "Invocation") {
        for (const auto& f : pdev_->ppd.features)
            if (f.keyword == feature)
                for (const auto& o : f.options)
                    if (o.keyword == option) {
                        *type = kADT_ASCII;
                        const std::string text = o.invocation + '\0';
                        if (needed) *needed = DWORD(text.size());
                        if (!data || size < text.size()) return E_OUTOFMEMORY;
                        std::memcpy(data, text.data(), text.size());
                        return S_OK;
                    }
        return E_INVALIDARG;
    }
    // Lengths in micrometres.
    auto um = [](double points) { return LONG(points * 25400.0 / 72.0 + 0.5); };
    if (attr == "PaperDimension" && std::string(feature) == "PageSize") {
        for (const auto& d : pdev_->ppd.paperDimensions)
            if (d.size == option) {
                const LONG v[2] = {um(d.width), um(d.height)};
                *type = kADT_SIZE;
                if (needed) *needed = sizeof v;
                if (!data || size < sizeof v) return E_OUTOFMEMORY;
                std::memcpy(data, v, sizeof v);
                return S_OK;
            }
    }
    if (attr == "ImageableArea" && std::string(feature) == "PageSize") {
        for (const auto& a : pdev_->ppd.imageableAreas)
            if (a.size == option) {
                // As the description gives it, measured from the paper's bottom-left corner: the
                // top edge is the larger of the two heights.
                const LONG v[4] = {um(a.left), um(a.top), um(a.right), um(a.bottom)};
                *type = kADT_RECT;
                if (needed) *needed = sizeof v;
                if (!data || size < sizeof v) return E_OUTOFMEMORY;
                std::memcpy(data, v, sizeof v);
                return S_OK;
            }
    }
    return E_INVALIDARG;
}

std::string readWhole(const std::u16string& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[8192];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// The first rendering plug-in of the driver's list; the user-interface plug-ins there answer no
// rendering class and are passed over.
void loadPlugin(Pdev* p, const std::u16string& dataFile) {
    const size_t slash = dataFile.find_last_of(u'\\');
    const size_t dot = dataFile.find_last_of(u'.');
    const std::u16string folder = slash == std::u16string::npos ? std::u16string() : dataFile.substr(0, slash + 1);
    const std::u16string list =
        (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash) ? dataFile.substr(0, dot)
                                                                                       : dataFile) +
        u".plugins";
    const std::string names = readWhole(list);
    for (size_t at = 0; at < names.size() && !p->plugin.ps;) {
        size_t end = names.find('\n', at);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(at, end - at);
        at = end + 1;
        while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
        // A plug-in is a file of the driver's folder, never a path of the list's choosing.
        if (name.empty() || name[0] == '#' || name.find_first_of("\\/:") != std::string::npos) continue;
        std::u16string path = folder;
        for (unsigned char c : name) path += char16_t(c);
        HMODULE module = LoadLibraryW(path.c_str());
        if (!module) continue;
        auto getClass =
            reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
        IClassFactory* factory = nullptr;
        if (!getClass || FAILED(getClass(CLSID_OEMRENDER, IID_IClassFactory, reinterpret_cast<void**>(&factory))) ||
            !factory) {
            FreeLibrary(module);
            continue;
        }
        void* object = nullptr;
        if (SUCCEEDED(factory->CreateInstance(nullptr, IID_IPrintOemPS2, &object)) && object) {
            p->plugin.ps2 = static_cast<IPrintOemPS2*>(object);
            p->plugin.ps = p->plugin.ps2;
        } else if (SUCCEEDED(factory->CreateInstance(nullptr, IID_IPrintOemPS, &object)) && object) {
            p->plugin.ps = static_cast<IPrintOemPS*>(object);
        }
        factory->Release();
        DWORD signature = 0, needed = 0;
        if (!p->plugin.ps || FAILED(p->plugin.ps->GetInfo(OEMGI_GETSIGNATURE, &signature, sizeof signature, &needed))) {
            if (p->plugin.ps) p->plugin.ps->Release();
            p->plugin = Plugin{};
            FreeLibrary(module);
            continue;
        }
        p->plugin.module = module;
    }
}

template <class F>
F hookOf(const Pdev* p, ULONG index) {
    const DRVENABLEDATA& h = p->plugin.hooks;
    for (ULONG i = 0; h.pdrvfn && i < h.c; ++i)
        if (h.pdrvfn[i].iFunc == index) return reinterpret_cast<F>(reinterpret_cast<void*>(h.pdrvfn[i].pfn));
    return nullptr;
}

// --- the driver's own document entry points (the plug-in's hooks call these) ---

std::string ascii(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        if (c >= 0x20 && c < 0x7F && c != '(' && c != ')' && c != '\\') out += char(c);
    return out;
}

BOOL APIENTRY ownStartDoc(SURFOBJ* pso, LPWSTR name, DWORD) {
    Pdev* p = pdevOf(pso);
    if (!p) return FALSE;
    p->pages = 0;
    p->sheets = 0;
    p->documentName = name ? std::u16string(name) : std::u16string();
    const PageSize s = p->size;
    inject(p, PSINJECT_BEGINSTREAM);
    line(p, "%!PS-Adobe-3.0");
    line(p, "%%Title: (" + ascii(p->documentName) + ")");
    line(p, "%%Creator: Corvane M714e PS");
    line(p, "%%Pages: (atend)");
    line(p, "%%BoundingBox: 0 0 " + std::to_string(s.width) + " " + std::to_string(s.height));
    line(p, "%%DocumentNeededResources: font Helvetica");
    line(p, "%%DocumentSuppliedResources: procset M714eCore 1.0 0");
    inject(p, PSINJECT_DOCSUPPLIEDRES);
    line(p, "%%EndComments");
    line(p, "%%BeginDefaults");
    inject(p, PSINJECT_BEGINDEFAULTS);
    line(p, "%%EndDefaults");
    line(p, "%%BeginProlog");
    line(p, "%%BeginResource: procset M714eCore 1.0 0");
    char matrix[96];
    // Device units from the imageable area's top-left corner, as the page setup draws.
    std::snprintf(matrix, sizeof matrix, "/mysetup [%.6f 0 0 %.6f %.3f %.3f] def", 72.0 / kDpi, -72.0 / kDpi,
                  kMarginPoints, s.height - kMarginPoints);
    line(p, matrix);
    line(p, "/colspRefresh {} bind def");
    line(p, "/startpage {gsave} bind def");
    line(p, "/featurebegin {countdictstack mark} bind def");
    line(p, "/featurecleanup {stopped {cleartomark} {cleartomark} ifelse");
    line(p, " countdictstack exch sub dup 0 gt {{end} repeat} {pop} ifelse} bind def");
    line(p, "%%EndResource");
    inject(p, PSINJECT_ENDPROLOG);
    line(p, "%%EndProlog");
    line(p, "%%BeginSetup");
    inject(p, PSINJECT_BEGINSETUP);
    line(p, "featurebegin{");
    // The description's code for the paper where it has one.
    const std::string paper = s.paper == DMPAPER_LETTER ? "Letter" : s.paper == 8 ? "A3" : "A4";
    std::string code = "<</PageSize [" + std::to_string(s.width) + " " + std::to_string(s.height) + "]>> setpagedevice";
    if (const auto* f = p->ppd.feature("PageSize"))
        for (const auto& o : f->options)
            if (o.keyword == paper && !o.invocation.empty()) code = o.invocation;
    line(p, "%%BeginFeature: *PageSize " + paper);
    line(p, code);
    line(p, "%%EndFeature");
    line(p, "}featurecleanup");
    // The chosen options in the description's order; the installed options are the printer's,
    // not the job's, and the job-control ones are not PostScript.
    std::vector<const plat::ppd::Feature*> chosen;
    for (const auto& f : p->ppd.features) {
        if (f.group == "InstallableOptions" || f.keyword == "PageSize" || f.keyword == "PageRegion") continue;
        if (!f.orderSection.empty() && f.orderSection != "AnySetup" && f.orderSection != "DocumentSetup") continue;
        const auto at = p->options.find(f.keyword);
        if (at != p->options.end() && at->second != f.defaultOption) chosen.push_back(&f);
    }
    std::stable_sort(chosen.begin(), chosen.end(), [](auto* a, auto* b) { return a->order < b->order; });
    for (const auto* f : chosen) {
        const plat::ppd::Option* o = plat::ppd::findOption(*f, p->options[f->keyword]);
        if (!o || o->invocation.empty()) continue;
        line(p, "featurebegin{");
        line(p, "%%BeginFeature: *" + f->keyword + " " + o->keyword);
        line(p, o->invocation);
        line(p, "%%EndFeature");
        line(p, "}featurecleanup");
    }
    const auto* dm = reinterpret_cast<const DEVMODEW*>(p->devmode.data());
    if (dm && (dm->dmFields & DM_COPIES) && dm->dmCopies > 1) line(p, "/#copies " + std::to_string(dm->dmCopies) + " def");
    inject(p, PSINJECT_ENDSETUP);
    line(p, "%%EndSetup");
    return TRUE;
}

// Pages a sheet, from the core's "%PagePerSheet": columns and rows of the grid the pages fill,
// left to right, top to bottom. A booklet is the finisher's to make: one page a sheet here.
struct Grid {
    int columns = 1, rows = 1;
    int count() const { return columns * rows; }
};
Grid gridOf(const Pdev* p) {
    const auto at = p->options.find("%PagePerSheet");
    const std::string n = at == p->options.end() ? "1" : at->second;
    if (n == "2") return {1, 2};
    if (n == "4") return {2, 2};
    if (n == "6") return {2, 3};
    if (n == "9") return {3, 3};
    if (n == "16") return {4, 4};
    return {};
}

void endSheet(Pdev* p) {
    line(p, "grestore grestore");
    line(p, "showpage");
    line(p, "%%PageTrailer");
}

BOOL APIENTRY ownSendPage(SURFOBJ* pso) {
    Pdev* p = pdevOf(pso);
    if (!p) return FALSE;
    const Grid grid = gridOf(p);
    const int cell = int(p->pages % DWORD(grid.count()));
    ++p->pages;
    // The imageable area in device units; the frame is inset from it by one margin.
    const LONG margin = LONG(kMarginPoints * kDpi / 72.0 + 0.5);
    const LONG w = p->size.width * kDpi / 72 - 2 * margin, h = p->size.height * kDpi / 72 - 2 * margin;
    const LONG inset = margin;
    char text[256];
    if (cell == 0) {
        const std::string n = std::to_string(++p->sheets);
        line(p, "%%Page: " + n + " " + n);
        line(p, "%%BeginPageSetup");
        inject(p, PSINJECT_BEGINPAGESETUP);
        line(p, "startpage");
        // One page a sheet draws in the sheet's own space; more each get theirs in their cell.
        line(p, grid.count() > 1 ? "gsave" : "gsave mysetup concat colspRefresh");
        inject(p, PSINJECT_ENDPAGESETUP);
        line(p, "%%EndPageSetup");
    }
    if (grid.count() > 1) {
        line(p, "gsave");
        // The page scaled whole into its cell of the sheet, centred there.
        const double cw = double(p->size.width) / grid.columns, ch = double(p->size.height) / grid.rows;
        const double scale = std::min(1.0 / grid.columns, 1.0 / grid.rows);
        const int column = cell % grid.columns, row = cell / grid.columns;
        const double x = column * cw + (cw - scale * p->size.width) / 2;
        const double y = p->size.height - (row + 1) * ch + (ch - scale * p->size.height) / 2;
        std::snprintf(text, sizeof text, "%.3f %.3f translate %.6f dup scale", x, y, scale);
        line(p, text);
        line(p, "mysetup concat colspRefresh");
    }
    std::snprintf(text, sizeof text, "6 setlinewidth 0 setgray %ld %ld %ld %ld rectstroke", long(inset), long(inset),
                  long(w - 2 * inset), long(h - 2 * inset));
    line(p, text);
    std::snprintf(text, sizeof text, "%ld %ld 300 300 rectfill", long(inset + 50), long(inset + 50));
    line(p, text);
    line(p, "/Helvetica findfont [150 0 0 -150 0 0] makefont setfont");
    std::snprintf(text, sizeof text, "%ld %ld moveto (Corvane M714e page %lu) show", long(inset + 450),
                  long(inset + 250), static_cast<unsigned long>(p->pages));
    line(p, text);
    if (grid.count() > 1) line(p, "grestore");
    if (cell + 1 == grid.count()) endSheet(p);
    return TRUE;
}

BOOL APIENTRY ownEndDoc(SURFOBJ* pso, FLONG) {
    Pdev* p = pdevOf(pso);
    if (!p) return FALSE;
    // A sheet the last pages did not fill goes out as it is.
    if (p->pages % DWORD(gridOf(p).count())) endSheet(p);
    line(p, "%%Trailer");
    line(p, "%%Pages: " + std::to_string(p->sheets));
    line(p, "%%EOF");
    inject(p, PSINJECT_ENDSTREAM);
    return TRUE;
}

ULONG APIENTRY ownEscape(SURFOBJ*, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG, PVOID) {
    if (iEsc == QUERYESCSUPPORT) return cjIn >= 4 && pvIn && *static_cast<DWORD*>(pvIn) == QUERYESCSUPPORT;
    return 0;
}

#define FN(index, f) {index, reinterpret_cast<PFN>(reinterpret_cast<void*>(&f))}
DRVFN kOwn[] = {FN(INDEX_DrvStartDoc, ownStartDoc), FN(INDEX_DrvEndDoc, ownEndDoc), FN(INDEX_DrvSendPage, ownSendPage),
                FN(INDEX_DrvEscape, ownEscape)};
DRVENABLEDATA kOwnData{0x10000, sizeof kOwn / sizeof kOwn[0], kOwn};

// --- the engine's entry points ---

BOOL APIENTRY startDoc(SURFOBJ* pso, LPWSTR name, DWORD job) {
    Pdev* p = pdevOf(pso);
    if (!p) return FALSE;
    if (auto hook = hookOf<PFN_DrvStartDoc>(p, INDEX_DrvStartDoc)) return hook(pso, name, job);
    return ownStartDoc(pso, name, job);
}
BOOL APIENTRY endDoc(SURFOBJ* pso, FLONG fl) {
    Pdev* p = pdevOf(pso);
    if (!p) return FALSE;
    if (auto hook = hookOf<PFN_DrvEndDoc>(p, INDEX_DrvEndDoc)) return hook(pso, fl);
    return ownEndDoc(pso, fl);
}
BOOL APIENTRY startPage(SURFOBJ*) { return TRUE; }
BOOL APIENTRY sendPage(SURFOBJ* pso) {
    Pdev* p = pdevOf(pso);
    if (!p) return FALSE;
    if (auto hook = hookOf<PFN_DrvSendPage>(p, INDEX_DrvSendPage)) return hook(pso);
    return ownSendPage(pso);
}
ULONG APIENTRY escape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
    Pdev* p = pdevOf(pso);
    if (p)
        if (auto hook = hookOf<PFN_DrvEscape>(p, INDEX_DrvEscape)) return hook(pso, iEsc, cjIn, pvIn, cjOut, pvOut);
    return ownEscape(pso, iEsc, cjIn, pvIn, cjOut, pvOut);
}

DHPDEV APIENTRY enablePdev(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* patterns, ULONG cjCaps, ULONG* caps,
                           ULONG cjDevInfo, DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName, HANDLE printer) {
    auto* p = new Pdev;
    p->printer = printer;
    p->hdev = hdev;
    if (pdm) {
        const BYTE* b = reinterpret_cast<const BYTE*>(pdm);
        p->devmode.assign(b, b + pdm->dmSize + pdm->dmDriverExtra);
    }
    auto* dm = p->devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(p->devmode.data());
    p->size = sizeOf(dm);
    // The paper's width and length as the driver prints it, in tenths of a millimetre.
    if (dm) {
        dm->dmPaperWidth = short((p->size.width * 254 + 36) / 72);
        dm->dmPaperLength = short((p->size.height * 254 + 36) / 72);
    }
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    std::u16string dataFile;
    if (needed && GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed)) {
        const auto* di = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
        if (di->pDataFile) dataFile = di->pDataFile;
    }
    if (!dataFile.empty())
        if (auto read = plat::ppd::readPpd(readWhole(dataFile))) p->ppd = std::move(*read);
    for (const auto& f : p->ppd.features) p->options[f.keyword] = f.defaultOption;
    // Only options the description has are taken: a device mode names no code of its own.
    for (const auto& [feature, option] : plat::ppd::readCorePart(plat::ppd::corePartOf(dm, p->devmode.size()))) {
        const plat::ppd::Feature* f = p->ppd.feature(feature);
        bool own = false;
        for (const char* k : kOwnFeatures) own = own || (feature == k && feature != "%Orientation");
        for (char c : option) own = own && option.size() < 32 && std::isalnum(static_cast<unsigned char>(c));
        if ((f && plat::ppd::findOption(*f, option)) || own) p->options[feature] = option;
    }
    p->devobj.dwSize = sizeof(DEVOBJ);
    p->devobj.hEngine = reinterpret_cast<HANDLE>(p);
    p->devobj.hPrinter = printer;
    p->devobj.pPublicDM = dm;
    p->core = new CorePs2(p);
    if (!dataFile.empty()) loadPlugin(p, dataFile);

    for (ULONG i = 0; i < cPat; ++i) patterns[i] = nullptr;
    GDIINFO gdi{};
    gdi.ulVersion = GDI_DRIVER_VERSION;
    gdi.ulTechnology = DT_RASPRINTER;
    gdi.ulHorzSize = ULONG(p->size.width * 254 / 720);
    gdi.ulVertSize = ULONG(p->size.height * 254 / 720);
    gdi.ulHorzRes = ULONG(p->size.width * kDpi / 72);
    gdi.ulVertRes = ULONG(p->size.height * kDpi / 72);
    gdi.cBitsPixel = 24;
    gdi.cPlanes = 1;
    gdi.ulLogPixelsX = gdi.ulLogPixelsY = kDpi;
    DEVINFO dev{};
    dev.flGraphicsCaps = GCAPS_BEZIERS | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL;
    dev.iDitherFormat = BMF_24BPP;
    dev.hpalDefault = p->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);

    if (Plugin& plug = p->plugin; plug.ps) {
        if (p->devmode.size() >= sizeof(DEVMODEW)) {
            OEMDMPARAM size{};
            size.cbSize = sizeof size;
            if (SUCCEEDED(plug.ps->DevMode(OEMDM_SIZE, &size)) && size.cbBufSize && dm &&
                dm->dmDriverExtra >= size.cbBufSize)
                p->devobj.pOEMDM = p->devmode.data() + dm->dmSize + dm->dmDriverExtra - size.cbBufSize;
        }
        (void)plug.ps->PublishDriverInterface(p->core);
        if (FAILED(plug.ps->EnableDriver(0x10000, sizeof plug.hooks, &plug.hooks))) plug.hooks = DRVENABLEDATA{};
        PVOID oem = nullptr;
        if (FAILED(plug.ps->EnablePDEV(&p->devobj, deviceName, cPat, patterns, sizeof gdi, &gdi, sizeof dev, &dev,
                                       &kOwnData, &oem))) {
            plug.ps->DisableDriver();
            plug.ps->Release();
            FreeLibrary(plug.module);
            EngDeletePalette(p->palette);
            p->core->Release();
            delete p;
            SetLastError(ERROR_BAD_DRIVER);
            return nullptr;
        }
        p->devobj.pdevOEM = oem;
        if (plug.ps2) {
            // The imageable area on the paper, in micrometres.
            const LONG m = LONG(kMarginPoints * 25400.0 / 72.0 + 0.5);
            const LONG width = LONG(p->size.width * 25400.0 / 72.0 + 0.5), height = LONG(p->size.height * 25400.0 / 72.0 + 0.5);
            RECTL margins{m, m, width - m, height - m};
            BOOL done = FALSE;
            (void)plug.ps2->GetPDEVAdjustment(&p->devobj, PDEV_ADJUST_PAPER_MARGIN_TYPE, &margins, sizeof margins, &done);
        }
    }
    std::memcpy(caps, &gdi, cjCaps < sizeof gdi ? cjCaps : sizeof gdi);
    std::memcpy(devInfo, &dev, cjDevInfo < sizeof dev ? cjDevInfo : sizeof dev);
    return reinterpret_cast<DHPDEV>(p);
}

VOID APIENTRY completePdev(DHPDEV dhpdev, HDEV hdev) { reinterpret_cast<Pdev*>(dhpdev)->hdev = hdev; }

VOID APIENTRY disablePdev(DHPDEV dhpdev) {
    auto* p = reinterpret_cast<Pdev*>(dhpdev);
    if (p->plugin.ps) {
        (void)p->plugin.ps->DisablePDEV(&p->devobj);
        (void)p->plugin.ps->DisableDriver();
        p->plugin.ps->Release();
        FreeLibrary(p->plugin.module);
    }
    p->core->Release();
    EngDeletePalette(p->palette);
    delete p;
}

BOOL APIENTRY resetPdev(DHPDEV oldPdev, DHPDEV newPdev) {
    auto* from = reinterpret_cast<Pdev*>(oldPdev);
    auto* to = reinterpret_cast<Pdev*>(newPdev);
    to->pages = from->pages;
    to->sheets = from->sheets;
    to->documentName = from->documentName;
    if (to->plugin.ps && from->plugin.ps) return SUCCEEDED(to->plugin.ps->ResetPDEV(&from->devobj, &to->devobj));
    return TRUE;
}

HSURF APIENTRY enableSurface(DHPDEV dhpdev) {
    auto* p = reinterpret_cast<Pdev*>(dhpdev);
    SIZEL size{LONG(p->size.width * kDpi / 72), LONG(p->size.height * kDpi / 72)};
    p->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), size, BMF_24BPP);
    if (p->surface)
        EngAssociateSurface(p->surface, p->hdev,
                            HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_BITBLT |
                                HOOK_COPYBITS | HOOK_STRETCHBLT | HOOK_STRETCHBLTROP);
    return p->surface;
}

VOID APIENTRY disableSurface(DHPDEV dhpdev) {
    auto* p = reinterpret_cast<Pdev*>(dhpdev);
    EngDeleteSurface(p->surface);
    p->surface = nullptr;
}

// What the application draws is taken and not kept: the page is the driver's own.
BOOL APIENTRY textOut(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX) {
    return TRUE;
}
BOOL APIENTRY strokePath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) { return TRUE; }
BOOL APIENTRY fillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) { return TRUE; }
BOOL APIENTRY strokeAndFillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*,
                                MIX, FLONG) {
    return TRUE;
}
BOOL APIENTRY bitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*, POINTL*,
                     ROP4) {
    return TRUE;
}
BOOL APIENTRY copyBits(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) { return TRUE; }
BOOL APIENTRY stretchBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*, RECTL*,
                         POINTL*, ULONG) {
    return TRUE;
}
BOOL APIENTRY stretchBltRop(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                            RECTL*, POINTL*, ULONG, BRUSHOBJ*, DWORD) {
    return TRUE;
}
BOOL APIENTRY realizeBrush(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
    return BRUSHOBJ_pvAllocRbrush(pbo, 8) != nullptr;
}

DRVFN kTable[] = {
    FN(INDEX_DrvEnablePDEV, enablePdev),         FN(INDEX_DrvCompletePDEV, completePdev),
    FN(INDEX_DrvDisablePDEV, disablePdev),       FN(INDEX_DrvResetPDEV, resetPdev),
    FN(INDEX_DrvEnableSurface, enableSurface),   FN(INDEX_DrvDisableSurface, disableSurface),
    FN(INDEX_DrvStartDoc, startDoc),             FN(INDEX_DrvEndDoc, endDoc),
    FN(INDEX_DrvStartPage, startPage),           FN(INDEX_DrvSendPage, sendPage),
    FN(INDEX_DrvEscape, escape),                 FN(INDEX_DrvTextOut, textOut),
    FN(INDEX_DrvStrokePath, strokePath),         FN(INDEX_DrvFillPath, fillPath),
    FN(INDEX_DrvStrokeAndFillPath, strokeAndFillPath), FN(INDEX_DrvBitBlt, bitBlt),
    FN(INDEX_DrvCopyBits, copyBits),             FN(INDEX_DrvStretchBlt, stretchBlt),
    FN(INDEX_DrvStretchBltROP, stretchBltRop),   FN(INDEX_DrvRealizeBrush, realizeBrush),
};

}  // namespace

extern "C" {

__declspec(dllexport) BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
    if (iEngineVersion < DDI_DRIVER_VERSION_NT4 || cj < sizeof(DRVENABLEDATA) || !pded) return FALSE;
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
    pded->c = sizeof(kTable) / sizeof(kTable[0]);
    pded->pdrvfn = kTable;
    return TRUE;
}

__declspec(dllexport) VOID APIENTRY DrvDisableDriver(VOID) {}

}  // extern "C"
