// Menu templates. A MENU item is its flags (MF_END on the last item of each level), its id
// unless it opens a popup, and its text; a MENUEX item is type, state, id, flags and text on
// DWORD boundaries, a popup adding its help id before its items.
#include "rc_menu.h"

#include "rc_bytes.h"
#include "rc_dialog.h"

namespace rc {

namespace {

constexpr uint16_t kGrayed = 0x0001;
constexpr uint16_t kInactive = 0x0002;
constexpr uint16_t kChecked = 0x0008;
constexpr uint16_t kPopup = 0x0010;
constexpr uint16_t kMenuBarBreak = 0x0020;
constexpr uint16_t kMenuBreak = 0x0040;
constexpr uint16_t kEnd = 0x0080;
constexpr uint16_t kHelp = 0x4000;
constexpr uint16_t kExPopup = 0x01;
constexpr uint16_t kExEnd = 0x80;
constexpr uint32_t kSeparatorType = 0x800;  // MFT_SEPARATOR

struct Option {
    const char* keyword;
    uint16_t flag;
};
constexpr Option kOptions[] = {{"CHECKED", kChecked},           {"GRAYED", kGrayed},       {"HELP", kHelp},
                               {"INACTIVE", kInactive},         {"MENUBARBREAK", kMenuBarBreak},
                               {"MENUBREAK", kMenuBreak}};

// The options after an item, separated by commas or blanks.
uint16_t options(Cursor& in) {
    uint16_t flags = 0;
    for (;;) {
        const bool comma = in.isPunct(',');
        bool found = false;
        for (const Option& o : kOptions) {
            if (in.isKeyword(o.keyword, comma ? 1 : 0)) {
                if (comma) in.next();
                in.next();
                flags |= o.flag;
                found = true;
                break;
            }
        }
        if (!found) return flags;
    }
}

// The template marks only the last item of a level: a popup without items cannot be written.
void refuseEmptyPopup(Cursor& in, bool topLevel) {
    if (!topLevel && in.isEnd()) throw Error(in.peek().where, "a POPUP needs at least one item");
}

void items(Cursor& in, const Token& keyword, Bytes& out, bool topLevel) {
    in.expectBegin();
    refuseEmptyPopup(in, topLevel);
    while (!in.isEnd()) {
        if (in.atEnd()) throw Error(keyword.where, "MENU without END");
        const Token& t = in.peek();
        const size_t flagsAt = out.size();
        if (in.take("MENUITEM")) {
            if (in.take("SEPARATOR")) {
                out.word(0);
                out.word(0);
                out.word(0);
            } else {
                const std::u16string text = in.string("an item text").str;
                in.expectComma();
                const uint32_t id = in.expression();
                out.word(options(in));
                out.word(id);
                out.text(text);
            }
        } else if (in.take("POPUP")) {
            const std::u16string text = in.string("a popup text").str;
            out.word(kPopup | options(in));
            out.text(text);
            items(in, keyword, out, false);
        } else {
            throw Error(t.where, "expected MENUITEM or POPUP but found " + Cursor::show(t));
        }
        if (in.isEnd()) out.data()[flagsAt] |= kEnd;
    }
    in.next();
}

// MENUITEM "text" [, id [, type [, state]]] and POPUP "text" [, id [, type [, state [, help]]]].
void itemsEx(Cursor& in, const Token& keyword, Bytes& out, bool topLevel) {
    in.expectBegin();
    refuseEmptyPopup(in, topLevel);
    while (!in.isEnd()) {
        if (in.atEnd()) throw Error(keyword.where, "MENUEX without END");
        const Token& t = in.peek();
        const bool popup = in.take("POPUP");
        if (!popup && !in.take("MENUITEM")) throw Error(t.where, "expected MENUITEM or POPUP but found " + Cursor::show(t));
        uint32_t values[4] = {0, 0, 0, 0};  // id, type, state, help id
        std::u16string text;
        if (!popup && in.take("SEPARATOR")) {
            values[1] = kSeparatorType;
        } else {
            text = in.string("an item text").str;
            for (int i = 0; i < (popup ? 4 : 3) && in.takePunct(','); ++i) values[i] = in.expression();
        }
        out.align4();
        out.dword(values[1]);
        out.dword(values[2]);
        out.dword(values[0]);
        const size_t flagsAt = out.size();
        out.word(popup ? kExPopup : 0);
        out.text(text);
        out.align4();
        if (popup) {
            out.dword(values[3]);
            itemsEx(in, keyword, out, false);
        }
        if (in.isEnd()) out.data()[flagsAt] |= kExEnd;
    }
    in.next();
}

}  // namespace

std::vector<uint8_t> parseMenu(Cursor& in, const Token& keyword, bool extended, uint16_t& language) {
    in.skipMemoryOptions();
    optionalStatements(in, language);
    Bytes out;
    if (extended) {
        out.word(1);  // version
        out.word(4);  // the items start 4 bytes after this word
        out.dword(0);
        itemsEx(in, keyword, out, true);
    } else {
        out.dword(0);  // version 0, no header extra
        items(in, keyword, out, true);
    }
    return std::move(out.data());
}

}  // namespace rc
