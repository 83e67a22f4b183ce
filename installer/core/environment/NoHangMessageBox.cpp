// The session and window-station tests behind the message boxes that name their process.
#include "NoHangMessageBox.h"

#include <winuser.h>

#include <vector>

#include "OperatingSystem.h"
#include "ZantoUtilities.h"

namespace {

// The window station's visible flag; false when it cannot be read.
bool windowStationIsVisible() {
    HWINSTA station = GetProcessWindowStation();
    if (station == nullptr) return false;
    DWORD needed = 0;
    (void)GetUserObjectInformationW(station, UOI_FLAGS, nullptr, 0, &needed);
    if (needed < sizeof(USEROBJECTFLAGS)) return false;
    std::vector<BYTE> bytes(needed, 0);
    if (!GetUserObjectInformationW(station, UOI_FLAGS, bytes.data(), needed, &needed)) return false;
    const auto* flags = reinterpret_cast<const USEROBJECTFLAGS*>(bytes.data());
    return (flags->dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace

bool ZantoUtilities::MayBeANonInteractiveProcess() {
    DWORD session = 0;
    const bool known = ProcessIdToSessionId(GetCurrentProcessId(), &session) != FALSE;
    if (!OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 0) || (known && session != 0))
        return !windowStationIsVisible();
    return true;
}

int ZantoUtilities::NoHangDebugMessageBox(HWND owner, const WCHAR* text, const WCHAR* caption, unsigned type) {
    const CXString program = OperatingSystem().GetNameOfModule(nullptr, false);
    const WCHAR* shown = caption ? caption : WTEXT("");
    if (!MayBeANonInteractiveProcess())
        return MessageBoxW(owner, text,
                           formatString(WTEXT("%s (Process: %s)"), shown, static_cast<const WCHAR*>(program)), type);
    return MessageBoxW(nullptr, text,
                       formatString(WTEXT("%s (Non-Interactive Process: %s)"), shown, static_cast<const WCHAR*>(program)),
                       type | MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND);
}
