// The common sheet's standard tree page for a caller's group of option items: every item not
// hidden, at its level, shown as "name: current choice"; the choices of the selected item in a
// list below the tree. A choice is written to the item and the caller's callback told; what the
// callback changes is shown again; a push-button item is run by a button in the list's place.
// Apply and reverting go to the callback too. The tree sits in an area of its own above the list,
// so a caller that fits the tree to its parent (as plug-ins do on activation) keeps the list and
// its name in view. The tree is named by
// the group's name above it, the list by the selected item's name above it. Each row carries the
// image of its state: a warning sign where the current choice is constrained, a grey no-entry
// sign where the item cannot be changed.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "compstui.h"
#include "compstui_internal.h"

namespace {

constexpr int kTreeId = 100, kChoiceId = 101, kPushId = 102;
// The rows' images, in the order of the page's image list.
enum : int { kImagePlain, kImageWarning, kImageDisabled };
constexpr int kImageSize = 16;

struct TreeGroup {
    COMPROPSHEETUI* ui = nullptr;
    HWND tree = nullptr;
    HIMAGELIST images = nullptr;
    HWND choices = nullptr;
    HWND choicesLabel = nullptr;
    HWND push = nullptr;  // in the list's place while a push-button item is selected
    std::vector<HTREEITEM> nodes;  // one an item, null when not shown
    int current = -1;
};

constexpr WCHAR kTreeAreaClass[] = u"CompstuiTreeArea";

// The tree's area hands what the tree tells its parent on to the page.
LRESULT CALLBACK treeAreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NOTIFY:
    case WM_COMMAND:
        if (HWND page = GetParent(area)) return SendMessageW(page, message, wParam, lParam);
        return 0;
    default:
        return DefWindowProcW(area, message, wParam, lParam);
    }
}

// Registered anew when a copy of this module loaded before left the class with its procedure.
bool registerTreeArea() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW known{};
    known.cbSize = sizeof known;
    if (GetClassInfoExW(instance, kTreeAreaClass, &known)) {
        if (known.lpfnWndProc == treeAreaProc) return true;
        (void)UnregisterClassW(kTreeAreaClass, instance);
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = treeAreaProc;
    wc.hInstance = instance;
    wc.hbrBackground = HBRUSH(INT_PTR(COLOR_BTNFACE + 1));
    wc.lpszClassName = kTreeAreaClass;
    return RegisterClassExW(&wc) != 0;
}

std::u16string textOf(const WCHAR* w) {
    std::u16string s;
    if (!w || IS_INTRESOURCE(w)) return s;
    for (; *w; ++w) s += char16_t(*w);
    return s;
}

bool shown(const OPTITEM& it) { return !(it.Flags & OPTIF_HIDE); }

// A 16 x 16 icon of the page's own: clear, or the grey no-entry sign (a grey disc with a white
// bar) of an item that cannot be changed.
HICON makeImage(bool disabled) {
    constexpr size_t kMaskRow = ((kImageSize + 15) / 16) * 2;
    std::vector<BYTE> mask(kMaskRow * kImageSize, 0), colour(size_t(kImageSize) * kImageSize * 4, 0);
    for (int y = 0; y < kImageSize; ++y)
        for (int x = 0; x < kImageSize; ++x) {
            const double u = (x + 0.5) / kImageSize - 0.5, v = (y + 0.5) / kImageSize - 0.5;
            const bool inside = disabled && u * u + v * v < 0.46 * 0.46;
            BYTE* p = &colour[(size_t(y) * kImageSize + size_t(x)) * 4];
            if (!inside) {
                mask[size_t(y) * kMaskRow + size_t(x) / 8] |= BYTE(0x80 >> (x % 8));
                continue;
            }
            const bool bar = v > -0.09 && v < 0.09 && u > -0.3 && u < 0.3;
            const BYTE level = bar ? 0xFF : 0x80;
            p[0] = p[1] = p[2] = level;
            p[3] = 0xFF;
        }
    return CreateIcon(nullptr, kImageSize, kImageSize, 1, 32, mask.data(), colour.data());
}

HIMAGELIST makeImages() {
    HIMAGELIST list = ImageList_Create(kImageSize, kImageSize, ILC_COLOR32 | ILC_MASK, 3, 0);
    if (!list) return nullptr;
    HICON plain = makeImage(false), disabled = makeImage(true);
    const bool made = plain && disabled && ImageList_AddIcon(list, plain) == kImagePlain &&
                      ImageList_AddIcon(list, LoadIconW(nullptr, IDI_WARNING)) == kImageWarning &&
                      ImageList_AddIcon(list, disabled) == kImageDisabled;
    if (plain) DestroyIcon(plain);
    if (disabled) DestroyIcon(disabled);
    if (!made) {
        ImageList_Destroy(list);
        return nullptr;
    }
    return list;
}

