// Accelerator tables and toolbar records. An accelerator's key is a character ("a", or "^a"
// for its control character) or a number; with VIRTKEY the number is a virtual key and the
// options ALT, SHIFT and CONTROL name the keys held with it, as rc.exe takes them.
#include "rc_accelerators.h"

#include "rc_bytes.h"
#include "rc_dialog.h"

namespace rc {

namespace {

constexpr uint16_t kVirtKey = 0x01;
constexpr uint16_t kNoInvert = 0x02;
constexpr uint16_t kShift = 0x04;
constexpr uint16_t kControl = 0x08;
constexpr uint16_t kAlt = 0x10;
constexpr uint16_t kLast = 0x80;
constexpr uint16_t kToolbarVersion = 1;

struct Option {
    const char* keyword;
    uint16_t flag;
};
constexpr Option kOptions[] = {{"VIRTKEY", kVirtKey}, {"ASCII", 0},    {"NOINVERT", kNoInvert},
                               {"SHIFT", kShift},     {"CONTROL", kControl}, {"ALT", kAlt}};

// The key of a "text" event: one character, or ^ and a letter for its control character.
uint16_t characterKey(const Token& t) {
    const std::u16string& s = t.str;
    if (s.size() == 1) return s[0];
    if (s.size() == 2 && s[0] == u'^') {
        char16_t c = s[1];
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
        if (c >= u'@' && c <= u'_') return uint16_t(c - u'@');
    }
    throw Error(t.where, "an accelerator's key text must be one character or ^ and a letter");
}

}  // namespace

std::vector<uint8_t> parseAccelerators(Cursor& in, const Token& keyword, uint16_t& language) {
    in.skipMemoryOptions();
    optionalStatements(in, language);
    in.expectBegin();
    Bytes out;
    while (!in.isEnd()) {
        if (in.atEnd()) throw Error(keyword.where, "ACCELERATORS without END");
        const Token& event = in.peek();
        uint16_t key = 0;
        bool text = false;
        if (event.kind == Token::String) {
            key = characterKey(in.next());
            text = true;
        } else {
            const uint32_t value = in.expression();
            if (value > 0xFFFF) throw Error(event.where, "accelerator key " + std::to_string(value) + " out of range");
            key = static_cast<uint16_t>(value);
        }
        in.expectComma();
        const Token& idToken = in.peek();
        const uint32_t id = in.expression();
        if (id > 0xFFFF) throw Error(idToken.where, "accelerator command " + std::to_string(id) + " out of range");
        uint16_t flags = 0;
        bool ascii = false;
        // Each option follows a comma; a name without one starts the next key (a #define'd
        // virtual key).
        while (in.takePunct(',')) {
            const Token& o = in.next();
            std::string word;
            for (char c : o.text) word += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            const Option* found = nullptr;
            for (const Option& option : kOptions)
                if (o.kind == Token::Name && word == option.keyword) found = &option;
            if (!found) throw Error(o.where, "unknown accelerator option " + Cursor::show(o));
            if (word == "ASCII") ascii = true;
            flags |= found->flag;
        }
        if (ascii && (flags & kVirtKey)) throw Error(event.where, "an accelerator is ASCII or VIRTKEY, not both");
        if ((flags & (kShift | kControl | kAlt)) && !(flags & kVirtKey))
            throw Error(event.where, "ALT, SHIFT and CONTROL need VIRTKEY");
        if (text && event.str.size() == 2 && (flags & kVirtKey))
            throw Error(event.where, "a ^ key is a character, not a virtual key");
        out.word(flags);
        out.word(key);
        out.word(id);
        out.word(0);
    }
    in.next();
    if (out.size() == 0) throw Error(keyword.where, "ACCELERATORS needs at least one key");
    out.data()[out.size() - 8] |= kLast;
    return std::move(out.data());
}

std::vector<uint8_t> parseToolbar(Cursor& in, const Token& keyword, uint16_t& language) {
    in.skipMemoryOptions();
    const Token& sizeAt = in.peek();
    const uint32_t width = in.expression();
    in.expectComma();
    const uint32_t height = in.expression();
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        throw Error(sizeAt.where, "toolbar button size " + std::to_string(width) + " x " + std::to_string(height) +
                                      " out of range");
    optionalStatements(in, language);
    in.expectBegin();
    std::vector<uint16_t> ids;
    while (!in.isEnd()) {
        if (in.atEnd()) throw Error(keyword.where, "TOOLBAR without END");
        const Token& t = in.peek();
        if (in.take("SEPARATOR")) {
            ids.push_back(0);
        } else if (in.take("BUTTON")) {
            const Token& idToken = in.peek();
            const uint32_t id = in.expression();
            if (id == 0 || id > 0xFFFF) throw Error(idToken.where, "toolbar button id " + std::to_string(id) + " out of range");
            ids.push_back(static_cast<uint16_t>(id));
        } else {
            throw Error(t.where, "expected BUTTON or SEPARATOR but found " + Cursor::show(t));
        }
    }
    in.next();
    if (ids.size() > 0xFFFF) throw Error(keyword.where, "too many toolbar buttons");
    Bytes out;
    out.word(kToolbarVersion);
    out.word(width);
    out.word(height);
    out.word(static_cast<uint32_t>(ids.size()));
    for (uint16_t id : ids) out.word(id);
    return std::move(out.data());
}

}  // namespace rc
