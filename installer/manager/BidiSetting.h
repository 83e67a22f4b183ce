// The bidirectional-communication choice written into a new queue's persistent device settings
// ("ZtoDeviceSettings"): feature 256 of the document-properties name space takes the option of
// the choice; every other attribute is written back as it was.
#pragma once

#include <windows.h>

// The option value id of a choice: 0 gives 7750, 1 gives 7752, 2 gives 7751; another value is
// taken as 1 (the configuration holds 1 or 2).
DWORD BidiOptionValue(int value);
// Opens the queue and applies the choice; true when the settings were rewritten.
bool ApplyBidiSettingToQueue(const WCHAR* queue, int value);
