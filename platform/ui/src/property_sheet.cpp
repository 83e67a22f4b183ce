// Property sheets: the sheet is a "#32770" dialog of its own procedure whose pages (records of
// property_pages.cpp) are child dialogs made from their templates the first time each is
// shown. A tab control of one tab a page sits under the pages and tells the sheet of the user's
// choices; it and the buttons carry the ids Windows gives them, so callers that look them up
// find them. The notifications follow Windows' order: PSN_KILLACTIVE to the page being left
// (TRUE keeps it), PSN_SETACTIVE to the page coming up, PSN_APPLY and PSN_RESET to every page
// that was made.
#include <windows.h>
#include <winuser.h>
#include <wingdi.h>
#include <prsht.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dialog_manager.h"
#include "plat_dialog.h"
#include "property_sheet.h"
#include "ui_state.h"
#include "win/resource.h"

using plat::ui::detail::DialogItemShape;
using plat::ui::detail::DialogShape;

namespace {

using namespace plat::ui::detail;

// The ids of the sheet's own windows, as Windows numbers them.
constexpr int kTabsId = 0x3020;
constexpr int kApplyId = 0x3021;
constexpr int kBackId = 0x3023;
constexpr int kNextId = 0x3024;
constexpr int kFinishId = 0x3025;

// The sheet's font and measures, in its dialog units.
constexpr const char16_t* kSheetFace = u"MS Shell Dlg";
constexpr WORD kSheetPoints = 8;
constexpr short kMargin = 4;        // around the tab control
constexpr short kWizardMargin = 7;  // around a wizard's page
// Room for the tab control's row and frame around the page; the control's own measure, taken
// once it has the font, makes the sheet larger when this is short.
constexpr short kTabHeight = 12;
constexpr short kFramePad = 4;
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 14;
constexpr short kButtonGap = 4;

void report(const std::u16string& line) { OutputDebugStringW((line + u"\n").c_str()); }

// The sheet's own words, in the user's language as Windows' own library carries them; a
// language it does not carry speaks English.
struct SheetTexts {
    const char16_t* ok;
    const char16_t* cancel;
    const char16_t* apply;
    const char16_t* help;
    const char16_t* close;
    const char16_t* back;
    const char16_t* next;
    const char16_t* finish;
    const char16_t* propertiesBefore;  // the caption of PSH_PROPTITLE: before + title + after
    const char16_t* propertiesAfter;
};

constexpr SheetTexts kEnglishTexts{u"OK",     u"Cancel", u"&Apply", u"Help",   u"Close",
                                   u"< &Back", u"&Next >", u"Finish", u"",      u" Properties"};
constexpr SheetTexts kGermanTexts{u"OK",        u"Abbrechen", u"\u00DC&bernehmen", u"Hilfe",
                                  u"Schlie\u00DFen", u"< &Zur\u00FCck", u"&Weiter >", u"Fertig stellen",
                                  u"Eigenschaften von ", u""};

const SheetTexts& sheetTexts() {
    return PRIMARYLANGID(GetThreadUILanguage()) == LANG_GERMAN ? kGermanTexts : kEnglishTexts;
}

std::u16string propertiesTitle(const std::u16string& title) {
    const SheetTexts& t = sheetTexts();
    return t.propertiesBefore + title + t.propertiesAfter;
}

struct Sheet {
    DWORD flags = 0;
    PFNPROPSHEETCALLBACK callback = nullptr;
    std::vector<HPROPSHEETPAGE> pages;
    int start = 0;
    int current = -1;
    HWND window = nullptr;
    bool wizard = false;
    bool applied = false;  // a round of PSN_APPLY went through: the user's changes were saved
    // In the sheet's dialog units, turned into pixels once the sheet has its font.
    RECT pageUnits{};
    RECT frameUnits{};  // the tab control's place, its row included
    // In pixels of the sheet's client area.
    RECT pageArea{};
    HWND tabs = nullptr;  // none in a wizard
};

INT_PTR CALLBACK sheetProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);

// The sheets up, by window. Kept here rather than in the window's DWLP_USER, which a caller
// that subclasses the sheet may take for its own.
std::mutex& sheetsLock() {
    static std::mutex l;
    return l;
}
std::map<HWND, Sheet*>& sheets() {
    static auto* m = new std::map<HWND, Sheet*>;
    return *m;
}

