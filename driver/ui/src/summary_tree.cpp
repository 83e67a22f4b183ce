// The summary tree: a static outline of rows, some of whose sub tables the settings choose as the
// tree is filled. A row whose text cannot be made is left out, and a group left empty goes too.
#include "summary_tree.h"

#include <winreg.h>
#include <winuser.h>

#include <cstring>
#include <string>

#include "conflict_messages.h"
#include "ddd_access.h"
#include "ddd_facts.h"
#include "ddd_settings.h"
#include "drvdevmode.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "drvservices.h"
#include "favorites.h"
#include "module_paths.h"
#include "number_list.h"
#include "paper_list.h"
#include "paper_margins.h"
#include "setting_ids.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_input.h"
#include "ui_session.h"
#include "ui_settings.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

using Text = std::basic_string<WCHAR>;

// The sub tables chosen at fill time.
enum SummaryChoice : BYTE {
    kChoiceNone,
    kChoiceBasic,     // heading 5317: I, J or K by the settings class
    kChoiceQuality,   // heading 5104: L or M by the entry-5 kind
    kChoiceInserts,   // group 36874: N, O or P by the capability level
    kChoiceLayout,    // value row 321, by its value
    kChoiceJob,       // value row 334, by its value
};

constexpr INT32 E = kEndOfRows;
#define V(id) SummaryRow{0, id, nullptr, kChoiceNone}
#define H(s, table) SummaryRow{s, 0, table, kChoiceNone}
#define G(id, table) SummaryRow{0, id, table, kChoiceNone}
#define END SummaryRow{E, 0, nullptr, kChoiceNone}

const SummaryRow kN[] = {V(332), V(333), V(388), END};
const SummaryRow kOCover[] = {V(410), V(414), V(412), END};
const SummaryRow kOInsert[] = {V(411), V(447), V(413), END};
const SummaryRow kO[] = {V(404), V(407), V(405), V(408), V(406), V(409), V(1834), H(5136, kOCover), H(5137, kOInsert), END};
const SummaryRow kP[] = {V(404), V(1340), V(407), V(405), V(408), V(406), V(409), V(1834), END};

const SummaryRow kPaperMedia[] = {V(388), V(438), END};
const SummaryRow kManual[] = {V(453), END};
const SummaryRow kCheck[] = {V(1313), V(441), V(389), V(388), END};
const SummaryRow kPaperI[] = {V(8),
                              V(265),
                              G(36898, kPaperMedia),
                              G(36899, kManual),
                              SummaryRow{0, 36874, nullptr, kChoiceInserts},
                              G(36882, kCheck),
                              END};
const SummaryRow kBookletPaper[] = {V(8), V(7), END};
const SummaryRow kCoverPaper[] = {V(327), V(328), END};
const SummaryRow kBooklet[] = {H(5147, kBookletPaper), H(5148, kCoverPaper), V(437), V(342), V(343), V(445), V(1329),
                               END};
const SummaryRow kI[] = {SummaryRow{0, 334, nullptr, kChoiceJob},
                         H(5319, kPaperI),
                         V(16),
                         V(320),
                         V(18),
                         V(341),
                         V(445),
                         G(36868, kBooklet),
                         V(444),
                         V(331),
                         V(270),
                         V(12),
                         END};
const SummaryRow kFinishingJ[] = {V(320), V(18), V(341), V(445), G(36868, kBooklet), V(448), V(449), V(450), END};
const SummaryRow kJ[] = {SummaryRow{0, 334, nullptr, kChoiceJob},
                         H(5319, kPaperI),
                         V(16),
                         H(9447, kFinishingJ),
                         V(444),
                         V(331),
                         V(270),
                         V(12),
                         END};
const SummaryRow kK[] = {SummaryRow{0, 334, nullptr, kChoiceJob},
                         V(8),
                         G(36899, kManual),
                         V(388),
                         V(16),
                         V(265),
                         V(270),
                         V(438),
                         SummaryRow{0, 36874, nullptr, kChoiceInserts},
                         G(36882, kCheck),
                         END};

