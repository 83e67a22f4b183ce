// DIALOGEX templates. The control statements fill in their class and default style, which a
// given style adds to (NOT takes bits away); the header's style gains WS_CAPTION with a
// caption and DS_SETFONT with a font, as the dialog manager needs them.
#include "rc_dialog.h"

#include <cctype>

#include "rc_bytes.h"

namespace rc {

namespace {

constexpr uint32_t kChildVisible = 0x50000000;  // WS_CHILD | WS_VISIBLE
constexpr uint32_t kTabStop = 0x00010000;
constexpr uint32_t kGroup = 0x00020000;
constexpr uint32_t kBorder = 0x00800000;
constexpr uint32_t kDialogDefault = 0x80880000;  // WS_POPUP | WS_BORDER | WS_SYSMENU
constexpr uint32_t kCaption = 0x00C00000;
constexpr uint32_t kSetFont = 0x40;
constexpr uint16_t kDefaultCharset = 1;

// The predefined classes by their ordinals.
enum : uint16_t { kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84, kComboBox = 0x85 };

struct ControlKind {
    const char* keyword;
    bool hasText;
    uint16_t classOrdinal;
    uint32_t style;       // without a style in the statement
    uint32_t styleBase;   // what a style in the statement adds to
};

// CONTROL and ICON have shapes of their own and are read apart. A style given to a radio
// button, a text or a combo box replaces its WS_TABSTOP, WS_GROUP or CBS_SIMPLE default, as the
// outside compilers do.
constexpr ControlKind kControls[] = {
    {"PUSHBUTTON", true, kButton, kChildVisible | kTabStop | 0x0, kChildVisible | kTabStop | 0x0},
    {"DEFPUSHBUTTON", true, kButton, kChildVisible | kTabStop | 0x1, kChildVisible | kTabStop | 0x1},
    {"CHECKBOX", true, kButton, kChildVisible | kTabStop | 0x2, kChildVisible | kTabStop | 0x2},
    {"AUTOCHECKBOX", true, kButton, kChildVisible | kTabStop | 0x3, kChildVisible | kTabStop | 0x3},
    {"RADIOBUTTON", true, kButton, kChildVisible | kTabStop | 0x4, kChildVisible | 0x4},
    {"AUTORADIOBUTTON", true, kButton, kChildVisible | kTabStop | 0x9, kChildVisible | 0x9},
    {"GROUPBOX", true, kButton, kChildVisible | 0x7, kChildVisible | 0x7},
    {"LTEXT", true, kStatic, kChildVisible | kGroup | 0x0, kChildVisible | 0x0},
    {"CTEXT", true, kStatic, kChildVisible | kGroup | 0x1, kChildVisible | 0x1},
    {"RTEXT", true, kStatic, kChildVisible | kGroup | 0x2, kChildVisible | 0x2},
    {"EDITTEXT", false, kEdit, kChildVisible | kBorder | kTabStop, kChildVisible | kBorder | kTabStop},
    {"LISTBOX", false, kListBox, kChildVisible | kBorder | 0x1, kChildVisible | kBorder | 0x1},  // LBS_NOTIFY
    {"COMBOBOX", false, kComboBox, kChildVisible | kTabStop | 0x1, kChildVisible},             // CBS_SIMPLE
    {"SCROLLBAR", false, kScrollBar, kChildVisible, kChildVisible},                             // SBS_HORZ
};
constexpr uint32_t kIconStyle = kChildVisible | 0x3;  // SS_ICON

// A name as a template holds it: a number as an ordinal, a text as it is written.
ResourceName textOf(const std::u16string& s) {
    ResourceName n;
    n.isId = false;
    n.name = s;
    return n;
}

// A menu or class name: a number, or a name kept upper-cased as the resource names are.
ResourceName nameOrNumber(Cursor& in) {
    const Token& t = in.peek();
    if (t.kind == Token::String) return ResourceName::fromName(in.next().str);
    if (t.kind == Token::Name && !in.startsExpression()) {
        in.next();
        return ResourceName::fromName(std::u16string(t.text.begin(), t.text.end()));
    }
    const uint32_t v = in.expression();
    if (v > 0xFFFF) throw Error(t.where, "id " + std::to_string(v) + " out of range");
    return ResourceName::fromId(static_cast<uint16_t>(v));
}

int16_t coordinate(Cursor& in) {
    const Token& t = in.peek();
    const auto v = static_cast<int32_t>(in.expression());
    if (v < -32768 || v > 32767) throw Error(t.where, "coordinate " + std::to_string(v) + " out of range");
    return static_cast<int16_t>(v);
}

struct Item {
    uint32_t helpId = 0, exStyle = 0, style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;
    ResourceName cls, text;
};

// x, y, cx, cy [, style [, exstyle [, helpid]]] after a control's text and id; a style given
// adds to styleBase.
void placeAndStyles(Cursor& in, Item& item, bool sizeOptional, uint32_t styleBase) {
    item.x = coordinate(in);
    in.expectComma();
    item.y = coordinate(in);
    if (sizeOptional && !in.isPunct(',')) return;
    in.expectComma();
    item.cx = coordinate(in);
    in.expectComma();
    item.cy = coordinate(in);
    if (!in.takePunct(',')) return;
    item.style = in.style(styleBase);
    if (!in.takePunct(',')) return;
    item.exStyle = in.expression();
    if (!in.takePunct(',')) return;
    item.helpId = in.expression();
}

uint32_t controlId(Cursor& in) {
    const Token& t = in.peek();
    const uint32_t id = in.expression();
    if (id > 0xFFFF && id < 0xFFFF0000u) throw Error(t.where, "control id " + std::to_string(id) + " out of range");
    return id;
}

// The text of a control: a string, or a number or name of a resource (ICON's image).
ResourceName controlText(Cursor& in, bool resourceName) {
    const Token& t = in.peek();
    if (t.kind == Token::String) {
        in.next();
        return resourceName ? ResourceName::fromName(t.str) : textOf(t.str);
    }
    return nameOrNumber(in);
}

std::string upperCase(const std::string& s) {
    std::string out;
    for (char c : s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

Item control(Cursor& in) {
    const Token& keyword = in.next();
    const std::string upper = keyword.kind == Token::Name ? upperCase(keyword.text) : std::string();
    Item item;
    for (const ControlKind& k : kControls) {
        if (upper != k.keyword) continue;
        item.cls = ResourceName::fromId(k.classOrdinal);
        item.style = k.style;
        item.text = textOf(u"");
        if (k.hasText) {
            item.text = controlText(in, false);
            in.expectComma();
        }
        item.id = controlId(in);
        in.expectComma();
        placeAndStyles(in, item, false, k.styleBase);
        return item;
    }
    if (upper == "ICON") {
        // ICON image, id, x, y [, cx, cy [, style [, exstyle [, helpid]]]]
        item.cls = ResourceName::fromId(kStatic);
        item.style = kIconStyle;
        item.text = controlText(in, true);
        in.expectComma();
        item.id = controlId(in);
        in.expectComma();
        placeAndStyles(in, item, true, kIconStyle);
        return item;
    }
    if (upper == "CONTROL") {
        // CONTROL text, id, class, style, x, y, cx, cy [, exstyle [, helpid]]
        item.text = controlText(in, false);
        in.expectComma();
        item.id = controlId(in);
        in.expectComma();
        item.cls = nameOrNumber(in);
        in.expectComma();
        item.style = in.style(kChildVisible);
        in.expectComma();
        item.x = coordinate(in);
        in.expectComma();
        item.y = coordinate(in);
        in.expectComma();
        item.cx = coordinate(in);
        in.expectComma();
        item.cy = coordinate(in);
        if (in.takePunct(',')) {
            item.exStyle = in.expression();
            if (in.takePunct(',')) item.helpId = in.expression();
        }
        return item;
    }
    throw Error(keyword.where, "expected a control statement but found " + Cursor::show(keyword));
}

}  // namespace

uint16_t languageValue(Cursor& in, const Token& keyword) {
    const uint32_t primary = in.expression();
    if (!in.isPunct(',')) throw Error(in.peek().where, "LANGUAGE needs a language and a sublanguage");
    in.next();
    const uint32_t sub = in.expression();
    if (primary > 0x3FF || sub > 0x3F) throw Error(keyword.where, "LANGUAGE value out of range");
    return static_cast<uint16_t>((sub << 10) | primary);
}

void optionalStatements(Cursor& in, uint16_t& language) {
    for (;;) {
        const Token& t = in.peek();
        if (in.take("LANGUAGE")) {
            language = languageValue(in, t);
        } else if (in.take("CHARACTERISTICS") || in.take("VERSION")) {
            (void)in.expression();
        } else {
            return;
        }
    }
}

std::vector<uint8_t> parseDialogEx(Cursor& in, const Token& keyword, uint16_t& language) {
    in.skipMemoryOptions();
    const int16_t x = coordinate(in);
    in.expectComma();
    const int16_t y = coordinate(in);
    in.expectComma();
    const int16_t cx = coordinate(in);
    in.expectComma();
    const int16_t cy = coordinate(in);
    uint32_t helpId = 0;
    if (in.takePunct(',')) helpId = in.expression();

    bool hasStyle = false, hasCaption = false, hasFont = false;
    uint32_t style = 0, exStyle = 0;
    std::u16string caption, face;
    uint16_t pointSize = 0, weight = 0;
    uint8_t italic = 0, charset = kDefaultCharset;
    ResourceName menu = textOf(u""), cls = textOf(u"");
    for (;;) {
        const Token& t = in.peek();
        if (in.take("STYLE")) {
            hasStyle = true;
            style = in.style(0);
        } else if (in.take("EXSTYLE")) {
            exStyle = in.expression();
        } else if (in.take("CAPTION")) {
            hasCaption = true;
            caption = in.string("a caption").str;
        } else if (in.take("FONT")) {
            // FONT size, "face" [, weight [, italic [, charset]]]
            hasFont = true;
            pointSize = static_cast<uint16_t>(in.expression());
            in.expectComma();
            face = in.string("a font name").str;
            if (in.takePunct(',')) {
                weight = static_cast<uint16_t>(in.expression());
                if (in.takePunct(',')) {
                    italic = static_cast<uint8_t>(in.expression());
                    if (in.takePunct(',')) charset = static_cast<uint8_t>(in.expression());
                }
            }
        } else if (in.take("MENU")) {
            menu = nameOrNumber(in);
        } else if (in.take("CLASS")) {
            cls = nameOrNumber(in);
        } else if (in.take("LANGUAGE")) {
            language = languageValue(in, t);
        } else if (in.take("CHARACTERISTICS") || in.take("VERSION")) {
            (void)in.expression();
        } else {
            break;
        }
    }
    if (!hasStyle) style = kDialogDefault;
    if (hasCaption) style |= kCaption;
    if (hasFont) style |= kSetFont;

    in.expectBegin();
    std::vector<Item> items;
    while (!in.isEnd()) {
        if (in.atEnd()) throw Error(keyword.where, "DIALOGEX without END");
        items.push_back(control(in));
    }
    in.next();
    if (items.size() > 0xFFFF) throw Error(keyword.where, "too many controls");

    Bytes out;
    out.word(1);       // dlgVer
    out.word(0xFFFF);  // signature: the extended template
    out.dword(helpId);
    out.dword(exStyle);
    out.dword(style);
    out.word(static_cast<uint16_t>(items.size()));
    out.word(static_cast<uint16_t>(x));
    out.word(static_cast<uint16_t>(y));
    out.word(static_cast<uint16_t>(cx));
    out.word(static_cast<uint16_t>(cy));
    out.nameOrOrdinal(menu);
    out.nameOrOrdinal(cls);
    out.text(caption);
    if (style & kSetFont) {  // DS_SHELLFONT holds DS_SETFONT
        out.word(pointSize);
        out.word(weight);
        out.byte(italic);
        out.byte(charset);
        out.text(face);
    }
    for (const Item& item : items) {
        out.align4();
        out.dword(item.helpId);
        out.dword(item.exStyle);
        out.dword(item.style);
        out.word(static_cast<uint16_t>(item.x));
        out.word(static_cast<uint16_t>(item.y));
        out.word(static_cast<uint16_t>(item.cx));
        out.word(static_cast<uint16_t>(item.cy));
        out.dword(item.id);
        out.nameOrOrdinal(item.cls);
        out.nameOrOrdinal(item.text);
        out.word(0);  // no creation data
    }
    return std::move(out.data());
}

}  // namespace rc
