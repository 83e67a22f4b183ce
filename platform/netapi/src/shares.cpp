// The machine's shares: the built-in "IPC$" and the disk shares an administrator adds, one
// owner-only file each under the host root ("machine/shares"), written whole, read strictly (a
// damaged file is no share, and its name stays taken until it is removed by hand).
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "netapi_internal.h"
#include "win/plat_whole_file.h"

namespace {

using netapi::Packer;

struct Share {
    std::u16string name, remark, path;
    DWORD type = STYPE_DISKTREE;
    DWORD maxUses = SHI_USES_UNLIMITED;
    DWORD permissions = 0;
    std::vector<BYTE> descriptor;  // self-relative; empty for none
};

std::filesystem::path sharesFolder() { return plat::hostRoot() / "machine" / "shares"; }

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

bool unhex(std::string_view text, std::string& out) {
    if (text.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned v = 0;
        auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, v, 16);
        if (ec != std::errc() || end != text.data() + i + 2) return false;
        out += char(v);
    }
    return true;
}

std::filesystem::path fileOf(std::u16string_view name) { return sharesFolder() / hex(plat::toUtf8(netapi::lower(name))); }

bool number(std::string_view text, DWORD& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// A descriptor read from a file is trusted only when the security calls find it whole.
bool wholeDescriptor(const std::vector<BYTE>& bytes) {
    if (bytes.empty()) return true;
    void* block = LocalAlloc(LMEM_FIXED, bytes.size());
    if (!block) return false;
    std::memcpy(block, bytes.data(), bytes.size());
    const bool ok = IsValidSecurityDescriptor(block) && GetSecurityDescriptorLength(block) <= bytes.size();
    LocalFree(block);
    return ok;
}

std::optional<Share> readShare(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Share s;
    bool haveName = false, havePath = false;
    std::string line, raw;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return std::nullopt;
        const std::string key = line.substr(0, eq);
        const std::string_view value = std::string_view(line).substr(eq + 1);
        bool ok = true;
        if (key == "name") ok = haveName = unhex(value, raw), s.name = plat::fromUtf8(raw);
        else if (key == "remark") ok = unhex(value, raw), s.remark = plat::fromUtf8(raw);
        else if (key == "path") ok = havePath = unhex(value, raw), s.path = plat::fromUtf8(raw);
        else if (key == "type") ok = number(value, s.type);
        else if (key == "maxuses") ok = number(value, s.maxUses);
        else if (key == "permissions") ok = number(value, s.permissions);
        else if (key == "descriptor") ok = unhex(value, raw), s.descriptor.assign(raw.begin(), raw.end());
        if (!ok) return std::nullopt;
    }
    if (!haveName || !havePath || s.name.empty() || fileOf(s.name).filename() != file.filename() ||
        s.type != STYPE_DISKTREE || !wholeDescriptor(s.descriptor))
        return std::nullopt;
    return s;
}

bool writeShare(const Share& s) {
    std::ostringstream text;
    text << "name=" << hex(plat::toUtf8(s.name)) << "\nremark=" << hex(plat::toUtf8(s.remark))
         << "\npath=" << hex(plat::toUtf8(s.path)) << "\ntype=" << s.type << "\nmaxuses=" << s.maxUses
         << "\npermissions=" << s.permissions
         << "\ndescriptor=" << hex(std::string(s.descriptor.begin(), s.descriptor.end())) << "\n";
    return plat::writeOwnerFileWhole(fileOf(s.name), text.str());
}

Share ipcShare() {
    Share s;
    s.name = u"IPC$";
    s.remark = u"Remote IPC";
    s.type = STYPE_IPC | STYPE_SPECIAL;
    return s;
}

// Every share, in order of their names without regard to case.
std::vector<Share> allShares() {
    std::vector<Share> out{ipcShare()};
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sharesFolder(), ec))
        if (auto s = readShare(entry.path())) out.push_back(*s);
    std::sort(out.begin(), out.end(), [](const Share& a, const Share& b) { return netapi::lower(a.name) < netapi::lower(b.name); });
    return out;
}