const SummaryRow kCyan[] = {V(274), V(282), V(278), END};
const SummaryRow kMagenta[] = {V(275), V(283), V(279), END};
const SummaryRow kYellow[] = {V(276), V(284), V(280), END};
const SummaryRow kBlack[] = {V(277), V(285), V(281), END};
const SummaryRow kL[] = {V(271), V(1314), V(1346), H(5130, kCyan), H(5127, kMagenta), H(5128, kYellow), H(5129, kBlack),
                         END};
const SummaryRow kBalance[] = {V(1314), H(5130, kCyan), H(5127, kMagenta), H(5128, kYellow), H(5129, kBlack), END};
const SummaryRow kScreenC[] = {V(401), V(402), V(403), END};
const SummaryRow kScreenM[] = {V(392), V(393), V(394), END};
const SummaryRow kScreenY[] = {V(395), V(396), V(397), END};
const SummaryRow kScreenK[] = {V(398), V(399), V(400), END};
const SummaryRow kScreens[] = {V(1315), H(5123, kScreenC), H(5124, kScreenM), H(5125, kScreenY), H(5126, kScreenK), END};
const SummaryRow kAdjust[] = {V(286), V(287), V(288), V(1832), V(1833), END};
const SummaryRow kM[] = {V(270),  V(1289), V(271),  V(293), V(390), V(23), V(291), V(1346), H(5117, kBalance),
                         H(5118, kScreens), H(5119, kAdjust), END};

const SummaryRow kLayoutOn[] = {SummaryRow{0, 321, nullptr, kChoiceLayout}, V(437), V(294), V(1330), END};
const SummaryRow kBindingMargins[] = {V(267), V(1283), V(268), V(269), END};
const SummaryRow kPoster[] = {V(382), V(459), V(460), V(461), END};
const SummaryRow kOverlay[] = {V(387), SummaryRow{5133, 0, nullptr, kChoiceNone}, END};
const SummaryRow kBinding[] = {G(267, kBindingMargins), G(36881, kPoster), H(5110, kOverlay), END};
const SummaryRow kPaper[] = {V(7),    V(295),  V(264), V(1337), G(36891, kLayoutOn), V(262), V(1281),
                             V(263),  G(36880, kBinding), END};
const SummaryRow kAdvanced[] = {V(457),  V(1332), V(1324), V(11),   V(1333), V(440),  V(1331), V(1336), V(1344),
                                V(1341), V(1350), V(1854), V(1318), V(1307), V(1310), V(1316), V(454),  V(455),
                                V(1293), V(1294), V(1302), V(330),  V(1319), V(443),  V(345),  V(1325), V(386),
                                V(1342), V(464),  V(1343), V(1861), V(1348), V(1345), V(1862), V(1351), END};
const SummaryRow kFonts[] = {V(292), V(1335), V(384), V(385), END};
const SummaryRow kOutput[] = {V(1334), V(1320), V(458), V(5146), V(5147), V(456), H(5177, kAdvanced), H(5106, kFonts),
                              END};
const SummaryRow kFax[] = {V(1803), V(1860), V(1859), END};
const SummaryRow kRoot[] = {SummaryRow{5317, 0, nullptr, kChoiceBasic}, SummaryRow{5104, 0, nullptr, kChoiceQuality},
                            H(5318, kPaper), H(5120, kOutput), H(9400, kFax), END};

const SummaryRow kLayoutOne[] = {V(296), V(1285), END};
const SummaryRow kLayoutTwo[] = {V(322), V(446), V(323), V(1291), V(1292), V(324), V(1328), V(465), END};
const SummaryRow kJobOne[] = {V(5129), V(5130), V(335), V(1831), END};
const SummaryRow kJobTwo[] = {V(5129), V(335), V(1831), END};
const SummaryRow kJobFour[] = {V(451), V(452), V(335), V(1831), END};
const SummaryRow kJobThree[] = {V(435), V(436), V(335), V(1831), END};

#undef V
#undef H
#undef G
#undef END

