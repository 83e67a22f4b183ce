// Where a site sets the installer library's own values (under HKEY_LOCAL_MACHINE), and the
// defaults the library keeps when a value is not set: one definition each.
#pragma once

#include "SetupCoreApi.h"

namespace SetupSettings {

inline const WCHAR* const kKey = WTEXT("SOFTWARE\\Zanto\\Setup");
// The name of the installer maker's own print processor (REG_SZ).
inline const WCHAR* const kOwnPrintProcessorValue = WTEXT("OwnPrintProcessor");
inline const WCHAR* const kOwnPrintProcessorDefault = WTEXT("ZantoSkylark");

}  // namespace SetupSettings