Sheet* sheetOf(HWND h) {
    std::lock_guard<std::mutex> hold(sheetsLock());
    const auto found = sheets().find(h);
    return found == sheets().end() ? nullptr : found->second;
}

void forgetSheet(HWND h) {
    std::lock_guard<std::mutex> hold(sheetsLock());
    sheets().erase(h);
}

int indexOfWindow(const Sheet& s, HWND page) {
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (page && s.pages[i]->window == page) return int(i);
    return -1;
}

HWND currentPage(const Sheet& s) {
    return s.current >= 0 ? s.pages[size_t(s.current)]->window : nullptr;
}

LRESULT notify(const Sheet& s, HWND page, UINT code, LPARAM param) {
    if (!page || !IsWindow(page)) return 0;
    PSHNOTIFY n{};
    n.hdr.hwndFrom = s.window;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lParam = param;
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

BaseUnits unitsOfFace(const std::u16string& face, WORD points, WORD weight, bool italic, BYTE charset) {
    HFONT font = createDialogFont(face, points, weight, italic, charset);
    const BaseUnits u = baseUnitsOfFont(font);
    deleteDialogFont(font);
    return u;
}

BaseUnits unitsOfPage(const DialogShape& shape) {
    if (!(shape.style & DS_SETFONT)) return baseUnitsOfFont(nullptr);
    return unitsOfFace(shape.face, shape.points, shape.weight, shape.italic, shape.charset);
}

short ceilUnits(int pixels, int perUnits, int base) {
    return short(std::min(32767, (pixels * perUnits + base - 1) / std::max(1, base)));
}

DialogItemShape button(int id, const char16_t* caption, DWORD style, short x, short y) {
    DialogItemShape b;
    b.style = WS_CHILD | WS_TABSTOP | style;
    b.x = x;
    b.y = y;
    b.cx = kButtonWidth;
    b.cy = kButtonHeight;
    b.id = DWORD(id);
    b.cls.isOrdinal = true;
    b.cls.ordinal = plat::ui::kButtonOrdinal;
    b.title.text = caption;
    return b;
}

bool hasHelp(const Sheet& s) {
    if (s.flags & PSH_HASHELP) return true;
    for (HPROPSHEETPAGE p : s.pages)
        if (p->psp()->dwFlags & PSP_HASHELP) return true;
    return false;
}

// The sheet as a template: its buttons right-aligned under the page area, which is as large as
// the largest page (each page measured in its own font, the area in the sheet's).
DialogShape sheetShape(Sheet& s, const std::u16string& caption) {
    const BaseUnits units = unitsOfFace(kSheetFace, kSheetPoints, FW_NORMAL, false, DEFAULT_CHARSET);
    int widest = 0, tallest = 0;
    for (HPROPSHEETPAGE p : s.pages) {
        const BaseUnits pu = unitsOfPage(p->shape);
        widest = std::max(widest, MulDiv(p->shape.cx, pu.cx, 4));
        tallest = std::max(tallest, MulDiv(p->shape.cy, pu.cy, 8));
    }
    const short pageW = ceilUnits(widest, 4, units.cx), pageH = ceilUnits(tallest, 8, units.cy);

    struct Button {
        int id;
        const char16_t* caption;
        DWORD style;
        bool joined;  // sits against the button before it (a wizard's Back and Next)
    };
    std::vector<Button> buttons;
    const SheetTexts& texts = sheetTexts();
    if (s.wizard) {
        buttons.push_back({kBackId, texts.back, BS_PUSHBUTTON | WS_VISIBLE, false});
        buttons.push_back({kNextId, texts.next, BS_DEFPUSHBUTTON | WS_VISIBLE, true});
        if (s.flags & PSH_WIZARDHASFINISH) buttons.push_back({kFinishId, texts.finish, BS_PUSHBUTTON | WS_VISIBLE, false});
        buttons.push_back({IDCANCEL, texts.cancel, BS_PUSHBUTTON | WS_VISIBLE, false});
    } else {
        buttons.push_back({IDOK, texts.ok, BS_DEFPUSHBUTTON | WS_VISIBLE, false});
        buttons.push_back({IDCANCEL, texts.cancel, BS_PUSHBUTTON | WS_VISIBLE, false});
        if (!(s.flags & PSH_NOAPPLYNOW)) buttons.push_back({kApplyId, texts.apply, BS_PUSHBUTTON | WS_VISIBLE | WS_DISABLED, false});
    }
    if (hasHelp(s)) buttons.push_back({IDHELP, texts.help, BS_PUSHBUTTON | WS_VISIBLE | WS_DISABLED, false});
    int rowWidth = 0;
    for (size_t i = 0; i < buttons.size(); ++i) rowWidth += kButtonWidth + (i && !buttons[i].joined ? kButtonGap : 0);

    DialogShape shape;
    shape.extended = true;
    shape.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT;
    shape.exStyle = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
    shape.title = caption;
    shape.points = kSheetPoints;
    shape.weight = FW_NORMAL;
    shape.charset = DEFAULT_CHARSET;
    shape.face = kSheetFace;

    short contentW, buttonsY;
    if (s.wizard) {
        s.pageUnits = RECT{kWizardMargin, kWizardMargin, kWizardMargin + pageW, kWizardMargin + pageH};
        contentW = short(pageW + 2 * kWizardMargin);
        buttonsY = short(s.pageUnits.bottom + kWizardMargin + 1);
    } else {
        const short frameTop = short(kMargin + kTabHeight);
        s.frameUnits = RECT{kMargin, kMargin, kMargin + pageW + 2 * kFramePad, frameTop + pageH + 2 * kFramePad};
        s.pageUnits = RECT{kMargin + kFramePad, frameTop + kFramePad, kMargin + kFramePad + pageW,
                           frameTop + kFramePad + pageH};
        contentW = short(s.frameUnits.right + kMargin);
        buttonsY = short(s.frameUnits.bottom + kMargin + 3);
    }
    const short edge = s.wizard ? kWizardMargin : kMargin;
    shape.cx = short(std::max<int>(contentW, rowWidth + 2 * edge));
    shape.cy = short(buttonsY + kButtonHeight + edge);
    short x = short(shape.cx - edge - rowWidth);
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i && !buttons[i].joined) x = short(x + kButtonGap);
        shape.items.push_back(button(buttons[i].id, buttons[i].caption, buttons[i].style, x, buttonsY));
        // Without PSH_WIZARDHASFINISH, Finish takes Next's place when a page asks for it.
        if (buttons[i].id == kNextId && !(s.flags & PSH_WIZARDHASFINISH))
            shape.items.push_back(button(kFinishId, texts.finish, BS_PUSHBUTTON, x, buttonsY));
        x = short(x + kButtonWidth);
    }
    return shape;
}

