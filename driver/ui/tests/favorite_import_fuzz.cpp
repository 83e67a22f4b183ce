// libFuzzer entry of the favourites import: any bytes as the file a user picks in the edit
// dialog, read as a favourite of the M714e printer. An import either fails or stores a favourite
// the store reads back under the new number with its name. The printer, its description,
// favourite 1 and the edit dialog listing it are made once a process
// (scripts/fuzz-run.sh drvui_favorite_import_fuzz).
#include <windows.h>
#include <winspool.h>
#include <winuser.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ddd_access.h"
#include "drvmem.h"
#include "favorite_dialogs.h"
#include "favorite_file.h"
#include "favorite_set.h"
#include "favorites.h"
#include "feature_defaults.h"
#include "module_attach.h"
#include "module_paths.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "wtext.h"

namespace {

const WCHAR kPrinter[] = WTEXT("M714e Office");
const WCHAR kFile[] = WTEXT("C:\\fuzz\\favorite.ini");

INT_PTR CALLBACK quiet(HWND, UINT, WPARAM, LPARAM) { return 0; }

struct Sheet {
    HANDLE printer = nullptr;
    DddHandle* description = nullptr;
    SheetState state{};
    SettingsSet source{};
    UiSession* session = nullptr;
    HWND dialog = nullptr;
    std::filesystem::path file;
};

// The printer, favourite 1 and the edit dialog, made at the first input; null when they cannot be made.
Sheet* sheet() {
    static Sheet* made = []() -> Sheet* {
        namespace fs = std::filesystem;
        const fs::path root = std::getenv("M714E_HOST_ROOT");
        const fs::path drivers = root / "drive_c/Windows/System32/spool/drivers/x64/3";
        std::error_code ec;
        fs::create_directories(drivers, ec);
        fs::create_directories(root / "drive_c/fuzz", ec);
        for (const char* name : {"M714E.DDD", "M714ERES.DDD"})
            fs::copy_file(fs::path(M714E_BIN_DIR) / name, drivers / name, fs::copy_options::overwrite_existing, ec);
        DRIVER_INFO_3W d{};
        d.cVersion = 3;
        d.pName = const_cast<LPWSTR>(WTEXT("Corvane M714e PCL XL"));
        d.pDriverPath = const_cast<LPWSTR>(WTEXT("drvrender.dll"));
        d.pDataFile = const_cast<LPWSTR>(WTEXT("M714E.DDD"));
        d.pConfigFile = const_cast<LPWSTR>(WTEXT("drvui.dll"));
        d.pDependentFiles = const_cast<LPWSTR>(WTEXT("M714ERES.DDD\0"));
        if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&d))) return nullptr;
        PRINTER_INFO_2W p{};
        p.pPrinterName = const_cast<LPWSTR>(kPrinter);
        p.pPortName = const_cast<LPWSTR>(WTEXT("USB001"));
        p.pDriverName = d.pName;
        auto* s = new Sheet;
        s->file = root / "drive_c/fuzz/favorite.ini";
        s->printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        if (!s->printer) return nullptr;
        Module_Attach(GetModuleHandleW(nullptr));
        s->description = Ddd_Open(s->printer);
        if (!s->description || !SettingsSet_Create(&s->source)) return nullptr;
        if (Devmode_FillDefaults(s->description, s->source.devmode, nullptr, kPrinter) != 1 ||
            Devmode_FillDefaults(s->description, nullptr, s->source.printerSettings, kPrinter) != 1)
            return nullptr;
        s->state.printer = s->printer;
        s->state.description = s->description;
        s->state.permission = 1;
        if (!SheetState_LoadCapabilities(&s->state, s->description) || !FavoriteSet_Create(&s->state)) return nullptr;
        s->session = UiSession_Alloc(nullptr, &s->state, &s->source, nullptr);
        if (!s->session) return nullptr;
        const DWORD preset = kFavoritePresetFlag;
        if (!Favorite_WriteSel(s->printer, s->description, 1, s->source.devmode, WTEXT("Eco"), WTEXT(""), &preset))
            return nullptr;
        s->dialog = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(kFavEditDialog), nullptr, quiet, 0);
        if (!s->dialog) return nullptr;
        (void)SetWindowLongPtrW(s->dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s->session));
        // Favourite 1 listed, as the edit dialog always lists it.
        static FavoriteListItem first{nullptr, {}, nullptr, preset, 1, 1};
        (void)lstrcpynW(first.name, WTEXT("Eco"), int(kFavEntryNameUnits));
        const LRESULT at = SendDlgItemMessageW(s->dialog, kFavEditList, LB_ADDSTRING, 0, LPARAM(first.name));
        if (at < 0) return nullptr;
        (void)SendDlgItemMessageW(s->dialog, kFavEditList, LB_SETITEMDATA, WPARAM(at), LPARAM(&first));
        return s;
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    Sheet* s = sheet();
    if (!s) __builtin_trap();  // the set-up itself failed: no input can be judged
    {
        std::ofstream out(s->file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    auto dm = std::make_unique<DrvDevmode>();
    WCHAR name[kFavSetNameUnits] = {}, comment[kFavSetCommentUnits] = {};
    int number = 0;
    if (FavFile_Import(s->dialog, kFile, dm.get(), name, comment, &number) == 1) {
        // Under the first number after favourite 1, with a name and its room's comment.
        if (number != 2 || !name[0] || lstrlenW(comment) >= int(kFavSetCommentUnits)) __builtin_trap();
        WCHAR stored[kFavoriteNameUnits] = {};
        if (!Favorite_ReadSel(s->printer, s->description, s->source.devmode, nullptr, number, nullptr, stored,
                              nullptr, nullptr, 26) ||
            lstrcmpW(stored, name))
            __builtin_trap();
    }
    return 0;
}
