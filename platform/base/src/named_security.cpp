// The access lists of files and folders by name. A list set on an object is kept under the
// host root ("machine/security/files"), one owner-only record per object holding the object's
// host path and identity (device and inode, so that another folder put at the same path does
// not take an old list), whether it is protected from inheritance, and the list's bytes. The
// kinds of object are a table, so that another kind adds its own pair of operations.
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "aclapi.h"
#include "security_internal.h"
#include "win/errors.h"
#include "win/memory.h"
#include "win/plat.h"
#include "win/plat_whole_file.h"
#include "win/security.h"

namespace plat::security {

namespace {

constexpr DWORD kFileAll = 0x001F01FF;
constexpr DWORD kFileReadExecute = 0x001200A9;

struct StoredList {
    bool present = true;  // false: a null list
    bool isProtected = false;
    std::vector<BYTE> acl;
};

struct Object {
    std::filesystem::path path;  // canonical host path
    struct stat st {};
    bool folder() const { return S_ISDIR(st.st_mode); }
};

std::optional<Object> objectOf(LPCWSTR name) {
    if (!name || !*name) return std::nullopt;
    const std::filesystem::path host = plat::hostPath(name);
    if (host.empty()) return std::nullopt;
    std::error_code ec;
    Object o;
    o.path = std::filesystem::canonical(host, ec);  // links resolved: a link shares its target's list
    if (ec || ::stat(o.path.c_str(), &o.st) != 0) return std::nullopt;
    return o;
}

std::filesystem::path recordFile(const std::filesystem::path& path) {
    // FNV-1a of the path names the record; the record holds the path itself, so a clash of two
    // paths reads as no record rather than another object's list.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : path.string()) h = (h ^ c) * 1099511628211ull;
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    return plat::hostRoot() / "machine" / "security" / "files" / name;
}

std::string hex(const std::vector<BYTE>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (BYTE b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

bool unhex(const std::string& text, std::vector<BYTE>& out) {
    if (text.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(BYTE(hi << 4 | lo));
    }
    return true;
}

std::string identity(const Object& o) {
    return std::to_string(o.st.st_dev) + ":" + std::to_string(o.st.st_ino);
}

std::optional<StoredList> readRecord(const Object& o) {
    std::ifstream in(recordFile(o.path), std::ios::binary);
    if (!in) return std::nullopt;
    std::string path, id, isProtected, present, acl;
    if (!std::getline(in, path) || !std::getline(in, id) || !std::getline(in, isProtected) ||
        !std::getline(in, present) || !std::getline(in, acl))
        return std::nullopt;
    if (path != "path=" + o.path.string() || id != "id=" + identity(o)) return std::nullopt;
    StoredList out;
    out.isProtected = isProtected == "protected=1";
    out.present = present != "present=0";
    if (out.present) {
        if (acl.rfind("acl=", 0) != 0 || !unhex(acl.substr(4), out.acl)) return std::nullopt;
        if (out.acl.size() < sizeof(ACL) || out.acl.size() > 0xFFFF ||
            !wholeAcl(reinterpret_cast<const ACL*>(out.acl.data()), out.acl.size()))
            return std::nullopt;  // a damaged record is no list
    }
    return out;
}

bool writeRecord(const Object& o, const StoredList& list) {
    std::ostringstream text;
    text << "path=" << o.path.string() << "\nid=" << identity(o) << "\nprotected=" << (list.isProtected ? 1 : 0)
         << "\npresent=" << (list.present ? 1 : 0) << "\nacl=" << hex(list.acl) << "\n";
    return plat::writeOwnerFileWhole(recordFile(o.path), text.str());
}

std::vector<BYTE> entry(BYTE type, BYTE flags, DWORD mask, const std::vector<BYTE>& sid) {
    std::vector<BYTE> out(8 + sid.size());
    const WORD size = WORD(out.size());
    out[0] = type;
    out[1] = flags;
    std::memcpy(&out[2], &size, 2);
    std::memcpy(&out[4], &mask, 4);
    std::memcpy(&out[8], sid.data(), sid.size());
    return out;
}

std::vector<BYTE> listOf(const std::vector<std::vector<BYTE>>& entries) {
    std::vector<BYTE> out(sizeof(ACL));
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    ACL head{ACL_REVISION, 0, WORD(out.size()), WORD(entries.size()), 0};
    std::memcpy(out.data(), &head, sizeof head);
    return out;
}

std::vector<std::vector<BYTE>> entriesOf(const std::vector<BYTE>& acl) {
    std::vector<std::vector<BYTE>> out;
    const ACL* head = reinterpret_cast<const ACL*>(acl.data());
    size_t at = sizeof(ACL);
    for (WORD i = 0; i < head->AceCount; ++i) {
        WORD size;
        std::memcpy(&size, &acl[at + 2], 2);
        out.emplace_back(acl.begin() + long(at), acl.begin() + long(at + size));
        at += size;
    }
    return out;
}

// What a child takes of its folder's list: for a folder the container-inheritable entries (and
// the object-inheritable ones as inherit-only, to pass on to its files), for a file the
// object-inheritable ones; all of them marked inherited.
std::vector<BYTE> inherited(const std::vector<BYTE>& parent, bool folder) {
    std::vector<std::vector<BYTE>> out;
    for (auto e : entriesOf(parent)) {
        if (e[0] != ACCESS_ALLOWED_ACE_TYPE && e[0] != ACCESS_DENIED_ACE_TYPE) continue;
        const BYTE f = e[1];
        BYTE n;
        if (folder) {
            if (f & CONTAINER_INHERIT_ACE) {
                n = BYTE(f & ~INHERIT_ONLY_ACE);
                if (f & NO_PROPAGATE_INHERIT_ACE) n &= BYTE(~(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | NO_PROPAGATE_INHERIT_ACE));
            } else if ((f & OBJECT_INHERIT_ACE) && !(f & NO_PROPAGATE_INHERIT_ACE)) {
                n = BYTE(f | INHERIT_ONLY_ACE);
            } else {
                continue;
            }
        } else {
            if (!(f & OBJECT_INHERIT_ACE)) continue;
            n = 0;
        }
        e[1] = BYTE((n & VALID_INHERIT_FLAGS) | INHERITED_ACE);
        out.push_back(e);
    }
    return listOf(out);
}

// The machine's default list of its user's files and folders.
std::vector<BYTE> defaultList(const Object& o) {
    const BYTE flags = BYTE((o.folder() ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0) | INHERITED_ACE);
    std::vector<std::vector<BYTE>> entries = {
        entry(ACCESS_ALLOWED_ACE_TYPE, flags, kFileAll, sidFromText(u"SY")),
        entry(ACCESS_ALLOWED_ACE_TYPE, flags, kFileAll, sidFromText(u"BA")),
        entry(ACCESS_ALLOWED_ACE_TYPE, flags, kFileAll, userSid()),
    };
    if (o.st.st_mode & S_IROTH) entries.push_back(entry(ACCESS_ALLOWED_ACE_TYPE, flags, kFileReadExecute, sidFromText(u"BU")));
    return listOf(entries);
}

// The list an object has: its own, else what it takes from the nearest folder above with one.
StoredList effectiveList(const Object& o) {
    if (auto own = readRecord(o)) return *own;
    std::vector<Object> chain{o};  // the object, then its folders up to one with a list
    std::optional<StoredList> top;
    for (std::filesystem::path p = o.path; p.has_relative_path();) {
        p = p.parent_path();
        Object parent;
        parent.path = p;
        if (::stat(p.c_str(), &parent.st) != 0) break;
        if ((top = readRecord(parent))) break;
        chain.push_back(parent);
    }
    StoredList out;
    if (!top || !top->present) {
        out.acl = defaultList(o);
        return out;
    }
    std::vector<BYTE> list = top->acl;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) list = inherited(list, it->folder());
    out.acl = list;
    return out;
}

DWORD getFile(LPCWSTR name, SECURITY_INFORMATION info, PSID* owner, PSID* group, PACL* dacl,
              PSECURITY_DESCRIPTOR* descriptor) {
    const auto o = objectOf(name);
    if (!o) return ERROR_FILE_NOT_FOUND;
    const std::vector<BYTE> user = userSid();
    std::vector<BYTE> ownerBytes, groupBytes, daclBytes;
    bool daclPresent = false;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    if (info & OWNER_SECURITY_INFORMATION) ownerBytes = user;
    if (info & GROUP_SECURITY_INFORMATION) groupBytes = user;
    if (info & DACL_SECURITY_INFORMATION) {
        const StoredList list = effectiveList(*o);
        daclPresent = true;
        if (list.present) daclBytes = list.acl;
        if (list.isProtected) control |= SE_DACL_PROTECTED;
        else control |= SE_DACL_AUTO_INHERITED;
    }
    DWORD size = 0;
    void* sd = selfRelative(control, ownerBytes, groupBytes, daclBytes, daclPresent, &size);
    if (!sd) return ERROR_NOT_ENOUGH_MEMORY;
    DescriptorParts parts;
    readDescriptor(sd, size, parts);
    if (owner) *owner = const_cast<BYTE*>(parts.owner);
    if (group) *group = const_cast<BYTE*>(parts.group);
    if (dacl) *dacl = const_cast<ACL*>(parts.dacl);
    *descriptor = sd;
    return ERROR_SUCCESS;
}

DWORD setFile(LPCWSTR name, SECURITY_INFORMATION info, PACL dacl) {
    const auto o = objectOf(name);
    if (!o) return ERROR_FILE_NOT_FOUND;
    StoredList list;
    const auto before = readRecord(*o);
    list.isProtected = before && before->isProtected;
    if (info & PROTECTED_DACL_SECURITY_INFORMATION) list.isProtected = true;
    if (info & UNPROTECTED_DACL_SECURITY_INFORMATION) list.isProtected = false;
    if (!dacl) {
        list.present = false;
    } else {
        if (!wholeAcl(dacl, dacl->AclSize)) return ERROR_INVALID_ACL;
        // Only the bytes the entries take are kept; the room after them is the caller's.
        size_t used = sizeof(ACL);
        for (WORD i = 0; i < dacl->AceCount; ++i) {
            WORD size;
            std::memcpy(&size, reinterpret_cast<const BYTE*>(dacl) + used + 2, 2);
            used += size;
        }
        list.acl.assign(reinterpret_cast<const BYTE*>(dacl), reinterpret_cast<const BYTE*>(dacl) + used);
        const WORD usedSize = WORD(used);
        std::memcpy(&list.acl[2], &usedSize, 2);
    }
    return writeRecord(*o, list) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

struct ObjectKind {
    SE_OBJECT_TYPE type;
    DWORD (*get)(LPCWSTR, SECURITY_INFORMATION, PSID*, PSID*, PACL*, PSECURITY_DESCRIPTOR*);
    DWORD (*set)(LPCWSTR, SECURITY_INFORMATION, PACL);
};

const ObjectKind kKinds[] = {
    {SE_FILE_OBJECT, getFile, setFile},
};

const ObjectKind* kindOf(SE_OBJECT_TYPE type) {
    for (const ObjectKind& k : kKinds)
        if (k.type == type) return &k;
    return nullptr;
}

}  // namespace

}  // namespace plat::security

using namespace plat::security;

extern "C" {

WINBASEAPI DWORD WINAPI GetNamedSecurityInfoW(LPCWSTR pObjectName, SE_OBJECT_TYPE ObjectType,
                                              SECURITY_INFORMATION SecurityInfo, PSID* ppsidOwner, PSID* ppsidGroup,
                                              PACL* ppDacl, PACL* ppSacl, PSECURITY_DESCRIPTOR* ppSecurityDescriptor) {
    const ObjectKind* kind = kindOf(ObjectType);
    if (!kind || !pObjectName || !ppSecurityDescriptor || (SecurityInfo & SACL_SECURITY_INFORMATION))
        return ERROR_INVALID_PARAMETER;
    *ppSecurityDescriptor = nullptr;
    if (ppsidOwner) *ppsidOwner = nullptr;
    if (ppsidGroup) *ppsidGroup = nullptr;
    if (ppDacl) *ppDacl = nullptr;
    if (ppSacl) *ppSacl = nullptr;
    return kind->get(pObjectName, SecurityInfo, ppsidOwner, ppsidGroup, ppDacl, ppSecurityDescriptor);
}

WINBASEAPI DWORD WINAPI SetNamedSecurityInfoW(LPWSTR pObjectName, SE_OBJECT_TYPE ObjectType,
                                              SECURITY_INFORMATION SecurityInfo, PSID psidOwner, PSID psidGroup,
                                              PACL pDacl, PACL pSacl) {
    const ObjectKind* kind = kindOf(ObjectType);
    const SECURITY_INFORMATION allowed =
        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION;
    if (!kind || !pObjectName || (SecurityInfo & ~allowed) || !(SecurityInfo & DACL_SECURITY_INFORMATION) ||
        psidOwner || psidGroup || pSacl)
        return ERROR_INVALID_PARAMETER;
    if ((SecurityInfo & PROTECTED_DACL_SECURITY_INFORMATION) && (SecurityInfo & UNPROTECTED_DACL_SECURITY_INFORMATION))
        return ERROR_INVALID_PARAMETER;
    return kind->set(pObjectName, SecurityInfo, pDacl);
}

}  // extern "C"
