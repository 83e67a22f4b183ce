// The four device jobs and the calls that run them. A job's steps raise their failure as a
// JobFailure; the session is a local of the job's body, so it is unlocked and closed before
// the job's End line, whatever ended it.
#include "device_job.h"

#include "abif_l10n.h"
#include "abif_log.h"
#include "bookport_resource.h"
#include "dev_ctrl.h"
#include "passcode_dlg.h"
#include "progress_dlg.h"

#include <cstring>
#include <memory>
#include <vector>

namespace abif {
namespace {

constexpr WORD kNoPasscode = 0xFFFF;
constexpr WCHAR kProbePasscode[] = WTEXT("xxxx");
constexpr int kStatusSteps = 5;
constexpr int kCertificationSteps = 6;
constexpr int kReadSteps = 11;
constexpr int kAttemptsWithThreePrompts = 3;
constexpr size_t kPasscodeUnits = 5;  // four digits and the terminator

struct CategoryBit {
    PabBook book;
    DWORD bit;
    bool deletable;
};
// The device's categories in the order every job handles them.
constexpr CategoryBit kCategories[] = {
    {PabBook::EMail, AbifCategoryEMail, true},   {PabBook::Fax, AbifCategoryFax, true},
    {PabBook::Server, AbifCategoryServer, true}, {PabBook::Subject, AbifCategorySubject, false},
    {PabBook::Body, AbifCategoryBody, false},
};

// The passcode text as its decimal value; kNoPasscode for an empty text or one with anything
// after its digits.
WORD passcodeValue(const WString& text) {
    if (text.empty()) return kNoPasscode;
    DWORD value = 0;
    for (WCHAR c : text) {
        if (c < '0' || c > '9') return kNoPasscode;
        value = value * 10 + DWORD(c - '0');
        if (value >= kNoPasscode) return kNoPasscode;
    }
    return WORD(value);
}

void must(DWORD rc) {
    if (rc) throw JobFailure{rc};
}

// A step sent again while NeedToRetry says so.
template <class F> void retrying(const CProgressDlg& dialog, F&& step) {
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD rc = step();
        if (!NeedToRetry(rc, dialog, GetTickCount() - start)) return;
        Sleep(kRetryIntervalMs);
    }
}

template <class F> DWORD worker(const char* name, DWORD success, F&& body) {
    DebugLog::Info(LogDevice, "  %s: Start\n", name);
    DWORD rc;
    try {
        rc = body();
    } catch (const JobFailure& f) {
        rc = f.code;
    } catch (const std::bad_alloc&) {
        rc = ABIF_E_MEMORY;
    }
    DebugLog::Result(rc == success || AbifIsNotice(rc), LogDevice, "  %s: End(0x%x)\n", name, unsigned(rc));
    return rc;
}

}  // namespace

void (*deviceLockedHook)() = nullptr;

