// A key of the user's own in an owner-only file, made on first use: the data-protection key and
// the protection key of the key containers.
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "crypt_objects.h"

namespace platcrypt {

namespace {

const size_t kKeyBytes = 32;

bool readKey(const std::filesystem::path& file, Bytes& key) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    key.assign(kKeyBytes, 0);
    const ssize_t n = ::read(fd, key.data(), kKeyBytes);
    ::close(fd);
    if (n == ssize_t(kKeyBytes)) return true;
    OPENSSL_cleanse(key.data(), key.size());
    key.clear();
    return false;
}

}  // namespace

// A new key file is written whole, owner-only, and appears under its name only complete (two
// processes making one at once end up with the same key: the second takes the first's). Every
// folder from `top` down to the file is made the user's alone, whatever the umask made.
bool ownerKey(const std::filesystem::path& file, const std::filesystem::path& top, bool create, Bytes& key) {
    if (readKey(file, key)) return true;
    if (!create) return false;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    for (std::filesystem::path p = file.parent_path(); !ec; p = p.parent_path()) {
        ::chmod(p.c_str(), 0700);
        if (p == top || p == p.parent_path()) break;
    }
    Bytes fresh(kKeyBytes);
    if (RAND_bytes(fresh.data(), int(fresh.size())) != 1) return false;
    std::string temp = file.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        OPENSSL_cleanse(fresh.data(), fresh.size());
        return false;
    }
    ::fchmod(fd, 0600);
    const bool written = ::write(fd, fresh.data(), fresh.size()) == ssize_t(fresh.size()) && ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = written && ::link(temp.c_str(), file.c_str()) == 0;
    ::unlink(temp.c_str());
    if (linked) {
        key.swap(fresh);
        return true;
    }
    OPENSSL_cleanse(fresh.data(), fresh.size());
    return readKey(file, key);
}

}  // namespace platcrypt
