// imgenhance's exports. Handles are the library's own blocks; every call checks its handle
// against the handles this library made and has not yet deleted, so a null, foreign or deleted
// handle is refused with -1 instead of being written through.
#include "imgenhance.h"

#include <mutex>
#include <unordered_set>

#include "clarix_analysis.h"
#include "clarix_correct.h"
#include "clarix_handle.h"
#include "clarix_tables.h"

namespace {

constexpr BYTE kLastMode = 3;
constexpr BYTE kWideRangeMode = 3;

// Each handle belongs to one caller at a time, but several callers may hold handles at once.
struct LiveHandles {
    std::mutex lock;
    std::unordered_set<const ClarixHandle*> handles;
};

LiveHandles& live() {
    static LiveHandles instance;
    return instance;
}

bool is_live(const ClarixHandle* h) {
    if (!h) return false;
    LiveHandles& l = live();
    std::lock_guard<std::mutex> guard(l.lock);
    return l.handles.count(h) != 0;
}

void free_block(void* p) {
    HGLOBAL block = GlobalHandle(p);
    GlobalUnlock(block);
    GlobalFree(block);
}

}  // namespace

extern "C" {

ClarixHandle* WINAPI cil_Create_Handle(void) {
    HGLOBAL block = GlobalAlloc(GHND, sizeof(ClarixHandle));
    if (!block) return nullptr;
    auto* h = static_cast<ClarixHandle*>(GlobalLock(block));
    if (!h) {
        GlobalFree(block);
        return nullptr;
    }
    try {
        LiveHandles& l = live();
        std::lock_guard<std::mutex> guard(l.lock);
        l.handles.insert(h);
    } catch (...) {
        free_block(h);
        return nullptr;
    }
    return h;
}

int WINAPI cil_Delete_Handle(ClarixHandle* handle) {
    {
        LiveHandles& l = live();
        std::lock_guard<std::mutex> guard(l.lock);
        if (!handle || l.handles.erase(handle) == 0) return kClarixRefused;
    }
    clarix_free_saturation_table(*handle);
    free_block(handle);
    return kClarixDone;
}

int WINAPI cil_Create_Clarix_YC_Param_Init(ClarixHandle* handle) {
    if (!is_live(handle)) return kClarixRefused;
    clarix_reset(*handle);
    return kClarixDone;
}

int WINAPI cil_Create_Clarix_YC_Param(ClarixHandle* handle, const BYTE* pixels, WORD width, WORD lines) {
    if (!is_live(handle) || !pixels || width == 0 || lines == 0) return kClarixRefused;
    clarix_add_statistics(*handle, pixels, width, lines);
    return kClarixDone;
}

int WINAPI cil_Create_Clarix_YC_Param_Finish(ClarixHandle* handle) {
    if (!is_live(handle)) return kClarixRefused;
    return clarix_finish(*handle);
}

int WINAPI cil_Clarix_YC_Correct(ClarixHandle* handle, const BYTE* source, BYTE* destination, WORD width,
                                 WORD lines) {
    if (!is_live(handle) || !source || !destination || width == 0 || lines == 0) return kClarixRefused;
    clarix_correct(*handle, source, destination, static_cast<size_t>(width) * lines);
    return kClarixDone;
}

int WINAPI cil_SetClarixMode(ClarixHandle* handle, int mode) {
    const BYTE m = static_cast<BYTE>(mode);
    if (!is_live(handle) || m > kLastMode) return kClarixRefused;
    handle->mode = m;
    handle->wideRange = m == kWideRangeMode ? 1 : 0;
    return kClarixDone;
}

}  // extern "C"
