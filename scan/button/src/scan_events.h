// The button events scandock is started for: the device's 30 button-event GUIDs, the table of
// the 21 it knows (buttons 1 to 20 and the WIA scan-image event), the destination each one
// gives, the two switches of the command line, and the checks an event passes before the
// scanner is touched.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "menu_settings.h"
#include "scan_output.h"

namespace scandock {

// Button event n (1 to 30): {38B94A1D-5Dxx-420B-3ADB-E9C003DD4049}, xx = 0x80 + n in BCD.
GUID ScanButtonEventGuid(int n);
// WIA_EVENT_SCAN_IMAGE.
extern const GUID kWiaEventScanImage;
constexpr int kScanEventCount = 21;
// The event table's entry i: button event i + 1, and at 20 the WIA scan-image event.
GUID ScanEventGuid(int index);
// The table index of the event's text, matched without regard to case; -1 for none.
int FindScanEvent(const std::string& eventText);
// The output of the index's destination; none for an index without one.
std::unique_ptr<ScanOutputFile> CreateOutputFor(int index, HINSTANCE instance);

// "/StiDevice:" and "/StiEvent:" of the command line: each matched without regard to case over
// the switch's length, the first occurrence winning; other arguments are ignored.
struct StiSwitches {
    std::string device;
    std::string event;
};
StiSwitches ParseStiSwitches(int argc, const char* const* argv);

// The event made ready for its scan: its output object for the destination, its folder and
// open flag set. The message id that ends the event before the scanner is touched (4107 no
// destination, 4105 no output object, 4104 a bilevel JPEG, 4100 no folder), 0 when ready.
UINT PrepareEvent(HINSTANCE instance, const MenuSettingsRecord& settings, const std::string& eventText,
                  std::unique_ptr<ScanOutputFile>& output, int& destinationIndex);

}  // namespace scandock
