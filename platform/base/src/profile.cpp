// INI files: parsing, lookups and whole-file replacement under a cross-process lock.
//
// Writers lock the file's folder (flock), re-read the file, edit its lines, write the result
// to a temporary file beside it, fsync and rename it over the old one. Readers take no lock:
// the rename is atomic, so they see the old file or the new one. Lines a write does not
// change keep their bytes; the file keeps its encoding.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "paths_internal.h"
#include "profile_internal.h"
#include "win/errors.h"
#include "win/plat.h"
#include "win/profile.h"

namespace plat::profile {

namespace {

using paths::foldEqual;

enum class Encoding { Ansi, Utf8, Utf16 };

struct Line {
    enum Kind { Blank, Comment, Header, Entry } kind = Blank;
    std::u16string raw;    // as read, without the line break
    std::u16string name;   // section name or key, trimmed
    std::u16string value;  // entry value, trimmed
    bool hasValue = false;
    // A line read from the file and not changed since is written back as its own bytes and
    // line break: bytes that do not decode (invalid UTF-8, unmapped ANSI) survive a rewrite.
    bool untouched = false;
    std::string bytes, ending;
};

struct Ini {
    Encoding encoding = Encoding::Ansi;
    bool bom = true;  // a UTF-16 file that had none keeps none
    std::vector<Line> lines;
};

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

Line parseLine(std::u16string raw) {
    Line line;
    std::u16string_view t = trim(raw);
    if (t.empty()) {
        line.kind = Line::Blank;
    } else if (t[0] == u';') {
        line.kind = Line::Comment;
    } else if (t[0] == u'[') {
        line.kind = Line::Header;
        size_t close = t.find(u']');
        line.name = trim(t.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
    } else {
        line.kind = Line::Entry;
        size_t eq = t.find(u'=');
        line.name = trim(t.substr(0, eq));
        if (eq != std::u16string_view::npos) {
            line.hasValue = true;
            line.value = trim(t.substr(eq + 1));
        }
    }
    line.raw = std::move(raw);
    return line;
}

Line entryLine(std::u16string_view key, std::u16string_view value) {
    std::u16string raw(key);
    raw += u'=';
    raw += value;
    return parseLine(std::move(raw));
}

// A file without a byte order mark that holds NUL bytes is no ANSI or UTF-8 text: it is taken
// as UTF-16LE (as Windows' own test for Unicode text would) when it decodes as such whole,
// with every surrogate paired and no NUL character.
bool bomlessUtf16(const std::string& bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 || bytes.find('\0') == std::string::npos) return false;
    bool high = false;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (c == 0) return false;
        const bool isHigh = c >= 0xD800 && c <= 0xDBFF, isLow = c >= 0xDC00 && c <= 0xDFFF;
        if (high != isLow) return false;
        high = isHigh;
    }
    return !high;
}

std::u16string decode(std::string_view bytes, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf16: {
        std::u16string text;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        return text;
    }
    case Encoding::Utf8: return fromUtf8(bytes);
    case Encoding::Ansi: break;
    }
    return paths::acpToWide(std::string(bytes));
}

std::string encode(std::u16string_view text, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf16: {
        std::string out;
        for (char16_t c : text) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
        return out;
    }
    case Encoding::Utf8: return toUtf8(text);
    case Encoding::Ansi: break;
    }
    return paths::wideToAcp(std::u16string(text));
}