constexpr WORD kTypeText = 6;
constexpr BYTE kKindSwitch = 1, kKindList = 2, kKindSingle = 3, kKindNumber = 4, kKindText = 6;
constexpr BYTE kKindGiven = 0xFF;  // a value text made by its row
// The paper list's look-up by paper code, for the entry's name.
constexpr WORD kPaperByCode = 1, kPaperName = 3;
constexpr WORD kMarginSettings[4] = {1825, 1826, 1827, 1828};
constexpr int kMarginWords[4] = {3, 2, 0, 1};
constexpr DWORD kCapMaskedTexts = 0x40000000;
constexpr int kJobLanguageKindFour = 4;
constexpr UINT kStrMargins = 5133, kStrBasic = 5317, kStrFax = 9400, kStrNoText = 79, kStrAnyGroup = 80;
constexpr int kStringChars = 256;
constexpr WORD kMostChoices = 1000;
// The lengths shown in the sheet's measurement system.
constexpr WORD kTypeLong = 4;
bool lengthInSystem(WORD id) { return id == 268 || id == 269 || id == 324 || id == 460 || id == 461; }
const WCHAR kSeparator[] = {' ', ':', ' ', 0};
const WCHAR kMark[] = {'*', 0};

bool readShown(const SummaryContext* c, WORD id, UINT64* value, WORD* type = nullptr) {
    WORD kind = 0;
    INT32 size = 0;
    *value = 0;
    if (DrvDmaGetValue(id, c->devmode, c->settings, &kind, &size, value) != 0) return false;
    if (type) *type = kind;
    return true;
}

bool loadString(UINT id, Text* out) {
    WCHAR text[kStringChars] = {};
    if (LoadStringW(ResModule_Get(), id, text, kStringChars) <= 0) return false;
    *out = text;
    return true;
}

// The first line of the setting's feature name; false without one, *hidden for a "!" name.
bool featureName(DddHandle* description, WORD id, Text* name, bool* hidden, BYTE* kind = nullptr,
                 WORD* options = nullptr) {
    BYTE controlKind = 0;
    WORD count = 0;
    const WCHAR* text = nullptr;
    DddValue* record = nullptr;
    int err = 0;
    const bool found = Feature_GetDescriptor(description, id, &controlKind, &count, &text, &record, &err) == 1 && text;
    if (found) {
        *name = text;
        const size_t end = name->find_first_of(WTEXT("\r\n"));
        if (end != Text::npos) name->resize(end);
        *hidden = !name->empty() && name->front() == WCHAR('!');
        if (kind) *kind = controlKind;
        if (options) *options = count;
    }
    Feature_ReleaseDescriptor(record);
    return found;
}

HTREEITEM insert(HWND tree, HTREEITEM parent, const WCHAR* text) {
    TVINSERTSTRUCTW item{};
    item.hParent = parent;
    item.hInsertAfter = TVI_LAST;
    item.item.mask = TVIF_TEXT;
    item.item.pszText = const_cast<LPWSTR>(text);
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, LPARAM(&item)));
}

void expand(HWND tree, HTREEITEM item) { (void)SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(item)); }

UINT64 loadNumber(const void* value, BYTE type) {
    UINT64 v = 0;
    if (!value) return 0;
    switch (type) {
        case 8: v = *static_cast<const BYTE*>(value); break;
        case 2:
        case 3: {
            WORD w = 0;
            std::memcpy(&w, value, sizeof w);
            v = w;
            break;
        }
        default: {
            DWORD d = 0;
            std::memcpy(&d, value, sizeof d);
            v = d;
            break;
        }
    }
    return v;
}

bool sameValue(UINT64 value, WORD type, UINT64 other) {
    if (type == kTypeText) {
        const auto* a = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value));
        const auto* b = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(other));
        if (!a || !b) return a == b;
        return lstrcmpW(a, b) == 0;
    }
    return value == other;
}

