// The address book binding: bookport is never linked. Each operation finds it through the
// driver's registry key, loads it, binds what it needs by name, works on a fresh container and
// lets everything go again, so no bookport state outlives one button press.
#include "fax_book.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bookport.h"
#include "ctl_event.h"
#include "ctl_file.h"
#include "ctl_walk.h"
#include "ddd_access.h"
#include "drv_platform.h"
#include "drvmem.h"
#include "fax_page.h"
#include "fax_recipients.h"
#include "module_paths.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_input.h"
#include "ui_session.h"
#include "ui_units.h"

namespace {

constexpr UINT kStrCaption = 265, kStrKey = 4661, kStrLibrary = 4660, kStrProgram = 4657, kStrUserKey = 4658, kStrUserValue = 4659,
               kStrHistoryKey = 4649, kStrLanguage = 5146, kStrAddedCaption = 5206;
constexpr UINT kMsgListFull = 5001, kMsgNumberTooLong = 5002, kMsgBookNotReadable = 5007, kMsgBookError = 5008,
               kMsgDuplicate = 5010, kMsgNotUsable = 5016, kMsgNoName = 5021, kMsgDeviceBook = 5193,
               kMsgPasscode = 5194, kMsgTooManyDialled = 5195, kMsgAddFailed = 5202, kMsgBookFull = 5203,
               kMsgAdded = 5204, kMsgNothingImported = 5205, kMsgAlreadyInBook = 5208, kMsgImportFailed = 4624,
               kMsgPathNotValid = 5041;
constexpr DWORD kLibraryUnits = 268, kDeviceNameUnits = 261, kStatusProbe = 0x800, kReadAll = 0x17;
constexpr DWORD kDeviceReady = 0x21000001;
constexpr size_t kBookFileBytes = 522;
constexpr int kRecipientsMost = 30, kHistoryMost = 10, kMyFaxNameMost = 32, kMyFaxNumberMost = 50;
// The book file's text: cut to this many ANSI bytes as it is typed, checked against the path's
// character classes (printable characters and the language's double-byte ones, without those
// that a path cannot hold) and its bytes as the combo box is left or the page checks its items.
constexpr int kBookFileTypedBytes = 260, kBookFileCheckedBytes = 514;
constexpr UINT kPathSingleBytes[] = {9226, 0}, kPathDoubleBytes[] = {9222, 0}, kPathForbiddenDoubleBytes[] = {9224, 0};
constexpr WORD kFaxMembersRoom = 200, kMyFaxMembersRoom = 30;
const char kHistoryName[] = "ADDRESSBOOK_FILENAME";

int message(HWND dialog, UINT textId, UINT style = MB_OK | MB_ICONWARNING) {
    return Res_MessageBox(dialog, int(kStrCaption), nullptr, style, int(textId), nullptr);
}

bool loadString(UINT id, WCHAR* text, int units) { return LoadStringW(ResModule_Get(), id, text, units) > 0; }

// The description's file name without its extension: the part of the driver's key after the
// key string's text.
bool descriptionName(HWND dialog, WString* name) {
    const SheetState* state = Dlg_GetSheetState(dialog);
    if (!state || !state->description) return false;
    DddHeaderRecord* header = nullptr;
    if (Ddd_ReadHeader(state->description->main, &header) || !header) return false;
    WString file = header->secondaryName;
    DddValue* value = &header->head;
    DddValue_Free(&value, 1);
    const size_t dot = file.rfind(WCHAR('.'));
    if (dot != WString::npos) file.resize(dot);
    *name = file;
    return !file.empty();
}

// A bound export, or null when the library does not have it.
template <class F> F bind(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The library of one operation and its container: deleted (when the export is there) and freed
// on every way out.
class BookSession {
public:
    explicit BookSession(HWND dialog) : module_(BookLib_Load(dialog)) {}
    ~BookSession() {
        if (data_ && destroy_) destroy_(data_);
        if (module_) FreeLibrary(module_);
    }
    BookSession(const BookSession&) = delete;
    BookSession& operator=(const BookSession&) = delete;
    HMODULE module() const { return module_; }
    template <class F> F get(const char* name) const { return module_ ? bind<F>(module_, name) : nullptr; }
    // The container, made on first use; null when the library cannot make one.
    HABIFDATA data() {
        if (!data_ && module_) {
            destroy_ = get<void(WINAPI*)(HABIFDATA)>("ABIFData_Delete");
            auto create = get<HABIFDATA(WINAPI*)()>("ABIFData_Create");
            data_ = create ? create() : nullptr;
        }
        return data_;
    }
    // The language of the resource module's texts, for bookport's windows and its device talk.
    void setLanguage() const {
        WCHAR text[5] = {};
        if (!loadString(kStrLanguage, text, 5)) return;
        auto initialize = get<DWORD(WINAPI*)(WORD)>("Abif_Initialize");
        if (initialize) (void)initialize(WORD(_wtoi(text)));
    }

private:
    HMODULE module_;
    HABIFDATA data_ = nullptr;
    void(WINAPI* destroy_)(HABIFDATA) = nullptr;
};

// The device calls fill an empty name in: each gets its own zeroed buffer.
struct DeviceName {
    WCHAR text[kDeviceNameUnits] = {};
};

// The device's answers as the device book dialog tells them: 0 when it may go on.
bool deviceAnswerPasses(HWND dialog, DWORD result) {
    if (result == ABIF_OK || result == kDeviceReady) return true;
    if (result == ABIF_E_CANCELLED) return false;
    (void)message(dialog, result == ABIF_E_PASSCODE ? kMsgPasscode : kMsgDeviceBook);
    return false;
}

template <class Rec> Rec* copyRecords(HABIFDATA data, DWORD(WINAPI* getAt)(HABIFDATA, LONG, Rec*), LONG count,
                                      DWORD* result) {
    auto* records = static_cast<Rec*>(Mem_Alloc(sizeof(Rec) * size_t(count)));
    if (!records) {
        *result = ABIF_E_MEMORY;
        return nullptr;
    }
    std::memset(records, 0, sizeof(Rec) * size_t(count));
    for (LONG k = 0; k < count; ++k) {
        *result = getAt(data, k, &records[k]);
        if (*result != ABIF_OK) {
            Mem_Free(records);
            return nullptr;
        }
    }
    *result = ABIF_OK;
    return records;
}

void putText(WCHAR* target, DWORD units, const WString& text) {
    const size_t n = std::min<size_t>(text.size(), units - 1);
    std::copy_n(text.begin(), n, target);
    target[n] = 0;
}

}  // namespace

int BookCache_Order(BookCache* cache) {
    if (!cache) return 0;
    Mem_Free(cache->order);
    cache->order = nullptr;
    const size_t n = size_t(cache->entryCount) + cache->groupCount;
    cache->order = static_cast<WORD*>(Mem_Alloc(sizeof(WORD) * std::max<size_t>(n, 1)));
    if (!cache->order) return 0;
    std::vector<std::pair<WString, WORD>> lines;
    for (WORD k = 0; k < cache->entryCount; ++k)
        lines.emplace_back(cache->device ? BookName(cache->faxEntries[k]) : BookName(cache->myFaxEntries[k]), k);
    for (WORD j = 0; j < cache->groupCount; ++j)
        lines.emplace_back(cache->device ? BookName(cache->faxGroups[j]) : BookName(cache->myFaxGroups[j]),
                           WORD(kBookGroupToken + j));
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
        return lstrcmpiW(a.first.c_str(), b.first.c_str()) < 0;
    });
    for (size_t k = 0; k < n; ++k) cache->order[k] = lines[k].second;
    return 1;
}

