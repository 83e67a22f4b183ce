// Reading a definition file into the type library's model.
#include "idl_parser.h"

#include <cctype>
#include <map>
#include <vector>

namespace m714e::idl {

namespace {

using typelib::Base;
using typelib::Guid;

struct Token {
    enum Kind { Name, Number, String, Punct, End } kind;
    std::string text;
    int line;
};

std::vector<Token> tokenize(const std::string& s, const std::string& file) {
    std::vector<Token> out;
    int line = 1;
    bool lineStart = true;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (lineStart && c == '#') {  // preprocessor lines: the file names no macro of its own here
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        lineStart = false;
        if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            if (end == std::string::npos) throw Error(file, line, "a comment without its end");
            for (size_t k = i; k < end; ++k) line += s[k] == '\n';
            i = end + 2;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
            out.push_back({Token::Name, s.substr(i, j - i), line});
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
            out.push_back({Token::Number, s.substr(i, j - i), line});
            i = j;
        } else if (c == '"') {
            std::string text;
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= s.size() || s[j] == '\n') throw Error(file, line, "a string without its closing quote");
                if (s[j] == '"') break;
                if (s[j] == '\\' && j + 1 < s.size()) ++j;
                text += s[j];
            }
            out.push_back({Token::String, text, line});
            i = j + 1;
        } else {
            out.push_back({Token::Punct, std::string(1, c), line});
            ++i;
        }
    }
    out.push_back({Token::End, "", line});
    return out;
}

// An attribute and what its parentheses hold, as written.
struct Attribute {
    std::string name;
    std::string value;
    int line;
};

class Parser {
public:
    Parser(std::vector<Token> tokens, std::string file) : t_(std::move(tokens)), file_(std::move(file)) {}

    Definitions run() {
        while (peek().kind != Token::End) {
            if (takeName("import") || takeName("importlib")) {
                skipTo(';');
                continue;
            }
            if (takeName("cpp_quote") || takeName("midl_pragma")) {
                skipTo(')');
                continue;
            }
            std::vector<Attribute> attrs = attributes();
            if (takeName("interface") || takeName("dispinterface")) {
                interfaceBody(attrs, previous());
            } else if (takeName("library")) {
                library(attrs);
            } else {
                fail(peek(), "expected an interface or a library but found \"" + peek().text + "\"");
            }
        }
        return std::move(defs_);
    }

private:
    const Token& peek(size_t ahead = 0) const { return t_[std::min(at_ + ahead, t_.size() - 1)]; }
    const Token& previous() const { return t_[at_ - 1]; }
    const Token& next() {
        const Token& t = peek();
        if (t.kind != Token::End) ++at_;
        return t;
    }
    [[noreturn]] void fail(const Token& t, const std::string& why) const { throw Error(file_, t.line, why); }
    bool takeName(const char* name) {
        if (peek().kind == Token::Name && peek().text == name) {
            ++at_;
            return true;
        }
        return false;
    }
    bool takePunct(char c) {
        if (peek().kind == Token::Punct && peek().text[0] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!takePunct(c)) fail(peek(), std::string("expected '") + c + "' but found \"" + peek().text + "\"");
    }
    std::string name(const char* what) {
        if (peek().kind != Token::Name) fail(peek(), std::string("expected ") + what + " but found \"" + peek().text + "\"");
        return next().text;
    }
    void skipTo(char c) {
        while (peek().kind != Token::End && !takePunct(c)) next();
        takePunct(';');
    }

    // [name, name(value), ...]; empty when no bracket opens.
    std::vector<Attribute> attributes() {
        std::vector<Attribute> out;
        if (!takePunct('[')) return out;
        for (;;) {
            Attribute a{name("an attribute"), "", previous().line};
            if (takePunct('(')) {
                int depth = 1;
                for (;;) {
                    const Token& t = next();
                    if (t.kind == Token::End) fail(t, "an attribute without its ')'");
                    if (t.kind == Token::Punct && t.text == "(") ++depth;
                    if (t.kind == Token::Punct && t.text == ")" && --depth == 0) break;
                    a.value += t.kind == Token::String ? t.text : t.text;
                }
            }
            out.push_back(std::move(a));
            if (takePunct(']')) return out;
            expect(',');
        }
    }

