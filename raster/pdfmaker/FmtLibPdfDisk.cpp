// The PDF maker's temporary files. Names are in the ANSI code page, as the task's working
// directory comes; the streams are opened through the runtime's wide-name calls.
#include "FmtLibPdfDisk.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "FmtLibPdfDiag.h"

namespace {

std::basic_string<WCHAR> widePath(const char* path) {
    const int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (n <= 0) return {};
    std::basic_string<WCHAR> out(size_t(n), WCHAR(0));
    MultiByteToWideChar(CP_ACP, 0, path, -1, out.data(), n);
    out.resize(size_t(n - 1));
    return out;
}

std::basic_string<WCHAR> wideMode(const char* mode) {
    std::basic_string<WCHAR> out;
    for (const char* p = mode; *p; ++p) out += WCHAR(*p);
    return out;
}

int32_t openFailure(const FMTLIBPdfDiskParam* p, int err) {
    FmtLibPdfDiag("FmtLibPdfDiskLocalFopen() : fopen() error.\n");
    FmtLibPdfDiag("Can't open \"%s\", errno = %d.\n", p->path, err);
    return err == ENOMEM ? FMTL_PDF_DISK_ERR_NOMEM : FMTL_PDF_DISK_ERR_FILE;
}

int32_t statusError(const char* function, const FMTLIBPdfDiskParam* p) {
    FmtLibPdfDiag("%s() Status error(status = %d).\n", function, p->status);
    return FMTL_PDF_DISK_ERR_STATUS;
}

int32_t dataError(const char* function, const char* what) {
    FmtLibPdfDiag("%s() Data error(%s).\n", function, what);
    return FMTL_PDF_DISK_ERR_DATA;
}

int32_t noDisk(const char* function) {
    FmtLibPdfDiag("%s() No HDD Error!!!\n", function);
    return FMTL_PDF_DISK_ERR_NO_HDD;
}

int32_t closeStream(FMTLIBPdfDiskParam* p) {
    if (p->stream == nullptr) return FMTL_PDF_DISK_OK;
    const int rc = std::fclose(p->stream);
    p->stream = nullptr;
    if (rc != 0) {
        FmtLibPdfDiag("FmtLibPdfDiskWrite() : fclose() error.\n");
        FmtLibPdfDiag("errno = %d\n", errno);
        return FMTL_PDF_DISK_ERR_FILE;
    }
    return FMTL_PDF_DISK_OK;
}

}  // namespace

bool FmtLibPdfRemoveFile(const char* path) {
    const auto wide = widePath(path);
    if (wide.empty()) return false;
    return _wremove(wide.c_str()) == 0 || errno == ENOENT;
}