Ini parse(const std::string& bytes) {
    Ini ini;
    size_t start = 0, unit = 1;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        ini.encoding = Encoding::Utf16;
        start = 2;
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        ini.encoding = Encoding::Utf8;
        start = 3;
    } else if (bomlessUtf16(bytes)) {
        ini.encoding = Encoding::Utf16;
        ini.bom = false;
    }
    if (ini.encoding == Encoding::Utf16) unit = 2;
    // Lines are split on the bytes of CR and LF in the file's own units, so each line keeps
    // the bytes it was read from.
    auto unitAt = [&](size_t at) -> char16_t {
        if (unit == 1) return static_cast<unsigned char>(bytes[at]);
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                     (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    const size_t end = bytes.size() - (bytes.size() - start) % unit;
    while (start < end) {
        size_t stop = start;
        while (stop < end && unitAt(stop) != u'\r' && unitAt(stop) != u'\n') stop += unit;
        size_t next = stop;
        if (next < end) {
            next += unit;
            if (unitAt(stop) == u'\r' && next < end && unitAt(next) == u'\n') next += unit;
        }
        const std::string_view lineBytes(bytes.data() + start, stop - start);
        Line line = parseLine(decode(lineBytes, ini.encoding));
        line.untouched = true;
        line.bytes = lineBytes;
        line.ending = bytes.substr(stop, next - stop);
        ini.lines.push_back(std::move(line));
        start = next;
    }
    return ini;
}

std::string serialize(const Ini& ini) {
    std::string out;
    if (ini.encoding == Encoding::Utf16 && ini.bom) out = "\xFF\xFE";
    if (ini.encoding == Encoding::Utf8) out = "\xEF\xBB\xBF";
    // New lines end as the file's first line does.
    std::string lineBreak = encode(u"\r\n", ini.encoding);
    for (const auto& line : ini.lines)
        if (line.untouched && !line.ending.empty()) {
            lineBreak = line.ending;
            break;
        }
    for (const auto& line : ini.lines) {
        out += line.untouched ? line.bytes : encode(line.raw, ini.encoding);
        out += line.untouched && !line.ending.empty() ? line.ending : lineBreak;
    }
    return out;
}

// Reads the whole file; false with the error set (ERROR_FILE_NOT_FOUND when it is missing).
bool load(const std::filesystem::path& file, Ini& ini, DWORD& error) {
    // Opened without blocking and read only when it is a regular file: a FIFO or a device in
    // its place would otherwise hold the reader for as long as no one writes to it.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = errno == ENOENT ? paths::missingError(file) : paths::errorFromErrno(errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    std::string bytes;
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = paths::errorFromErrno(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    ini = parse(bytes);
    return true;
}

std::optional<Ini> loadForRead(const std::filesystem::path& file) {
    Ini ini;
    DWORD error;
    if (!load(file, ini, error)) return std::nullopt;
    return ini;
}

size_t npos = static_cast<size_t>(-1);

size_t findSection(const Ini& ini, std::u16string_view app) {
    for (size_t i = 0; i < ini.lines.size(); ++i)
        if (ini.lines[i].kind == Line::Header && foldEqual(ini.lines[i].name, app)) return i;
    return npos;
}

// One past the section's last line: the next header or the end.
size_t sectionEnd(const Ini& ini, size_t header) {
    size_t i = header + 1;
    while (i < ini.lines.size() && ini.lines[i].kind != Line::Header) ++i;
    return i;
}

size_t findKey(const Ini& ini, size_t header, std::u16string_view key) {
    for (size_t i = header + 1, end = sectionEnd(ini, header); i < end; ++i)
        if (ini.lines[i].kind == Line::Entry && foldEqual(ini.lines[i].name, key)) return i;
    return npos;
}

// Where a new entry of the section goes: after its last non-blank line, so blank lines that
// separate it from the next section stay where they are.
size_t insertionPoint(const Ini& ini, size_t header) {
    size_t end = sectionEnd(ini, header);
    while (end > header + 1 && ini.lines[end - 1].kind == Line::Blank) --end;
    return end;
}

size_t appendSection(Ini& ini, std::u16string_view app) {
    if (!ini.lines.empty() && ini.lines.back().kind != Line::Blank) ini.lines.push_back(parseLine(u""));
    ini.lines.push_back(parseLine(u"[" + std::u16string(app) + u"]"));
    return ini.lines.size() - 1;
}

void removeSection(Ini& ini, std::u16string_view app) {
    for (size_t at; (at = findSection(ini, app)) != npos;)
        ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(at),
                        ini.lines.begin() + static_cast<ptrdiff_t>(sectionEnd(ini, at)));
}

bool breaksLines(std::u16string_view s) { return s.find_first_of(u"\r\n") != std::u16string_view::npos; }

bool validName(std::u16string_view app, const std::u16string* key) {
    if (breaksLines(app) || app.find(u']') != std::u16string_view::npos) return false;
    if (key) {
        std::u16string_view k = trim(*key);
        if (breaksLines(k) || k.find(u'=') != std::u16string_view::npos || (!k.empty() && (k[0] == u';' || k[0] == u'[')))
            return false;
    }
    return true;
}

class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& dir) {
        fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

bool writeAll(int fd, const std::string& bytes, DWORD& error) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? paths::errorFromErrno(errno) : ERROR_DISK_FULL;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string temporaryPrefix(const std::filesystem::path& file) { return "." + file.filename().string() + "."; }

// A writer's temporary file lives only while the writer holds the folder's lock: one found by
// the next holder was left by a writer that was killed, and goes.
void removeStaleTemporaries(const std::filesystem::path& file) {
    const std::string prefix = temporaryPrefix(file);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            it->is_regular_file(ec))
            ::unlink(it->path().c_str());
    }
}

