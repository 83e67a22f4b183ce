// Chunked printer-data values, PRNID, the per-printer user key and the user's settings record.
#include "printer_store.h"

#include <windows.h>
#include <winreg.h>
#include <winspool.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "dma_values.h"
#include "wtext.h"
#include "ddd_facts.h"
#include "module_paths.h"
#include "printer_info.h"
#include "drvmem.h"
#include "setting_names.h"

using namespace drvvalues;

namespace {

WString chunkName(LPCWSTR name, DWORD index) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%u", unsigned(index));
    WString s = name;
    for (const char* p = digits; *p; ++p) s.push_back(WCHAR(*p));
    return s;
}

DWORD chunkCount(DWORD size) { return (size + kChunkBytes - 1) / kChunkBytes; }

WString printerName(HANDLE printer) {
    BYTE* info = Printer_GetInfo(printer, 1);
    if (!info) return {};
    const WCHAR* name = reinterpret_cast<PRINTER_INFO_1W*>(info)->pName;
    WString out = name ? name : WTEXT("");
    Mem_Free(info);
    return out;
}

// The size value of a chunked blob. Its first form is the size alone (REG_DWORD) with the
// chunks "<name>1".."<name>N"; a blob written here carries a commit record instead: the size,
// a generation that picks one of two sets of chunks ("<name>i" for even generations, as the
// first form, "<name>#i" for odd ones) and the blob's CRC-32. A writer fills the set the
// stored value does not name and writes the record last, so a crash at any moment leaves the
// old blob whole behind the old record; a reader checks the CRC, so chunks of two blobs are
// never taken for one.
struct ChunkCommit {
    DWORD marker, size, generation, crc;
};
static_assert(sizeof(ChunkCommit) == 16);
inline constexpr DWORD kCommitMarker = 0x314B4843;  // "CHK1"

struct StoredBlob {
    DWORD size = 0;
    DWORD generation = 0;  // 0 for the first form
    bool checked = false;  // a commit record with a CRC
    DWORD crc = 0;
};

// False when the size value is missing or is neither form.
bool readStoredBlob(HANDLE printer, LPCWSTR sizeName, StoredBlob* out) {
    ChunkCommit commit{};
    DWORD type = 0, needed = 0;
    DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(sizeName), &type, reinterpret_cast<BYTE*>(&commit),
                               sizeof(commit), &needed);
    if (rc != ERROR_SUCCESS) return false;
    if (needed == sizeof(DWORD)) {
        *out = StoredBlob{commit.marker, 0, false, 0};
        return true;
    }
    if (needed != sizeof(commit) || commit.marker != kCommitMarker) return false;
    *out = StoredBlob{commit.size, commit.generation, true, commit.crc};
    return true;
}

WString setChunkName(LPCWSTR name, DWORD generation, DWORD index) {
    WString base = name;
    if (generation & 1) base.push_back(WCHAR('#'));
    return chunkName(base.c_str(), index);
}

DWORD blobCrc(const BYTE* data, DWORD size) {
    return DWORD(crc32(crc32(0L, Z_NULL, 0), size ? data : Z_NULL, size));
}

// Deletes chunks index.. of one set up to the first that is not there.
void deleteChunksFrom(HANDLE printer, LPCWSTR name, DWORD generation, DWORD index) {
    for (DWORD i = index; i <= kMaxChunks; ++i) {
        WString chunk = setChunkName(name, generation, i);
        if (DeletePrinterDataW(printer, chunk.data()) != ERROR_SUCCESS) break;
    }
}

struct SizedNames {
    LPCWSTR name, sizeName;
};
const SizedNames kSizedNames[] = {
    {WTEXT("FontSubTable"), WTEXT("FontSubTableSize")},       {WTEXT("SysTTFontList"), WTEXT("SysTTFontListSize")},
    {WTEXT("PrinterData"), WTEXT("PrinterDataSize")},         {WTEXT("UserSettingInfo"), WTEXT("UserSettingInfoSize")},
    {WTEXT("PaperMarginArray"), WTEXT("PaperMarginArraySize")},
};
const SizedNames* sizedNames(int kind) {
    return kind >= 0 && kind < int(std::size(kSizedNames)) ? &kSizedNames[kind] : nullptr;
}

}  // namespace

