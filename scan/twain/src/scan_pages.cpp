// The pages keep their settings record as their dialog's user data; what a page remembers while
// a list is dropped down, and the flag that keeps it from answering the notices its own refresh
// causes, is held once per page kind, as the source opens one scan dialog at a time.
#include "scan_pages.h"

#include <commctrl.h>
#include <twain.h>
#include <winuser.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "dialog_helpers.h"
#include "display_helpers.h"
#include "localisation.h"
#include "preview_control.h"
#include "registry_settings.h"
#include "scan_dialog.h"
#include "settings_dialogs.h"
#include "source_session.h"
#include "tone_curves.h"
#include "twainsource_ids.h"
#include "wtext.h"

namespace twainsource {

namespace {

constexpr LONG kMinResolution = 50, kMaxResolution = 9600;
constexpr SHORT kMinScale = 25, kMaxScale = 400, kPlainScale = 100;
constexpr LONG kLowestScaled = 100;  // below it Reduce / Enlarge stays at 100 percent
constexpr int kUserRows = 3;          // the user resolutions before the colour list
constexpr int kResolutionLimit = 4, kScaleLimit = 4;

// {value, text, picture} rows of the pages' lists.
struct Row {
    LONG value;
    UINT text;
    int picture;
};
constexpr Row kImageTypes[] = {{kTypeColour, IDS_TYPE_COLOUR, IDB_TYPE_COLOUR},
                               {kTypeColour48, IDS_TYPE_COLOUR48, IDB_TYPE_COLOUR48},
                               {kTypeGray, IDS_TYPE_GRAY, IDB_TYPE_GRAY},
                               {kTypeDiffusion, IDS_TYPE_DIFFUSION, IDB_TYPE_DIFFUSION},
                               {kTypeLineArt, IDS_TYPE_LINE_ART, IDB_TYPE_LINE_ART}};
constexpr Row kSources[] = {{0, IDS_SOURCE_GLASS, IDB_SOURCE_GLASS}, {2, IDS_SOURCE_FEEDER, IDB_SOURCE_FEEDER}};
constexpr Row kSharpness[] = {{0, IDS_SHARPNESS_NORMAL, IDB_SHARPNESS_NORMAL},
                              {1, IDS_SHARPNESS_SHARP, IDB_SHARPNESS_SHARP},
                              {2, IDS_SHARPNESS_SHARPER, IDB_SHARPNESS_SHARPER},
                              {3, IDS_SHARPNESS_SOFT, IDB_SHARPNESS_SOFT}};
constexpr Row kRotations[] = {{0, IDS_ROTATION_NONE, IDB_ROTATION_NONE},
                              {1, IDS_ROTATION_CLOCKWISE, IDB_ROTATION_CLOCKWISE},
                              {2, IDS_ROTATION_COUNTER, IDB_ROTATION_COUNTER},
                              {3, IDS_ROTATION_HALF, IDB_ROTATION_HALF}};
constexpr LONG kColourResolutions[] = {4800, 2400, 1200, 1000, 800, 600, 400, 300, 200, 150, 100, 75};
constexpr LONG kBlackResolutions[] = {600, 400, 300, 200, 150, 100, 75};
constexpr LONG kColour48Resolutions[] = {600, 300, 150};
constexpr SHORT kScales[] = {400, 250, 200, 150, 100, 75, 50, 25};

constexpr ControlText kBasicTexts[] = {
    {IDC_BASIC_SOURCE_LABEL, IDS_BASIC_SOURCE},  {IDC_BASIC_TYPE_LABEL, IDS_BASIC_TYPE},
    {IDC_BASIC_RESOLUTION_LABEL, IDS_BASIC_RESOLUTION}, {IDC_BASIC_DPI, IDS_BASIC_DPI},
    {IDC_BASIC_SCALE_LABEL, IDS_BASIC_SCALE},    {IDC_BASIC_PERCENT, IDS_BASIC_PERCENT},
    {IDC_BASIC_EXPOSURE, IDS_BASIC_EXPOSURE},    {IDC_BASIC_FAVOURITES_LABEL, IDS_BASIC_FAVOURITES},
    {IDC_BASIC_DELETE, IDS_BASIC_DELETE},        {IDC_BASIC_SAVE, IDS_BASIC_SAVE},
    {IDC_PAGE_DEFAULTS, IDS_PAGE_DEFAULTS},
};
constexpr ControlText kOptionsTexts[] = {
    {IDC_OPTIONS_SHARPNESS_LABEL, IDS_OPTIONS_SHARPNESS}, {IDC_OPTIONS_ROTATION_LABEL, IDS_OPTIONS_ROTATION},
    {IDC_OPTIONS_INVERSION, IDS_OPTIONS_INVERSION},       {IDC_OPTIONS_FLIP, IDS_OPTIONS_FLIP},
    {IDC_OPTIONS_NEGATIVE, IDS_OPTIONS_NEGATIVE},         {IDC_PAGE_DEFAULTS, IDS_PAGE_DEFAULTS},
};

bool isBlack(SHORT type) { return type == kTypeLineArt || type == kTypeDiffusion; }

template <size_t N>
bool inList(const LONG (&list)[N], LONG value) {
    for (LONG v : list)
        if (v == value) return true;
    return false;
}

template <size_t N>
const Row& rowOf(const Row (&rows)[N], LONG value) {
    for (const Row& r : rows)
        if (r.value == value) return r;
    return rows[0];
}

ScanSettings* settingsOf(HWND page) { return reinterpret_cast<ScanSettings*>(GetWindowLongPtrW(page, DWLP_USER)); }

std::string localized(UINT id) {
    char text[512] = {};
    LoadLocalizedString(Session().instance, id, text, sizeof text);
    return text;
}

WString wide(const std::string& text) {
    WCHAR out[512] = {};
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out, 512);
    return out;
}

LRESULT addItem(HWND combo, const std::string& text, LONG data) {
    const WString w = wide(text);
    const LRESULT item = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str()));
    if (item >= 0) SendMessageW(combo, CB_SETITEMDATA, WPARAM(item), data);
    return item;
}

template <size_t N>
void fillRows(HWND combo, const Row (&rows)[N], LONG selected) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    LRESULT chosen = 0;
    for (const Row& r : rows) {
        const LRESULT item = addItem(combo, localized(r.text), r.value);
        if (r.value == selected) chosen = item;
    }
    SendMessageW(combo, CB_SETCURSEL, WPARAM(chosen), 0);
}

LONG selectedData(HWND combo) {
    const LRESULT item = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    return item < 0 ? -1 : LONG(SendMessageW(combo, CB_GETITEMDATA, WPARAM(item), 0));
}

// The item whose text is `text`, searched from item `first` to the end and then from the start.
LRESULT findText(HWND combo, const std::string& text, int first) {
    const WString w = wide(text);
    return SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(first - 1), reinterpret_cast<LPARAM>(w.c_str()));
}

void setText(HWND control, const std::string& text) { SetControlText(control, text.c_str()); }