namespace {

// Steps 1 to 3 of every job but the status query: the session opened and locked, and the
// lock kind the packets carry with the passcode.
PabCredentials openSession(CProgressDlg& d, const DeviceJob& job, CDevCtrl& ctl, int& step) {
    must(ctl.Initialize(job.deviceName));
    d.CancelCheck();
    d.SetStep(++step);
    retrying(d, [&] { return ctl.Lock(); });
    if (deviceLockedHook) deviceLockedHook();
    d.SetStep(++step);
    WORD lockKind = PabLockNone;
    must(ctl.CheckPasswordLock((job.flags & DevicePanelLock) != 0, lockKind));
    d.CancelCheck();
    d.SetStep(++step);
    PabCredentials cred;
    cred.lockKind = lockKind;
    const WORD value = passcodeValue(job.passcode);
    cred.passcode = lockKind == PabLockNone ? 0 : value;
    return cred;
}

void closeSession(CProgressDlg& d, CDevCtrl& ctl, int& step) {
    must(ctl.Unlock());
    d.SetStep(++step);
    must(ctl.Dispose());
    d.SetStep(++step);
}

DWORD ThreadFunc_GetStatus(CProgressDlg& d, DeviceJob& job) {
    return worker("ThreadFunc_GetStatus", ABIF_S_STATUS | 1, [&] {
        d.Begin(IDS_GETTING_STATUS, kStatusSteps);
        CDevCtrl ctl;
        int step = 0;
        must(ctl.Initialize(job.deviceName));
        d.CancelCheck();
        d.SetStep(++step);
        retrying(d, [&] { return ctl.Lock(); });
        d.SetStep(++step);
        const DWORD status = ctl.GetStatus();
        d.CancelCheck();
        d.SetStep(++step);
        closeSession(d, ctl, step);
        return status;
    });
}

DWORD ThreadFunc_CertificationPassword(CProgressDlg& d, DeviceJob& job) {
    return worker("ThreadFunc_CertificationPassword", ABIF_OK, [&]() -> DWORD {
        d.Begin(IDS_CHECKING_PASSCODE, kCertificationSteps);
        CDevCtrl ctl;
        int step = 0;
        const PabCredentials cred = openSession(d, job, ctl, step);
        if (passcodeValue(job.passcode) == kNoPasscode) {
            d.SetStep(kCertificationSteps);
            return cred.lockKind == PabLockNone ? ABIF_OK : ABIF_E_PASSCODE;
        }
        must(ctl.CheckPassword(cred));
        d.CancelCheck();
        d.SetStep(++step);
        closeSession(d, ctl, step);
        return ABIF_OK;
    });
}

DWORD ThreadFunc_ReadData(CProgressDlg& d, DeviceJob& job) {
    return worker("ThreadFunc_ReadData", ABIF_OK, [&]() -> DWORD {
        d.Begin(IDS_READING, kReadSteps);
        job.targetBook->RemoveAll();
        CDevCtrl ctl;
        int step = 0;
        const PabCredentials cred = openSession(d, job, ctl, step);
        PabDeviceLimits limits;
        must(ctl.ReadSpec(cred, limits));
        d.CancelCheck();
        d.SetStep(++step);
        for (const CategoryBit& c : kCategories) {
            must(ctl.Read(c.book, limits, *job.targetBook, cred));
            d.CancelCheck();
            d.SetStep(++step);
        }
        closeSession(d, ctl, step);
        return ABIF_OK;
    });
}

DWORD ThreadFunc_UpdateData(CProgressDlg& d, DeviceJob& job) {
    return worker("ThreadFunc_UpdateData", ABIF_OK, [&]() -> DWORD {
        int changed = 0;
        for (const CategoryBit& c : kCategories) changed += (job.flags & c.bit) ? 1 : 0;
        d.Begin(IDS_UPDATING, kReadSteps + 2 * changed);
        CDevCtrl ctl;
        int step = 0;
        const PabCredentials cred = openSession(d, job, ctl, step);
        PabDeviceLimits limits;
        must(ctl.ReadSpec(cred, limits));
        d.CancelCheck();
        d.SetStep(++step);

        // Every packet is built, and the book held against the device's limits, before the first
        // one goes: a book the device cannot take leaves the device as it was.
        struct Packets {
            const CategoryBit* category;
            std::vector<BYTE> erase, write;
        };
        std::vector<Packets> packets;
        PabTextCut cut;
        for (const CategoryBit& c : kCategories) {
            if (!(job.flags & c.bit)) continue;
            Packets p{&c, {}, {}};
            must(CPabData::CheckLimits(c.book, limits, *job.editedBook));
            if (c.deletable) must(CPabData::MakeDeleteRequest(c.book, limits, *job.editedBook, cred, p.erase));
            must(CPabData::MakeWriteRequest(c.book, *job.editedBook, cred, p.write, &cut));
            packets.push_back(std::move(p));
        }

        CAbifData& target = *job.targetBook;
        target.RemoveAll();
        for (const CategoryBit& c : kCategories) {
            if (!(job.flags & c.bit)) continue;
            must(ctl.Read(c.book, limits, target, cred));
            d.CancelCheck();
            d.SetStep(++step);
        }
        // Someone else changed what the caller edited since the caller read it.
        target.SortAll();
        bool conflict = false;
        for (const CategoryBit& c : kCategories) {
            if ((job.flags & c.bit) && !CAbifData::IsEqualCategory(*job.baseBook, target, c.bit)) conflict = true;
        }
        if (conflict) {
            if (job.flags & DeviceAskOnConflict) {
                if (L10NMessageBox(IDS_OVERWRITE_DEVICE, MB_OKCANCEL) != IDOK) throw JobFailure{ABIF_E_CANCELLED};
            } else if (job.flags & DeviceCancelOnConflict) {
                throw JobFailure{ABIF_E_CANCELLED};
            }
        }

        for (const Packets& p : packets) {
            if (p.category->deletable) {
                retrying(d, [&] { return ctl.Delete(p.category->book, p.erase); });
                d.EnableRetry();
            }
            retrying(d, [&] { return ctl.Write(p.category->book, p.write); });
            d.EnableRetry();
            d.SetStep(++step);
        }
        d.EnableRetry();
        target.RemoveAll();
        for (const CategoryBit& c : kCategories) {
            must(ctl.Read(c.book, limits, target, cred));
            d.SetStep(++step);
        }
        closeSession(d, ctl, step);
        // Written whole but for a text the device's field could not hold: the caller says so.
        return cut.any ? AbifTextCutNotice(cut.type, cut.field) : ABIF_OK;
    });
}

// Null gives ABIF_E_NULL; an empty name becomes the default name, its terminator included,
// and nothing past it.
DWORD takeDeviceName(LPWSTR deviceName, WString& name) {
    if (!deviceName) return ABIF_E_NULL;
    if (!deviceName[0]) std::memcpy(deviceName, kDefaultDeviceName, sizeof kDefaultDeviceName);
    name = deviceName;
    return ABIF_OK;
}

DWORD runJob(DeviceWorker w, DeviceJob& job) {
    job.result = ABIF_E_FAILED;  // when the dialog cannot even start the job
    CProgressDlg dialog(w, job, !(job.flags & DeviceNoWindow));
    (void)dialog.DoModal();  // its end value is only logged
    return job.result;
}

}  // namespace

