// The class library's registrar: a registry script (.rgs) from a module's REGISTRY resource,
// its replacements (%MODULE%, %APPID%, ...) put in, run forwards to register and backwards to
// remove. A script is read whole before anything is written, so one with a fault leaves the
// registry as it was and names its line in the debugger output.
#include <atlbase.h>

#include <winreg.h>

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "win/plat.h"

namespace {

struct Node {
    enum Flag { Plain, ForceRemove, NoRemove, Delete } flag = Plain;
    bool isValue = false;  // a "val" entry: a named value of the key above
    std::u16string name;
    bool hasValue = false;
    char16_t type = u's';
    std::u16string text;
    std::vector<Node> children;
};

struct Root {
    HKEY key;
    std::vector<Node> children;
};

struct ScriptError {
    int line;
    std::string why;
};

class Script {
public:
    Script(std::u16string text, const _ATL_REGMAP_ENTRY* map, std::u16string module)
        : s_(std::move(text)), map_(map), module_(std::move(module)) {}

    std::vector<Root> parse() {
        std::vector<Root> roots;
        for (;;) {
            Token t = next();
            if (t.kind == Token::End) return roots;
            if (t.kind != Token::Word) fail("expected a root key");
            Root r{rootKey(t.text), {}};
            if (!r.key) fail("\"" + plat::toUtf8(t.text) + "\" is no root key");
            expect(u'{');
            r.children = keys();
            roots.push_back(std::move(r));
        }
    }

private:
    struct Token {
        enum Kind { Word, Quoted, Punct, End } kind;
        std::u16string text;
    };

    [[noreturn]] void fail(const std::string& why) const { throw ScriptError{line_, why}; }

