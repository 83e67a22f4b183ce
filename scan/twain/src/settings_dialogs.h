// The Basic Scanning page's three modal dialogs: the name to save the settings under as a
// favourite, the three user resolutions behind "Custom", and the Reduce / Enlarge user settings
// behind "User Settings", where an output width or height in any unit becomes a percentage.
#pragma once

#include <windows.h>

#include "scan_settings.h"

namespace twainsource {

constexpr int kFavouriteNameLength = 24;

// The favourite number (1 to 10) to save under, an existing favourite of the same name once the
// user agrees to overwrite it; -1 when cancelled. The typed name is left in `name`.
int AskFavouriteName(HWND owner, char (&name)[kFavouriteNameLength + 2]);
// 1 with the checked user resolution as the settings' resolution, 0 with the three values as
// they were.
int EditUserResolutions(HWND owner, ScanSettings& s);
// 1 with both custom records at the chosen percentage (and the settings' scale at it), 0 with
// both records and the scale as they were.
int EditCustomScale(HWND owner, ScanSettings& s);

}  // namespace twainsource
