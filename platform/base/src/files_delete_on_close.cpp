// Files opened with FILE_FLAG_DELETE_ON_CLOSE that their opener's death leaves behind.
//
// Windows deletes such a file when its handles close, also when the kernel closes them for a
// process that was killed; here a killed process closes nothing, so the file would stay. Each
// such open therefore
// - holds a read lock on a marker byte of the file (an open-file-description lock, which the
//   kernel drops with the process), and
// - leaves a record under <host root>/delete-on-close naming the file, named after the process
//   (its pid and start time), removed when the open closes.
// The first file open of a process on a host root sweeps the records of processes that are
// gone: a record whose file no open with the flag holds any more has its file deleted, if the
// name still means that file, and goes. The name stays usable while the file is open, as on Windows, since
// callers hand it on (a language file read by its name).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "files_internal.h"
#include "sync_internal.h"
#include "win/plat.h"

namespace plat::files {

namespace {

std::filesystem::path recordFolder() { return plat::hostRoot() / "delete-on-close"; }

bool markerHeldByOther(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kDeleteOnCloseMarker;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// A record's content: "<dev> <ino> <host path>".
bool readRecord(const std::filesystem::path& record, dev_t* dev, ino_t* ino, std::string* path) {
    FILE* f = std::fopen(record.c_str(), "rb");
    if (!f) return false;
    unsigned long long d = 0, i = 0;
    char text[4200];
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    int used = 0;
    if (std::sscanf(text, "%llu %llu %n", &d, &i, &used) != 2 || used <= 0 || size_t(used) >= n) return false;
    *dev = dev_t(d);
    *ino = ino_t(i);
    *path = std::string(text + used, n - size_t(used));
    return true;
}

// Deletes the file of a record whose process is gone and that no other open with the flag
// holds, and the record; a record of a live process, or of a file still held, stays.
void sweepRecord(const std::filesystem::path& record) {
    int pid = 0;
    unsigned long long start = 0;
    if (std::sscanf(record.filename().c_str(), "%d-%llu-", &pid, &start) != 2 || plat::sync::processAlive(pid, start))
        return;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string path;
    if (readRecord(record, &dev, &ino, &path)) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
        if (fd >= 0) {
            struct stat st;
            const bool same = ::fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
            if (same && markerHeldByOther(fd)) {
                ::close(fd);
                return;
            }
            // Only the file the record names: the name may mean another file by now.
            struct stat named;
            if (same && ::lstat(path.c_str(), &named) == 0 && named.st_dev == dev && named.st_ino == ino)
                ::unlink(path.c_str());
            ::close(fd);
        }
    }
    ::unlink(record.c_str());
}

std::mutex g_sweptLock;
bool g_swept = false;
std::string g_sweptRoot;  // the host root setting this process has swept under

}  // namespace

void sweepDeadDeleteOnClose() {
    // Looked at on every open, so by the setting that names the root, not the root itself.
    const char* setting = std::getenv("M714E_HOST_ROOT");
    {
        std::lock_guard hold(g_sweptLock);
        if (g_swept && g_sweptRoot == (setting ? setting : "")) return;
        g_swept = true;
        g_sweptRoot = setting ? setting : "";
    }
    const std::filesystem::path folder = recordFolder();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        sweepRecord(folder / name);
    }
    ::closedir(dir);
}

std::string noteDeleteOnClose(int markerFd, const std::filesystem::path& path, dev_t dev, ino_t ino) {
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kDeleteOnCloseMarker;
    fl.l_len = 1;
    if (::fcntl(markerFd, F_OFD_SETLK, &fl) != 0) return {};
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    const std::filesystem::path folder = recordFolder();
    if (!plat::createOwnerDirectories(folder, ec)) return {};
    const plat::sync::Me self = plat::sync::me();
    const std::filesystem::path record = folder / (std::to_string(self.pid) + "-" + std::to_string(self.start) + "-" +
                                                   std::to_string(counter.fetch_add(1)));
    const std::string text =
        std::to_string((unsigned long long)dev) + " " + std::to_string((unsigned long long)ino) + " " + path.native();
    // A sweep reads only records of processes that are gone, so none is read half written.
    const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    if (!written) {
        ::unlink(record.c_str());
        return {};
    }
    return record.native();
}

void forgetDeleteOnClose(const std::string& record) {
    if (!record.empty()) ::unlink(record.c_str());
}

}  // namespace plat::files
