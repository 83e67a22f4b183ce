// Small services of the renderer: the job owner's name for the job wrapper, the graphics-state
// cache that remembers the page transform last written, the screen's TrueType families, the
// release of a module bound at run time and the spooler job id record.
#pragma once

#include <windows.h>

struct DrvPdev;

inline constexpr DWORD kOwnerNameMax = 64;

// The user the job is printed for, at most 64 characters and a terminator; the logged-on user
// of the machine when the spooler's own account prints. 0, or -1 (the buffer then empty).
[[nodiscard]] int User_GetJobOwner(void* unused1, void* unused2, WCHAR out[kOwnerNameMax + 1]);

struct GStateCell {
    DWORD valid;
    float ctm[6];
};

struct GState {
    DrvPdev* pdev;
    DWORD first, second;
    GStateCell cell;
    void* settings;
};

GState* GState_Create(DrvPdev* pdev);
int GState_Destroy(GState* state);
void GState_SetSwitches(GState* state, DWORD first, DWORD second);
DWORD GState_SetCellSwitch(GState* state, DWORD value);
int GState_ForgetStream(GState* state);
int GState_ForgetAll(GState* state);
// Writes the page transform unless it is the one last written (with caching on) and keeps it;
// 0 or -1. The transform is the whole user-to-page matrix, not a step on the one before.
[[nodiscard]] int GState_SetTransform(GState* state, const float matrix[6]);
// The same, under the drawing code's name.
[[nodiscard]] int GState_SetCtm(GState* state, const float ctm[6]);
int GState_CacheCtm(GState* state, const float ctm[6]);
int GState_GetCtm(const GState* state, float out[6]);
[[nodiscard]] int GState_ResetClip(GState* state);
// The transform as the page's default transform followed by origin, rotation and scale; 0 or -1.
[[nodiscard]] int GState_WriteCtm(DrvPdev* pdev, const float ctm[6]);

// Face names of the screen's TrueType families, each zero-terminated, one more zero at the end,
// in one GlobalAlloc block; null when the screen or its fonts cannot be asked.
WCHAR* ScreenFonts_List(void* unused);

struct ModuleBinding {
    int (*release)(void* context);
    void* context;
    HMODULE module;
};
// Calls the release function, frees the module and the binding: the release's answer, 1
// without a binding.
int Module_Release(ModuleBinding* binding);

struct JobIdRecord {
    INT32 jobId;
    void* owner;
};
int JobId_Set(JobIdRecord* record, void* unused, INT32 jobId);
