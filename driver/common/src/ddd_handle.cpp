// Opening and closing a description, its header, and record access by kind for the rest of
// the driver.
#include <cstdint>
#include <cstring>

#include <windows.h>
#include <winspool.h>

#include "ddd_access.h"
#include "module_paths.h"
#include "printer_info.h"
#include "dme_profile.h"
#include "drvmem.h"
#include "wtext.h"
#include "paper_entry.h"
#include "profile_rules.h"

namespace {

DWORD g_formatVersion = 0;  // of the description opened last

constexpr DWORD kOffFirstName = 0, kOffVersion = 64, kOffFormat = 92, kOffModel = 96, kOffSecondary = 160;

// A zero-padded ANSI header text as UTF-16 (at most 64 characters); false when it cannot be
// converted.
bool ansiField(const BYTE* bytes, DWORD width, WCHAR* out, DWORD outUnits) {
    DWORD n = 0;
    while (n < width && bytes[n]) ++n;
    out[0] = 0;
    if (!n) return true;
    int units = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(bytes), int(n), out, int(outUnits - 1));
    if (units <= 0) return false;
    out[units] = 0;
    return true;
}

bool hasDddExtension(LPCWSTR path) {
    const WCHAR* dot = nullptr;
    for (const WCHAR* p = path; *p; ++p) {
        if (*p == WTEXT('.')) dot = p;
        if (*p == WTEXT('\\') || *p == WTEXT('/')) dot = nullptr;
    }
    if (!dot) return false;
    const WCHAR* ext = dot + 1;
    const char want[] = "DDD";
    for (int i = 0; i < 3; ++i)
        if (!ext[i] || (ext[i] & ~0x20) != want[i]) return false;
    return ext[3] == 0;
}

// The secondary file name of an open main reader's header, as UTF-16; false on a failed
// conversion.
bool secondaryName(DddReader* main, WCHAR* name) {
    if (main->size < kDddHeaderSize) return false;
    return ansiField(main->data + kOffSecondary, 64, name, 65);
}

}  // namespace

DWORD Ddd_CurrentFormatVersion() { return g_formatVersion; }

WORD Ddd_ReadHeader(DddReader* reader, DddHeaderRecord** record) {
    if (!record) return kDddBad;
    *record = nullptr;
    BYTE raw[kDddHeaderSize];
    if (DddReader_Seek(reader, 0, 0) || DddReader_Read(reader, raw, kDddHeaderSize)) return kDddBad;
    auto* h = reinterpret_cast<DddHeaderRecord*>(DddValue_Alloc(reader, 1));
    if (!h) return kDddNoMemory;
    WORD result = kDddOk;
    if (!ansiField(raw + kOffFirstName, 64, h->firstName, 65) || !ansiField(raw + kOffModel, 64, h->modelName, 65) ||
        !ansiField(raw + kOffSecondary, 64, h->secondaryName, 65))
        result = kDddNoMemory;
    std::memcpy(h->versionText, raw + kOffVersion, 24);
    if (!result) result = Ddd_ParseVersionText(h->versionText, 24, &h->major, &h->minor, &h->build);
    h->packedVersion = Version_Pack(h->major, h->minor, h->build);
    h->formatVersion = Ddd_ReadBigEndian32(raw + kOffFormat);
    if (result) {
        DddValue* v = &h->head;
        DddValue_Free(&v, 1);
        return result;
    }
    *record = h;
    return kDddOk;
}

WORD Ddd_LoadVersion(DddReader* reader) {
    DddHeaderRecord* h = nullptr;
    WORD r = Ddd_ReadHeader(reader, &h);
    if (r) return r;
    reader->packedVersion = h->packedVersion;
    reader->formatVersion = h->formatVersion;
    bool inRange = h->packedVersion <= Version_Pack(255, 255, 65535);
    DddValue* v = &h->head;
    DddValue_Free(&v, 1);
    return inRange ? kDddOk : kDddBadVersion;
}

// Ends an open of both readers: on failure both are closed again, on success the main file's
// format version becomes the process-wide one.
static WORD finishOpen(WORD r, DddReader* main, DddReader* secondary) {
    if (r) {
        DddReader_Close(secondary);
        DddReader_Close(main);
        return r;
    }
    g_formatVersion = main->formatVersion;
    return kDddOk;
}

