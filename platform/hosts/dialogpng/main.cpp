// m714e-dialog-png: a dialog of any module as a PNG picture, for a person who wants to see it.
//   m714e-dialog-png <module> <dialog> <out.png> [language] [--procedure <export>]
//                    [--manifest <file.json>]
//   m714e-dialog-png <module> --list         the module's dialogs: id or name, language, caption
//   m714e-dialog-png <module> --sheet <dialog>,<dialog>,... <out.png> [language]
//                    [--manifest <file.json>]
//                                            a property sheet of those dialogs as its pages
//   m714e-dialog-png <module> --sheet --printer <name> [--properties] <out-prefix> [language]
//                    [--manifest]
//                                            the printer's printing preferences (its printer
//                                            properties) as an application opens them, each
//                                            page filled by the driver and drawn into
//                                            <out-prefix>-<n>.png (n from 1), then cancelled
//     <module>    a module name found beside the program (drvui.dll), or a path on the machine
//                 (C:\...) or on the host (/...); a printer driver's configuration module
//                 whose templates are in another of the driver's files (drvui.dll) finds them
//                 there, through the machine's printers
//     <dialog>    the template's number (101, #101) or name (IDD_PAGE)
//     [language]  the template's language, a number (1041, 0x0411); without it the module's
//                 template as FindResource finds it
//     --procedure the dialog procedure the module exports under that name (or #ordinal): the
//                 dialog is drawn as the module's own procedure fills it when it opens
//     --printer   a printer of the machine whose driver <module> configures
//     --manifest  also writes the dialog picture check's manifest (check_window_png.py reads
//                 it) and, beside out.png, a picture without each control's text; with
//                 --printer, <out-prefix>-<n>.json beside each page's picture
// Without --procedure the dialog is made modeless from its template with a procedure that does
// nothing of its own, so it shows what the template and the controls give; owner-drawn items
// stay empty. The host
// root is $M714E_HOST_ROOT as for every program of the suite.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog_catalog.h"
#include "host_errors.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "win/plat.h"
#include "win/resource.h"

