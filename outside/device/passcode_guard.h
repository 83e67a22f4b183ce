// The panel's defence against guessing its passcodes: past a few free tries, every wrong passcode
// in a row makes the device answer busy to each passcode for a time that doubles with the next
// one, and so many wrong ones in a row lock the panel until a person resets it (`ctl passcode
// reset`). The settings and the count are the device's state, the file "passcode-lock" in its
// folder, so a restart neither forgets the count nor unlocks the panel. Time is the platform's
// clock: a test's clock in a test's process, real time in the device program.
#pragma once

#include <windows.h>

#include <filesystem>

namespace m714e::device {

struct PasscodeGuardSettings {
    DWORD delayMs = 1000;      // after the first wrong try past the free ones
    DWORD maxDelayMs = 30000;  // within the host's patience for a busy device
    DWORD freeTries = 5;
    DWORD lockAfter = 10;
};

class PasscodeGuard {
public:
    enum class Verdict { Check, Busy, Locked };

    // The state of `folder` ("passcode-lock"), defaults for what it lacks or holds unreadably;
    // an empty folder keeps everything in memory.
    explicit PasscodeGuard(std::filesystem::path folder = {});
    // Whether a passcode that comes now is checked, answered busy or refused unchecked.
    Verdict admit() const;
    // The outcome of a checked passcode: a right one clears the count, a wrong one counts and
    // starts its delay, or locks the panel.
    void record(bool right);
    // A person's reset at the device: no wrong try counted, no delay, the panel open.
    void reset();
    bool locked() const { return wrongTries_ >= settings_.lockAfter; }
    DWORD wrongTries() const { return wrongTries_; }
    const PasscodeGuardSettings& settings() const { return settings_; }
    // The delay a passcode waits for after the nth wrong try in a row.
    DWORD delayAfter(DWORD wrongTries) const;

private:
    void save() const;

    std::filesystem::path file_;
    PasscodeGuardSettings settings_;
    DWORD wrongTries_ = 0;
    ULONGLONG notBefore_ = 0;  // tick count before which passcodes are answered busy
};

// The state file a device of `folder` reads: the settings and a count of wrong tries.
std::filesystem::path passcodeGuardFile(const std::filesystem::path& folder);
// Writes the guard's state file with these settings and no wrong try; false when it cannot.
bool writePasscodeGuardState(const std::filesystem::path& folder, const PasscodeGuardSettings& settings);

}  // namespace m714e::device
