// GetOpenFileNameW and GetSaveFileNameW: the file dialog of the area's template, browsing one
// folder of the machine (C:\... under the host root) through the file calls, its list filtered by
// the chosen type, and the name typed checked against the flags before the dialog ends.
#include <windows.h>
#include <winuser.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "comdlg_ids.h"
#include "comdlg_internal.h"
#include "commdlg.h"

namespace {

using Filter = std::pair<std::u16string, std::u16string>;  // description, patterns (";"-separated)

struct FileDialog {
    OPENFILENAMEW* ofn;
    bool save;
    std::vector<Filter> filters;
    std::u16string folder;   // no trailing backslash unless a drive's root
    std::u16string pattern;  // what the list shows
    DWORD error = 0;         // set when the dialog ends on an error rather than OK or Cancel
};

std::vector<Filter> parseFilters(LPCWSTR p) {
    std::vector<Filter> out;
    if (!p) return out;
    while (*p) {
        std::u16string desc(p);
        p += desc.size() + 1;
        std::u16string pat(p);
        p += pat.size() + 1;
        out.emplace_back(std::move(desc), std::move(pat));
    }
    return out;
}

char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool wildMatch(const char16_t* s, const char16_t* p) {
    if (!*p) return !*s;
    if (*p == u'*') return wildMatch(s, p + 1) || (*s && wildMatch(s + 1, p));
    if (!*s) return false;
    if (*p == u'?' || lower(*p) == lower(*s)) return wildMatch(s + 1, p + 1);
    return false;
}

// "*.*" matches every name, also one without a dot, as on Windows.
bool matchesAny(const std::u16string& name, const std::u16string& patterns) {
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(u';', start);
        if (end == std::u16string::npos) end = patterns.size();
        std::u16string one = patterns.substr(start, end - start);
        while (!one.empty() && one.front() == u' ') one.erase(0, 1);
        if (one == u"*.*" || (!one.empty() && wildMatch(name.c_str(), one.c_str()))) return true;
        start = end + 1;
    }
    return false;
}

bool hasWildcard(const std::u16string& s) { return s.find_first_of(u"*?") != std::u16string::npos; }