bool NeedToRetry(DWORD result, const CProgressDlg& dialog, DWORD elapsedMs) {
    const bool busyDevice = result == ABIF_E_DEVICE + kStiStatusBookBusy;
    const bool lockHeld = result == kStiSharingViolation || result == kStiDeviceBusy;
    if (result == ABIF_OK) {
        if (!dialog.CancelRequested()) return false;
        DebugLog::Info(LogDevice, "  NeedToRetry: Cancel(Success)\n");
        throw JobFailure{ABIF_E_CANCELLED};
    }
    if (!busyDevice && !lockHeld) {
        DebugLog::Info(LogDevice, "  NeedToRetry: Error\n");
        throw JobFailure{result};
    }
    if (dialog.CancelRequested()) {
        DebugLog::Info(LogDevice, "  NeedToRetry: Cancel(Busy)\n");
        throw JobFailure{ABIF_E_CANCELLED};
    }
    // Busy answers are waited out only once writing has begun, and not for ever.
    if (dialog.RetryEnabled() && elapsedMs < kRetryLimitMs) {
        DebugLog::Info(LogDevice, "  NeedToRetry: Retry\n");
        return true;
    }
    DebugLog::Info(LogDevice, "  NeedToRetry: Error(busy)\n");
    throw JobFailure{busyDevice ? ABIF_E_BUSY : ABIF_E_INUSE};
}

DWORD DoDeviceGetStatus(LPWSTR deviceName, DWORD flags) {
    DeviceJob job;
    if (DWORD rc = takeDeviceName(deviceName, job.deviceName)) return rc;
    job.flags = flags;
    return runJob(&ThreadFunc_GetStatus, job);
}

DWORD DoDeviceCertificationPassword(LPWSTR deviceName, DWORD flags, LPWSTR passcode) {
    DeviceJob job;
    if (DWORD rc = takeDeviceName(deviceName, job.deviceName)) return rc;
    job.flags = flags;
    if (!(flags & DeviceCheckPasscode)) return ABIF_OK;
    if ((flags & DeviceTryGivenPasscode) && passcode && passcode[0]) {
        job.passcode = passcode;
        const DWORD rc = runJob(&ThreadFunc_CertificationPassword, job);
        if (rc != ABIF_E_PASSCODE) return rc;
    }
    if (!(flags & DevicePromptPasscode)) return ABIF_E_PASSCODE;
    job.passcode = kProbePasscode;
    const DWORD probe = runJob(&ThreadFunc_CertificationPassword, job);
    if (probe != ABIF_E_PASSCODE) return probe;
    const int attempts = (flags & DeviceThreePrompts) ? kAttemptsWithThreePrompts : 1;
    for (int i = 0; i < attempts; ++i) {
        CPasscodeDlg prompt((flags & DevicePanelLock) != 0);
        if (prompt.DoModal() != IDOK) return ABIF_E_CANCELLED;
        job.passcode = prompt.Passcode();
        const DWORD rc = runJob(&ThreadFunc_CertificationPassword, job);
        if (rc == ABIF_OK) {
            if (passcode) {
                const size_t n = std::min(job.passcode.size(), kPasscodeUnits - 1);
                std::memcpy(passcode, job.passcode.c_str(), n * sizeof(WCHAR));
                passcode[n] = 0;
            }
            return ABIF_OK;
        }
        if (rc != ABIF_E_PASSCODE) return rc;
        L10NMessageBox(IDS_PASSCODE_WRONG, MB_OK | MB_ICONSTOP);
    }
    return ABIF_E_PASSCODE;
}

DWORD DoDeviceReadData(LPWSTR deviceName, CAbifData& target, DWORD flags, LPCWSTR passcode) {
    DeviceJob job;
    if (DWORD rc = takeDeviceName(deviceName, job.deviceName)) return rc;
    job.flags = flags;
    job.targetBook = &target;
    job.passcode = passcode ? passcode : WTEXT("");
    return runJob(&ThreadFunc_ReadData, job);
}

DWORD DoDeviceUpdateData(LPWSTR deviceName, const CAbifData& base, const CAbifData& edited, CAbifData& target,
                         DWORD flags, LPCWSTR passcode) {
    DeviceJob job;
    if (DWORD rc = takeDeviceName(deviceName, job.deviceName)) return rc;
    // Compared and written in record order, through sorted copies: the caller's books stay.
    std::unique_ptr<CAbifData> baseCopy, editedCopy;
    job.baseBook = CAbifData::SortedView(base, baseCopy);
    job.editedBook = CAbifData::SortedView(edited, editedCopy);
    if (!job.baseBook || !job.editedBook) return ABIF_E_MEMORY;
    job.flags = flags & ~kDeviceCategoryBits;
    for (const CategoryBit& c : kCategories) {
        if (!CAbifData::IsEqualCategory(*job.baseBook, *job.editedBook, c.bit)) job.flags |= c.bit;
    }
    job.targetBook = &target;
    job.passcode = passcode ? passcode : WTEXT("");
    return runJob(&ThreadFunc_UpdateData, job);
}

}  // namespace abif