namespace {

bool buildOrder(BookCache* cache) { return BookCache_Order(cache) == 1; }

HKEY openHistoryKey(HWND dialog, bool create) {
    const SheetState* state = Dlg_GetSheetState(dialog);
    WCHAR suffix[MAX_PATH] = {};
    WCHAR* base = nullptr;
    if (!state || !state->description || !loadString(kStrHistoryKey, suffix, MAX_PATH) ||
        Ddd_GetRegistryPath(state->description->main, 1, &base) || !base)
        return nullptr;
    const WString path = WString(base) + suffix;
    Mem_Free(base);
    HKEY key = nullptr;
    const LSTATUS rc = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                &key, nullptr)
                              : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

WString historyName(int position) {
    char name[40];
    (void)wsprintfA(name, "%s%d", kHistoryName, position);
    WString out;
    for (const char* p = name; *p; ++p) out += WCHAR(*p);
    return out;
}

bool blank(const WString& text) {
    return std::all_of(text.begin(), text.end(), [](WCHAR c) { return c == WCHAR(' '); });
}

// The file a book file setting names: a path the user chose on the page carries a leading colon
// as its mark, which is no part of the path bookport opens.
LPCWSTR bookFileOf(LPCWSTR setting) {
    if (!setting) return WTEXT("");
    return setting[0] == WCHAR(':') ? setting + 1 : setting;
}

bool readBookFile(HWND dialog, WString* path) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    WCHAR field[kBookFileBytes / sizeof(WCHAR)] = {};
    if (!Dlg_GetDevmodePair(dialog, &devmode, &settings) ||
        !FaxSetting_ReadText(devmode, settings, kFidAccountFile, field, DWORD(std::size(field))))
        return false;
    *path = field;
    return true;
}

}  // namespace

WString BookText_Read(const void* record, size_t offset, size_t units) {
    const BYTE* at = static_cast<const BYTE*>(record) + offset;
    WString out;
    for (size_t k = 0; k < units; ++k) {
        WCHAR c = 0;
        std::memcpy(&c, at + k * sizeof c, sizeof c);
        if (!c) break;
        out += c;
    }
    return out;
}

