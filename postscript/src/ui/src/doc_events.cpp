// The document events of the printer's device contexts, as the PostScript driver passes them on:
// a state per printer handle keeps the DC's device mode, the job start checks ask about stored
// jobs the device cannot hold and take the user's details from the account tool, and the job
// information goes to psrender by its private escape once the job exists and after each reset.
#include "ps_docevents.h"

#include <objbase.h>
#include <winddiui.h>
#include <winspool.h>
#include <winuser.h>

#include <cstddef>
#include <cstdio>
#include <charconv>
#include <cstring>

#include "ps_account_dialogs.h"
#include "ps_core.h"
#include "ps_devmode.h"
#include "ps_jobinfo.h"
#include "ps_memory.h"
#include "ps_option_config.h"
#include "ps_pdvalue.h"
#include "ps_treepage.h"
#include "ps_uicntrl.h"

// The account tool's methods after IUnknown's, in their order. Outside the private namespace:
// its implementation is the tool's, which the compiler of this file never sees.
struct IJobAccount : IUnknown {
    STDMETHOD(SetLanguage)(DWORD language) = 0;
    STDMETHOD(Reserved2)() = 0;
    STDMETHOD(SetField)(const char* name, const char* rules) = 0;
    STDMETHOD(RunDialog)(HWND owner, const char* field, char* answer, DWORD chars) = 0;
};