// The name of the setting's n-th choice (from 1), cut at its last carriage return, and its value.
bool choiceOf(DddHandle* description, WORD id, WORD n, Text* name, UINT64* value) {
    DddOptionInfo* info = nullptr;
    int err = 0;
    if (Feature_GetChoices(description, id, n, &info, &err) != 1) return false;
    const void* v = nullptr;
    const WCHAR* text = nullptr;
    BYTE type = 0;
    const DddImage* icon = nullptr;
    const bool ok = Feature_ChoicesFields(info, &v, &text, &type, &icon) == 1;
    if (ok) {
        *name = text ? text : WTEXT("");
        const size_t cr = name->rfind(WCHAR('\r'));
        if (cr != Text::npos) name->resize(cr);
        *value = loadNumber(v, type);
    }
    Feature_ReleaseChoices(&info);
    return ok;
}

bool isMarked(const SummaryContext* c, WORD id, UINT64 value, WORD type, bool* marked) {
    UINT64 def = 0;
    BYTE defType = 0;
    int err = 0;
    if (Feature_GetValue(c->description, id, &def, &defType, &err) != 1) return false;
    *marked = !sameValue(value, type, def);
    return true;
}

int formatRow(const SummaryContext* c, const SummaryRow* row, WORD id, UINT64 value, WORD type, const Text* given,
              const Text* suffix, WCHAR** text, bool* changed);

// The current size of a user paper in the sheet's units, as it follows the paper's name.
bool userSizeText(const SummaryContext* c, WORD code, Text* shown) {
    const SettingContext context{c->description, c->devmode, c->settings};
    DWORD units[2] = {};
    (void)SheetState_GetUnitPrefs(Dlg_GetSheetState(CtlEvent_GetDialog(c->event)), units);
    WCHAR size[kDisplayUnits] = {};
    if (!Setting_FormatSize(nullptr, &context, code, size, units)) return false;
    *shown = size;
    return true;
}

// The paper rows: the paper size by its name in the description's paper list when there is one
// (nothing when the list lacks it); without a list, and the paper printed on, a user paper with
// its current size after its name; any other paper as any value.
int paperRow(const SummaryContext* c, const SummaryRow* row, WORD id, UINT64 value, WORD type, WCHAR** text,
             bool* changed) {
    const WORD code = WORD(value);
    Text shown;
    if (id == kFidPaperSize && PaperList_Has(c->description)) {
        const WCHAR* name = nullptr;
        if (PaperList_GetItem(c->description, kPaperByCode, &code, kPaperName, &name) == 1 && name) shown = name;
        return formatRow(c, row, id, value, type, &shown, nullptr, text, changed);
    }
    if (!Setting_IsPaperSizeId(code)) return formatRow(c, row, id, value, type, nullptr, nullptr, text, changed);
    Text size;
    if (!userSizeText(c, code, &size)) return 0;
    return formatRow(c, row, id, value, type, nullptr, &size, text, changed);
}

// A number as the pages show it: in the shown unit, lengths in the sheet's measurement system
// with its decimals, the font size in points.
bool numberText(const SummaryContext* c, WORD id, UINT64 value, WORD type, Text* shown) {
    const LONG stored = Value_ReadLong(&value, type);
    LONG number = stored;
    if (!Unit_ScaleValue(2, id, type, &value, &number)) number = stored;
    int decimals = 0;
    DWORD flags = kNumHasDecimals;
    if (id == kFidFontSize) {
        decimals = 1;
        flags |= kNumNoZeroFraction;
    } else if (lengthInSystem(id)) {
        const SheetState* state = Dlg_GetSheetState(CtlEvent_GetDialog(c->event));
        const int system = state ? int(state->measureSystem) : 0;
        if (!Unit_GetDecimals(id, system, &decimals)) decimals = 0;
        if (system == 1) number = Unit_ClampMarginOffset(stored, id);
    }
    WCHAR* text = nullptr;
    const int isSigned = type == 2 ? 1 : 0;
    if (!(decimals ? Num_FormatFixed(&text, decimals, isSigned, flags, number)
                   : Num_FormatValue(&text, 0, isSigned, kTypeLong, &number)))
        return false;
    *shown = text;
    Mem_Free(text);
    return true;
}

