// SetupIterateCabinetW over libmspack: the cabinet is read from its host file, and each file the
// caller's callback asks for is written beside its target under a name of its own and renamed
// onto the target once whole, so a process killed on the way leaves the old file or the new one.
#include <fcntl.h>
#include <mspack.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "setup_cabinet_internal.h"
#include "setupapi.h"
#include "win/plat.h"

namespace {

struct HostFile {
    int fd;
};

mspack_file* ioOpen(mspack_system*, const char* filename, int mode) {
    int fd = -1;
    if (mode == MSPACK_SYS_OPEN_READ)
        fd = ::open(filename, O_RDONLY | O_CLOEXEC);
    else if (mode == MSPACK_SYS_OPEN_WRITE)  // only the private file beside a target
        fd = ::open(filename, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    return reinterpret_cast<mspack_file*>(new HostFile{fd});
}

void ioClose(mspack_file* file) {
    auto* f = reinterpret_cast<HostFile*>(file);
    ::close(f->fd);
    delete f;
}

int ioRead(mspack_file* file, void* buffer, int bytes) {
    for (;;) {
        const ssize_t n = ::read(reinterpret_cast<HostFile*>(file)->fd, buffer, size_t(bytes));
        if (n >= 0 || errno != EINTR) return int(n);
    }
}

int ioWrite(mspack_file* file, void* buffer, int bytes) {
    const char* at = static_cast<const char*>(buffer);
    int left = bytes;
    while (left > 0) {
        const ssize_t n = ::write(reinterpret_cast<HostFile*>(file)->fd, at, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        at += n;
        left -= int(n);
    }
    return bytes;
}

int ioSeek(mspack_file* file, off_t offset, int mode) {
    const int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR : SEEK_END;
    return ::lseek(reinterpret_cast<HostFile*>(file)->fd, offset, whence) < 0 ? -1 : 0;
}

off_t ioTell(mspack_file* file) { return ::lseek(reinterpret_cast<HostFile*>(file)->fd, 0, SEEK_CUR); }
void ioMessage(mspack_file*, const char*, ...) {}
void* ioAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void ioFree(void* p) { std::free(p); }
void ioCopy(void* src, void* dest, size_t bytes) { std::memmove(dest, src, bytes); }

mspack_system hostSystem{ioOpen, ioClose, ioRead, ioWrite, ioSeek, ioTell, ioMessage, ioAlloc, ioFree, ioCopy, nullptr};

// A name as the cabinet holds it: UTF-8 when the entry says so, else one character per byte.
std::u16string entryName(const mscabd_file& file) {
    if (file.attribs & MSCAB_ATTRIB_UTF_NAME) return plat::fromUtf8(file.filename);
    std::u16string out;
    for (const char* c = file.filename; *c; ++c) out.push_back(char16_t(static_cast<unsigned char>(*c)));
    return out;
}

WORD dosDate(const mscabd_file& f) { return WORD(((f.date_y - 1980) << 9) | (f.date_m << 5) | f.date_d); }
WORD dosTime(const mscabd_file& f) { return WORD((f.time_h << 11) | (f.time_m << 5) | (f.time_s / 2)); }

// The cabinet's date and time of a file (local time, as cabinets keep it) on the written file.
void stampTime(int fd, WORD date, WORD time) {
    FILETIME local{}, utc{};
    if (!DosDateTimeToFileTime(date, time, &local) || !LocalFileTimeToFileTime(&local, &utc)) return;
    const long long ticks = (static_cast<long long>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
    const long long unixTicks = ticks - 116444736000000000LL;
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time_t(unixTicks / 10000000);
    times[0].tv_nsec = times[1].tv_nsec = long(unixTicks % 10000000) * 100;
    (void)::futimens(fd, times);
}

// Writes one entry whole at the target; a Windows error code, 0 when it was written. Unflushed,
// the entry is renamed into place without its fsync: for a caller that flushes it itself before
// anyone relies on it.
DWORD writeEntry(mscab_decompressor* cabd, mscabd_file* file, const std::u16string& target, bool flushed) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return ERROR_ACCESS_DENIED;
    const std::filesystem::path host = plat::hostPath(target);
    std::error_code ec;
    if (!std::filesystem::is_directory(host.parent_path(), ec)) return ERROR_PATH_NOT_FOUND;
    const std::filesystem::path partial =
        host.parent_path() / ("." + host.filename().string() + ".part-" + std::to_string(::getpid()));
    std::filesystem::remove(partial, ec);
    if (cabd->extract(cabd, file, partial.c_str()) != MSPACK_ERR_OK) {
        std::filesystem::remove(partial, ec);
        return ERROR_INVALID_DATA;
    }
    const int fd = ::open(partial.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool synced = fd >= 0 && (!flushed || ::fsync(fd) == 0);
    if (fd >= 0) {
        stampTime(fd, dosDate(*file), dosTime(*file));
        ::close(fd);
    }
    if (!synced || ::rename(partial.c_str(), host.c_str()) != 0) {
        std::filesystem::remove(partial, ec);
        return ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
}

BOOL failWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

namespace plat::setup {

BOOL iterateCabinet(PCWSTR CabinetFile, PSP_FILE_CALLBACK_W MsgHandler, PVOID Context, bool flushEach) {
    const std::u16string cabinet(CabinetFile);
    const std::filesystem::path host = plat::hostPath(cabinet);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(host, ec)) return failWith(ERROR_FILE_NOT_FOUND);
    mscab_decompressor* cabd = mspack_create_cab_decompressor(&hostSystem);
    if (!cabd) return failWith(ERROR_NOT_ENOUGH_MEMORY);
    mscabd_cabinet* cab = cabd->open(cabd, host.c_str());
    if (!cab) {
        mspack_destroy_cab_decompressor(cabd);
        return failWith(ERROR_INVALID_DATA);
    }
    const size_t slash = cabinet.find_last_of(u"\\/");
    const std::u16string folder = slash == std::u16string::npos ? std::u16string() : cabinet.substr(0, slash + 1);
    const std::u16string file = slash == std::u16string::npos ? cabinet : cabinet.substr(slash + 1);
    const std::u16string disk;
    CABINET_INFO_W info{folder.c_str(), file.c_str(), disk.c_str(), USHORT(cab->set_id), USHORT(cab->set_index)};
    DWORD error = MsgHandler(Context, SPFILENOTIFY_CABINETINFO, UINT_PTR(&info), 0);
    for (mscabd_file* entry = cab->files; entry && error == ERROR_SUCCESS; entry = entry->next) {
        const std::u16string name = entryName(*entry);
        FILE_IN_CABINET_INFO_W in{};
        in.NameInCabinet = name.c_str();
        in.FileSize = entry->length;
        in.DosDate = dosDate(*entry);
        in.DosTime = dosTime(*entry);
        in.DosAttribs = WORD(entry->attribs & 0x27);
        SetLastError(ERROR_SUCCESS);
        const UINT answer = MsgHandler(Context, SPFILENOTIFY_FILEINCABINET, UINT_PTR(&in), UINT_PTR(CabinetFile));
        if (answer == FILEOP_SKIP) continue;
        if (answer != FILEOP_DOIT) {
            // The callback tells why through the thread's error or the record's.
            error = GetLastError();
            if (error == ERROR_SUCCESS) error = in.Win32Error;
            if (error == ERROR_SUCCESS) error = ERROR_OPERATION_ABORTED;
            break;
        }
        in.FullTargetName[MAX_PATH - 1] = 0;
        const std::u16string target(in.FullTargetName);
        FILEPATHS_W paths{target.c_str(), CabinetFile, UINT(target.empty() ? ERROR_INVALID_NAME : writeEntry(cabd, entry, target, flushEach)), 0};
        error = MsgHandler(Context, SPFILENOTIFY_FILEEXTRACTED, UINT_PTR(&paths), 0);
    }
    cabd->close(cabd, cab);
    mspack_destroy_cab_decompressor(cabd);
    if (error != ERROR_SUCCESS) return failWith(error);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace plat::setup

extern "C" WINBASEAPI BOOL WINAPI SetupIterateCabinetW(PCWSTR CabinetFile, DWORD Reserved, PSP_FILE_CALLBACK_W MsgHandler,
                                                       PVOID Context) {
    if (!CabinetFile || !MsgHandler || Reserved != 0) return failWith(ERROR_INVALID_PARAMETER);
    return plat::setup::iterateCabinet(CabinetFile, MsgHandler, Context, true);
}