FILE* FmtLibPdfOpenFile(const char* path, const char* mode) {
    const auto wide = widePath(path);
    if (wide.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    std::string m(mode);
    // Whatever lies at the name (a file left by a killed task, a link put there) is neither
    // written through nor taken away: the new file is made here, for its owner only.
    if (m[0] == 'w' && m.find('x') == std::string::npos) m += 'x';
    return _wfopen(wide.c_str(), wideMode(m.c_str()).c_str());
}

int32_t FmtLibPdfDiskInit(FMTLIBPdfDiskParam** disk_point) {
    if (disk_point == nullptr) return dataError("FmtLibPdfDiskInit", "disk_point");
    auto* p = new (std::nothrow) FMTLIBPdfDiskParam{};
    if (p == nullptr) {
        FmtLibPdfDiag("FmtLibPdfDiskInit() malloc() error(FMTLIBPdfDiskParam).\n");
        return FMTL_PDF_DISK_ERR_ALLOC;
    }
    p->status = FMTL_PDF_DISK_CREATED;
    *disk_point = p;
    return FMTL_PDF_DISK_OK;
}

int32_t FmtLibPdfDiskEnd(FMTLIBPdfDiskParam* pparam) {
    if (pparam == nullptr) return dataError("FmtLibPdfDiskEnd", "pparam");
    delete pparam;
    return FMTL_PDF_DISK_OK;
}

int32_t FmtLibPdfDiskSetParam(FMTLIBPdfDiskParam* pparam, int number, const char* directory, const char* name) {
    if (pparam == nullptr || name == nullptr) return dataError("FmtLibPdfDiskSetParam", "pparam, name");
    if (pparam->status != FMTL_PDF_DISK_CREATED) return statusError("FmtLibPdfDiskSetParam", pparam);
    if (directory == nullptr || directory[0] == 0) {
        pparam->status = FMTL_PDF_DISK_NO_HDD;
        return FMTL_PDF_DISK_OK;
    }
    pparam->status = FMTL_PDF_DISK_CLOSED;
    int dirLength = int(std::strlen(directory));
    if (dirLength < 1 || dirLength > kFmtLibPdfDiskMaxDir) {
        FmtLibPdfDiag("FmtLibPdfDiskSetParam() Data error(path length = %d).\n", dirLength);
        return FMTL_PDF_DISK_ERR_DATA;
    }
    if (directory[dirLength - 1] == '/') --dirLength;
    char digits[16];
    const int digitCount = std::snprintf(digits, sizeof digits, "%d", number);
    const int full = digitCount + dirLength + int(std::strlen(name)) + 1;
    if (full > kFmtLibPdfDiskMaxPath) {
        FmtLibPdfDiag("FmtLibPdfDiskSetParam() Full name over(len = %d).\n", full);
        return FMTL_PDF_DISK_ERR_DATA;
    }
    std::snprintf(pparam->path, sizeof pparam->path, "%.*s/%s%s", dirLength, directory, digits, name);
    pparam->stream = nullptr;
    pparam->count = 0;
    return FMTL_PDF_DISK_OK;
}

int32_t FmtLibPdfDiskLocalFopen(FMTLIBPdfDiskParam* pparam, const char* mode) {
    const bool writing = mode[0] == 'w';
    // A write after a close starts the handle's own file again.
    if (writing && pparam->made) FmtLibPdfRemoveFile(pparam->path);
    pparam->stream = FmtLibPdfOpenFile(pparam->path, mode);
    if (pparam->stream == nullptr) return openFailure(pparam, errno);
    if (writing) pparam->made = true;
    return FMTL_PDF_DISK_OK;
}

int32_t FmtLibPdfDiskWrite(FMTLIBPdfDiskParam* pparam, const void* buf, int size) {
    if (pparam == nullptr || buf == nullptr) return dataError("FmtLibPdfDiskWrite", "pparam, buf");
    switch (pparam->status) {
    case FMTL_PDF_DISK_NO_HDD: return noDisk("FmtLibPdfDiskWrite");
    case FMTL_PDF_DISK_CLOSED:
        if (int32_t rc = FmtLibPdfDiskLocalFopen(pparam, "wb")) return rc;
        pparam->count = 0;
        break;
    case FMTL_PDF_DISK_WRITING: break;
    default: return statusError("FmtLibPdfDiskWrite", pparam);
    }
    pparam->status = FMTL_PDF_DISK_WRITING;
    if (size <= 0) return FMTL_PDF_DISK_OK;
    if (std::fwrite(buf, 1, size_t(size), pparam->stream) != size_t(size)) {
        const int err = errno;
        FmtLibPdfDiag("FmtLibPdfDiskWrite() : fwrite() error.\n");
        FmtLibPdfDiag("Can't write to \"%s\", errno = %d.\n", pparam->path, err);
        return err == ENOMEM ? FMTL_PDF_DISK_ERR_NOMEM : FMTL_PDF_DISK_ERR_FILE;
    }
    pparam->count += size;
    return FMTL_PDF_DISK_OK;
}

int32_t FmtLibPdfDiskSeekWrite(FMTLIBPdfDiskParam* pparam, long offset, int origin, const void* buf, int size) {
    if (pparam == nullptr || buf == nullptr) return dataError("FmtLibPdfDiskSeekWrite", "pparam, buf");
    if (pparam->status == FMTL_PDF_DISK_NO_HDD) return noDisk("FmtLibPdfDiskSeekWrite");
    if (pparam->status != FMTL_PDF_DISK_WRITING) return statusError("FmtLibPdfDiskSeekWrite", pparam);
    if (std::fseek(pparam->stream, offset, origin) != 0) {
        FmtLibPdfDiag("FmtLibPdfDiskSeekWrite() : fseek() error.\n");
        FmtLibPdfDiag("Can't seek \"%s\", errno = %d.\n", pparam->path, errno);
        return FMTL_PDF_DISK_ERR_FILE;
    }
    const bool written = size <= 0 || std::fwrite(buf, 1, size_t(size), pparam->stream) == size_t(size);
    const int err = errno;
    std::fseek(pparam->stream, 0, SEEK_END);
    if (!written) {
        FmtLibPdfDiag("FmtLibPdfDiskSeekWrite() : fwrite() error.\n");
        FmtLibPdfDiag("Can't write to \"%s\", errno = %d.\n", pparam->path, err);
        return err == ENOMEM ? FMTL_PDF_DISK_ERR_NOMEM : FMTL_PDF_DISK_ERR_FILE;
    }
    return FMTL_PDF_DISK_OK;
}

int32_t FmtLibPdfDiskRead(FMTLIBPdfDiskParam* pparam, void* buf, int size) {
    if (pparam == nullptr || buf == nullptr) return dataError("FmtLibPdfDiskRead", "pparam, buf");
    switch (pparam->status) {
    case FMTL_PDF_DISK_NO_HDD: return noDisk("FmtLibPdfDiskRead");
    case FMTL_PDF_DISK_CLOSED:
        if (int32_t rc = FmtLibPdfDiskLocalFopen(pparam, "rb")) return rc;
        break;
    case FMTL_PDF_DISK_WRITING:
        if (int32_t rc = closeStream(pparam)) return rc;
        if (int32_t rc = FmtLibPdfDiskLocalFopen(pparam, "rb")) return rc;
        break;
    case FMTL_PDF_DISK_READING: break;
    default: return statusError("FmtLibPdfDiskRead", pparam);
    }
    pparam->status = FMTL_PDF_DISK_READING;
    if (pparam->count == 0 || size <= 0) return 0;
    const size_t got = std::fread(buf, 1, size_t(size), pparam->stream);
    if (got < size_t(size) && std::ferror(pparam->stream)) {
        FmtLibPdfDiag("FmtLibPdfDiskRead() : fread() error.\n");
        FmtLibPdfDiag("Can't read \"%s\", errno = %d.\n", pparam->path, errno);
        return FMTL_PDF_DISK_ERR_FILE;
    }
    if (got > size_t(pparam->count)) {
        FmtLibPdfDiag("FmtLibPdfDiskRead() size = %d, ret_cnt = %d.\n", size, int(got));
        return FMTL_PDF_DISK_ERR_DATA;
    }
    pparam->count -= int32_t(got);
    return int32_t(got);
}

int32_t FmtLibPdfDiskOpen(FMTLIBPdfDiskParam* pparam, const char* path) {
    if (pparam == nullptr || path == nullptr) return dataError("FmtLibPdfDiskOpen", "pparam, path");
    if (pparam->status < FMTL_PDF_DISK_CLOSED) return statusError("FmtLibPdfDiskOpen", pparam);
    if (pparam->stream != nullptr) {
        if (int32_t rc = closeStream(pparam)) return rc;
    }
    pparam->status = FMTL_PDF_DISK_READING;
    const int length = int(std::strlen(path));
    if (length > kFmtLibPdfDiskMaxPath) {
        FmtLibPdfDiag("FmtLibPdfDiskOpen() Full name over(len = %d).\n", length);
        return FMTL_PDF_DISK_ERR_DATA;
    }
    std::memcpy(pparam->path, path, size_t(length) + 1);
    pparam->count = 0;
    pparam->made = false;
    if (int32_t rc = FmtLibPdfDiskLocalFopen(pparam, "rb")) return rc;
    if (std::fseek(pparam->stream, 0, SEEK_END) != 0) {
        FmtLibPdfDiag("FmtLibPdfDiskOpen() : fseek() error.\n");
        FmtLibPdfDiag("Can't seek \"%s\", errno = %d.\n", pparam->path, errno);
        return FMTL_PDF_DISK_ERR_FILE;
    }
    const long end = std::ftell(pparam->stream);
    if (end < 0) {
        FmtLibPdfDiag("FmtLibPdfDiskOpen() : ftell() error.\n");
        FmtLibPdfDiag("Can't tell \"%s\", errno = %d.\n", pparam->path, errno);
        return FMTL_PDF_DISK_ERR_FILE;
    }
    std::rewind(pparam->stream);
    pparam->count = int32_t(end);
    return FMTL_PDF_DISK_OK;
}

int32_t FmtLibPdfDiskGetSize(FMTLIBPdfDiskParam* pparam, int* size) {
    if (pparam == nullptr || size == nullptr) return dataError("FmtLibPdfDiskGetSize", "pparam, size");
    switch (pparam->status) {
    case FMTL_PDF_DISK_NO_HDD: return noDisk("FmtLibPdfDiskGetSize");
    case FMTL_PDF_DISK_CLOSED: *size = 0; return FMTL_PDF_DISK_OK;
    case FMTL_PDF_DISK_WRITING:
    case FMTL_PDF_DISK_READING: *size = pparam->count; return FMTL_PDF_DISK_OK;
    default: return statusError("FmtLibPdfDiskGetSize", pparam);
    }
}

int32_t FmtLibPdfDiskClose(FMTLIBPdfDiskParam* pparam) {
    if (pparam == nullptr) return dataError("FmtLibPdfDiskClose", "pparam");
    switch (pparam->status) {
    case FMTL_PDF_DISK_NO_HDD:
    case FMTL_PDF_DISK_CLOSED: return FMTL_PDF_DISK_OK;
    case FMTL_PDF_DISK_WRITING:
    case FMTL_PDF_DISK_READING:
        pparam->status = FMTL_PDF_DISK_CLOSED;
        pparam->count = 0;
        return closeStream(pparam);
    default: return statusError("FmtLibPdfDiskClose", pparam);
    }
}

const char* FmtLibPdfDiskGetFilePath(FMTLIBPdfDiskParam* pparam) {
    if (pparam == nullptr) {
        dataError("FmtLibPdfDiskGetFilePath", "pparam");
        return nullptr;
    }
    if (pparam->status < FMTL_PDF_DISK_CLOSED) {
        statusError("FmtLibPdfDiskGetFilePath", pparam);
        return nullptr;
    }
    return pparam->path;
}

int32_t FmtLibPdfDiskDelete(FMTLIBPdfDiskParam* pparam) {
    if (pparam == nullptr) return dataError("FmtLibPdfDiskDelete", "pparam");
    if (pparam->status == FMTL_PDF_DISK_NO_HDD) return FMTL_PDF_DISK_OK;
    if (pparam->status == FMTL_PDF_DISK_CREATED) return statusError("FmtLibPdfDiskDelete", pparam);
    pparam->status = FMTL_PDF_DISK_CLOSED;
    pparam->count = 0;
    const int32_t rc = closeStream(pparam);
    FmtLibPdfRemoveFile(pparam->path);  // a file never made is deleted as well
    pparam->made = false;
    return rc;
}