    static const Attribute* find(const std::vector<Attribute>& attrs, const char* name) {
        for (const Attribute& a : attrs)
            if (a.name == name) return &a;
        return nullptr;
    }
    Guid uuid(const std::vector<Attribute>& attrs, const Token& at, const char* what) {
        const Attribute* u = find(attrs, "uuid");
        Guid g;
        if (!u) fail(at, std::string(what) + " has no uuid");
        if (!typelib::parseGuid(u->value, g)) throw Error(file_, u->line, "\"" + u->value + "\" is no uuid");
        return g;
    }
    std::string help(const std::vector<Attribute>& attrs) {
        const Attribute* h = find(attrs, "helpstring");
        return h ? h->value : std::string();
    }
    void onlyKnown(const std::vector<Attribute>& attrs, std::initializer_list<const char*> known) {
        for (const Attribute& a : attrs) {
            bool ok = false;
            for (const char* k : known) ok = ok || a.name == k;
            if (!ok) throw Error(file_, a.line, "the attribute " + a.name + " is not taken here");
        }
    }

    typelib::Type type() {
        std::string word = name("a type");
        if (word == "unsigned") word += " " + name("a type");
        if (word == "const") word = name("a type");
        static const std::map<std::string, Base> kTypes = {
            {"HRESULT", Base::Hresult}, {"void", Base::Void},       {"BSTR", Base::Bstr},
            {"long", Base::Long},       {"LONG", Base::Long},       {"short", Base::Short},
            {"SHORT", Base::Short},     {"VARIANT_BOOL", Base::Bool}, {"VARIANT", Base::Variant},
            {"double", Base::Double},   {"DOUBLE", Base::Double},   {"float", Base::Float},
            {"FLOAT", Base::Float},     {"BYTE", Base::Byte},       {"unsigned char", Base::Byte},
            {"int", Base::Int},         {"INT", Base::Int},
        };
        auto it = kTypes.find(word);
        if (it == kTypes.end()) fail(previous(), "the type " + word + " cannot cross between processes here");
        typelib::Type t{it->second, 0};
        while (takePunct('*')) ++t.pointers;
        if (t.pointers > 1) fail(previous(), "a pointer to a pointer of " + word + " is not taken");
        return t;
    }

    const typelib::Interface* declared(const std::string& n) const {
        for (const auto& i : defs_.library.interfaces)
            if (i.name == n) return &i;
        return nullptr;
    }

    void interfaceBody(const std::vector<Attribute>& attrs, const Token& keyword) {
        const std::string ifName = name("the interface's name");
        if (takePunct(';')) return;  // a forward declaration
        onlyKnown(attrs, {"object", "uuid", "dual", "nonextensible", "helpstring", "pointer_default", "oleautomation",
                          "hidden", "local"});
        if (find(attrs, "local")) fail(keyword, "a local interface cannot cross between processes");
        if (declared(ifName)) fail(keyword, "the interface " + ifName + " is declared twice");
        typelib::Interface i;
        i.name = ifName;
        i.iid = uuid(attrs, keyword, ("the interface " + ifName).c_str());
        i.help = help(attrs);
        if (find(attrs, "dual")) i.flags |= 0x40 | 0x100 | 0x1000;
        if (find(attrs, "oleautomation")) i.flags |= 0x100;
        if (find(attrs, "nonextensible")) i.flags |= 0x80;
        if (find(attrs, "hidden")) i.flags |= 0x10;
        expect(':');
        i.baseName = name("the base interface");
        uint16_t slot = 0;
        if (i.baseName == "IUnknown") {
            typelib::parseGuid("00000000-0000-0000-C000-000000000046", i.baseIid);
            slot = 3;
        } else if (i.baseName == "IDispatch") {
            typelib::parseGuid("00020400-0000-0000-C000-000000000046", i.baseIid);
            slot = 7;
            i.flags |= 0x1000;
        } else if (const typelib::Interface* base = declared(i.baseName)) {
            i.baseIid = base->iid;
            slot = base->methods.empty() ? (base->baseName == "IDispatch" ? 7 : 3) : uint16_t(base->methods.back().slot + 1);
        } else {
            fail(previous(), "the base interface " + i.baseName + " is not declared before");
        }
        if ((i.flags & 0x40) && i.baseName != "IDispatch" && !declared(i.baseName))
            fail(keyword, "a dual interface derives from IDispatch");
        expect('{');
        int autoId = 0;
        while (!takePunct('}')) {
            std::vector<Attribute> mattrs = attributes();
            onlyKnown(mattrs, {"id", "helpstring", "propget", "propput", "propputref", "hidden"});
            const Token& start = peek();
            typelib::Method m;
            m.result = type();
            if (m.result.base != Base::Hresult || m.result.pointers)
                fail(start, "a method across processes answers an HRESULT");
            m.name = name("the method's name");
            m.slot = slot++;
            if (const Attribute* id = find(mattrs, "id")) {
                char* end = nullptr;
                m.dispid = int32_t(std::strtoll(id->value.c_str(), &end, 0));
                if (id->value.empty() || *end) throw Error(file_, id->line, "\"" + id->value + "\" is no dispatch id");
            } else {
                m.dispid = 0x60020000 + autoId;
            }
            ++autoId;
            if (find(mattrs, "propget")) m.invkind = 2;
            if (find(mattrs, "propput")) m.invkind = 4;
            if (find(mattrs, "propputref")) m.invkind = 8;
            m.help = help(mattrs);
            expect('(');
            if (!(peek().kind == Token::Name && peek().text == "void" && peek(1).text == ")")) {
                while (peek().text != ")") {
                    std::vector<Attribute> pattrs = attributes();
                    onlyKnown(pattrs, {"in", "out", "retval", "string"});
                    typelib::Param p;
                    const Token& pstart = peek();
                    p.type = type();
                    p.name = name("the parameter's name");
                    if (find(pattrs, "in") || !find(pattrs, "out")) p.flags |= 0x1;
                    if (find(pattrs, "out")) p.flags |= 0x2;
                    if (find(pattrs, "retval")) p.flags |= 0x8;
                    if ((p.flags & 0x2) && p.type.pointers != 1)
                        fail(pstart, "the out parameter " + p.name + " is no pointer");
                    if (!(p.flags & 0x2) && p.type.pointers)
                        fail(pstart, "the in parameter " + p.name + " is a pointer, which cannot cross here");
                    if ((p.flags & 0x8) && (p.flags & 0x1))
                        fail(pstart, "the retval parameter " + p.name + " is also in");
                    m.params.push_back(std::move(p));
                    if (!takePunct(',')) break;
                }
            } else {
                next();
            }
            expect(')');
            expect(';');
            for (size_t k = 0; k + 1 < m.params.size(); ++k)
                if (m.params[k].flags & 0x8) fail(start, "a retval parameter comes last");
            for (const auto& other : i.methods)
                if (other.dispid == m.dispid && other.invkind == m.invkind)
                    fail(start, "the dispatch id of " + m.name + " is " + other.name + "'s too");
            i.methods.push_back(std::move(m));
        }
        takePunct(';');
        defs_.library.interfaces.push_back(std::move(i));
    }

