// Binding the colour-correction library by name and its handle's life: made from a preview,
// used band by band, deleted with the library.
#include "tone_fix.h"

#include <wingdi.h>

#include <cstdio>
#include <cstring>

#include "imgenhance.h"
#include "localisation.h"
#include "module_paths.h"
#include "source_session.h"
#include "twainsource_ids.h"

namespace twainsource {

namespace {

constexpr int kYcMode = 3;
constexpr int kCorrectFailed = -1;

HMODULE library = nullptr;

template <class F>
F entry(UINT nameId) {
    char name[64] = {};
    if (!library || LoadLocalizedString(Session().instance, nameId, name, sizeof name) <= 0) return nullptr;
    return BindExport<F>(library, name);
}

void unload() {
    if (library) FreeLibrary(library);
    library = nullptr;
}

// The rows of a 24-bit bitmap between DWORD-aligned and tight, in place.
void packRows(BYTE* pixels, DWORD width, DWORD height, bool tight) {
    const size_t row = size_t(width) * 3, aligned = (row + 3) / 4 * 4;
    if (row == aligned) return;
    if (tight)
        for (DWORD y = 1; y < height; ++y) std::memmove(pixels + y * row, pixels + y * aligned, row);
    else
        for (DWORD y = height; y-- > 1;) std::memmove(pixels + y * aligned, pixels + y * row, row);
}

}  // namespace

HANDLE BindToneFix(HGLOBAL previewImage) {
    if (library) return nullptr;
    HMODULE module = Session().instance;
    char name[64] = {}, path[MAX_PATH] = {};
    if (LoadLocalizedString(module, IDS_TONEFIX_LIBRARY, name, sizeof name) <= 0 ||
        !ModuleSiblingPath(module, name, path, sizeof path))
        return nullptr;
    library = LoadLibraryA(path);
    const auto create = entry<PFN_cil_Create_Handle>(IDS_CIL_CREATE);
    const auto remove = entry<PFN_cil_Delete_Handle>(IDS_CIL_DELETE);
    const auto mode = entry<PFN_cil_SetClarixMode>(IDS_CIL_MODE);
    const auto init = entry<PFN_cil_Create_Clarix_YC_Param_Init>(IDS_CIL_INIT);
    const auto param = entry<PFN_cil_Create_Clarix_YC_Param>(IDS_CIL_PARAM);
    const auto finish = entry<PFN_cil_Create_Clarix_YC_Param_Finish>(IDS_CIL_FINISH);
    if (!create || !remove || !mode || !init || !param || !finish) {
        unload();
        return nullptr;
    }
    ClarixHandle* h = create();
    if (!h) {
        unload();
        return nullptr;
    }
    auto refuse = [&] {
        (void)remove(h);  // the library goes with it
        unload();
        return HANDLE(nullptr);
    };
    if (mode(h, kYcMode) != 0 || init(h) != 0) return refuse();
    auto* dib = previewImage ? static_cast<BYTE*>(GlobalLock(previewImage)) : nullptr;
    if (!dib) return refuse();
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib, sizeof header);
    const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const bool usable = header.biSize == sizeof header && header.biBitCount == 24 && header.biWidth > 0 &&
                        header.biWidth <= 0xFFFF && height > 0 && height <= 0xFFFF;
    BYTE* pixels = dib + header.biSize;
    bool taken = false;
    if (usable) {
        packRows(pixels, DWORD(header.biWidth), DWORD(height), true);
        taken = param(h, pixels, WORD(header.biWidth), WORD(height)) == 0;
        packRows(pixels, DWORD(header.biWidth), DWORD(height), false);
    }
    GlobalUnlock(previewImage);
    if (!taken) return refuse();
    const int r = finish(h);
    if (r != 0 && r != 1) {
        char line[96];
        std::snprintf(line, sizeof line, "* ERROR @ cil_Create_Clarix_YC_Param_Finish_Proc %d *\n", r);
        OutputDebugStringA(line);
        return refuse();
    }
    return HANDLE(h);
}

void ReleaseToneFix(HANDLE handle) {
    if (!library) return;
    if (const auto remove = entry<PFN_cil_Delete_Handle>(IDS_CIL_DELETE))
        (void)remove(static_cast<ClarixHandle*>(handle));  // gone with the library
    unload();
}

bool ToneFixCorrect(HANDLE handle, BYTE* pixels, DWORD width, DWORD lines) {
    const auto correct = entry<PFN_cil_Clarix_YC_Correct>(IDS_CIL_CORRECT);
    if (!correct || !handle || width > 0xFFFF || lines > 0xFFFF) return false;
    return correct(static_cast<ClarixHandle*>(handle), pixels, pixels, WORD(width), WORD(lines)) != kCorrectFailed;
}

}  // namespace twainsource