// The page at the tab's display area, above the tab that holds it.
void place(HWND page, const ScanSettings& s) {
    SetWindowPos(page, HWND_TOP, s.pageRect.left, s.pageRect.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void answer(HWND page, LONG_PTR result) { SetWindowLongPtrW(page, DWLP_MSGRESULT, result); }

void repaint(HWND page, int id) { InvalidateRect(GetDlgItem(page, id), nullptr, TRUE); }

// The preview drawn again from the changed settings, and with `redraw` the whole control (the
// frame or its size may have changed).
void renderPreview(const ScanSettings& s, bool redraw) {
    if (!s.previewWindow) return;
    SendMessageW(s.previewWindow, SCM_PREVIEW_RENDER, 0, 0);
    if (redraw) SendMessageW(s.previewWindow, SCM_PREVIEW_REDRAW, 0, 0);
}

void selectAll(HWND control) {
    SetFocus(control);
    SendMessageW(control, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

// A picture button's face: the bitmap stretched inside its edge, nothing for id 0.
void drawPicture(const DRAWITEMSTRUCT& item, int bitmap) {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    if (!bitmap) return;
    const RECT inside{item.rcItem.left + 2, item.rcItem.top + 2, item.rcItem.right - 2, item.rcItem.bottom - 2};
    (void)StretchBitmap(item.hDC, inside, Session().instance, bitmap);  // a missing picture leaves the face plain
}

// A cursor of the source's own for the pointer over a control (WM_SETCURSOR's answer).
INT_PTR showCursor(HWND page, LPARAM hit, int cursor) {
    if (LOWORD(hit) != HTCLIENT) return FALSE;
    (void)SetCursor(LoadCursorW(Session().instance, MAKEINTRESOURCEW(cursor)));  // the one before is no matter
    answer(page, TRUE);
    return TRUE;
}

bool isClass(HWND window, const WCHAR* name) {
    WCHAR own[32] = {};
    GetClassNameW(window, own, 32);
    return lstrcmpiW(own, name) == 0;
}

// Every page's Defaults: the glass again and every setting reset, the dialog and the preview told.
void resetToDefaults(HWND page, ScanSettings& s) {
    SwitchScanSource(s, 0);
    ResetScanSettings(s);
    SendMessageW(GetParent(page), SCM_REFRESH, 0, 0);
    renderPreview(s, true);
}

// ---- Basic Scanning ----

// What an editable list remembers while it is dropped down.
struct DroppedValues {
    bool open = false, cancelled = false;
    LONG first = 0, second = 0;
};

struct BasicState {
    bool busy = false;
    DroppedValues resolution, scale;
};
BasicState g_basic;

void fillResolutions(HWND page, ScanSettings& s) {
    HWND list = GetDlgItem(page, IDC_BASIC_RESOLUTION);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    SendMessageW(list, CB_LIMITTEXT, kResolutionLimit, 0);
    const LONG* values = kColourResolutions;
    size_t count = std::size(kColourResolutions);
    if (isBlack(s.imageType) || s.imageType == kTypeColour48) {
        values = s.imageType == kTypeColour48 ? kColour48Resolutions : kBlackResolutions;
        count = s.imageType == kTypeColour48 ? std::size(kColour48Resolutions) : std::size(kBlackResolutions);
        s.resolutionIsUserSet = 0;
        if (!std::count(values, values + count, s.resolutionX)) {
            // The largest listed value below it, the smallest when it is below them all.
            LONG snapped = values[count - 1];
            for (size_t i = 0; i < count; ++i)
                if (values[i] < s.resolutionX) {
                    snapped = values[i];
                    break;
                }
            s.resolutionX = s.resolutionY = snapped;
        }
    } else {
        for (const auto& user : s.userResolutions) addItem(list, std::to_string(user[0]), user[0]);
    }
    for (size_t i = 0; i < count; ++i) addItem(list, std::to_string(values[i]), values[i]);
    if (!isBlack(s.imageType) && s.imageType != kTypeColour48) addItem(list, localized(IDS_RESOLUTION_CUSTOM), 0);
    // A resolution set from the user's own values shows as one of them, any other as the list's
    // value, so that a user value equal to a listed one selects the row it was chosen from.
    const std::string text = std::to_string(s.resolutionX);
    const bool colourList = !isBlack(s.imageType) && s.imageType != kTypeColour48;
    const LRESULT item = findText(list, text, colourList && !s.resolutionIsUserSet ? kUserRows : 0);
    if (item >= 0)
        SendMessageW(list, CB_SETCURSEL, WPARAM(item), 0);
    else
        setText(list, text);
}

void fillScales(HWND page, const ScanSettings& s) {
    HWND list = GetDlgItem(page, IDC_BASIC_SCALE);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    SendMessageW(list, CB_LIMITTEXT, kScaleLimit, 0);
    for (SHORT scale : kScales) addItem(list, std::to_string(scale), scale);
    char custom[64] = {};
    std::snprintf(custom, sizeof custom, "(%s)", FormatDouble(s.customWidth.percent, 0).c_str());
    const LRESULT last = addItem(list, localized(IDS_SCALE_USER) + custom, 0);
    const LRESULT item = s.scaleIsCustom ? last : findText(list, std::to_string(s.scalePercent), 0);
    if (item >= 0)
        SendMessageW(list, CB_SETCURSEL, WPARAM(item), 0);
    else
        setText(list, std::to_string(s.scalePercent));
}

void fillSources(HWND page, ScanSettings& s) {
    HWND list = GetDlgItem(page, IDC_BASIC_SOURCE);
    if (s.imageType == kTypeColour48) {
        if (s.scanSource != 0) SwitchScanSource(s, 0);
        SendMessageW(list, CB_RESETCONTENT, 0, 0);
        addItem(list, localized(kSources[0].text), kSources[0].value);
        SendMessageW(list, CB_SETCURSEL, 0, 0);
        return;
    }
    fillRows(list, kSources, s.scanSource);
}

void fillFavourites(HWND page, const ScanSettings& s) {
    HWND list = GetDlgItem(page, IDC_BASIC_FAVOURITES);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    addItem(list, localized(IDS_FAVOURITE_DEFAULTS), 0);
    LRESULT chosen = 0;
    for (int n = 1; n <= kFavourites; ++n) {
        ScanSettings stored = s;
        if (!LoadFavourite(stored, n)) continue;
        stored.favouriteName[sizeof stored.favouriteName - 1] = 0;
        const LRESULT item = addItem(list, stored.favouriteName, n);
        if (n == s.favouriteIndex) chosen = item;
    }
    SendMessageW(list, CB_SETCURSEL, WPARAM(chosen), 0);
    EnableWindow(GetDlgItem(page, IDC_BASIC_DELETE), chosen > 0);
}

void refreshBasic(HWND page, ScanSettings& s) {
    g_basic.busy = true;
    place(page, s);
    fillRows(GetDlgItem(page, IDC_BASIC_TYPE), kImageTypes, s.imageType);
    fillResolutions(page, s);
    fillScales(page, s);
    CheckDlgButton(page, IDC_BASIC_EXPOSURE, s.autoExposure ? BST_CHECKED : BST_UNCHECKED);
    fillSources(page, s);
    fillFavourites(page, s);
    EnableWindow(GetDlgItem(page, IDC_BASIC_SCALE),
                 !isBlack(s.imageType) && s.imageType != kTypeColour48 && s.resolutionX >= kLowestScaled);
    EnableWindow(GetDlgItem(page, IDC_BASIC_EXPOSURE), s.imageType == kTypeDiffusion);
    EnableWindow(GetDlgItem(page, IDC_BASIC_FAVOURITES), s.imageType != kTypeColour48);
    SetLabels(page, kBasicTexts);
    for (int id : {IDC_BASIC_SOURCE_PICTURE, IDC_BASIC_TYPE_PICTURE, IDC_BASIC_EXPOSURE_PICTURE, IDC_BASIC_FAVOURITE_PICTURE})
        repaint(page, id);
    SendMessageW(GetParent(page), SCM_UPDATE_SIZE, 0, 0);
    g_basic.busy = false;
}

// The 100 percent row chosen as from the list.
void forcePlainScale(HWND page, ScanSettings& s) {
    const SHORT previous = s.scalePercent;
    s.scalePercent = kPlainScale;
    s.scaleIsCustom = 0;
    (void)CheckScale(page, s, previous);  // 100 percent of a resolution in range is in range
    refreshBasic(page, s);
}

void afterResolution(HWND page, ScanSettings& s, LONG before) {
    if (s.resolutionX != before && s.resolutionX < kLowestScaled) forcePlainScale(page, s);
}

// The typed resolution taken or refused; true when nothing had to be corrected.
bool commitResolution(HWND page, ScanSettings& s) {
    HWND field = GetDlgItem(page, IDC_BASIC_RESOLUTION);
    const LONG oldX = s.resolutionX, oldY = s.resolutionY;
    const LONG typed = FieldHasNumber(page, IDC_BASIC_RESOLUTION) ? GetFieldSigned(page, IDC_BASIC_RESOLUTION, oldX) : oldX;
    LONG value = typed;
    bool corrected = false;
    if (s.imageType == kTypeColour48) {
        if (!inList(kColour48Resolutions, value)) {
            ShowWarning(page, IDS_RESOLUTION_48BIT);
            value = oldX;
            corrected = true;
        }
    } else if (isBlack(s.imageType)) {
        if (!inList(kBlackResolutions, value)) {
            ShowWarning(page, IDS_RESOLUTION_BLACK);
            value = oldX;
            corrected = true;
        }
    } else if (value < kMinResolution || value > kMaxResolution) {
        value = std::clamp(value, kMinResolution, kMaxResolution);
        ShowWarning(page, IDS_RESOLUTION_RANGE);
        corrected = true;
    }
    if (value != oldX) s.resolutionX = s.resolutionY = value;
    if (!CheckScale(page, s, s.scalePercent)) {
        s.resolutionX = oldX;
        s.resolutionY = oldY;
        corrected = true;
    }
    refreshBasic(page, s);
    if (corrected) selectAll(field);
    renderPreview(s, true);
    afterResolution(page, s, oldX);
    return !corrected;
}

// The typed scale taken or refused; true when the check passed.
bool commitScale(HWND page, ScanSettings& s) {
    const SHORT previous = s.scalePercent;
    if (FieldHasNumber(page, IDC_BASIC_SCALE)) {
        const LONG typed = GetFieldSigned(page, IDC_BASIC_SCALE, previous);
        s.scalePercent = SHORT(std::clamp<LONG>(typed, -32768, 32767));
        s.scaleIsCustom = 0;
    }
    const bool passed = CheckScale(page, s, previous);
    refreshBasic(page, s);
    if (!passed) selectAll(GetDlgItem(page, IDC_BASIC_SCALE));
    renderPreview(s, true);
    return passed;
}

void chooseResolution(HWND page, ScanSettings& s) {
    HWND list = GetDlgItem(page, IDC_BASIC_RESOLUTION);
    const LRESULT item = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (item < 0) return;
    const LONG data = LONG(SendMessageW(list, CB_GETITEMDATA, WPARAM(item), 0));
    if (data == -1) return;
    const LONG oldX = s.resolutionX, oldY = s.resolutionY;
    if (data == 0) {
        if (!EditUserResolutions(page, s)) {
            refreshBasic(page, s);
            return;
        }
        s.resolutionIsUserSet = 1;
    } else {
        s.resolutionX = s.resolutionY = data;
        s.resolutionIsUserSet = !isBlack(s.imageType) && s.imageType != kTypeColour48 && item < kUserRows;
    }
    if (!CheckScale(page, s, s.scalePercent)) {
        s.resolutionX = oldX;
        s.resolutionY = oldY;
    }
    refreshBasic(page, s);
    renderPreview(s, true);
    afterResolution(page, s, oldX);
}

void chooseScale(HWND page, ScanSettings& s) {
    const LONG data = selectedData(GetDlgItem(page, IDC_BASIC_SCALE));
    const SHORT previous = g_basic.scale.open ? SHORT(g_basic.scale.first) : s.scalePercent;
    if (data < 0) return;
    if (data == 0) {
        if (!EditCustomScale(page, s)) {
            refreshBasic(page, s);
            return;
        }
        s.scaleIsCustom = 1;
        s.scalePercent = SHORT(std::clamp(s.customWidth.percent, -32768.0, 32767.0));
    } else {
        s.scalePercent = SHORT(data);
        s.scaleIsCustom = 0;
    }
    (void)CheckScale(page, s, previous);  // a failed check has put the previous scale back
    refreshBasic(page, s);
    renderPreview(s, true);
}

void chooseImageType(HWND page, ScanSettings& s) {
    const LONG type = selectedData(GetDlgItem(page, IDC_BASIC_TYPE));
    if (type < 0) return;
    if (isBlack(SHORT(type)) || type == kTypeColour48) {
        s.autoCorrection = 0;
        const SHORT previous = s.scalePercent;
        s.scalePercent = kPlainScale;
        s.scaleIsCustom = 0;
        (void)CheckScale(page, s, previous);
    }
    s.imageType = SHORT(type);
    refreshBasic(page, s);
    renderPreview(s, true);
}

void chooseSource(HWND page, ScanSettings& s) {
    const LONG source = selectedData(GetDlgItem(page, IDC_BASIC_SOURCE));
    if (source < 0) return;
    if (source != s.scanSource) SwitchScanSource(s, source);
    refreshBasic(page, s);
    renderPreview(s, true);
}

// The next row of a list after the selected one (the first after the last), chosen.
void stepList(HWND list) {
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    if (count <= 0) return;
    const LRESULT item = SendMessageW(list, CB_GETCURSEL, 0, 0);
    SendMessageW(list, CB_SETCURSEL, WPARAM((item + 1) % count), 0);
}

void basicDefaults(HWND page, ScanSettings& s) {
    resetToDefaults(page, s);
    refreshBasic(page, s);
}

void chooseFavourite(HWND page, ScanSettings& s) {
    const LONG n = selectedData(GetDlgItem(page, IDC_BASIC_FAVOURITES));
    if (n < 0) return;
    if (n == 0) {
        basicDefaults(page, s);
        return;
    }
    s.favouriteIndex = SHORT(n);
    ScanSettings loaded = s;
    ResetScanSettings(loaded);
    if (LoadFavourite(loaded, int(n))) {
        loaded.favouriteIndex = SHORT(n);
        s = loaded;
        if (s.transferMechanism == TWSX_MEMORY && (s.rotation || s.flipVertical)) {
            ShowWarning(page, IDS_NO_ROTATION_HERE);
            s.rotation = 0;
            s.flipVertical = 0;
        }
    }
    refreshBasic(page, s);
    SendMessageW(GetParent(page), SCM_REFRESH, 0, 0);
    renderPreview(s, true);
}

void deleteFavourite(HWND page, ScanSettings& s) {
    const LONG n = selectedData(GetDlgItem(page, IDC_BASIC_FAVOURITES));
    if (n > 0 && FavouriteExists(int(n))) {
        char text[512] = {}, caption[64] = {};
        LoadLocalizedString(Session().instance, IDS_FAVOURITE_DELETE, text, sizeof text);
        LoadLocalizedString(Session().instance, IDS_WARNING, caption, sizeof caption);
        if (MessageBoxA(page, text, caption, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) == IDYES) {
            (void)DeleteFavourite(int(n));  // a favourite that cannot be removed stays listed
            basicDefaults(page, s);
        }
    }
    repaint(page, IDC_BASIC_FAVOURITE_PICTURE);
}

void saveFavourite(HWND page, ScanSettings& s) {
    char name[kFavouriteNameLength + 2] = {};
    const int n = AskFavouriteName(page, name);
    if (n < 1) return;
    std::memcpy(s.favouriteName, name, sizeof s.favouriteName);
    s.favouriteIndex = SHORT(n);
    (void)SaveFavourite(s, n);  // a favourite that cannot be stored is not listed
    refreshBasic(page, s);
    repaint(page, IDC_BASIC_FAVOURITE_PICTURE);
}

int basicPicture(HWND page, int id, const ScanSettings& s) {
    switch (id) {
    case IDC_BASIC_SOURCE_PICTURE: return rowOf(kSources, s.scanSource).picture;
    case IDC_BASIC_TYPE_PICTURE: return rowOf(kImageTypes, s.imageType).picture;
    case IDC_BASIC_EXPOSURE_PICTURE: return s.autoExposure ? IDB_EXPOSURE_ON : IDB_EXPOSURE_OFF;
    case IDC_BASIC_FAVOURITE_PICTURE: {
        const LONG n = selectedData(GetDlgItem(page, IDC_BASIC_FAVOURITES));
        return n > 0 && FavouriteExists(int(n)) ? IDB_FAVOURITE_STORED : IDB_FAVOURITE_NONE;
    }
    default: return 0;
    }
}

// An editable list of the page: its typed text committed, a chosen row taken, its value shown
// again in an emptied field, and the two values its dropped list remembers and a cancelled
// choice puts back.
struct EditableList {
    bool (*commit)(HWND, ScanSettings&);
    void (*choose)(HWND, ScanSettings&);
    LONG (*shown)(const ScanSettings&);
    DroppedValues (*remember)(const ScanSettings&);
    void (*restore)(ScanSettings&, const DroppedValues&);
};

constexpr EditableList kResolutionField{
    commitResolution, chooseResolution, [](const ScanSettings& s) { return s.resolutionX; },
    [](const ScanSettings& s) { return DroppedValues{true, false, s.resolutionX, s.resolutionY}; },
    [](ScanSettings& s, const DroppedValues& d) {
        s.resolutionX = d.first;
        s.resolutionY = d.second;
    }};
constexpr EditableList kScaleField{
    commitScale, chooseScale, [](const ScanSettings& s) { return LONG(s.scalePercent); },
    [](const ScanSettings& s) { return DroppedValues{true, false, s.scalePercent, s.scaleIsCustom}; },
    [](ScanSettings& s, const DroppedValues& d) {
        s.scalePercent = SHORT(d.first);
        s.scaleIsCustom = d.second;
    }};

bool listFieldCommand(HWND page, ScanSettings& s, int id, UINT code, const EditableList& f, DroppedValues& d) {
    HWND field = GetDlgItem(page, id);
    switch (code) {
    case CBN_EDITCHANGE: MarkFieldChanged(field); return true;
    case SCN_EDIT_ENTER:
    case SCN_EDIT_LEFT: (void)f.commit(page, s); return true;
    case SCN_EDIT_VALIDATE: answer(page, f.commit(page, s)); return true;
    case SCN_EDIT_PAINTED:
        if (GetWindowTextLengthW(field) == 0) setText(field, std::to_string(f.shown(s)));
        return true;
    case CBN_DROPDOWN: d = f.remember(s); return true;
    case CBN_SELENDCANCEL: d.cancelled = true; return true;
    case CBN_CLOSEUP:
        if (d.cancelled) {
            f.restore(s, d);
            refreshBasic(page, s);
        } else {
            (void)ValidateField(field);  // what was typed before the list opened
        }
        d = DroppedValues{};
        return true;
    case CBN_SELENDOK: f.choose(page, s); return true;
    default: return false;
    }
}

bool basicCommand(HWND page, ScanSettings& s, int id, UINT code) {
    switch (id) {
    case IDC_BASIC_RESOLUTION: return listFieldCommand(page, s, id, code, kResolutionField, g_basic.resolution);
    case IDC_BASIC_SCALE: return listFieldCommand(page, s, id, code, kScaleField, g_basic.scale);
    case IDC_BASIC_TYPE:
        if (code != CBN_SELENDOK) return false;
        chooseImageType(page, s);
        return true;
    case IDC_BASIC_TYPE_PICTURE:
        stepList(GetDlgItem(page, IDC_BASIC_TYPE));
        s.autoCorrection = 0;
        chooseImageType(page, s);
        return true;
    case IDC_BASIC_SOURCE:
        if (code != CBN_SELENDOK) return false;
        chooseSource(page, s);
        return true;
    case IDC_BASIC_SOURCE_PICTURE:
        stepList(GetDlgItem(page, IDC_BASIC_SOURCE));
        chooseSource(page, s);
        return true;
    case IDC_BASIC_EXPOSURE:
        s.autoExposure = IsDlgButtonChecked(page, id) == BST_CHECKED;
        renderPreview(s, false);
        repaint(page, IDC_BASIC_EXPOSURE_PICTURE);
        return true;
    case IDC_BASIC_FAVOURITES:
        if (code != CBN_SELENDOK) return false;
        chooseFavourite(page, s);
        return true;
    case IDC_PAGE_DEFAULTS: basicDefaults(page, s); return true;
    case IDC_BASIC_DELETE: deleteFavourite(page, s); return true;
    case IDC_BASIC_SAVE: saveFavourite(page, s); return true;
    default: return false;
    }
}

// ---- Image Quality ----

constexpr Row kChannels[] = {{0, IDS_CHANNEL_RGB, 0}, {1, IDS_CHANNEL_RED, 0}, {2, IDS_CHANNEL_GREEN, 0}, {3, IDS_CHANNEL_BLUE, 0}};
constexpr COLORREF kChannelColours[4] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
constexpr LONG kMinGamma = 10, kMaxGamma = 1000, kMinThreshold = 1, kMaxThreshold = 255;
constexpr int kGammaDecimals = 2, kGammaLimit = 5, kLevelLimit = 3;
constexpr int kQualityControls[] = {IDC_QUALITY_AUTO,          IDC_QUALITY_AUTO_NOTE,     IDC_QUALITY_USER,
                                    IDC_QUALITY_CHANNEL_LABEL, IDC_QUALITY_CHANNEL,       IDC_QUALITY_THRESHOLD_LABEL,
                                    IDC_QUALITY_THRESHOLD,     IDC_QUALITY_THRESHOLD_BAR, IDC_QUALITY_RAMP,
                                    IDC_QUALITY_FRAME,         IDC_QUALITY_HISTOGRAM,     IDC_QUALITY_OUTPUT_MARKERS,
                                    IDC_QUALITY_INPUT_MARKERS, IDC_QUALITY_INPUT_LABEL,   IDC_QUALITY_IN_SHADOW,
                                    IDC_QUALITY_GAMMA,         IDC_QUALITY_IN_HIGHLIGHT,  IDC_QUALITY_OUTPUT_LABEL,
                                    IDC_QUALITY_OUT_SHADOW,    IDC_QUALITY_OUT_HIGHLIGHT, IDC_QUALITY_RESET,
                                    IDC_PAGE_DEFAULTS};
constexpr int kQualityFields[] = {IDC_QUALITY_IN_HIGHLIGHT, IDC_QUALITY_IN_SHADOW, IDC_QUALITY_GAMMA,
                                  IDC_QUALITY_OUT_SHADOW,   IDC_QUALITY_OUT_HIGHLIGHT, IDC_QUALITY_THRESHOLD};
constexpr ControlText kQualityTexts[] = {
    {IDC_QUALITY_AUTO, IDS_QUALITY_AUTO},           {IDC_QUALITY_AUTO_NOTE, IDS_QUALITY_AUTO_NOTE},
    {IDC_QUALITY_USER, IDS_QUALITY_USER},           {IDC_QUALITY_CHANNEL_LABEL, IDS_QUALITY_CHANNEL},
    {IDC_QUALITY_THRESHOLD_LABEL, IDS_QUALITY_THRESHOLD}, {IDC_QUALITY_INPUT_LABEL, IDS_QUALITY_INPUT},
    {IDC_QUALITY_OUTPUT_LABEL, IDS_QUALITY_OUTPUT}, {IDC_QUALITY_RESET, IDS_QUALITY_RESET},
    {IDC_PAGE_DEFAULTS, IDS_PAGE_DEFAULTS},
};

// The markers of the two sliders, by the field each one writes.
enum Marker { kNoMarker, kInHighlight, kMidtone, kInShadow, kOutHighlight, kOutShadow };
constexpr int kMarkerHalfWidth = 5, kInputMarkerHeight = 9, kOutputMarkerWidth = 11, kInputReach = 5, kOutputReach = 4;

struct QualityState {
    Marker captured = kNoMarker;
};
QualityState g_quality;

bool among(int id, std::initializer_list<int> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
bool levelField(int id) { return id >= IDC_QUALITY_IN_HIGHLIGHT && id <= IDC_QUALITY_OUT_HIGHLIGHT; }

bool qualityHidden(int id, const ScanSettings& s) {
    bool hidden = false;
    switch (s.imageType) {
    case kTypeLineArt:
        hidden = levelField(id) || among(id, {IDC_QUALITY_HISTOGRAM, IDC_QUALITY_INPUT_MARKERS, IDC_QUALITY_OUTPUT_MARKERS,
                                              IDC_QUALITY_RESET, IDC_QUALITY_OUTPUT_LABEL, IDC_QUALITY_CHANNEL_LABEL,
                                              IDC_QUALITY_CHANNEL, IDC_QUALITY_INPUT_LABEL, IDC_QUALITY_FRAME});
        break;
    case kTypeColour48:
        hidden = among(id, {IDC_QUALITY_THRESHOLD_BAR, IDC_QUALITY_THRESHOLD, IDC_QUALITY_INPUT_MARKERS,
                            IDC_QUALITY_OUTPUT_MARKERS, IDC_QUALITY_RAMP, IDC_QUALITY_THRESHOLD_LABEL});
        break;
    default:
        hidden = among(id, {IDC_QUALITY_THRESHOLD_BAR, IDC_QUALITY_THRESHOLD, IDC_QUALITY_RAMP, IDC_QUALITY_THRESHOLD_LABEL});
        break;
    }
    return hidden || (s.autoCorrection && among(id, {IDC_QUALITY_INPUT_MARKERS, IDC_QUALITY_OUTPUT_MARKERS, IDC_QUALITY_RAMP}));
}

bool qualityDisabled(int id, const ScanSettings& s) {
    bool disabled = false;
    const std::initializer_list<int> threshold = {IDC_QUALITY_THRESHOLD_BAR, IDC_QUALITY_THRESHOLD, IDC_QUALITY_RAMP,
                                                  IDC_QUALITY_THRESHOLD_LABEL};
    switch (s.imageType) {
    case kTypeLineArt: disabled = among(id, {IDC_QUALITY_AUTO, IDC_QUALITY_RAMP}) || qualityHidden(id, s); break;
    case kTypeDiffusion:
        disabled = id == IDC_QUALITY_AUTO ||
                   (s.autoExposure && (levelField(id) || among(id, {IDC_QUALITY_THRESHOLD_BAR, IDC_QUALITY_THRESHOLD,
                                                                    IDC_QUALITY_HISTOGRAM, IDC_QUALITY_INPUT_MARKERS,
                                                                    IDC_QUALITY_OUTPUT_MARKERS, IDC_QUALITY_RESET,
                                                                    IDC_QUALITY_USER, IDC_QUALITY_RAMP,
                                                                    IDC_QUALITY_CHANNEL_LABEL, IDC_QUALITY_CHANNEL,
                                                                    IDC_QUALITY_THRESHOLD_LABEL})));
        break;
    case kTypeGray: disabled = id == IDC_QUALITY_AUTO || among(id, threshold); break;
    case kTypeColour48:
        disabled = !among(id, {IDC_PAGE_DEFAULTS, IDC_QUALITY_OUTPUT_LABEL, IDC_QUALITY_INPUT_LABEL});
        break;
    default: disabled = among(id, threshold); break;
    }
    if (s.autoCorrection && (levelField(id) || among(id, {IDC_QUALITY_THRESHOLD_BAR, IDC_QUALITY_INPUT_MARKERS,
                                                          IDC_QUALITY_OUTPUT_MARKERS, IDC_QUALITY_RESET,
                                                          IDC_QUALITY_CHANNEL_LABEL, IDC_QUALITY_CHANNEL})))
        disabled = true;
    return disabled || (!s.histogramValid && among(id, {IDC_QUALITY_AUTO, IDC_QUALITY_AUTO_NOTE}));
}

void showLevels(HWND page, const ScanSettings& s) {
    const LevelSet& l = s.levels[s.levelChannel];
    SetFieldNumber(page, IDC_QUALITY_IN_HIGHLIGHT, l.inHighlight, 0, false);
    SetFieldNumber(page, IDC_QUALITY_GAMMA, l.gamma, kGammaDecimals, false);
    SetFieldNumber(page, IDC_QUALITY_IN_SHADOW, l.inShadow, 0, false);
    SetFieldNumber(page, IDC_QUALITY_OUT_HIGHLIGHT, l.outHighlight, 0, false);
    SetFieldNumber(page, IDC_QUALITY_OUT_SHADOW, l.outShadow, 0, false);
}

void repaintLevels(HWND page) {
    for (int id : {IDC_QUALITY_HISTOGRAM, IDC_QUALITY_INPUT_MARKERS, IDC_QUALITY_OUTPUT_MARKERS}) repaint(page, id);
}

void refreshQuality(HWND page, ScanSettings& s) {
    place(page, s);
    if (qualityDisabled(IDC_QUALITY_AUTO, s)) s.autoCorrection = 0;
    CheckRadioButton(page, IDC_QUALITY_AUTO, IDC_QUALITY_USER, s.autoCorrection ? IDC_QUALITY_AUTO : IDC_QUALITY_USER);
    const bool rgbOnly = s.imageType == kTypeDiffusion || s.imageType == kTypeGray;
    if (rgbOnly || s.levelChannel < 0 || s.levelChannel > 3) s.levelChannel = 0;
    s.levelChannelShown = s.curveChannel = s.levelChannel;
    HWND channels = GetDlgItem(page, IDC_QUALITY_CHANNEL);
    SendMessageW(channels, CB_RESETCONTENT, 0, 0);
    for (const Row& r : kChannels) {
        if (rgbOnly && r.value != 0) break;
        addItem(channels, localized(r.text), r.value);
    }
    SendMessageW(channels, CB_SETCURSEL, WPARAM(s.levelChannel), 0);
    showLevels(page, s);
    s.threshold = SHORT(std::clamp<LONG>(s.threshold, kMinThreshold, kMaxThreshold));
    SetFieldNumber(page, IDC_QUALITY_THRESHOLD, s.threshold, 0, true);
    HWND bar = GetDlgItem(page, IDC_QUALITY_THRESHOLD_BAR);
    SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(kMinThreshold, kMaxThreshold));
    SendMessageW(bar, TBM_SETPAGESIZE, 0, 1);
    SendMessageW(bar, TBM_SETTICFREQ, 2, 0);
    SendMessageW(bar, TBM_SETPOS, TRUE, s.threshold);
    for (int id : kQualityControls) {
        HWND control = GetDlgItem(page, id);
        ShowWindow(control, qualityHidden(id, s) ? SW_HIDE : SW_SHOWNA);
        EnableWindow(control, !qualityDisabled(id, s));
    }
    SetLabels(page, kQualityTexts);
    repaintLevels(page);
}

// The value a field commits to and the range it is clamped into.
struct FieldTarget {
    SHORT* value;
    LONG min, max;
};
FieldTarget targetOf(ScanSettings& s, int id) {
    LevelSet& l = s.levels[s.levelChannel];
    switch (id) {
    case IDC_QUALITY_IN_HIGHLIGHT: return {&l.inHighlight, l.inShadow + 1, 255};
    case IDC_QUALITY_IN_SHADOW: return {&l.inShadow, 0, l.inHighlight - 1};
    case IDC_QUALITY_GAMMA: return {&l.gamma, kMinGamma, kMaxGamma};
    case IDC_QUALITY_OUT_SHADOW: return {&l.outShadow, 0, l.outHighlight - 1};
    case IDC_QUALITY_OUT_HIGHLIGHT: return {&l.outHighlight, l.outShadow + 1, 255};
    default: return {&s.threshold, kMinThreshold, kMaxThreshold};
    }
}

void setQualityValue(HWND page, ScanSettings& s, int id, LONG value) {
    const FieldTarget t = targetOf(s, id);
    *t.value = SHORT(std::clamp(value, t.min, t.max));
    SetFieldNumber(page, id, *t.value, id == IDC_QUALITY_GAMMA ? kGammaDecimals : 0, id == IDC_QUALITY_THRESHOLD);
    if (id == IDC_QUALITY_THRESHOLD) SendDlgItemMessageW(page, IDC_QUALITY_THRESHOLD_BAR, TBM_SETPOS, TRUE, s.threshold);
}

// A number field's text taken: empty keeps the value, the gamma reads its leading decimal
// (nothing read is 0), the others a whole number; the value is clamped and shown again.
void commitQualityField(HWND page, ScanSettings& s, int id, bool enter) {
    char text[64] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    const FieldTarget t = targetOf(s, id);
    LONG value = *t.value;
    if (text[0]) value = id == IDC_QUALITY_GAMMA ? ParseFixed(text, kGammaDecimals) : GetFieldSigned(page, id, value);
    setQualityValue(page, s, id, value);
    if (enter) SendDlgItemMessageW(page, id, EM_SETSEL, 0, -1);
    repaintLevels(page);
    if (IsWindowEnabled(GetDlgItem(page, id))) renderPreview(s, false);
}

void thresholdScrolled(HWND page, ScanSettings& s, WORD code) {
    if (code > TB_THUMBTRACK && code != TB_ENDTRACK) return;
    const LONG position = LONG(SendDlgItemMessageW(page, IDC_QUALITY_THRESHOLD_BAR, TBM_GETPOS, 0, 0));
    setQualityValue(page, s, IDC_QUALITY_THRESHOLD, position);
    if (code == TB_ENDTRACK) renderPreview(s, false);
}

// ---- The marker sliders, their markers placed over the histogram's width or height ----

RECT histogramIn(HWND slider) {
    RECT r{};
    GetWindowRect(GetDlgItem(GetParent(slider), IDC_QUALITY_HISTOGRAM), &r);
    MapWindowPoints(nullptr, slider, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LONG inputX(const RECT& h, LONG value) { return h.left + value * (h.right - h.left - 1) / 255; }
LONG outputY(const RECT& h, LONG value) { return h.top + (255 - value) * (h.bottom - h.top - 1) / 255; }
LONG midtoneX(const RECT& h, const LevelSet& l) {
    const LONG shadow = inputX(h, l.inShadow), highlight = inputX(h, l.inHighlight);
    return shadow + (highlight - shadow) * MidtonePosition(l.gamma) / 255;
}

LONG markerPlace(const RECT& h, const LevelSet& l, Marker m) {
    switch (m) {
    case kInHighlight: return inputX(h, l.inHighlight);
    case kMidtone: return midtoneX(h, l);
    case kInShadow: return inputX(h, l.inShadow);
    case kOutHighlight: return outputY(h, l.outHighlight);
    default: return outputY(h, l.outShadow);
    }
}

Marker hitMarker(HWND slider, const ScanSettings& s, POINT at) {
    const RECT h = histogramIn(slider);
    const LevelSet& l = s.levels[s.levelChannel];
    const bool input = GetDlgCtrlID(slider) == IDC_QUALITY_INPUT_MARKERS;
    Marker order[3] = {};
    if (input) {
        const bool left = at.x < (h.left + h.right) / 2;
        order[0] = left ? kInHighlight : kInShadow, order[1] = kMidtone, order[2] = left ? kInShadow : kInHighlight;
    } else {
        const bool lower = at.y > (h.top + h.bottom) / 2;
        order[0] = lower ? kOutHighlight : kOutShadow, order[1] = lower ? kOutShadow : kOutHighlight;
    }
    for (Marker m : order) {
        if (m == kNoMarker) continue;
        if (std::abs((input ? at.x : at.y) - markerPlace(h, l, m)) <= (input ? kInputReach : kOutputReach)) return m;
    }
    return kNoMarker;
}

void dragMarker(HWND slider, HWND page, ScanSettings& s, POINT at) {
    const RECT h = histogramIn(slider);
    const LevelSet& l = s.levels[s.levelChannel];
    const LONG width = std::max<LONG>(1, h.right - h.left - 1), height = std::max<LONG>(1, h.bottom - h.top - 1);
    const LONG across = std::clamp<LONG>((at.x - h.left) * 255 / width, 0, 255);
    const LONG down = 255 - std::clamp<LONG>((at.y - h.top) * 255 / height, 0, 255);
    switch (g_quality.captured) {
    case kInHighlight: setQualityValue(page, s, IDC_QUALITY_IN_HIGHLIGHT, across); break;
    case kInShadow: setQualityValue(page, s, IDC_QUALITY_IN_SHADOW, across); break;
    case kMidtone: {
        const LONG shadow = inputX(h, l.inShadow), highlight = inputX(h, l.inHighlight);
        const LONG position = highlight > shadow ? std::clamp<LONG>((at.x - shadow) * 255 / (highlight - shadow), 0, 255) : 0;
        setQualityValue(page, s, IDC_QUALITY_GAMMA, MidtoneGamma(position));
        break;
    }
    case kOutHighlight: setQualityValue(page, s, IDC_QUALITY_OUT_HIGHLIGHT, down); break;
    case kOutShadow: setQualityValue(page, s, IDC_QUALITY_OUT_SHADOW, down); break;
    default: return;
    }
    InvalidateRect(slider, nullptr, TRUE);
}

LRESULT CALLBACK markerSliderProc(HWND slider, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(slider, GWLP_USERDATA));
    HWND page = GetParent(slider);
    ScanSettings* s = settingsOf(page);
    const POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
    switch (msg) {
    case WM_LBUTTONDOWN:
        if (!s) return 0;
        g_quality.captured = hitMarker(slider, *s, at);
        if (g_quality.captured != kNoMarker) SetCapture(slider);
        return 0;
    case WM_MOUSEMOVE:
        if (s && g_quality.captured != kNoMarker && GetCapture() == slider) dragMarker(slider, page, *s, at);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == slider) ReleaseCapture();
        if (s && g_quality.captured != kNoMarker) {
            g_quality.captured = kNoMarker;
            renderPreview(*s, true);
            repaintLevels(page);
        }
        return 0;
    case WM_LBUTTONDBLCLK: return 0;
    case WM_SETCURSOR: {
        if (!s || LOWORD(lParam) != HTCLIENT) break;
        POINT pointer{};
        GetCursorPos(&pointer);
        ScreenToClient(slider, &pointer);
        const bool over = g_quality.captured != kNoMarker || hitMarker(slider, *s, pointer) != kNoMarker;
        (void)SetCursor(LoadCursorW(Session().instance, MAKEINTRESOURCEW(over ? IDC_CURSOR_MARKER : IDC_CURSOR_DIALOG)));
        return TRUE;
    }
    case WM_KILLFOCUS:
    case WM_CAPTURECHANGED: g_quality.captured = kNoMarker; break;
    default: break;
    }
    return previous ? CallWindowProcW(previous, slider, msg, wParam, lParam) : DefWindowProcW(slider, msg, wParam, lParam);
}

void makeSlider(HWND page, int id) {
    HWND slider = GetDlgItem(page, id);
    const LONG_PTR own = SetWindowLongPtrW(slider, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(markerSliderProc));
    SetWindowLongPtrW(slider, GWLP_USERDATA, own);
}

void unmakeSlider(HWND page, int id) {
    HWND slider = GetDlgItem(page, id);
    if (GetWindowLongPtrW(slider, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(markerSliderProc)) return;
    SetWindowLongPtrW(slider, GWLP_WNDPROC, GetWindowLongPtrW(slider, GWLP_USERDATA));
    SetWindowLongPtrW(slider, GWLP_USERDATA, 0);
}

void drawHistogram(const DRAWITEMSTRUCT& item, ScanSettings& s) {
    (void)CountShownHistograms(s);  // without a preview shown the histograms stay as they are
    const RECT& r = item.rcItem;
    FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
    const LONG width = r.right - r.left, height = std::max<LONG>(1, r.bottom - r.top);
    const int channel = std::clamp<int>(s.levelChannelShown, 0, 3);
    const LONG* bins = s.histograms[channel].bins;
    const LONG most = std::max<LONG>(1, *std::max_element(bins, bins + 256));
    const LONG step = std::max<LONG>(1, most / height), top = std::max<LONG>(1, most / step);
    HBRUSH ink = CreateSolidBrush(kChannelColours[channel]);
    for (int i = 0; i < 256; ++i) {
        const LONG bar = std::min<LONG>(top, bins[i] / step) * height / top;
        const RECT column{r.left + i * width / 256, r.bottom - bar, r.left + (i + 1) * width / 256, r.bottom};
        if (bar > 0 && column.right > column.left) FillRect(item.hDC, &column, ink);
    }
    DeleteObject(ink);
    if (s.autoCorrection || s.imageType == kTypeColour48) return;
    BYTE curve[256];
    LevelCurve(s.levels[channel], curve);
    POINT points[255];
    for (int i = 0; i < 255; ++i)
        points[i] = POINT{r.left + i * (width - 1) / 254, r.bottom - 1 - curve[i] * (height - 1) / 255};
    HGDIOBJ pen = SelectObject(item.hDC, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    Polyline(item.hDC, points, 255);
    DeleteObject(SelectObject(item.hDC, pen));
}

void drawMarkers(const DRAWITEMSTRUCT& item, const ScanSettings& s) {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    const RECT h = histogramIn(item.hwndItem);
    const LevelSet& l = s.levels[std::clamp<int>(s.levelChannelShown, 0, 3)];
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    if (item.CtlID == IDC_QUALITY_INPUT_MARKERS) {
        const LONG top = item.rcItem.top;
        auto up = [&](LONG x, COLORREF fill) {
            const POINT corners[3] = {{x, top}, {x - kMarkerHalfWidth, top + kInputMarkerHeight}, {x + kMarkerHalfWidth, top + kInputMarkerHeight}};
            FillTriangle(item.hDC, corners, fill);
        };
        up(inputX(h, l.inShadow), black);
        up(inputX(h, l.inHighlight), white);
        up(midtoneX(h, l), GetSysColor(COLOR_BTNFACE));
    } else {
        const LONG left = item.rcItem.left;
        auto leftward = [&](LONG y, COLORREF fill) {
            const POINT corners[3] = {{left, y}, {left + kOutputMarkerWidth - 1, y - kMarkerHalfWidth}, {left + kOutputMarkerWidth - 1, y + kMarkerHalfWidth}};
            FillTriangle(item.hDC, corners, fill);
        };
        leftward(outputY(h, l.outShadow), black);
        leftward(outputY(h, l.outHighlight), white);
    }
}

void qualityDefaultsOrReset(HWND page, ScanSettings& s, bool everything) {
    if (everything) {
        s.levelChannel = 0;
        resetToDefaults(page, s);
    } else {
        ScanSettings fresh = s;
        ResetScanSettings(fresh);
        std::copy(std::begin(fresh.levels), std::end(fresh.levels), std::begin(s.levels));
        std::copy(std::begin(fresh.toneCurves), std::end(fresh.toneCurves), std::begin(s.toneCurves));
        renderPreview(s, true);
    }
    refreshQuality(page, s);
}

bool qualityCommand(HWND page, ScanSettings& s, int id, UINT code) {
    if (std::find(std::begin(kQualityFields), std::end(kQualityFields), id) != std::end(kQualityFields)) {
        switch (code) {
        case EN_CHANGE: MarkFieldChanged(GetDlgItem(page, id)); return true;
        case SCN_EDIT_ENTER:
        case SCN_EDIT_LEFT: commitQualityField(page, s, id, code == SCN_EDIT_ENTER); return true;
        case SCN_EDIT_VALIDATE:
            commitQualityField(page, s, id, false);
            answer(page, 1);
            return true;
        default: return false;
        }
    }
    switch (id) {
    case IDC_QUALITY_AUTO:
    case IDC_QUALITY_USER:
        if (IsDlgButtonChecked(page, id) != BST_CHECKED) return false;
        s.autoCorrection = id == IDC_QUALITY_AUTO;
        refreshQuality(page, s);
        renderPreview(s, false);
        return true;
    case IDC_QUALITY_CHANNEL:
        if (code != CBN_SELCHANGE) return false;
        if (const LONG c = selectedData(GetDlgItem(page, id)); c >= 0) s.levelChannel = SHORT(c);
        refreshQuality(page, s);
        return true;
    case IDC_QUALITY_RESET: qualityDefaultsOrReset(page, s, false); return true;
    case IDC_PAGE_DEFAULTS: qualityDefaultsOrReset(page, s, true); return true;
    default: return false;
    }
}

// ---- Image Options ----

int optionsPicture(int id, const ScanSettings& s) {
    switch (id) {
    case IDC_OPTIONS_SHARPNESS_PICTURE: return rowOf(kSharpness, s.sharpness).picture;
    case IDC_OPTIONS_ROTATION_PICTURE: return rowOf(kRotations, s.rotation).picture;
    case IDC_OPTIONS_FLIP_PICTURE:
        if (isBlack(s.imageType)) return IDB_ROTATION_NONE;
        if (s.inversion && s.flipVertical) return IDB_INVERSION_FLIP;
        return s.inversion ? IDB_INVERSION : s.flipVertical ? IDB_FLIP : IDB_ROTATION_NONE;
    case IDC_OPTIONS_NEGATIVE_PICTURE: return s.negative ? IDB_NEGATIVE_ON : IDB_NEGATIVE_OFF;
    default: return 0;
    }
}

void refreshOptions(HWND page, const ScanSettings& s) {
    place(page, s);
    fillRows(GetDlgItem(page, IDC_OPTIONS_SHARPNESS), kSharpness, s.sharpness);
    fillRows(GetDlgItem(page, IDC_OPTIONS_ROTATION), kRotations, s.rotation);
    CheckDlgButton(page, IDC_OPTIONS_INVERSION, s.inversion ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, IDC_OPTIONS_FLIP, s.flipVertical ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, IDC_OPTIONS_NEGATIVE, s.negative ? BST_CHECKED : BST_UNCHECKED);
    for (int id : {IDC_OPTIONS_SHARPNESS_PICTURE, IDC_OPTIONS_ROTATION_PICTURE, IDC_OPTIONS_FLIP_PICTURE, IDC_OPTIONS_NEGATIVE_PICTURE})
        repaint(page, id);
    const bool all = s.imageType != kTypeColour48, colour = all && !isBlack(s.imageType);
    const bool turnable = colour && s.transferMechanism != TWSX_MEMORY;
    for (int id : {IDC_OPTIONS_SHARPNESS, IDC_OPTIONS_SHARPNESS_LABEL, IDC_OPTIONS_SHARPNESS_PICTURE, IDC_OPTIONS_INVERSION})
        EnableWindow(GetDlgItem(page, id), colour);
    for (int id : {IDC_OPTIONS_ROTATION, IDC_OPTIONS_ROTATION_LABEL, IDC_OPTIONS_ROTATION_PICTURE, IDC_OPTIONS_FLIP})
        EnableWindow(GetDlgItem(page, id), turnable);
    EnableWindow(GetDlgItem(page, IDC_OPTIONS_NEGATIVE), all);
    HWND dialog = GetParent(page);
    EnableWindow(GetDlgItem(dialog, IDC_TOOL_ZOOM_IN), s.previewZoom < 800);
    EnableWindow(GetDlgItem(dialog, IDC_TOOL_ZOOM_OUT), s.previewZoom > 100);
    SetLabels(page, kOptionsTexts);
}

bool optionsCommand(HWND page, ScanSettings& s, int id, UINT code) {
    switch (id) {
    case IDC_OPTIONS_SHARPNESS:
    case IDC_OPTIONS_SHARPNESS_PICTURE:
        if (id == IDC_OPTIONS_SHARPNESS_PICTURE) stepList(GetDlgItem(page, IDC_OPTIONS_SHARPNESS));
        else if (code != CBN_SELENDOK) return false;
        if (const LONG v = selectedData(GetDlgItem(page, IDC_OPTIONS_SHARPNESS)); v >= 0) s.sharpness = SHORT(v);
        repaint(page, IDC_OPTIONS_SHARPNESS_PICTURE);
        return true;
    case IDC_OPTIONS_ROTATION:
    case IDC_OPTIONS_ROTATION_PICTURE:
        if (id == IDC_OPTIONS_ROTATION_PICTURE) stepList(GetDlgItem(page, IDC_OPTIONS_ROTATION));
        else if (code != CBN_SELENDOK) return false;
        if (const LONG v = selectedData(GetDlgItem(page, IDC_OPTIONS_ROTATION)); v >= 0) s.rotation = SHORT(v);
        repaint(page, IDC_OPTIONS_ROTATION_PICTURE);
        SendMessageW(GetParent(page), SCM_UPDATE_SIZE, 0, 0);
        return true;
    case IDC_OPTIONS_INVERSION:
        s.inversion = IsDlgButtonChecked(page, id) == BST_CHECKED;
        repaint(page, IDC_OPTIONS_FLIP_PICTURE);
        return true;
    case IDC_OPTIONS_FLIP:
        s.flipVertical = IsDlgButtonChecked(page, id) == BST_CHECKED;
        repaint(page, IDC_OPTIONS_FLIP_PICTURE);
        return true;
    case IDC_OPTIONS_NEGATIVE:
        s.negative = IsDlgButtonChecked(page, id) == BST_CHECKED;
        renderPreview(s, false);
        repaint(page, IDC_OPTIONS_NEGATIVE_PICTURE);
        return true;
    case IDC_PAGE_DEFAULTS:
        resetToDefaults(page, s);
        refreshOptions(page, s);
        return true;
    default: return false;
    }
}

}  // namespace

bool CheckScale(HWND owner, ScanSettings& s, SHORT previousScale) {
    const int64_t scaled = int64_t(s.resolutionX) * s.scalePercent / 100;
    if (s.scalePercent >= kMinScale && s.scalePercent <= kMaxScale && scaled >= kMinResolution && scaled <= kMaxResolution)
        return true;
    ShowWarning(owner, IDS_SCALE_RANGE);
    s.scalePercent = previousScale;
    return false;
}

INT_PTR CALLBACK BasicPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        g_basic = BasicState{};
        for (int id : {IDC_BASIC_RESOLUTION, IDC_BASIC_SCALE})
            (void)MakeValidated(page, EditOf(GetDlgItem(page, id)), id);  // an unvalidated field still commits on its list
        return FALSE;
    }
    ScanSettings* s = settingsOf(page);
    if (!s) return FALSE;
    switch (msg) {
    case WM_SHOWWINDOW:
        if (wParam) refreshBasic(page, *s);
        return FALSE;
    case SCM_REFRESH: refreshBasic(page, *s); return TRUE;
    case SCM_VALIDATE:
        answer(page, ValidateField(GetDlgItem(page, IDC_BASIC_RESOLUTION)) && ValidateField(GetDlgItem(page, IDC_BASIC_SCALE)));
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        drawPicture(*item, basicPicture(page, int(item->CtlID), *s));
        return TRUE;
    }
    case WM_SETCURSOR: {
        // The page's lists show the source's pointer, not every list of the process.
        HWND over = reinterpret_cast<HWND>(wParam);
        if (!isClass(over, WTEXT("ComboBox"))) over = GetParent(over);
        return over && GetParent(over) == page && isClass(over, WTEXT("ComboBox")) ? showCursor(page, lParam, IDC_CURSOR_BUSY)
                                                                                   : FALSE;
    }
    case WM_COMMAND:
        if (g_basic.busy) return FALSE;
        return basicCommand(page, *s, LOWORD(wParam), HIWORD(wParam));
    case WM_DESTROY:
        for (int id : {IDC_BASIC_RESOLUTION, IDC_BASIC_SCALE}) UnmakeValidated(EditOf(GetDlgItem(page, id)));
        return FALSE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK QualityPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        g_quality = QualityState{};
        for (int id : kQualityFields) {
            (void)MakeValidated(page, GetDlgItem(page, id), id);  // an unvalidated field keeps its value
            SendDlgItemMessageW(page, id, EM_LIMITTEXT, id == IDC_QUALITY_GAMMA ? kGammaLimit : kLevelLimit, 0);
        }
        makeSlider(page, IDC_QUALITY_INPUT_MARKERS);
        makeSlider(page, IDC_QUALITY_OUTPUT_MARKERS);
        return FALSE;
    }
    ScanSettings* s = settingsOf(page);
    if (!s) return FALSE;
    switch (msg) {
    case WM_SHOWWINDOW:
        if (wParam) refreshQuality(page, *s);
        return FALSE;
    case SCM_REFRESH: refreshQuality(page, *s); return TRUE;
    case SCM_VALIDATE: {
        bool valid = true;
        for (int id : kQualityFields) valid = ValidateField(GetDlgItem(page, id)) && valid;
        answer(page, valid);
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->CtlID == IDC_QUALITY_HISTOGRAM)
            drawHistogram(*item, *s);
        else if (item->CtlID == IDC_QUALITY_RAMP)
            drawPicture(*item, IDB_GRAY_RAMP);
        else
            drawMarkers(*item, *s);
        return TRUE;
    }
    case WM_SETCURSOR:
        return reinterpret_cast<HWND>(wParam) == GetDlgItem(page, IDC_QUALITY_THRESHOLD_BAR)
                   ? showCursor(page, lParam, IDC_CURSOR_MARKER)
                   : FALSE;
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lParam) != GetDlgItem(page, IDC_QUALITY_THRESHOLD_BAR)) return FALSE;
        thresholdScrolled(page, *s, LOWORD(wParam));
        return TRUE;
    case WM_COMMAND: return qualityCommand(page, *s, LOWORD(wParam), HIWORD(wParam));
    case WM_DESTROY:
        for (int id : kQualityFields) UnmakeValidated(GetDlgItem(page, id));
        unmakeSlider(page, IDC_QUALITY_INPUT_MARKERS);
        unmakeSlider(page, IDC_QUALITY_OUTPUT_MARKERS);
        return FALSE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK OptionsPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        return FALSE;
    }
    ScanSettings* s = settingsOf(page);
    if (!s) return FALSE;
    switch (msg) {
    case WM_SHOWWINDOW:
        if (wParam) refreshOptions(page, *s);
        return FALSE;
    case SCM_REFRESH: refreshOptions(page, *s); return TRUE;
    case SCM_VALIDATE: answer(page, 1); return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        drawPicture(*item, optionsPicture(int(item->CtlID), *s));
        return TRUE;
    }
    case WM_COMMAND: return optionsCommand(page, *s, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}

}  // namespace twainsource
