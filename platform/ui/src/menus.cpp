// Menus as records of their items: a program builds them or loads them from a template, and
// enables, checks and reads them as it would on a screen; nothing shows them. One lock guards
// every menu, since handles are the process's and any thread may use them.
#include <windows.h>
#include <winuser.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "menu_items.h"
#include "win/plat.h"
#include "win/resource.h"

namespace {

struct MenuItem {
    UINT type = MF_STRING;  // MF_STRING, MF_SEPARATOR, MF_BITMAP or MF_OWNERDRAW, MFT_RADIOCHECK...
    UINT state = 0;         // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_DEFAULT
    UINT_PTR id = 0;
    HMENU popup = nullptr;
    std::u16string text;
    LPCWSTR data = nullptr;  // a bitmap or owner-drawn item's value
};

struct MenuObject : plat::KernelObject {
    bool popup = false;
    std::vector<MenuItem> items;
};

std::recursive_mutex& menuLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::shared_ptr<MenuObject> menuOf(HMENU h) {
    auto m = plat::lookupHandleAs<MenuObject>(h);
    if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
    return m;
}

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT;
constexpr UINT kTypeBits = MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP |
                           MFT_RADIOCHECK;

HMENU newMenu(bool popup) {
    auto m = std::make_shared<MenuObject>();
    m->popup = popup;
    return static_cast<HMENU>(plat::registerHandle(m));
}

// The item by position, or by command anywhere in the menu and its popups.
MenuItem* findItem(HMENU h, UINT item, UINT flags) {
    auto m = plat::lookupHandleAs<MenuObject>(h);
    if (!m) return nullptr;
    if (flags & MF_BYPOSITION) return item < m->items.size() ? &m->items[item] : nullptr;
    for (MenuItem& i : m->items) {
        if (!i.popup && i.id == item) return &i;
        if (i.popup)
            if (MenuItem* inner = findItem(i.popup, item, flags)) return inner;
    }
    return nullptr;
}

bool append(HMENU h, UINT flags, UINT_PTR id, LPCWSTR text) {
    auto m = menuOf(h);
    if (!m) return false;
    MenuItem i;
    i.type = flags & kTypeBits;
    i.state = flags & kStateBits;
    if (flags & MF_POPUP) {
        i.popup = reinterpret_cast<HMENU>(id);
        if (!plat::lookupHandleAs<MenuObject>(i.popup)) return SetLastError(ERROR_INVALID_MENU_HANDLE), false;
    } else {
        i.id = id;
    }
    if (flags & (MF_BITMAP | MF_OWNERDRAW))
        i.data = text;
    else if (!(flags & MF_SEPARATOR) && text)
        i.text = text;
    m->items.push_back(std::move(i));
    return true;
}

void destroy(HMENU h) {
    auto m = plat::lookupHandleAs<MenuObject>(h);
    if (!m) return;
    for (const MenuItem& i : m->items)
        if (i.popup) destroy(i.popup);
    (void)plat::unregisterHandle(h);  // looked up just now under the menus' lock
}

// Template readers. Each returns false for a template that ends inside an item.
struct TemplateReader {
    const BYTE* p;
    const BYTE* end;  // null: the template's size is not known