// The mutex is the machine's and is recursive in its holding thread, so a change holding it
// can read and write chunked values that take it again. A holder that died hands it on
// abandoned: what it left is whole by the chunked store's commit, so the next holder goes on.
PrinterDataLock::PrinterDataLock(HANDLE printer) {
    if (!printer) return;
    WString lockName = WTEXT("M714ePrinterData:") + printerName(printer);
    // An object's name holds no backslash beyond its namespace's; a server's printer name does.
    std::replace(lockName.begin(), lockName.end(), WCHAR('\\'), WCHAR('/'));
    mutex_ = CreateMutexW(nullptr, FALSE, lockName.c_str());
    if (mutex_ && WaitForSingleObject(mutex_, INFINITE) == WAIT_FAILED) {
        CloseHandle(mutex_);
        mutex_ = nullptr;
    }
}

PrinterDataLock::~PrinterDataLock() {
    if (!mutex_) return;
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
}

int PrinterData_WriteChunked(HANDLE printer, const void* data, DWORD size, LPCWSTR name, LPCWSTR sizeName) {
    if (!printer || !name || !sizeName || (!data && size)) return 0;
    const DWORD count = chunkCount(size);
    if (count > kMaxChunks) return 0;
    const PrinterDataLock lock(printer);
    StoredBlob current;
    const DWORD generation = (readStoredBlob(printer, sizeName, &current) ? current.generation : 0) + 1;
    const BYTE* at = static_cast<const BYTE*>(data);
    for (DWORD i = 1; i <= count; ++i) {
        DWORD bytes = std::min(size - (i - 1) * kChunkBytes, kChunkBytes);
        WString chunk = setChunkName(name, generation, i);
        if (SetPrinterDataW(printer, chunk.data(), REG_BINARY, const_cast<BYTE*>(at), bytes) != ERROR_SUCCESS)
            return 0;
        at += bytes;
    }
    ChunkCommit commit{kCommitMarker, size, generation, blobCrc(static_cast<const BYTE*>(data), size)};
    if (SetPrinterDataW(printer, const_cast<LPWSTR>(sizeName), REG_BINARY, reinterpret_cast<BYTE*>(&commit),
                        sizeof(commit)) != ERROR_SUCCESS)
        return 0;
    // Chunks of an earlier, longer blob in this set would otherwise linger behind the new end.
    deleteChunksFrom(printer, name, generation, count + 1);
    return 1;
}

int PrinterData_ReadChunked(HANDLE printer, void** data, DWORD* size, LPCWSTR name, LPCWSTR sizeName) {
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!printer || !data || !size || !name || !sizeName) return 0;
    const PrinterDataLock lock(printer);
    StoredBlob stored;
    if (!readStoredBlob(printer, sizeName, &stored)) return 0;
    const DWORD total = stored.size, count = chunkCount(total);
    if (count > kMaxChunks) return 0;
    BYTE* buffer = static_cast<BYTE*>(Mem_Alloc(total ? total : 1));
    if (!buffer) return 0;
    for (DWORD i = 1; i <= count; ++i) {
        DWORD bytes = std::min(total - (i - 1) * kChunkBytes, kChunkBytes), type = 0, needed = 0;
        WString chunk = setChunkName(name, stored.generation, i);
        // A chunk of another length than its place in the blob means the blob is damaged.
        if (GetPrinterDataW(printer, chunk.data(), &type, buffer + (i - 1) * kChunkBytes, bytes, &needed) !=
                ERROR_SUCCESS ||
            needed != bytes) {
            Mem_Free(buffer);
            return 0;
        }
    }
    if (stored.checked && blobCrc(buffer, total) != stored.crc) {
        Mem_Free(buffer);
        return 0;
    }
    *data = buffer;
    *size = total;
    return 1;
}

int PrinterData_WriteSized(HANDLE printer, const void* data, DWORD size, int kind) {
    const SizedNames* names = sizedNames(kind);
    if (!printer || !names || !size || !data) return 0;
    return PrinterData_WriteChunked(printer, data, size, names->name, names->sizeName);
}

