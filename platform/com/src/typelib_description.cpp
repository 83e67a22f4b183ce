// The type library description's text, both ways.
#include "typelib_description.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace m714e::typelib {

namespace {

// The most records of a kind a description may hold: more is taken for damage, not a library.
constexpr size_t kMostRecords = 4096;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool hexField(std::string_view text, size_t digits, uint64_t& out) {
    if (text.size() != digits) return false;
    out = 0;
    for (char c : text) {
        const int v = hexDigit(c);
        if (v < 0) return false;
        out = (out << 4) | uint64_t(v);
    }
    return true;
}

const struct {
    Base base;
    const char* name;
} kTypeNames[] = {
    {Base::Void, "void"},     {Base::Hresult, "HRESULT"},     {Base::Short, "short"},
    {Base::Long, "long"},     {Base::Float, "float"},         {Base::Double, "double"},
    {Base::Bstr, "BSTR"},     {Base::Dispatch, "IDispatch"},  {Base::Bool, "VARIANT_BOOL"},
    {Base::Variant, "VARIANT"}, {Base::Unknown, "IUnknown"},  {Base::Byte, "unsigned char"},
    {Base::Int, "int"},
};

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// One line's words: bare words and quoted texts; false for an unterminated text.
bool words(std::string_view line, std::vector<std::string>& out) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i >= line.size()) return false;
                    c = line[i++];
                    if (c == 'n') c = '\n';
                    else if (c != '"' && c != '\\') return false;
                }
                w += c;
            }
            if (!closed) return false;
        } else {
            // A type of two words ("unsigned char") is written in quotes; bare words stop at blanks.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
        }
        out.push_back(std::move(w));
    }
    return true;
}

bool number(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 0);
    return errno == 0 && end && *end == 0 && out >= low && out <= high;
}

// The slot a further method of the interface takes: after its last one, else after its base's.
long long firstFreeSlot(const Library& l, const Interface& i, int depth = 0) {
    if (!i.methods.empty()) return i.methods.back().slot + 1;
    if (i.baseName == "IUnknown") return 3;
    if (i.baseName == "IDispatch") return 7;
    for (const Interface& base : l.interfaces)
        if (&base != &i && base.name == i.baseName && depth < 64) return firstFreeSlot(l, base, depth + 1);
    return -1;  // a base nobody describes: no slot is known, no method is taken
}

}  // namespace

bool parseGuid(std::string_view text, Guid& out) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
    uint64_t a, b, c, d, e;
    if (!hexField(text.substr(0, 8), 8, a) || !hexField(text.substr(9, 4), 4, b) ||
        !hexField(text.substr(14, 4), 4, c) || !hexField(text.substr(19, 4), 4, d) ||
        !hexField(text.substr(24, 12), 12, e))
        return false;
    out.data1 = uint32_t(a);
    out.data2 = uint16_t(b);
    out.data3 = uint16_t(c);
    out.data4[0] = uint8_t(d >> 8);
    out.data4[1] = uint8_t(d);
    for (int i = 0; i < 6; ++i) out.data4[2 + i] = uint8_t(e >> (8 * (5 - i)));
    return true;
}

std::string guidText(const Guid& g) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.data1),
                  unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
                  g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

std::string typeName(const Type& t) {
    std::string out;
    for (const auto& n : kTypeNames)
        if (n.base == t.base) out = n.name;
    return out + std::string(size_t(t.pointers), '*');
}

bool parseType(std::string_view text, Type& out) {
    size_t stars = 0;
    while (!text.empty() && text.back() == '*') {
        text.remove_suffix(1);
        ++stars;
    }
    if (stars > 2) return false;
    for (const auto& n : kTypeNames)
        if (text == n.name) {
            out.base = n.base;
            out.pointers = int(stars);
            return true;
        }
    return false;
}

std::string write(const Library& l) {
    std::string out = "m714e-typelib 1\n";
    out += "library " + quoted(l.name) + " " + guidText(l.libid) + " " + std::to_string(l.major) + " " +
           std::to_string(l.minor) + " " + std::to_string(l.lcid) + " " + quoted(l.help) + "\n";
    for (const Interface& i : l.interfaces) {
        out += "interface " + quoted(i.name) + " " + guidText(i.iid) + " " + std::to_string(i.flags) + " " +
               quoted(i.baseName) + " " + guidText(i.baseIid) + " " + quoted(i.help) + "\n";
        for (const Method& m : i.methods) {
            out += "method " + quoted(m.name) + " " + std::to_string(m.dispid) + " " + std::to_string(m.invkind) +
                   " " + std::to_string(m.slot) + " " + quoted(typeName(m.result)) + " " + quoted(m.help) + "\n";
            for (const Param& p : m.params)
                out += "param " + quoted(p.name) + " " + quoted(typeName(p.type)) + " " + std::to_string(p.flags) + "\n";
        }
    }
    for (const CoClass& c : l.coclasses) {
        out += "coclass " + quoted(c.name) + " " + guidText(c.clsid) + " " + std::to_string(c.flags) + " " +
               quoted(c.help) + "\n";
        for (const Implemented& i : c.interfaces)
            out += "implements " + quoted(i.name) + " " + std::to_string(i.flags) + "\n";
    }
    return out + "end\n";
}

