// Reading an assembly manifest: just enough XML to find the assembly's identity and its
// dependencies, strict about structure so that a manifest Windows refuses is refused here too.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actctx_internal.h"
#include "text_internal.h"
#include "win/plat.h"

namespace plat::actctx {

namespace {

using Attributes = std::vector<std::pair<std::u16string, std::u16string>>;

std::u16string_view localName(std::u16string_view qualified) {
    const size_t colon = qualified.find(u':');
    return colon == std::u16string_view::npos ? qualified : qualified.substr(colon + 1);
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool isNameChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u':' || c == u'-' || c == u'.' || c >= 0x80;
}

std::u16string attribute(const Attributes& attrs, std::u16string_view name) {
    for (const auto& [n, v] : attrs)
        if (n == name) return v;
    return {};
}

// Four dotted numbers, each 0-65535, as assembly versions are written.
bool isVersion(std::u16string_view v) {
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        uint32_t n = 0;
        size_t digits = 0;
        while (i < v.size() && v[i] >= u'0' && v[i] <= u'9') {
            n = n * 10 + (v[i] - u'0');
            if (n > 0xFFFF) return false;
            ++i;
            ++digits;
        }
        if (digits == 0) return false;
        ++parts;
        if (parts < 4) {
            if (i >= v.size() || v[i] != u'.') return false;
            ++i;
        }
    }
    return i == v.size();
}

AssemblyIdentity identityOf(const Attributes& attrs) {
    AssemblyIdentity id;
    id.name = attribute(attrs, u"name");
    id.version = attribute(attrs, u"version");
    id.type = attribute(attrs, u"type");
    id.processorArchitecture = attribute(attrs, u"processorArchitecture");
    id.publicKeyToken = attribute(attrs, u"publicKeyToken");
    id.language = attribute(attrs, u"language");
    return id;
}

class Reader {
public:
    explicit Reader(std::u16string text) : s_(std::move(text)) {}

    std::optional<ActCtxRecord> read() {
        while (pos_ < s_.size()) {
            if (s_[pos_] != u'<') {
                // Character data matters nowhere in the elements read; outside the root only
                // white space may stand.
                if (path_.empty() && !isSpace(s_[pos_])) return std::nullopt;
                ++pos_;
                continue;
            }
            if (!markup()) return std::nullopt;
        }
        if (!sawRoot_ || !path_.empty()) return std::nullopt;
        return std::move(record_);
    }

private:
    bool startsWith(std::u16string_view p) const { return s_.compare(pos_, p.size(), p) == 0; }

    bool skipPast(std::u16string_view end) {
        const size_t at = s_.find(end, pos_);
        if (at == std::u16string::npos) return false;
        pos_ = at + end.size();
        return true;
    }

    void skipSpace() {
        while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
    }