int PrinterData_GetSized(HANDLE printer, int kind, void* buffer, DWORD* size) {
    const SizedNames* names = sizedNames(kind);
    if (!printer || !names || !size) return 0;
    if (!buffer) {
        StoredBlob stored;
        *size = readStoredBlob(printer, names->sizeName, &stored) ? stored.size : 0;
        return *size ? 1 : 0;
    }
    void* data = nullptr;
    DWORD stored = 0;
    if (!PrinterData_ReadChunked(printer, &data, &stored, names->name, names->sizeName)) return 0;
    int ok = stored <= *size;
    if (ok) {
        std::memcpy(buffer, data, stored);
        *size = stored;
    }
    Mem_Free(data);
    return ok;
}

int PrinterData_DeleteSized(HANDLE printer, int kind) {
    const SizedNames* names = sizedNames(kind);
    if (!printer || !names) return 0;
    const PrinterDataLock lock(printer);
    StoredBlob stored;
    if (!readStoredBlob(printer, names->sizeName, &stored)) {
        DWORD type = 0, needed = 0;
        BYTE probe[sizeof(ChunkCommit)];
        // A size value of neither form is damage, not absence: it is not "nothing to delete".
        return GetPrinterDataW(printer, const_cast<LPWSTR>(names->sizeName), &type, probe, sizeof(probe), &needed) ==
                       ERROR_FILE_NOT_FOUND
                   ? 1
                   : 0;
    }
    if (!stored.size) return 0;
    const DWORD count = std::min(chunkCount(stored.size), kMaxChunks);
    for (DWORD i = 1; i <= count; ++i) {
        WString chunk = setChunkName(names->name, stored.generation, i);
        if (DeletePrinterDataW(printer, chunk.data()) != ERROR_SUCCESS) return 0;
    }
    if (DeletePrinterDataW(printer, const_cast<LPWSTR>(names->sizeName)) != ERROR_SUCCESS) return 0;
    // The set of the blob before lies behind no size value any more.
    deleteChunksFrom(printer, names->name, stored.generation + 1, 1);
    return 1;
}

// --- font substitution list ---

namespace {

// Bytes of a list up to and including its empty string, within `limit` bytes; 0 when the list
// does not end inside them.
DWORD listBytes(const WCHAR* list, DWORD limit) {
    const DWORD units = limit / 2;
    for (DWORD i = 0; i < units; ++i) {
        if (list[i]) continue;
        if (i == 0 || !list[i - 1]) return (i + 1) * 2;
    }
    return 0;
}

}  // namespace

WCHAR* FontSub_Load(HANDLE printer) {
    void* data = nullptr;
    DWORD size = 0;
    if (!PrinterData_ReadChunked(printer, &data, &size, WTEXT("FontSubTable"), WTEXT("FontSubTableSize"))) return nullptr;
    // A stored list that does not end within its bytes is not handed out to be walked past them.
    if (size < 2 || !listBytes(static_cast<WCHAR*>(data), size)) {
        Mem_Free(data);
        return nullptr;
    }
    return static_cast<WCHAR*>(data);
}

WCHAR* FontSub_LoadOrDefault(HANDLE printer) {
    if (WCHAR* list = FontSub_Load(printer)) return list;
    DddHandle* description = Ddd_Open(printer);
    if (!description) return nullptr;
    WCHAR* list = Ddd_GetFontSubDefaults(description);
    Ddd_Close(description);
    return list;
}

int FontSub_Save(HANDLE printer, const WCHAR* list) {
    if (!printer || !list) return 0;
    DWORD bytes = 0;
    if (!list[0]) {
        bytes = 2;
    } else {
        const WCHAR* p = list;
        while (*p) p += lstrlenW(p) + 1;
        bytes = DWORD((p - list + 1) * 2);
    }
    return PrinterData_WriteSized(printer, list, bytes, kSizedFontSub);
}

int FontSub_EnsureDefault(HANDLE printer, DddHandle* description) {
    DWORD size = 0;
    if (PrinterData_GetSized(printer, kSizedFontSub, nullptr, &size)) return 1;
    WCHAR* list = Ddd_GetFontSubDefaults(description);
    if (!list) return 0;
    int ok = FontSub_Save(printer, list);
    Mem_Free(list);
    return ok;
}

// --- PRNID ---

