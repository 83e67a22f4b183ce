// The device calls: each runs one job on a worker thread under the progress dialog, over one
// device session, and returns the job's result code.
#pragma once

#include "abif_data.h"
#include "wtext.h"

namespace abif {

class CProgressDlg;

// Flags of the device calls.
enum DeviceFlag : DWORD {
    DeviceCheckPasscode = 0x1,
    DeviceTryGivenPasscode = 0x2,
    DevicePromptPasscode = 0x4,
    DevicePanelLock = 0x8,
    DeviceThreePrompts = 0x10,
    DeviceAskOnConflict = 0x20,
    DeviceCancelOnConflict = 0x40,
    DeviceNoWindow = 0x800,
};
constexpr DWORD kDeviceCategoryBits =
    AbifCategoryFax | AbifCategoryEMail | AbifCategoryServer | AbifCategorySubject | AbifCategoryBody;

// The still-image name an empty device name is replaced with, and its room with the terminator.
constexpr WCHAR kDefaultDeviceName[] = WTEXT("Corvane M714e Scanner");
constexpr size_t kDefaultDeviceNameUnits = sizeof kDefaultDeviceName / sizeof kDefaultDeviceName[0];

// Busy answers met while an update writes are sent again this often, for at most this long.
constexpr DWORD kRetryIntervalMs = 200;
constexpr DWORD kRetryLimitMs = 60000;

struct DeviceJob {
    WString deviceName;
    const CAbifData* baseBook = nullptr;
    const CAbifData* editedBook = nullptr;
    CAbifData* targetBook = nullptr;
    WString passcode;
    DWORD flags = 0;
    DWORD result = 0;
};

// Called in a job's worker once its session holds the device's lock; null but in tests that hold
// a job there.
extern void (*deviceLockedHook)();

// Whether the step that gave `result` is sent again (after kRetryIntervalMs); every other
// outcome but success raises its code. `elapsedMs`: since the step was first sent.
bool NeedToRetry(DWORD result, const CProgressDlg& dialog, DWORD elapsedMs);

// The bodies of the four device exports, after their own argument checks. deviceName is the
// caller's buffer: an empty one is filled with the default name.
DWORD DoDeviceGetStatus(LPWSTR deviceName, DWORD flags);
DWORD DoDeviceCertificationPassword(LPWSTR deviceName, DWORD flags, LPWSTR passcode);
DWORD DoDeviceReadData(LPWSTR deviceName, CAbifData& target, DWORD flags, LPCWSTR passcode);
DWORD DoDeviceUpdateData(LPWSTR deviceName, const CAbifData& base, const CAbifData& edited, CAbifData& target,
                         DWORD flags, LPCWSTR passcode);

}  // namespace abif