// Locks, re-reads, lets edit change the lines (it returns false when nothing changed) and
// replaces the file.
template <class Edit>
DWORD update(const std::filesystem::path& file, Edit edit) {
    if (file.empty()) return ERROR_PATH_NOT_FOUND;
    const auto dir = file.parent_path();
    FolderLock lock(dir);
    if (lock.fd() < 0) return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : paths::errorFromErrno(errno);

    removeStaleTemporaries(file);
    Ini ini;
    DWORD error = ERROR_SUCCESS;
    mode_t mode = 0600;  // a new file is owner-only; a rewritten one keeps its mode
    struct stat st;
    if (::stat(file.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return ERROR_ACCESS_DENIED;
        mode = st.st_mode & 07777;
        if (!load(file, ini, error)) return error;
    } else if (errno != ENOENT) {
        return paths::errorFromErrno(errno);
    }
    if (!edit(ini)) return ERROR_SUCCESS;

    const std::string bytes = serialize(ini);
    std::string tmp = (dir / (temporaryPrefix(file) + "XXXXXX")).string();
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return paths::errorFromErrno(errno);
    bool ok = writeAll(fd, bytes, error) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (!ok && error == ERROR_SUCCESS) error = paths::errorFromErrno(errno);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = paths::errorFromErrno(errno);
    }
    if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) {
        ok = false;
        error = paths::errorFromErrno(errno);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return error;
    }
    ::fsync(lock.fd());  // the rename itself survives a power loss
    return ERROR_SUCCESS;
}

}  // namespace

std::filesystem::path resolve(const char16_t* fileName) {
    std::u16string name = fileName && *fileName ? std::u16string(fileName) : std::u16string(u"win.ini");
    if (name.find_first_of(u"\\/:") == std::u16string::npos) name = paths::windowsDirectory() + u"\\" + name;
    return plat::hostPath(name);
}

bool fileExists(const std::filesystem::path& file) {
    struct stat st;
    return !file.empty() && ::stat(file.c_str(), &st) == 0;
}

std::optional<std::u16string> readValue(const std::filesystem::path& file, std::u16string_view app,
                                        std::u16string_view key) {
    auto ini = loadForRead(file);
    if (!ini) return std::nullopt;
    size_t header = findSection(*ini, trim(app));
    if (header == npos) return std::nullopt;
    size_t at = findKey(*ini, header, trim(key));
    if (at == npos) return std::nullopt;
    std::u16string_view v = ini->lines[at].value;
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return std::u16string(v);
}

std::vector<std::u16string> readSectionNames(const std::filesystem::path& file) {
    std::vector<std::u16string> names;
    if (auto ini = loadForRead(file))
        for (const auto& line : ini->lines)
            if (line.kind == Line::Header) names.push_back(line.name);
    return names;
}

std::optional<std::vector<std::u16string>> readKeyNames(const std::filesystem::path& file, std::u16string_view app) {
    auto ini = loadForRead(file);
    if (!ini) return std::nullopt;
    size_t header = findSection(*ini, trim(app));
    if (header == npos) return std::nullopt;
    std::vector<std::u16string> keys;
    for (size_t i = header + 1, end = sectionEnd(*ini, header); i < end; ++i)
        if (ini->lines[i].kind == Line::Entry) keys.push_back(ini->lines[i].name);
    return keys;
}

std::optional<std::vector<std::u16string>> readSectionLines(const std::filesystem::path& file,
                                                            std::u16string_view app) {
    auto ini = loadForRead(file);
    if (!ini) return std::nullopt;
    size_t header = findSection(*ini, trim(app));
    if (header == npos) return std::nullopt;
    std::vector<std::u16string> lines;
    for (size_t i = header + 1, end = sectionEnd(*ini, header); i < end; ++i) {
        const Line& line = ini->lines[i];
        if (line.kind == Line::Entry) lines.push_back(line.hasValue ? line.name + u"=" + line.value : line.name);
    }
    return lines;
}

DWORD writeString(const std::filesystem::path& file, std::u16string_view appIn, const std::u16string* key,
                  const std::u16string* value) {
    const std::u16string app(trim(appIn));
    if (!validName(app, key) || (value && breaksLines(*value))) return ERROR_INVALID_PARAMETER;
    return update(file, [&](Ini& ini) {
        if (!key) {
            size_t before = ini.lines.size();
            removeSection(ini, app);
            return ini.lines.size() != before;
        }
        const std::u16string k(trim(*key));
        size_t header = findSection(ini, app);
        if (!value) {
            size_t at = header == npos ? npos : findKey(ini, header, k);
            if (at == npos) return false;
            ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(at));
            return true;
        }
        if (header == npos) header = appendSection(ini, app);
        size_t at = findKey(ini, header, k);
        if (at != npos) {
            // The stored spelling of the key stays; an unchanged value leaves the file alone.
            if (ini.lines[at].hasValue && ini.lines[at].raw == ini.lines[at].name + u"=" + *value) return false;
            ini.lines[at] = entryLine(ini.lines[at].name, *value);
        } else {
            ini.lines.insert(ini.lines.begin() + static_cast<ptrdiff_t>(insertionPoint(ini, header)), entryLine(k, *value));
        }
        return true;
    });
}

