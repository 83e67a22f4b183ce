// The local accounts the machine's administrator adds: one text file per account under the
// host root ("machine/users/<name in lower case>"), written whole, read strictly.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "win/crt.h"
#include "win/plat.h"
#include "win/plat_accounts.h"
#include "win/plat_whole_file.h"

namespace plat::accounts {

namespace {

// The machine's own domain part of its users' SIDs (S-1-5-21-x-y-z), one definition here: the
// logged-on user has RID 1000, the accounts added here take RIDs from 1001 on.
const DWORD kMachineDomain[3] = {1004336348, 1177238915, 682003330};
const DWORD kFirstAddedRid = 1001;
// The SID of a domain this computer may be joined to; one definition here.
const DWORD kMemberDomain[3] = {2281461723, 3906512154, 1587204016};

std::filesystem::path usersFolder() { return plat::hostRoot() / "machine" / "users"; }

std::u16string lower(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out) c = char16_t(towlower(c));
    return out;
}

bool sameName(std::u16string_view a, std::u16string_view b) { return lower(a) == lower(b); }

// Texts are kept on one line each: backslash, newline and carriage return escaped.
std::string escape(std::u16string_view text) {
    std::string out;
    for (char c : plat::toUtf8(text)) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

bool unescape(std::string_view text, std::u16string& out) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        if (text[i] == '\\') bytes += '\\';
        else if (text[i] == 'n') bytes += '\n';
        else if (text[i] == 'r') bytes += '\r';
        else return false;
    }
    out = plat::fromUtf8(bytes);
    return true;
}

bool number(std::string_view text, DWORD& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool hexText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::optional<LocalUser> readUser(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    LocalUser user;
    bool haveName = false, haveRid = false;
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return std::nullopt;
        const std::string key = line.substr(0, eq);
        const std::string_view value = std::string_view(line).substr(eq + 1);
        bool ok = true;
        if (key == "name") ok = haveName = unescape(value, user.name);
        else if (key == "comment") ok = unescape(value, user.comment);
        else if (key == "home") ok = unescape(value, user.homeDir);
        else if (key == "script") ok = unescape(value, user.scriptPath);
        else if (key == "privilege") ok = number(value, user.privilege);
        else if (key == "flags") ok = number(value, user.flags);
        else if (key == "rid") ok = haveRid = number(value, user.rid);
        else if (key == "salt") ok = hexText(value), user.salt = value;
        else if (key == "digest") ok = hexText(value), user.digest = value;
        if (!ok) return std::nullopt;
    }
    // The file's own name is the account's: a file copied under another name is not trusted.
    if (!haveName || !haveRid || user.rid < kFirstAddedRid || !validAccountName(user.name) ||
        plat::toUtf8(lower(user.name)) != file.filename().string())
        return std::nullopt;
    return user;
}

}  // namespace

bool validAccountName(std::u16string_view name) {
    if (name.empty() || name.size() > 20) return false;
    static const std::u16string_view kRefused = u"\"/\\[]:|<>+=;,?*@";
    bool onlyDotsAndBlanks = true;
    for (char16_t c : name) {
        if (c < 0x20 || kRefused.find(c) != std::u16string_view::npos) return false;
        if (c != u'.' && c != u' ') onlyDotsAndBlanks = false;
    }
    return !onlyDotsAndBlanks;
}

std::vector<LocalUser> localUsers() {
    std::vector<LocalUser> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(usersFolder(), ec)) {
        if (!entry.is_regular_file(ec)) continue;
        if (auto user = readUser(entry.path())) {
            // Two files claiming one RID: neither is trusted over the other, the first read wins.
            const bool ridTaken = std::any_of(out.begin(), out.end(), [&](const LocalUser& u) { return u.rid == user->rid; });
            if (!ridTaken) out.push_back(*user);
        }
    }
    std::sort(out.begin(), out.end(), [](const LocalUser& a, const LocalUser& b) { return a.rid < b.rid; });
    return out;
}

std::optional<LocalUser> findLocalUser(std::u16string_view name) {
    for (const LocalUser& u : localUsers())
        if (sameName(u.name, name)) return u;
    return std::nullopt;
}

bool addLocalUser(LocalUser& user) {
    if (!validAccountName(user.name) || sameName(user.name, plat::hostUserName()) || findLocalUser(user.name))
        return false;
    const std::filesystem::path file = usersFolder() / plat::toUtf8(lower(user.name));
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return false;  // a damaged file keeps its name taken
    DWORD rid = kFirstAddedRid;
    for (const LocalUser& u : localUsers()) rid = std::max(rid, u.rid + 1);
    user.rid = rid;
    std::ostringstream text;
    text << "name=" << escape(user.name) << "\ncomment=" << escape(user.comment) << "\nhome=" << escape(user.homeDir)
         << "\nscript=" << escape(user.scriptPath) << "\nprivilege=" << user.privilege << "\nflags=" << user.flags
         << "\nrid=" << user.rid << "\nsalt=" << user.salt << "\ndigest=" << user.digest << "\n";
    return plat::writeOwnerFileWhole(file, text.str());
}

bool deleteLocalUser(std::u16string_view name) {
    if (!findLocalUser(name)) return false;
    std::error_code ec;
    return std::filesystem::remove(usersFolder() / plat::toUtf8(lower(name)), ec);
}

std::vector<BYTE> localUserSid(DWORD rid) {
    const DWORD rids[5] = {21, kMachineDomain[0], kMachineDomain[1], kMachineDomain[2], rid};
    std::vector<BYTE> out(8 + sizeof rids);
    out[0] = 1;
    out[1] = 5;
    out[7] = 5;
    std::memcpy(out.data() + 8, rids, sizeof rids);
    return out;
}

std::u16string memberDomain() {
    std::ifstream in(plat::hostRoot() / "machine" / "domain", std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return plat::fromUtf8(line);
}

std::vector<BYTE> memberDomainSid() {
    if (memberDomain().empty()) return {};
    const DWORD rids[4] = {21, kMemberDomain[0], kMemberDomain[1], kMemberDomain[2]};
    std::vector<BYTE> out(8 + sizeof rids);
    out[0] = 1;
    out[1] = 4;
    out[7] = 5;
    std::memcpy(out.data() + 8, rids, sizeof rids);
    return out;
}

}  // namespace plat::accounts
