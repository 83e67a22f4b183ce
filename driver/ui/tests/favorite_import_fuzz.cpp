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
#include "fuzz_sheet.h"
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
        const char* root = std::getenv("M714E_HOST_ROOT");
        if (!root) return nullptr;
        std::error_code ec;
        fs::create_directories(fs::path(root) / "drive_c/fuzz", ec);
        auto* s = new Sheet;
        s->file = fs::path(root) / "drive_c/fuzz/favorite.ini";
        s->printer = fuzz_sheet::addPrinter(kPrinter, WTEXT("USB001"));
        if (!fuzz_sheet::openSheet(s->printer, kPrinter, &s->state, &s->source)) return nullptr;
        s->description = s->state.description;
        if (!FavoriteSet_Create(&s->state)) return nullptr;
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