// The template as a resource holds it, for the PSCB_PRECREATE callback to see and change.
plat::ui::TemplateBytes templateOf(const DialogShape& shape) {
    plat::ui::TemplateBytes out;
    plat::ui::DialogTemplateExHead head{1,          0xFFFF,  shape.helpId, shape.exStyle, shape.style,
                                        WORD(shape.items.size()), shape.x, shape.y, shape.cx, shape.cy};
    out.put(&head, sizeof(head));
    out.word(0);  // no menu
    out.word(0);  // the dialog class
    out.text(shape.title);
    if (shape.style & DS_SETFONT) {
        out.word(shape.points);
        out.word(shape.weight);
        out.byte(shape.italic ? 1 : 0);
        out.byte(shape.charset);
        out.text(shape.face);
    }
    for (const DialogItemShape& item : shape.items) {
        out.align();
        plat::ui::DialogItemExHead h{item.helpId, item.exStyle, item.style, item.x,
                                     item.y,      item.cx,      item.cy,    item.id};
        out.put(&h, sizeof(h));
        out.word(0xFFFF);
        out.word(item.cls.ordinal);
        out.text(item.title.text);
        out.word(0);  // no creation data
    }
    return out;
}

RECT mapped(HWND dlg, RECT r) {
    (void)MapDialogRect(dlg, &r);  // the sheet is a live dialog here
    return r;
}

// A child's place in the sheet's client area.
RECT placeOf(HWND sheet, HWND child) {
    RECT c{};
    (void)GetWindowRect(child, &c);  // both are alive
    (void)MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&c), 2);
    return c;
}

