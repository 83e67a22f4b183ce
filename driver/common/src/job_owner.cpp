// Gathering the job-owner request. The account file of a kind-5 job is read once and removed
// with its handle, so the account's secrets do not stay on disk, and the copies read are
// wiped once the encoder has seen them.
#include "job_owner.h"

#include <winspool.h>

#include <cstring>
#include <string>

#include "ddd_settings.h"
#include "dmatable.h"
#include "drvdma.h"
#include "printer_info.h"
#include "drvmem.h"
#include "wtext.h"
#include "setting_names.h"

namespace {

constexpr UINT kStrBoxSeparator = 5144;

const WCHAR* textOf(const JobOwnerJob& job, WORD id) {
    return reinterpret_cast<const WCHAR*>(DrvDmaGetNumber(job.devmode, job.printerData, id, kDmaKindText));
}

// A number setting at whatever width it is stored.
UINT64 numberOf(const JobOwnerJob& job, WORD id) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 v = 0;
    if (!job.devmode || DrvDmaGetValue(id, job.devmode, job.printerData, &kind, &size, &v) != kDmaOk) return 0;
    if (kind == kDmaKindText || kind == kDmaKindFont) return 0;
    return size == 1 ? (v & 0xFF) : size == 2 ? (v & 0xFFFF) : size == 4 ? (v & 0xFFFFFFFF) : v;
}

void wipe(void* data, size_t n) {
    volatile BYTE* p = static_cast<volatile BYTE*>(data);
    while (n--) *p++ = 0;
}

// The logon name; a name of the system account is asked again, a millisecond apart, before
// it stands for nobody in particular.
WString logonName() {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt) Sleep(1);
        WCHAR name[257] = {};
        DWORD units = 257;
        if (!GetUserNameW(name, &units)) break;
        if (lstrcmpiW(name, WTEXT("SYSTEM")) != 0) return name;
    }
    return WTEXT("UnknownUser");
}

bool isSeparator(WCHAR c) { return c == WCHAR('\\') || c == WCHAR('/'); }

// The account file a device mode names, as a path inside the job-owner folder; empty when the
// text names a file anywhere else. The file is deleted as it is read, so a device mode (which
// any application may hand in) must not reach other files through it: a bare name is taken
// inside the folder, a full path only when its folder is that folder.
WString accountFilePath(const WCHAR* base) {
    WCHAR folder[MAX_PATH];
    const DWORD folderUnits = JobOwner_AccountFolder(folder, MAX_PATH);
    if (!base || !base[0] || !folderUnits) return {};
    const WString name = WString(base) + WTEXT(".cw");
    bool bare = true;
    for (const WCHAR* p = base; *p; ++p) bare = bare && !isSeparator(*p) && *p != WCHAR(':');
    const WString candidate = bare ? WString(folder) + name : name;
    WCHAR full[MAX_PATH];
    WCHAR* filePart = nullptr;
    const DWORD units = GetFullPathNameW(candidate.c_str(), MAX_PATH, full, &filePart);
    if (!units || units >= MAX_PATH || !filePart || !filePart[0]) return {};
    const WString parent(full, size_t(filePart - full));
    if (parent.size() != folderUnits || lstrcmpiW(parent.c_str(), folder) != 0) return {};
    return WString(full, units);
}

// The two 32-byte texts of the account file; the file is opened to be deleted when closed.
bool readAccountFile(const WCHAR* base, JobOwnerRequest& request) {
    const WString path = accountFilePath(base);
    if (path.empty()) return false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BYTE both[64] = {};
    DWORD got = 0;
    BOOL ok = ReadFile(file, both, sizeof both, &got, nullptr) && got == sizeof both;
    CloseHandle(file);
    if (ok) {
        std::memcpy(request.accountUser, both, 32);
        std::memcpy(request.accountCode, both + 32, 32);
    }
    wipe(both, sizeof both);
    return ok;
}

// The description's name of the setting's current option, up to its first carriage return.
WString optionName(const JobOwnerJob& job, WORD id) {
    if (!job.description) return WTEXT("");
    UINT64 value = numberOf(job, id);
    WCHAR* text = nullptr;
    if (Ddd_GetSettingText(job.description->main, job.description->secondary, id, &value, &text)) return WTEXT("");
    WString name = text;
    Mem_Free(text);
    return name.substr(0, name.find(WTEXT('\r')));
}

WString settingName(const JobOwnerJob& job, WORD id) {
    if (!job.description) return WTEXT("");
    WCHAR* text = nullptr;
    if (Ddd_GetSettingText(job.description->main, job.description->secondary, id, nullptr, &text)) return WTEXT("");
    WString name = text;
    Mem_Free(text);
    return name;
}

}  // namespace

DWORD JobOwner_AccountFolder(WCHAR* out, DWORD capacity) {
    WCHAR temp[MAX_PATH];
    const DWORD units = GetTempPathW(MAX_PATH, temp);
    if (!out || !units || units >= MAX_PATH) return 0;
    WString folder(temp, units);
    if (!isSeparator(folder.back())) folder.push_back(WCHAR('\\'));
    folder += WTEXT("JobOwner\\");
    if (folder.size() + 1 > capacity) return 0;
    std::memcpy(out, folder.c_str(), (folder.size() + 1) * sizeof(WCHAR));
    return DWORD(folder.size());
}

int AccountData_Encode(const JobOwnerRequest* request, void** data, DWORD* size) {
    if (data) *data = nullptr;
    if (size) *size = 0;
    return request ? 1 : 0;
}

void* JobOwner_Build(const JobOwnerJob* job, void* output) {
    if (!job || !output) return nullptr;
    JobOwnerRequest request{};
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(Printer_GetInfo(job->printer, 2));
    request.printerName = info ? info->pPrinterName : WTEXT("");
    request.portName = info ? info->pPortName : WTEXT("");
    const WString user = job->userName && job->userName[0] ? WString(job->userName) : logonName();
    request.userName = user.c_str();
    request.documentName = job->documentName ? job->documentName : WTEXT("");

    const WORD kind = WORD(numberOf(*job, kFidJobType));
    WString account;
    if (numberOf(*job, kFidAccountOn) == 1) {
        const WCHAR* text = textOf(*job, kFidAccountText);
        account = text ? text : WTEXT("");
    } else if (kind == kJobKindAccountFile) {
        readAccountFile(textOf(*job, kFidAccountFile), request);
    } else if (kind == kJobKindBox) {
        WCHAR separator[64] = {};
        if (job->resources) LoadStringW(job->resources, kStrBoxSeparator, separator, 64);
        const WCHAR* box = textOf(*job, kFidBoxName);
        account = settingName(*job, kFidBoxName) + separator + (box ? box : WTEXT(""));
    } else {
        account = optionName(*job, kFidOutputBin);
    }
    request.accountText = account.c_str();

    void* block = nullptr;
    DWORD size = 0;
    if (AccountData_Encode(&request, &block, &size) != 1 || !size) {
        Mem_Free(block);
        block = nullptr;
    }
    wipe(request.accountUser, sizeof request.accountUser);
    wipe(request.accountCode, sizeof request.accountCode);
    wipe(account.data(), account.size() * sizeof(WCHAR));
    Mem_Free(info);
    return block;
}
