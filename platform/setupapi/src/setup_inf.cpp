// SetupAPI's INF reader: a file is read whole into sections of lines of fields when it is opened,
// its [Strings] tokens put in place, so that a file with any fault (a line past the INF limit,
// an unterminated string, a token with no string) is refused as a whole and nothing of it is used.
// %<number>% tokens name directory ids; they are resolved when a field is read, with the folders
// the caller set at that time.
#include "setup_inf_internal.h"

#include <windows.h>
#include <setupapi.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "win/plat.h"

namespace plat::inf {

namespace {

std::mutex gLiveLock;
std::set<Inf*> gLive;

constexpr size_t kMaxSectionName = 255;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == 0x1A; }

std::u16string trimmed(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return std::u16string(s.substr(b, e - b));
}

// The file's text: UTF-16LE with its mark, UTF-8 (with or without a mark), else one character
// per byte as the ANSI code page's first half gives it.
bool decode(const std::string& bytes, std::u16string& text) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        text.clear();
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(char16_t(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return true;
    }
    std::string_view body(bytes);
    if (body.size() >= 3 && body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    bool ascii = true;
    for (char c : body)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (!ascii) {
        text = plat::fromUtf8(body);
        if (plat::toUtf8(text) == body) return true;
    }
    text.clear();
    for (char c : body) text.push_back(char16_t(static_cast<unsigned char>(c)));
    return true;
}

struct Parser {
    File& file;
    UINT errorLine = 0;

    // One logical line (continuations joined) into key and fields; the error code or 0.
    DWORD splitLine(const std::u16string& text, Line& line) {
        std::vector<std::u16string> parts;
        std::u16string current;
        bool quoted = false, sawKey = false, anything = false;
        size_t trailingBlanks = 0;
        auto flush = [&]() {
            // Blanks outside quotes at the ends of a field are not part of it.
            std::u16string value = current.substr(0, current.size() - trailingBlanks);
            parts.push_back(value);
            current.clear();
            trailingBlanks = 0;
        };
        bool fieldStarted = false;
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (quoted) {
                if (c == u'"') {
                    if (i + 1 < text.size() && text[i + 1] == u'"') {
                        current.push_back(u'"');
                        ++i;
                    } else {
                        quoted = false;
                    }
                } else {
                    current.push_back(c);
                }
                trailingBlanks = 0;
                continue;
            }
            if (c == u';') break;
            if (c == u'"') {
                quoted = true;
                fieldStarted = anything = true;
                continue;
            }
            if (c == u'=' && !sawKey && parts.empty()) {
                flush();
                line.key = parts.back();
                parts.clear();
                sawKey = true;
                fieldStarted = false;
                anything = true;
                continue;
            }
            if (c == u',') {
                flush();
                fieldStarted = false;
                anything = true;
                continue;
            }
            if (isBlank(c)) {
                if (fieldStarted) {
                    current.push_back(c);
                    ++trailingBlanks;
                }
                continue;
            }
            current.push_back(c);
            trailingBlanks = 0;
            fieldStarted = anything = true;
        }
        if (quoted) return ERROR_GENERAL_SYNTAX;
        if (!anything && !sawKey) return ERROR_SUCCESS;  // nothing but a comment
        flush();
        line.fields = std::move(parts);
        // A line of one value and no key is found by that value as its key too.
        if (!sawKey && line.fields.size() == 1) line.key = line.fields[0];
        return ERROR_SUCCESS;
    }

    DWORD parse(const std::u16string& text) {
        Section* section = nullptr;
        size_t at = 0;
        UINT number = 0;
        while (at <= text.size()) {
            // Gather the physical lines of one logical line: a backslash ending a line outside
            // quotes joins the next one to it.
            std::u16string logical;
            const UINT first = number + 1;
            for (;;) {
                size_t end = text.find(u'\n', at);
                if (end == std::u16string::npos) end = text.size();
                std::u16string physical = text.substr(at, end - at);
                at = end + 1;
                ++number;
                std::u16string body = trimmed(physical);
                bool quoted = false;
                size_t comment = body.size();
                for (size_t i = 0; i < body.size(); ++i) {
                    if (body[i] == u'"') quoted = !quoted;
                    else if (body[i] == u';' && !quoted) {
                        comment = i;
                        break;
                    }
                }
                std::u16string code = trimmed(std::u16string_view(body).substr(0, comment));
                if (!quoted && !code.empty() && code.back() == u'\\' && at <= text.size()) {
                    code.pop_back();
                    logical += code;
                    if (logical.size() > MAX_INF_STRING_LENGTH) break;
                    continue;
                }
                logical += body;
                break;
            }
            if (logical.size() > MAX_INF_STRING_LENGTH) {
                errorLine = first;
                return ERROR_GENERAL_SYNTAX;
            }
            const std::u16string line = trimmed(logical);
            if (line.empty() || line[0] == u';') continue;
            if (line[0] == u'[') {
                const size_t close = line.find(u']');
                if (close == std::u16string::npos) {
                    errorLine = first;
                    return ERROR_BAD_SECTION_NAME_LINE;
                }
                const std::u16string name = trimmed(std::u16string_view(line).substr(1, close - 1));
                if (name.size() > kMaxSectionName) {
                    errorLine = first;
                    return ERROR_SECTION_NAME_TOO_LONG;
                }
                const std::u16string key = fold(name);
                auto found = file.byName.find(key);
                if (found == file.byName.end()) {
                    file.sections.push_back(Section{name, {}});
                    found = file.byName.emplace(key, file.sections.size() - 1).first;
                }
                section = &file.sections[found->second];
                continue;
            }
            if (!section) {
                errorLine = first;
                return ERROR_EXPECTED_SECTION_NAME;
            }
            Line parsed;
            parsed.number = first;
            if (const DWORD rc = splitLine(line, parsed); rc != ERROR_SUCCESS) {
                errorLine = first;
                return rc;
            }
            if (parsed.fields.empty() && parsed.key.empty()) continue;
            section->lines.push_back(std::move(parsed));
        }
        return ERROR_SUCCESS;
    }

    // Puts the [Strings] texts in place of their %token%s everywhere but in [Strings] itself;
    // %% is a percent sign and %<number>% stays for the directory id it names.
    DWORD substitute() {
        std::map<std::u16string, std::u16string> strings;
        for (const Section& s : file.sections) {
            const std::u16string name = fold(s.name);
            if (name != u"strings" && name.rfind(u"strings.", 0) != 0) continue;
            for (const Line& l : s.lines)
                if (!l.key.empty()) strings.emplace(fold(l.key), l.fields.empty() ? std::u16string() : l.fields[0]);
        }
        for (Section& s : file.sections) {
            const std::u16string name = fold(s.name);
            if (name == u"strings" || name.rfind(u"strings.", 0) == 0) continue;
            for (Line& l : s.lines) {
                auto put = [&](std::u16string& text) -> bool {
                    std::u16string out;
                    for (size_t i = 0; i < text.size(); ++i) {
                        if (text[i] != u'%') {
                            out.push_back(text[i]);
                            continue;
                        }
                        const size_t close = text.find(u'%', i + 1);
                        if (close == std::u16string::npos) return false;
                        const std::u16string token = text.substr(i + 1, close - i - 1);
                        i = close;
                        if (token.empty()) {
                            out += u"%%";  // kept for the directory-id pass, which makes it one
                            continue;
                        }
                        const bool number = std::all_of(token.begin(), token.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }) ||
                                            (token[0] == u'-' && token.size() > 1 &&
                                             std::all_of(token.begin() + 1, token.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }));
                        if (number) {
                            out += u"%" + token + u"%";
                            continue;
                        }
                        const auto found = strings.find(fold(token));
                        if (found == strings.end()) return false;
                        for (char16_t c : found->second) {
                            out.push_back(c);
                            if (c == u'%') out.push_back(u'%');
                        }
                    }
                    text = std::move(out);
                    return true;
                };
                bool sound = put(l.key);
                for (std::u16string& f : l.fields) sound = sound && put(f);
                if (!sound) {
                    errorLine = l.number;
                    return ERROR_GENERAL_SYNTAX;
                }
            }
        }
        return ERROR_SUCCESS;
    }
};

