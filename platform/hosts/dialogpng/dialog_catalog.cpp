// The list of a module's dialogs (EnumResourceNamesW and EnumResourceLanguagesW, each template's
// caption read from it) and a property sheet of some of them (PropertySheetW of pages made from
// the templates, pictured by its one scripted step and cancelled), as a program would see them.
#include "dialog_catalog.h"

#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>
#include <prsht.h>
#include <winspool.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "win/plat.h"
#include "win/resource.h"

namespace m714e::dialogpng {

namespace {

// The machine's printers, by name.
std::vector<std::u16string> printerNames() {
    DWORD needed = 0, count = 0;
    (void)EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    std::vector<std::u16string> names;
    if (!needed || !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return names;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD k = 0; k < count; ++k)
        if (info[k].pPrinterName) names.emplace_back(info[k].pPrinterName);
    return names;
}

// The dependent files of the printer's driver when its configuration file is `configName`.
std::vector<std::u16string> dependentFiles(const std::u16string& printer, const std::u16string& configName) {
    std::vector<std::u16string> files;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &handle, nullptr)) return files;
    DWORD needed = 0;
    (void)GetPrinterDriverW(handle, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed && GetPrinterDriverW(handle, nullptr, 3, buffer.data(), needed, &needed)) {
        const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
        if (driver->pConfigFile && fileNameOf(driver->pConfigFile) == configName && driver->pDependentFiles)
            for (LPCWSTR f = driver->pDependentFiles; *f; f += std::char_traits<char16_t>::length(f) + 1)
                files.emplace_back(f);
    }
    (void)ClosePrinter(handle);
    return files;
}

WORD wordAt(const BYTE* p) {
    WORD w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// A template's caption: past its head, menu and class, each an ordinal or a string.
std::u16string captionOf(const BYTE* tpl, DWORD size) {
    if (size < 18) return {};
    const bool extended = wordAt(tpl + 2) == 0xFFFF;
    size_t at = extended ? 26 : 18;
    auto skip = [&]() {
        if (at + 2 > size) return false;
        const WORD first = wordAt(tpl + at);
        if (first == 0xFFFF) at += 4;
        else if (first == 0) at += 2;
        else {
            while (at + 2 <= size && wordAt(tpl + at)) at += 2;
            at += 2;
        }
        return at <= size;
    };
    if (!skip() || !skip()) return {};
    std::u16string caption;
    while (at + 2 <= size && wordAt(tpl + at)) {
        caption.push_back(char16_t(wordAt(tpl + at)));
        at += 2;
    }
    return caption;
}

struct Listing {
    std::vector<DialogEntry>* out;
    std::string name;
};

BOOL CALLBACK oneLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR param) {
    auto* l = reinterpret_cast<Listing*>(param);
    HRSRC found = FindResourceExW(module, type, name, language);
    const auto* tpl = found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
    const std::u16string caption = tpl ? captionOf(tpl, SizeofResource(module, found)) : std::u16string();
    l->out->push_back({l->name, language, plat::toUtf8(caption)});
    return TRUE;
}

BOOL CALLBACK oneName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
    auto* out = reinterpret_cast<std::vector<DialogEntry>*>(param);
    Listing l{out, IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<ULONG_PTR>(name)) : plat::toUtf8(name)};
    (void)EnumResourceLanguagesW(module, type, name, oneLanguage, reinterpret_cast<LONG_PTR>(&l));  // it has one
    return TRUE;
}

INT_PTR CALLBACK plainPage(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

}  // namespace

std::u16string fileNameOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"\\/");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    for (char16_t& c : name)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return name;
}

std::vector<DialogEntry> listDialogs(HMODULE module) {
    std::vector<DialogEntry> out;
    (void)EnumResourceNamesW(module, RT_DIALOG, oneName, reinterpret_cast<LONG_PTR>(&out));  // none: empty
    return out;
}

