// imgenhance's exports: the handle-based automatic colour correction. A caller creates a handle,
// initialises it, sets the mode, feeds one preview, asks for the scene decision and corrects
// each band with the tables it left. Every call returns 0 when done and -1 for a refused
// argument (a null or unknown handle, a null pointer, a zero size, a mode above 3); the finish
// returns 1 when the image is not to be corrected. Pixels are tightly packed blue, green, red.
#pragma once

#include <windows.h>

// The handle is the library's own record, opaque to its callers.
struct ClarixHandle;

enum ClarixResult : int {
    kClarixDone = 0,
    kClarixNotCorrected = 1,  // the finish decided against correcting this image
    kClarixRefused = -1,
};

extern "C" {
__declspec(dllexport) ClarixHandle* WINAPI cil_Create_Handle(void);
__declspec(dllexport) int WINAPI cil_Delete_Handle(ClarixHandle* handle);
__declspec(dllexport) int WINAPI cil_Create_Clarix_YC_Param_Init(ClarixHandle* handle);
__declspec(dllexport) int WINAPI cil_Create_Clarix_YC_Param(ClarixHandle* handle, const BYTE* pixels, WORD width,
                                                            WORD lines);
__declspec(dllexport) int WINAPI cil_Create_Clarix_YC_Param_Finish(ClarixHandle* handle);
__declspec(dllexport) int WINAPI cil_Clarix_YC_Correct(ClarixHandle* handle, const BYTE* source, BYTE* destination,
                                                       WORD width, WORD lines);
__declspec(dllexport) int WINAPI cil_SetClarixMode(ClarixHandle* handle, int mode);
}

typedef ClarixHandle*(WINAPI* PFN_cil_Create_Handle)(void);
typedef int(WINAPI* PFN_cil_Delete_Handle)(ClarixHandle*);
typedef int(WINAPI* PFN_cil_Create_Clarix_YC_Param_Init)(ClarixHandle*);
typedef int(WINAPI* PFN_cil_Create_Clarix_YC_Param)(ClarixHandle*, const BYTE*, WORD, WORD);
typedef int(WINAPI* PFN_cil_Create_Clarix_YC_Param_Finish)(ClarixHandle*);
typedef int(WINAPI* PFN_cil_Clarix_YC_Correct)(ClarixHandle*, const BYTE*, BYTE*, WORD, WORD);
typedef int(WINAPI* PFN_cil_SetClarixMode)(ClarixHandle*, int);
