// The texts and records of a document's start, and the checks before its pages.
#include "job_time.h"

#include <wingdi.h>
#include <winreg.h>
#include <winspool.h>
#include <winuser.h>

#include <cstdarg>
#include <cstring>
#include <vector>

#include "app_devmode.h"
#include "ddd_facts.h"
#include "drv_platform.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvservices.h"
#include "fax_file.h"
#include "job_account.h"
#include "job_auth_dialog.h"
#include "job_sheet.h"
#include "jobtext.h"
#include "module_actctx.h"
#include "module_paths.h"
#include "printer_store.h"
#include "setting_names.h"
#include "stored_job.h"
#include "text_format_args.h"
#include "wtext.h"

namespace {

constexpr WORD kOwnerDialogId = 3550;
constexpr int kUserSettingsOwn = 0;
constexpr WORD kJobKindFax = 5, kJobKindNeedsIdA = 1, kJobKindNeedsIdB = 2;
constexpr UINT kStrSharedWarning = 3, kStrCaption = 6, kStrTime = 5178, kStrDateMdy = 5179, kStrNeedsUserId = 9328;
constexpr size_t kInfoOn = 0, kInfoUser = 16, kInfoUserHost = 144, kInfoDocument = 208, kInfoDate = 732;
constexpr size_t kInfoTime = 754;
constexpr int kUserChars = 63, kUserHostChars = 31, kDateChars = 10, kTimeChars = 6;
constexpr size_t kDocComputer = 0, kDocDocument = 522, kDocUser = 1044, kDocPrinter = 1558;
constexpr WCHAR kUnknownUser[] = WTEXT("UnknownUser");
constexpr WCHAR kUnknownHost[] = WTEXT("UnkownHost");  // the renderer's and the device's spelling
constexpr WCHAR kCancelMarker[] = WTEXT("\x0007" "CancelJob" "\x0007");
constexpr WCHAR kFaxTag[] = WTEXT("DFAX001");
constexpr WCHAR kFaxDummy[] = WTEXT("Dummy");
constexpr size_t kFaxCountAt = 16, kFaxDummyAt = 1444, kFaxKindAt = 1702;
constexpr DWORD kRegistryNameLimit = 1024;

bool blank(const WCHAR* s) {
    for (; *s; ++s)
        if (*s != 0x0020 && *s != 0x3000) return false;
    return true;
}

void copyText(WCHAR* to, const WCHAR* from, size_t chars) {
    size_t i = 0;
    for (; from && i + 1 < chars && from[i]; ++i) to[i] = from[i];
    to[i] = 0;
}

// A string of the resource module, or empty.
int loadText(UINT id, WCHAR* buffer, int chars) {
    buffer[0] = 0;
    HMODULE res = ResModule_Get();
    return res ? LoadStringW(res, id, buffer, chars) : 0;
}

// The date order of the user's locale: 0 month-day-year, 1 day-month-year, 2 year-month-day
// (also for any other or unreadable value).
int dateOrder() {
    DWORD order = 2;
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&order),
                       sizeof order / sizeof(WCHAR)) == 0 ||
        order > 2)
        order = 2;
    return int(order);
}

void formatNumber(WCHAR* out, size_t chars, LPCWSTR format, int value) { (void)_snwprintf(out, chars, format, value); }

bool printerInfo2(HANDLE printer, std::vector<BYTE>& info) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (!needed) return false;
    info.assign(needed, 0);
    return GetPrinterW(printer, 2, info.data(), needed, &needed) != FALSE;
}

}  // namespace

BOOL User_GetLogonName(WCHAR* buffer, DWORD* size) {
    if (!buffer || !size || !*size) return FALSE;
    const DWORD capacity = *size;
    DWORD n = capacity;
    BOOL found = GetUserNameW(buffer, &n);
    if (!found || lstrcmpiW(buffer, WTEXT("SYSTEM")) == 0) {
        found = FALSE;
        buffer[0] = 0;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"), 0,
                          KEY_READ, &key) == ERROR_SUCCESS) {
            DWORD type = 0, bytes = 0;
            if (RegQueryValueExW(key, WTEXT("DefaultUserName"), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
                type == REG_SZ && bytes <= kRegistryNameLimit && bytes <= capacity * sizeof(WCHAR)) {
                found = RegQueryValueExW(key, WTEXT("DefaultUserName"), nullptr, &type,
                                         reinterpret_cast<BYTE*>(buffer), &bytes) == ERROR_SUCCESS;
                buffer[capacity - 1] = 0;
            }
            RegCloseKey(key);
        }
        if (!found) buffer[0] = 0;
    }
    if (blank(buffer)) {
        copyText(buffer, kUnknownUser, capacity);
        *size = DWORD(lstrlenW(buffer));
        return found;
    }
    *size = DWORD(lstrlenW(buffer));
    return found;
}

