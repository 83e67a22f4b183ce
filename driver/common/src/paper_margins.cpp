#include "paper_margins.h"

#include <cstring>

#include "drvmem.h"
#include "printer_store.h"
#include "user_keys.h"
#include "wtext.h"

namespace {

constexpr WCHAR kUserSubkey[] = WTEXT("Paper Margin");
constexpr DWORD kUserValueBytes = 20;

BYTE* entryAt(const MarginTable* t, DWORD i) { return t->entries + size_t(i) * kMarginEntryBytes; }

WORD entryPaper(const BYTE* e) {
    WORD p;
    std::memcpy(&p, e, 2);
    return p;
}

void valueName(WORD paper, WCHAR* out) {
    // "%u" of the paper number, without the C runtime's wide formatting.
    WCHAR digits[8];
    int n = 0;
    DWORD v = paper;
    do {
        digits[n++] = WCHAR(WTEXT('0') + v % 10);
        v /= 10;
    } while (v);
    for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    out[n] = 0;
}

WString seedPath(DddHandle* handle, LPCWSTR machinePath) {
    WString path;
    if (machinePath) {
        path = machinePath;
        if (!path.empty() && path.back() != WTEXT('\\')) path += WTEXT("\\");
        path += kUserSubkey;
    } else if (!Ddd_MachinePath(handle, kUserSubkey, &path)) {
        path.clear();
    }
    return path;
}

}  // namespace

MarginTable* PaperMargin_Load(HANDLE printer) {
    auto* table = static_cast<MarginTable*>(Mem_Alloc(sizeof(MarginTable)));
    if (!table) return nullptr;
    DWORD size = 0;
    if (!PrinterData_GetSized(printer, kSizedPaperMargins, nullptr, &size) || size < kMarginEntryBytes) return table;
    auto* entries = static_cast<BYTE*>(Mem_Alloc(size));
    if (!entries) {
        Mem_Free(table);
        return nullptr;
    }
    if (!PrinterData_GetSized(printer, kSizedPaperMargins, entries, &size)) {
        Mem_Free(entries);
        return table;  // unreadable: as if there were none
    }
    table->entries = entries;
    table->count = size / kMarginEntryBytes;
    table->bytes = table->count * kMarginEntryBytes;
    return table;
}

int PaperMargin_Save(HANDLE printer, const MarginTable* table) {
    if (!table || !table->entries || !table->count) return kMarginBadArgument;
    return PrinterData_WriteSized(printer, table->entries, table->count * kMarginEntryBytes, kSizedPaperMargins)
               ? kMarginOk
               : kMarginWriteFailed;
}

int PaperMargin_Free(MarginTable* table) {
    if (!table) return kMarginFailed;
    Mem_Free(table->entries);
    Mem_Free(table);
    return kMarginOk;
}

int PaperMargin_Find(HANDLE, const MarginTable* table, WORD paper, PaperMargin* stored) {
    if (!table || !stored) return kMarginFailed;
    for (DWORD i = 0; i < table->count; ++i)
        if (entryPaper(entryAt(table, i)) == paper) {
            std::memcpy(stored, entryAt(table, i) + 4, sizeof *stored);
            return kMarginOk;
        }
    return kMarginFailed;
}

int PaperMargin_SetEntry(HANDLE, MarginTable* table, WORD paper, const PaperMargin* stored) {
    if (!table || !stored) return kMarginFailed;
    for (DWORD i = 0; i < table->count; ++i)
        if (entryPaper(entryAt(table, i)) == paper) {
            std::memcpy(entryAt(table, i) + 4, stored, sizeof *stored);
            return kMarginOk;
        }
    auto* grown = static_cast<BYTE*>(Mem_Alloc(size_t(table->count + 1) * kMarginEntryBytes));
    if (!grown) return kMarginFailed;
    if (table->entries) std::memcpy(grown, table->entries, size_t(table->count) * kMarginEntryBytes);
    BYTE* e = grown + size_t(table->count) * kMarginEntryBytes;
    std::memcpy(e, &paper, 2);
    std::memcpy(e + 4, stored, sizeof *stored);
    Mem_Free(table->entries);
    table->entries = grown;
    ++table->count;
    table->bytes = table->count * kMarginEntryBytes;
    return kMarginOk;
}