// The tab control over the frame and the row of tabs, under the pages in the z-order: one tab
// a page, titled as the page, and the page area its display area. When the control needs more
// room around the largest page than the template gave, it grows, the sheet with it, and the
// buttons move along.
void makeTabs(Sheet& s, HWND h) {
    RECT place = mapped(h, s.frameUnits);
    s.tabs = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, place.left,
                             place.top, place.right - place.left, place.bottom - place.top, h,
                             reinterpret_cast<HMENU>(INT_PTR(kTabsId)), nullptr, nullptr);
    if (!s.tabs) {
        report(u"PropertySheetW: the tab control could not be made; the pages show without tabs");
        return;
    }
    (void)SendMessageW(s.tabs, WM_SETFONT, WPARAM(SendMessageW(h, WM_GETFONT, 0, 0)), FALSE);  // no answer
    for (size_t i = 0; i < s.pages.size(); ++i) {
        // The tab control draws its text as it stands: the title's marks are left out.
        std::u16string title = withoutMarks(s.pages[i]->title);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = title.data();
        (void)SendMessageW(s.tabs, TCM_INSERTITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));  // at the end
    }
    (void)placeChildInZOrder(s.tabs, false);  // a live child
    const RECT wanted = s.pageArea;
    RECT area = place;
    (void)SendMessageW(s.tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));  // answers 0
    const int dx = std::max(0, int((wanted.right - wanted.left) - (area.right - area.left)));
    const int dy = std::max(0, int((wanted.bottom - wanted.top) - (area.bottom - area.top)));
    if (dx || dy) {
        RECT client{}, sheetRect{};
        (void)GetClientRect(h, &client);  // alive
        (void)GetWindowRect(h, &sheetRect);
        place.right += dx;
        place.bottom += dy;
        (void)MoveWindow(s.tabs, place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
        const int wider = std::max(0, int(place.right + place.left - client.right));  // the margin as on the left
        for (HWND c : childrenOf(h)) {
            if (c == s.tabs) continue;
            const RECT r = placeOf(h, c);
            (void)MoveWindow(c, r.left + wider, r.top + dy, r.right - r.left, r.bottom - r.top, FALSE);
        }
        (void)MoveWindow(h, sheetRect.left, sheetRect.top, sheetRect.right - sheetRect.left + wider,
                         sheetRect.bottom - sheetRect.top + dy, FALSE);  // alive: it moves
        area = place;
        (void)SendMessageW(s.tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    }
    s.pageArea = area;
}

void setWizardButtons(Sheet& s, DWORD buttons) {
    HWND back = GetDlgItem(s.window, kBackId), next = GetDlgItem(s.window, kNextId);
    HWND finish = GetDlgItem(s.window, kFinishId);
    if (back) (void)EnableWindow(back, (buttons & PSWIZB_BACK) != 0);  // the previous state is no matter
    if (next) (void)EnableWindow(next, (buttons & PSWIZB_NEXT) != 0);
    if (!finish) return;
    if (s.flags & PSH_WIZARDHASFINISH) {
        (void)EnableWindow(finish, !(buttons & PSWIZB_DISABLEDFINISH));
        return;
    }
    const bool showFinish = (buttons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    (void)EnableWindow(finish, (buttons & PSWIZB_FINISH) != 0);
    (void)ShowWindow(finish, showFinish ? SW_SHOW : SW_HIDE);  // whether it showed before is no matter
    if (next) (void)ShowWindow(next, showFinish ? SW_HIDE : SW_SHOW);
    (void)SendMessageW(s.window, DM_SETDEFID, WPARAM(showFinish ? kFinishId : kNextId), 0);  // answers TRUE
}

// The page's window, made from its template the first time (PSPCB_CREATE may refuse it): a
// child dialog at the page area, as large as the area, hidden until it is shown.
bool ensurePageWindow(Sheet& s, HPROPSHEETPAGE page) {
    if (page->window && IsWindow(page->window)) return true;
    PROPSHEETPAGEW* rec = page->psp();
    if ((rec->dwFlags & PSP_USECALLBACK) && rec->pfnCallback && !rec->pfnCallback(nullptr, PSPCB_CREATE, rec))
        return false;
    DialogShape shape = page->shape;
    shape.style &= ~DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE |
                          WS_DISABLED | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    shape.style |= WS_CHILD | DS_CONTROL | DS_3DLOOK;
    shape.x = shape.y = 0;
    HWND w = createDialogFromShape(rec->hInstance, shape, s.window, rec->pfnDlgProc, reinterpret_cast<LPARAM>(rec),
                                   false);
    if (!w) return false;
    page->window = w;
    (void)placeChildInZOrder(w, true);  // over the tab control, first in the tab order; alive
    (void)MoveWindow(w, s.pageArea.left, s.pageArea.top, s.pageArea.right - s.pageArea.left,
                     s.pageArea.bottom - s.pageArea.top, FALSE);  // a live child: it moves
    return true;
}

// A wizard page's answer names the page to go to as its template: the resource id, or for a
// page made from a template in memory (PSP_DLGINDIRECT) that template's address, as Windows
// compares the record's template field.
int indexOfTemplate(const Sheet& s, LRESULT id) {
    for (size_t i = 0; i < s.pages.size(); ++i) {
        if (s.pages[i]->templateId && LRESULT(s.pages[i]->templateId) == id) return int(i);
        const PROPSHEETPAGEW* rec = s.pages[i]->psp();
        if ((rec->dwFlags & PSP_DLGINDIRECT) && rec->pResource && reinterpret_cast<LRESULT>(rec->pResource) == id)
            return int(i);
    }
    return -1;
}

// Shows page `index` (made first if need be) after its PSN_SETACTIVE; a wizard page answering
// -1 is passed over in the direction of travel. The page left behind was asked already.
bool activate(Sheet& s, int index, int direction) {
    const int count = int(s.pages.size());
    for (int guard = 0; guard <= count; ++guard) {
        if (index < 0 || index >= count) return false;
        HPROPSHEETPAGE page = s.pages[size_t(index)];
        if (!ensurePageWindow(s, page)) return false;
        const LRESULT answer = notify(s, page->window, PSN_SETACTIVE, 0);
        if (!s.wizard || answer == 0) break;
        if (answer == -1) {
            index += direction;
            continue;
        }
        const int jump = indexOfTemplate(s, answer);
        if (jump < 0 || jump == index) break;
        index = jump;
    }
    HPROPSHEETPAGE page = s.pages[size_t(index)];
    if (!IsWindow(page->window)) return false;
    HWND old = currentPage(s);
    HWND focus = GetFocus();
    const bool focusInOld = old && focus && (focus == old || IsChild(old, focus));
    s.current = index;
    if (s.tabs) (void)SendMessageW(s.tabs, TCM_SETCURSEL, WPARAM(index), 0);  // quietly; the old tab is no matter
    // A wizard's title bar shows the title of the page it shows, when the page has one.
    if (s.wizard && !page->title.empty()) (void)SetWindowTextW(s.window, page->title.c_str());  // the sheet is alive
    if (old && old != page->window && IsWindow(old)) (void)ShowWindow(old, SW_HIDE);  // was shown
    (void)ShowWindow(page->window, SW_SHOW);                                          // was hidden
    if (HWND help = GetDlgItem(s.window, IDHELP))
        (void)EnableWindow(help, (page->psp()->dwFlags & PSP_HASHELP) != 0);  // the previous state is no matter
    if (focusInOld || !focus || focus == s.window) {
        if (HWND first = GetNextDlgTabItem(page->window, nullptr, FALSE)) (void)SetFocus(first);
    }
    return true;
}

// The user's or a caller's choice of page: the current page may refuse to be left.
bool setCurSel(Sheet& s, int index, int direction) {
    if (index < 0 || index >= int(s.pages.size())) return false;
    if (index == s.current) return true;
    if (HWND cur = currentPage(s)) {
        if (notify(s, cur, PSN_KILLACTIVE, 0)) return false;
    }
    return activate(s, index, direction);
}

// OK (closing) or Apply: the current page checks its fields, then every page made saves.
bool apply(Sheet& s, bool closing) {
    HWND cur = currentPage(s);
    if (cur && notify(s, cur, PSN_KILLACTIVE, 0)) return false;
    for (size_t i = 0; i < s.pages.size(); ++i) {
        HWND w = s.pages[i]->window;
        if (!w || !IsWindow(w)) continue;
        const LRESULT answer = notify(s, w, PSN_APPLY, closing ? TRUE : FALSE);
        if (answer == PSNRET_INVALID) {
            if (int(i) != s.current) (void)activate(s, int(i), 1);  // a page that cannot show keeps the current one
            return false;
        }
        if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
    }
    s.applied = true;
    for (HPROPSHEETPAGE p : s.pages) p->changed = false;
    if (HWND applyButton = GetDlgItem(s.window, kApplyId)) (void)EnableWindow(applyButton, FALSE);  // no matter
    // The page that was told it is left stays: it is told it is the current one again.
    if (!closing && cur && IsWindow(cur)) (void)notify(s, cur, PSN_SETACTIVE, 0);  // its answer changes nothing here
    return true;
}

void cancel(Sheet& s, bool fromFrame) {
    if (HWND cur = currentPage(s)) {
        if (notify(s, cur, PSN_QUERYCANCEL, 0)) return;
    }
    for (HPROPSHEETPAGE p : s.pages)
        if (p->window && IsWindow(p->window)) (void)notify(s, p->window, PSN_RESET, fromFrame ? TRUE : FALSE);
    (void)EndDialog(s.window, s.applied ? 1 : 0);  // the sheet is alive: it ends
}

void wizardStep(Sheet& s, int direction) {
    HWND cur = currentPage(s);
    if (!cur) return;
    const LRESULT answer = notify(s, cur, direction > 0 ? PSN_WIZNEXT : PSN_WIZBACK, 0);
    if (answer == -1) return;
    const int target = answer == 0 ? s.current + direction : indexOfTemplate(s, answer);
    (void)setCurSel(s, target, direction);  // a refusal keeps the page
}

void command(Sheet& s, int id) {
    switch (id) {
    case IDOK:
        if (!s.wizard && apply(s, true)) (void)EndDialog(s.window, 1);  // alive: it ends
        return;
    case IDCANCEL: cancel(s, false); return;
    case kApplyId: (void)apply(s, false); return;  // a refusal keeps the sheet as it is
    case IDHELP: (void)notify(s, currentPage(s), PSN_HELP, 0); return;
    case kBackId: wizardStep(s, -1); return;
    case kNextId: wizardStep(s, 1); return;
    case kFinishId:
        if (notify(s, currentPage(s), PSN_WIZFINISH, 0)) return;
        (void)EndDialog(s.window, 1);  // alive: it ends
        return;
    default: return;
    }
}

int buttonIdOf(const Sheet& s, int psbtn) {
    switch (psbtn) {
    case PSBTN_BACK: return kBackId;
    case PSBTN_NEXT: return kNextId;
    case PSBTN_FINISH: return kFinishId;
    case PSBTN_OK: return IDOK;
    case PSBTN_APPLYNOW: return kApplyId;
    case PSBTN_CANCEL: return IDCANCEL;
    case PSBTN_HELP: return IDHELP;
    default: (void)s; return 0;
    }
}

void init(Sheet& s, HWND h) {
    s.window = h;
    {
        std::lock_guard<std::mutex> hold(sheetsLock());
        sheets()[h] = &s;
    }
    s.pageArea = mapped(h, s.pageUnits);
    if (!s.wizard) makeTabs(s, h);
    if (s.wizard) setWizardButtons(s, (s.start > 0 ? PSWIZB_BACK : 0) | PSWIZB_NEXT);
    if ((s.flags & PSH_USECALLBACK) && s.callback) (void)s.callback(h, PSCB_INITIALIZED, 0);  // unused answer
    // The start page, or when it cannot be made the first one after it that can.
    const int count = int(s.pages.size());
    if (count == 0) return;  // nothing to show but the frame and its buttons
    for (int k = 0; k < count; ++k)
        if (activate(s, (s.start + k) % count, 1)) return;
    report(u"PropertySheetW: no page of the sheet could be made; it ends with -1");
    (void)EndDialog(h, -1);  // alive: it ends
}

INT_PTR reply(HWND h, LRESULT value) {
    (void)SetWindowLongPtrW(h, DWLP_MSGRESULT, value);  // the previous answer is of no use
    return TRUE;
}

INT_PTR CALLBACK sheetProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        init(*reinterpret_cast<Sheet*>(lParam), h);
        return FALSE;  // the page's first control has the focus
    }
    Sheet* s = sheetOf(h);
    if (!s) return FALSE;
    switch (msg) {
    case WM_NCDESTROY:
        forgetSheet(h);
        return FALSE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        command(*s, LOWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        // Closing from the frame is a Cancel the pages can tell apart.
        cancel(*s, true);
        return TRUE;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (!hdr || !s->tabs || hdr->hwndFrom != s->tabs) return FALSE;
        if (hdr->code == TCN_SELCHANGING) {
            // The page being left may refuse: TRUE keeps the tab where it is.
            HWND cur = currentPage(*s);
            return reply(h, cur && notify(*s, cur, PSN_KILLACTIVE, 0) ? TRUE : FALSE);
        }
        if (hdr->code == TCN_SELCHANGE) {
            const int chosen = int(SendMessageW(s->tabs, TCM_GETCURSEL, 0, 0));
            // A page that cannot be made leaves the tab on the page still shown.
            if (!activate(*s, chosen, chosen >= s->current ? 1 : -1) && s->current >= 0)
                (void)SendMessageW(s->tabs, TCM_SETCURSEL, WPARAM(s->current), 0);  // the old tab is no matter
            return reply(h, 0);
        }
        return FALSE;
    }
    case PSM_SETCURSEL: {
        int index = int(wParam);
        if (lParam) {
            index = -1;
            for (size_t i = 0; i < s->pages.size(); ++i)
                if (s->pages[i] == reinterpret_cast<HPROPSHEETPAGE>(lParam)) index = int(i);
        }
        return reply(h, setCurSel(*s, index, index >= s->current ? 1 : -1) ? TRUE : FALSE);
    }
    case PSM_CHANGED: {
        const int i = indexOfWindow(*s, reinterpret_cast<HWND>(wParam));
        if (i >= 0) s->pages[size_t(i)]->changed = true;
        if (HWND applyButton = GetDlgItem(h, kApplyId)) (void)EnableWindow(applyButton, TRUE);  // no matter
        return reply(h, 0);
    }
    case PSM_UNCHANGED: {
        const int i = indexOfWindow(*s, reinterpret_cast<HWND>(wParam));
        if (i >= 0) s->pages[size_t(i)]->changed = false;
        const bool any = std::any_of(s->pages.begin(), s->pages.end(), [](HPROPSHEETPAGE p) { return p->changed; });
        if (HWND applyButton = GetDlgItem(h, kApplyId); applyButton && !any) (void)EnableWindow(applyButton, FALSE);
        return reply(h, 0);
    }
    case PSM_CANCELTOCLOSE:
        if (HWND cancelButton = GetDlgItem(h, IDCANCEL)) (void)EnableWindow(cancelButton, FALSE);  // no matter
        if (HWND ok = GetDlgItem(h, IDOK)) (void)SetWindowTextW(ok, sheetTexts().close);                     // alive
        return reply(h, 0);
    case PSM_QUERYSIBLINGS:
        for (HPROPSHEETPAGE p : s->pages) {
            if (!p->window || !IsWindow(p->window)) continue;
            if (const LRESULT answer = SendMessageW(p->window, PSM_QUERYSIBLINGS, wParam, lParam)) return reply(h, answer);
        }
        return reply(h, 0);
    case PSM_SETWIZBUTTONS:
        if (s->wizard) setWizardButtons(*s, DWORD(lParam));
        return reply(h, 0);
    case PSM_PRESSBUTTON: {
        const int id = buttonIdOf(*s, int(wParam));
        HWND b = id ? GetDlgItem(h, id) : nullptr;
        // A button the user could not press now is not pressed.
        if (b && IsWindowEnabled(b) && (GetWindowLongW(b, GWL_STYLE) & WS_VISIBLE)) command(*s, id);
        return reply(h, 0);
    }
    case PSM_GETTABCONTROL: return reply(h, reinterpret_cast<LRESULT>(s->tabs));
    case PSM_GETCURRENTPAGEHWND: return reply(h, reinterpret_cast<LRESULT>(currentPage(*s)));
    case PSM_SETTITLEW: {
        std::u16string title = textOrString(nullptr, reinterpret_cast<LPCWSTR>(lParam));
        if (wParam & PSH_PROPTITLE) title = propertiesTitle(title);
        (void)SetWindowTextW(h, title.c_str());  // the sheet is alive
        return reply(h, 0);
    }
    default:
        if (msg >= PSM_SETCURSEL && msg <= WM_USER + 140) {
            reportUnhandled(u"PropertySheetW", h, msg);
            return reply(h, 0);
        }
        return FALSE;
    }
}