bool constrained(const OPTITEM& it) {
    const OPTTYPE* t = it.pOptType;
    if (!t || (t->Type != TVOT_LISTBOX && t->Type != TVOT_COMBOBOX)) return false;
    return it.Sel >= 0 && it.Sel < t->Count && (t->pOptParam[it.Sel].Flags & OPTPF_OVERLAY_WARNING_ICON);
}

int imageOf(const OPTITEM& it) {
    if (it.Flags & OPTIF_DISABLED) return kImageDisabled;
    return constrained(it) ? kImageWarning : kImagePlain;
}

std::u16string label(const OPTITEM& it) {
    std::u16string s = textOf(it.pName);
    const OPTTYPE* t = it.pOptType;
    if (!t) return s;
    if (t->Type == TVOT_LISTBOX || t->Type == TVOT_COMBOBOX) {
        if (it.Sel >= 0 && it.Sel < t->Count) s += u": " + textOf(t->pOptParam[it.Sel].pData);
    } else if (t->Type == TVOT_UDARROW) {
        s += u": ";
        for (char c : std::to_string(it.Sel)) s += char16_t(c);
        if (t->Count > 0) {
            const std::u16string unit = textOf(t->pOptParam[0].pData);
            if (!unit.empty()) s += u" " + unit;
        }
        if (it.pExtChkBox && !(it.Flags & OPTIF_EXT_IS_EXTPUSH)) {
            s += u", " + textOf(it.pExtChkBox->pTitle) + ((it.Flags & OPTIF_ECB_CHECKED) ? u" [x]" : u" [ ]");
        }
    } else if (t->Type == TVOT_EDITBOX) {
        s += u": " + textOf(it.pSel);
    }
    return s;
}

