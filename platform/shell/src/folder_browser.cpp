// SHBrowseForFolderW: the shell's folder browser over the machine's drives (the drive_x folders
// under the host root) and their folders, each level read when it is first shown.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "shell_ids.h"
#include "win/plat.h"

namespace {

struct Browser {
    LPBROWSEINFOW info;
    std::vector<std::u16string> paths;  // by item lParam
    std::vector<bool> filled;
    std::u16string chosen;
    std::u16string chosenName;
};

HINSTANCE ownModule() {
    static int anchor;
    return plat::moduleFromAddress(&anchor);
}

std::u16string nameOf(const std::u16string& path) {
    if (path.size() == 3 && path[1] == u':') return path;  // a drive: "C:\"
    return path.substr(path.find_last_of(u'\\') + 1);
}

std::u16string join(const std::u16string& folder, const std::u16string& name) {
    return folder.back() == u'\\' ? folder + name : folder + u"\\" + name;
}

HTREEITEM addItem(HWND tree, Browser& b, HTREEITEM parent, const std::u16string& path) {
    b.paths.push_back(path);
    b.filled.push_back(false);
    std::u16string text = nameOf(path);
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = text.data();
    insert.item.cChildren = 1;
    insert.item.lParam = LPARAM(b.paths.size() - 1);
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

std::vector<std::u16string> subfolders(const std::u16string& folder) {
    std::vector<std::u16string> out;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(join(folder, u"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return out;
    do {
        const std::u16string name(found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != u"." && name != u"..") out.push_back(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(out.begin(), out.end(), [](const std::u16string& a, const std::u16string& b) {
        return _wcsicmp(a.c_str(), b.c_str()) < 0;
    });
    return out;
}

LPARAM itemParam(HWND tree, HTREEITEM item) {
    TVITEMW tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return tv.lParam;
}

void fill(HWND tree, Browser& b, HTREEITEM item) {
    const size_t index = size_t(itemParam(tree, item));
    if (index >= b.paths.size() || b.filled[index]) return;
    b.filled[index] = true;
    for (const std::u16string& name : subfolders(b.paths[index])) addItem(tree, b, item, join(b.paths[index], name));
}

HTREEITEM childNamed(HWND tree, Browser& b, HTREEITEM parent, const std::u16string& name) {
    fill(tree, b, parent);
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(parent))); item;
         item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)))) {
        const std::u16string path = b.paths[size_t(itemParam(tree, item))];
        if (_wcsicmp(nameOf(path).c_str(), name.c_str()) == 0) return item;
    }
    return nullptr;
}

// Selects the item of a path ("D:\Scans\Office"), opening the levels above it; false when the
// tree has no such folder.
bool selectPath(HWND tree, Browser& b, std::u16string path) {
    if (path.size() < 2 || path[1] != u':') return false;
    std::u16string drive = path.substr(0, 2) + u"\\";
    drive[0] = char16_t(towupper(drive[0]));
    HTREEITEM item = nullptr;
    for (auto i = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); i;
         i = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(i))))
        if (_wcsicmp(b.paths[size_t(itemParam(tree, i))].c_str(), drive.c_str()) == 0) item = i;
    if (!item) return false;
    size_t at = 3;
    while (at < path.size()) {
        size_t end = path.find(u'\\', at);
        if (end == std::u16string::npos) end = path.size();
        const std::u16string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty()) continue;
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(item));
        item = childNamed(tree, b, item, part);
        if (!item) return false;
    }
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(item));
    return true;
}

std::u16string selectedPath(HWND tree, const Browser& b) {
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item) return {};
    const size_t index = size_t(itemParam(tree, item));
    return index < b.paths.size() ? b.paths[index] : std::u16string();
}

void tell(HWND dlg, Browser& b, UINT message, LPARAM value) {
    if (b.info->lpfn) b.info->lpfn(dlg, message, value, b.info->lParam);
}

LPITEMIDLIST itemListOf(const std::u16string& path) {
    const size_t bytes = (path.size() + 1) * sizeof(WCHAR), item = sizeof(USHORT) + bytes;
    auto* list = static_cast<BYTE*>(CoTaskMemAlloc(item + sizeof(USHORT)));
    if (!list) return nullptr;
    const USHORT cb = USHORT(item), end = 0;
    std::memcpy(list, &cb, sizeof cb);
    std::memcpy(list + sizeof cb, path.c_str(), bytes);
    std::memcpy(list + item, &end, sizeof end);
    return reinterpret_cast<LPITEMIDLIST>(list);
}