// The pages of the header as records the sheet owns; false (owning none) when one is refused.
bool takePages(const PROPSHEETHEADERW& header, std::vector<HPROPSHEETPAGE>& out) {
    const UINT count = header.nPages;
    if (header.dwFlags & PSH_PROPSHEETPAGE) {
        const BYTE* at = reinterpret_cast<const BYTE*>(header.ppsp);
        for (UINT i = 0; i < count && at; ++i) {
            const auto* p = reinterpret_cast<LPCPROPSHEETPAGEW>(at);
            HPROPSHEETPAGE made = p->dwSize >= PROPSHEETPAGEW_V1_SIZE ? CreatePropertySheetPageW(p) : nullptr;
            if (!made) break;
            made->ownedBySheet = true;
            out.push_back(made);
            at += p->dwSize;  // each record says how long it is
        }
    } else if (header.phpage) {
        for (UINT i = 0; i < count; ++i) {
            if (!claimPage(header.phpage[i])) break;
            out.push_back(header.phpage[i]);
        }
    }
    if (out.size() == count) return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    for (HPROPSHEETPAGE p : out) releasePage(p);
    out.clear();
    return false;
}

}  // namespace

namespace plat::ui::detail {

HWND sheetTabControl(HWND sheet) {
    Sheet* s = sheetOf(sheet);
    return s ? s->tabs : nullptr;
}

HWND sheetButtonOf(HWND sheet, int psbtn) {
    Sheet* s = sheetOf(sheet);
    const int id = s ? buttonIdOf(*s, psbtn) : 0;
    return id ? GetDlgItem(sheet, id) : nullptr;
}

}  // namespace plat::ui::detail
extern "C" INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW lppsph) {
    // A sheet opens with the pages it is given, none among them: its buttons still answer.
    if (!lppsph || lppsph->dwSize < PROPSHEETHEADERW_V1_SIZE || lppsph->nPages > MAXPROPPAGES) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    const PROPSHEETHEADERW& header = *lppsph;
    if (header.dwFlags & PSH_MODELESS) {
        report(u"PropertySheetW: a modeless sheet (PSH_MODELESS) is not built; the call fails");
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    Sheet s;
    s.flags = header.dwFlags;
    s.callback = header.pfnCallback;
    s.wizard = (header.dwFlags & PSH_WIZARD) != 0;
    if (!takePages(header, s.pages)) return -1;
    auto releaseAll = [&s] {
        for (HPROPSHEETPAGE p : s.pages) releasePage(p);
        s.pages.clear();
    };
    if (header.hwndParent && !IsWindow(header.hwndParent)) {
        releaseAll();
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    if (header.dwFlags & PSH_USEPSTARTPAGE) {
        const std::u16string wanted = textOrString(header.hInstance, header.pStartPage);
        for (size_t i = 0; i < s.pages.size(); ++i)
            if (s.pages[i]->title == wanted) s.start = int(i);
    } else if (header.nStartPage < s.pages.size()) {
        s.start = int(header.nStartPage);
    }
    std::u16string caption = textOrString(header.hInstance, header.pszCaption);
    if (header.dwFlags & PSH_PROPTITLE) caption = propertiesTitle(caption);

    DialogShape shape = sheetShape(s, caption);
    if ((header.dwFlags & PSH_USECALLBACK) && header.pfnCallback) {
        plat::ui::TemplateBytes bytes = templateOf(shape);
        (void)header.pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(bytes.data()));  // unused answer
        if (!readDialogTemplate(bytes.data(), bytes.size(), shape)) {
            releaseAll();
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
    }
    HWND owner = header.hwndParent ? GetAncestor(header.hwndParent, GA_ROOT) : nullptr;
    HWND sheet = createDialogFromShape(nullptr, shape, owner, sheetProc, reinterpret_cast<LPARAM>(&s), true);
    INT_PTR result = -1;
    if (sheet) result = runModalLoop(sheet, owner, std::nullopt);
    if (sheet) forgetSheet(sheet);  // gone with its window already, unless it never got that far
    releaseAll();
    return result;
}