// mark + name + " : " + value, into a new text.
int compose(bool marked, const Text& name, const Text& value, WCHAR** text) {
    Text row = marked ? Text(kMark) : Text();
    row += name;
    row += kSeparator;
    row += value;
    *text = Mem_DupText(row.c_str());
    return *text ? 1 : 0;
}

int formatNumbers(const SummaryContext* c, const SummaryRow* row, WCHAR** text, bool* changed) {
    WORD places[kNumberListPlaces] = {};
    bool marked = false;
    for (int i = 0; i < kNumberListPlaces; ++i) {
        UINT64 v = 0;
        WORD type = 0;
        bool one = false;
        if (!readShown(c, WORD(kFidNumbers + i), &v, &type)) return 0;
        places[i] = WORD(v);
        if (isMarked(c, WORD(kFidNumbers + i), v, type, &one) && one) marked = true;
    }
    Text name;
    bool hidden = false;
    if (!featureName(c->description, kFidNumbers, &name, &hidden)) return 0;
    if (hidden) return 3;
    (void)row;
    WCHAR numbers[kStringChars] = {};
    NumberList_Format(places, numbers, kStringChars);
    if (marked) *changed = true;
    return compose(marked, name, numbers, text);
}

// The user row (1832) and the group row (1833): marked by their switch, named by their setting.
int formatOwnerRow(const SummaryContext* c, WORD id, UINT64 value, WCHAR** text, bool* changed) {
    const WORD markBy = id == kFidFirstFilePath ? kFidFirstFileOn : kFidSecondFileAny;
    const WORD nameBy = id == kFidFirstFilePath ? kFidFirstFileOn : kFidSecondFileOn;
    UINT64 markValue = 0, nameSwitch = 0;
    WORD markType = 0;
    bool marked = false, hidden = false;
    Text name, shown;
    if (!readShown(c, markBy, &markValue, &markType) || !isMarked(c, markBy, markValue, markType, &marked) ||
        !featureName(c->description, nameBy, &name, &hidden))
        return 0;
    if (hidden) return 3;
    const auto* own = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value));
    if (id == kFidFirstFilePath) {
        if (markValue != 0) shown = own ? own : WTEXT("");
        else if (!loadString(kStrNoText, &shown)) return 0;
    } else if (markValue != 0) {
        if (!loadString(kStrAnyGroup, &shown)) return 0;
    } else if (readShown(c, kFidSecondFileOn, &nameSwitch) && nameSwitch != 0) {
        shown = own ? own : WTEXT("");
    } else if (!loadString(kStrNoText, &shown)) {
        return 0;
    }
    if (marked) *changed = true;
    return compose(marked, name, shown, text);
}

int valueText(const SummaryContext* c, const SummaryRow* row, WCHAR** text, bool* changed) {
    const WORD id = row->id;
    UINT64 value = 0;
    WORD type = 0;
    if (!readShown(c, id, &value, &type)) return 0;
    switch (id) {
        case kFidScale: {
            UINT64 on = 0;
            if (readShown(c, kFidScaleOn, &on) && on == 0) {
                BYTE defType = 0;
                int err = 0;
                if (Feature_GetValue(c->description, id, &value, &defType, &err) != 1) return 0;
            }
            break;
        }
        case kFidVersioned: {
            WORD versionClass = 0;
            if (Version_Classify(&versionClass) != 1 || versionClass != 1) return 3;
            break;
        }
        case kFidStampPosition: {
            UINT64 seal = 0;
            if (!readShown(c, kFidStampRepeat, &seal) || seal != 0) return 3;
            break;
        }
        case kFidBoxPasscode:
        case kFidJobPassword: {
            SheetState* state = Dlg_GetSheetState(CtlEvent_GetDialog(c->event));
            Text plain;
            if (state && SheetState_TestCapability(state, kCapMaskedTexts)) {
                UINT64 stored = 0;
                if (!readShown(c, id == kFidBoxPasscode ? kFidScrambledText5 : kFidScrambledText1, &stored)) return 0;
                const auto* scrambled = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(stored));
                WCHAR* decoded = nullptr;
                if (!scrambled || !Text_ScrambleCodec(2, scrambled, &decoded) || !decoded) return 0;
                plain = decoded;
                Mem_Free(decoded);
            } else {
                const auto* own = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value));
                plain = own ? own : WTEXT("");
            }
            bool marked = false, hidden = false;
            Text name;
            if (!isMarked(c, id, value, type, &marked) || !featureName(c->description, id, &name, &hidden)) return 0;
            if (hidden) return 3;
            if (marked) *changed = true;
            return compose(marked, name, Text(plain.size(), WCHAR('*')), text);
        }
        case kFidFirstFilePath:
        case kFidSecondFilePath:
            return formatOwnerRow(c, id, value, text, changed);
        case kFidNumbers:
            return formatNumbers(c, row, text, changed);
        case kFidPaperSize:
        case kFidOutputPaper:
            return paperRow(c, row, id, value, type, text, changed);
        case kFidJobWide: {
            Text name;
            bool hidden = false;
            if (!featureName(c->description, id, &name, &hidden)) return 0;
            if (hidden) return 3;
            *text = Mem_DupText(name.c_str());
            return *text ? 1 : 0;
        }
        default: break;
    }
    return SummaryRow_FormatValue(c, row, id, value, type, text, changed);
}