INT_PTR CALLBACK browseProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
    auto* b = reinterpret_cast<Browser*>(GetWindowLongPtrW(dlg, DWLP_USER));
    HWND tree = GetDlgItem(dlg, IDC_BROWSE_TREE);
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dlg, DWLP_USER, l);
        b = reinterpret_cast<Browser*>(l);
        SetDlgItemTextW(dlg, IDC_BROWSE_TITLE, b->info->lpszTitle ? b->info->lpszTitle : u"");
        ShowWindow(GetDlgItem(dlg, IDC_BROWSE_STATUS), (b->info->ulFlags & BIF_STATUSTEXT) ? SW_SHOW : SW_HIDE);
        // The machine's drives: the host root's drive_x folders.
        std::error_code ec;
        std::vector<char> drives;
        for (const auto& e : std::filesystem::directory_iterator(plat::hostRoot(), ec)) {
            const std::string n = e.path().filename().string();
            if (e.is_directory(ec) && n.size() == 7 && n.rfind("drive_", 0) == 0 && n[6] >= 'a' && n[6] <= 'z')
                drives.push_back(n[6]);
        }
        std::sort(drives.begin(), drives.end());
        for (char d : drives) addItem(tree, *b, TVI_ROOT, std::u16string(1, char16_t(d - 'a' + 'A')) + u":\\");
        SetFocus(tree);
        tell(dlg, *b, BFFM_INITIALIZED, 0);
        return FALSE;
    }
    case BFFM_SETSTATUSTEXTW:
        if (b) SetDlgItemTextW(dlg, IDC_BROWSE_STATUS, reinterpret_cast<LPCWSTR>(l));
        return TRUE;
    case BFFM_ENABLEOK:
        EnableWindow(GetDlgItem(dlg, IDOK), l != 0);
        return TRUE;
    case BFFM_SETSELECTIONW:
        // wParam TRUE: a path; FALSE: an item list.
        if (b && l) {
            WCHAR path[MAX_PATH];
            if (w) selectPath(tree, *b, reinterpret_cast<LPCWSTR>(l));
            else if (SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(l), path)) selectPath(tree, *b, path);
        }
        return TRUE;
    case WM_NOTIFY: {
        const auto* head = reinterpret_cast<const NMHDR*>(l);
        if (!b || head->idFrom != IDC_BROWSE_TREE) return FALSE;
        const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(l);
        if (head->code == TVN_ITEMEXPANDINGW) fill(tree, *b, nm->itemNew.hItem);
        if (head->code == TVN_SELCHANGEDW) {
            fill(tree, *b, nm->itemNew.hItem);
            LPITEMIDLIST list = itemListOf(selectedPath(tree, *b));
            tell(dlg, *b, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list));
            CoTaskMemFree(list);
        }
        return FALSE;
    }
    case WM_COMMAND:
        if (!b) return FALSE;
        if (LOWORD(w) == IDOK) {
            b->chosen = selectedPath(tree, *b);
            if (b->chosen.empty()) return TRUE;  // nothing chosen yet
            b->chosenName = nameOf(b->chosen);
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(w) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

extern "C" WINBASEAPI PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW lpbi) {
    if (!lpbi) return nullptr;
    Browser b{lpbi, {}, {}, {}, {}};
    const INT_PTR r = DialogBoxParamW(ownModule(), MAKEINTRESOURCEW(IDD_SHELL_BROWSE), lpbi->hwndOwner, browseProc,
                                      reinterpret_cast<LPARAM>(&b));
    if (r != IDOK || b.chosen.empty()) return nullptr;
    if (lpbi->pszDisplayName) {
        const size_t n = std::min<size_t>(b.chosenName.size(), MAX_PATH - 1);
        std::memcpy(lpbi->pszDisplayName, b.chosenName.c_str(), n * sizeof(WCHAR));
        lpbi->pszDisplayName[n] = 0;
    }
    return itemListOf(b.chosen);
}
