// Where the status monitor's stand-in keeps what it was started with, for the tests that start
// it through the driver: under the user's hive, the arguments of its latest start in order
// (REG_MULTI_SZ) and the number of its starts (REG_DWORD).
#pragma once

#include "wtext.h"

inline constexpr WCHAR kMonitorRecordKey[] = WTEXT("Software\\M714e stand-ins\\Status monitor");
inline constexpr WCHAR kMonitorRecordArguments[] = WTEXT("Arguments");
inline constexpr WCHAR kMonitorRecordStarts[] = WTEXT("Starts");