DWORD attributes(const std::u16string& path) { return GetFileAttributesW(path.c_str()); }
bool isFolder(const std::u16string& path) {
    DWORD a = attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::u16string fullPath(const std::u16string& path) {
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (!n) return path;
    std::u16string out(n, u'\0');
    DWORD got = GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
    out.resize(got < n ? got : 0);
    return out.empty() ? path : out;
}

// The name typed, taken against the folder shown: a drive path or a UNC name as it is, a
// leading backslash on the folder's drive, anything else inside the folder.
std::u16string resolve(const std::u16string& folder, const std::u16string& typed) {
    if ((typed.size() >= 2 && typed[1] == u':') || typed.rfind(u"\\\\", 0) == 0) return fullPath(typed);
    if (!typed.empty() && typed[0] == u'\\') return fullPath(folder.substr(0, 2) + typed);
    std::u16string base = folder;
    if (!base.empty() && base.back() != u'\\') base += u'\\';
    return fullPath(base + typed);
}

size_t nameOffset(const std::u16string& path) {
    size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? 0 : slash + 1;
}

std::u16string parentOf(const std::u16string& path) {
    size_t off = nameOffset(path);
    if (off == 0) return {};
    std::u16string p = path.substr(0, off - 1);
    if (p.size() == 2 && p[1] == u':') p += u'\\';
    return p;
}

std::u16string itemText(HWND dlg, int id) {
    HWND h = GetDlgItem(dlg, id);
    int n = GetWindowTextLengthW(h);
    std::u16string s(size_t(n) + 1, u'\0');
    s.resize(size_t(GetWindowTextW(h, s.data(), n + 1)));
    return s;
}

void fillList(HWND dlg, FileDialog& fd) {
    SetDlgItemTextW(dlg, IDC_FILE_FOLDER, fd.folder.c_str());
    SendDlgItemMessageW(dlg, IDC_FILE_LIST, LB_RESETCONTENT, 0, 0);
    std::u16string pattern = fd.folder;
    if (!pattern.empty() && pattern.back() != u'\\') pattern += u'\\';
    pattern += u'*';
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::u16string name(found.cFileName);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (fd.pattern.empty() || matchesAny(name, fd.pattern))
            SendDlgItemMessageW(dlg, IDC_FILE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    } while (FindNextFileW(h, &found));
    FindClose(h);
}


int warn(HWND dlg, const std::u16string& text, UINT type) {
    int n = GetWindowTextLengthW(dlg);
    std::u16string caption(size_t(n) + 1, u'\0');
    caption.resize(size_t(GetWindowTextW(dlg, caption.data(), n + 1)));
    return MessageBoxW(dlg, text.c_str(), caption.c_str(), type | MB_ICONWARNING);
}

// What OK does with the name typed: true when the dialog ends (chosen, or on an error).
bool accept(HWND dlg, FileDialog& fd) {
    OPENFILENAMEW& ofn = *fd.ofn;
    std::u16string typed = itemText(dlg, IDC_FILE_NAME);
    while (!typed.empty() && typed.back() == u' ') typed.pop_back();
    if (typed.empty()) return false;
    if (hasWildcard(typed)) {  // a pattern typed filters the list, as a type chosen does
        fd.pattern = typed;
        fillList(dlg, fd);
        return false;
    }
    std::u16string path = resolve(fd.folder, typed);
    if (isFolder(path)) {
        fd.folder = path;
        SetDlgItemTextW(dlg, IDC_FILE_NAME, u"");
        fillList(dlg, fd);
        return false;
    }
    std::u16string name = path.substr(nameOffset(path));
    bool typedExtension = name.find(u'.') != std::u16string::npos;
    if (!typedExtension && ofn.lpstrDefExt && *ofn.lpstrDefExt) {
        path += u'.';
        path += ofn.lpstrDefExt;
        name = path.substr(nameOffset(path));
    }

    DWORD flags = ofn.Flags;
    if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !isFolder(parentOf(path))) {
        (void)warn(dlg, parentOf(path) + u"\nPath does not exist.\nCheck the path and try again.", MB_OK);
        return false;
    }
    DWORD attr = attributes(path);
    bool exists = attr != INVALID_FILE_ATTRIBUTES;
    if ((flags & OFN_FILEMUSTEXIST) && !exists) {
        (void)warn(dlg, name + u"\nFile not found.\nCheck the file name and try again.", MB_OK);
        return false;
    }
    if ((flags & OFN_NOREADONLYRETURN) && exists && (attr & FILE_ATTRIBUTE_READONLY)) {
        (void)warn(dlg, name + u"\nThis file is set to read-only.\nTry again with a different file name.", MB_OK);
        return false;
    }
    if (fd.save && (flags & OFN_OVERWRITEPROMPT) && exists &&
        warn(dlg, name + u" already exists.\nDo you want to replace it?", MB_YESNO) != IDYES)
        return false;

    // The caller's buffer holds the path and its terminator, or learns the size it needs.
    size_t needed = path.size() + 1;
    if (needed > ofn.nMaxFile) {
        ofn.lpstrFile[0] = WCHAR(needed > 0xFFFF ? 0xFFFF : needed);
        fd.error = FNERR_BUFFERTOOSMALL;
        return true;
    }
    path.copy(reinterpret_cast<char16_t*>(ofn.lpstrFile), path.size());
    ofn.lpstrFile[path.size()] = 0;
    size_t off = nameOffset(path);
    size_t dot = path.find_last_of(u'.');
    ofn.nFileOffset = WORD(off);
    if (dot == std::u16string::npos || dot < off) ofn.nFileExtension = WORD(path.size());
    else if (dot + 1 == path.size()) ofn.nFileExtension = 0;  // a name typed ending in "."
    else ofn.nFileExtension = WORD(dot + 1);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle) {
        size_t n = std::min<size_t>(name.size(), ofn.nMaxFileTitle - 1);
        name.copy(reinterpret_cast<char16_t*>(ofn.lpstrFileTitle), n);
        ofn.lpstrFileTitle[n] = 0;
    }
    LRESULT sel = SendDlgItemMessageW(dlg, IDC_FILE_TYPE, CB_GETCURSEL, 0, 0);
    if (sel >= 0) ofn.nFilterIndex = DWORD(sel + 1);

    flags &= ~(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
    if (IsDlgButtonChecked(dlg, IDC_FILE_READONLY) == BST_CHECKED) flags |= OFN_READONLY;
    if (ofn.lpstrDefExt && *ofn.lpstrDefExt) {
        std::u16string ext = ofn.nFileExtension && ofn.nFileExtension < path.size() ? path.substr(ofn.nFileExtension) : u"";
        if (lstrcmpiW(ext.c_str(), ofn.lpstrDefExt) != 0) flags |= OFN_EXTENSIONDIFFERENT;
    }
    ofn.Flags = flags;
    // Browsing moves the process's current folder, as the dialog on Windows does, unless the
    // caller asked to keep it.
    if (!(flags & OFN_NOCHANGEDIR)) (void)SetCurrentDirectoryW(parentOf(path).c_str());
    return true;
}

