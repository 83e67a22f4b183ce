// Stand-in of the device maker's colour module: an automatic levels correction. The first pass
// (Clarix_CreateParam32 over every band of the page) measures the lowest and highest value of
// each channel; Clarix_ColorConvert32 then stretches each channel so that this range fills
// 0..255. A page whose channels already span the whole range, or are flat, is left as it is
// (Clarix_CreateParam_End32 answers 1). The data file can make any entry answer a failure.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "wtext.h"

namespace {

constexpr WORD kOk = 0, kLeaveUncorrected = 1;
constexpr int kInstances = 16;

enum class FailAt { None, Begin, Param, End, Convert };

struct Instance {
    bool used;
    FailAt failAt;
    WORD failStatus;
    bool measuring;
    BYTE low[3], high[3];
};

std::mutex g_lock;
Instance g_instances[kInstances];

Instance* find(DWORD handle) {
    if (handle == 0 || handle > kInstances || !g_instances[handle - 1].used) return nullptr;
    return &g_instances[handle - 1];
}

FailAt readFailAt(LPCWSTR path) {
    WCHAR text[32] = {};
    GetPrivateProfileStringW(WTEXT("Clarix"), WTEXT("Fail"), WTEXT(""), text, 32, path);
    struct Name {
        const WCHAR* text;
        FailAt at;
    };
    static const Name kNames[] = {{WTEXT("Begin"), FailAt::Begin},
                                  {WTEXT("Param"), FailAt::Param},
                                  {WTEXT("End"), FailAt::End},
                                  {WTEXT("Convert"), FailAt::Convert}};
    for (const Name& n : kNames)
        if (lstrcmpiW(text, n.text) == 0) return n.at;
    return FailAt::None;
}

bool failsAt(const Instance& i, FailAt at) { return i.failAt == at; }

// The stretch of one value from the channel's measured range.
BYTE stretch(BYTE v, BYTE low, BYTE high) {
    if (high <= low) return v;
    const int range = high - low, d = std::clamp(int(v) - low, 0, range);
    return BYTE((d * 255 + range / 2) / range);
}

}  // namespace

// The data file's path -> a handle, 0 when the file is not this module's data.
extern "C" __declspec(dllexport) DWORD WINAPI Clarix_LoadClarix32(LPCWSTR dataPath) {
    if (!dataPath || GetPrivateProfileIntW(WTEXT("Clarix"), WTEXT("Version"), 0, dataPath) != 1) return 0;
    std::lock_guard<std::mutex> hold(g_lock);
    for (int n = 0; n < kInstances; ++n) {
        if (g_instances[n].used) continue;
        Instance& i = g_instances[n];
        i = Instance{};
        i.used = true;
        i.failAt = readFailAt(dataPath);
        i.failStatus = WORD(GetPrivateProfileIntW(WTEXT("Clarix"), WTEXT("Status"), 2, dataPath));
        if (i.failStatus == kOk) i.failStatus = 2;
        return DWORD(n + 1);
    }
    return 0;
}

extern "C" __declspec(dllexport) WORD WINAPI Clarix_FreeClarix32(DWORD handle) {
    std::lock_guard<std::mutex> hold(g_lock);
    Instance* i = find(handle);
    if (!i) return 2;
    *i = Instance{};
    return kOk;
}

extern "C" __declspec(dllexport) WORD WINAPI Clarix_CreateParam_Begin32(DWORD handle, BYTE mode, void*) {
    std::lock_guard<std::mutex> hold(g_lock);
    Instance* i = find(handle);
    if (!i || mode == 0) return 2;
    if (failsAt(*i, FailAt::Begin)) return i->failStatus;
    i->measuring = true;
    std::fill(i->low, i->low + 3, BYTE(0xFF));
    std::fill(i->high, i->high + 3, BYTE(0));
    return kOk;
}

extern "C" __declspec(dllexport) WORD WINAPI Clarix_CreateParam32(DWORD handle, const BYTE* pixels, DWORD width,
                                                                  DWORD height) {
    std::lock_guard<std::mutex> hold(g_lock);
    Instance* i = find(handle);
    if (!i || !i->measuring || !pixels) return 2;
    if (failsAt(*i, FailAt::Param)) return i->failStatus;
    for (size_t p = 0, n = size_t(width) * height * 3; p < n; ++p) {
        const int ch = int(p % 3);
        i->low[ch] = std::min(i->low[ch], pixels[p]);
        i->high[ch] = std::max(i->high[ch], pixels[p]);
    }
    return kOk;
}

extern "C" __declspec(dllexport) WORD WINAPI Clarix_CreateParam_End32(DWORD handle, const BYTE*, void*) {
    std::lock_guard<std::mutex> hold(g_lock);
    Instance* i = find(handle);
    if (!i || !i->measuring) return 2;
    if (failsAt(*i, FailAt::End)) return i->failStatus;
    i->measuring = false;
    for (int ch = 0; ch < 3; ++ch)
        if (i->high[ch] > i->low[ch] && (i->low[ch] > 0 || i->high[ch] < 0xFF)) return kOk;
    return kLeaveUncorrected;
}

extern "C" __declspec(dllexport) WORD WINAPI Clarix_ColorConvert32(DWORD handle, const BYTE* source, BYTE* destination,
                                                                   DWORD width, DWORD height) {
    std::lock_guard<std::mutex> hold(g_lock);
    Instance* i = find(handle);
    if (!i || !source || !destination) return 2;
    if (failsAt(*i, FailAt::Convert)) return i->failStatus;
    for (size_t p = 0, n = size_t(width) * height * 3; p < n; ++p) {
        const int ch = int(p % 3);
        destination[p] = stretch(source[p], i->low[ch], i->high[ch]);
    }
    return kOk;
}

extern "C" __declspec(dllexport) WORD WINAPI Clarix_DeleteParam32(DWORD handle, const BYTE*, void*) {
    std::lock_guard<std::mutex> hold(g_lock);
    Instance* i = find(handle);
    if (!i) return 2;
    i->measuring = false;
    std::fill(i->low, i->low + 3, BYTE(0));
    std::fill(i->high, i->high + 3, BYTE(0xFF));
    return kOk;
}