const SummaryRow* subTableOf(const SummaryContext* c, const SummaryRow* row) {
    UINT64 value = 0;
    switch (row->choice) {
        case kChoiceBasic: {
            SheetState* state = Dlg_GetSheetState(CtlEvent_GetDialog(c->event));
            switch (Settings_ClassifyValue(1, c->devmode, c->settings, state)) {
                case 1: return kI;
                case 2: return kJ;
                case 3: return kK;
                default: return nullptr;
            }
        }
        case kChoiceQuality: return Ui_GetEntry5Kind(c->description) == 2 ? kL : kM;
        case kChoiceInserts: {
            int level = 0;
            (void)SheetState_GetCapabilityLevel(Dlg_GetSheetState(CtlEvent_GetDialog(c->event)), &level);
            return level == 1 ? kO : level == 2 ? kP : kN;
        }
        case kChoiceLayout:
            if (!readShown(c, row->id, &value)) return nullptr;
            return value == 1 ? kLayoutOne : value == 2 ? kLayoutTwo : nullptr;
        case kChoiceJob:
            if (!readShown(c, row->id, &value)) return nullptr;
            switch (value) {
                case 1: return kJobOne;
                case 2: return kJobTwo;
                case 3: return kJobThree;
                case 4: return kJobFour;
                default: return nullptr;
            }
        default: return row->sub;
    }
}

// The margins of one paper of the favourite, or the default margins of the orientation shown.
bool paperMargins(const SummaryContext* c, HKEY key, WORD paper, LONG words[4]) {
    if (key) {
        WCHAR name[16] = {};
        wsprintfW(name, WTEXT("%u"), unsigned(paper));
        DWORD type = 0, bytes = sizeof(PaperMargin);
        PaperMargin stored{};
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&stored), &bytes) == ERROR_SUCCESS &&
            bytes == sizeof stored) {
            std::memcpy(words, stored.v, sizeof stored.v);
            return true;
        }
    }
    UINT64 orientation = 0;
    PaperMargin external{};
    if (!readShown(c, kFidOrientation, &orientation) ||
        PaperMargin_GetDefault(int(orientation), &external) != kMarginOk)
        return false;
    std::memcpy(words, external.v, sizeof external.v);
    return true;
}