int PrnId_Compute(INT64 seconds, LPCWSTR printerName, BYTE out[kPrnIdBytes]) {
    if (!printerName || !out) return 0;
    BYTE time[8];
    for (int i = 0; i < 8; ++i) time[i] = BYTE(UINT64(seconds) >> (8 * i));
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    unsigned length = 0;
    bool ok = md && EVP_DigestInit_ex(md, EVP_md5(), nullptr) == 1 && EVP_DigestUpdate(md, time, 8) == 1 &&
              EVP_DigestUpdate(md, printerName, lstrlenW(printerName) * 2) == 1 &&
              EVP_DigestFinal_ex(md, out, &length) == 1 && length == kPrnIdBytes;
    EVP_MD_CTX_free(md);
    return ok ? 1 : 0;
}

int PrnId_Create(HANDLE printer, BYTE out[kPrnIdBytes]) {
    if (!printer || !out) return 0;
    const WString name = printerName(printer);
    if (name.empty()) return 0;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const INT64 ticks = INT64((UINT64(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    const INT64 seconds = ticks / 10000000 - 11644473600LL;
    return PrnId_Compute(seconds, name.c_str(), out);
}

int PrnId_Read(HANDLE printer, BYTE out[kPrnIdBytes]) {
    if (!printer || !out) return 0;
    DWORD type = 0, needed = 0;
    return GetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("PRNID")), &type, out, kPrnIdBytes, &needed) ==
                       ERROR_SUCCESS &&
                   needed == kPrnIdBytes
               ? 1
               : 0;
}

int PrnId_Write(HANDLE printer, const BYTE id[kPrnIdBytes]) {
    if (!printer || !id) return 0;
    // Looking and writing are one step for every process of the machine: two processes that
    // both found none would otherwise each write their own, and the user keys made under the
    // first would be lost behind the second.
    const PrinterDataLock lock(printer);
    DWORD type = 0, needed = 0;
    BYTE probe = 0;
    DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("PRNID")), &type, &probe, 1, &needed);
    if (rc == ERROR_MORE_DATA || rc == ERROR_SUCCESS) return 1;
    return SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("PRNID")), REG_BINARY, const_cast<BYTE*>(id), kPrnIdBytes) ==
                   ERROR_SUCCESS
               ? 1
               : 0;
}

// --- the per-printer user key ---

int UserReg_KeyPath(LPCWSTR base, const BYTE id[kPrnIdBytes], LPCWSTR subkey, WCHAR* out, DWORD capacity) {
    if (!base || !id || !out) return 0;
    WString path = base;
    if (path.empty() || path.back() != WTEXT('\\')) path.push_back(WTEXT('\\'));
    static const WCHAR hex[] = WTEXT("0123456789ABCDEF");
    for (DWORD i = 0; i < kPrnIdBytes; ++i) {
        path.push_back(hex[id[i] >> 4]);
        path.push_back(hex[id[i] & 15]);
    }
    if (subkey && subkey[0]) {
        path.push_back(WTEXT('\\'));
        path += subkey;
    }
    if (path.size() + 1 > capacity) return 0;
    std::memcpy(out, path.c_str(), (path.size() + 1) * 2);
    return 1;
}

bool UserReg_Path(HANDLE printer, DddHandle* description, LPCWSTR subkey, bool create, WString* path) {
    if (!printer || !description || !path) return false;
    BYTE id[kPrnIdBytes];
    if (!PrnId_Read(printer, id)) {
        if (!create || !PrnId_Create(printer, id) || !PrnId_Write(printer, id) || !PrnId_Read(printer, id))
            return false;
    }
    WCHAR* base = nullptr;
    if (Ddd_GetRegistryPath(description->main, 1, &base) || !base) return false;
    WCHAR buffer[1024];
    const bool ok = UserReg_KeyPath(base, id, subkey, buffer, 1024);
    Mem_Free(base);
    if (ok) *path = buffer;
    return ok;
}

int UserReg_OpenKey(HANDLE printer, DddHandle* description, LPCWSTR subkey, HKEY* key) {
    if (!key) return 0;
    *key = nullptr;
    WString path;
    if (!UserReg_Path(printer, description, subkey, true, &path)) return 0;
    return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key, nullptr) ==
                   ERROR_SUCCESS
               ? 1
               : 0;
}

int UserReg_DeleteKey(HANDLE printer, DddHandle* description, LPCWSTR subkey) {
    WString path;
    if (!UserReg_Path(printer, description, subkey, false, &path)) return 0;
    return RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS ? 1 : 0;
}

