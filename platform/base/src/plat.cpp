// Host root, host settings, UTF-8 bridging and the handle table shared by the platform areas.
#include "win/plat.h"
#include "win/plat_whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "text_internal.h"
#include "win/errors.h"
#include "win/kernel.h"

namespace plat {

std::string toUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string toUtf8(const char16_t* s) { return s ? toUtf8(std::u16string_view(s)) : std::string(); }

std::u16string fromUtf8(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        uint32_t c = 0xFFFD;
        size_t n = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            n = 2;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            n = 3;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            n = 4;
            c = b & 0x07;
        } else {
            n = 0;
        }
        if (n == 0 || i + n > s.size()) {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (t & 0x3F);
        }
        if (!ok) {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        i += n;
        text::appendCodePoint(out, c);
    }
    return out;
}

std::filesystem::path hostRoot() {
    std::filesystem::path root;
    if (const char* env = std::getenv("M714E_HOST_ROOT"); env && *env) {
        root = env;
    } else {
        const char* home = std::getenv("HOME");
        root = std::filesystem::path(home && *home ? home : "/tmp") / ".m714e" / "host";
    }
    // Nearly every call finds the root in place (a path is made from it at each file call): one
    // look at it, not a mkdir for each of its parts.
    struct stat st {};
    if (::stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return root;
    std::error_code ec;
    createOwnerDirectories(root, ec);
    return root;
}

bool createOwnerDirectories(const std::filesystem::path& dir, std::error_code& ec) {
    ec.clear();
    std::filesystem::path at;
    for (const auto& part : dir) {
        at /= part;
        if (::mkdir(at.c_str(), 0700) == 0) {
            ::chmod(at.c_str(), 0700);  // the umask may have taken the owner's own bits
        } else if (errno != EEXIST) {
            ec.assign(errno, std::generic_category());
            return false;
        }
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    return true;
}

FILE* createOwnerFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return nullptr;
    // Exactly owner-only: the umask may have taken the owner's bits, and a file that was there
    // keeps the mode it had.
    if (::fchmod(fd, 0600) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    FILE* stream = ::fdopen(fd, "wb");
    if (!stream) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return stream;
}

bool writeOwnerFileWhole(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code ec;
    if (!createOwnerDirectories(file.parent_path(), ec)) return false;
    const std::string temp = file.string() + ".new";
    FILE* f = createOwnerFile(temp);
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), file.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

static std::u16string envOr(const char* name, const char16_t* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? fromUtf8(v) : std::u16string(fallback);
}

std::u16string hostUserName() { return envOr("M714E_USER", u"User"); }
std::u16string hostComputerName() { return envOr("M714E_COMPUTERNAME", u"M714E-PC"); }
UINT hostAnsiCodePage() {
    const char* v = std::getenv("M714E_ACP");
    if (v && *v) {
        char* end = nullptr;
        unsigned long cp = std::strtoul(v, &end, 10);
        if (end && *end == 0 && cp > 0 && cp < 65536) return static_cast<UINT>(cp);
    }
    return 1252;
}

KernelObject::~KernelObject() = default;

namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = 4;
};

HandleTable& table() {
    static HandleTable* t = new HandleTable;  // never destroyed: handles may be closed during exit
    return *t;
}

}  // namespace

HANDLE registerHandle(std::shared_ptr<KernelObject> object) {
    auto& t = table();
    std::lock_guard g(t.lock);
    uintptr_t v = t.next;
    t.next += 4;  // handle values are multiples of 4, as callers that tag low bits expect
    t.objects.emplace(v, std::move(object));
    return reinterpret_cast<HANDLE>(v);
}

std::shared_ptr<KernelObject> lookupHandle(HANDLE h) {
    auto& t = table();
    std::lock_guard g(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    return it == t.objects.end() ? nullptr : it->second;
}

bool unregisterHandle(HANDLE h) {
    std::shared_ptr<KernelObject> object;
    {
        auto& t = table();
        std::lock_guard g(t.lock);
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
        if (it == t.objects.end()) return false;
        object = std::move(it->second);
        t.objects.erase(it);
    }
    if (object.use_count() == 1) object->onLastHandleClosed();
    return true;
}

}  // namespace plat

namespace {
thread_local DWORD g_lastError = 0;
}

extern "C" DWORD WINAPI GetLastError(void) { return g_lastError; }
extern "C" void WINAPI SetLastError(DWORD code) { g_lastError = code; }

extern "C" int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0) return -1;
    const int64_t product = int64_t(nNumber) * nNumerator;
    const uint64_t magnitude = uint64_t(product < 0 ? -product : product);
    const uint64_t divisor = uint64_t(nDenominator < 0 ? -int64_t(nDenominator) : int64_t(nDenominator));
    const uint64_t quotient = (magnitude + divisor / 2) / divisor;
    const bool negative = (product < 0) != (nDenominator < 0);
    if (quotient > (negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX))) return -1;
    return negative ? int(-int64_t(quotient)) : int(quotient);
}

extern "C" BOOL WINAPI CloseHandle(HANDLE h) {
    // The current-process and current-thread pseudo handles (-1, -2) close as a no-op.
    auto v = reinterpret_cast<LONG_PTR>(h);
    if (v == -1 || v == -2) return TRUE;
    if (!plat::unregisterHandle(h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL WINAPI DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                                       LPHANDLE lpTargetHandle, DWORD, BOOL, DWORD dwOptions) {
    // Only this process's pseudo handle (-1): no other process's handles are reached.
    auto own = [](HANDLE process) { return reinterpret_cast<LONG_PTR>(process) == -1; };
    if (!own(hSourceProcessHandle) || !own(hTargetProcessHandle) || !lpTargetHandle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<plat::KernelObject> object = plat::lookupHandle(hSourceHandle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpTargetHandle = plat::registerHandle(std::move(object));
    if (dwOptions & DUPLICATE_CLOSE_SOURCE) (void)plat::unregisterHandle(hSourceHandle);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