WORD Ddd_OpenFiles(LPCWSTR path, DddReader* main, DddReader* secondary) {
    if (!path || !main || !secondary || !hasDddExtension(path)) return kDddBad;
    WORD r = DddReader_Open(path, main, nullptr);
    if (!r) {
        main->role = kDddRoleMain;
        r = Ddd_LoadVersion(main);
    }
    WCHAR name[65];
    if (!r && !secondaryName(main, name)) r = kDddNoMemory;
    if (!r && name[0]) {
        WCHAR full[MAX_PATH];
        const WCHAR* dir = main->cache->directory;
        size_t d = 0, n = 0;
        while (dir[d]) ++d;
        while (name[n]) ++n;
        if (d + n >= MAX_PATH) {
            r = kDddBad;
        } else {
            std::memcpy(full, dir, d * sizeof(WCHAR));
            std::memcpy(full + d, name, (n + 1) * sizeof(WCHAR));
            r = DddReader_Open(full, secondary, main);
            if (!r) {
                secondary->role = kDddRoleSecondary;
                r = Ddd_LoadVersion(secondary);
            }
        }
    }
    return finishOpen(r, main, secondary);
}

WORD Ddd_OpenImages(const BYTE* mainBytes, DWORD mainSize, const BYTE* secondaryBytes, DWORD secondarySize,
                    DddReader* main, DddReader* secondary) {
    if (!main || !secondary) return kDddBad;
    WORD r = DddReader_OpenImage(mainBytes, mainSize, WTEXT(""), main, nullptr);
    if (!r) {
        main->role = kDddRoleMain;
        r = Ddd_LoadVersion(main);
    }
    WCHAR name[65];
    if (!r && !secondaryName(main, name)) r = kDddNoMemory;
    if (!r && name[0]) {
        r = secondaryBytes ? DddReader_OpenImage(secondaryBytes, secondarySize, WTEXT(""), secondary, main) : WORD(kDddBad);
        if (!r) {
            secondary->role = kDddRoleSecondary;
            r = Ddd_LoadVersion(secondary);
        }
    }
    return finishOpen(r, main, secondary);
}

DddHandle* DddHandle_Alloc() {
    auto* h = static_cast<DddHandle*>(Mem_Alloc(sizeof(DddHandle)));
    if (!h) return nullptr;
    h->main = static_cast<DddReader*>(Mem_Alloc(sizeof(DddReader)));
    h->secondary = static_cast<DddReader*>(Mem_Alloc(sizeof(DddReader)));
    if (!h->main || !h->secondary) {
        DddHandle_Free(h);
        return nullptr;
    }
    return h;
}

// Remembers the main file's own name (the part after its folder) for the configuration file.
static void keepFileName(DddHandle* handle, LPCWSTR path) {
    size_t start = 0, n = 0;
    for (; path[n]; ++n)
        if (path[n] == WTEXT('\\') || path[n] == WTEXT('/') || path[n] == WTEXT(':')) start = n + 1;
    if (n - start >= MAX_PATH) return;
    std::memcpy(handle->fileName, path + start, (n - start) * sizeof(WCHAR));
    handle->fileName[n - start] = 0;
}

// The configuration file's profile of the description's model and its device-mode merge
// profile, when the file beside the driver has them; the description opens without them
// otherwise.
static void attachProfile(DddHandle* handle) {
    WCHAR* path = Ddd_GetCfgPath(handle);
    int err = 0;
    WCHAR* model = path ? Ddd_GetHeaderName(handle, &err) : nullptr;
    if (model) handle->cfgProfile = Profile_LoadSpecial(model, path);
    if (path) handle->dmeProfile = DmeProfile_Load(path, 1);
    Mem_Free(model);
    Mem_Free(path);
}

void DddHandle_Free(DddHandle* handle) {
    if (!handle) return;
    Profile_Free(handle->cfgProfile);
    DmeProfile_Free(handle->dmeProfile);
    DddHandle_DropPaperList(handle);
    Mem_Free(handle->main);
    Mem_Free(handle->secondary);
    Mem_Free(handle);
}

void DddHandle_DropPaperList(DddHandle* handle) {
    if (!handle) return;
    if (handle->paperList) Mem_Free(handle->paperList->entries);
    Mem_Free(handle->paperList);
    handle->paperList = nullptr;
}

DddHandle* Ddd_OpenPath(LPCWSTR path) {
    DddHandle* h = DddHandle_Alloc();
    if (!h) return nullptr;
    if (Ddd_OpenFiles(path, h->main, h->secondary)) {
        DddHandle_Free(h);
        return nullptr;
    }
    keepFileName(h, path);
    attachProfile(h);
    return h;
}

WCHAR* Ddd_GetDataFilePath(HANDLE printer) {
    auto* info = reinterpret_cast<DRIVER_INFO_2W*>(PrinterDriver_GetInfo(printer, 2));
    if (!info) return nullptr;
    WCHAR* path = info->pDataFile && info->pDataFile[0] ? Mem_DupText(info->pDataFile) : nullptr;
    Mem_Free(info);
    return path;
}