void BookText_Write(void* record, size_t offset, size_t units, const WString& text) {
    BYTE* at = static_cast<BYTE*>(record) + offset;
    std::memset(at, 0, units * sizeof(WCHAR));
    if (units) std::memcpy(at, text.data(), std::min(text.size(), units - 1) * sizeof(WCHAR));
}

void BookCache_Free(BookCache* cache) {
    if (!cache) return;
    Mem_Free(cache->faxEntries);
    Mem_Free(cache->faxGroups);
    Mem_Free(cache->myFaxEntries);
    Mem_Free(cache->myFaxGroups);
    Mem_Free(cache->order);
    const bool device = cache->device;
    *cache = BookCache{};
    cache->device = device;
}

WORD BookCache_MemberCount(const BookCache* cache, WORD group) {
    if (!cache || group >= cache->groupCount) return 0;
    return cache->device ? std::min(cache->faxGroups[group].MemberCount, kFaxMembersRoom)
                         : std::min(cache->myFaxGroups[group].MemberCount, kMyFaxMembersRoom);
}

int DriverKey_ReadValue(HWND dialog, UINT keyId, UINT valueId, WCHAR* buffer, DWORD units) {
    if (!buffer || !units) return 0;
    buffer[0] = 0;
    WCHAR keyText[MAX_PATH] = {}, valueName[MAX_PATH] = {};
    WString name;
    if (!loadString(keyId, keyText, MAX_PATH) || !loadString(valueId, valueName, MAX_PATH) ||
        !descriptionName(dialog, &name))
        return 0;
    const WString path = WString(keyText) + name;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD type = 0, bytes = units * sizeof(WCHAR);
    const LSTATUS rc = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        buffer[0] = 0;
        return 0;
    }
    const DWORD count = bytes / sizeof(WCHAR);
    // A value that fills the buffer without its terminator does not fit.
    if (count >= units && buffer[units - 1]) {
        buffer[0] = 0;
        return 0;
    }
    buffer[std::min(count, units - 1)] = 0;
    return 1;
}

HMODULE BookLib_Load(HWND dialog) {
    WCHAR path[kLibraryUnits] = {};
    if (!DriverKey_ReadValue(dialog, kStrKey, kStrLibrary, path, kLibraryUnits) || !path[0]) return nullptr;
    return Isolation_LoadLibrary(path);
}

int BookLib_Probe(HWND dialog) {
    BookSession book(dialog);
    if (!book.module()) return 0;
    auto status = book.get<DWORD(WINAPI*)(LPWSTR, DWORD)>("AbifDevice_GetStatus");
    WCHAR language[5] = {};
    if (loadString(kStrLanguage, language, 5)) {
        auto initialize = book.get<DWORD(WINAPI*)(WORD)>("Abif_Initialize");
        if (!initialize) return 0;
        (void)initialize(WORD(_wtoi(language)));
    }
    DeviceName name;
    if (status) (void)status(name.text, kStatusProbe);
    return 1;
}

int DeviceBook_Read(HWND dialog, LPCWSTR passcode, BookCache* cache) {
    if (!cache) return 0;
    BookCache_Free(cache);
    cache->device = true;
    BookSession book(dialog);
    if (!book.module()) {
        (void)message(dialog, kMsgDeviceBook);
        return 0;
    }
    book.setLanguage();
    auto status = book.get<DWORD(WINAPI*)(LPWSTR, DWORD)>("AbifDevice_GetStatus");
    auto read = book.get<DWORD(WINAPI*)(LPWSTR, HABIFDATA, DWORD, LPCWSTR)>("AbifDevice_ReadData");
    if (!status || !read) {
        (void)message(dialog, kMsgDeviceBook);
        return 0;
    }
    {
        DeviceName name;
        if (!deviceAnswerPasses(dialog, status(name.text, 0))) return 0;
    }
    HABIFDATA data = book.data();
    if (!data) {
        (void)message(dialog, kMsgDeviceBook);
        return 0;
    }
    {
        DeviceName name;
        if (!deviceAnswerPasses(dialog, read(name.text, data, kReadAll, passcode ? passcode : WTEXT("")))) return 0;
    }
    auto entryCount = book.get<LONG(WINAPI*)(HABIFDATA)>("ABIFData_GetCount_Fax");
    const LONG entries = entryCount ? entryCount(data) : 0;
    if (entries <= 0) return buildOrder(cache) ? 1 : 0;
    auto entryAt = book.get<DWORD(WINAPI*)(HABIFDATA, LONG, CAbifFaxData*)>("ABIFData_GetAt_Fax");
    if (entries > kDeviceBookEntriesMost || !entryAt) {
        (void)message(dialog, kMsgDeviceBook);
        return 0;
    }
    DWORD result = ABIF_OK;
    cache->faxEntries = copyRecords(data, entryAt, entries, &result);
    if (!cache->faxEntries) {
        (void)deviceAnswerPasses(dialog, result == ABIF_OK ? ABIF_E_FAILED : result);
        return 0;
    }
    cache->entryCount = WORD(entries);
    auto groupCount = book.get<LONG(WINAPI*)(HABIFDATA)>("ABIFData_GetCount_FaxGroup");
    const LONG groups = groupCount ? groupCount(data) : 0;
    if (groups > 0) {
        auto groupAt = book.get<DWORD(WINAPI*)(HABIFDATA, LONG, CAbifFaxGroupData*)>("ABIFData_GetAt_FaxGroup");
        if (groups > kDeviceBookGroupsMost || !groupAt) {
            BookCache_Free(cache);
            (void)message(dialog, kMsgDeviceBook);
            return 0;
        }
        cache->faxGroups = copyRecords(data, groupAt, groups, &result);
        if (!cache->faxGroups) {
            BookCache_Free(cache);
            (void)deviceAnswerPasses(dialog, result == ABIF_OK ? ABIF_E_FAILED : result);
            return 0;
        }
        cache->groupCount = WORD(groups);
    }
    if (buildOrder(cache)) return 1;
    BookCache_Free(cache);
    (void)message(dialog, kMsgDeviceBook);
    return 0;
}

