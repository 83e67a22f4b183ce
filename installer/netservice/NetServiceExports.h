// netservice's five exports, as the install program binds them by name from netservice.dll.
#pragma once

#include "InstallChannel.h"

extern "C" {
typedef void(WINAPI* PFN_RunMod)(HANDLE stopEvent);
typedef _INSTOBPStream*(WINAPI* PFN_InstallInterface)();
typedef void(WINAPI* PFN_ReleaseInterface)();
typedef _INSTXMonitor*(WINAPI* PFN_GetMonInterface)();
typedef void(WINAPI* PFN_ReleaseMonInterface)();
}
