// Test helper: opens the device through the command library as bookport binds it.
#pragma once

#include "dev_channel.h"
#include "sim_device.h"

inline DWORD openDevice(abif::CStiLib& lib) {
    if (!lib.EnsureLoaded()) return ABIF_E_NODEVLIB;
    char name[] = "Corvane M714e Scanner";
    return lib.command(StiOpOpen, name);
}