int PcFaxBook_Read(HWND dialog, LPCWSTR path, BookCache* cache) {
    if (!cache) return 0;
    BookCache_Free(cache);
    cache->device = false;
    BookSession book(dialog);
    HABIFDATA data = book.data();
    auto fileRead = book.get<DWORD(WINAPI*)(LPCWSTR, HABIFDATA, DWORD)>("AbifGADFile_Read");
    // bookport's own refusals (a missing read among them) tell the file apart from the driver's.
    bool bookportSaid = false;
    if (data) {
        const DWORD result = fileRead ? fileRead(bookFileOf(path), data, 0) : ABIF_E_FAILED;
        bookportSaid = result != ABIF_OK;
        if (result == ABIF_OK) {
            auto entryCount = book.get<LONG(WINAPI*)(HABIFDATA)>("ABIFData_GetCount_MyFax");
            auto groupCount = book.get<LONG(WINAPI*)(HABIFDATA)>("ABIFData_GetCount_MyFaxGroup");
            auto entryAt = book.get<DWORD(WINAPI*)(HABIFDATA, LONG, CAbifMyFaxData*)>("ABIFData_GetAt_MyFax");
            auto groupAt = book.get<DWORD(WINAPI*)(HABIFDATA, LONG, CAbifMyFaxGroupData*)>("ABIFData_GetAt_MyFaxGroup");
            const LONG entries = entryCount ? entryCount(data) : 0;
            if (entries <= 0) return buildOrder(cache) ? 1 : 0;
            const LONG groups = groupCount ? std::max<LONG>(groupCount(data), 0) : 0;
            DWORD copied = ABIF_OK;
            if (entries <= kPcFaxBookMost && groups <= kPcFaxBookMost && entryAt && (groups == 0 || groupAt)) {
                cache->myFaxEntries = copyRecords(data, entryAt, entries, &copied);
                if (cache->myFaxEntries) {
                    cache->entryCount = WORD(entries);
                    if (groups) cache->myFaxGroups = copyRecords(data, groupAt, groups, &copied);
                    if (!groups || cache->myFaxGroups) {
                        cache->groupCount = WORD(groups);
                        if (buildOrder(cache)) return 1;
                    }
                }
                bookportSaid = copied != ABIF_OK && copied != ABIF_E_MEMORY;
            }
        }
    }
    BookCache_Free(cache);
    (void)message(dialog, bookportSaid ? kMsgBookError : kMsgBookNotReadable);
    return 0;
}

