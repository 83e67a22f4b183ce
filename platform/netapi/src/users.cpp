// The local accounts: added, removed and read through the platform's account store, the
// password kept as a salted PBKDF2 digest.
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "netapi_internal.h"
#include "win/plat_accounts.h"

namespace netapi {

bool thisComputer(LPCWSTR server) {
    std::u16string_view name(server ? server : u"");
    if (name.empty()) return true;
    if (name.starts_with(u"\\\\")) name.remove_prefix(2);
    return lower(name) == lower(plat::hostComputerName());
}

std::u16string lower(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out) c = char16_t(towlower(c));
    return out;
}

std::u16string text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace netapi

namespace {

constexpr int kDigestRounds = 20000;

std::string hex(const unsigned char* b, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) out += {digits[b[i] >> 4], digits[b[i] & 15]};
    return out;
}

// A fresh salt and the digest of the password with it; false when the random source fails.
bool digestOf(const std::u16string& password, std::string& salt, std::string& digest) {
    unsigned char saltBytes[16], out[32];
    if (RAND_bytes(saltBytes, sizeof saltBytes) != 1) return false;
    std::string utf8 = plat::toUtf8(password);
    const bool ok = PKCS5_PBKDF2_HMAC(utf8.data(), int(utf8.size()), saltBytes, sizeof saltBytes, kDigestRounds,
                                      EVP_sha256(), sizeof out, out) == 1;
    OPENSSL_cleanse(utf8.data(), utf8.size());
    if (!ok) return false;
    salt = hex(saltBytes, sizeof saltBytes);
    digest = hex(out, sizeof out);
    OPENSSL_cleanse(out, sizeof out);
    return true;
}

bool isHostUser(std::u16string_view name) { return netapi::lower(name) == netapi::lower(plat::hostUserName()); }

}  // namespace

using netapi::Packer;

extern "C" {

WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetUserAdd(LPCWSTR servername, DWORD level, LPBYTE buf,
                                                     LPDWORD parm_err) {
    if (parm_err) *parm_err = 0;
    if (!netapi::thisComputer(servername)) return ERROR_BAD_NETPATH;
    if (level != 1) return ERROR_INVALID_LEVEL;
    if (!buf) return ERROR_INVALID_PARAMETER;
    if (!plat::hostUserIsAdministrator()) return ERROR_ACCESS_DENIED;
    const auto* info = reinterpret_cast<const USER_INFO_1*>(buf);
    plat::accounts::LocalUser user;
    user.name = netapi::text(info->usri1_name);
    if (!plat::accounts::validAccountName(user.name)) {
        if (parm_err) *parm_err = 1;
        return NERR_BadUsername;
    }
    if (info->usri1_priv != USER_PRIV_USER && info->usri1_priv != USER_PRIV_GUEST) {
        if (parm_err) *parm_err = 5;
        return ERROR_INVALID_PARAMETER;
    }
    if (isHostUser(user.name) || plat::accounts::findLocalUser(user.name)) return NERR_UserExists;
    user.privilege = info->usri1_priv;
    user.flags = info->usri1_flags;
    user.comment = netapi::text(info->usri1_comment);
    user.homeDir = netapi::text(info->usri1_home_dir);
    user.scriptPath = netapi::text(info->usri1_script_path);
    if (!digestOf(netapi::text(info->usri1_password), user.salt, user.digest)) return ERROR_NOT_ENOUGH_MEMORY;
    if (!plat::accounts::addLocalUser(user)) return plat::accounts::findLocalUser(user.name) ? NERR_UserExists : ERROR_ACCESS_DENIED;
    return NERR_Success;
}

WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetUserDel(LPCWSTR servername, LPCWSTR username) {
    if (!netapi::thisComputer(servername)) return ERROR_BAD_NETPATH;
    if (!username) return ERROR_INVALID_PARAMETER;
    if (!plat::hostUserIsAdministrator()) return ERROR_ACCESS_DENIED;
    if (isHostUser(username)) return ERROR_ACCESS_DENIED;
    if (!plat::accounts::findLocalUser(username)) return NERR_UserNotFound;
    return plat::accounts::deleteLocalUser(username) ? NERR_Success : ERROR_ACCESS_DENIED;
}

WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetUserGetInfo(LPCWSTR servername, LPCWSTR username, DWORD level,
                                                         LPBYTE* bufptr) {
    if (!netapi::thisComputer(servername)) return ERROR_BAD_NETPATH;
    if (!username || !bufptr) return ERROR_INVALID_PARAMETER;
    *bufptr = nullptr;
    if (level != 0 && level != 1) return ERROR_INVALID_LEVEL;
    plat::accounts::LocalUser user;
    if (isHostUser(username)) {
        user.name = plat::hostUserName();
        user.privilege = plat::hostUserIsAdministrator() ? USER_PRIV_ADMIN : USER_PRIV_USER;
        user.flags = UF_SCRIPT | UF_NORMAL_ACCOUNT;
    } else if (auto found = plat::accounts::findLocalUser(username)) {
        user = *found;
    } else {
        return NERR_UserNotFound;
    }
    const size_t record = level == 0 ? sizeof(USER_INFO_0) : sizeof(USER_INFO_1);
    const size_t size = Packer::bytesSize(record) + Packer::textSize(user.name) + Packer::textSize(user.homeDir) +
                        Packer::textSize(user.comment) + Packer::textSize(user.scriptPath);
    auto* buffer = static_cast<LPBYTE>(std::calloc(1, size));
    if (!buffer) return ERROR_NOT_ENOUGH_MEMORY;
    Packer pack(buffer, Packer::bytesSize(record));
    if (level == 0) {
        reinterpret_cast<USER_INFO_0*>(buffer)->usri0_name = pack.put(user.name);
    } else {
        auto* out = reinterpret_cast<USER_INFO_1*>(buffer);
        out->usri1_name = pack.put(user.name);
        out->usri1_password = nullptr;
        out->usri1_priv = user.privilege;
        out->usri1_home_dir = pack.put(user.homeDir);
        out->usri1_comment = pack.put(user.comment);
        out->usri1_flags = user.flags;
        out->usri1_script_path = pack.put(user.scriptPath);
    }
    *bufptr = buffer;
    return NERR_Success;
}

}  // extern "C"
