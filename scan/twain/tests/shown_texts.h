// Test helper: every text a window of the source shows a person (its title, each visible
// control's text, the rows of its lists and the titles of its tabs), keyed by where it stands, so
// that the same window in two languages can be compared text by text.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <winuser.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <string>

#include "plat_ui_testing.h"

namespace m714e::test {

using ShownTexts = std::map<std::string, std::u16string>;

inline void collectShownTexts(HWND window, const std::string& prefix, ShownTexts& out) {
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        const std::string where = prefix + std::to_string(GetDlgCtrlID(c));
        WCHAR name[64] = {};
        GetClassNameW(c, name, 64);
        const std::u16string cls(name);
        if (cls == u"ComboBox") {
            const LRESULT rows = SendMessageW(c, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < rows; ++i) {
                WCHAR row[256] = {};
                if (SendMessageW(c, CB_GETLBTEXTLEN, WPARAM(i), 0) < 256) SendMessageW(c, CB_GETLBTEXT, WPARAM(i), LPARAM(row));
                out[where + " row " + std::to_string(i)] = row;
            }
        } else if (cls == u"SysTabControl32") {
            const LRESULT tabs = SendMessageW(c, TCM_GETITEMCOUNT, 0, 0);
            for (LRESULT i = 0; i < tabs; ++i) {
                WCHAR title[128] = {};
                TCITEMW item{};
                item.mask = TCIF_TEXT;
                item.pszText = title;
                item.cchTextMax = 128;
                SendMessageW(c, TCM_GETITEMW, WPARAM(i), LPARAM(&item));
                out[where + " tab " + std::to_string(i)] = title;
            }
        } else {
            const std::u16string text = plat::ui::testing::textOf(c);
            if (!text.empty()) out[where] = text;
        }
        if (GetWindowLongPtrW(c, GWL_STYLE) & DS_CONTROL) collectShownTexts(c, where + "/", out);
    }
}

inline ShownTexts shownTexts(HWND window) {
    ShownTexts out{{"title", plat::ui::testing::textOf(window)}};
    collectShownTexts(window, "", out);
    return out;
}

// A text that reads the same in every language: each of its words is one the languages share,
// a number, or a number with its unit's symbol ("24.1MB", "2549px").
inline bool sameInEveryLanguage(const std::u16string& text) {
    static const std::u16string kShared[] = {u"dpi",     u"H",         u"RGB",       u"Normal",        u"Name",
                                             u"Original", u"OK",       u"Version",   u"Copyright",     u"Corvane",
                                             u"International", u"Inc", u"Scanner"};
    std::u16string word;
    bool digits = false;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char16_t ch = i < text.size() ? text[i] : u' ';
        if (std::iswalnum(wint_t(ch))) {
            word += ch;
            digits = digits || std::iswdigit(wint_t(ch));
            continue;
        }
        if (!word.empty() && !digits && std::find(std::begin(kShared), std::end(kShared), word) == std::end(kShared))
            return false;
        word.clear();
        digits = false;
    }
    return true;
}

// The places whose text is the same in `english` and `other` although it has words: left
// untranslated. Both must show the same places.
inline std::string untranslated(const ShownTexts& english, const ShownTexts& other) {
    std::string out;
    for (const auto& [where, text] : english) {
        const auto found = other.find(where);
        if (found == other.end()) out += where + ": missing\n";
        else if (found->second == text && !sameInEveryLanguage(text))
            out += where + ": " + std::string(text.begin(), text.end()) + "\n";
    }
    for (const auto& [where, text] : other)
        if (!english.count(where)) out += where + ": only in the other language\n";
    return out;
}

}  // namespace m714e::test