int Text_ClampAcp(LPCWSTR text, WCHAR* output, int n) {
    constexpr int kLimit = 1023;
    if (!text || !output || n < 0 || n > kLimit) return 0;
    // Whole characters of the code page while they fit in n bytes (a double-byte character is
    // never cut), then back.
    char narrow[kLimit + 1] = {};
    int bytes = 0;
    for (const WCHAR* c = text; *c; ++c) {
        char one[8];
        const int k = WideCharToMultiByte(CP_ACP, 0, c, 1, one, sizeof one, nullptr, nullptr);
        if (k <= 0 || bytes + k > n) break;
        std::memcpy(narrow + bytes, one, size_t(k));
        bytes += k;
    }
    narrow[bytes] = 0;
    const int chars = MultiByteToWideChar(CP_ACP, 0, narrow, -1, output, n + 1);
    const int written = chars > 0 ? chars - 1 : 0;
    output[written] = 0;
    return written;
}

BOOL DocEvent_FillDocRecord(HANDLE printer, const DOCINFOW* info, BYTE* record) {
    if (!record) return FALSE;
    std::memset(record, 0, kDocRecordSize);
    auto field = [&](size_t at) { return reinterpret_cast<WCHAR*>(record + at); };
    DWORD n = kDocNameChars;
    if (!GetComputerNameW(field(kDocComputer), &n)) return FALSE;
    if (info && info->lpszDocName) copyText(field(kDocDocument), info->lpszDocName, kDocNameChars);
    n = kUserNameChars;
    if (!User_GetLogonName(field(kDocUser), &n)) return FALSE;
    std::vector<BYTE> p2;
    if (!printerInfo2(printer, p2)) return FALSE;
    copyText(field(kDocPrinter), reinterpret_cast<const PRINTER_INFO_2W*>(p2.data())->pPrinterName, kDocNameChars);
    return TRUE;
}

int PrintInfo_Build(BYTE* record, HANDLE, HDC, DrvDevmode* devmode, PrinterDataBlock* printerSettings,
                    LPCWSTR documentName, DddHandle* description) {
    std::memset(record, 0, kPrintInfoSize);
    auto field = [&](size_t at) { return reinterpret_cast<WCHAR*>(record + at); };
    const bool fax = JobSetting_Number(devmode, printerSettings, kFidJobType, 0) == kJobKindFax;
    auto on = [&](WORD id) { return !fax && JobSetting_Number(devmode, printerSettings, id, 0) == 1; };
    bool any = false;
    WCHAR user[kUserNameChars] = {};
    DWORD userSize = kUserNameChars;
    if (on(kFidPrintUser) || on(kFidPrintUserHost)) (void)User_GetLogonName(user, &userSize);
    if (on(kFidPrintUser)) {
        (void)Text_ClampAcp(user, field(kInfoUser), kUserChars);
        any = true;
    }
    if (on(kFidPrintUserHost)) {
        WCHAR both[kUserNameChars + 2 + MAX_COMPUTERNAME_LENGTH + 1] = {};
        copyText(both, user, kUserNameChars);
        if (!Ddd_HasCapability(description, CapBit(kCapOwnerFromSetting))) {
            WCHAR host[MAX_COMPUTERNAME_LENGTH + 1] = {};
            DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
            if (!GetComputerNameW(host, &n)) copyText(host, kUnknownHost, MAX_COMPUTERNAME_LENGTH + 1);
            const int used = lstrlenW(both);
            both[used] = '\\';
            copyText(both + used + 1, host, MAX_COMPUTERNAME_LENGTH + 1);
        }
        (void)Text_ClampAcp(both, field(kInfoUserHost), kUserHostChars);
        any = true;
    }
    if (on(kFidPrintDocument)) {
        copyText(field(kInfoDocument), documentName, kDocNameChars);
        any = true;
    }
    if (on(kFidPrintPage)) any = true;
    SYSTEMTIME now{};
    if (on(kFidPrintDate) || on(kFidPrintTime)) GetLocalTime(&now);
    if (on(kFidPrintDate)) {
        WCHAR format[64], year[8], month[4], day[4];
        formatNumber(year, 8, WTEXT("%d"), now.wYear);
        formatNumber(month, 4, WTEXT("%02d"), now.wMonth);
        formatNumber(day, 4, WTEXT("%02d"), now.wDay);
        if (loadText(kStrDateMdy + UINT(dateOrder()), format, 64))
            (void)Text_FormatArgs(field(kInfoDate), kDateChars + 1, format, year, month, day);
        any = true;
    }
    if (on(kFidPrintTime)) {
        WCHAR format[64], hour[4], minute[4];
        formatNumber(hour, 4, WTEXT("%02d"), now.wHour);
        formatNumber(minute, 4, WTEXT("%02d"), now.wMinute);
        if (loadText(kStrTime, format, 64)) (void)Text_FormatArgs(field(kInfoTime), kTimeChars, format, hour, minute);
        any = true;
    }
    const DWORD filled = any ? 1 : 0;
    std::memcpy(record + kInfoOn, &filled, sizeof filled);
    return 1;
}