    void library(const std::vector<Attribute>& attrs) {
        const Token& keyword = previous();
        if (defs_.hasLibrary) fail(keyword, "a second library");
        onlyKnown(attrs, {"uuid", "version", "helpstring", "lcid"});
        typelib::Library& l = defs_.library;
        l.name = name("the library's name");
        l.libid = uuid(attrs, keyword, "the library");
        l.help = help(attrs);
        if (const Attribute* v = find(attrs, "version")) {
            const size_t dot = v->value.find('.');
            l.major = uint16_t(std::strtoul(v->value.c_str(), nullptr, 10));
            l.minor = dot == std::string::npos ? 0 : uint16_t(std::strtoul(v->value.c_str() + dot + 1, nullptr, 10));
        }
        if (const Attribute* lc = find(attrs, "lcid")) l.lcid = uint32_t(std::strtoul(lc->value.c_str(), nullptr, 0));
        defs_.hasLibrary = true;
        expect('{');
        while (!takePunct('}')) {
            if (takeName("importlib") || takeName("import")) {
                skipTo(';');
                continue;
            }
            std::vector<Attribute> cattrs = attributes();
            if (takeName("interface")) {
                interfaceBody(cattrs, previous());
                continue;
            }
            if (!takeName("coclass")) fail(peek(), "expected a coclass but found \"" + peek().text + "\"");
            const Token& ck = previous();
            onlyKnown(cattrs, {"uuid", "helpstring", "noncreatable", "hidden"});
            typelib::CoClass c;
            c.name = name("the coclass's name");
            c.clsid = uuid(cattrs, ck, ("the coclass " + c.name).c_str());
            c.help = help(cattrs);
            c.flags = find(cattrs, "noncreatable") ? 0 : 0x2;
            expect('{');
            while (!takePunct('}')) {
                std::vector<Attribute> iattrs = attributes();
                onlyKnown(iattrs, {"default", "source"});
                if (find(iattrs, "source")) fail(previous(), "event interfaces are not taken here");
                if (!takeName("interface")) fail(peek(), "expected an interface of the coclass");
                const std::string n = name("the interface's name");
                if (!declared(n)) fail(previous(), "the interface " + n + " is not declared");
                c.interfaces.push_back({n, uint16_t(find(iattrs, "default") ? 1 : 0)});
                expect(';');
            }
            takePunct(';');
            l.coclasses.push_back(std::move(c));
        }
        takePunct(';');
    }

    std::vector<Token> t_;
    std::string file_;
    size_t at_ = 0;
    Definitions defs_;
};

}  // namespace

Definitions parse(const std::string& text, const std::string& fileName) {
    return Parser(tokenize(text, fileName), fileName).run();
}

}  // namespace m714e::idl
