// The source's tone tables: a level curve (shadow, highlight, gamma and the output range) as a
// 256-entry table, and the fixed auto-exposure table that replaces it when auto exposure is on.
// The transfers send one to the device ('G') and hand one to the image filter as its master table.
#pragma once

#include <windows.h>

#include <array>

#include "transfer_settings.h"

namespace twainsource {

// The fixed auto-exposure table: levels up to 147 stay, 148 to 189 rise along the table's steps,
// 190 and above become white.
extern const std::array<BYTE, 256> kAutoExposureTable;

// The table of a level curve into `table`, or the auto-exposure table when `autoExposure` is
// set. Gamma (x 100) 0 becomes 180, and is held within 10 to 999. Below the shadow the output
// shadow, above the highlight the output highlight, between them the power curve truncated; a
// shadow equal to its highlight gives the output shadow there.
void BuildToneTable(bool autoExposure, BYTE table[256], SHORT gamma, SHORT inShadow, SHORT inHighlight,
                    SHORT outShadow, SHORT outHighlight);

// The master table of the settings: their master level, or the auto-exposure table when
// `autoExposure` is set.
void BuildMasterToneTable(const TransferSettings& s, bool autoExposure, BYTE table[256]);

}  // namespace twainsource