int FaxRecipient_FromBookEntry(HWND dialog, FaxRecipient* recipient, const void* record, const UiList* recipients,
                               int mode, int* modeOut, bool deferDuplicates) {
    if (!recipient || !record || !modeOut) return 0;
    *modeOut = mode;
    std::memset(recipient, 0, sizeof *recipient);
    if (mode == kBookModePcFax) {
        const auto* r = static_cast<const CAbifMyFaxData*>(record);
        putText(recipient->number, kRecipientNumberUnits, BookNumber(*r));
        putText(FaxRecipient_Name(recipient), kRecipientNameUnits, BookName(*r));
        putText(FaxRecipient_SecondText(recipient), kRecipientLinesUnits,
                BookText_Read(r, BOOK_TEXT_FIELD(CAbifMyFaxData, Company)));
        recipient->item3Selector = r->CommMode;
    } else {
        const auto* r = static_cast<const CAbifFaxData*>(record);
        putText(recipient->number, kRecipientNumberUnits, BookNumber(*r));
        putText(FaxRecipient_Name(recipient), kRecipientNameUnits, BookName(*r));
        recipient->prefixSelector = 2;
    }
    int code = kFaxRecipientOk;
    if (FaxRecipient_Validate(dialog, recipients, recipient, &code)) return 1;
    switch (code) {
        case kFaxDuplicate: {
            if (deferDuplicates) {
                *modeOut = kBookOutDeferred;
                return 0;
            }
            WCHAR* text = nullptr;
            int answer = IDCANCEL;
            if (Res_FormatString(nullptr, &text, 0, kMsgDuplicate, recipient->number, FaxRecipient_Name(recipient))) {
                answer = Res_MessageBox(dialog, int(kStrCaption), nullptr, MB_OKCANCEL | MB_ICONINFORMATION,
                                        kResTextGiven, text);
                GlobalFree(text);
            }
            if (answer == IDOK) return 1;
            *modeOut = kBookOutSkipped;
            return 0;
        }
        case kFaxLineTooLong: {
            WCHAR* text = nullptr;
            if (Res_FormatString(nullptr, &text, 0, kMsgNotUsable, recipient->number, FaxRecipient_Name(recipient))) {
                (void)Res_MessageBox(dialog, int(kStrCaption), nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text);
                GlobalFree(text);
            }
            *modeOut = kBookOutNotUsable;
            return 0;
        }
        case kFaxListFull: (void)message(dialog, kMsgListFull); break;
        case kFaxTooManyDialled: (void)message(dialog, kMsgTooManyDialled); break;
        default: break;
    }
    *modeOut = kBookOutStop;
    return 0;
}

int PcFaxBook_AddSelected(HWND dialog, HWND list, const UiList* recipients) {
    WString path;
    const LRESULT selected = list ? SendMessageW(list, LB_GETSELCOUNT, 0, 0) : 0;
    if (!readBookFile(dialog, &path) || selected <= 0 || !recipients) {
        (void)message(dialog, kMsgAddFailed);
        return 0;
    }
    std::vector<int> lines(size_t(selected), 0);
    const LRESULT got = SendMessageW(list, LB_GETSELITEMS, WPARAM(selected), LPARAM(lines.data()));
    lines.resize(size_t(std::max<LRESULT>(got, 0)));
    std::vector<CAbifMyFaxData> records;
    bool missing = false;
    for (size_t k = 0; k < lines.size(); ++k) {
        const auto* r = static_cast<const FaxRecipient*>(UiList_At(const_cast<UiList*>(recipients), lines[k]));
        if (!r) {
            missing = true;
            break;
        }
        CAbifMyFaxData record{};
        const WString number(r->number, std::find(r->number, r->number + kRecipientNumberUnits, WCHAR(0)));
        const WCHAR* nameField = FaxRecipient_Name(r);
        const WString name(nameField, std::find(nameField, nameField + kRecipientNameUnits, WCHAR(0)));
        if (number.size() > size_t(kMyFaxNumberMost)) {
            (void)message(dialog, kMsgNumberTooLong);
            continue;
        }
        if (name.empty()) {
            (void)message(dialog, kMsgNoName);
            continue;
        }
        BookSetNumber(record, number);
        BookSetName(record, name.substr(0, kMyFaxNameMost));
        record.CommMode = BYTE(r->item3Selector == 1 ? 2 : r->item3Selector == 2 ? 1 : 0);
        record.UpdatedOn = int64_t(std::time(nullptr));
        record.Id = WORD(100 + k);
        records.push_back(record);
    }
    if (records.empty() || missing) {
        (void)message(dialog, kMsgAddFailed);
        return 0;
    }
    DWORD result = ABIF_E_FAILED;
    {
        BookSession book(dialog);
        HABIFDATA data = book.data();
        auto add = book.get<DWORD(WINAPI*)(HABIFDATA, LONG, const CAbifMyFaxData*)>("ABIFData_Add_MyFax");
        auto fileAdd = book.get<DWORD(WINAPI*)(LPCWSTR, HABIFDATA, DWORD)>("AbifGADFile_Add");
        if (data && add && fileAdd) {
            result = add(data, LONG(records.size()), records.data());
            if (result == ABIF_OK) result = fileAdd(bookFileOf(path.c_str()), data, 0);
        }
    }
    if (result == ABIF_OK) {
        (void)Res_MessageBox(dialog, int(kStrAddedCaption), nullptr, MB_OK, int(kMsgAdded), nullptr);
        return 1;
    }
    (void)message(dialog, result == ABIF_E_LIMIT ? kMsgBookFull : result == ABIF_E_DUPLICATE ? kMsgAlreadyInBook
                                                                                               : kMsgAddFailed);
    return 0;
}

