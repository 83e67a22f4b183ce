// imgfilter's exports. No exception leaves them: a raster status the body did not turn into a
// result, or any other, makes the call fail.
#include "imgfilter.h"

#include "RstBrivoForExifPrint.h"
#include "RstStatus.h"
#include "fgf_run.h"
#include "fgf_zoom.h"

namespace {

constexpr int kDone = 1;
constexpr int kFailed = 0;

}  // namespace

extern "C" {

int WINAPI fgf_Create(void*) { return kDone; }

int WINAPI fgf_Release(void) { return kDone; }

int WINAPI fgf_Run(FgfParams* params) {
    if (!params) return kFailed;
    try {
        return fgf_run(*params);
    } catch (...) {
        return kFailed;
    }
}

int WINAPI fgf_ZoomAndDelBack(FgfParams* params) {
    if (!params) return kFailed;
    try {
        return fgf_zoom_and_delete_back(*params);
    } catch (...) {
        return kFailed;
    }
}

int WINAPI fgf_FullToGray(FgfParams* params) {
    if (!params) return kFailed;
    try {
        return fgf_full_to_gray(*params);
    } catch (...) {
        return kFailed;
    }
}

int WINAPI MonocromeNoiseReduction(const BYTE* source, BYTE* destination, DWORD width, DWORD lines) {
    try {
        return fgf_noise_reduction(source, destination, width, lines);
    } catch (...) {
        OutputDebugStringA("Woops!, MonocromeNoiseReduction exception error\n");
        return kFailed;
    }
}

int WINAPI ProcessClarix(const BYTE* source, BYTE* destination, DWORD width, DWORD lines, DWORD bitsPerSample,
                         DWORD samplesPerPixel) {
    try {
        return process_clarix(source, destination, width, lines, bitsPerSample, samplesPerPixel);
    } catch (...) {
        return kFailed;
    }
}

// The library keeps no per-thread state, so thread notifications are not wanted.
__declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

}  // extern "C"
