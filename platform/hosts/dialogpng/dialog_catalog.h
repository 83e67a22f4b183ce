// What m714e-dialog-png tells and draws beyond one dialog: the list of a module's dialogs, and a
// property sheet of some of them as its pages.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace m714e::dialogpng {

// The file name that ends a path of either kind, lower-cased as file names compare on the machine.
std::u16string fileNameOf(const std::u16string& path);

// One template of the module: its id ("100") or name ("PAGE"), language and caption.
struct DialogEntry {
    std::string name;
    WORD language;
    std::string caption;
};
// Every dialog of the module in each of its languages, in the order Windows enumerates them;
// empty when it has none.
std::vector<DialogEntry> listDialogs(HMODULE module);
// A name as FindResource takes it: a number names the ordinal ("101" and "#101" alike).
std::u16string resourceName(const std::string& text, bool& byNumber, WORD& id);

// Where a printer driver's configuration module keeps its templates in another of the driver's
// files: for each printer of the machine whose driver's configuration file has the file name of
// `moduleName`, its dependent files in order, each loaded as data; the first that holds the
// dialog (`resource`, in `language` when `byLanguage`), which the caller frees. Null when none.
HMODULE findInDriverFiles(const std::u16string& moduleName, LPCWSTR resource, bool byLanguage, WORD language);
// The same for a module that holds no dialog at all: the first of those files that holds any,
// which the caller frees. Null when none.
HMODULE dialogsInDriverFiles(const std::u16string& moduleName);

// A property sheet of the templates named (in that order) as its pages, in `language` (0: as
// FindResource finds each), drawn into the PNG at `out` while it runs and then cancelled, with the
// picture check's manifest written to `manifest` where one is named. 0 when written; otherwise
// the Windows error, with `what` saying which step failed.
DWORD drawSheet(HMODULE module, const std::vector<std::string>& pages, WORD language, const std::string& out,
                const std::string& manifest, SIZE& size, std::string& what);

// The configuration file of the printer's driver as the spooler names it; empty (with the error
// in `error`) when the printer cannot be opened or its driver read.
std::u16string configFileOf(const std::u16string& printer, DWORD& error);

// One page of a printer's sheet as it was pictured: the picture, its manifest (empty without one)
// and the page's tab.
struct SheetPage {
    std::string picture, manifest;
    std::string tab;
    SIZE size{};
};
// The printing preferences of `printer` (the printer properties with `properties`) opened as an
// application opens them (DocumentPropertiesW with DM_IN_PROMPT, PrinterProperties), in
// `language` (0: the user's), each page brought forward by its tab in turn and drawn, filled by
// its driver, into `<prefix>-<n>.png` (n from 1) with its manifest `<prefix>-<n>.json` when
// `manifest`; then cancelled, as a person closes a sheet that changes nothing (what the driver
// itself stores as its sheet opens, it stores). 0 when every page was written; otherwise the
// Windows error, with `what` saying which step failed.
DWORD drawPrinterSheet(const std::u16string& printer, bool properties, WORD language, const std::string& prefix,
                       bool manifest, std::vector<SheetPage>& pages, std::string& what);

}  // namespace m714e::dialogpng
