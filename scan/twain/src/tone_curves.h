// The arithmetic of the Image Quality page: a preview's capped histograms, the level curve of a
// LevelSet, the midtone marker's table, and tone curves through control points by a natural
// cubic spline.
#pragma once

#include <windows.h>

#include "scan_settings.h"

namespace twainsource {

// The four histograms of the first `rows` rows of a preview (40-byte header, then DWORD-aligned
// blue-green-red rows) into the record, each bin capped at 2 percent of the samples a channel
// counts; 0 when the block cannot be locked, else 1.
int FillHistograms(HGLOBAL preview, DWORD rows, ScanSettings& s);
// The 256 entries of the level curve of `l` (the image path's tone table of the same levels).
void LevelCurve(const LevelSet& l, BYTE curve[256]);
// The midtone marker's position for a gamma in hundredths (0 outside 0 to 1001), and the first
// gamma whose position reaches x (1002 when none; the caller clamps it to 10 to 1000).
int MidtonePosition(int gamma);
int MidtoneGamma(int position);
// The table of a curve from its control points: a natural cubic spline through the defined
// points, clamped to 0 to 255 and truncated; with two points or fewer the identity curve, its
// points reset.
void ToneCurveFromPoints(ToneCurve& c);

}  // namespace twainsource