int FaxRecipients_Import(HWND dialog, HWND list, UiList* recipients) {
    if (!recipients) return 0;
    const int n = int(UiList_Count(recipients));
    BookSession book(dialog);
    if (!book.module()) {
        (void)message(dialog, kMsgImportFailed);
        return 0;
    }
    book.setLanguage();
    const SheetState* state = Dlg_GetSheetState(dialog);
    auto help = book.get<DWORD(WINAPI*)(LPCWSTR)>("Abif_SetHelpFileName");
    if (help && state) (void)help(state->helpFile);
    HABIFDATA data = book.data();
    auto limitMyFax = book.get<DWORD(WINAPI*)(HABIFDATA, LONG)>("ABIFData_SetLimit_MyFax");
    auto limitFax = book.get<DWORD(WINAPI*)(HABIFDATA, LONG)>("ABIFData_SetLimit_Fax");
    auto import = book.get<DWORD(WINAPI*)(DWORD, LPCWSTR, DWORD, HABIFDATA, DWORD)>("Abif_Import");
    auto count = book.get<LONG(WINAPI*)(HABIFDATA)>("ABIFData_GetCount_Fax");
    auto at = book.get<DWORD(WINAPI*)(HABIFDATA, LONG, CAbifFaxData*)>("ABIFData_GetAt_Fax");
    if (!data || !import || !count || !at) {
        (void)message(dialog, kMsgImportFailed);
        return 0;
    }
    // The wizard's set 1 brings device fax entries: their limit is the room the list has left,
    // never below none (bookport takes a negative limit for no limit at all, and the list may
    // hold more than the device book's room).
    const LONG room = std::max(kRecipientsMost - n, 0);
    if (limitMyFax) (void)limitMyFax(data, room);
    if (limitFax) (void)limitFax(data, room);
    DWORD result = import(0, nullptr, 1, data, 0);
    const LONG m = std::max<LONG>(count(data), 0);
    if (n + m > kRecipientsMost) {
        (void)message(dialog, kMsgListFull);
        return 0;
    }
    for (LONG k = 0; k < m; ++k) {
        CAbifFaxData record{};
        if (at(data, k, &record) != ABIF_OK) break;
        FaxRecipient r{};
        int out = 0;
        if (FaxRecipient_FromBookEntry(dialog, &r, &record, recipients, kBookModeImported, &out, false)) {
            if (!FaxRecipients_Add(dialog, list, recipients, &r)) break;
        } else if (out != kBookOutSkipped) {
            break;
        }
    }
    if (result == ABIF_E_CANCELLED) return 0;
    if (result == ABIF_E_LIMIT) (void)message(dialog, kMsgListFull);
    else if (result != ABIF_OK) (void)message(dialog, kMsgImportFailed);
    else if (m == 0) (void)message(dialog, kMsgNothingImported);
    return result == ABIF_OK ? 1 : 0;
}

int PcFaxBookHistory_Save(HWND dialog, LPCWSTR current, const WString* lines, int count) {
    std::vector<WString> values;
    const WString choice = current ? current : WTEXT("");
    const bool listed = std::any_of(lines, lines + std::max(count, 0), [&](const WString& l) { return l == choice; });
    if (!listed && !blank(choice)) values.push_back(choice);
    for (int k = 0; k < count && int(values.size()) < kHistoryMost; ++k) values.push_back(lines[k]);
    HKEY key = openHistoryKey(dialog, true);
    if (!key) return 0;
    bool ok = true;
    for (size_t k = 0; k < values.size(); ++k) {
        const WString& v = values[k];
        ok = ok && RegSetValueExW(key, historyName(int(k) + 1).c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(v.c_str()),
                                  DWORD((v.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
    }
    for (int k = int(values.size()) + 1; k <= kHistoryMost; ++k)
        if (RegDeleteValueW(key, historyName(k).c_str()) != ERROR_SUCCESS) break;
    RegCloseKey(key);
    return ok ? 1 : 0;
}

int PcFaxBook_ProgramFile(HWND dialog, WString* file) {
    if (!file) return 0;
    file->clear();
    WCHAR path[MAX_PATH] = {}, valueName[MAX_PATH] = {};
    if (!DriverKey_ReadValue(dialog, kStrKey, kStrUserKey, path, MAX_PATH) ||
        !loadString(kStrUserValue, valueName, MAX_PATH))
        return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    WCHAR value[MAX_PATH] = {};
    DWORD type = 0, bytes = sizeof value - sizeof(WCHAR);
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS &&
        type == REG_SZ)
        *file = value;
    RegCloseKey(key);
    return 1;
}

int PcFaxBookCombo_Fill(HWND dialog, HWND combo) {
    if (!combo) return 0;
    (void)SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    WString program, current;
    const bool hasDefault = PcFaxBook_ProgramFile(dialog, &program) == 1;
    if (!readBookFile(dialog, &current)) return 0;
    auto add = [&](const WString& line) {
        if (!blank(line) && SendMessageW(combo, CB_GETCOUNT, 0, 0) < kHistoryMost)
            (void)SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(line.c_str()));
    };
    // A path the user chose on the page is marked with a colon: the program's file does not replace it.
    const bool chosen = !current.empty() && current[0] == WCHAR(':');
    if (hasDefault && program != current && !chosen) {
        add(program);
        add(current);
        DrvDevmode* devmode = nullptr;
        PrinterDataBlock* settings = nullptr;
        if (!Dlg_GetDevmodePair(dialog, &devmode, &settings) ||
            !FaxSetting_WriteText(devmode, settings, kFidAccountFile, program.c_str(),
                                  DWORD(kBookFileBytes / sizeof(WCHAR))))
            return 0;
    } else {
        add(current);
        if (hasDefault && program != current) add(program);
    }
    (void)SendMessageW(combo, CB_SETCURSEL, 0, 0);
    return 1;
}

int DriverKey_OpenProgram(HWND dialog) {
    WCHAR path[264] = {};
    if (!DriverKey_ReadValue(dialog, kStrKey, kStrProgram, path, 264) || !path[0]) return 0;
    const INT_PTR result = reinterpret_cast<INT_PTR>(ShellExecuteW(dialog, WTEXT("open"), path, nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32 ? 1 : 0;
}

int PcFaxBookCombo_SaveHistory(HWND dialog, HWND combo) {
    WString current;
    if (!combo || !readBookFile(dialog, &current)) return 0;
    std::vector<WString> lines;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT k = 0; k < count; ++k) {
        const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(k), 0);
        if (length < 0) continue;
        std::vector<WCHAR> text(size_t(length) + 1, 0);
        (void)SendMessageW(combo, CB_GETLBTEXT, WPARAM(k), LPARAM(text.data()));
        lines.emplace_back(text.data());
    }
    return PcFaxBookHistory_Save(dialog, current.c_str(), lines.data(), int(lines.size()));
}

int PcFaxBookCombo_MoveToTop(HWND combo, int line) {
    const LRESULT length = combo && line >= 0 ? SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(line), 0) : CB_ERR;
    if (length == CB_ERR) return 0;
    std::vector<WCHAR> text(size_t(length) + 1, 0);
    if (SendMessageW(combo, CB_GETLBTEXT, WPARAM(line), LPARAM(text.data())) == CB_ERR) return 0;
    if (line > 0) {
        (void)SendMessageW(combo, CB_DELETESTRING, WPARAM(line), 0);
        if (SendMessageW(combo, CB_INSERTSTRING, 0, LPARAM(text.data())) != 0) return 0;
    }
    return SendMessageW(combo, CB_SETCURSEL, 0, 0) == 0 ? 1 : 0;
}