std::u16string fieldOf(const Section* section, const char16_t* key) {
    if (!section) return {};
    for (const Line& l : section->lines)
        if (equalFolded(l.key, key)) return l.fields.empty() ? std::u16string() : l.fields[0];
    return {};
}

// The Windows path of a name given to SetupOpenInfFileW: a bare name lives in the INF store.
std::u16string infPath(const std::u16string& name, const File* besideOf) {
    if (name.find_first_of(u"\\/:") != std::u16string::npos) return name;
    if (besideOf) {
        const size_t slash = besideOf->path.find_last_of(u"\\/");
        if (slash != std::u16string::npos) {
            const std::u16string beside = besideOf->path.substr(0, slash + 1) + name;
            if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES) return beside;
        }
    }
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    return std::u16string(windows) + u"\\inf\\" + name;
}

DWORD readFile(const std::u16string& path, const char16_t* infClass, DWORD style, std::unique_ptr<File>& out,
               UINT* errorLine) {
    const std::filesystem::path host = plat::hostPath(path);
    std::error_code ec;
    if (host.empty() || !std::filesystem::is_regular_file(host, ec)) return ERROR_FILE_NOT_FOUND;
    std::ifstream in(host, std::ios::binary);
    if (!in) return ERROR_ACCESS_DENIED;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::u16string text;
    decode(bytes.str(), text);
    auto file = std::make_unique<File>();
    file->path = path;
    Parser parser{*file};
    DWORD rc = parser.parse(text);
    if (rc == ERROR_SUCCESS) rc = parser.substitute();
    if (rc != ERROR_SUCCESS) {
        if (errorLine) *errorLine = parser.errorLine;
        return rc;
    }
    const Section* version = file->find(u"Version");
    if (style & INF_STYLE_WIN4) {
        const std::u16string signature = fieldOf(version, u"Signature");
        if (!equalFolded(signature, u"$Windows NT$") && !equalFolded(signature, u"$Chicago$") &&
            !equalFolded(signature, u"$Windows 95$"))
            return ERROR_WRONG_INF_STYLE;
    }
    if (infClass && *infClass && !equalFolded(fieldOf(version, u"Class"), infClass)) return ERROR_CLASS_MISMATCH;
    out = std::move(file);
    return ERROR_SUCCESS;
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The lines a context stands on.
struct Place {
    Inf* inf = nullptr;
    const File* file = nullptr;
    const Section* section = nullptr;
    const Line* line = nullptr;
};

bool locate(const INFCONTEXT* context, Place& place) {
    if (!context) return false;
    place.inf = infFromHandle(context->Inf);
    if (!place.inf) return false;
    for (const auto& f : place.inf->files)
        if (f.get() == context->CurrentInf) place.file = f.get();
    if (!place.file || context->Section >= place.file->sections.size()) return false;
    place.section = &place.file->sections[context->Section];
    if (context->Line >= place.section->lines.size()) return false;
    place.line = &place.section->lines[context->Line];
    return true;
}

// The first line at or after (file, line) of the section of that name that has the key (any
// line when key is null), in that file and then the files appended after it.
bool seek(Inf& inf, size_t fileIndex, size_t lineIndex, const std::u16string& sectionName, const char16_t* key,
          PINFCONTEXT out, bool& sawSection) {
    for (size_t f = fileIndex; f < inf.files.size(); ++f, lineIndex = 0) {
        const File& file = *inf.files[f];
        const auto found = file.byName.find(fold(sectionName));
        if (found == file.byName.end()) continue;
        sawSection = true;
        const Section& section = file.sections[found->second];
        for (size_t l = lineIndex; l < section.lines.size(); ++l) {
            if (key && !equalFolded(section.lines[l].key, key)) continue;
            out->CurrentInf = inf.files[f].get();
            out->Section = UINT(found->second);
            out->Line = UINT(l);
            return true;
        }
    }
    return false;
}

size_t fileIndexOf(const Inf& inf, const File* file) {
    for (size_t i = 0; i < inf.files.size(); ++i)
        if (inf.files[i].get() == file) return i;
    return inf.files.size();
}

BOOL giveText(const std::u16string& text, PWSTR buffer, DWORD size, PDWORD required) {
    const DWORD needed = DWORD(text.size() + 1);
    if (required) *required = needed;
    if (!buffer) {
        if (size != 0) return fail(ERROR_INVALID_PARAMETER);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    if (size < needed) return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, text.c_str(), needed * sizeof(WCHAR));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace

std::u16string fold(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    bool wide = false;
    for (char16_t c : out) wide = wide || c >= 0x80;
    if (wide && out.find(char16_t(0)) == std::u16string::npos) CharLowerW(out.data());
    return out;
}

bool equalFolded(std::u16string_view a, std::u16string_view b) { return a.size() == b.size() && fold(a) == fold(b); }

const Section* File::find(const std::u16string& name) const {
    const auto found = byName.find(fold(name));
    return found == byName.end() ? nullptr : &sections[found->second];
}

Inf* infFromHandle(HINF handle) {
    std::lock_guard<std::mutex> guard(gLiveLock);
    auto* inf = static_cast<Inf*>(handle);
    if (!handle || handle == INVALID_HANDLE_VALUE || !gLive.count(inf)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return inf;
}

std::u16string directoryOf(Inf& inf, const File& file, LONG id) {
    {
        std::lock_guard<std::mutex> guard(inf.lock);
        const auto set = inf.directoryIds.find(DWORD(id));
        if (set != inf.directoryIds.end()) return set->second;
    }
    WCHAR buffer[MAX_PATH] = {};
    GetWindowsDirectoryW(buffer, MAX_PATH);
    const std::u16string windows(buffer);
    GetSystemDirectoryW(buffer, MAX_PATH);
    const std::u16string system(buffer);
    switch (id) {
        case DIRID_SRCPATH: {
            const size_t slash = file.path.find_last_of(u"\\/");
            return slash == std::u16string::npos ? std::u16string(u".") : file.path.substr(0, slash);
        }
        case DIRID_WINDOWS: return windows;
        case DIRID_SYSTEM: return system;
        case DIRID_DRIVERS: return system + u"\\drivers";
        case DIRID_INF: return windows + u"\\inf";
        case DIRID_HELP: return windows + u"\\help";
        case DIRID_FONTS: return windows + u"\\Fonts";
        case 66002: return system;
        case 66003: return system + u"\\spool\\drivers\\color";
        case 66000: {
            // The spooler's driver folder of this machine's environment.
            HMODULE spooler = LoadLibraryW(u"winspool.drv");
            using Directory = BOOL(WINAPI*)(LPWSTR, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD);
            auto* get = spooler ? reinterpret_cast<Directory>(GetProcAddress(spooler, "GetPrinterDriverDirectoryW")) : nullptr;
            DWORD needed = 0;
            WCHAR folder[MAX_PATH] = {};
            const bool got = get && get(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed);
            if (spooler) FreeLibrary(spooler);
            return got ? std::u16string(folder) : std::u16string();
        }
        default: return {};
    }
}

std::u16string resolved(Inf& inf, const File& file, const std::u16string& field) {
    if (field.find(u'%') == std::u16string::npos) return field;
    std::u16string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != u'%') {
            out.push_back(field[i]);
            continue;
        }
        const size_t close = field.find(u'%', i + 1);
        if (close == std::u16string::npos) {
            out += field.substr(i);
            break;
        }
        const std::u16string token = field.substr(i + 1, close - i - 1);
        i = close;
        if (token.empty()) {
            out.push_back(u'%');
            continue;
        }
        const std::u16string folder = directoryOf(inf, file, LONG(std::stol(plat::toUtf8(token))));
        out += folder.empty() ? u"%" + token + u"%" : folder;
    }
    return out;
}

DWORD appendFile(Inf& inf, const std::u16string& name, const File* besideOf, UINT* errorLine) {
    const std::u16string path = infPath(name, besideOf);
    const std::filesystem::path host = plat::hostPath(path);
    for (const auto& f : inf.files)
        if (plat::hostPath(f->path) == host) return ERROR_SUCCESS;
    std::unique_ptr<File> file;
    const DWORD rc = readFile(path, nullptr, INF_STYLE_WIN4 | INF_STYLE_OLDNT, file, errorLine);
    if (rc == ERROR_WRONG_INF_STYLE) {
        // An appended file need not carry a signature of its own.
        const DWORD plain = readFile(path, nullptr, INF_STYLE_NONE, file, errorLine);
        if (plain != ERROR_SUCCESS) return plain;
    } else if (rc != ERROR_SUCCESS) {
        return rc;
    }
    inf.files.push_back(std::move(file));
    return ERROR_SUCCESS;
}

}  // namespace plat::inf

