// FCI over libgcab: the files a caller adds are read whole through its callbacks, gathered in
// folders, and at the flush the cabinet is made in memory by libgcab and written out through the
// caller's callbacks under the cabinet's name. libgcab has no setting for the set ID and the
// cabinet's index, and it stores a name's '/' as '\'; the header and the file entries it
// produced are given the caller's values.
#include <libgcab.h>

#include <cstring>
#include <string>
#include <vector>

#include "fci.h"

namespace {

// Flags the caller's open sees for the cabinet it is to write (the C runtime's values).
const int kOpenWriteFlags = 0x0002 | 0x8000 | 0x0100 | 0x0200;  // _O_RDWR | _O_BINARY | _O_CREAT | _O_TRUNC
const int kOpenWriteMode = 0x0100 | 0x0080;                      // _S_IREAD | _S_IWRITE
// Where the cabinet header keeps the set ID and the cabinet's index in its set.
const size_t kSetIdOffset = 32;
const size_t kCabinetIndexOffset = 34;
// Where the header keeps the first file entry's offset and the number of entries, and how long
// an entry is before its name.
const size_t kFirstFileOffset = 16;
const size_t kFileCountOffset = 28;
const size_t kFileEntryFixedSize = 16;

struct Folder {
    TCOMP compression;
    std::vector<GCabFile*> files;
    std::vector<std::string> names;  // as the caller gave them
};

struct Compressor {
    PERF erf;
    PFNFCIFILEPLACED filePlaced;
    PFNFCIOPEN open;
    PFNFCIREAD read;
    PFNFCIWRITE write;
    PFNFCICLOSE close;
    CCAB ccab;
    void* pv;
    std::vector<Folder> folders;
    bool folderOpen = false;
};

BOOL fail(Compressor* c, FCIERROR code, int systemError = 0) {
    c->erf->erfOper = code;
    c->erf->erfType = systemError;
    c->erf->fError = TRUE;
    return FALSE;
}

void releaseFolders(Compressor* c) {
    for (Folder& f : c->folders)
        for (GCabFile* file : f.files) g_object_unref(file);
    c->folders.clear();
    c->folderOpen = false;
}

// A DOS date and time as libgcab keeps them; 0 (no date) is the DOS epoch.
GDateTime* dosDateTime(USHORT date, USHORT time) {
    int year = 1980 + (date >> 9), month = (date >> 5) & 15, day = date & 31;
    if (month < 1 || month > 12 || day < 1) year = 1980, month = 1, day = 1;
    return g_date_time_new_utc(year, month, day, (time >> 11) % 24, ((time >> 5) & 63) % 60, double((time & 31) * 2 % 60));
}

void putWord(std::vector<unsigned char>& bytes, size_t at, unsigned value) {
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

size_t getLittleEndian(const std::vector<unsigned char>& bytes, size_t at, int count) {
    size_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + size_t(i)];
    return value;
}

// Writes each entry's name as the caller gave it: libgcab stored it with '\\' for '/', one
// character for one. False when the image's entries are not what libgcab was given.
bool restoreNames(std::vector<unsigned char>& image, const std::vector<std::string>& names) {
    const size_t count = getLittleEndian(image, kFileCountOffset, 2);
    size_t at = getLittleEndian(image, kFirstFileOffset, 4);
    for (size_t i = 0; i < count; ++i) {
        const size_t nameAt = at + kFileEntryFixedSize;
        if (nameAt >= image.size()) return false;
        const auto* end = static_cast<const unsigned char*>(std::memchr(image.data() + nameAt, 0, image.size() - nameAt));
        if (!end) return false;
        const std::string stored(reinterpret_cast<const char*>(image.data() + nameAt), size_t(end - (image.data() + nameAt)));
        bool found = false;
        for (const std::string& name : names) {
            std::string converted = name;
            for (char& ch : converted)
                if (ch == '/') ch = '\\';
            if (converted == stored) {
                std::memcpy(image.data() + nameAt, name.data(), name.size());
                found = true;
                break;
            }
        }
        if (!found) return false;
        at = nameAt + stored.size() + 1;
    }
    return true;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HFCI DIAMONDAPI FCICreate(PERF perf, PFNFCIFILEPLACED pfnfcifp, PFNFCIALLOC,
                                                                  PFNFCIFREE, PFNFCIOPEN pfnopen, PFNFCIREAD pfnread,
                                                                  PFNFCIWRITE pfnwrite, PFNFCICLOSE pfnclose,
                                                                  PFNFCISEEK, PFNFCIDELETE, PFNFCIGETTEMPFILE,
                                                                  PCCAB pccab, void* pv) {
    if (!perf) return nullptr;
    std::memset(perf, 0, sizeof(*perf));
    if (!pfnopen || !pfnread || !pfnwrite || !pfnclose || !pccab) {
        perf->erfOper = FCIERR_CAB_FILE;
        perf->fError = TRUE;
        return nullptr;
    }
    auto* c = new Compressor{perf, pfnfcifp, pfnopen, pfnread, pfnwrite, pfnclose, *pccab, pv, {}, false};
    return c;
}

__attribute__((visibility("default"))) BOOL DIAMONDAPI FCIAddFile(HFCI hfci, LPSTR pszSourceFile, LPSTR pszFileName,
                                                                   BOOL fExecute, PFNFCIGETNEXTCABINET,
                                                                   PFNFCISTATUS pfnfcis, PFNFCIGETOPENINFO pfnfcigoi,
                                                                   TCOMP typeCompress) {
    auto* c = static_cast<Compressor*>(hfci);
    if (!c || !pszSourceFile || !pszFileName || !pfnfcigoi) return c ? fail(c, FCIERR_OPEN_SRC) : FALSE;
    const TCOMP type = typeCompress & tcompMASK_TYPE;
    if (type != tcompTYPE_NONE && type != tcompTYPE_MSZIP) return fail(c, FCIERR_BAD_COMPR_TYPE);

    USHORT date = 0, time = 0, attribs = 0;
    int err = 0;
    const INT_PTR hf = pfnfcigoi(pszSourceFile, &date, &time, &attribs, &err, c->pv);
    if (hf == -1) return fail(c, FCIERR_OPEN_SRC, err);
    std::vector<unsigned char> data;
    unsigned char chunk[CB_MAX_CHUNK];
    for (;;) {
        const UINT got = c->read(hf, chunk, sizeof(chunk), &err, c->pv);
        if (got == UINT(-1)) {
            (void)c->close(hf, &err, c->pv);
            return fail(c, FCIERR_READ_SRC, err);
        }
        if (got == 0) break;
        data.insert(data.end(), chunk, chunk + got);
    }
    if (c->close(hf, &err, c->pv) != 0) return fail(c, FCIERR_READ_SRC, err);

    if (!c->folderOpen || c->folders.back().compression != type) {
        // libgcab writes one folder a cabinet.
        if (!c->folders.empty()) return fail(c, FCIERR_CAB_FORMAT_LIMIT);
        c->folders.push_back(Folder{type, {}, {}});
        c->folderOpen = true;
    }
    GBytes* bytes = g_bytes_new(data.data(), data.size());
    GCabFile* file = gcab_file_new_with_bytes(pszFileName, bytes);
    g_bytes_unref(bytes);
    GDateTime* when = dosDateTime(date, time);
    gcab_file_set_date_time(file, when);
    g_date_time_unref(when);
    // The execute flag is the attribute bit FCI keeps for it.
    gcab_file_set_attributes(file, attribs | (fExecute ? 0x40u : 0u));
    c->folders.back().files.push_back(file);
    c->folders.back().names.push_back(pszFileName);
    if (c->filePlaced) (void)c->filePlaced(&c->ccab, pszFileName, LONG(data.size()), FALSE, c->pv);
    if (pfnfcis && pfnfcis(statusFile, ULONG(data.size()), ULONG(data.size()), c->pv) == -1)
        return fail(c, FCIERR_USER_ABORT);
    return TRUE;
}

__attribute__((visibility("default"))) BOOL DIAMONDAPI FCIFlushFolder(HFCI hfci, PFNFCIGETNEXTCABINET,
                                                                       PFNFCISTATUS pfnfcis) {
    auto* c = static_cast<Compressor*>(hfci);
    if (!c) return FALSE;
    c->folderOpen = false;
    if (pfnfcis && pfnfcis(statusFolder, 0, 0, c->pv) == -1) return fail(c, FCIERR_USER_ABORT);
    return TRUE;
}

__attribute__((visibility("default"))) BOOL DIAMONDAPI FCIFlushCabinet(HFCI hfci, BOOL, PFNFCIGETNEXTCABINET,
                                                                        PFNFCISTATUS pfnfcis) {
    auto* c = static_cast<Compressor*>(hfci);
    if (!c) return FALSE;
    GCabCabinet* cabinet = gcab_cabinet_new();
    GError* error = nullptr;
    bool ok = true;
    for (Folder& f : c->folders) {
        GCabFolder* folder = gcab_folder_new(f.compression == tcompTYPE_MSZIP ? GCAB_COMPRESSION_MSZIP : GCAB_COMPRESSION_NONE);
        for (GCabFile* file : f.files) ok = ok && gcab_folder_add_file(folder, file, FALSE, nullptr, &error);
        ok = ok && gcab_cabinet_add_folder(cabinet, folder, &error);
        g_object_unref(folder);
    }
    GOutputStream* out = g_memory_output_stream_new_resizable();
    ok = ok && gcab_cabinet_write_simple(cabinet, out, nullptr, nullptr, nullptr, &error);
    ok = ok && g_output_stream_close(out, nullptr, &error);
    std::vector<std::string> names;
    for (const Folder& f : c->folders) names.insert(names.end(), f.names.begin(), f.names.end());
    std::vector<unsigned char> image;
    if (ok) {
        const auto* data = static_cast<const unsigned char*>(g_memory_output_stream_get_data(G_MEMORY_OUTPUT_STREAM(out)));
        image.assign(data, data + g_memory_output_stream_get_data_size(G_MEMORY_OUTPUT_STREAM(out)));
    }
    if (error) g_error_free(error);
    g_object_unref(out);
    g_object_unref(cabinet);
    releaseFolders(c);
    if (!ok || image.size() < kCabinetIndexOffset + 2 || !restoreNames(image, names)) return fail(c, FCIERR_MCI_FAIL);
    putWord(image, kSetIdOffset, c->ccab.setID);
    putWord(image, kCabinetIndexOffset, c->ccab.iCab > 0 ? unsigned(c->ccab.iCab - 1) : 0u);

    if (pfnfcis && pfnfcis(statusCabinet, ULONG(image.size()), ULONG(image.size()), c->pv) == -1)
        return fail(c, FCIERR_USER_ABORT);
    std::string name = std::string(c->ccab.szCabPath) + c->ccab.szCab;
    int err = 0;
    const INT_PTR hf = c->open(name.data(), kOpenWriteFlags, kOpenWriteMode, &err, c->pv);
    if (hf == -1) return fail(c, FCIERR_CAB_FILE, err);
    const bool written = image.empty() || c->write(hf, image.data(), UINT(image.size()), &err, c->pv) == UINT(image.size());
    const bool closed = c->close(hf, &err, c->pv) == 0;
    if (!written || !closed) return fail(c, FCIERR_CAB_FILE, err);
    return TRUE;
}

__attribute__((visibility("default"))) BOOL DIAMONDAPI FCIDestroy(HFCI hfci) {
    auto* c = static_cast<Compressor*>(hfci);
    if (!c) return FALSE;
    releaseFolders(c);
    delete c;
    return TRUE;
}

}  // extern "C"