std::u16string resourceName(const std::string& text, bool& byNumber, WORD& id) {
    std::string t = text;
    if (t.size() > 1 && t[0] == '#') t.erase(0, 1);
    byNumber = false;
    id = 0;
    if (!t.empty() && t[0] >= '0' && t[0] <= '9') {
        errno = 0;
        char* end = nullptr;
        const unsigned long v = std::strtoul(t.c_str(), &end, 0);
        if (!errno && end && !*end && v > 0 && v <= 0xFFFF) {
            byNumber = true;
            id = WORD(v);
        }
    }
    return plat::fromUtf8(t);
}

HMODULE findInDriverFiles(const std::u16string& moduleName, LPCWSTR resource, bool byLanguage, WORD language) {
    const std::u16string configName = fileNameOf(moduleName);
    for (const std::u16string& printer : printerNames())
        for (const std::u16string& file : dependentFiles(printer, configName)) {
            HMODULE data = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            if (!data) continue;
            const HRSRC found = byLanguage ? FindResourceExW(data, RT_DIALOG, resource, language)
                                           : FindResourceW(data, resource, RT_DIALOG);
            if (found) return data;
            FreeLibrary(data);
        }
    return nullptr;
}

HMODULE dialogsInDriverFiles(const std::u16string& moduleName) {
    const std::u16string configName = fileNameOf(moduleName);
    for (const std::u16string& printer : printerNames())
        for (const std::u16string& file : dependentFiles(printer, configName)) {
            HMODULE data = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            if (!data) continue;
            if (!listDialogs(data).empty()) return data;
            FreeLibrary(data);
        }
    return nullptr;
}

DWORD drawSheet(HMODULE module, const std::vector<std::string>& pages, WORD language, const std::string& out,
                const std::string& manifest, SIZE& size, std::string& what) {
    std::vector<PROPSHEETPAGEW> records;
    for (const std::string& page : pages) {
        bool byNumber = false;
        WORD id = 0;
        const std::u16string name = resourceName(page, byNumber, id);
        LPCWSTR resource = byNumber ? MAKEINTRESOURCEW(id) : name.c_str();
        HRSRC found = language ? FindResourceExW(module, RT_DIALOG, resource, language)
                               : FindResourceW(module, resource, RT_DIALOG);
        const auto* tpl = found ? static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(module, found))) : nullptr;
        if (!tpl) {
            const DWORD e = GetLastError();
            what = "the module has no dialog " + page + (language ? " in that language" : "");
            return e ? e : DWORD(ERROR_RESOURCE_NAME_NOT_FOUND);
        }
        PROPSHEETPAGEW p{};
        p.dwSize = sizeof(p);
        p.dwFlags = PSP_DLGINDIRECT;
        p.hInstance = module;
        p.pResource = tpl;
        p.pfnDlgProc = plainPage;
        records.push_back(p);
    }
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof(h);
    h.dwFlags = PSH_PROPSHEETPAGE;
    h.hInstance = module;
    // The frame is drawn as a system of the pages' language shows it, its caption and buttons too.
    const bool german = PRIMARYLANGID(language) == LANG_GERMAN;
    h.pszCaption = german ? u"Eigenschaften" : u"Properties";
    const LANGID before = GetThreadUILanguage();
    if (language) (void)SetThreadUILanguage(language);
    h.nPages = UINT(records.size());
    h.ppsp = records.data();
    bool written = false;
    DWORD error = ERROR_CANCELLED;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        written = manifest.empty() ? plat::ui::renderWindowPng(sheet, out)
                                   : plat::ui::testing::writePictureManifest(sheet, out, manifest);
        error = written ? 0 : GetLastError();
        RECT r{};
        (void)GetWindowRect(sheet, &r);  // a live sheet: it has its place
        size = SIZE{r.right - r.left, r.bottom - r.top};
        if (!plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_CANCEL))) (void)EndDialog(sheet, 0);
    }});
    const INT_PTR result = PropertySheetW(&h);
    if (language) (void)SetThreadUILanguage(before);
    if (result < 0 && !written) {
        what = "the property sheet could not be made from the pages";
        return error == ERROR_CANCELLED ? DWORD(ERROR_INVALID_DATA) : error;
    }
    if (!written) what = "the picture could not be written to " + out;
    return error;
}