    static HKEY rootKey(const std::u16string& name) {
        struct Named {
            const char16_t* a;
            const char16_t* b;
            HKEY key;
        };
        static const Named roots[] = {{u"HKCR", u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                                      {u"HKCU", u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                                      {u"HKLM", u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                                      {u"HKU", u"HKEY_USERS", HKEY_USERS},
                                      {u"HKCC", u"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}};
        for (const Named& r : roots)
            if (_wcsicmp(name.c_str(), r.a) == 0 || _wcsicmp(name.c_str(), r.b) == 0) return r.key;
        return nullptr;
    }

    // The replacements: %NAME% by the map's text, %% by %; a name the map lacks is a fault.
    std::u16string replaced(const std::u16string& text) const {
        std::u16string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != u'%') {
                out += text[i];
                continue;
            }
            const size_t end = text.find(u'%', i + 1);
            if (end == std::u16string::npos) fail("a % without its closing %");
            const std::u16string name = text.substr(i + 1, end - i - 1);
            if (name.empty()) {
                out += u'%';
            } else {
                const _ATL_REGMAP_ENTRY* e = map_;
                while (e && e->szKey && _wcsicmp(e->szKey, name.c_str()) != 0) ++e;
                if (e && e->szKey) out += e->szData ? e->szData : u"";
                else if (_wcsicmp(name.c_str(), u"MODULE") == 0) out += module_;
                else fail("no replacement for %" + plat::toUtf8(name) + "%");
            }
            i = end;
        }
        return out;
    }

    Token next() {
        for (;;) {
            while (at_ < s_.size() && std::iswspace(wint_t(s_[at_]))) {
                if (s_[at_] == u'\n') ++line_;
                ++at_;
            }
            if (at_ + 1 < s_.size() && s_[at_] == u'/' && s_[at_ + 1] == u'/') {
                while (at_ < s_.size() && s_[at_] != u'\n') ++at_;
                continue;
            }
            break;
        }
        if (at_ >= s_.size()) return {Token::End, {}};
        const char16_t c = s_[at_];
        // A key named by a class id keeps its braces: "{" opens a block only before a blank.
        if (c == u'{') {
            size_t end = at_ + 1;
            while (end < s_.size() && s_[end] != u'}' && s_[end] != u'{' && !std::iswspace(wint_t(s_[end]))) ++end;
            if (end < s_.size() && s_[end] == u'}' && end > at_ + 1) {
                std::u16string word = s_.substr(at_, end + 1 - at_);
                at_ = end + 1;
                return {Token::Word, replaced(word)};
            }
        }
        if (c == u'{' || c == u'}' || c == u'=') {
            ++at_;
            return {Token::Punct, std::u16string(1, c)};
        }
        if (c == u'\'') {
            std::u16string text;
            for (++at_;; ++at_) {
                if (at_ >= s_.size() || s_[at_] == u'\n') fail("a quoted text without its closing quote");
                if (s_[at_] == u'\'') {
                    if (at_ + 1 < s_.size() && s_[at_ + 1] == u'\'') {
                        text += u'\'';
                        ++at_;
                        continue;
                    }
                    ++at_;
                    break;
                }
                text += s_[at_];
            }
            return {Token::Quoted, replaced(text)};
        }
        std::u16string word;
        while (at_ < s_.size() && !std::iswspace(wint_t(s_[at_])) && s_[at_] != u'{' && s_[at_] != u'}' &&
               s_[at_] != u'=' && s_[at_] != u'\'')
            word += s_[at_++];
        return {Token::Word, replaced(word)};
    }
    Token peek() {
        const size_t at = at_;
        const int line = line_;
        Token t = next();
        at_ = at;
        line_ = line;
        return t;
    }
    void expect(char16_t c) {
        const Token t = next();
        if (t.kind != Token::Punct || t.text[0] != c) fail(std::string("expected '") + char(c) + "'");
    }
    static bool keyword(const Token& t, const char16_t* word) {
        return t.kind == Token::Word && _wcsicmp(t.text.c_str(), word) == 0;
    }

    std::vector<Node> keys() {
        std::vector<Node> out;
        for (;;) {
            Token t = next();
            if (t.kind == Token::Punct && t.text == u"}") return out;
            if (t.kind == Token::End) fail("a '{' without its '}'");
            Node n;
            if (keyword(t, u"ForceRemove")) n.flag = Node::ForceRemove;
            else if (keyword(t, u"NoRemove")) n.flag = Node::NoRemove;
            else if (keyword(t, u"Delete")) n.flag = Node::Delete;
            else if (keyword(t, u"val")) n.isValue = true;
            if (n.flag != Node::Plain || n.isValue) t = next();
            if (t.kind != Token::Word && t.kind != Token::Quoted) fail("expected a key's name");
            n.name = t.text;
            if (n.name.empty() && !n.isValue) fail("a key without a name");
            Token after = peek();
            if (after.kind == Token::Punct && after.text == u"=") {
                if (n.flag == Node::Delete) fail("a key to delete takes no value");
                next();
                const Token type = next();
                if (type.kind != Token::Word || type.text.size() != 1 ||
                    (type.text[0] != u's' && type.text[0] != u'd' && type.text[0] != u'b'))
                    fail("a value's type is s, d or b");
                const Token value = next();
                if (value.kind != Token::Quoted && !(value.kind == Token::Word && type.text[0] != u's'))
                    fail("expected the value's text in quotes");
                n.hasValue = true;
                n.type = type.text[0];
                n.text = value.text;
                if (n.type == u'd' && !dword(n.text)) fail("\"" + plat::toUtf8(n.text) + "\" is no number");
                if (n.type == u'b' && !binary(n.text, nullptr)) fail("\"" + plat::toUtf8(n.text) + "\" is no hexadecimal bytes");
                after = peek();
            } else if (n.isValue) {
                fail("a val entry without its value");
            }
            if (after.kind == Token::Punct && after.text == u"{") {
                if (n.isValue || n.flag == Node::Delete) fail("only a key has keys below it");
                next();
                n.children = keys();
            }
            out.push_back(std::move(n));
        }
    }

public:
    static bool dword(const std::u16string& text, DWORD* out = nullptr) {
        if (text.empty() || text.size() > 12) return false;
        const std::string t = plat::toUtf8(text);
        char* end = nullptr;
        const unsigned long long v = std::strtoull(t.c_str(), &end, 0);
        if (!end || *end || v > 0xFFFFFFFFull) return false;
        if (out) *out = DWORD(v);
        return true;
    }
    static bool binary(const std::u16string& text, std::vector<BYTE>* out) {
        if (text.size() % 2) return false;
        for (size_t i = 0; i < text.size(); i += 2) {
            auto digit = [](char16_t c) {
                return c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
                     : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
            };
            const int hi = digit(text[i]), lo = digit(text[i + 1]);
            if (hi < 0 || lo < 0) return false;
            if (out) out->push_back(BYTE(hi * 16 + lo));
        }
        return true;
    }

private:
    std::u16string s_;
    const _ATL_REGMAP_ENTRY* map_;
    std::u16string module_;
    size_t at_ = 0;
    int line_ = 1;
};

LSTATUS setValue(HKEY key, const Node& n, const char16_t* name) {
    if (n.type == u'd') {
        DWORD v = 0;
        Script::dword(n.text, &v);
        return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    }
    if (n.type == u'b') {
        std::vector<BYTE> bytes;
        Script::binary(n.text, &bytes);
        return RegSetValueExW(key, name, 0, REG_BINARY, bytes.data(), DWORD(bytes.size()));
    }
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(n.text.c_str()),
                          DWORD((n.text.size() + 1) * sizeof(WCHAR)));
}

LSTATUS add(HKEY parent, const Node& n) {
    if (n.isValue) return setValue(parent, n, n.name.empty() ? nullptr : n.name.c_str());
    if (n.flag == Node::Delete || n.flag == Node::ForceRemove) {
        const LSTATUS rc = RegDeleteTreeW(parent, n.name.c_str());
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return rc;
        if (n.flag == Node::Delete) return ERROR_SUCCESS;
    }
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(parent, n.name.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    if (n.hasValue) rc = setValue(key, n, nullptr);
    for (const Node& c : n.children)
        if (rc == ERROR_SUCCESS) rc = add(key, c);
    RegCloseKey(key);
    return rc;
}

LSTATUS remove(HKEY parent, const Node& n) {
    if (n.flag == Node::Delete) return ERROR_SUCCESS;
    if (n.isValue) {
        const LSTATUS rc = RegDeleteValueW(parent, n.name.empty() ? nullptr : n.name.c_str());
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }
    if (n.flag == Node::ForceRemove) {
        const LSTATUS rc = RegDeleteTreeW(parent, n.name.c_str());
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, n.name.c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return ERROR_SUCCESS;
    LSTATUS rc = ERROR_SUCCESS;
    for (const Node& c : n.children)
        if (rc == ERROR_SUCCESS) rc = remove(key, c);
    DWORD subkeys = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    // A key another registration still uses (keys below it the script does not name) stays.
    if (rc == ERROR_SUCCESS && n.flag == Node::Plain && subkeys == 0) rc = RegDeleteKeyW(parent, n.name.c_str());
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

// The script's text: UTF-16 after its byte-order mark, UTF-8 after its mark, else the ANSI
// code page, as the resource compiler keeps the file's bytes.
std::u16string scriptText(const BYTE* bytes, DWORD size) {
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::u16string out((size - 2) / 2, u'\0');
        std::memcpy(out.data(), bytes + 2, out.size() * 2);
        return out;
    }
    UINT codePage = CP_ACP;
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        size -= 3;
        codePage = CP_UTF8;
    }
    std::u16string out(size, u'\0');
    out.resize(size_t(MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(bytes), int(size), out.data(),
                                          int(out.size()))));
    return out;
}

}  // namespace

extern "C" HRESULT WINAPI AtlUpdateRegistryFromResourceD(HINSTANCE hInst, LPCOLESTR lpszRes, BOOL bRegister,
                                                         _ATL_REGMAP_ENTRY* pMapEntries, IRegistrar*) {
    WCHAR module[MAX_PATH] = {};
    GetModuleFileNameW(hInst, module, MAX_PATH);
    const std::string where = "REGISTRY " +
                              (IS_INTRESOURCE(lpszRes) ? std::to_string(ULONG_PTR(lpszRes)) : plat::toUtf8(lpszRes)) +
                              " of " + plat::toUtf8(module);
    HRSRC found = FindResourceW(hInst, lpszRes, u"REGISTRY");
    HGLOBAL data = found ? LoadResource(hInst, found) : nullptr;
    const auto* bytes = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
    if (!bytes) {
        OutputDebugStringW(plat::fromUtf8("Registrar: no " + where).c_str());
        return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    std::vector<Root> roots;
    try {
        roots = Script(scriptText(bytes, SizeofResource(hInst, found)), pMapEntries, module).parse();
    } catch (const ScriptError& e) {
        OutputDebugStringW(plat::fromUtf8("Registrar: " + where + ", line " + std::to_string(e.line) + ": " + e.why).c_str());
        return DISP_E_EXCEPTION;
    }
    for (const Root& r : roots)
        for (const Node& n : r.children) {
            const LSTATUS rc = bRegister ? add(r.key, n) : remove(r.key, n);
            if (rc != ERROR_SUCCESS) {
                OutputDebugStringW(plat::fromUtf8("Registrar: " + where + ": the key " + plat::toUtf8(n.name) +
                                                  " could not be " + (bRegister ? "written" : "removed"))
                                       .c_str());
                return HRESULT_FROM_WIN32(rc);
            }
        }
    return S_OK;
}