// The margins subtree: heading 5133, a row per paper choice and its four margins.
void addMargins(const SummaryContext* c, HTREEITEM parent, bool* changed) {
    Text heading;
    if (!loadString(kStrMargins, &heading)) return;
    HTREEITEM top = insert(c->tree, parent, heading.c_str());
    if (!top) return;
    Text paperName;
    bool hidden = false;
    BYTE kind = 0;
    WORD papers = 0;
    if (!featureName(c->description, kFidPaperSize, &paperName, &hidden, &kind, &papers)) return;
    SheetState* state = Dlg_GetSheetState(CtlEvent_GetDialog(c->event));
    HKEY key = nullptr;
    if (c->favorite >= 0 && state && !Favorite_OpenMarginKey(state->printer, c->description, &key, c->favorite))
        key = nullptr;
    bool anyOpened = false;
    // The descriptor's count when it gives one, else every choice there is.
    const WORD last = papers ? papers : kMostChoices;
    for (WORD n = 1; n <= last; ++n) {
        Text name;
        UINT64 code = 0;
        LONG words[4] = {};
        if (!choiceOf(c->description, kFidPaperSize, n, &name, &code)) break;
        if (!paperMargins(c, key, WORD(code), words)) continue;
        // A user paper's name carries its size.
        Text size;
        if (Setting_IsPaperSizeId(WORD(code))) {
            if (!userSizeText(c, WORD(code), &size)) continue;
            name += size;
        }
        HTREEITEM paper = insert(c->tree, top, name.c_str());
        if (!paper) continue;
        bool paperChanged = false;
        for (int m = 0; m < 4; ++m) {
            const WORD id = kMarginSettings[m];
            const UINT64 value = UINT64(DWORD(words[kMarginWords[m]]));
            bool marked = false, nameHidden = false;
            Text marginName;
            WCHAR* number = nullptr;
            const DWORD raw = DWORD(words[kMarginWords[m]]);
            if (!featureName(c->description, id, &marginName, &nameHidden) || nameHidden ||
                !Num_FormatValue(&number, 0, 1, 1, &raw))
                continue;
            (void)isMarked(c, id, value, 1, &marked);
            WCHAR* row = nullptr;
            if (compose(marked, marginName, number, &row)) (void)insert(c->tree, paper, row);
            Mem_Free(row);
            Mem_Free(number);
            if (marked) paperChanged = true;
        }
        if (paperChanged) {
            expand(c->tree, paper);
            anyOpened = true;
        }
    }
    if (key) RegCloseKey(key);
    if (anyOpened) {
        expand(c->tree, top);
        *changed = true;
    }
}

// 1 the heading's text, 2 the row added itself, 0 left out.
int headingText(const SummaryContext* c, const SummaryRow* row, HTREEITEM parent, Text* text, bool* changed) {
    switch (row->stringId) {
        case kStrMargins: addMargins(c, parent, changed); return 2;
        case kStrBasic:
            if (!subTableOf(c, row)) return 0;
            break;
        case kStrFax:
            if (Ddd_GetJobLanguageKind(c->description) != kJobLanguageKindFour) return 0;
            break;
        default: break;
    }
    return loadString(UINT(row->stringId), text) ? 1 : 0;
}

}  // namespace

const SummaryRow* SummaryTree_Root() { return kRoot; }

int SummaryText_Unwrap(WCHAR* text) {
    if (!text || text[0] == WCHAR('!')) return 0;
    WCHAR* out = text;
    for (const WCHAR* in = text; *in; ++in)
        if (*in != WCHAR('\n')) *out++ = *in;
    *out = 0;
    return 1;
}

int SummaryRow_FormatValue(const SummaryContext* c, const SummaryRow* row, WORD id, UINT64 value, WORD type,
                           WCHAR** text, bool* changed) {
    return formatRow(c, row, id, value, type, nullptr, nullptr, text, changed);
}