DWORD writeSection(const std::filesystem::path& file, std::u16string_view appIn,
                   const std::vector<std::u16string>* lines) {
    const std::u16string app(trim(appIn));
    if (!validName(app, nullptr)) return ERROR_INVALID_PARAMETER;
    if (lines)
        for (const auto& l : *lines)
            if (breaksLines(l) || (!trim(l).empty() && trim(l)[0] == u'[')) return ERROR_INVALID_PARAMETER;
    return update(file, [&](Ini& ini) {
        if (!lines) {
            size_t before = ini.lines.size();
            removeSection(ini, app);
            return ini.lines.size() != before;
        }
        size_t header = findSection(ini, app);
        if (header == npos) header = appendSection(ini, app);
        // The old entries go; comments and blank lines stay. The new ones take the place of
        // the first old entry, or follow the section's last line.
        size_t place = npos;
        for (size_t i = sectionEnd(ini, header); i-- > header + 1;) {
            if (ini.lines[i].kind == Line::Entry) {
                ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(i));
                place = i;
            }
        }
        if (place == npos) place = insertionPoint(ini, header);
        std::vector<Line> fresh;
        for (const auto& l : *lines) fresh.push_back(parseLine(l));
        ini.lines.insert(ini.lines.begin() + static_cast<ptrdiff_t>(place), fresh.begin(), fresh.end());
        return true;
    });
}

UINT parseInt(std::u16string_view s) {
    bool negative = false;
    size_t i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    uint32_t v = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) v = v * 10 + static_cast<uint32_t>(s[i] - u'0');
    return negative ? 0u - v : v;
}

}  // namespace plat::profile

using namespace plat::profile;

namespace {

std::u16string_view defaultValue(LPCWSTR lpDefault) {
    std::u16string_view d = lpDefault ? std::u16string_view(lpDefault) : std::u16string_view();
    while (!d.empty() && d.back() == u' ') d.remove_suffix(1);  // Windows drops the default's trailing blanks
    return d;
}

}  // namespace

extern "C" DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                                 LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
    auto file = resolve(lpFileName);
    if (!lpAppName) return copyList(readSectionNames(file), lpReturnedString, nSize);
    if (!lpKeyName) {
        auto keys = readKeyNames(file, lpAppName);
        return copyList(keys ? *keys : std::vector<std::u16string>(), lpReturnedString, nSize);
    }
    if (auto v = readValue(file, lpAppName, lpKeyName)) {
        SetLastError(ERROR_SUCCESS);
        return copyValue(std::u16string_view(*v), lpReturnedString, nSize);
    }
    SetLastError(fileExists(file) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return copyValue(defaultValue(lpDefault), lpReturnedString, nSize);
}

extern "C" UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
    if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
    auto v = readValue(resolve(lpFileName), lpAppName, lpKeyName);
    if (!v || v->empty()) return static_cast<UINT>(nDefault);
    return parseInt(*v);
}

extern "C" DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                                  LPCWSTR lpFileName) {
    auto lines = lpAppName ? readSectionLines(resolve(lpFileName), lpAppName) : std::nullopt;
    return copyList(lines ? *lines : std::vector<std::u16string>(), lpReturnedString, nSize);
}

extern "C" DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName) {
    return copyList(readSectionNames(resolve(lpFileName)), lpszReturnBuffer, nSize);
}

extern "C" BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                                  LPCWSTR lpFileName) {
    if (!lpAppName) {
        // All NULL only asks to flush a cache, and there is none.
        if (!lpKeyName && !lpString) return TRUE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string key = lpKeyName ? std::u16string(lpKeyName) : std::u16string();
    std::u16string value = lpString ? std::u16string(lpString) : std::u16string();
    DWORD e = writeString(resolve(lpFileName), lpAppName, lpKeyName ? &key : nullptr, lpString ? &value : nullptr);
    if (e) {
        SetLastError(e);
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) {
    if (!lpAppName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::u16string> lines;
    if (lpString)
        for (const char16_t* p = lpString; *p; p += plat::wlen(p) + 1) lines.emplace_back(p);
    DWORD e = writeSection(resolve(lpFileName), lpAppName, lpString ? &lines : nullptr);
    if (e) {
        SetLastError(e);
        return FALSE;
    }
    return TRUE;
}

extern "C" DWORD WINAPI GetProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                          LPWSTR lpReturnedString, DWORD nSize) {
    return GetPrivateProfileStringW(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, u"win.ini");
}

extern "C" UINT WINAPI GetProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault) {
    return GetPrivateProfileIntW(lpAppName, lpKeyName, nDefault, u"win.ini");
}

extern "C" BOOL WINAPI WriteProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString) {
    return WritePrivateProfileStringW(lpAppName, lpKeyName, lpString, u"win.ini");
}
