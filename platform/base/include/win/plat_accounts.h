// Internal service of the platform layer: the local user accounts of the simulated machine
// beside its one logged-on user, kept under the host root, one owner-only file per account, so
// that the account calls of the network management library and the account look-ups of the
// security calls see the same accounts. A damaged file is skipped, never trusted. The
// password is never handed here: the caller keeps only a salted digest of it. System code
// never includes this.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win/types.h"

namespace plat::accounts {

struct LocalUser {
    std::u16string name;
    std::u16string comment;
    std::u16string homeDir;
    std::u16string scriptPath;
    DWORD privilege = 0;  // USER_PRIV_*
    DWORD flags = 0;      // UF_*
    DWORD rid = 0;        // the last part of the account's SID
    std::string salt;     // hexadecimal
    std::string digest;   // hexadecimal, of the salt and the password
};

// Every stored account, in the order of their RIDs.
WINBASEAPI std::vector<LocalUser> localUsers();
// The stored account of that name (case ignored), or none.
WINBASEAPI std::optional<LocalUser> findLocalUser(std::u16string_view name);
// Stores a new account, giving it the next free RID (user.rid is set). False when the name is
// taken, also by the logged-on user, or the file cannot be written.
WINBASEAPI bool addLocalUser(LocalUser& user);
// Removes the account of that name; false when there is none or it cannot be removed.
WINBASEAPI bool deleteLocalUser(std::u16string_view name);
// The SID of a local account's RID on this machine, as bytes.
WINBASEAPI std::vector<BYTE> localUserSid(DWORD rid);
// Whether the name may name an account: 1 to 20 characters, none of "/\[]:|<>+=;,?*@" nor a
// control character, not only dots and blanks.
WINBASEAPI bool validAccountName(std::u16string_view name);

// The domain this computer is a member of: the first line of the host root's
// "machine/domain" file; empty (the default) for a computer of a workgroup.
WINBASEAPI std::u16string memberDomain();
// The SID of the member domain (S-1-5-21-...), empty in a workgroup.
WINBASEAPI std::vector<BYTE> memberDomainSid();

}  // namespace plat::accounts