namespace {

WString windowText(HWND window) {
    const int n = GetWindowTextLengthW(window);
    WString text(size_t(std::max(n, 0)) + 1, 0);
    const int got = GetWindowTextW(window, text.data(), n + 1);
    text.resize(size_t(std::max(got, 0)));
    return text;
}

bool bookFilePasses(const WString& text) {
    if (text.size() >= kBookFileBytes / sizeof(WCHAR)) return false;
    if (text.empty()) return true;  // no book file chosen: the book page says so when it opens
    return Str_AnsiLength(text.c_str()) <= kBookFileCheckedBytes &&
           Str_ValidateInput(text.c_str(), kPathSingleBytes, kPathDoubleBytes, nullptr, kPathForbiddenDoubleBytes,
                             kInputEmptyAccepted, 0);
}

// The combo box's text checked and, when it passes, made the book file; the setting is reported
// as changed either way, so the page shows what it holds. A refusal is told and keeps the focus
// in the combo box, or, for the page's own check, moves it quietly to the entry summary.
bool commitBookFile(CtlEvent* event, CtlItem* item, bool tell) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND combo = GetDlgItem(dialog, kFaxBookFile);
    const WString text = windowText(combo);
    const bool passes = bookFilePasses(text);
    if (passes) {
        DrvDevmode* devmode = nullptr;
        PrinterDataBlock* settings = nullptr;
        if (!CtlEvent_GetDevmodePair(event, &devmode, &settings) ||
            !FaxSetting_WriteText(devmode, settings, kFidAccountFile, text.c_str(),
                                  DWORD(kBookFileBytes / sizeof(WCHAR))))
            return false;
    } else if (tell) {
        (void)message(dialog, kMsgPathNotValid);
        (void)SetFocus(combo);
    } else {
        (void)SetFocus(GetDlgItem(dialog, kFaxEntrySummary));
    }
    static constexpr WORD kChanged[] = {kFidAccountFile, 0};
    if (auto* ids = static_cast<WORD*>(Mem_Alloc(sizeof kChanged))) {
        std::memcpy(ids, kChanged, sizeof kChanged);
        (void)CtlEvent_SetChange(event, 1, ids, item);
    }
    return passes;
}