namespace {

constexpr const char kUsage[] =
    "usage: m714e-dialog-png <module> <dialog id or name> <out.png> [language] [--procedure <export>]\n"
    "                        [--manifest <file.json>]\n"
    "       m714e-dialog-png <module> --list\n"
    "       m714e-dialog-png <module> --sheet <dialog>,<dialog>,... <out.png> [language]\n"
    "                        [--manifest <file.json>]\n"
    "       m714e-dialog-png <module> --sheet --printer <printer name> [--properties] <out-prefix> [language]\n"
    "                        [--manifest]\n"
    "       m714e-dialog-png --help\n";

int usage(bool asked) {
    std::fputs(kUsage, asked ? stdout : stderr);
    return asked ? 0 : 2;
}

int failed(const std::string& what, DWORD error) {
    std::fprintf(stderr, "m714e-dialog-png: %s: %s\n", what.c_str(), m714e::hosts::windowsError(error).c_str());
    return 1;
}

// A whole number in decimal or 0x hexadecimal within [0, max]; false for anything else.
bool number(const std::string& text, unsigned long max, unsigned long& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (errno || !end || *end || v > max) return false;
    out = v;
    return true;
}

// The style of a template, extended (its signature 0xFFFF in its second word) or not.
DWORD styleOf(const DLGTEMPLATE* tpl) {
    const auto* bytes = reinterpret_cast<const BYTE*>(tpl);
    WORD signature;
    std::memcpy(&signature, bytes + 2, sizeof(signature));
    DWORD style;
    std::memcpy(&style, bytes + (signature == 0xFFFF ? 12 : 0), sizeof(style));
    return style;
}

INT_PTR CALLBACK plainDialog(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

// The machine's fonts the dialog faces stand for, put where the graphics engine looks for them
// when the machine has none of them yet.
void installFonts() {
    const std::filesystem::path folder = plat::hostPath(u"C:\\Windows\\Fonts");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const char16_t* face : {u"DejaVu Sans", u"DejaVu Sans Mono", u"DejaVu Serif", u"VL Gothic", u"VL PGothic"})
        for (int weight : {400, 700})
            for (bool italic : {false, true}) {
                const std::filesystem::path file = plat::ui::installedFontFile(face, weight, italic);
                if (file.empty()) continue;
                std::filesystem::copy_file(file, folder / file.filename(), std::filesystem::copy_options::skip_existing, ec);
            }
}

// A module by name or path; a resource-only module (or one whose code cannot run here) still
// gives its templates.
HMODULE openModule(const char* name) {
    const std::u16string moduleName = plat::fromUtf8(name);
    HMODULE module = LoadLibraryW(moduleName.c_str());
    return module ? module : LoadLibraryExW(moduleName.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// --list: one line a template, its id or name, language and caption, tab-separated.
int listModule(const char* name) {
    HMODULE module = openModule(name);
    if (!module) return failed("the module " + std::string(name) + " could not be loaded", GetLastError());
    auto dialogs = m714e::dialogpng::listDialogs(module);
    // A printer driver's configuration module lists the templates of its driver's files.
    if (dialogs.empty())
        if (HMODULE templates = m714e::dialogpng::dialogsInDriverFiles(plat::fromUtf8(name))) {
            dialogs = m714e::dialogpng::listDialogs(templates);
            FreeLibrary(templates);
        }
    for (const auto& d : dialogs) std::printf("%s\t0x%04X\t%s\n", d.name.c_str(), unsigned(d.language), d.caption.c_str());
    FreeLibrary(module);
    if (dialogs.empty()) std::fprintf(stderr, "m714e-dialog-png: the module %s has no dialogs\n", name);
    return dialogs.empty() ? 1 : 0;
}

// --sheet --printer: the printer's own sheet, each page as its driver fills it.
int drawPrinterSheet(int argc, char** argv) {
    bool manifest = false, properties = false;
    if (argc >= 6 && std::string(argv[argc - 1]) == "--manifest") manifest = true, --argc;
    int at = 5;
    if (argc > at && std::string(argv[at]) == "--properties") properties = true, ++at;
    if (argc != at + 1 && argc != at + 2) return usage(false);
    if (std::string(argv[4]).empty() || std::string(argv[at]).empty()) return usage(false);
    unsigned long language = 0;
    if (argc == at + 2 && !number(argv[at + 1], 0xFFFF, language)) {
        std::fprintf(stderr, "m714e-dialog-png: %s is not a language number\n", argv[at + 1]);
        return 2;
    }
    const std::u16string printer = plat::fromUtf8(argv[4]);
    DWORD e = 0;
    const std::u16string config = m714e::dialogpng::configFileOf(printer, e);
    if (config.empty()) return failed("the printer " + std::string(argv[4]) + " could not be read", e);
    // The sheet is the driver's: the module named must be the one that configures it.
    if (m714e::dialogpng::fileNameOf(config) != m714e::dialogpng::fileNameOf(plat::fromUtf8(argv[1]))) {
        std::fprintf(stderr, "m714e-dialog-png: the printer %s is configured by %s, not by %s\n", argv[4],
                     plat::toUtf8(config).c_str(), argv[1]);
        return 1;
    }
    installFonts();
    std::vector<m714e::dialogpng::SheetPage> pages;
    std::string what;
    e = m714e::dialogpng::drawPrinterSheet(printer, properties, WORD(language), argv[at], manifest, pages, what);
    // What was drawn is told even when a later page failed.
    for (const auto& p : pages)
        std::printf("%s: %ld x %ld pixels\t%s\n", p.picture.c_str(), long(p.size.cx), long(p.size.cy), p.tab.c_str());
    if (e) return failed(what, e);
    return 0;
}

// --sheet: the pages named, comma-separated, in a property sheet.
int drawSheet(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[3]) == "--printer") return drawPrinterSheet(argc, argv);
    std::string manifest;
    if (argc >= 7 && std::string(argv[argc - 2]) == "--manifest") manifest = argv[argc - 1], argc -= 2;
    if (argc != 5 && argc != 6) return usage(false);
    unsigned long language = 0;
    if (argc == 6 && !number(argv[5], 0xFFFF, language)) {
        std::fprintf(stderr, "m714e-dialog-png: %s is not a language number\n", argv[5]);
        return 2;
    }
    std::vector<std::string> pages;
    for (std::string list = argv[3]; !list.empty();) {
        const size_t comma = list.find(',');
        pages.push_back(list.substr(0, comma));
        list = comma == std::string::npos ? std::string() : list.substr(comma + 1);
    }
    for (const std::string& p : pages)
        if (p.empty()) return usage(false);
    HMODULE module = openModule(argv[1]);
    if (!module) return failed("the module " + std::string(argv[1]) + " could not be loaded", GetLastError());
    installFonts();
    // A printer driver's configuration module draws the templates of its driver's files.
    HMODULE templates = m714e::dialogpng::listDialogs(module).empty()
                            ? m714e::dialogpng::dialogsInDriverFiles(plat::fromUtf8(argv[1]))
                            : nullptr;
    SIZE size{};
    std::string what;
    const DWORD e = m714e::dialogpng::drawSheet(templates ? templates : module, pages, WORD(language), argv[4], manifest,
                                                size, what);
    if (templates) FreeLibrary(templates);
    FreeLibrary(module);
    if (e) return failed(what, e);
    std::printf("%s: %ld x %ld pixels\n", argv[4], long(size.cx), long(size.cy));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return usage(true);
    if (argc == 3 && std::string(argv[2]) == "--list") return listModule(argv[1]);
    if (argc >= 3 && std::string(argv[2]) == "--sheet") return drawSheet(argc, argv);
    std::string manifest, procedureName;
    // The options after the positional arguments, in either order.
    for (bool more = true; more && argc >= 6;) {
        const std::string option = argv[argc - 2];
        more = false;
        if (option == "--manifest" && manifest.empty()) manifest = argv[argc - 1], argc -= 2, more = true;
        else if (option == "--procedure" && procedureName.empty()) procedureName = argv[argc - 1], argc -= 2, more = true;
    }
    if (argc != 4 && argc != 5) return usage(false);
    const std::u16string moduleName = plat::fromUtf8(argv[1]);
    std::string dialog = argv[2];
    const std::string out = argv[3];
    unsigned long language = 0;
    if (argc == 5 && !number(argv[4], 0xFFFF, language)) {
        std::fprintf(stderr, "m714e-dialog-png: %s is not a language number\n", argv[4]);
        return 2;
    }
    // A number names the template by its ordinal, as MAKEINTRESOURCE does; "#101" is the same.
    if (dialog.size() > 1 && dialog[0] == '#') dialog.erase(0, 1);
    unsigned long id = 0;
    const bool byNumber = number(dialog, 0xFFFF, id) && id != 0;
    std::u16string name = plat::fromUtf8(dialog);
    LPCWSTR resource = byNumber ? MAKEINTRESOURCEW(WORD(id)) : name.c_str();

    HMODULE module = LoadLibraryW(moduleName.c_str());
    // A resource-only module (or one whose code cannot run here) still gives its templates, but
    // no procedure.
    if (!module && procedureName.empty()) module = LoadLibraryExW(moduleName.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return failed("the module " + std::string(argv[1]) + " could not be loaded", GetLastError());
    DLGPROC procedure = plainDialog;
    if (!procedureName.empty()) {
        unsigned long ordinal = 0;
        const bool byOrdinal = procedureName.size() > 1 && procedureName[0] == '#' &&
                               number(procedureName.substr(1), 0xFFFF, ordinal) && ordinal != 0;
        const FARPROC entry = GetProcAddress(module, byOrdinal ? reinterpret_cast<LPCSTR>(ordinal) : procedureName.c_str());
        if (!entry) {
            const DWORD e = GetLastError();
            FreeLibrary(module);
            return failed("the module exports no " + procedureName, e ? e : ERROR_PROC_NOT_FOUND);
        }
        procedure = reinterpret_cast<DLGPROC>(reinterpret_cast<void (*)()>(entry));
    }
    auto findIn = [&](HMODULE in) {
        return argc == 5 ? FindResourceExW(in, RT_DIALOG, resource, WORD(language))
                         : FindResourceW(in, resource, RT_DIALOG);
    };
    // A printer driver's configuration module may keep its templates in another of the driver's
    // files; the procedure still comes from the module named.
    HMODULE templates = module;
    HRSRC found = findIn(module);
    if (!found) {
        templates = m714e::dialogpng::findInDriverFiles(moduleName, resource, argc == 5, WORD(language));
        found = templates ? findIn(templates) : nullptr;
        if (!templates) templates = module;
    }
    auto release = [&]() {
        if (templates != module) FreeLibrary(templates);
        FreeLibrary(module);
    };
    HGLOBAL loaded = found ? LoadResource(templates, found) : nullptr;
    const auto* tpl = loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
    if (!tpl) {
        const DWORD e = GetLastError();
        release();
        return failed("the module has no dialog " + std::string(argv[2]) + (argc == 5 ? " in that language" : "") +
                          ", nor has any file of a printer driver it configures",
                      e ? e : ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    installFonts();
    // A child dialog (a property sheet's page) needs a parent: a plain hidden window holds it.
    HWND holder = nullptr;
    if (styleOf(tpl) & WS_CHILD) holder = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND dlg = CreateDialogIndirectParamW(templates, tpl, holder, procedure, 0);
    if (!dlg) {
        const DWORD e = GetLastError();
        if (holder) (void)DestroyWindow(holder);  // ours, empty
        release();
        return failed("the dialog could not be made from its template", e);
    }
    // The picture's size: the whole window of a top-level dialog, the client of a page.
    RECT client{};
    if (holder) {
        (void)GetClientRect(dlg, &client);  // a live dialog: it has its size
    } else {
        RECT place{};
        (void)GetWindowRect(dlg, &place);
        client = RECT{0, 0, place.right - place.left, place.bottom - place.top};
    }
    const bool ok = manifest.empty() ? plat::ui::renderWindowPng(dlg, out)
                                     : plat::ui::testing::writePictureManifest(dlg, out, manifest);
    const DWORD e = GetLastError();
    (void)DestroyWindow(dlg);  // ours; it goes with the picture taken
    if (holder) (void)DestroyWindow(holder);
    release();
    if (!ok) return failed("the picture could not be written to " + out, e);
    std::printf("%s: %ld x %ld pixels\n", out.c_str(), long(client.right), long(client.bottom));
    return 0;
}