int PaperMargin_Default(PaperMargin* stored) {
    if (!stored) return kMarginFailed;
    for (LONG& v : stored->v) v = kMarginDefault;
    return kMarginOk;
}

int PaperMargin_Convert(int direction, int kind, PaperMargin* stored, PaperMargin* external) {
    if (!stored || !external) return kMarginFailed;
    // Stored position of each external value, per kind.
    static constexpr int kOrder[2][4] = {{0, 1, 3, 2}, {2, 3, 0, 1}};
    if ((kind != 1 && kind != 2) || (direction != kMarginToStored && direction != kMarginToExternal))
        return kMarginBadArgument;
    const int* order = kOrder[kind - 1];
    PaperMargin out{};
    for (int i = 0; i < 4; ++i) {
        if (direction == kMarginToStored) out.v[i] = external->v[order[i]];
        else out.v[order[i]] = stored->v[i];
    }
    *(direction == kMarginToStored ? stored : external) = out;
    return kMarginOk;
}

int PaperMargin_FindConverted(HANDLE printer, const MarginTable* table, WORD paper, int kind, PaperMargin* external) {
    PaperMargin stored{};
    int r = PaperMargin_Find(printer, table, paper, &stored);
    return r == kMarginOk ? PaperMargin_Convert(kMarginToExternal, kind, &stored, external) : r;
}

int PaperMargin_Set(HANDLE printer, MarginTable* table, WORD paper, int kind, const PaperMargin* external) {
    PaperMargin stored{}, ext = external ? *external : PaperMargin{};
    if (!external) return kMarginFailed;
    int r = PaperMargin_Convert(kMarginToStored, kind, &stored, &ext);
    return r == kMarginOk ? PaperMargin_SetEntry(printer, table, paper, &stored) : r;
}

int PaperMargin_GetDefault(int kind, PaperMargin* external) {
    PaperMargin stored{};
    (void)PaperMargin_Default(&stored);
    return PaperMargin_Convert(kMarginToExternal, kind, &stored, external);
}

int PaperMargin_OpenUserKey(HANDLE printer, DddHandle* handle, LPCWSTR machinePath, HKEY* key, WCHAR** path) {
    if (path) *path = nullptr;
    if (!key) return kMarginFailed;
    const WString seed = seedPath(handle, machinePath);
    int existed = 0, seeded = 0;
    if (!UserReg_OpenSeeded(printer, handle, kUserSubkey, seed.empty() ? nullptr : seed.c_str(), key, &existed, &seeded))
        return kMarginNoUserKey;
    if (path) {
        WString full;
        if (!UserReg_Path(printer, handle, kUserSubkey, false, &full) || !(*path = Mem_DupText(full.c_str()))) {
            RegCloseKey(*key);
            *key = nullptr;
            return kMarginFailed;
        }
    }
    return kMarginOk;
}