WCHAR* Ddd_GetCfgPath(DddHandle* handle) {
    if (!handle || !handle->fileName[0]) return nullptr;
    DddHeaderRecord* h = nullptr;
    if (Ddd_ReadHeader(handle->main, &h)) return nullptr;
    DddValue* v = &h->head;
    DddValue_Free(&v, 1);
    const WCHAR* name = handle->fileName;
    size_t n = 0, dot = SIZE_MAX;
    for (; name[n]; ++n)
        if (name[n] == WTEXT('.')) dot = n;
    if (dot != SIZE_MAX) n = dot;
    WCHAR dir[MAX_PATH];
    if (!Module_GetDirectory(dir, sizeof(dir))) return nullptr;
    size_t d = 0;
    while (dir[d]) ++d;
    auto* path = static_cast<WCHAR*>(Mem_Alloc((d + n + 5) * sizeof(WCHAR)));
    if (!path) return nullptr;
    std::memcpy(path, dir, d * sizeof(WCHAR));
    std::memcpy(path + d, name, n * sizeof(WCHAR));
    std::memcpy(path + d + n, WTEXT(".cfg"), 5 * sizeof(WCHAR));
    return path;
}

DddHandle* Ddd_Open(HANDLE printer) {
    DddHandle* h = DddHandle_Alloc();
    if (!h) return nullptr;
    WCHAR* path = Ddd_GetDataFilePath(printer);
    bool ok = path && Ddd_OpenFiles(path, h->main, h->secondary) == kDddOk;
    if (ok) keepFileName(h, path);
    Mem_Free(path);
    if (ok) {
        // An unreadable model name makes the description unusable.
        int err = 0;
        WCHAR* model = Ddd_GetHeaderName(h, &err);
        ok = model != nullptr;
        Mem_Free(model);
        if (!ok) {
            DddReader_Close(h->secondary);
            DddReader_Close(h->main);
        }
    }
    if (!ok) {
        DddHandle_Free(h);
        return nullptr;
    }
    attachProfile(h);
    return h;
}

int Ddd_Close(DddHandle* handle) {
    if (!handle) return 0;
    // Secondary first: the main reader owns the cache the two share.
    WORD closed = WORD(DddReader_Close(handle->secondary) | DddReader_Close(handle->main));
    DddHandle_Free(handle);
    return closed == 0 ? 1 : 0;
}

WCHAR* Ddd_GetHeaderName(DddHandle* handle, int* err) {
    int dummy;
    if (!err) err = &dummy;
    if (!handle) {
        *err = 1;
        return nullptr;
    }
    DddHeaderRecord* h = nullptr;
    WORD r = Ddd_ReadHeader(handle->main, &h);
    if (r) {
        *err = r == kDddNoMemory ? 3 : r == kDddNotFound ? 2 : 1;
        return nullptr;
    }
    WCHAR* name = Mem_DupText(h->modelName);
    DddValue* v = &h->head;
    DddValue_Free(&v, 1);
    *err = name ? 0 : 3;
    return name;
}

WORD Ddd_GetRecord(int mode, DddReader* main, DddReader* secondary, WORD kind, WORD id, WORD optionNumber,
                   DddValue** record) {
    return Ddd_ReadRecord(mode, main, secondary, kind, id, optionNumber, record);
}

WORD Ddd_GetRecordById(int mode, DddReader* main, DddReader* secondary, WORD kind, WORD n, DddValue** record) {
    if (record) *record = nullptr;
    if (!n) return kDddNotFound;
    return Ddd_ReadRecordByIndex(mode, main, secondary, kind, n, record);
}

WORD Ddd_GetRecordText(DddReader* main, DddReader* secondary, WORD kind, WORD id, WORD optionNumber,
                       WCHAR** text) {
    if (!text) return kDddBad;
    *text = nullptr;
    // Only these kinds start with a name.
    bool named = (kind >= kDddKindSetting && kind <= kDddKindSizeRanges2) || kind == kDddKindPaper ||
                 kind == kDddKindFont || kind == kDddKindOption || kind == kDddKindOption2;
    if (!named) return kDddBad;
    BYTE file;
    WORD r = DddReader_FindRecord(main, secondary, kDddRoleMain, kind, id, optionNumber, &file);
    if (r) return r;
    return DddReader_ReadName(DddReader_ForFile(main, secondary, file), text);
}

WORD Ddd_GetCount(DddReader* reader, WORD kind) {
    WORD count = 0;
    if (DddReader_SeekKindTable(reader, kind, 4) || DddReader_ReadU16(reader, &count)) return 0;
    return count;
}