bool read(std::string_view text, Library& out, std::string& why) {
    out = Library{};
    std::vector<std::string> w;
    size_t lineNo = 0;
    bool haveLibrary = false, ended = false;
    auto bad = [&](const std::string& reason) {
        why = "line " + std::to_string(lineNo) + ": " + reason;
        return false;
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        if (!words(line, w)) return bad("a text without its closing quote");
        if (w.empty()) continue;
        if (ended) return bad("a record after the end");
        long long n1, n2, n3, n4;
        if (lineNo == 1) {
            if (w.size() != 2 || w[0] != "m714e-typelib" || w[1] != "1") return bad("not a type library description");
            continue;
        }
        const std::string& kind = w[0];
        if (kind == "library") {
            if (haveLibrary || w.size() != 7 || !parseGuid(w[2], out.libid) || !number(w[3], 0, 0xFFFF, n1) ||
                !number(w[4], 0, 0xFFFF, n2) || !number(w[5], 0, 0xFFFFFFFF, n3))
                return bad("a library record is malformed");
            out.name = w[1];
            out.major = uint16_t(n1);
            out.minor = uint16_t(n2);
            out.lcid = uint32_t(n3);
            out.help = w[6];
            haveLibrary = true;
        } else if (!haveLibrary) {
            return bad("a record before the library's");
        } else if (kind == "interface") {
            Interface i;
            if (w.size() != 7 || !parseGuid(w[2], i.iid) || !number(w[3], 0, 0xFFFF, n1) ||
                !parseGuid(w[5], i.baseIid) || out.interfaces.size() >= kMostRecords || !out.coclasses.empty())
                return bad("an interface record is malformed or after a coclass");
            i.name = w[1];
            i.flags = uint16_t(n1);
            i.baseName = w[4];
            i.help = w[6];
            out.interfaces.push_back(std::move(i));
        } else if (kind == "method") {
            Method m;
            if (out.interfaces.empty() || !out.coclasses.empty() || w.size() != 7 ||
                !number(w[2], INT32_MIN, INT32_MAX, n1) || !number(w[3], 1, 8, n2) || !number(w[4], 0, 0x7FFF, n3) ||
                !parseType(w[5], m.result) || out.interfaces.back().methods.size() >= kMostRecords)
                return bad("a method record is malformed or outside an interface");
            // Calls go through the slot a method names: its place follows its base's, one after another.
            const Interface& owner = out.interfaces.back();
            if (m.result != Type{Base::Hresult, 0}) return bad("a method that does not answer an HRESULT");
            if (n3 != firstFreeSlot(out, owner))
                return bad("a method out of its place in the interface");
            m.name = w[1];
            m.dispid = int32_t(n1);
            m.invkind = uint16_t(n2);
            m.slot = uint16_t(n3);
            m.help = w[6];
            out.interfaces.back().methods.push_back(std::move(m));
        } else if (kind == "param") {
            Param p;
            if (out.interfaces.empty() || out.interfaces.back().methods.empty() || w.size() != 4 ||
                !parseType(w[2], p.type) || !number(w[3], 0, 0xFF, n4) ||
                out.interfaces.back().methods.back().params.size() >= 64 || !out.coclasses.empty())
                return bad("a parameter record is malformed or outside a method");
            // An out value is written through one pointer, an in value passed as it is; the
            // result comes last.
            const auto& siblings = out.interfaces.back().methods.back().params;
            const bool isOut = n4 & 0x2;
            if (p.type.pointers != (isOut ? 1 : 0) || p.type.base == Base::Void || p.type.base == Base::Hresult ||
                ((n4 & 0x8) && !isOut) || (!siblings.empty() && (siblings.back().flags & 0x8)))
                return bad("a parameter that cannot be passed");
            p.name = w[1];
            p.flags = uint16_t(n4);
            out.interfaces.back().methods.back().params.push_back(std::move(p));
        } else if (kind == "coclass") {
            CoClass c;
            if (w.size() != 5 || !parseGuid(w[2], c.clsid) || !number(w[3], 0, 0xFFFF, n1) ||
                out.coclasses.size() >= kMostRecords)
                return bad("a coclass record is malformed");
            c.name = w[1];
            c.flags = uint16_t(n1);
            c.help = w[4];
            out.coclasses.push_back(std::move(c));
        } else if (kind == "implements") {
            bool declared = false;
            for (const Interface& i : out.interfaces) declared = declared || (w.size() == 3 && i.name == w[1]);
            if (out.coclasses.empty() || w.size() != 3 || !number(w[2], 0, 0xFF, n1) || !declared ||
                out.coclasses.back().interfaces.size() >= 64)
                return bad("an implements record is malformed, outside a coclass or of no interface");
            out.coclasses.back().interfaces.push_back({w[1], uint16_t(n1)});
        } else if (kind == "end" && w.size() == 1) {
            ended = true;
        } else {
            return bad("no record \"" + kind + "\"");
        }
    }
    if (!haveLibrary || !ended) {
        why = haveLibrary ? "the description is cut short" : "no library record";
        return false;
    }
    return true;
}

}  // namespace m714e::typelib