int PaperMargin_ReadValue(HANDLE printer, DddHandle* handle, LPCWSTR machinePath, WORD paper, PaperMargin* stored) {
    if (!stored) return kMarginFailed;
    HKEY key = nullptr;
    int r = PaperMargin_OpenUserKey(printer, handle, machinePath, &key, nullptr);
    if (r != kMarginOk) return r;
    WCHAR name[8];
    valueName(paper, name);
    BYTE data[kUserValueBytes];
    DWORD type = 0, size = sizeof data;
    LSTATUS s = RegQueryValueExW(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    if (s != ERROR_SUCCESS || type != REG_BINARY || size != kUserValueBytes) return kMarginReadFailed;
    std::memcpy(stored, data + 4, sizeof *stored);
    return kMarginOk;
}

int PaperMargin_WriteValue(HANDLE printer, DddHandle* handle, LPCWSTR machinePath, WORD paper,
                           const PaperMargin* stored) {
    if (!stored) return kMarginFailed;
    HKEY key = nullptr;
    int r = PaperMargin_OpenUserKey(printer, handle, machinePath, &key, nullptr);
    if (r != kMarginOk) return r;
    WCHAR name[8];
    valueName(paper, name);
    BYTE data[kUserValueBytes];
    const DWORD number = paper;
    std::memcpy(data, &number, 4);
    std::memcpy(data + 4, stored, sizeof *stored);
    LSTATUS s = RegSetValueExW(key, name, 0, REG_BINARY, data, sizeof data);
    RegCloseKey(key);
    return s == ERROR_SUCCESS ? kMarginOk : kMarginWriteFailed;
}

int PaperMargin_ReadValueConverted(HANDLE printer, DddHandle* handle, LPCWSTR machinePath, WORD paper, int kind,
                                   PaperMargin* external) {
    PaperMargin stored{};
    int r = PaperMargin_ReadValue(printer, handle, machinePath, paper, &stored);
    return r == kMarginOk ? PaperMargin_Convert(kMarginToExternal, kind, &stored, external) : r;
}

int PaperMargin_WriteValueConverted(HANDLE printer, DddHandle* handle, LPCWSTR machinePath, WORD paper, int kind,
                                    const PaperMargin* external) {
    if (!external) return kMarginFailed;
    PaperMargin stored{}, ext = *external;
    int r = PaperMargin_Convert(kMarginToStored, kind, &stored, &ext);
    return r == kMarginOk ? PaperMargin_WriteValue(printer, handle, machinePath, paper, &stored) : r;
}

int PaperMargin_DeleteKey(HANDLE printer, DddHandle* handle, int registry, LPCWSTR) {
    if (!registry) return PrinterData_DeleteSized(printer, kSizedPaperMargins) ? kMarginOk : kMarginFailed;
    WString path;
    if (!UserReg_Path(printer, handle, kUserSubkey, true, &path)) return kMarginFailed;
    (void)RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    (void)RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return kMarginNoUserKey;
    RegCloseKey(key);
    return kMarginOk;
}

int PaperMargin_Resolve(HANDLE printer, DddHandle* handle, WORD paper, PaperMargin* external, LPCWSTR machinePath,
                        const MarginTable* table, int registry, int kind) {
    if (!external) return kMarginFailed;
    PaperMargin stored{};
    if (!(registry && PaperMargin_ReadValue(printer, handle, machinePath, paper, &stored) == kMarginOk) &&
        PaperMargin_Find(printer, table, paper, &stored) != kMarginOk)
        (void)PaperMargin_Default(&stored);
    return PaperMargin_Convert(kMarginToExternal, kind, &stored, external);
}

int Reg_EnumMarginValue(HKEY key, DWORD index, int kind, WCHAR name[256], PaperMargin* external) {
    if (!key || !name || !external) return 0;
    DWORD nameUnits = 256, type = 0;
    PaperMargin stored{};
    DWORD size = sizeof stored;
    if (RegEnumValueW(key, index, name, &nameUnits, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) !=
            ERROR_SUCCESS ||
        type != REG_BINARY || size != sizeof stored)
        return 0;
    return PaperMargin_Convert(kMarginToExternal, kind, &stored, external) == kMarginOk ? 1 : 0;
}

int Reg_ReadMarginValue(HKEY key, LPCWSTR name, int kind, PaperMargin* external) {
    if (!key || !name || !external) return 0;
    PaperMargin stored{};
    DWORD type = 0, size = sizeof stored;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) != ERROR_SUCCESS ||
        type != REG_BINARY || size != sizeof stored)
        return 0;
    return PaperMargin_Convert(kMarginToExternal, kind, &stored, external) == kMarginOk ? 1 : 0;
}