    std::u16string name() {
        const size_t start = pos_;
        while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    // An attribute value's entities replaced; false for an unknown or unterminated one.
    static bool decode(std::u16string_view raw, std::u16string& out) {
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == u'<') return false;
            if (raw[i] != u'&') {
                out += raw[i];
                continue;
            }
            const size_t semi = raw.find(u';', i);
            if (semi == std::u16string_view::npos) return false;
            const std::u16string_view ref = raw.substr(i + 1, semi - i - 1);
            if (ref == u"amp") out += u'&';
            else if (ref == u"lt") out += u'<';
            else if (ref == u"gt") out += u'>';
            else if (ref == u"quot") out += u'"';
            else if (ref == u"apos") out += u'\'';
            else if (ref.size() > 1 && ref[0] == u'#') {
                const bool hex = ref[1] == u'x';
                uint32_t c = 0;
                size_t k = hex ? 2 : 1;
                if (k >= ref.size()) return false;
                for (; k < ref.size(); ++k) {
                    const char16_t d = ref[k];
                    uint32_t v;
                    if (d >= u'0' && d <= u'9') v = d - u'0';
                    else if (hex && d >= u'a' && d <= u'f') v = d - u'a' + 10;
                    else if (hex && d >= u'A' && d <= u'F') v = d - u'A' + 10;
                    else return false;
                    c = c * (hex ? 16 : 10) + v;
                    if (c > 0x10FFFF) return false;
                }
                if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) return false;
                text::appendCodePoint(out, c);
            } else {
                return false;
            }
            i = semi;
        }
        return true;
    }

    bool markup() {
        if (startsWith(u"<?")) {
            // The XML declaration and processing instructions say nothing the record keeps.
            return skipPast(u"?>");
        }
        if (startsWith(u"<!--")) return skipPast(u"-->");
        if (startsWith(u"<![CDATA[")) return !path_.empty() && skipPast(u"]]>");
        if (startsWith(u"<!")) return false;  // document types are not taken in manifests
        if (startsWith(u"</")) {
            pos_ += 2;
            const std::u16string n = name();
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != u'>' || path_.empty() || path_.back() != n) return false;
            ++pos_;
            path_.pop_back();
            return true;
        }
        ++pos_;
        const std::u16string n = name();
        if (n.empty()) return false;
        Attributes attrs;
        for (;;) {
            const size_t before = pos_;
            skipSpace();
            if (pos_ >= s_.size()) return false;
            if (s_[pos_] == u'>' || startsWith(u"/>")) break;
            if (pos_ == before) return false;  // attributes are separated by white space
            std::u16string an = name();
            if (an.empty()) return false;
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != u'=') return false;
            ++pos_;
            skipSpace();
            if (pos_ >= s_.size() || (s_[pos_] != u'"' && s_[pos_] != u'\'')) return false;
            const char16_t quote = s_[pos_++];
            const size_t end = s_.find(quote, pos_);
            if (end == std::u16string::npos) return false;
            std::u16string value;
            if (!decode(std::u16string_view(s_).substr(pos_, end - pos_), value)) return false;
            pos_ = end + 1;
            for (const auto& a : attrs)
                if (a.first == an) return false;
            attrs.emplace_back(std::move(an), std::move(value));
        }
        const bool empty = s_[pos_] == u'/';
        pos_ += empty ? 2 : 1;
        if (!element(n, attrs)) return false;
        if (!empty) path_.push_back(n);
        return true;
    }

    // Takes what the record keeps from an element opened at the current path.
    bool element(const std::u16string& qualified, const Attributes& attrs) {
        const std::u16string_view n = localName(qualified);
        if (path_.empty()) {
            if (sawRoot_ || n != u"assembly" || attribute(attrs, u"manifestVersion") != u"1.0") return false;
            sawRoot_ = true;
            return true;
        }
        if (n != u"assemblyIdentity") return true;
        AssemblyIdentity id = identityOf(attrs);
        if (!id.version.empty() && !isVersion(id.version)) return false;
        if (path_.size() == 1) {
            if (record_.hasIdentity) return false;
            record_.hasIdentity = true;
            record_.identity = std::move(id);
        } else if (path_.size() == 3 && localName(path_[1]) == u"dependency" &&
                   localName(path_[2]) == u"dependentAssembly") {
            if (id.name.empty() || id.version.empty()) return false;
            record_.dependencies.push_back(std::move(id));
        }
        return true;
    }

    std::u16string s_;
    size_t pos_ = 0;
    std::vector<std::u16string> path_;  // qualified names of the open elements
    bool sawRoot_ = false;
    ActCtxRecord record_;
};

}  // namespace

std::optional<ActCtxRecord> readManifest(const uint8_t* bytes, size_t size) {
    std::u16string text;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        if (size % 2) return std::nullopt;
        for (size_t i = 2; i < size; i += 2) text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    } else {
        size_t start = 0;
        if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) start = 3;
        const std::string_view utf8(reinterpret_cast<const char*>(bytes) + start, size - start);
        text = plat::fromUtf8(utf8);
        if (text.find(u'\xFFFD') != std::u16string::npos && utf8.find("\xEF\xBF\xBD") == std::string_view::npos)
            return std::nullopt;  // not UTF-8
    }
    // A resource compiler may leave a terminator (or padding) after the text.
    while (!text.empty() && text.back() == 0) text.pop_back();
    if (text.find(u'\0') != std::u16string::npos) return std::nullopt;
    return Reader(std::move(text)).read();
}

}  // namespace plat::actctx
