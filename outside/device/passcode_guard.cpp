// The guard's state file is text, one "name value" line a setting, as a person edits it:
//   delay-ms 1000 / max-delay-ms 30000 / free-tries 5 / lock-after 10 / wrong-tries 0
// A line it does not know or cannot read leaves that value at its default.
#include "passcode_guard.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "state_file.h"

namespace m714e::device {

namespace {

constexpr char kFileName[] = "passcode-lock";

bool readNumber(const std::string& text, DWORD& out) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long long v = std::stoull(text);
    if (v > 0xFFFFFFFFull) return false;
    out = DWORD(v);
    return true;
}

bool writeState(const std::filesystem::path& file, const PasscodeGuardSettings& s, DWORD wrongTries) {
    std::ostringstream text;
    text << "delay-ms " << s.delayMs << "\nmax-delay-ms " << s.maxDelayMs << "\nfree-tries " << s.freeTries
         << "\nlock-after " << s.lockAfter << "\nwrong-tries " << wrongTries << "\n";
    return replaceStateFile(file, text.str());
}

}  // namespace

std::filesystem::path passcodeGuardFile(const std::filesystem::path& folder) { return folder / kFileName; }

bool writePasscodeGuardState(const std::filesystem::path& folder, const PasscodeGuardSettings& settings) {
    return writeState(passcodeGuardFile(folder), settings, 0);
}

PasscodeGuard::PasscodeGuard(std::filesystem::path folder) {
    if (folder.empty()) return;
    file_ = passcodeGuardFile(folder);
    std::ifstream in(file_);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        const std::string name = line.substr(0, space);
        DWORD v = 0;
        if (space == std::string::npos || !readNumber(line.substr(space + 1), v)) continue;
        if (name == "delay-ms") settings_.delayMs = v;
        else if (name == "max-delay-ms") settings_.maxDelayMs = v;
        else if (name == "free-tries") settings_.freeTries = v;
        else if (name == "lock-after" && v > 0) settings_.lockAfter = v;
        else if (name == "wrong-tries") wrongTries_ = v;
    }
}

PasscodeGuard::Verdict PasscodeGuard::admit() const {
    if (locked()) return Verdict::Locked;
    return GetTickCount64() < notBefore_ ? Verdict::Busy : Verdict::Check;
}

DWORD PasscodeGuard::delayAfter(DWORD wrongTries) const {
    if (wrongTries <= settings_.freeTries) return 0;
    const DWORD doublings = wrongTries - settings_.freeTries - 1;
    ULONGLONG delay = settings_.delayMs;
    for (DWORD i = 0; i < doublings && delay < settings_.maxDelayMs; ++i) delay *= 2;
    return DWORD(std::min<ULONGLONG>(delay, settings_.maxDelayMs));
}

void PasscodeGuard::record(bool right) {
    const DWORD before = wrongTries_;
    if (right) {
        wrongTries_ = 0;
        notBefore_ = 0;
    } else {
        if (wrongTries_ < settings_.lockAfter) ++wrongTries_;
        notBefore_ = GetTickCount64() + delayAfter(wrongTries_);
    }
    if (wrongTries_ != before) save();
}

void PasscodeGuard::reset() {
    wrongTries_ = 0;
    notBefore_ = 0;
    save();
}

void PasscodeGuard::save() const {
    if (!file_.empty() && !writeState(file_, settings_, wrongTries_))
        std::fprintf(stderr, "m714e-device: the passcode lock's state could not be written to %s\n", file_.c_str());
}

}  // namespace m714e::device