void fill(TreeGroup& g) {
    SendMessageW(g.tree, TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
    g.nodes.assign(g.ui->cOptItem, nullptr);
    std::vector<HTREEITEM> parents(8, TVI_ROOT);
    for (WORD i = 0; i < g.ui->cOptItem; ++i) {
        const OPTITEM& it = g.ui->pOptItem[i];
        if (!shown(it)) continue;
        const BYTE level = it.Level < 7 ? it.Level : 7;
        std::u16string text = label(it);
        TVINSERTSTRUCTW insert{};
        insert.hParent = parents[level];
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        insert.item.pszText = reinterpret_cast<LPWSTR>(text.data());
        insert.item.iImage = insert.item.iSelectedImage = imageOf(it);
        insert.item.lParam = LPARAM(i);
        auto node = reinterpret_cast<HTREEITEM>(SendMessageW(g.tree, TVM_INSERTITEMW, 0, LPARAM(&insert)));
        g.nodes[i] = node;
        if (level + 1 < 8) parents[level + 1] = node;
        for (BYTE deeper = BYTE(level + 2); deeper < 8; ++deeper) parents[deeper] = node;
    }
    for (HTREEITEM node : g.nodes)
        if (node) SendMessageW(g.tree, TVM_EXPAND, TVE_EXPAND, LPARAM(node));
}

void relabel(TreeGroup& g) {
    for (WORD i = 0; i < g.ui->cOptItem; ++i) {
        OPTITEM& it = g.ui->pOptItem[i];
        // An item shown or hidden since: the tree is made again.
        if (shown(it) != (g.nodes[i] != nullptr)) {
            fill(g);
            return;
        }
        if (!g.nodes[i]) continue;
        std::u16string text = label(it);
        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        item.hItem = g.nodes[i];
        item.pszText = reinterpret_cast<LPWSTR>(text.data());
        item.iImage = item.iSelectedImage = imageOf(it);
        SendMessageW(g.tree, TVM_SETITEMW, 0, LPARAM(&item));
        it.Flags &= ~DWORD(OPTIF_CHANGED);
    }
}

void showChoices(TreeGroup& g) {
    SendMessageW(g.choices, CB_RESETCONTENT, 0, 0);
    if (g.current < 0) return;
    const OPTITEM& it = g.ui->pOptItem[g.current];
    const OPTTYPE* t = it.pOptType;
    // A push button's item is run by a button named as the item; it has no choices.
    const bool pushItem = t && t->Type == TVOT_PUSHBUTTON;
    ShowWindow(g.push, pushItem ? SW_SHOW : SW_HIDE);
    ShowWindow(g.choices, pushItem ? SW_HIDE : SW_SHOW);
    ShowWindow(g.choicesLabel, pushItem ? SW_HIDE : SW_SHOW);
    if (pushItem) {
        SetWindowTextW(g.push, textOf(it.pName).c_str());
        EnableWindow(g.push, !(it.Flags & OPTIF_DISABLED));
        return;
    }
    SetWindowTextW(g.choicesLabel, (textOf(it.pName) + u":").c_str());
    if (!t || (t->Type != TVOT_LISTBOX && t->Type != TVOT_COMBOBOX) || (it.Flags & OPTIF_DISABLED)) {
        EnableWindow(g.choices, FALSE);
        return;
    }
    EnableWindow(g.choices, TRUE);
    for (WORD o = 0; o < t->Count; ++o) {
        if (t->pOptParam[o].Flags & OPTPF_HIDE) continue;
        std::u16string text = textOf(t->pOptParam[o].pData);
        if (t->pOptParam[o].Flags & OPTPF_OVERLAY_WARNING_ICON) text += u" (!)";
        const LRESULT at = SendMessageW(g.choices, CB_ADDSTRING, 0, LPARAM(text.c_str()));
        SendMessageW(g.choices, CB_SETITEMDATA, WPARAM(at), LPARAM(o));
        if (o == it.Sel) SendMessageW(g.choices, CB_SETCURSEL, WPARAM(at), 0);
    }
}

LONG callBack(TreeGroup& g, HWND page, WORD reason, OPTITEM* item, LONG oldSel) {
    if (!g.ui->pfnCallBack) return CPSUICB_ACTION_NONE;
    CPSUICBPARAM p{};
    p.cbSize = sizeof p;
    p.Reason = reason;
    p.hDlg = page;
    p.pOptItem = g.ui->pOptItem;
    p.cOptItem = g.ui->cOptItem;
    p.pCurItem = item;
    p.OldSel = oldSel;
    p.UserData = g.ui->UserData;
    return g.ui->pfnCallBack(&p);
}

INT_PTR CALLBACK treePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* g = reinterpret_cast<TreeGroup*>(GetWindowLongPtrW(page, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        g = reinterpret_cast<TreeGroup*>(psp->lParam);
        SetWindowLongPtrW(page, DWLP_USER, LONG_PTR(g));
        RECT client{};
        GetClientRect(page, &client);
        const int width = client.right - 10, height = client.bottom - 10;
        std::u16string heading = textOf(g->ui->pOptItemName);
        if (heading.empty()) heading = textOf(g->ui->pCallerName);
        HWND headingLabel = CreateWindowExW(0, u"STATIC", (heading + u":").c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, 5, 5,
                                            width, 20, page, reinterpret_cast<HMENU>(INT_PTR(-1)), nullptr, nullptr);
        // The tree fills its area but for 5 pixels a side.
        HWND area = registerTreeArea()
                        ? CreateWindowExW(WS_EX_CONTROLPARENT, kTreeAreaClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 25,
                                          client.right, height - 69, page, reinterpret_cast<HMENU>(INT_PTR(-1)), nullptr, nullptr)
                        : nullptr;
        g->tree = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES,
                                  5, area ? 5 : 28, width, height - 76, area ? area : page,
                                  reinterpret_cast<HMENU>(INT_PTR(kTreeId)), nullptr, nullptr);
        g->images = makeImages();
        if (g->images) SendMessageW(g->tree, TVM_SETIMAGELIST, TVSIL_NORMAL, LPARAM(g->images));
        g->choicesLabel = CreateWindowExW(0, u"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_LEFT, 5, height - 44, width,
                                          20, page, reinterpret_cast<HMENU>(INT_PTR(-1)), nullptr, nullptr);
        g->choices = CreateWindowExW(0, u"COMBOBOX", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST,
                                     5, height - 20, width, 200, page, reinterpret_cast<HMENU>(INT_PTR(kChoiceId)), nullptr,
                                     nullptr);
        g->push = CreateWindowExW(0, u"BUTTON", nullptr, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 5, height - 22, 180, 22,
                                  page, reinterpret_cast<HMENU>(INT_PTR(kPushId)), nullptr, nullptr);
        if (const auto font = WPARAM(SendMessageW(page, WM_GETFONT, 0, 0)))
            for (HWND label : {headingLabel, g->choicesLabel, g->push}) SendMessageW(label, WM_SETFONT, font, FALSE);
        fill(*g);
        EnableWindow(g->choices, FALSE);
        // The first item is the selected one as the page opens, so the list is named from the start.
        if (const auto first = reinterpret_cast<HTREEITEM>(SendMessageW(g->tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)))
            SendMessageW(g->tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(first));
        return TRUE;
    }
    case WM_NOTIFY: {
        if (!g) break;
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->idFrom == UINT_PTR(kTreeId) && hdr->code == TVN_SELCHANGEDW) {
            const auto* tv = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            g->current = int(tv->itemNew.lParam);
            if (g->current >= 0 && g->current < g->ui->cOptItem)
                (void)callBack(*g, page, CPSUICB_REASON_OPTITEM_SETFOCUS, &g->ui->pOptItem[g->current], 0);
            showChoices(*g);
            return TRUE;
        }
        if (hdr->code == PSN_SETACTIVE) {
            if (callBack(*g, page, CPSUICB_REASON_SETACTIVE, nullptr, 0) != CPSUICB_ACTION_NONE) relabel(*g);
            SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        if (hdr->code == PSN_APPLY) {
            const LONG action = callBack(*g, page, CPSUICB_REASON_APPLYNOW, nullptr, 0);
            SetWindowLongPtrW(page, DWLP_MSGRESULT, action == CPSUICB_ACTION_NO_APPLY_EXIT ? PSNRET_INVALID : PSNRET_NOERROR);
            return TRUE;
        }
        break;
    }
    case WM_COMMAND:
        if (g && LOWORD(wParam) == kPushId && HIWORD(wParam) == BN_CLICKED && g->current >= 0) {
            OPTITEM& it = g->ui->pOptItem[g->current];
            if (!it.pOptType || it.pOptType->Type != TVOT_PUSHBUTTON || (it.Flags & OPTIF_DISABLED)) return TRUE;
            if (callBack(*g, page, CPSUICB_REASON_PUSHBUTTON, &it, it.Sel) == CPSUICB_ACTION_OPTIF_CHANGED) {
                relabel(*g);
                showChoices(*g);
                PropSheet_Changed(GetParent(page), page);
            }
            return TRUE;
        }
        if (g && LOWORD(wParam) == kChoiceId && HIWORD(wParam) == CBN_SELCHANGE && g->current >= 0) {
            OPTITEM& it = g->ui->pOptItem[g->current];
            const LRESULT at = SendMessageW(g->choices, CB_GETCURSEL, 0, 0);
            if (at < 0) return TRUE;
            const LONG chosen = LONG(SendMessageW(g->choices, CB_GETITEMDATA, WPARAM(at), 0));
            if (chosen == it.Sel) return TRUE;
            const LONG old = it.Sel;
            it.Sel = chosen;
            it.Flags |= OPTIF_CHANGED | OPTIF_CHANGEONCE;
            (void)callBack(*g, page, CPSUICB_REASON_SEL_CHANGED, &it, old);
            relabel(*g);
            showChoices(*g);
            PropSheet_Changed(GetParent(page), page);
            return TRUE;
        }
        break;
    case WM_DESTROY:
        if (g && g->images) {
            if (g->tree) SendMessageW(g->tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
            ImageList_Destroy(g->images);
        }
        delete g;
        SetWindowLongPtrW(page, DWLP_USER, 0);
        break;
    default:
        break;
    }
    return FALSE;
}

// A page template of the common sheet's size with no controls of its own.
struct PageTemplate {
    DLGTEMPLATE head;
    WORD menu, windowClass, title;
};

}  // namespace

HPROPSHEETPAGE compstuiTreePage(COMPROPSHEETUI* ui, const WCHAR* tabName) {
    static PageTemplate shape = [] {
        PageTemplate t{};
        t.head.style = WS_CHILD | WS_VISIBLE;
        t.head.cx = 252;
        t.head.cy = 218;
        return t;
    }();
    auto* group = new TreeGroup;
    group->ui = ui;
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_DLGINDIRECT | (tabName ? PSP_USETITLE : 0);
    page.pResource = &shape.head;
    page.pfnDlgProc = treePageProc;
    page.pszTitle = tabName;
    page.lParam = LPARAM(group);
    HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
    if (!handle) delete group;
    return handle;
}