    bool word(WORD& v) {
        if (end && end - p < 2) return false;
        v = WORD(p[0] | (p[1] << 8));
        p += 2;
        return true;
    }
    bool dword(DWORD& v) {
        WORD lo = 0, hi = 0;
        if (!word(lo) || !word(hi)) return false;
        v = DWORD(lo) | (DWORD(hi) << 16);
        return true;
    }
    bool text(std::u16string& s) {
        for (WORD c = 0;;) {
            if (!word(c)) return false;
            if (!c) return true;
            s += char16_t(c);
        }
    }
    void align4(const BYTE* start) {
        while ((p - start) % 4 && (!end || p < end)) ++p;
    }
};

// MENU: flags, id unless a popup, text; MF_END (0x80) on each level's last item.
bool readItems(TemplateReader& r, HMENU into) {
    constexpr WORD kEnd = 0x80;
    for (;;) {
        WORD flags = 0, id = 0;
        std::u16string text;
        if (!r.word(flags)) return false;
        const bool popup = flags & MF_POPUP;
        if (!popup && !r.word(id)) return false;
        if (!r.text(text)) return false;
        const UINT itemFlags = flags & ~UINT(kEnd) & ~UINT(MF_POPUP);
        if (popup) {
            HMENU sub = newMenu(true);
            if (!readItems(r, sub) || !append(into, itemFlags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str())) {
                destroy(sub);
                return false;
            }
        } else {
            // A MENUITEM SEPARATOR is an item without flags, id or text.
            const UINT type = (flags == 0 || flags == kEnd) && id == 0 && text.empty() ? UINT(MF_SEPARATOR) : itemFlags;
            (void)append(into, type, id, text.c_str());  // `into` is the live menu being filled
        }
        if (flags & kEnd) return true;
    }
}

// MENUEX: type, state, id, flags (0x01 popup, 0x80 last), text, DWORD-aligned; a popup's help
// id, then its items.
bool readItemsEx(TemplateReader& r, const BYTE* start, HMENU into) {
    for (;;) {
        DWORD type = 0, state = 0, id = 0, help = 0;
        WORD flags = 0;
        std::u16string text;
        r.align4(start);
        if (!r.dword(type) || !r.dword(state) || !r.dword(id) || !r.word(flags) || !r.text(text)) return false;
        r.align4(start);
        const UINT itemFlags = (type & kTypeBits) | (state & kStateBits);
        if (flags & 0x01) {
            if (!r.dword(help)) return false;
            HMENU sub = newMenu(true);
            if (!readItemsEx(r, start, sub) || !append(into, itemFlags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str())) {
                destroy(sub);
                return false;
            }
            if (auto m = plat::lookupHandleAs<MenuObject>(into)) m->items.back().id = id;
        } else {
            (void)append(into, itemFlags, id, text.c_str());  // `into` is the live menu being filled
        }
        if (flags & 0x80) return true;
    }
}

// A menu from a MENU (version 0) or MENUEX (version 1) template.
HMENU fromTemplate(const BYTE* start, const BYTE* end) {
    TemplateReader r{start, end};
    WORD version = 0, offset = 0;
    if (!r.word(version) || !r.word(offset)) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    std::lock_guard g(menuLock());
    HMENU menu = newMenu(false);
    bool ok = false;
    const bool plain = version == 0 && offset == 0, extended = version == 1 && offset >= 4;
    const size_t itemsAt = extended ? size_t(4) + offset : 4;
    if ((plain || extended) && end && size_t(end - start) == itemsAt) {
        ok = true;  // a menu without items
    } else if (plain) {
        ok = readItems(r, menu);
    } else if (extended && (!end || size_t(end - start) > itemsAt)) {
        r.p = start + itemsAt;  // the offset counts from the end of its own word
        ok = readItemsEx(r, start, menu);
    }
    if (!ok) {
        destroy(menu);
        return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    }
    return menu;
}

// Takes the item at `position` out; its popup is destroyed unless `keepPopup`.
bool takeOut(HMENU h, UINT item, UINT flags, bool keepPopup) {
    auto m = menuOf(h);
    if (!m) return false;
    // By command the item may lie in a popup: the menu that holds it loses it.
    if (!(flags & MF_BYPOSITION)) {
        for (size_t i = 0; i < m->items.size(); ++i) {
            MenuItem& it = m->items[i];
            if (!it.popup && it.id == item) return takeOut(h, UINT(i), MF_BYPOSITION, keepPopup);
            if (it.popup && findItem(it.popup, item, flags)) return takeOut(it.popup, item, flags, keepPopup);
        }
        return SetLastError(ERROR_MENU_ITEM_NOT_FOUND), false;
    }
    if (item >= m->items.size()) return SetLastError(ERROR_MENU_ITEM_NOT_FOUND), false;
    const HMENU popup = m->items[item].popup;
    m->items.erase(m->items.begin() + item);
    if (popup && !keepPopup) destroy(popup);
    return true;
}

bool pathTo(HMENU h, UINT id, plat::ui::detail::MenuPath& out) {
    auto m = plat::lookupHandleAs<MenuObject>(h);
    if (!m) return false;
    out.menus.push_back(h);
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        out.positions.push_back(int(i));
        if (!it.popup && it.id == id && !(it.type & MF_SEPARATOR)) return true;
        if (it.popup && pathTo(it.popup, id, out)) return true;
        out.positions.pop_back();
    }
    out.menus.pop_back();
    return false;
}

}  // namespace

