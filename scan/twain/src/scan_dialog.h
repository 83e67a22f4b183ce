// The scan dialog: the source's own modeless user interface with its three pages in a tab, the
// preview's tools, the selection's width, height and data size, and About, Help, Preview, Scan
// and Close.
#pragma once

#include <windows.h>

#include <string>

#include "scan_settings.h"
#include "source_session.h"

namespace twainsource {

constexpr UINT SCM_UPDATE_SIZE = 0x9001;
constexpr UINT SCM_GET_SIZE_TEXT = 0x9002;
constexpr UINT SCM_REFRESH = 0x9003;
constexpr UINT SCM_PREVIEW_CROP_RAW = 0x900E;
constexpr UINT SCM_PREVIEW_REDRAW = 0x9010;
constexpr UINT SCM_ANIMATION_PAUSE = 0x9015;
constexpr UINT SCM_ANIMATION_RESUME = 0x9016;

// The one settings record of the dialog, its pages and the preview for the session.
ScanSettings& DialogSettings();

// Reads the stored settings (or starts them afresh), takes over what was negotiated and opens
// the dialog owned by `owner`, kept as the session's scan dialog; null when it cannot be made.
HWND CreateScanDialog(SourceSession& s, HWND owner);
void DestroyScanDialog(SourceSession& s);
// The transfer path's pause and resume of the preview's frame animation around a scan.
void PauseScanAnimation(SourceSession& s, bool pause);

// The template for an owner whose context uses `charset`.
int ScanTemplateFor(int charset);
// A length of the bed as the W and H texts show it: pixels (at `resolution`) whole, other units
// with 2 decimals, the unit's abbreviation after it.
std::string LengthText(LONG length, int unit, LONG resolution);
// The uncompressed data size of the scan at `scalePercent` as "24.1MB" or "512.0KB"; empty for
// an image type of no known depth.
std::string SizeText(const ScanSettings& s, SHORT scalePercent);
// Whether the transfer the settings give would be too large to scan.
bool ImageTooLarge(const ScanSettings& s, const TransferSettings& negotiated);
// The help file: LOCALE\<module base name><language code>.chm beside the module, the first file
// matching the code's wildcard, else the base name with "ENU" there.
std::string HelpFilePath(HMODULE module);

}  // namespace twainsource
