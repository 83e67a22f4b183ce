// Menus: built item by item, and loaded from MENU and MENUEX resources by module and language.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <string>
#include <vector>

#include "module_fixture.h"
#include "resource_fixture.h"

namespace {

std::u16string itemText(HMENU menu, UINT position) {
    WCHAR text[64] = {};
    (void)GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);  // empty text for none
    return text;
}

// One item as a test sees it: text, id (-1 for a popup) and flags.
struct Seen {
    std::u16string text;
    UINT id;
    UINT state;
};

std::vector<Seen> items(HMENU menu) {
    std::vector<Seen> out;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) out.push_back({itemText(menu, UINT(i)), GetMenuItemID(menu, i), GetMenuState(menu, UINT(i), MF_BYPOSITION)});
    return out;
}

void expectItems(HMENU menu, const std::vector<Seen>& expected) {
    const std::vector<Seen> seen = items(menu);
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(seen[i].text == expected[i].text);
        EXPECT_EQ(seen[i].id, expected[i].id);
        EXPECT_EQ(seen[i].state, expected[i].state) << std::hex << seen[i].state;
    }
}

using MenuModule = ResourceModuleCase;

TEST(Menus, BuiltByHandAnsweredAndDestroyedWithTheirPopups) {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU recent = CreatePopupMenu();
    ASSERT_TRUE(bar && file && recent);
    ASSERT_TRUE(AppendMenuW(recent, MF_STRING, 30, u"One"));
    ASSERT_TRUE(AppendMenuW(file, MF_STRING, 10, u"Open"));
    ASSERT_TRUE(AppendMenuW(file, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuW(file, MF_STRING | MF_GRAYED, 11, u"Save"));
    ASSERT_TRUE(AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"Recent"));
    ASSERT_TRUE(AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"File"));
    ASSERT_TRUE(AppendMenuW(bar, MF_STRING | MF_CHECKED, 20, u"Help"));

    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetMenuItemID(bar, 0), UINT(-1)) << "a popup has no id";
    EXPECT_EQ(GetMenuItemID(bar, 1), 20u);
    EXPECT_EQ(GetMenuItemID(bar, 2), UINT(-1)) << "no item there";
    EXPECT_EQ(GetMenuItemID(bar, -1), UINT(-1));
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    EXPECT_EQ(GetSubMenu(bar, 1), nullptr);
    EXPECT_EQ(GetSubMenu(file, 3), recent);
    expectItems(file, {{u"Open", 10, MF_STRING}, {u"", 0, MF_SEPARATOR}, {u"Save", 11, MF_GRAYED}, {u"Recent", UINT(-1), 0x100 | MF_POPUP}});

    // By command the popups are searched too; the answer is the state before.
    const struct {
        UINT item, flags, expected, stateAfter;
    } enables[] = {
        {11, MF_BYCOMMAND | MF_ENABLED, MF_GRAYED, MF_STRING},
        {30, MF_BYCOMMAND | MF_DISABLED, MF_ENABLED, MF_DISABLED},
        {30, MF_BYCOMMAND | MF_GRAYED, MF_DISABLED, MF_GRAYED},
        {0, MF_BYPOSITION | MF_GRAYED, MF_ENABLED, MF_GRAYED},
    };
    for (const auto& e : enables) {
        SCOPED_TRACE(e.item);
        EXPECT_EQ(UINT(EnableMenuItem(e.flags & MF_BYPOSITION ? file : bar, e.item, e.flags)), e.expected);
        EXPECT_EQ(GetMenuState(e.flags & MF_BYPOSITION ? file : bar, e.item, e.flags & MF_BYPOSITION), e.stateAfter);
    }
    EXPECT_EQ(UINT(EnableMenuItem(bar, 99, MF_GRAYED)), UINT(-1));
    EXPECT_EQ(CheckMenuItem(bar, 20, MF_UNCHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(bar, 10, MF_CHECKED), DWORD(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(file, 10, MF_BYCOMMAND), UINT(MF_GRAYED | MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(bar, 99, MF_CHECKED), DWORD(-1));
    EXPECT_EQ(GetMenuState(bar, 99, MF_BYCOMMAND), UINT(-1));

    EXPECT_FALSE(AppendMenuW(bar, MF_POPUP, 12345, u"not a menu"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));

    EXPECT_TRUE(DestroyMenu(bar));
    for (HMENU gone : {bar, file, recent}) EXPECT_FALSE(IsMenu(gone));
    EXPECT_EQ(GetMenuItemCount(file), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
    EXPECT_FALSE(DestroyMenu(bar));
}

TEST_F(MenuModule, LoadsTheMenuTemplateAsItWasWritten) {
    HMENU bar = LoadMenuW(module_, MAKEINTRESOURCEW(IDR_MAIN));
    ASSERT_NE(bar, nullptr);
    expectItems(bar, {{u"&File", UINT(-1), (5u << 8) | MF_POPUP}, {u"&Help", ID_HELP, MF_HELP}});
    HMENU file = GetSubMenu(bar, 0);
    expectItems(file, {{u"&Open", ID_OPEN, MF_STRING},
                       {u"Checked", ID_CHECKED, MF_CHECKED},
                       {u"", 0, MF_SEPARATOR},
                       {u"Grayed", ID_GRAYED, MF_GRAYED},
                       {u"Recent", UINT(-1), (1u << 8) | MF_POPUP}});
    expectItems(GetSubMenu(file, 4), {{u"One", ID_RECENT_ONE, MF_STRING}});
    EXPECT_EQ(UINT(EnableMenuItem(bar, ID_RECENT_ONE, MF_GRAYED)), UINT(MF_ENABLED));
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file));
}

TEST_F(MenuModule, LoadsAnExtendedTemplate) {
    HMENU bar = LoadMenuW(module_, MAKEINTRESOURCEW(IDR_EXTENDED));
    ASSERT_NE(bar, nullptr);
    expectItems(bar, {{u"&View", UINT(-1), (3u << 8) | MF_POPUP}, {u"Small", ID_SMALL, MF_STRING}});
    HMENU view = GetSubMenu(bar, 0);
    expectItems(view, {{u"Big", ID_BIG, MFT_RADIOCHECK | MF_CHECKED},
                       {u"", 0, MF_SEPARATOR},
                       {u"Deeper", UINT(-1), (1u << 8) | MF_POPUP}});
    expectItems(GetSubMenu(view, 2), {{u"Inside", ID_INSIDE, MFS_GRAYED}});
    EXPECT_TRUE(DestroyMenu(bar));
}

TEST_F(MenuModule, FindsTheMenuByModuleAndLanguage) {
    const struct {
        HMODULE module;
        LANGID language;
        std::u16string first;
        UINT id;
    } cases[] = {
        {module_, 0x0409, u"&File", UINT(-1)},
        {module_, 0x0411, u"ファイル", ID_OPEN},
        {module_, 0x0407, u"&File", UINT(-1)},  // no German: English (US)
        {nullptr, 0x0411, u"Program", ID_PROGRAM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        SetThreadUILanguage(c.language);
        HMENU menu = LoadMenuW(c.module, MAKEINTRESOURCEW(IDR_MAIN));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(itemText(menu, 0) == c.first);
        EXPECT_EQ(GetMenuItemID(menu, 0), c.id);
        EXPECT_TRUE(DestroyMenu(menu));
    }
}

TEST_F(MenuModule, AnEmptyTemplateIsAMenuWithoutItems) {
    for (int id : {IDR_EMPTY, IDR_EMPTY_EXTENDED}) {
        SCOPED_TRACE(id);
        HMENU menu = LoadMenuW(module_, MAKEINTRESOURCEW(id));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(GetMenuItemCount(menu), 0);
        EXPECT_TRUE(DestroyMenu(menu));
    }
}

TEST_F(MenuModule, RefusesMissingAndCutTemplates) {
    EXPECT_EQ(LoadMenuW(module_, MAKEINTRESOURCEW(999)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(LoadMenuW(module_, MAKEINTRESOURCEW(IDR_CUT)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    const WORD otherVersion[] = {2, 0, 0, 0};
    EXPECT_EQ(LoadMenuIndirectW(otherVersion), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(Menus, LoadsATemplateFromMemory) {
    // A popup "P" holding item 7 "a", then item 8 "b": flags, (id,) text; 0x80 ends each level.
    const WORD bytes[] = {0, 0, MF_POPUP, u'P', 0, 0x80, 7, u'a', 0, 0x80 | MF_GRAYED, 8, u'b', 0};
    HMENU menu = LoadMenuIndirectW(bytes);
    ASSERT_NE(menu, nullptr);
    expectItems(menu, {{u"P", UINT(-1), (1u << 8) | MF_POPUP}, {u"b", 8, MF_GRAYED}});
    expectItems(GetSubMenu(menu, 0), {{u"a", 7, MF_STRING}});
    EXPECT_TRUE(DestroyMenu(menu));
}

}  // namespace
