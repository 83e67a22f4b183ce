// Statement parsing for resource scripts.
#include "rc_parser.h"

#include <algorithm>
#include <cctype>

#include "rc_accelerators.h"
#include "rc_cursor.h"
#include "rc_dialog.h"
#include "rc_menu.h"
#include "rc_version.h"

namespace rc {

namespace {

constexpr uint16_t kRtBitmap = 2;
constexpr uint16_t kRtMenu = 4;
constexpr uint16_t kRtDialog = 5;
constexpr uint16_t kRtRcData = 10;
constexpr uint16_t kRtVersion = 16;

constexpr uint16_t kRtAccelerator = 9;
constexpr uint16_t kRtToolbar = 241;

// The resource types written as a keyword after the resource's name.
constexpr const char* kTypeKeywords[] = {"DIALOGEX", "MENU",   "MENUEX",      "BITMAP",       "ICON",
                                         "CURSOR",   "RCDATA", "VERSIONINFO", "ACCELERATORS", "TOOLBAR"};

class Parser {
public:
    Parser(const std::vector<Token>& tokens, const std::map<std::string, Define>& defines, uint16_t language,
           ResourceFiles& files, ResourceSet& out)
        : in_(tokens, defines), language_(language), files_(files), out_(out) {}

    void parse() {
        while (!in_.atEnd()) {
            const Token& t = in_.peek();
            if (in_.take("LANGUAGE")) {
                language_ = languageValue(in_, t);
            } else if (in_.take("STRINGTABLE")) {
                stringTable(t);
            } else if (t.kind == Token::Name && !in_.startsExpression() && typeKeywordAt(1)) {
                in_.next();
                ResourceName name = ResourceName::fromName(std::u16string(t.text.begin(), t.text.end()));
                typedResource(t, std::move(name));
            } else if (in_.startsExpression()) {
                numberedOrTyped(t);
            } else {
                throw Error(t.where, "expected a resource statement but found " + Cursor::show(t));
            }
        }
    }

private:
    bool typeKeywordAt(size_t ahead) const {
        return std::any_of(std::begin(kTypeKeywords), std::end(kTypeKeywords),
                           [&](const char* k) { return in_.isKeyword(k, ahead); });
    }

    // STRINGTABLE [memory options] [LANGUAGE l, s | CHARACTERISTICS n | VERSION n]... BEGIN
    //     id [,] "text" ...
    // END
    void stringTable(const Token& keyword) {
        uint16_t language = language_;
        for (;;) {
            const Token& t = in_.peek();
            in_.skipMemoryOptions();
            if (in_.take("LANGUAGE")) {
                language = languageValue(in_, t);
            } else if (in_.take("CHARACTERISTICS") || in_.take("VERSION")) {
                (void)in_.expression();
            } else {
                break;
            }
        }
        in_.expectBegin();
        while (!in_.isEnd()) {
            const Token& start = in_.peek();
            if (start.kind == Token::End) throw Error(keyword.where, "STRINGTABLE without END");
            const uint32_t id = in_.expression();
            if (id > 0xFFFF) throw Error(start.where, "string id " + std::to_string(id) + " out of range");
            in_.skipComma();
            const Token& text = in_.string("a string");
            out_.addString(static_cast<uint16_t>(id), language, text.str, start.where);
        }
        in_.next();
    }

    // name TYPE ... or name type [memory options] BEGIN data END, the name a number.
    void numberedOrTyped(const Token& start) {
        const uint32_t name = in_.expression();
        if (typeKeywordAt(0)) {
            if (name == 0 || name > 0xFFFF) throw Error(start.where, "resource id " + std::to_string(name) + " out of range");
            typedResource(start, ResourceName::fromId(static_cast<uint16_t>(name)));
            return;
        }
        // A keyword of a statement rcc does not take (DIALOG...) is followed by other things.
        if (in_.peek().kind == Token::Name && !in_.startsExpression() &&
            (in_.peek(1).kind == Token::String || in_.isKeyword("BEGIN", 1) || in_.isPunct('{', 1))) {
            // name TYPENAME "file" or name TYPENAME BEGIN data END: a type of the module's own.
            if (name == 0 || name > 0xFFFF) throw Error(start.where, "resource id " + std::to_string(name) + " out of range");
            const Token& typeName = in_.next();
            Resource r;
            r.type = ResourceName::fromName(std::u16string(typeName.text.begin(), typeName.text.end()));
            r.name = ResourceName::fromId(static_cast<uint16_t>(name));
            r.language = language_;
            in_.skipMemoryOptions();
            r.data = in_.peek().kind == Token::String ? files_.load(in_.next()) : parseInlineData(in_, start);
            out_.add(std::move(r), start.where);
            return;
        }
        if (!in_.startsExpression()) throw Error(start.where, "expected a resource statement but found " + Cursor::show(in_.peek()));
        const uint32_t type = in_.expression();
        if (name == 0 || name > 0xFFFF) throw Error(start.where, "resource id " + std::to_string(name) + " out of range");
        if (type == 0 || type > 0xFFFF) throw Error(start.where, "resource type " + std::to_string(type) + " out of range");
        in_.skipMemoryOptions();
        Resource r;
        r.type = ResourceName::fromId(static_cast<uint16_t>(type));
        r.name = ResourceName::fromId(static_cast<uint16_t>(name));
        r.language = language_;
        r.data = parseInlineData(in_, start);
        out_.add(std::move(r), start.where);
    }

    void typedResource(const Token& start, ResourceName name) {
        const Token& keyword = in_.next();
        Resource r;
        r.name = std::move(name);
        r.language = language_;
        std::string word;
        for (char c : keyword.text) word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (word == "DIALOGEX") {
            r.type = ResourceName::fromId(kRtDialog);
            r.data = parseDialogEx(in_, keyword, r.language);
        } else if (word == "MENU" || word == "MENUEX") {
            r.type = ResourceName::fromId(kRtMenu);
            r.data = parseMenu(in_, keyword, word == "MENUEX", r.language);
        } else if (word == "VERSIONINFO") {
            r.type = ResourceName::fromId(kRtVersion);
            r.data = parseVersionInfo(in_, keyword);
        } else if (word == "ACCELERATORS") {
            r.type = ResourceName::fromId(kRtAccelerator);
            r.data = parseAccelerators(in_, keyword, r.language);
        } else if (word == "TOOLBAR") {
            r.type = ResourceName::fromId(kRtToolbar);
            r.data = parseToolbar(in_, keyword, r.language);
        } else if (word == "RCDATA") {
            r.type = ResourceName::fromId(kRtRcData);
            in_.skipMemoryOptions();
            r.data = in_.peek().kind == Token::String ? files_.load(in_.next()) : parseInlineData(in_, start);
        } else {
            in_.skipMemoryOptions();
            const Token& file = in_.string("a file name");
            if (word == "ICON") {
                addIconResources(files_.load(file), file, r.name, r.language, out_);
                return;
            }
            if (word == "CURSOR") {
                addCursorResources(files_.load(file), file, r.name, r.language, out_);
                return;
            }
            r.type = ResourceName::fromId(kRtBitmap);
            r.data = bitmapResource(files_.load(file), file);
        }
        out_.add(std::move(r), start.where);
    }

    Cursor in_;
    uint16_t language_;
    ResourceFiles& files_;
    ResourceSet& out_;
};

}  // namespace

void parseScript(const std::vector<Token>& tokens, const std::map<std::string, Define>& defines,
                 uint16_t defaultLanguage, ResourceFiles& files, ResourceSet& out) {
    Parser(tokens, defines, defaultLanguage, files, out).parse();
}

}  // namespace rc