std::optional<Share> findShare(std::u16string_view name) {
    for (const Share& s : allShares())
        if (netapi::lower(s.name) == netapi::lower(name)) return s;
    return std::nullopt;
}

bool validShareName(const std::u16string& name) {
    if (name.empty() || name.size() > 80) return false;
    return std::none_of(name.begin(), name.end(), [](char16_t c) {
        return c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos;
    });
}

size_t entrySize(const Share& s, DWORD level) {
    size_t n = Packer::bytesSize(level == 2 ? sizeof(SHARE_INFO_2) : sizeof(SHARE_INFO_502)) + Packer::textSize(s.name) +
               Packer::textSize(s.remark) + Packer::textSize(s.path);
    if (level == 502) n += Packer::bytesSize(s.descriptor.size());
    return n;
}

// Records first, then every entry's texts.
LPBYTE pack(const std::vector<Share>& shares, DWORD level) {
    const size_t record = level == 2 ? sizeof(SHARE_INFO_2) : sizeof(SHARE_INFO_502);
    size_t size = Packer::bytesSize(record * shares.size());
    for (const Share& s : shares) size += entrySize(s, level) - Packer::bytesSize(record);
    auto* buffer = static_cast<LPBYTE>(std::calloc(1, std::max<size_t>(size, 8)));
    if (!buffer) return nullptr;
    Packer put(buffer, Packer::bytesSize(record * shares.size()));
    for (size_t i = 0; i < shares.size(); ++i) {
        const Share& s = shares[i];
        auto* r = reinterpret_cast<SHARE_INFO_502*>(buffer + i * record);  // 2 is 502's beginning
        r->shi502_netname = put.put(s.name);
        r->shi502_type = s.type;
        r->shi502_remark = put.put(s.remark);
        r->shi502_permissions = s.permissions;
        r->shi502_max_uses = s.maxUses;
        r->shi502_current_uses = 0;
        r->shi502_path = put.put(s.path);
        r->shi502_passwd = nullptr;
        if (level == 502) {
            r->shi502_reserved = 0;
            r->shi502_security_descriptor = s.descriptor.empty() ? nullptr : put.putBytes(s.descriptor);
        }
    }
    return buffer;
}

static_assert(offsetof(SHARE_INFO_502, shi502_passwd) == offsetof(SHARE_INFO_2, shi2_passwd),
              "level 2 is the beginning of level 502");

}  // namespace

