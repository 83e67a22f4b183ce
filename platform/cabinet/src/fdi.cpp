// FDI over libmspack: libmspack reads the cabinet and writes each entry through an I/O layer
// that forwards to the caller's callbacks, so nothing touches the disk unless the caller does.
// Which entries are written, and where, the caller decides through its notification callback.
#include <mspack.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fdi.h"

namespace {

// The flags the caller's open sees for the cabinet (_O_BINARY | _O_RDONLY | _O_SEQUENTIAL).
const int kOpenReadFlags = 0x8000 | 0x0000 | 0x0020;
// A name the I/O layer reads as "the caller's handle n", for files the caller opened itself.
const char kHandlePrefix[] = "\x01" "fdi-handle:";
// The attribute bit of an entry to be run after extraction.
const int kExecuteAttribute = 0x40;

struct Decompressor;

struct CallerFile {
    Decompressor* owner;
    INT_PTR hf;
    bool borrowed;  // opened by the caller; closing it is the caller's business
};

struct IoLayer {
    mspack_system sys;
    Decompressor* owner;
};

struct Decompressor {
    IoLayer io;
    PFNOPEN open;
    PFNREAD read;
    PFNWRITE write;
    PFNCLOSE close;
    PFNSEEK seek;
    PERF erf;
    mscab_decompressor* cabd;
};

Decompressor* ownerOf(mspack_system* self) { return reinterpret_cast<IoLayer*>(self)->owner; }

std::string handleName(INT_PTR hf) { return kHandlePrefix + std::to_string(static_cast<long long>(hf)); }

mspack_file* ioOpen(mspack_system* self, const char* filename, int mode) {
    Decompressor* d = ownerOf(self);
    const size_t prefix = sizeof(kHandlePrefix) - 1;
    if (std::strncmp(filename, kHandlePrefix, prefix) == 0)
        return reinterpret_cast<mspack_file*>(new CallerFile{d, INT_PTR(std::strtoll(filename + prefix, nullptr, 10)), true});
    // libmspack opens only cabinets by name, for reading.
    if (mode != MSPACK_SYS_OPEN_READ) return nullptr;
    const INT_PTR hf = d->open(const_cast<char*>(filename), kOpenReadFlags, 0);
    if (hf == -1) return nullptr;
    return reinterpret_cast<mspack_file*>(new CallerFile{d, hf, false});
}

void ioClose(mspack_file* file) {
    auto* f = reinterpret_cast<CallerFile*>(file);
    if (!f->borrowed) (void)f->owner->close(f->hf);
    delete f;
}

int ioRead(mspack_file* file, void* buffer, int bytes) {
    auto* f = reinterpret_cast<CallerFile*>(file);
    const UINT got = f->owner->read(f->hf, buffer, UINT(bytes));
    return got == UINT(-1) ? -1 : int(got);
}

int ioWrite(mspack_file* file, void* buffer, int bytes) {
    auto* f = reinterpret_cast<CallerFile*>(file);
    const UINT put = f->owner->write(f->hf, buffer, UINT(bytes));
    return put == UINT(-1) ? -1 : int(put);
}

int ioSeek(mspack_file* file, off_t offset, int mode) {
    auto* f = reinterpret_cast<CallerFile*>(file);
    if (offset < -0x80000000LL || offset > 0x7FFFFFFFLL) return -1;
    const int origin = mode == MSPACK_SYS_SEEK_START ? SEEK_SET : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR : SEEK_END;
    return f->owner->seek(f->hf, LONG(offset), origin) == -1 ? -1 : 0;
}

off_t ioTell(mspack_file* file) {
    auto* f = reinterpret_cast<CallerFile*>(file);
    return f->owner->seek(f->hf, 0, SEEK_CUR);
}

void ioMessage(mspack_file*, const char*, ...) {}

// libmspack's free has no context to find the caller's allocator by, so its working memory
// comes from this module's own.
void* ioAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void ioFree(void* memory) { std::free(memory); }
void ioCopy(void* src, void* dest, size_t bytes) { std::memmove(dest, src, bytes); }

BOOL fail(Decompressor* d, FDIERROR code) {
    d->erf->erfOper = code;
    d->erf->erfType = 0;
    d->erf->fError = TRUE;
    return FALSE;
}

FDIERROR openError(int mspackError) {
    switch (mspackError) {
        case MSPACK_ERR_OPEN: return FDIERROR_CABINET_NOT_FOUND;
        case MSPACK_ERR_SIGNATURE: return FDIERROR_NOT_A_CABINET;
        case MSPACK_ERR_NOMEMORY: return FDIERROR_ALLOC_FAIL;
        default: return FDIERROR_CORRUPT_CABINET;
    }
}

FDIERROR extractError(int mspackError) {
    switch (mspackError) {
        case MSPACK_ERR_WRITE: return FDIERROR_TARGET_FILE;
        case MSPACK_ERR_NOMEMORY: return FDIERROR_ALLOC_FAIL;
        case MSPACK_ERR_DECRUNCH:
        case MSPACK_ERR_CHECKSUM: return FDIERROR_MDI_FAIL;
        case MSPACK_ERR_DATAFORMAT: return FDIERROR_BAD_COMPR_TYPE;
        default: return FDIERROR_CORRUPT_CABINET;
    }
}

USHORT dosDate(const mscabd_file* f) {
    return USHORT(((f->date_y - 1980) & 0x7F) << 9 | (f->date_m & 15) << 5 | (f->date_d & 31));
}
USHORT dosTime(const mscabd_file* f) {
    return USHORT((f->time_h & 31) << 11 | (f->time_m & 63) << 5 | ((f->time_s / 2) & 31));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HFDI DIAMONDAPI FDICreate(PFNALLOC pfnalloc, PFNFREE pfnfree, PFNOPEN pfnopen,
                                                                  PFNREAD pfnread, PFNWRITE pfnwrite,
                                                                  PFNCLOSE pfnclose, PFNSEEK pfnseek, int,
                                                                  PERF perf) {
    if (!perf) return nullptr;
    std::memset(perf, 0, sizeof(*perf));
    if (!pfnalloc || !pfnfree || !pfnopen || !pfnread || !pfnwrite || !pfnclose || !pfnseek) {
        perf->erfOper = FDIERROR_ALLOC_FAIL;
        perf->fError = TRUE;
        return nullptr;
    }
    auto* d = new Decompressor{};
    d->io.sys = mspack_system{ioOpen, ioClose, ioRead, ioWrite, ioSeek, ioTell, ioMessage, ioAlloc, ioFree, ioCopy, nullptr};
    d->io.owner = d;
    d->open = pfnopen;
    d->read = pfnread;
    d->write = pfnwrite;
    d->close = pfnclose;
    d->seek = pfnseek;
    d->erf = perf;
    d->cabd = mspack_create_cab_decompressor(&d->io.sys);
    if (!d->cabd) {
        delete d;
        perf->erfOper = FDIERROR_ALLOC_FAIL;
        perf->fError = TRUE;
        return nullptr;
    }
    return d;
}

__attribute__((visibility("default"))) BOOL DIAMONDAPI FDIIsCabinet(HFDI hfdi, INT_PTR hf, PFDICABINETINFO pfdici) {
    auto* d = static_cast<Decompressor*>(hfdi);
    if (!d || !pfdici) return FALSE;
    const std::string name = handleName(hf);
    mscabd_cabinet* cab = d->cabd->open(d->cabd, name.c_str());
    if (!cab) return FALSE;
    unsigned files = 0, folders = 0;
    for (mscabd_file* f = cab->files; f; f = f->next) ++files;
    for (mscabd_folder* f = cab->folders; f; f = f->next) ++folders;
    *pfdici = FDICABINETINFO{LONG(cab->length), USHORT(folders), USHORT(files), cab->set_id, cab->set_index,
                             (cab->flags & MSCAB_HDR_RESV) ? TRUE : FALSE, (cab->flags & MSCAB_HDR_PREVCAB) ? TRUE : FALSE,
                             (cab->flags & MSCAB_HDR_NEXTCAB) ? TRUE : FALSE};
    d->cabd->close(d->cabd, cab);
    return TRUE;
}

__attribute__((visibility("default"))) BOOL DIAMONDAPI FDICopy(HFDI hfdi, char* pszCabinet, char* pszCabPath, int,
                                                                PFNFDINOTIFY pfnfdin, PFNFDIDECRYPT, void* pvUser) {
    auto* d = static_cast<Decompressor*>(hfdi);
    if (!d || !pszCabinet || !pfnfdin) return FALSE;
    std::string path = pszCabPath ? pszCabPath : "";
    const std::string full = path + pszCabinet;
    mscabd_cabinet* cab = d->cabd->open(d->cabd, full.c_str());
    if (!cab) return fail(d, openError(d->cabd->last_error(d->cabd)));

    FDINOTIFICATION n{};
    n.pv = pvUser;
    n.psz1 = cab->nextname ? cab->nextname : const_cast<char*>("");
    n.psz2 = cab->nextinfo ? cab->nextinfo : const_cast<char*>("");
    n.psz3 = path.data();
    n.setID = cab->set_id;
    n.iCabinet = cab->set_index;
    BOOL result = TRUE;
    if (pfnfdin(fdintCABINET_INFO, &n) == -1) result = fail(d, FDIERROR_USER_ABORT);

    for (mscabd_file* f = cab->files; result && f; f = f->next) {
        USHORT folderIndex = 0;
        for (mscabd_folder* fol = cab->folders; fol && fol != f->folder; fol = fol->next) ++folderIndex;
        n = FDINOTIFICATION{};
        n.pv = pvUser;
        n.psz1 = f->filename;
        n.cb = LONG(f->length);
        n.date = dosDate(f);
        n.time = dosTime(f);
        n.attribs = USHORT(f->attribs);
        n.iFolder = folderIndex;
        const INT_PTR hf = pfnfdin(fdintCOPY_FILE, &n);
        if (hf == -1) {
            result = fail(d, FDIERROR_USER_ABORT);
            break;
        }
        if (hf == 0) continue;
        const std::string target = handleName(hf);
        const int extracted = d->cabd->extract(d->cabd, f, target.c_str());
        n.hf = hf;
        n.cb = (f->attribs & kExecuteAttribute) ? 1 : 0;
        const INT_PTR closed = pfnfdin(fdintCLOSE_FILE_INFO, &n);
        if (extracted != MSPACK_ERR_OK) result = fail(d, extractError(extracted));
        else if (!closed) result = fail(d, FDIERROR_TARGET_FILE);
    }
    d->cabd->close(d->cabd, cab);
    return result;
}

__attribute__((visibility("default"))) BOOL DIAMONDAPI FDIDestroy(HFDI hfdi) {
    auto* d = static_cast<Decompressor*>(hfdi);
    if (!d) return FALSE;
    mspack_destroy_cab_decompressor(d->cabd);
    delete d;
    return TRUE;
}

}  // extern "C"