int DocEvent_CheckUserId(HDC dc, HANDLE, DocEventState* state) {
    if (!dc || !state) return -1;
    const INT64 kind = JobSetting_Number(&state->devmode, &state->printerSettings, kFidJobType, 0);
    if (kind != kJobKindNeedsIdA && kind != kJobKindNeedsIdB) return 1;
    const WCHAR* id = JobSetting_Text(&state->devmode, &state->printerSettings, kFidUserId);
    if (id && *id) return 1;
    WCHAR text[512], caption[128];
    (void)loadText(kStrNeedsUserId, text, 512);
    (void)loadText(kStrCaption, caption, 128);
    (void)MessageBoxW(nullptr, text, caption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return -1;
}

int DocEvent_RunAccountDialogs(HANDLE printer, HDC, DocEventState* state, DddHandle* description) {
    if (!ResModule_Get() || !state) return -1;
    DrvDevmode* devmode = &state->devmode;
    PrinterDataBlock* settings = &state->printerSettings;
    if (!JobSetting_Number(devmode, settings, kFidOwnerOn, 0)) return 1;
    const WORD ownerSwitch = JobSetting_Number(devmode, settings, kFidAccountMode, 0) ? kFidPopupUser : kFidPopupAdmin;
    int serverThere = 0;
    if (JobSetting_Number(devmode, settings, kFidAccountServer, 0) != 0 && description &&
        JobAccountServer_IsAvailable(description, &serverThere) && serverThere) {
        const int charged = JobAccount_Run(GetActiveWindow(), devmode, settings, description);
        if (charged != 1) return charged;
        // The server has the owner now: no owner dialog, no owner bit.
        return JobSetting_Write(devmode, settings, ownerSwitch, 0) &&
                       JobSetting_Write(devmode, settings, kFidPopupUnknownUser, 0)
                   ? 1
                   : -1;
    }
    if (JobSetting_Number(devmode, settings, ownerSwitch, 0) != 1) return 1;
    auto* copy = static_cast<DrvDevmode*>(Mem_Alloc(sizeof(DrvDevmode)));
    if (!copy) return -1;
    std::memcpy(copy, devmode, sizeof(DrvDevmode));
    const DWORD flag = description && Ddd_CheckKindWithSetting(description, devmode) &&
                               JobSetting_Number(devmode, settings, kFidFaxSheetless, 0) != 1
                           ? 1
                           : 0;
    const DWORD settingSet = JobSetting_Number(devmode, settings, kFidAccountMode, 0) == 0 ? 1 : 0;
    JobAuthArgs args{printer, copy, settings, description, flag, settingSet, 0};
    INT_PTR answer = -1;
    ULONG_PTR cookie = 0;
    if (ModuleActCtx_Activate(&cookie)) {
        answer = DialogBoxParamW(ResModule_Get(), MAKEINTRESOURCEW(kOwnerDialogId), GetActiveWindow(), JobAuthDlg_Proc,
                                 LPARAM(&args));
        ModuleActCtx_Deactivate(cookie);
    }
    if (answer > 0) {
        std::memcpy(devmode, copy, sizeof(DrvDevmode));
        // A browser's protected process may not keep what its user typed.
        if (Ie_IsProtectedMode()) {
            (void)UserSetting_Delete(printer, description);
        } else {
            BYTE user[kUserSettingBytes] = {};
            if (UserSetting_FromPrinterData(description, settings, user))
                (void)UserSetting_Save(printer, description, user, kUserSettingsOwn);
        }
    }
    Mem_Free(copy);
    return answer > 0 ? 1 : -1;
}

int DocEvent_RunFaxSheet(HANDLE printer, HDC, DocEventState* state, DddHandle* description) {
    DrvDevmode* devmode = &state->devmode;
    PrinterDataBlock* settings = &state->printerSettings;
    // A data file that cannot be used, or is not there, counts as none.
    const WCHAR* file = JobSetting_Text(devmode, settings, kFidOneTimeFile);
    const bool usable = file && *file && Path_IsUsableFile(file) && GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES;
    if (file && *file && !usable) (void)DrvDmaSetValueV(devmode, settings, kFidOneTimeFile, 6, 2, WTEXT(""));
    if (!usable && JobSetting_Number(devmode, settings, kFidFaxSheetless, 0) != 1) {
        auto* copy = static_cast<DrvDevmode*>(Mem_Alloc(sizeof(DrvDevmode)));
        if (!copy) return -1;
        std::memcpy(copy, devmode, sizeof(DrvDevmode));
        const LONG answer = JobSheet_Run(GetActiveWindow(), printer, state->documentName, reinterpret_cast<DEVMODEW*>(copy),
                                         reinterpret_cast<DEVMODEW*>(devmode), DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
        bool ok = answer == 1 || answer == 0;
        if (answer == 0) {
            // Cancelled: the job goes on as one recipient's placeholder the device drops.
            const WCHAR* marker = kCancelMarker;
            ok = DrvDmaSetValue(kFidDevicePasscode, copy, settings, 6, INT32(sizeof kCancelMarker), &marker) == 0 &&
                 DrvDmaSetValueV(copy, settings, kFidOneTimeFile, 6, 2, WTEXT("")) == 0 &&
                 JobSetting_Write(copy, settings, kFidFaxAddressCount, 1);
        }
        if (ok) std::memcpy(devmode, copy, sizeof(DrvDevmode));
        Mem_Free(copy);
        if (!ok) return -1;
    }
    const WCHAR* stored = JobSetting_Text(devmode, settings, kFidStoredJobPath);
    if (JobSetting_Number(devmode, settings, kFidFaxDirectOnly, 0) == 1 &&
        JobSetting_Number(devmode, settings, kFidStoreKind, 0) && stored && *stored && description) {
        std::vector<BYTE> p2;
        if (printerInfo2(printer, p2)) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(p2.data());
            (void)StoredJob_Resend(description, devmode, settings, stored, info->pPrinterName, info->pPortName);
        }
    }
    return 1;
}

int DocEvent_ConfirmFax(HANDLE printer, HDC dc) {
    DocEventState* state = DocEvent_FindState(printer);
    if (!state || !state->started) return -1;
    if (!DocEvent_Escape(dc, kEscJobActive, 0, nullptr, sizeof state->blocksPending, &state->blocksPending)) return -1;
    if (state->blocksPending != 1 || JobSetting_Number(&state->devmode, &state->printerSettings, kFidAccountOn, 0) != 1)
        return 1;
    std::vector<BYTE> p2;
    if (!printerInfo2(printer, p2)) return 1;
    const DWORD shared = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
    if ((reinterpret_cast<const PRINTER_INFO_2W*>(p2.data())->Attributes & shared) != shared) return 1;
    WCHAR text[512];
    (void)loadText(kStrSharedWarning, text, 512);
    WCHAR device[CCHDEVICENAME + 1] = {};
    copyText(device, state->devmode.pub.dmDeviceName, CCHDEVICENAME + 1);
    state->warningConfirmed = 1;
    return MessageBoxW(GetActiveWindow(), text, device, MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL ? -1 : 1;
}

int DocEvent_LoadFaxData(HANDLE printer) {
    DocEventState* state = DocEvent_FindState(printer);
    if (!state) return -1;
    if (!state->faxJob) return 1;
    const WCHAR* marker = JobSetting_Text(&state->devmode, &state->printerSettings, kFidDevicePasscode);
    if (marker && lstrcmpW(marker, kCancelMarker) == 0) {
        auto* block = static_cast<BYTE*>(Mem_Alloc(kFaxPlaceholderSize));
        if (!block) return -1;
        std::memcpy(block, kFaxTag, sizeof kFaxTag);
        const WORD one = 1, two = 2;
        std::memcpy(block + kFaxCountAt, &one, sizeof one);
        std::memcpy(block + kFaxDummyAt, kFaxDummy, sizeof kFaxDummy);
        std::memcpy(block + kFaxKindAt, &two, sizeof two);
        Mem_Free(state->faxData);
        state->faxData = block;
        state->faxDataSize = kFaxPlaceholderSize;
        state->faxDataFile[0] = 0;
        return 1;
    }
    const WCHAR* file = JobSetting_Text(&state->devmode, &state->printerSettings, kFidOneTimeFile);
    if (!file || !Path_IsUsableFile(file)) return -1;
    HANDLE h = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    const DWORD size = GetFileSize(h, nullptr);
    auto* data = size && size != INVALID_FILE_SIZE ? static_cast<BYTE*>(Mem_Alloc(size)) : nullptr;
    DWORD read = 0;
    const bool ok = data && ReadFile(h, data, size, &read, nullptr) && read == size;
    CloseHandle(h);
    if (!ok) {
        Mem_Free(data);
        return -1;
    }
    Mem_Free(state->faxData);
    state->faxData = data;
    state->faxDataSize = size;
    copyText(state->faxDataFile, file, kFaxFileChars);
    return 1;
}

int DocEvent_BuildFaxRecipients(HANDLE) { return 1; }

int DocEvent_BuildCopyRecords(HANDLE printer, HDC dc) {
    DocEventState* state = DocEvent_FindState(printer);
    if (!state) return -1;
    DrvDevmode* devmode = &state->devmode;
    PrinterDataBlock* settings = &state->printerSettings;
    DWORD fax = 0;
    if (!JobSetting_Number(devmode, settings, kFidJournalOn, 0) ||
        !DocEvent_Escape(dc, kEscFaxFlag, 0, nullptr, sizeof fax, &fax))
        return 1;
    DddHandle* description = Ddd_Open(printer);
    if (!description) return 1;
    const int slot = Pjl_HeaderSize(description, description->secondary);
    int result = 1;
    if (slot >= 0) {
        DWORD count = 1;
        if (fax && !JobSetting_Number(devmode, settings, kFidFaxDirectLimitOff, 0))
            count = DWORD(JobSetting_Number(devmode, settings, kFidFaxAddressCount, 1));
        if (count == 0) count = 1;
        // Each slot is the text's length and the text; the values follow the slots.
        const DWORD s = DWORD(slot), head = 16;
        const DWORD total = head + count * s + count * 4;
        auto* block = s > 4 ? static_cast<BYTE*>(Mem_Alloc(total)) : nullptr;
        const DWORD values = head + count * s;
        const DWORD fields[4] = {count, s, head, values};
        if (block) std::memcpy(block, fields, sizeof fields);
        for (DWORD i = 0; block && i < count && result == 1; ++i) {
            JobHeaderInput input{};
            input.devmode = devmode;
            input.printerData = settings;
            input.documentName = state->documentName;
            input.printer = printer;
            BYTE* at = block + head + i * s;
            const int n = Zjcl_BuildJobAttributesIn(description, description->secondary, &input,
                                                    reinterpret_cast<char*>(at + 4), s - 4);
            if (n < 0) {
                result = -1;
            } else {
                const DWORD length = DWORD(n);
                std::memcpy(at, &length, sizeof length);
                const DWORD value = input.bookletOffset;
                std::memcpy(block + values + i * 4, &value, sizeof value);
            }
        }
        if (!block) result = -1;
        if (result == 1) {
            Mem_Free(state->copyRecords);
            state->copyRecords = block;
            state->copyRecordsSize = (s + 4) * count + head;
        } else {
            Mem_Free(block);
        }
    }
    (void)Ddd_Close(description);
    return result;
}