namespace plat::ui::detail {

bool menuEntries(HMENU menu, std::vector<MenuEntry>& out) {
    std::lock_guard g(menuLock());
    auto m = plat::lookupHandleAs<MenuObject>(menu);
    if (!m) return false;
    out.clear();
    for (const MenuItem& i : m->items) out.push_back(MenuEntry{i.type, i.state, i.id, i.popup, i.text});
    return true;
}

bool findCommand(HMENU root, UINT id, MenuPath& out) {
    std::lock_guard g(menuLock());
    out = MenuPath{};
    return pathTo(root, id, out);
}

void destroyMenuTree(HMENU menu) {
    std::lock_guard g(menuLock());
    destroy(menu);
}

}  // namespace plat::ui::detail

extern "C" {

WINBASEAPI HMENU WINAPI CreateMenu(void) { return newMenu(false); }
WINBASEAPI HMENU WINAPI CreatePopupMenu(void) { return newMenu(true); }

WINBASEAPI BOOL WINAPI IsMenu(HMENU hMenu) { return plat::lookupHandleAs<MenuObject>(hMenu) ? TRUE : FALSE; }

WINBASEAPI BOOL WINAPI DestroyMenu(HMENU hMenu) {
    std::lock_guard g(menuLock());
    if (!menuOf(hMenu)) return FALSE;
    destroy(hMenu);
    return TRUE;
}

WINBASEAPI BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    std::lock_guard g(menuLock());
    return append(hMenu, uFlags, uIDNewItem, lpNewItem) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    std::lock_guard g(menuLock());
    return takeOut(hMenu, uPosition, uFlags, false) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    std::lock_guard g(menuLock());
    return takeOut(hMenu, uPosition, uFlags, true) ? TRUE : FALSE;
}

WINBASEAPI int WINAPI GetMenuItemCount(HMENU hMenu) {
    std::lock_guard g(menuLock());
    auto m = menuOf(hMenu);
    return m ? int(m->items.size()) : -1;
}

WINBASEAPI UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
    std::lock_guard g(menuLock());
    MenuItem* i = nPos < 0 ? nullptr : findItem(hMenu, UINT(nPos), MF_BYPOSITION);
    return i && !i->popup ? UINT(i->id) : UINT(-1);
}

WINBASEAPI HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos) {
    std::lock_guard g(menuLock());
    MenuItem* i = nPos < 0 ? nullptr : findItem(hMenu, UINT(nPos), MF_BYPOSITION);
    return i ? i->popup : nullptr;
}

WINBASEAPI BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    std::lock_guard g(menuLock());
    MenuItem* i = findItem(hMenu, uIDEnableItem, uEnable);
    if (!i) return BOOL(-1);
    const UINT before = i->state & (MF_GRAYED | MF_DISABLED);
    i->state = (i->state & ~UINT(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return BOOL(before);
}

WINBASEAPI DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    std::lock_guard g(menuLock());
    MenuItem* i = findItem(hMenu, uIDCheckItem, uCheck);
    if (!i) return DWORD(-1);
    const UINT before = i->state & MF_CHECKED;
    i->state = (i->state & ~UINT(MF_CHECKED)) | (uCheck & MF_CHECKED);
    return before;
}

WINBASEAPI UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    std::lock_guard g(menuLock());
    MenuItem* i = findItem(hMenu, uId, uFlags);
    if (!i) return UINT(-1);
    const UINT flags = i->type | i->state;
    if (!i->popup) return flags;
    const auto sub = plat::lookupHandleAs<MenuObject>(i->popup);
    return (UINT(sub ? sub->items.size() : 0) << 8) | ((flags | MF_POPUP) & 0xFF);
}

WINBASEAPI int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) {
    std::lock_guard g(menuLock());
    MenuItem* i = findItem(hMenu, uIDItem, flags);
    if (!i) return 0;
    const int length = int(i->text.size());
    if (!lpString || cchMax <= 0) return length;
    const int copied = std::min(length, cchMax - 1);
    std::copy(i->text.begin(), i->text.begin() + copied, lpString);
    lpString[copied] = 0;
    return copied;
}

WINBASEAPI HMENU WINAPI LoadMenuIndirectW(const void* lpMenuTemplate) {
    if (!lpMenuTemplate) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    // The caller gives no size: the texts end at their terminators, the last item at MF_END.
    return fromTemplate(static_cast<const BYTE*>(lpMenuTemplate), nullptr);
}

WINBASEAPI HMENU WINAPI LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) {
    HRSRC found = FindResourceW(hInstance, lpMenuName, RT_MENU);
    if (!found) return nullptr;
    const DWORD size = SizeofResource(hInstance, found);
    const void* data = LockResource(LoadResource(hInstance, found));
    if (!data) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    const BYTE* start = static_cast<const BYTE*>(data);
    return fromTemplate(start, start + size);
}

}  // extern "C"