namespace {

int formatRow(const SummaryContext* c, const SummaryRow* row, WORD id, UINT64 value, WORD type, const Text* given,
              const Text* suffix, WCHAR** text, bool* changed) {
    *text = nullptr;
    bool marked = false, hidden = false;
    if (!isMarked(c, id, value, type, &marked)) return 0;
    Text name;
    BYTE kind = 0;
    WORD options = 0;
    if (!featureName(c->description, id, &name, &hidden, &kind, &options)) return 0;
    if (hidden) return 3;
    Text own;
    if (row && row->stringId > 0 && loadString(UINT(row->stringId), &own)) name = own;
    if (id == 306 || id == 359 || id == 385) kind = kKindNumber;
    Text shown;
    if (given) kind = kKindGiven;
    switch (kind) {
        case kKindGiven: shown = *given; break;
        case kKindSwitch:
        case kKindList:
            for (WORD n = 1; n <= options; ++n) {
                Text choice;
                UINT64 v = 0;
                if (choiceOf(c->description, id, n, &choice, &v) && v == value) {
                    shown = choice;
                    break;
                }
            }
            break;
        case kKindSingle: {
            UINT64 v = 0;
            if (!choiceOf(c->description, id, 1, &shown, &v)) return 0;
            break;
        }
        case kKindNumber:
            if (!numberText(c, id, value, type, &shown)) return 0;
            break;
        case kKindText: {
            const auto* own2 = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value));
            shown = own2 ? own2 : WTEXT("");
            break;
        }
        default: return 0;
    }
    if (suffix) shown += *suffix;
    if (marked) *changed = true;
    return compose(marked, name, shown, text);
}

}  // namespace

int SummaryTree_AddRows(const SummaryContext* c, const SummaryRow* rows, HTREEITEM parent, bool* changed) {
    bool anyChanged = false;
    for (const SummaryRow* row = rows; row && row->stringId != kEndOfRows; ++row) {
        Text own;
        WCHAR* made = nullptr;
        bool rowChanged = false;
        const SummaryRow* sub = row->sub;
        bool have = false;
        if (!row->id) {
            const int r = headingText(c, row, parent, &own, &rowChanged);
            if (r == 2) {
                anyChanged = anyChanged || rowChanged;
                continue;
            }
            have = r == 1;
            if (have) sub = subTableOf(c, row);
        } else if (row->sub || row->choice == kChoiceInserts) {
            bool hidden = false;
            have = featureName(c->description, row->id, &own, &hidden) && !hidden;
            sub = subTableOf(c, row);
        } else {
            have = valueText(c, row, &made, &rowChanged) == 1 && made;
            if (have) own = made;
            Mem_Free(made);
            sub = row->choice ? subTableOf(c, row) : nullptr;
        }
        if (!have) continue;
        HTREEITEM item = insert(c->tree, parent, own.c_str());
        if (!item) continue;
        if (sub) {
            bool subChanged = false;
            (void)SummaryTree_AddRows(c, sub, item, &subChanged);
            if (subChanged) {
                expand(c->tree, item);
                rowChanged = true;
            }
        }
        anyChanged = anyChanged || rowChanged;
    }
    if (parent != TVI_ROOT) {
        if (!SendMessageW(c->tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(parent)))
            (void)SendMessageW(c->tree, TVM_DELETEITEM, 0, LPARAM(parent));
    } else if (auto first = SendMessageW(c->tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)) {
        (void)SendMessageW(c->tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, first);
    }
    if (changed) *changed = anyChanged;
    return 1;
}

int SummaryTree_Fill(CtlEvent* event, HWND dialog, DddHandle* description, const DrvDevmode* devmode, int favorite,
                     INT32 treeId) {
    SheetState* state = Dlg_GetSheetState(dialog);
    UiSession* session = Dlg_GetUserData(dialog);
    HWND tree = dialog ? GetDlgItem(dialog, treeId) : nullptr;
    if (!state || !session || !tree || !description) return 0;
    auto* shown = static_cast<DrvDevmode*>(Mem_Alloc(sizeof(DrvDevmode)));
    if (!shown) return 0;
    if (devmode) {
        std::memcpy(shown, devmode, sizeof(DrvDevmode));
    } else if (!Favorite_ReadSel(state->printer, description, session->working.devmode,
                                 session->working.printerSettings, favorite, shown, nullptr, nullptr, nullptr, 0)) {
        Mem_Free(shown);
        return 0;
    }
    (void)SendMessageW(tree, TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
    const SummaryContext context{event, tree, description, shown, session->working.printerSettings, favorite};
    bool changed = false;
    (void)SummaryTree_AddRows(&context, kRoot, TVI_ROOT, &changed);
    Mem_Free(shown);
    return 1;
}