int UserReg_SetValue(HANDLE printer, DddHandle* description, const void* data, DWORD size, DWORD type,
                     LPCWSTR subkey, LPCWSTR valueName) {
    if (!data && size) return 0;
    HKEY key = nullptr;
    if (!UserReg_OpenKey(printer, description, subkey, &key)) return 0;
    LSTATUS rc = RegSetValueExW(key, valueName, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 1 : 0;
}

int UserReg_QueryValue(HANDLE printer, DddHandle* description, void** data, DWORD* size, LPCWSTR subkey,
                       LPCWSTR valueName) {
    if (!printer || !description || !data || !size) return -1;
    *data = nullptr;
    *size = 0;
    WString path;
    if (!UserReg_Path(printer, description, subkey, false, &path)) return 1;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
    DWORD type = 0, bytes = 0;
    int result = 1;
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS) {
        void* buffer = Mem_Alloc(bytes ? bytes : 1);
        if (!buffer) {
            result = -1;
        } else if (RegQueryValueExW(key, valueName, nullptr, &type, static_cast<BYTE*>(buffer), &bytes) ==
                   ERROR_SUCCESS) {
            *data = buffer;
            *size = bytes;
            result = 0;
        } else {
            Mem_Free(buffer);
        }
    }
    RegCloseKey(key);
    return result;
}

int UserReg_GetValue(HANDLE printer, DddHandle* description, void* destination, LPCWSTR subkey,
                     LPCWSTR valueName) {
    if (!destination) return -1;
    void* data = nullptr;
    DWORD size = 0;
    int result = UserReg_QueryValue(printer, description, &data, &size, subkey, valueName);
    if (result == 0) std::memcpy(destination, data, size);
    Mem_Free(data);
    return result;
}

int Reg_CopyTree(HKEY target, HKEY source) {
    if (!target || !source) return 0;
    for (DWORD i = 0;; ++i) {
        WCHAR name[261];
        DWORD nameLength = 261, type = 0, bytes = 0;
        LSTATUS rc = RegEnumValueW(source, i, name, &nameLength, nullptr, &type, nullptr, &bytes);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS) return 0;
        BYTE* data = static_cast<BYTE*>(Mem_Alloc(bytes ? bytes : 1));
        if (!data) return 0;
        nameLength = 261;
        rc = RegEnumValueW(source, i, name, &nameLength, nullptr, &type, data, &bytes);
        bool ok = rc == ERROR_SUCCESS && RegSetValueExW(target, name, 0, type, data, bytes) == ERROR_SUCCESS;
        Mem_Free(data);
        if (!ok) return 0;
    }
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD nameLength = 256;
        LSTATUS rc = RegEnumKeyExW(source, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS) return 0;
        HKEY from = nullptr, to = nullptr;
        if (RegOpenKeyExW(source, name, 0, KEY_READ, &from) != ERROR_SUCCESS) return 0;
        if (RegCreateKeyExW(target, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr) != ERROR_SUCCESS) {
            RegCloseKey(from);
            return 0;
        }
        int ok = Reg_CopyTree(to, from);
        RegCloseKey(from);
        RegCloseKey(to);
        if (!ok) return 0;
    }
    return 1;
}

int List_FindFreeNumber(const int* list, int n) {
    if (!list || n <= 0) return -1;
    int used = 0;
    while (used < n && list[used]) ++used;
    for (int candidate = 1; candidate <= n; ++candidate) {
        bool taken = false;
        for (int i = 0; i < used && !taken; ++i) taken = list[i] == candidate;
        if (!taken) return candidate;
    }
    return -1;
}

// --- UserSettingInfo ---

