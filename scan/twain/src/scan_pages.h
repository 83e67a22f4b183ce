// The scan dialog's pages: Basic Scanning (source, image type, resolution, Reduce / Enlarge,
// Auto Exposure and the favourites), Image Quality (Image Auto Correction or the user's levels
// over the preview's histogram, or the threshold) and Image Options (sharpness, rotation,
// inversion, flip and negative). Each is a child dialog of the scan dialog created with the settings record as its
// parameter; every change goes straight into the record.
#pragma once

#include <windows.h>

#include "scan_settings.h"

namespace twainsource {

INT_PTR CALLBACK BasicPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK QualityPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OptionsPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);

// The check of a new resolution or scale: a scale outside 25 to 400 percent, or a scaled
// resolution outside 50 to 9600 dpi, shows the range warning over `owner` and puts
// `previousScale` back; false then.
bool CheckScale(HWND owner, ScanSettings& s, SHORT previousScale);

}  // namespace twainsource
