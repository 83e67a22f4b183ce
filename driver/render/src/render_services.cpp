// The job owner, the graphics-state cache, the screen's font families and the small records.
#include "render_services.h"

#include <wingdi.h>

#include <cmath>
#include <cstring>

#include "drvpdev.h"
#include "wtext.h"
#include "xl_ops.h"

namespace {

void copyName(WCHAR* out, const WCHAR* name, size_t available) {
    size_t n = 0;
    while (n < kOwnerNameMax && n < available && name[n]) {
        out[n] = name[n];
        ++n;
    }
    out[n] = 0;
}

bool isSystem(const WCHAR* name) {
    static const WCHAR kSystem[] = WTEXT("SYSTEM");
    for (size_t i = 0;; ++i) {
        if (name[i] != kSystem[i]) return false;
        if (!name[i]) return true;
    }
}

}  // namespace

int User_GetJobOwner(void*, void*, WCHAR out[kOwnerNameMax + 1]) {
    if (!out) return -1;
    out[0] = 0;
    WCHAR name[kOwnerNameMax + 1] = {};
    DWORD size = kOwnerNameMax;
    if (GetUserNameW(name, &size) && !isSystem(name)) {
        copyName(out, name, kOwnerNameMax);
        return 0;
    }
    // The spooler's own account prints: the job belongs to whoever is logged on.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"), 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    DWORD bytes = 0, type = 0;
    if (RegQueryValueExW(key, WTEXT("DefaultUserName"), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) {
        RegCloseKey(key);
        return -1;
    }
    auto* value = static_cast<WCHAR*>(GlobalAlloc(GPTR, bytes + sizeof(WCHAR)));
    if (!value) {
        RegCloseKey(key);
        return 0;
    }
    int result = 0;
    if (RegQueryValueExW(key, WTEXT("DefaultUserName"), nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) !=
        ERROR_SUCCESS)
        result = -1;
    else
        copyName(out, value, bytes / sizeof(WCHAR));
    GlobalFree(value);
    RegCloseKey(key);
    return result;
}

GState* GState_Create(DrvPdev* pdev) {
    auto* state = static_cast<GState*>(GlobalAlloc(GPTR, sizeof(GState)));
    if (!state) return nullptr;
    state->pdev = pdev;
    state->first = state->second = 1;
    state->cell.valid = 1;
    state->settings = pdev ? &pdev->devmode : nullptr;
    return state;
}

int GState_Destroy(GState* state) {
    if (state) GlobalFree(state);
    return 0;
}

void GState_SetSwitches(GState* state, DWORD first, DWORD second) {
    if (!state) return;
    state->first = first;
    state->second = second;
}

DWORD GState_SetCellSwitch(GState* state, DWORD value) {
    if (!state) return 0;
    const DWORD old = state->cell.valid;
    state->cell.valid = value;
    return old;
}

int GState_ForgetStream(GState* state) {
    if (state && state->pdev) Xl_ResetStateCache(state->pdev);
    return 0;
}

int GState_ForgetAll(GState* state) {
    if (!state) return 0;
    if (state->second == 1) (void)GState_ForgetStream(state);
    (void)GState_ForgetStream(state);
    std::memset(state->cell.ctm, 0, sizeof(state->cell.ctm));
    return 0;
}

int GState_WriteCtm(DrvPdev* pdev, const float m[6]) {
    if (!pdev || !m) return -1;
    // The page transform is a turn by a quarter and a scale per axis. A page angle turns
    // counter-clockwise as the sheet is seen, and the sheet's y grows downward: an x axis
    // carried down the sheet is a turn of 270, one carried up a turn of 90.
    SHORT angle = 0;
    if (std::fabs(m[1]) > std::fabs(m[0]))
        angle = m[1] > 0 ? 270 : 90;
    else if (m[0] < 0)
        angle = 180;
    const float sx = std::sqrt(m[0] * m[0] + m[1] * m[1]), sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
    // The page operators each act on the transform before them: a second page transform on
    // the same side (the next cell, a drawing with its own matrix) starts from the default.
    if (Xl_SetPageDefaultCTM(pdev)) return -1;
    if (m[4] != 0 || m[5] != 0) {
        if (Xl_SetPageOrigin(pdev, SHORT(m[4]), SHORT(m[5]))) return -1;
    }
    if (Xl_SetPageRotation(pdev, angle)) return -1;
    return Xl_SetPageScale(pdev, sx, sy);
}

int GState_SetCtm(GState* state, const float ctm[6]) { return GState_SetTransform(state, ctm); }

int GState_SetTransform(GState* state, const float ctm[6]) {
    if (!state || !ctm) return -1;
    if (state->cell.valid && std::memcmp(state->cell.ctm, ctm, sizeof(state->cell.ctm)) == 0) return 0;
    if (GState_WriteCtm(state->pdev, ctm)) return -1;
    std::memcpy(state->cell.ctm, ctm, sizeof(state->cell.ctm));
    return 0;
}

int GState_CacheCtm(GState* state, const float ctm[6]) {
    if (state && ctm) std::memcpy(state->cell.ctm, ctm, sizeof(state->cell.ctm));
    return 0;
}

int GState_GetCtm(const GState* state, float out[6]) {
    if (state && out) std::memcpy(out, state->cell.ctm, sizeof(state->cell.ctm));
    return 0;
}

int GState_ResetClip(GState* state) {
    if (!state || !state->pdev) return -1;
    return Xl_SetClipToPage(state->pdev) ? -1 : 0;
}

namespace {

struct FontWalk {
    WCHAR* block;
    size_t used;
    size_t capacity;
};

int CALLBACK countFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM param) {
    if (type & TRUETYPE_FONTTYPE) reinterpret_cast<FontWalk*>(param)->used += wcslen(font->lfFaceName) + 1;
    return 1;
}

int CALLBACK copyFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM param) {
    if (!(type & TRUETYPE_FONTTYPE)) return 1;
    auto* walk = reinterpret_cast<FontWalk*>(param);
    const size_t n = wcslen(font->lfFaceName) + 1;
    if (walk->used + n > walk->capacity) return 0;
    std::memcpy(walk->block + walk->used, font->lfFaceName, n * sizeof(WCHAR));
    walk->used += n;
    return 1;
}

}  // namespace

WCHAR* ScreenFonts_List(void*) {
    HDC dc = GetDC(nullptr);
    if (!dc) return nullptr;
    FontWalk walk{nullptr, 0, 0};
    WCHAR* result = nullptr;
    if (EnumFontFamiliesW(dc, nullptr, countFamily, reinterpret_cast<LPARAM>(&walk))) {
        const size_t total = walk.used;
        walk.block = static_cast<WCHAR*>(GlobalAlloc(GPTR, (total + 1) * sizeof(WCHAR)));
        walk.used = 0;
        walk.capacity = total;
        // A family list that grew between the two walks would not fit: the second walk must
        // find exactly what the first one counted.
        if (walk.block && EnumFontFamiliesW(dc, nullptr, copyFamily, reinterpret_cast<LPARAM>(&walk)) &&
            walk.used == total)
            result = walk.block;
        else if (walk.block)
            GlobalFree(walk.block);
    }
    ReleaseDC(nullptr, dc);
    return result;
}

int Module_Release(ModuleBinding* binding) {
    if (!binding) return 1;
    const int answer = binding->release ? binding->release(binding->context) : 1;
    if (binding->module) FreeLibrary(binding->module);
    GlobalFree(binding);
    return answer;
}

int JobId_Set(JobIdRecord* record, void*, INT32 jobId) {
    if (record) {
        record->jobId = jobId;
        record->owner = nullptr;
    }
    return 0;
}