namespace {

enum class Field { Text, Word, Dword, Byte };
struct UserField {
    WORD id;
    WORD offset;
    Field kind;
    WORD bytes;  // texts: the field's room
};

inline constexpr WORD kSection1Size = 354, kSection2Size = 548;
inline constexpr WORD kSection1At = 74, kSection2At = 432;
inline constexpr WORD kSection1SizeAt = 72, kSection2SizeAt = 428;

// The record's layout by function ID; the settings known only by their place in it keep their IDs.
// check-driver-numbers: table begin (the user record's fields)
const UserField kSection1[] = {
    {0x1409, 74, Field::Text, 50},  {0x140A, 124, Field::Text, 10}, {0x141A, 134, Field::Word, 2},
    {0x141B, 136, Field::Text, 258}, {kFidScrambledText1, 394, Field::Text, 34},
};
const UserField kSection2[] = {
    {kFidAccountOwnerName, 432, Field::Text, 66}, {0x141C, 498, Field::Text, 26},
    {kFidScrambledText3, 524, Field::Text, 34},   {0x142F, 558, Field::Text, 66},
    {kFidPopupUser, 624, Field::Byte, 1},         {0x1431, 628, Field::Dword, 4},
    {0x1433, 632, Field::Dword, 4},               {0x1435, 636, Field::Dword, 4},
    {kFidAccountOwnerSource, 640, Field::Word, 2}, {kFidPopupOwnerName, 642, Field::Text, 66},
    {kFidScrambledText4, 708, Field::Text, 34},   {0x1438, 742, Field::Text, 66},
    {0x143C, 808, Field::Text, 50},               {kFidScrambledText7, 858, Field::Text, 34},
    {kFidPopupUnknownUser, 892, Field::Byte, 1},  {0x1440, 894, Field::Text, 50},
    {kFidScrambledText8, 944, Field::Text, 34},
};
// Where the first format kept its six fields.
const UserField kFormat1[] = {
    {kFidAccountOwnerName, 72, Field::Text, 66}, {0x141C, 138, Field::Text, 26}, {0x1409, 164, Field::Text, 50},
    {0x140A, 214, Field::Text, 10}, {0x141A, 224, Field::Word, 2},  {0x141B, 226, Field::Text, 258},
};
// The three per-user switches a new record starts on.
constexpr WORD kOnByDefault[] = {0x1431, 0x1433, 0x1435};
// check-driver-numbers: table end

const UserField* findField(WORD id) {
    for (const UserField& f : kSection1)
        if (f.id == id) return &f;
    for (const UserField& f : kSection2)
        if (f.id == id) return &f;
    return nullptr;
}

void putWord(BYTE* at, WORD v) { std::memcpy(at, &v, 2); }
WORD wordAt(const BYTE* at) {
    WORD v;
    std::memcpy(&v, at, 2);
    return v;
}

bool readField(const UserField& f, PrinterDataBlock* block, BYTE* record) {
    if (f.kind == Field::Text) return copyText(f.id, nullptr, block, record + f.offset, f.bytes);
    UINT64 v = 0;
    if (!getNumber(f.id, nullptr, block, &v)) return false;
    std::memcpy(record + f.offset, &v, f.kind == Field::Dword ? 4 : f.kind == Field::Word ? 2 : 1);
    return true;
}

bool writeField(const UserField& f, PrinterDataBlock* block, const BYTE* record) {
    if (f.kind == Field::Text) return setTextField(f.id, nullptr, block, record + f.offset, f.bytes);
    UINT64 v = 0;
    std::memcpy(&v, record + f.offset, f.kind == Field::Dword ? 4 : f.kind == Field::Word ? 2 : 1);
    return setNumber(f.id, nullptr, block, v);
}

void copySection(BYTE* to, const BYTE* from, WORD at, WORD size) { std::memcpy(to + at, from + at, size); }

// The source record converted by its format over the defaults in `record`; only bytes that
// are present are read.
void convertRecord(const BYTE* source, DWORD bytes, BYTE* record) {
    if (bytes < 2) return;
    const WORD format = wordAt(source);
    if (format == 3 || format == 2) {
        const DWORD limit = std::min(bytes, format == 3 ? kUserSettingBytes : kUserSettingFormat2Bytes);
        // Every field that lies whole inside the bytes given is taken; the header too.
        if (limit >= kSection1At) std::memcpy(record, source, kSection1At);
        for (const UserField* table : {kSection1, kSection2}) {
            const size_t n = table == kSection1 ? std::size(kSection1) : std::size(kSection2);
            for (size_t i = 0; i < n; ++i) {
                const UserField& f = table[i];
                if (DWORD(f.offset) + f.bytes <= limit) std::memcpy(record + f.offset, source + f.offset, f.bytes);
                else if (f.kind == Field::Text && DWORD(f.offset) + 2 < limit)  // a text cut short keeps its start
                    std::memcpy(record + f.offset, source + f.offset, (limit - f.offset) & ~DWORD(1));
                if (f.kind == Field::Text) putWord(record + f.offset + f.bytes - 2, 0);
            }
        }
    } else if (format == 1) {
        for (const UserField& old : kFormat1) {
            if (DWORD(old.offset) + old.bytes > bytes) continue;
            const UserField* now = findField(old.id);
            std::memcpy(record + now->offset, source + old.offset, old.bytes);
            if (old.kind == Field::Text) putWord(record + now->offset + now->bytes - 2, 0);
        }
    }
    putWord(record, kUserSettingFormat);
    putWord(record + kSection1SizeAt, kSection1Size);
    putWord(record + kSection2SizeAt, kSection2Size);
}

}  // namespace

