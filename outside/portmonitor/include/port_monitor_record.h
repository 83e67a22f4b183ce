// Where the maker's TCP/IP port monitor stand-in keeps what it was asked, for the tests that add
// it through the spooler: under the machine's hive, each call in order ("InitializePrintMonitor2",
// "AddPort <port>" or "AddPort refused") as a REG_MULTI_SZ.
#pragma once

#include "wtext.h"

inline constexpr WCHAR kPortMonitorRecordKey[] = WTEXT("SOFTWARE\\M714e stand-ins\\Port monitor");
inline constexpr WCHAR kPortMonitorRecordCalls[] = WTEXT("Calls");
