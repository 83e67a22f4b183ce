// The image filter library, bound by name from the source's folder when the library loads and
// kept until it unloads.
#pragma once

#include <windows.h>

#include "imgfilter.h"

namespace twainsource {

struct ImageFilterEntries {
    HMODULE library = nullptr;
    PFN_fgf_Create create = nullptr;
    PFN_fgf_Run run = nullptr;
    PFN_fgf_Release release = nullptr;
    PFN_fgf_ZoomAndDelBack zoomAndDelBack = nullptr;
    PFN_fgf_FullToGray fullToGray = nullptr;
    PFN_MonocromeNoiseReduction noiseReduction = nullptr;
    FARPROC processClarix = nullptr;  // bound when present; nothing of the source calls it
};

// The entries bound now (all null while nothing is bound).
const ImageFilterEntries& ImageFilter();
// Loads the library and binds its entries; false when it is bound already, or when it, an entry
// other than ProcessClarix, or its fgf_Create fails: then nothing is bound.
bool BindImageFilter(HMODULE module);
// fgf_Release and the library freed, when bound.
void UnbindImageFilter();

}  // namespace twainsource