void UserSetting_Defaults(DddHandle* description, BYTE record[kUserSettingBytes]) {
    std::memset(record, 0, kUserSettingBytes);
    putWord(record, kUserSettingFormat);
    putWord(record + kSection1SizeAt, kSection1Size);
    putWord(record + kSection2SizeAt, kSection2Size);
    if (!Ddd_HasCapability(description, CapBit(kCapOwnerFromSetting))) {
        WCHAR text[33] = {};
        if (HMODULE resources = ResModule_Get()) LoadStringW(resources, 5052, text, 33);
        for (WORD id : {kFidAccountOwnerName, kFidPopupOwnerName}) {
            const UserField* f = findField(id);
            std::memcpy(record + f->offset, text, std::min<size_t>(lstrlenW(text) * 2, f->bytes - 2));
        }
    }
    const DWORD one = 1;
    for (WORD id : kOnByDefault) std::memcpy(record + findField(id)->offset, &one, 4);
}

int UserSetting_FromPrinterData(DddHandle* description, PrinterDataBlock* block, BYTE record[kUserSettingBytes]) {
    if (!block || !record) return 0;
    std::memset(record, 0, kUserSettingBytes);
    putWord(record, kUserSettingFormat);
    putWord(record + kSection1SizeAt, kSection1Size);
    putWord(record + kSection2SizeAt, kSection2Size);
    static constexpr struct {
        WORD id, offset;
    } kHeader[] = {{kFidBlockRevision, 2}, {kFidBlockFormat, 4}, {kFidBlockModel, 6}};
    for (const auto& h : kHeader) {
        UINT64 v = 0;
        if (!getNumber(h.id, nullptr, block, &v)) return 0;
        putWord(record + h.offset, WORD(v));
    }
    for (const UserField& f : kSection1)
        if (!readField(f, block, record)) return 0;
    for (const UserField& f : kSection2)
        if (!readField(f, block, record)) return 0;
    int err = 0;
    if (WCHAR* name = description ? Ddd_GetHeaderName(description, &err) : nullptr) {
        std::memcpy(record + 8, name, std::min<size_t>(lstrlenW(name) * 2, 62));
        Mem_Free(name);
    }
    return 1;
}

int UserSetting_ApplyTable(PrinterDataBlock* block, const BYTE record[kUserSettingBytes], int kind) {
    if (!block || !record) return 0;
    const bool first = kind != 1, second = kind != 2 && kind != 3;
    if (first)
        for (const UserField& f : kSection1)
            if (!writeField(f, block, record)) return 0;
    if (second)
        for (const UserField& f : kSection2)
            if (!writeField(f, block, record)) return 0;
    return 1;
}

int UserSetting_Load(HANDLE printer, DddHandle* description, BYTE record[kUserSettingBytes], int kind, int flag) {
    if (!printer || !record) return 0;
    void* source = nullptr;
    DWORD bytes = 0;
    bool printerWide = false;
    if (kind != 3) {
        int r = UserReg_QueryValue(printer, description, &source, &bytes, nullptr, WTEXT("UserSettingInfo"));
        if (r < 0) return 0;
    }
    if (!source) {
        DWORD stored = 0;
        if (PrinterData_GetSized(printer, kSizedUserSetting, nullptr, &stored)) {
            DWORD room = std::max(stored, kUserSettingBytes);
            source = Mem_Alloc(room);
            if (!source) return 0;
            bytes = room;
            if (PrinterData_GetSized(printer, kSizedUserSetting, source, &bytes)) {
                printerWide = true;
            } else {
                Mem_Free(source);
                source = nullptr;
                bytes = 0;
            }
        }
    }
    UserSetting_Defaults(description, record);
    if (source) {
        BYTE defaults[kUserSettingBytes];
        std::memcpy(defaults, record, kUserSettingBytes);
        const BYTE* s = static_cast<const BYTE*>(source);
        const WORD format = bytes >= 2 ? wordAt(s) : 0;
        convertRecord(s, std::min(bytes, kUserSettingBytes), record);
        // Section 2 belongs to each user: a printer-wide copy never brings another user's.
        if (printerWide) copySection(record, defaults, kSection2At, kSection2Size);
        if (format >= 1 && format < 3 && flag) putWord(record + findField(kFidAccountOwnerSource)->offset, 7);
        Mem_Free(source);
    }
    return 1;
}