// The combo box shows the book file again: its text, and the first line equal to it in any case
// chosen and moved to the top.
void showBookFile(HWND dialog) {
    HWND combo = GetDlgItem(dialog, kFaxBookFile);
    WString current;
    if (!readBookFile(dialog, &current)) return;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT k = 0; k < count; ++k) {
        const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(k), 0);
        if (length < 0) continue;
        std::vector<WCHAR> line(size_t(length) + 1, 0);
        (void)SendMessageW(combo, CB_GETLBTEXT, WPARAM(k), LPARAM(line.data()));
        if (lstrcmpiW(line.data(), current.c_str()) == 0) {
            (void)PcFaxBookCombo_MoveToTop(combo, int(k));
            break;
        }
    }
    // The setting's own text, whatever the case of the line chosen.
    (void)SetWindowTextW(combo, current.c_str());
}

// What is typed is kept to the bytes the book file's setting takes, a double-byte character whole.
void cutTyped(HWND combo) {
    WString text = windowText(combo);
    if (Str_AnsiLength(text.c_str()) <= kBookFileTypedBytes) return;
    if (!Str_TruncateAnsi(kBookFileTypedBytes, text.data())) return;
    text.resize(std::char_traits<WCHAR>::length(text.c_str()));
    (void)SetWindowTextW(combo, text.c_str());
    (void)SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(text.size(), text.size()));
}

}  // namespace

int PcFaxBookCombo_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM, CtlItem* item, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item) return 0;
    HWND combo = GetDlgItem(dialog, kFaxBookFile);
    switch (message) {
        case WM_COMMAND:
            switch (HIWORD(wParam)) {
                case CBN_SELCHANGE: {
                    const LRESULT line = SendMessageW(combo, CB_GETCURSEL, 0, 0);
                    if (line >= 0 && PcFaxBookCombo_MoveToTop(combo, int(line))) (void)commitBookFile(event, item, true);
                    return 0;
                }
                case CBN_EDITCHANGE: cutTyped(combo); return 0;
                case CBN_KILLFOCUS: (void)commitBookFile(event, item, true); return 0;
                default: return 0;
            }
        case kMsgRefresh: showBookFile(dialog); return 0;
        case kMsgValidate: return commitBookFile(event, item, false) ? 0 : 1;
        default: return 0;
    }
}

int BookProgramButton_Handler(CtlEvent* event, UINT msg, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = event && event->kindHandler ? event->kindHandler(event, msg, wParam, lParam, item, extra) : 0;
    HWND dialog = CtlEvent_GetDialog(event);
    if (dialog && msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && !DriverKey_OpenProgram(dialog))
        (void)message(dialog, kMsgImportFailed);
    return result;
}

namespace {

constexpr INT32 kNoText = -3, kStrBookFileTitle = 4523, kStrBookFileFilter = 4524;

constexpr FileDialogDesc bookFileDialog() {
    FileDialogDesc d{};
    d.filterTextId = kStrBookFileFilter;
    d.filterPatternId = kNoText;
    d.filterIndex = 1;
    d.nameLimit = kFileNameChars - 1;
    d.directoryLimit = kFileNameChars - 1;
    d.pathLimit = kFileNameChars - 1;
    d.lengthMessageId = kNoText;
    d.proposedSetting = kFidAccountFile;
    d.directoryStringId = kNoText;
    d.titleId = kStrBookFileTitle;
    d.defaultExtensionId = kNoText;
    d.flags = kFileFlagsDefault;
    d.pathAndNameSetting = kFidAccountFile;
    return d;
}

const FileDialogDesc kBookFileDialog = bookFileDialog();

bool writeBookFile(HWND dialog, const WString& path) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    return Dlg_GetDevmodePair(dialog, &devmode, &settings) &&
           FaxSetting_WriteText(devmode, settings, kFidAccountFile, path.c_str(),
                                DWORD(kBookFileBytes / sizeof(WCHAR)));
}

}  // namespace

const ButtonAction kPcFaxBookBrowseAction{kActionOpenFile, &kBookFileDialog};

int PcFaxBookBrowse_Handler(CtlEvent* event, UINT msg, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    const bool pressed = dialog && msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED;
    // The dialog is offered the path itself: the mark of a file chosen on the page goes meanwhile.
    WString before;
    const bool marked = pressed && readBookFile(dialog, &before) && !before.empty() && before[0] == WCHAR(':') &&
                        writeBookFile(dialog, before.substr(1));
    const int result = event && event->kindHandler ? event->kindHandler(event, msg, wParam, lParam, item, extra) : 0;
    if (!pressed) return result;
    if (marked && event->status != 1) (void)writeBookFile(dialog, before);
    WString file;
    const SheetState* state = Dlg_GetSheetState(dialog);
    if (state && state->faxPage && state->faxPage->bookAvailable && readBookFile(dialog, &file) && !blank(file)) {
        (void)EnableWindow(GetDlgItem(dialog, kFaxBook), TRUE);
        if (SendDlgItemMessageW(dialog, kFaxList, LB_GETSELCOUNT, 0, 0) > 0)
            (void)EnableWindow(GetDlgItem(dialog, kFaxToBook), TRUE);
    }
    return result;
}