namespace {

constexpr char kPsSource[] = "doc_events.cpp";

// The texts of the resource module the job start checks show.
constexpr UINT kStrNoUserAsk = 23131, kStrNoUserRefused = 23150;
constexpr UINT kStrNoStorageAsk = 23117, kStrNoStorageRefused = 23149;
constexpr UINT kStrLanguage = 24000;

constexpr DWORD kWanted[kDocEventsWanted] = {DOCUMENTEVENT_CREATEDCPRE,  DOCUMENTEVENT_CREATEDCPOST,
                                             DOCUMENTEVENT_STARTDOCPRE,  DOCUMENTEVENT_STARTDOCPOST,
                                             DOCUMENTEVENT_RESETDCPRE,   DOCUMENTEVENT_RESETDCPOST,
                                             DOCUMENTEVENT_DELETEDC};

// The account tool's class and interface, and its answer's room in characters.
constexpr CLSID kAccountToolClass = {0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
constexpr IID kAccountToolInterface = {0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};
constexpr DWORD kAnswerChars = 1024;
// The record flag that says the record came from the tool.
constexpr DWORD kAccountFromTool = 0x80000000;

// The account dialog's limits for the three fields the tool is asked about.
constexpr SHORT kFieldUserId = 10206, kFieldPassword = 10208, kFieldAccountId = 10210;

struct JobEventState {
    HANDLE printer;
    DWORD devmodeBytes;
    BYTE* devmode;
    OemPrivateDevmode* priv;
    JobInfoBlock* info;
    BYTE sent;
    PrinterDataValue* values;
    JobEventState* next;
    OptionConfigFile* presets;
    PrinterDataValue* readerValues;
    BYTE toolUsed;
    AccountToolAnswer answer;
    HMODULE self;
};

// The list's lock lives as long as the module: a lock made with the first state and dropped
// with the last could be made twice by two first DCs at once. No DC holds a state when the
// module goes (each state keeps the module loaded).
struct StateList {
    CRITICAL_SECTION lock;
    JobEventState* first = nullptr;
    DWORD count = 0;
    StateList() { InitializeCriticalSection(&lock); }
    ~StateList() { DeleteCriticalSection(&lock); }
};
StateList& states() {
    static StateList list;
    return list;
}

struct Locked {
    Locked() { EnterCriticalSection(&states().lock); }
    ~Locked() { LeaveCriticalSection(&states().lock); }
};

JobEventState* newestOf(HANDLE printer) {
    Locked held;
    for (JobEventState* s = states().first; s; s = s->next)
        if (s->printer == printer) return s;
    return nullptr;
}

void destroy(JobEventState* s) {
    if (s->devmode) MemFree(s->devmode);
    PsDelete(s->values);
    PsDelete(s->readerValues);
    PsDelete(s->presets);
    PsDelete(s->info);
    SecureZeroMemory(&s->answer, sizeof s->answer);
    const HMODULE self = s->self;
    MemFree(s);
    if (self) FreeLibrary(self);
}

// A device mode kept whole (public part and driver extra); none, or one without extra bytes,
// leaves the copy as it was.
BOOL copyDevmode(JobEventState* s, const DEVMODEW* dm) {
    if (!dm || !dm->dmDriverExtra || dm->dmSize < sizeof(WORD) * 2) return TRUE;
    const DWORD bytes = DWORD(dm->dmSize) + dm->dmDriverExtra;
    if (bytes > s->devmodeBytes) {
        void* grown = nullptr;
        if (!MemAlloc(nullptr, &grown, bytes)) return FALSE;
        if (s->devmode) MemFree(s->devmode);
        s->devmode = static_cast<BYTE*>(grown);
        s->devmodeBytes = bytes;
    }
    std::memcpy(s->devmode, dm, bytes);
    s->priv = FindPrivateDevmode(reinterpret_cast<DEVMODEW*>(s->devmode));
    return TRUE;
}

const DEVMODEW* pointedDevmode(ULONG size, PVOID in) {
    return in && size >= sizeof(DEVMODEW*) ? *static_cast<DEVMODEW* const*>(in) : nullptr;
}

// The question of a stored job the device cannot take. With "$JobType" preset the user cannot
// change it: the refusal only. Otherwise a yes (or any answer but no) prints the job as Normal.
bool ask(JobEventState* s, DmValue& settings, HWND owner, UINT question, UINT refusal) {
    if (s->presets && s->presets->Find("$JobType")) {
        (void)UiMessageBox(owner, MAKEINTRESOURCEW(refusal), MB_ICONWARNING);
        return false;
    }
    if (UiMessageBox(owner, MAKEINTRESOURCEW(question), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDNO) return false;
    (void)settings.Set("$JobType", kDmOption, "Normal");
    return true;
}

bool storedJobCheck(JobEventState* s, HWND owner) {
    DmValue settings(s->priv, s->readerValues, s->presets);
    char type[32] = {};
    if (!s->priv || !settings.Get("$JobType", kDmOption, type, sizeof type, FALSE) || std::strcmp(type, "Normal") == 0)
        return true;
    if (std::strcmp(type, "Secure") == 0 || std::strcmp(type, "Proof") == 0) {
        WCHAR user[130] = {};
        if (!s->values->GetText(WTEXT("OEMSecurePrintUserName"), user, sizeof user, kPdUser) || !user[0]) {
            if (!ask(s, settings, owner, kStrNoUserAsk, kStrNoUserRefused)) return false;
            // Now Normal: the storage device no longer matters.
            return true;
        }
    }
    if (!IsOptionInstalled(s->printer, s->priv) && !ask(s, settings, owner, kStrNoStorageAsk, kStrNoStorageRefused))
        return false;
    return true;
}

DWORD languageNumber() {
    WCHAR text[16] = {};
    const HMODULE resources = GetModelModule();
    if (!resources || LoadStringW(resources, kStrLanguage, text, 16) <= 0) return 0;
    DWORD n = 0;
    for (const WCHAR* c = text; *c >= '0' && *c <= '9' && n < 100000; ++c) n = n * 10 + DWORD(*c - '0');
    return n;
}

// The tool asked for the user's details: -1 when a rule or the prompt fails, 1 otherwise; 0
// when the tool is not to be or cannot be used.
int runAccountTool(JobEventState* s, HWND owner) {
    if (!s->values->HasCapability(kCapAccountTool) || !s->values->IsFunctionEnabled(kEnableAccountTool, 1, kPdPrinter))
        return 0;
    const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(entered)) return 0;
    IJobAccount* tool = nullptr;
    int result = 0;
    if (SUCCEEDED(CoCreateInstance(kAccountToolClass, nullptr, CLSCTX_INPROC_SERVER, kAccountToolInterface,
                                   reinterpret_cast<void**>(&tool))) &&
        tool) {
        s->toolUsed = 1;
        result = -1;
        FieldLimitRow rows[] = {{kFieldUserId, 0, 0x0004000F, {}, 1, 32, {}},
                                {kFieldPassword, 0, 0x00000003, {}, 4, 12, {}},
                                {kFieldAccountId, 0, 0x00040003, {}, 0, 32, {}},
                                {0, 0, 0, {}, 0, 0, {}}};
        ApplyModelFieldLimits(s->priv ? GetDevmodePrinterType(s->priv) : 0, rows);
        static const char* const kNames[] = {"UserID", "Password", "AccountID"};
        (void)tool->SetLanguage(languageNumber());
        bool described = true;
        for (int i = 0; i < 3 && described; ++i) {
            char rules[128] = {};
            described = BuildAccountFieldRules(rows[i], rules, sizeof rules) && tool->SetField(kNames[i], rules) == S_OK;
        }
        if (described) {
            char* answer = nullptr;
            if (MemAllocZero(reinterpret_cast<void**>(&answer), kAnswerChars + 2)) {
                if (tool->RunDialog(owner, "UserID\0", answer, kAnswerChars) == S_OK) {
                    AccountToolAnswer got{};
                    (void)ParseAccountToolAnswer(answer, kAnswerChars, &got);
                    // Kept as the account record stores passcodes, so the state never holds a
                    // readable one where the printer codes them.
                    if (got.password[0] && s->values->HasCapability(kCapCodedPasscodes)) {
                        WCHAR coded[17] = {};
                        if (EncodeStoredText(got.password, coded, 17)) std::memcpy(got.password, coded, sizeof coded);
                        else got.password[0] = 0;
                        SecureZeroMemory(coded, sizeof coded);
                    }
                    s->answer = got;
                    SecureZeroMemory(&got, sizeof got);
                    result = 1;
                }
                SecureZeroMemory(answer, kAnswerChars + 2);
                MemFree(answer);
            }
        } else {
            PS_LOG(kPsLogWarn, "the account tool could not be told a field.\n");
        }
        tool->Release();
    }
    CoUninitialize();
    return result;
}

// The prompt for the user's account details when the printer asks each user for them: OK keeps
// what was entered as the user's own, Cancel refuses the job.
int promptForAccount(JobEventState* s, HWND owner) {
    JobAccountDialogData* record = nullptr;
    if (!MemAllocZero(reinterpret_cast<void**>(&record), sizeof *record)) return DOCUMENTEVENT_FAILURE;
    record->values = s->values;
    record->resources = GetModelModule();
    (void)GetHelpFilePath(record->helpFile, 260);
    DWORD mode = 0;
    if (!s->values->GetDword(WTEXT("OEMJobAccountMode"), &mode, kPdPrinter)) mode = 0;
    (void)LoadAccountInfo(s->values, mode ? kPdUser : kPdPrinter, kDetailedUserSettings, record);
    (void)LoadAccountInfo(s->values, kPdUser, kEnterUserDetails, record);
    int answer = DOCUMENTEVENT_SUCCESS;
    if (record->promptMode) {
        record->limits = MakeAccountFieldLimits(GetDevmodePrinterType(s->priv));
        if (!record->limits || !RunEnterUserDetails(owner, record->resources, record))
            answer = DOCUMENTEVENT_FAILURE;
        else if (!StoreAccountInfo(s->values, kPdUser, kEnterUserDetails, record))
            PS_LOG(kPsLogWarn, "the entered user details could not be kept.\n");
        MemFree(record->limits);
    }
    SecureZeroMemory(record, sizeof *record);
    MemFree(record);
    return answer;
}

int startDocPre(JobEventState* s) {
    const HWND owner = GetActiveWindow();
    if (!storedJobCheck(s, owner)) return DOCUMENTEVENT_FAILURE;
    if (!s->values->GetJobAccountStatus(kPdPrinter)) return DOCUMENTEVENT_SUCCESS;
    const int tool = runAccountTool(s, owner);
    if (tool < 0) return DOCUMENTEVENT_FAILURE;
    if (s->toolUsed || !s->priv || !s->values->HasCapability(kCapJobAccounting)) return DOCUMENTEVENT_SUCCESS;
    return promptForAccount(s, owner);
}

void sendJobInfo(JobEventState* s, HDC hdc) {
    const DWORD size = s->info->GetSerialisedSize();
    BYTE* data = nullptr;
    if (!MemAllocZero(reinterpret_cast<void**>(&data), size + 4)) return;
    std::memcpy(data, &kJobInfoTag, 4);
    if (s->info->Serialise(data + 4, size))
        (void)ExtEscape(hdc, int(kJobInfoEscape), int(size + 4), reinterpret_cast<LPCSTR>(data), 0, nullptr);
    // The block carries the owner's and the secure job's passcodes.
    SecureZeroMemory(data, size + 4);
    MemFree(data);
}

int startDocPost(JobEventState* s, HDC hdc, ULONG inSize, PVOID in) {
    DWORD job = 0;
    if (in && inSize >= sizeof(DWORD)) std::memcpy(&job, in, sizeof job);
    JobInfoBlock* info = s->info;
    (void)info->FillFromPrinterAndJob(s->printer, job);
    (void)info->FillFromPrinterValues(s->values, kPdUser);
    if (s->devmode) (void)info->FillJobControlItems(s->values, reinterpret_cast<DEVMODEW*>(s->devmode));
    if (s->toolUsed) {
        JobAccountInfo record;
        DefaultJobAccountInfo(&record);
        record.flags = kAccountFromTool;
        std::memcpy(record.userId, s->answer.userId, sizeof record.userId);
        std::memcpy(record.accountId, s->answer.accountId, sizeof record.accountId);
        std::memcpy(record.password, s->answer.password, sizeof record.password);
        (void)info->SetRecord(kJobInfoAccount, &record, sizeof record);
        SecureZeroMemory(&record, sizeof record);
    }
    sendJobInfo(s, hdc);
    s->sent = 1;
    return DOCUMENTEVENT_SUCCESS;
}

int createState(HANDLE printer, ULONG inSize, PVOID in) {
    const auto* pre = in && inSize >= sizeof(DOCEVENT_CREATEDCPRE) ? static_cast<const DOCEVENT_CREATEDCPRE*>(in) : nullptr;
    if (pre && pre->bIC) return DOCUMENTEVENT_SUCCESS;
    JobEventState* s = nullptr;
    if (!MemAllocZero(reinterpret_cast<void**>(&s), sizeof *s)) return DOCUMENTEVENT_FAILURE;
    s->printer = printer;
    s->info = PsNew<JobInfoBlock>();
    s->values = PsNew<PrinterDataValue>(printer);
    s->readerValues = PsNew<PrinterDataValue>(printer);
    s->presets = PsNew<OptionConfigFile>(printer);
    if (!s->info || !s->info->Block() || !s->values || !s->readerValues || !s->presets ||
        !copyDevmode(s, pre ? pre->pdm : nullptr)) {
        destroy(s);
        return DOCUMENTEVENT_FAILURE;
    }
    // The module stays loaded while a DC holds a state of it.
    if (const WCHAR* name = GetModuleFileNameOfCore()) s->self = LoadLibraryW(name);
    Locked held;
    s->next = states().first;
    states().first = s;
    ++states().count;
    return DOCUMENTEVENT_SUCCESS;
}

int deleteState(JobEventState* s) {
    {
        Locked held;
        for (JobEventState** at = &states().first; *at; at = &(*at)->next)
            if (*at == s) {
                *at = s->next;
                --states().count;
                break;
            }
    }
    destroy(s);
    return DOCUMENTEVENT_SUCCESS;
}

int queryFilter(ULONG outSize, PVOID out) {
    auto* filter = static_cast<DOCEVENT_FILTER*>(out);
    if (!filter || outSize < offsetof(DOCEVENT_FILTER, aDocEventCall)) return DOCUMENTEVENT_FAILURE;
    // The room is the smaller of what the filter says and what its buffer holds.
    UINT room = filter->cElementsAllocated;
    const ULONG fits = (outSize - ULONG(offsetof(DOCEVENT_FILTER, aDocEventCall))) / sizeof(DWORD);
    if (room > fits) room = UINT(fits);
    UINT written = 0;
    for (DWORD event : kWanted)
        if (written < room) filter->aDocEventCall[written++] = event;
    filter->cElementsReturned = written;
    filter->cElementsNeeded = kDocEventsWanted;
    return DOCUMENTEVENT_SUCCESS;
}

}  // namespace

int HandleDocumentEvent(HANDLE printer, HDC hdc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
    if (event == DOCUMENTEVENT_QUERYFILTER) return queryFilter(outSize, out);
    if (event == DOCUMENTEVENT_CREATEDCPRE) return createState(printer, inSize, in);
    const bool known = event == DOCUMENTEVENT_CREATEDCPOST || event == DOCUMENTEVENT_RESETDCPRE ||
                       event == DOCUMENTEVENT_RESETDCPOST || event == DOCUMENTEVENT_STARTDOCPRE ||
                       event == DOCUMENTEVENT_STARTDOCPOST || event == DOCUMENTEVENT_DELETEDC;
    if (!known) return DOCUMENTEVENT_UNSUPPORTED;
    JobEventState* s = newestOf(printer);
    if (!s) return DOCUMENTEVENT_SUCCESS;
    switch (event) {
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPRE:
        if (!in) return DOCUMENTEVENT_FAILURE;
        return copyDevmode(s, pointedDevmode(inSize, in)) ? DOCUMENTEVENT_SUCCESS : DOCUMENTEVENT_FAILURE;
    case DOCUMENTEVENT_RESETDCPOST:
        (void)copyDevmode(s, pointedDevmode(inSize, in));
        if (s->sent) {
            if (s->devmode) (void)s->info->FillJobControlItems(s->values, reinterpret_cast<DEVMODEW*>(s->devmode));
            sendJobInfo(s, hdc);
        }
        return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTDOCPRE: return startDocPre(s);
    case DOCUMENTEVENT_STARTDOCPOST: return startDocPost(s, hdc, inSize, in);
    default: return deleteState(s);
    }
}

BOOL ParseAccountToolAnswer(const char* text, DWORD chars, AccountToolAnswer* out) {
    if (!out) return FALSE;
    std::memset(out, 0, sizeof *out);
    if (!text) return FALSE;
    BOOL any = FALSE;
    DWORD at = 0;
    while (at < chars && text[at]) {
        DWORD end = at;
        while (end < chars && text[end]) ++end;
        // A text the room ends before its terminator may have been cut: it is not taken.
        if (end == chars) break;
        DWORD equals = at;
        while (equals < end && text[equals] != '=') ++equals;
        if (equals < end) {
            const char* key = text + at;
            const DWORD keyLength = equals - at, valueLength = end - equals - 1;
            WCHAR* field = nullptr;
            DWORD room = 0;
            if (keyLength == 6 && std::memcmp(key, "UserID", 6) == 0) field = out->userId, room = 32;
            else if (keyLength == 9 && std::memcmp(key, "AccountID", 9) == 0) field = out->accountId, room = 32;
            else if (keyLength == 8 && std::memcmp(key, "Password", 8) == 0) field = out->password, room = 16;
            if (field) {
                // A value too long for the device's field is dropped, never cut into another one.
                field[0] = 0;
                char value[2 * 32 + 2] = {};
                if (valueLength < sizeof value) {
                    std::memcpy(value, text + equals + 1, valueLength);
                    WCHAR wide[sizeof value] = {};
                    const int n = valueLength ? AnsiToWide(wide, value, int(sizeof value), CP_ACP) : 0;
                    DWORD length = 0;
                    while (length < sizeof value && wide[length]) ++length;
                    if (n >= 0 && length <= room) {
                        std::memcpy(field, wide, length * sizeof(WCHAR));
                        field[length] = 0;
                        any = TRUE;
                    }
                    SecureZeroMemory(value, sizeof value);
                    SecureZeroMemory(wide, sizeof wide);
                }
            }
        }
        at = end + 1;
    }
    return any;
}

BOOL BuildAccountFieldRules(const FieldLimitRow& row, char* out, DWORD bytes) {
    if (!out || !bytes) return FALSE;
    const char* range = nullptr;
    if (row.flags & 0x0F) range = "CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc";
    else if (row.flags & (0x10 | 0x20 | 0x80 | 0x100)) range = "CodeRange=0xa0-0xff";
    else if (row.flags & 0x200) range = "CodeRange=0x20-0x7e";
    if (!range) return FALSE;
    // "ValidLength=<minimum>-<maximum>", the numbers in decimal.
    char length[40] = "ValidLength=";
    char* end = length + std::strlen(length);
    end = std::to_chars(end, length + sizeof length - 1, unsigned(row.minimum)).ptr;
    *end++ = '-';
    end = std::to_chars(end, length + sizeof length - 1, unsigned(row.maximum)).ptr;
    *end = 0;
    const int n = int(end - length);
    const char* nulls = (row.flags & 0x80000) ? "NullValid=False" : "NullValid=True";
    const size_t need = std::strlen(range) + 1 + size_t(n) + 1 + std::strlen(nulls) + 1 + 1;
    if (n <= 0 || need > bytes) return FALSE;
    char* p = out;
    for (const char* t : {range, static_cast<const char*>(length), nulls}) {
        const size_t l = std::strlen(t);
        std::memcpy(p, t, l + 1);
        p += l + 1;
    }
    *p = 0;
    return TRUE;
}