using namespace plat::inf;

extern "C" WINBASEAPI HINF WINAPI SetupOpenInfFileW(PCWSTR FileName, PCWSTR InfClass, DWORD InfStyle, PUINT ErrorLine) {
    if (ErrorLine) *ErrorLine = 0;
    if (!FileName || !*FileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::unique_ptr<File> file;
    const DWORD rc = readFile(infPath(FileName, nullptr), InfClass, InfStyle, file, ErrorLine);
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return INVALID_HANDLE_VALUE;
    }
    auto* inf = new Inf;
    inf->files.push_back(std::move(file));
    {
        std::lock_guard<std::mutex> guard(gLiveLock);
        gLive.insert(inf);
    }
    SetLastError(ERROR_SUCCESS);
    return inf;
}

extern "C" WINBASEAPI BOOL WINAPI SetupOpenAppendInfFileW(PCWSTR FileName, HINF InfHandle, PUINT ErrorLine) {
    if (ErrorLine) *ErrorLine = 0;
    Inf* inf = infFromHandle(InfHandle);
    if (!inf) return FALSE;
    std::vector<std::u16string> names;
    if (FileName) {
        names.emplace_back(FileName);
    } else {
        // The layout files the first file's [Version] names.
        const Section* version = inf->files[0]->find(u"Version");
        if (version)
            for (const Line& l : version->lines)
                if (equalFolded(l.key, u"LayoutFile"))
                    for (const std::u16string& f : l.fields)
                        if (!f.empty()) names.push_back(f);
        if (names.empty()) return fail(ERROR_LINE_NOT_FOUND);
    }
    for (const std::u16string& name : names)
        if (const DWORD rc = appendFile(*inf, name, inf->files[0].get(), ErrorLine); rc != ERROR_SUCCESS) return fail(rc);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

extern "C" WINBASEAPI void WINAPI SetupCloseInfFile(HINF InfHandle) {
    std::lock_guard<std::mutex> guard(gLiveLock);
    auto* inf = static_cast<Inf*>(InfHandle);
    if (gLive.erase(inf)) delete inf;
}

extern "C" WINBASEAPI BOOL WINAPI SetupFindFirstLineW(HINF InfHandle, PCWSTR Section, PCWSTR Key, PINFCONTEXT Context) {
    Inf* inf = infFromHandle(InfHandle);
    if (!inf) return FALSE;
    if (!Section || !Context) return fail(ERROR_INVALID_PARAMETER);
    bool sawSection = false;
    INFCONTEXT found{InfHandle, nullptr, 0, 0};
    if (!seek(*inf, 0, 0, Section, Key, &found, sawSection))
        return fail(sawSection ? DWORD(ERROR_LINE_NOT_FOUND) : DWORD(ERROR_SECTION_NOT_FOUND));
    *Context = found;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

namespace {

BOOL nextLine(const INFCONTEXT* in, const char16_t* key, PINFCONTEXT out) {
    Place place;
    if (!locate(in, place)) return fail(ERROR_INVALID_PARAMETER);
    bool sawSection = false;
    INFCONTEXT found{in->Inf, nullptr, 0, 0};
    if (!seek(*place.inf, fileIndexOf(*place.inf, place.file), in->Line + 1, place.section->name, key, &found, sawSection))
        return fail(ERROR_LINE_NOT_FOUND);
    if (out) *out = found;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace

extern "C" WINBASEAPI BOOL WINAPI SetupFindNextLine(const INFCONTEXT* ContextIn, PINFCONTEXT ContextOut) {
    return nextLine(ContextIn, nullptr, ContextOut);
}

extern "C" WINBASEAPI BOOL WINAPI SetupFindNextMatchLineW(const INFCONTEXT* ContextIn, PCWSTR Key, PINFCONTEXT ContextOut) {
    return nextLine(ContextIn, Key, ContextOut);
}

extern "C" WINBASEAPI DWORD WINAPI SetupGetFieldCount(const INFCONTEXT* Context) {
    Place place;
    if (!locate(Context, place)) return 0;
    return DWORD(place.line->fields.size());
}

extern "C" WINBASEAPI BOOL WINAPI SetupGetStringFieldW(const INFCONTEXT* Context, DWORD FieldIndex, PWSTR ReturnBuffer,
                                                       DWORD ReturnBufferSize, PDWORD RequiredSize) {
    Place place;
    if (!locate(Context, place)) return fail(ERROR_INVALID_PARAMETER);
    if (FieldIndex > place.line->fields.size()) return fail(ERROR_INVALID_PARAMETER);
    const std::u16string& raw = FieldIndex == 0 ? place.line->key : place.line->fields[FieldIndex - 1];
    return giveText(resolved(*place.inf, *place.file, raw), ReturnBuffer, ReturnBufferSize, RequiredSize);
}

extern "C" WINBASEAPI BOOL WINAPI SetupGetIntField(const INFCONTEXT* Context, DWORD FieldIndex, PINT IntegerValue) {
    Place place;
    if (!locate(Context, place) || !IntegerValue) return fail(ERROR_INVALID_PARAMETER);
    if (FieldIndex > place.line->fields.size()) return fail(ERROR_INVALID_PARAMETER);
    const std::string text = plat::toUtf8(resolved(*place.inf, *place.file,
                                                   FieldIndex == 0 ? place.line->key : place.line->fields[FieldIndex - 1]));
    if (text.empty()) return fail(ERROR_INVALID_DATA);
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (end == text.c_str() || *end != 0 || errno == ERANGE || value < INT32_MIN || value > UINT32_MAX)
        return fail(ERROR_INVALID_DATA);
    *IntegerValue = INT(static_cast<int64_t>(value));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

extern "C" WINBASEAPI BOOL WINAPI SetupGetLineTextW(const INFCONTEXT* Context, HINF InfHandle, PCWSTR Section, PCWSTR Key,
                                                    PWSTR ReturnBuffer, DWORD ReturnBufferSize, PDWORD RequiredSize) {
    INFCONTEXT found{};
    if (!Context) {
        if (!Section || !Key) return fail(ERROR_INVALID_PARAMETER);
        if (!SetupFindFirstLineW(InfHandle, Section, Key, &found)) return FALSE;
        Context = &found;
    }
    Place place;
    if (!locate(Context, place)) return fail(ERROR_INVALID_PARAMETER);
    std::u16string text;
    for (size_t i = 0; i < place.line->fields.size(); ++i) {
        if (i) text.push_back(u',');
        text += resolved(*place.inf, *place.file, place.line->fields[i]);
    }
    return giveText(text, ReturnBuffer, ReturnBufferSize, RequiredSize);
}

extern "C" WINBASEAPI BOOL WINAPI SetupSetDirectoryIdW(HINF InfHandle, DWORD Id, PCWSTR Directory) {
    Inf* inf = infFromHandle(InfHandle);
    if (!inf) return FALSE;
    if (Id < DIRID_USER) return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(inf->lock);
    if (!Directory) {
        inf->directoryIds.erase(Id);
    } else {
        std::u16string folder(Directory);
        while (folder.size() > 3 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
        inf->directoryIds[Id] = folder;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

extern "C" WINBASEAPI BOOL WINAPI SetupDiGetINFClassW(PCWSTR InfName, LPGUID ClassGuid, PWSTR ClassName, DWORD ClassNameSize,
                                                      PDWORD RequiredSize) {
    if (!InfName || !ClassGuid) return fail(ERROR_INVALID_PARAMETER);
    std::unique_ptr<File> file;
    UINT line = 0;
    if (const DWORD rc = readFile(infPath(InfName, nullptr), nullptr, INF_STYLE_NONE, file, &line); rc != ERROR_SUCCESS)
        return fail(rc);
    const Section* version = file->find(u"Version");
    const std::u16string name = fieldOf(version, u"Class");
    const std::u16string guid = fieldOf(version, u"ClassGUID");
    *ClassGuid = GUID{};
    if (!guid.empty() && CLSIDFromString(guid.c_str(), ClassGuid) != S_OK) *ClassGuid = GUID{};
    if (name.empty()) return fail(ERROR_INVALID_CLASS);
    return giveText(name, ClassName, ClassNameSize, RequiredSize);
}
