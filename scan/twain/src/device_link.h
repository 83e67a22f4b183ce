// The source's side of the device command library: it is loaded from the source's folder only
// while the source needs the device, and every device refusal is shown to the user here.
#pragma once

#include <windows.h>

#include <memory>

#include "dev_channel.h"
#include "sti_command.h"

namespace twainsource {

constexpr BYTE kDeviceOpened = 0x01;
constexpr BYTE kScanLockHeld = 0x04;

struct DeviceLink {
    // The device command library while it is loaded; every letter goes through its channel.
    std::unique_ptr<abif::CStiLib> sti;
    bool loaded() const { return sti && sti->Loaded(); }
    DWORD call(DWORD op, void* arg) const { return sti->command(op, arg); }
    // One letter's block through the channel: its status, flags and sense cleared first.
    DWORD execute(StiCommandBlock& block) const { return abif::CDevChannel(*sti).Execute(block); }
    BYTE flags = 0;
    DWORD readBufferSize = 0;
    bool cancelledAtDevice = false;
};

DeviceLink& Device();

// Bytes an 'I' read asks for at most: string 3092's decimal value, 0xFFFE when it gives 0.
DWORD ConfiguredReadBufferSize();
// Loads the library and opens the device; true when it is open (or was already).
bool OpenDevice();
// Releases a held scan lock, closes the device and frees the library; always succeeds.
void CloseDevice();
// Whether the document feeder holds originals; with `prompt` the user is asked to load them
// (and to retry after a device error) until they are there or the user cancels.
bool CheckOriginalsLoaded(bool prompt);
// The feeder poll of CAP_FEEDERLOADED: the device opened, asked under its short lock and closed.
bool QueryFeederLoaded();

// Codes of ReportDeviceError besides a device error number.
constexpr LONG kReportPowerOff = -1;
constexpr LONG kReportInUse = -2;
// Tells the user what the device reported: 1 retry, 0 ignore, -1 stop. `status` is the block's
// status and flags bytes, or null.
int ReportDeviceError(const BYTE* status, LONG code);

}  // namespace twainsource