int UserSetting_Save(HANDLE printer, DddHandle* description, const BYTE record[kUserSettingBytes], int kind) {
    if (!printer || !record) return 0;
    if (kind == 3) return PrinterData_WriteSized(printer, record, kUserSettingBytes, kSizedUserSetting);
    BYTE merged[kUserSettingBytes];
    std::memcpy(merged, record, kUserSettingBytes);
    if (kind != 0) {
        void* stored = nullptr;
        DWORD bytes = 0;
        int r = UserReg_QueryValue(printer, description, &stored, &bytes, nullptr, WTEXT("UserSettingInfo"));
        if (r < 0) return 0;
        if (r == 0) {
            BYTE old[kUserSettingBytes] = {};
            std::memcpy(old, stored, std::min(bytes, kUserSettingBytes));
            Mem_Free(stored);
            // Only bytes that were stored are kept; a short record keeps nothing it lacks.
            if (bytes >= kUserSettingBytes) {
                if (kind == 1) copySection(merged, old, kSection1At, kSection1Size);
                else copySection(merged, old, kSection2At, kSection2Size);
            }
        }
    }
    return UserReg_SetValue(printer, description, merged, kUserSettingBytes, REG_BINARY, nullptr, WTEXT("UserSettingInfo"));
}

int UserSetting_Exists(HANDLE printer, DddHandle* description) {
    void* data = nullptr;
    DWORD size = 0;
    int r = UserReg_QueryValue(printer, description, &data, &size, nullptr, WTEXT("UserSettingInfo"));
    Mem_Free(data);
    return r == 0 ? 1 : 0;
}

int UserSetting_Delete(HANDLE printer, DddHandle* description) {
    WString path;
    if (!UserReg_Path(printer, description, nullptr, false, &path)) return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
    LSTATUS rc = RegDeleteValueW(key, WTEXT("UserSettingInfo"));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 1 : 0;
}

int Printer_SetUserModeDriver(HANDLE printer) {
    if (!printer) return 0;
    DddHandle* description = Ddd_Open(printer);
    if (!description) return 0;
    WCHAR* module = nullptr;
    WORD rc = Ddd_GetModuleName(description->main, 2, &module);
    Ddd_Close(description);
    if (rc || !module) return 0;
    WString name = printerName(printer);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE all = nullptr;
    int ok = 0;
    if (!name.empty() && OpenPrinterW(name.data(), &all, &defaults)) {
        ok = SetPrinterDataW(all, const_cast<LPWSTR>(WTEXT("SPLUserModePrinterDriver")), REG_SZ,
                             reinterpret_cast<BYTE*>(module), DWORD((lstrlenW(module) + 1) * 2)) == ERROR_SUCCESS;
        ClosePrinter(all);
    }
    Mem_Free(module);
    return ok;
}

int Printer_UpdateSettings(HANDLE printer, PrinterDataBlock* block, DddHandle* description, int flag) {
    if (!block) return 0;
    // A printer whose driver mode cannot be marked still takes the settings.
    (void)Printer_SetUserModeDriver(printer);
    if (!flag) return 0;
    BYTE users[kUserSettingBytes], defaults[kUserSettingBytes];
    if (!UserSetting_FromPrinterData(description, block, users)) return 0;
    UserSetting_Defaults(description, defaults);
    if (!UserSetting_ApplyTable(block, defaults, 0)) return 0;
    int stored = PrinterData_WriteSized(printer, block, kPrinterDataSize, kSizedPrinterData);
    int restored = UserSetting_ApplyTable(block, users, 0);
    return stored && restored ? 1 : 0;
}