extern "C" {

WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetShareEnum(LPWSTR servername, DWORD level, LPBYTE* bufptr,
                                                       DWORD prefmaxlen, LPDWORD entriesread,
                                                       LPDWORD totalentries, LPDWORD resume_handle) {
    if (!netapi::thisComputer(servername)) return ERROR_BAD_NETPATH;
    if (!bufptr || !entriesread || !totalentries) return ERROR_INVALID_PARAMETER;
    *bufptr = nullptr;
    *entriesread = *totalentries = 0;
    if (level != 2 && level != 502) return ERROR_INVALID_LEVEL;
    if (!plat::hostUserIsAdministrator()) return ERROR_ACCESS_DENIED;
    const std::vector<Share> shares = allShares();
    const size_t first = resume_handle ? std::min<size_t>(*resume_handle, shares.size()) : 0;
    std::vector<Share> chosen;
    size_t used = 0;
    for (size_t i = first; i < shares.size(); ++i) {
        const size_t n = entrySize(shares[i], level);
        if (prefmaxlen != MAX_PREFERRED_LENGTH && !chosen.empty() && used + n > prefmaxlen) break;
        chosen.push_back(shares[i]);
        used += n;
    }
    *totalentries = DWORD(shares.size() - first);
    *entriesread = DWORD(chosen.size());
    if (!chosen.empty()) {
        *bufptr = pack(chosen, level);
        if (!*bufptr) return ERROR_NOT_ENOUGH_MEMORY;
    }
    const size_t next = first + chosen.size();
    if (resume_handle) *resume_handle = next < shares.size() ? DWORD(next) : 0;
    return next < shares.size() ? ERROR_MORE_DATA : NERR_Success;
}

WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetShareAdd(LPWSTR servername, DWORD level, LPBYTE buf,
                                                      LPDWORD parm_err) {
    if (parm_err) *parm_err = 0;
    if (!netapi::thisComputer(servername)) return ERROR_BAD_NETPATH;
    if (level != 2 && level != 502) return ERROR_INVALID_LEVEL;
    if (!buf) return ERROR_INVALID_PARAMETER;
    if (!plat::hostUserIsAdministrator()) return ERROR_ACCESS_DENIED;
    const auto* info = reinterpret_cast<const SHARE_INFO_502*>(buf);
    Share s;
    s.name = netapi::text(info->shi502_netname);
    if (!validShareName(s.name)) {
        if (parm_err) *parm_err = 1;
        return ERROR_INVALID_NAME;
    }
    if (info->shi502_type != STYPE_DISKTREE) {
        if (parm_err) *parm_err = 3;
        return ERROR_INVALID_PARAMETER;
    }
    s.remark = netapi::text(info->shi502_remark);
    s.path = netapi::text(info->shi502_path);
    s.maxUses = info->shi502_max_uses;
    s.permissions = info->shi502_permissions;
    std::error_code ec;
    const std::filesystem::path host = plat::hostPath(s.path);
    if (s.path.empty() || host.empty() || !std::filesystem::is_directory(host, ec)) return NERR_UnknownDevDir;
    if (level == 502 && info->shi502_security_descriptor) {
        PSECURITY_DESCRIPTOR sd = info->shi502_security_descriptor;
        if (!IsValidSecurityDescriptor(sd)) {
            if (parm_err) *parm_err = 501;
            return ERROR_INVALID_PARAMETER;
        }
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        GetSecurityDescriptorControl(sd, &control, &revision);
        DWORD size = GetSecurityDescriptorLength(sd);
        s.descriptor.resize(size);
        if (control & SE_SELF_RELATIVE) {
            std::memcpy(s.descriptor.data(), sd, size);
        } else if (!MakeSelfRelativeSD(sd, s.descriptor.data(), &size)) {
            return ERROR_INVALID_PARAMETER;
        }
    }
    if (findShare(s.name) || std::filesystem::exists(fileOf(s.name), ec)) return NERR_DuplicateShare;
    return writeShare(s) ? NERR_Success : ERROR_ACCESS_DENIED;
}

WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetShareDel(LPWSTR servername, LPWSTR netname, DWORD) {
    if (!netapi::thisComputer(servername)) return ERROR_BAD_NETPATH;
    if (!netname) return ERROR_INVALID_PARAMETER;
    if (!plat::hostUserIsAdministrator()) return ERROR_ACCESS_DENIED;
    const auto found = findShare(netname);
    if (!found) return NERR_NetNameNotFound;
    if (found->type != STYPE_DISKTREE) return ERROR_ACCESS_DENIED;  // the built-in shares stay
    std::error_code ec;
    return std::filesystem::remove(fileOf(netname), ec) ? NERR_Success : ERROR_ACCESS_DENIED;
}

WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetShareGetInfo(LPWSTR servername, LPWSTR netname, DWORD level,
                                                          LPBYTE* bufptr) {
    if (!netapi::thisComputer(servername)) return ERROR_BAD_NETPATH;
    if (!netname || !bufptr) return ERROR_INVALID_PARAMETER;
    *bufptr = nullptr;
    if (level != 2 && level != 502) return ERROR_INVALID_LEVEL;
    if (!plat::hostUserIsAdministrator()) return ERROR_ACCESS_DENIED;
    const auto found = findShare(netname);
    if (!found) return NERR_NetNameNotFound;
    *bufptr = pack({*found}, level);
    return *bufptr ? NERR_Success : ERROR_NOT_ENOUGH_MEMORY;
}

}  // extern "C"
