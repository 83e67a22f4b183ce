// The bodies of imgfilter's exports: how fgf_Run composes its pipeline for each mode, the gray
// conversion of fgf_FullToGray, the table step they share and the noise-reduction chain. The
// exports (imgfilter.cpp) only guard them.
#pragma once

#include "RSTWrapper.h"
#include "imgfilter.h"

// 1 done, 0 refused or failed.
int fgf_run(const FgfParams& p);
int fgf_full_to_gray(const FgfParams& p);

// Builds the table of the kind for the band's layout and adds it as a smoothed table: true when
// both the table and the stage were had. A kind or a layout without a table adds nothing.
bool fgf_apply_table(RSTWrapper& wrapper, const FgfParams& p, int kind);

// 1 done or the raster status of the failure (throws nothing but RstStatus).
int fgf_noise_reduction(const BYTE* source, BYTE* destination, DWORD width, DWORD lines);
