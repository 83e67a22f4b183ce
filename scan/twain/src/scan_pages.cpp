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
#include <iterator>
#include <string>

#include "dialog_helpers.h"
#include "display_helpers.h"
#include "localisation.h"
#include "preview_control.h"
#include "registry_settings.h"
#include "scan_dialog.h"
#include "source_session.h"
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

// Every page's Defaults: the glass again and every setting reset, the dialog and the preview told.
void resetToDefaults(HWND page, ScanSettings& s) {
    SwitchScanSource(s, 0);
    ResetScanSettings(s);
    SendMessageW(GetParent(page), SCM_REFRESH, 0, 0);
    renderPreview(s, true);
}

// ---- Basic Scanning ----

struct BasicState {
    bool busy = false;
    LONG droppedX = 0, droppedY = 0;  // the resolution when its list was opened
    bool resolutionCancelled = false;
    SHORT droppedScale = 0;
    LONG droppedCustom = 0;
    bool scaleCancelled = false;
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
        // The user resolutions' own dialog is not offered here: the resolution stays.
        refreshBasic(page, s);
        return;
    }
    s.resolutionX = s.resolutionY = data;
    s.resolutionIsUserSet = !isBlack(s.imageType) && s.imageType != kTypeColour48 && item < kUserRows;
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
    if (data <= 0) {
        // The custom size's own dialog is not offered here: nothing changes.
        refreshBasic(page, s);
        return;
    }
    const SHORT previous = g_basic.droppedScale ? g_basic.droppedScale : s.scalePercent;
    s.scalePercent = SHORT(data);
    s.scaleIsCustom = 0;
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

bool basicCommand(HWND page, ScanSettings& s, int id, UINT code) {
    switch (id) {
    case IDC_BASIC_RESOLUTION:
        switch (code) {
        case CBN_EDITCHANGE: MarkFieldChanged(GetDlgItem(page, id)); return true;
        case SCN_EDIT_ENTER:
        case SCN_EDIT_LEFT: (void)commitResolution(page, s); return true;
        case SCN_EDIT_VALIDATE: answer(page, commitResolution(page, s)); return true;
        case SCN_EDIT_PAINTED:
            if (GetWindowTextLengthW(GetDlgItem(page, id)) == 0) setText(GetDlgItem(page, id), std::to_string(s.resolutionX));
            return true;
        case CBN_DROPDOWN:
            g_basic.droppedX = s.resolutionX;
            g_basic.droppedY = s.resolutionY;
            g_basic.resolutionCancelled = false;
            return true;
        case CBN_SELENDCANCEL: g_basic.resolutionCancelled = true; return true;
        case CBN_CLOSEUP:
            if (g_basic.resolutionCancelled) {
                s.resolutionX = g_basic.droppedX;
                s.resolutionY = g_basic.droppedY;
                g_basic.resolutionCancelled = false;
                refreshBasic(page, s);
            } else {
                (void)ValidateField(GetDlgItem(page, id));  // what was typed before the list opened
            }
            return true;
        case CBN_SELENDOK: chooseResolution(page, s); return true;
        default: return false;
        }
    case IDC_BASIC_SCALE:
        switch (code) {
        case CBN_EDITCHANGE: MarkFieldChanged(GetDlgItem(page, id)); return true;
        case SCN_EDIT_ENTER:
        case SCN_EDIT_LEFT: (void)commitScale(page, s); return true;
        case SCN_EDIT_VALIDATE: answer(page, commitScale(page, s)); return true;
        case SCN_EDIT_PAINTED:
            if (GetWindowTextLengthW(GetDlgItem(page, id)) == 0) setText(GetDlgItem(page, id), std::to_string(s.scalePercent));
            return true;
        case CBN_DROPDOWN:
            g_basic.droppedScale = s.scalePercent;
            g_basic.droppedCustom = s.scaleIsCustom;
            g_basic.scaleCancelled = false;
            return true;
        case CBN_SELENDCANCEL: g_basic.scaleCancelled = true; return true;
        case CBN_CLOSEUP:
            if (g_basic.scaleCancelled) {
                s.scalePercent = g_basic.droppedScale;
                s.scaleIsCustom = g_basic.droppedCustom;
                g_basic.scaleCancelled = false;
                refreshBasic(page, s);
            } else {
                (void)ValidateField(GetDlgItem(page, id));
            }
            g_basic.droppedScale = 0;
            return true;
        case CBN_SELENDOK: chooseScale(page, s); return true;
        default: return false;
        }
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
    case WM_COMMAND:
        if (g_basic.busy) return FALSE;
        return basicCommand(page, *s, LOWORD(wParam), HIWORD(wParam));
    case WM_DESTROY:
        for (int id : {IDC_BASIC_RESOLUTION, IDC_BASIC_SCALE}) UnmakeValidated(EditOf(GetDlgItem(page, id)));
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