std::u16string configFileOf(const std::u16string& printer, DWORD& error) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &handle, nullptr)) {
        error = GetLastError();
        return {};
    }
    DWORD needed = 0;
    (void)GetPrinterDriverW(handle, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    std::u16string config;
    if (needed && GetPrinterDriverW(handle, nullptr, 3, buffer.data(), needed, &needed)) {
        const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
        if (driver->pConfigFile) config = driver->pConfigFile;
    }
    error = config.empty() ? (GetLastError() ? GetLastError() : DWORD(ERROR_UNKNOWN_PRINTER_DRIVER)) : 0;
    (void)ClosePrinter(handle);
    return config;
}

DWORD drawPrinterSheet(const std::u16string& printer, bool properties, WORD language, const std::string& prefix,
                       bool manifest, std::vector<SheetPage>& pages, std::string& what) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &handle, nullptr)) {
        what = "the printer " + plat::toUtf8(printer) + " could not be opened";
        return GetLastError();
    }
    DWORD error = 0;
    bool shown = false;
    // One step on the sheet as it stands once its pages are made: each tab clicked as a person
    // clicks it, so the driver's own procedure fills its page before it is drawn.
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        shown = true;
        HWND tabs = PropSheet_GetTabControl(sheet);
        const int count = tabs ? int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : 0;
        if (count <= 0) error = ERROR_INVALID_DATA, what = "the sheet shows no pages";
        for (int k = 0; k < count && !error; ++k) {
            if (!plat::ui::testing::chooseSheetPage(sheet, k)) {
                error = ERROR_INVALID_WINDOW_HANDLE;
                what = "page " + std::to_string(k + 1) + " of the sheet could not be brought forward";
                break;
            }
            (void)plat::ui::testing::pump(sheet);
            WCHAR text[128] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 128;
            (void)SendMessageW(tabs, TCM_GETITEMW, WPARAM(k), LPARAM(&item));  // none: an empty name
            SheetPage page;
            page.picture = prefix + "-" + std::to_string(k + 1) + ".png";
            if (manifest) page.manifest = prefix + "-" + std::to_string(k + 1) + ".json";
            page.tab = plat::toUtf8(text);
            const bool written = manifest ? plat::ui::testing::writePictureManifest(sheet, page.picture, page.manifest)
                                          : plat::ui::renderWindowPng(sheet, page.picture);
            if (!written) {
                error = GetLastError() ? GetLastError() : DWORD(ERROR_WRITE_FAULT);
                what = "the picture could not be written to " + page.picture;
                break;
            }
            RECT r{};
            (void)GetWindowRect(sheet, &r);  // a live sheet: it has its place
            page.size = SIZE{r.right - r.left, r.bottom - r.top};
            pages.push_back(page);
        }
        if (!plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_CANCEL))) (void)EndDialog(sheet, 0);
    }});
    // The driver's pages speak the language a system of that language would give them.
    const LANGID before = GetThreadUILanguage();
    if (language) (void)SetThreadUILanguage(language);
    if (properties) {
        (void)PrinterProperties(nullptr, handle);  // cancelled: FALSE whether or not it showed
    } else {
        const LONG size = DocumentPropertiesW(nullptr, handle, const_cast<LPWSTR>(printer.c_str()), nullptr, nullptr, 0);
        std::vector<BYTE> out(size > 0 ? size_t(size) : 0);
        if (size > 0)
            (void)DocumentPropertiesW(nullptr, handle, const_cast<LPWSTR>(printer.c_str()),
                                      reinterpret_cast<DEVMODEW*>(out.data()), nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
    }
    const DWORD afterwards = GetLastError();
    if (language) (void)SetThreadUILanguage(before);
    (void)ClosePrinter(handle);
    if (!shown) {
        what = std::string("the printer's driver showed no ") + (properties ? "printer properties" : "printing preferences");
        return afterwards ? afterwards : DWORD(ERROR_NOT_SUPPORTED);
    }
    return error;
}

}  // namespace m714e::dialogpng