void init(HWND dlg, FileDialog& fd) {
    OPENFILENAMEW& ofn = *fd.ofn;
    SetWindowTextW(dlg, ofn.lpstrTitle ? ofn.lpstrTitle : (fd.save ? u"Save As" : u"Open"));
    SetDlgItemTextW(dlg, IDOK, fd.save ? u"&Save" : u"&Open");
    if (fd.save) SetDlgItemTextW(dlg, IDC_FILE_READONLY, u"");

    // The first folder: the one the proposed name holds, else the caller's initial folder, else
    // the current one.
    std::u16string proposed(ofn.lpstrFile);
    std::u16string name = proposed;
    std::u16string current = fullPath(u".");
    if (nameOffset(proposed) > 0) {
        std::u16string full = resolve(current, proposed);
        if (isFolder(parentOf(full))) {
            fd.folder = parentOf(full);
            name = full.substr(nameOffset(full));
        }
    }
    if (fd.folder.empty() && ofn.lpstrInitialDir && *ofn.lpstrInitialDir && isFolder(fullPath(ofn.lpstrInitialDir)))
        fd.folder = fullPath(ofn.lpstrInitialDir);
    if (fd.folder.empty()) fd.folder = current;

    for (const Filter& f : fd.filters)
        SendDlgItemMessageW(dlg, IDC_FILE_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
    if (!fd.filters.empty()) {
        size_t index = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= fd.filters.size() ? ofn.nFilterIndex - 1 : 0;
        SendDlgItemMessageW(dlg, IDC_FILE_TYPE, CB_SETCURSEL, index, 0);
        fd.pattern = fd.filters[index].second;
    }
    fillList(dlg, fd);

    bool showReadOnly = !fd.save && !(ofn.Flags & OFN_HIDEREADONLY);
    CheckDlgButton(dlg, IDC_FILE_READONLY, (ofn.Flags & OFN_READONLY) && !fd.save ? BST_CHECKED : BST_UNCHECKED);
    ShowWindow(GetDlgItem(dlg, IDC_FILE_READONLY), showReadOnly ? SW_SHOW : SW_HIDE);
    // The explorer-style dialog browses the network itself; the older one offers the button.
    bool network = !(ofn.Flags & (OFN_EXPLORER | OFN_NONETWORKBUTTON));
    ShowWindow(GetDlgItem(dlg, IDC_FILE_NETWORK), network ? SW_SHOW : SW_HIDE);
    EnableWindow(GetDlgItem(dlg, IDC_FILE_NETWORK), network);

    HWND edit = GetDlgItem(dlg, IDC_FILE_NAME);
    SetWindowTextW(edit, name.c_str());
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);  // what is typed replaces the proposal
}

INT_PTR CALLBACK fileDialogProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
    auto* fd = reinterpret_cast<FileDialog*>(GetWindowLongPtrW(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dlg, DWLP_USER, l);
        init(dlg, *reinterpret_cast<FileDialog*>(l));
        return FALSE;  // the focus was set
    case WM_COMMAND:
        if (!fd) return FALSE;
        switch (LOWORD(w)) {
        case IDOK:
            if (accept(dlg, *fd)) (void)EndDialog(dlg, fd->error ? IDABORT : IDOK);
            return TRUE;
        case IDCANCEL: (void)EndDialog(dlg, IDCANCEL); return TRUE;
        case IDC_FILE_TYPE:
            if (HIWORD(w) == CBN_SELCHANGE) {
                LRESULT sel = SendDlgItemMessageW(dlg, IDC_FILE_TYPE, CB_GETCURSEL, 0, 0);
                if (sel >= 0 && size_t(sel) < fd->filters.size()) fd->pattern = fd->filters[size_t(sel)].second;
                fillList(dlg, *fd);
            }
            return TRUE;
        case IDC_FILE_LIST:
            if (HIWORD(w) == LBN_SELCHANGE || HIWORD(w) == LBN_DBLCLK) {
                LRESULT sel = SendDlgItemMessageW(dlg, IDC_FILE_LIST, LB_GETCURSEL, 0, 0);
                if (sel < 0) return TRUE;
                LRESULT n = SendDlgItemMessageW(dlg, IDC_FILE_LIST, LB_GETTEXTLEN, WPARAM(sel), 0);
                std::u16string text(size_t(n < 0 ? 0 : n) + 1, u'\0');
                SendDlgItemMessageW(dlg, IDC_FILE_LIST, LB_GETTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(text.data()));
                text.resize(size_t(n < 0 ? 0 : n));
                SetDlgItemTextW(dlg, IDC_FILE_NAME, text.c_str());
                if (HIWORD(w) == LBN_DBLCLK && accept(dlg, *fd)) (void)EndDialog(dlg, fd->error ? IDABORT : IDOK);
            }
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// Hooks and caller templates are not offered: the dialog is always the area's own.
BOOL run(LPOPENFILENAMEW ofn, bool save) {
    plat::comdlg::setError(0);
    if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
        plat::comdlg::setError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    // Without a buffer of at least one character there is nowhere to put a name or its size.
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        plat::comdlg::setError(CDERR_INITIALIZATION);
        return FALSE;
    }
    FileDialog fd{ofn, save, parseFilters(ofn->lpstrFilter), {}, {}, 0};
    INT_PTR r = DialogBoxParamW(plat::comdlg::ownModule(), MAKEINTRESOURCEW(IDD_COMDLG_FILE), ofn->hwndOwner,
                                fileDialogProc, reinterpret_cast<LPARAM>(&fd));
    if (r == IDOK) return TRUE;
    if (r == -1 || r == 0) plat::comdlg::setError(CDERR_DIALOGFAILURE);
    else if (r == IDABORT) plat::comdlg::setError(fd.error);
    return FALSE;
}

}  // namespace

extern "C" WINBASEAPI BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return run(lpofn, false); }
extern "C" WINBASEAPI BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return run(lpofn, true); }
