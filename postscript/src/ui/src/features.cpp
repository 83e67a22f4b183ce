// The feature context: one item per setting of the printer, built from the template in tree
// order, each read from and written to the store its keyword's family names, every change
// checked against the coded rules and the core's constraints, followed by its dependent changes,
// then the items re-marked whose last marking read a setting the change wrote.

// The common sheet's records carry UTF-16 texts, as Windows declares them for a Unicode build.
#if defined(_WIN32) && !defined(UNICODE)
#define UNICODE
#define _UNICODE
#endif
#include "ps_features.h"

#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ps_core.h"
#include "ps_devmode.h"
#include "ps_memory.h"
#include "ps_model.h"
#include "ps_option_config.h"
#include "ps_pdvalue.h"
#include "ps_uicntrl.h"

namespace {

constexpr char kPsSource[] = "src\\ui\\features";
constexpr DWORD kListBytes = 2048;
constexpr DWORD kNameChars = 256;
constexpr DWORD kTextBytes = 258;
constexpr DWORD kDefaultIcon = 64072;
constexpr DWORD kResolveConflicts = 2;
constexpr int kMaxCollected = 15;
constexpr int kMaxApplied = 14;
// The job account tool: its switch, and the class and interface it is made with.
constexpr DWORD kFunctionAccountTool = 0x2, kFunctionSlot = 1, kToolSwitchSource = 1;
constexpr CLSID kAccountToolClass = {0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
constexpr IID kAccountToolInterface = {0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};
// The device mode's field bits of the colour management fields.
constexpr DWORD kFieldIcmMethod = 0x00800000, kFieldIcmIntent = 0x01000000;

// String ids of the texts the context shows.
constexpr DWORD kStrConflict = 23143;
constexpr DWORD kStrNoStorage = 23118;
constexpr DWORD kStrAccountTool = 23152;
constexpr DWORD kStrChangedAsFollows = 23301;
constexpr DWORD kStrSpooling = 23154;
constexpr DWORD kStrJobTypeSpooling = 23155;
constexpr DWORD kStrChangedOnOpening = 23156;

}  // namespace

enum RowKind : BYTE { kRowPlaceholder, kRowHeader, kRowNumber, kRowList, kRowText, kRowButton, kRowPicture };

struct TemplateOption {
    const char* keyword;
    DWORD nameId;
    DWORD icon;
};

struct TemplateRow {
    const char* keyword;
    RowKind kind;
    BYTE level;
    DWORD nameId;
    DWORD help;
    bool shown;
    WORD first, count;  // its options in kTemplateOptions
    LONG low, high;     // a number's limits
    DWORD unitId, unitIcon;
    WORD textMax;
    WORD style;
    DWORD label;
    DWORD icon;
    BYTE extension;  // 1 check box, 2 push button
};

struct RuleCondition {
    const char* feature;
    const char* options;  // double-NUL list
    BYTE negate;
    BYTE absent;     // the result when the feature is not the printer's
    BYTE connector;  // 1 and, 2 or, 3 end of an alternative, 4 end of the list
};

struct ConflictRule {
    const char* feature;
    const char* options;
    BYTE negate;
    BYTE any;
    const RuleCondition* conditions;
    int count;
    DWORD message;
};

struct ChangeAction {
    const char* feature;
    const char* option;  // "DEFAULT": the feature's default
};

struct ChangeRule {
    const char* feature;
    const char* options;
    BYTE negate;
    BYTE any;
    const RuleCondition* conditions;
    int count;
    const ChangeAction* actions;
    int actionCount;
    DWORD message;
};

namespace {

#include "feature_template.inc"
#include "feature_rules.inc"

constexpr int kRows = int(sizeof kTemplate / sizeof kTemplate[0]);

// The rules of one feature, in table order (the first rule that holds gives the message), found
// by the feature's keyword: a change looks only at its own feature's rules.
template <class Rule, size_t N>
const std::vector<const Rule*>& rulesOf(const Rule (&table)[N], const char* feature) {
    static const auto index = [&table] {
        std::unordered_map<std::string_view, std::vector<const Rule*>> m;
        for (const Rule& r : table) m[r.feature].push_back(&r);
        return m;
    }();
    static const std::vector<const Rule*> none;
    if (!feature) return none;
    const auto at = index.find(feature);
    return at == index.end() ? none : at->second;
}

bool inList(const char* list, const char* text) {
    for (const char* p = list; p && *p; p += std::strlen(p) + 1)
        if (std::strcmp(p, text) == 0) return true;
    return false;
}

bool triggerMatches(const char* options, BYTE negate, BYTE any, const char* option) {
    if (any) return true;
    return inList(options, option) != (negate != 0);
}

bool isPpdKeyword(const char* k) { return k && *k && !std::strchr("!#$%", *k); }

bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

char* copyText(const char* text) {
    void* p = nullptr;
    const DWORD n = DWORD(std::strlen(text) + 1);
    if (!MemAlloc(nullptr, &p, n)) return nullptr;
    std::memcpy(p, text, n);
    return static_cast<char*>(p);
}

const TemplateRow* rowOf(const char* keyword) {
    for (const TemplateRow& r : kTemplate)
        if (*r.keyword && same(r.keyword, keyword)) return &r;
    return nullptr;
}

// Merged features and their core features.
const char* coreOfMerged(const char* k) {
    if (same(k, "$UIStaple")) return "TZStaple";
    if (same(k, "$UIPunch")) return "TZPunch";
    if (same(k, "$FitToPage")) return "PageSize";
    return nullptr;
}
const char* mergedOfCore(const char* k) {
    if (same(k, "TZStaple")) return "$UIStaple";
    if (same(k, "TZPunch")) return "$UIPunch";
    return nullptr;
}

struct Position {
    int condition;
    const char* orientation;
    const char* core;
    const char* merged;
};
const Position kStaplePositions[] = {
    {1, "Portrait", "UpperLeftSinglePort", "MixStapleSingle"}, {1, "Portrait", "TopDoublePort", "MixStapleDouble"},
    {1, "Landscape", "UpperLeftSingleLand", "MixStapleSingle"}, {1, "Landscape", "LeftDoubleLand", "MixStapleDouble"},
    {2, "Portrait", "UpperLeftSinglePort", "MixStapleSingle"}, {2, "Portrait", "LeftDoublePort", "MixStapleDouble"},
    {2, "Landscape", "UpperLeftSingleLand", "MixStapleSingle"}, {2, "Landscape", "TopDoubleLand", "MixStapleDouble"},
};
const Position kPunchPositions[] = {
    {1, "Portrait", "TopPort", "MixPunch"}, {1, "Landscape", "LeftLand", "MixPunch"},
    {2, "Portrait", "LeftPort", "MixPunch"}, {2, "Landscape", "TopLand", "MixPunch"},
};
const char* const kLargeSizes[] = {"A3", "B4", "Tabloid", "TZ8-KAI", "TZ8-KAI-GCO"};

// The plug-in's keywords beyond the core's features, in order, with what they need.
enum Gate : BYTE {
    kAlways,
    kCap,        // the capability bits
    kNever,      // the document monitor is never present
    kHas,        // a feature already in the list
    kHasEither,  // either of two
    kColor,
};
struct Additional {
    const char* keyword;
    Gate gate;
    DWORD caps;
    const char* has;
    const char* orHas;
};
const Additional kAdditional[] = {
    {"#Copies", kAlways, 0, nullptr, nullptr},
    {"#TTOption", kAlways, 0, nullptr, nullptr},
    {"#Scale", kAlways, 0, nullptr, nullptr},
    {"$BannerSheet", kCap, 0x8000, nullptr, nullptr},
    {"$MailNotify", kCap, 0x4000, nullptr, nullptr},
    {"$MailAddress", kCap, 0x4000, nullptr, nullptr},
    {"$UseDocumentMonitor", kNever, 0, nullptr, nullptr},
    {"$JobType", kCap, 0xE0, nullptr, nullptr},
    {"$StoredJobUserId", kCap, 0xE0, nullptr, nullptr},
    {"$StoredJobPassword", kCap, 0xE0, nullptr, nullptr},
    {"$SpecifyDocName", kCap, 0xE0, nullptr, nullptr},
    {"$DocumentName", kCap, 0xE0, nullptr, nullptr},
    {"$StartPrintTime", kCap, 0x80, nullptr, nullptr},
    {"$DisableFrameNup", kAlways, 0, nullptr, nullptr},
    {"$ImageRotation", kAlways, 0, nullptr, nullptr},
    {"$BindMarginLocation", kAlways, 0, nullptr, nullptr},
    {"$BindMarginFrontWidth", kAlways, 0, nullptr, nullptr},
    {"$BindMarginBackWidth", kAlways, 0, nullptr, nullptr},
    {"$SaddleMargin", kHas, 0, "TZSignature", nullptr},
    {"$SaddleMarginWidth", kHas, 0, "TZSignature", nullptr},
    {"$MixSizedStapleDocument", kHas, 0, "TZStaple", nullptr},
    {"$MixSizedPunchDocument", kHas, 0, "TZPunch", nullptr},
    {"$FeatureNone", kAlways, 0, nullptr, nullptr},
    {"$MixSizedOrientation", kAlways, 0, nullptr, nullptr},
    {"$UIStaple", kHas, 0, "TZStaple", nullptr},
    {"$UIPunch", kHas, 0, "TZPunch", nullptr},
    {"!MixSizeButton", kHasEither, 0, "$MixSizedStapleDocument", "$MixSizedPunchDocument"},
    {"!DeviceBitmap", kAlways, 0, nullptr, nullptr},
    {"!WebPageLinkIcon", kAlways, 0, nullptr, nullptr},
    {"!EwsButton", kCap, 0x2000, nullptr, nullptr},
    {"!LayoutPreviewBitmap", kAlways, 0, nullptr, nullptr},
    {"!MarginButton", kAlways, 0, nullptr, nullptr},
    {"!DefaultButton", kAlways, 0, nullptr, nullptr},
    {"!PageSizeButton", kAlways, 0, nullptr, nullptr},
    {"!JobTypeButton", kCap, 0xE0, nullptr, nullptr},
    {"!JobTypeBitmap", kAlways, 0, nullptr, nullptr},
    {"!DuplexBitmap", kHas, 0, "Duplex", nullptr},
    {"!StapleBitmap", kHas, 0, "TZStaple", nullptr},
    {"!PunchBitmap", kHas, 0, "TZPunch", nullptr},
    {"!FoldBitmap", kHas, 0, "TZFold", nullptr},
    {"!HelpButton", kAlways, 0, nullptr, nullptr},
    {"!VersionButton", kAlways, 0, nullptr, nullptr},
    {"!ColorModeBitmap", kHas, 0, "TZColorMode", nullptr},
    {"!OutputModeBitmap", kAlways, 0, nullptr, nullptr},
    {"$ColorDensity_BlackLow", kColor, 0, nullptr, nullptr},
    {"$ColorDensity_BlackMiddle", kColor, 0, nullptr, nullptr},
    {"$ColorDensity_BlackHigh", kColor, 0, nullptr, nullptr},
    {"$ColorDensity_CyanLow", kColor, 0, nullptr, nullptr},
    {"$ColorDensity_CyanMiddle", kColor, 0, nullptr, nullptr},
    {"$ColorDensity_CyanHigh", kColor, 0, nullptr, nullptr},
    {"$ColorDensity_MagentaLow", kColor, 0, nullptr, nullptr},
    {"$ColorDensity_MagentaMiddle", kColor, 0, nullptr, nullptr},
    {"$ColorDensity_MagentaHigh", kColor, 0, nullptr, nullptr},
    {"$ColorDensity_YellowLow", kColor, 0, nullptr, nullptr},
    {"$ColorDensity_YellowMiddle", kColor, 0, nullptr, nullptr},
    {"$ColorDensity_YellowHigh", kColor, 0, nullptr, nullptr},
    {"!ImageBalance", kColor, 0, nullptr, nullptr},
    {"!ColorBalance", kColor, 0, nullptr, nullptr},
    {"!RgbDetailsBitmap", kColor, 0, nullptr, nullptr},
    {"!CmykColorBitmap", kColor, 0, nullptr, nullptr},
    {"!ColorIndicator", kColor, 0, nullptr, nullptr},
    {"$GraphicsMode", kColor, 0, nullptr, nullptr},
    {"$ColorBalanceAdjustment", kColor, 0, nullptr, nullptr},
    {"$ColorBalanceTarget", kColor, 0, nullptr, nullptr},
    {"!MSILeadingEdgeBitmap", kAlways, 0, nullptr, nullptr},
    {"!BiDiLinkBitmap", kCap, 0x1000000, nullptr, nullptr},
    {"!BiDiButton", kCap, 0x1000000, nullptr, nullptr},
    {"!BrightnessBitmap", kAlways, 0, nullptr, nullptr},
    {"$FitToPage", kAlways, 0, nullptr, nullptr},
    {"$HighSpeedPrint", kAlways, 0, nullptr, nullptr},
    {"!WebPageLinkIconGraph", kAlways, 0, nullptr, nullptr},
    {"!WebPageLinkIconLayout", kAlways, 0, nullptr, nullptr},
    {"!HelpButtonPapOut", kAlways, 0, nullptr, nullptr},
    {"!HelpButtonGraph", kAlways, 0, nullptr, nullptr},
    {"!HelpButtonLayout", kAlways, 0, nullptr, nullptr},
};

// The row after a header's subtree: its children are the rows one level down, each child
// header with its own subtree.
int subtreeEnd(int header) {
    const int child = kTemplate[header].level + 1;
    int j = header + 1;
    while (j < kRows && kTemplate[j].level == child) j = kTemplate[j].kind == kRowHeader ? subtreeEnd(j) : j + 1;
    return j;
}

bool hasPresent(int header, const StringList& features) {
    const int child = kTemplate[header].level + 1;
    int j = header + 1;
    while (j < kRows && kTemplate[j].level == child) {
        if (kTemplate[j].kind == kRowHeader) {
            if (hasPresent(j, features)) return true;
            j = subtreeEnd(j);
            continue;
        }
        if (features.Contains(kTemplate[j].keyword)) return true;
        ++j;
    }
    return false;
}

// The public device mode's fields behind "#" keywords.
LONG fieldToSelection(const DEVMODEW* dm, const char* k) {
    if (!dm) return 0;
    if (same(k, "#Color")) return dm->dmColor == 2 ? 1 : 0;
    if (same(k, "#TTOption")) return dm->dmTTOption == 2 ? 1 : 0;
    if (same(k, "#ICMMethod")) return dm->dmICMMethod >= 1 && dm->dmICMMethod <= 4 ? LONG(dm->dmICMMethod) - 1 : 0;
    if (same(k, "#ICMIntent")) return dm->dmICMIntent >= 1 && dm->dmICMIntent <= 4 ? LONG(dm->dmICMIntent) - 1 : 0;
    if (same(k, "#Copies")) return dm->dmCopies;
    if (same(k, "#Scale")) return dm->dmScale;
    return 0;
}

void selectionToField(DEVMODEW* dm, const char* k, LONG sel) {
    if (!dm) return;
    if (same(k, "#Color")) {
        dm->dmColor = short(sel == 1 ? 2 : 1);
        dm->dmFields |= DM_COLOR;
    } else if (same(k, "#TTOption")) {
        dm->dmTTOption = short(sel == 1 ? 2 : 3);
        dm->dmFields |= DM_TTOPTION;
    } else if (same(k, "#ICMMethod")) {
        dm->dmICMMethod = DWORD(sel + 1);
        dm->dmFields |= kFieldIcmMethod;
    } else if (same(k, "#ICMIntent")) {
        dm->dmICMIntent = DWORD(sel + 1);
        dm->dmFields |= kFieldIcmIntent;
    } else if (same(k, "#Copies")) {
        dm->dmCopies = short(sel);
        dm->dmFields |= DM_COPIES;
    } else if (same(k, "#Scale")) {
        dm->dmScale = short(sel);
        dm->dmFields |= DM_SCALE;
    }
}

// The built-in defaults of the public fields, the core's own features and the paper source.
struct BuiltInDefault {
    const char* keyword;
    const char* option;
    LONG number;
};
const BuiltInDefault kBuiltInDefaults[] = {
    {"#Color", "Color", 0},          {"#Copies", nullptr, 1},          {"#TTOption", "SubDev", 0},
    {"#Scale", nullptr, 100},        {"#ICMMethod", "None", 0},        {"#ICMIntent", "Contrast", 0},
    {"%MetafileSpooling", "True", 0}, {"%Mirroring", "False", 0},      {"%Negative", "False", 0},
    {"%Orientation", "Portrait", 0}, {"%OutputFormat", "Speed", 0},    {"%OutputPSLevel", nullptr, 3},
    {"%PageOrder", "FrontToBack", 0}, {"%PagePerSheet", "1", 0},       {"%PSErrorHandler", "True", 0},
    {"%TTDownloadFormat", "Automatic", 0}, {"InputSlot", "*UseFormTrayTable", 0},
};

const BuiltInDefault* builtInDefault(const char* k) {
    for (const BuiltInDefault& d : kBuiltInDefaults)
        if (same(d.keyword, k)) return &d;
    return nullptr;
}

bool isNumberKeyword(const char* k) {
    return std::strncmp(k, "$ColorDensity_", 14) == 0 || same(k, "$StartPrintTime") || same(k, "$BindMarginFrontWidth") ||
           same(k, "$BindMarginBackWidth") || same(k, "$SaddleMarginWidth") || same(k, "$FitToPage");
}

bool perPrinterText(const char* k) {
    return same(k, "$MailAddress") || same(k, "$StoredJobUserId") || same(k, "$StoredJobPassword");
}

const WCHAR* perPrinterName(const char* k) {
    if (same(k, "$MailAddress")) return WTEXT("OEMMailAddress");
    if (same(k, "$StoredJobUserId")) return WTEXT("OEMSecurePrintUserName");
    if (same(k, "$StoredJobPassword")) return WTEXT("OEMSecurePrintPIN");
    return nullptr;
}

void appendWide(WCHAR* out, DWORD chars, const WCHAR* text) {
    DWORD n = 0;
    while (n < chars && out[n]) ++n;
    for (; text && *text && n + 1 < chars; ++text) out[n++] = *text;
    if (n < chars) out[n] = 0;
}

void appendAnsi(WCHAR* out, DWORD chars, const char* text) {
    DWORD n = 0;
    while (n < chars && out[n]) ++n;
    for (; text && *text && n + 1 < chars; ++text) out[n++] = WCHAR(static_cast<unsigned char>(*text));
    if (n < chars) out[n] = 0;
}

// printf with %s arguments only, the texts being wide.
void formatWide(WCHAR* out, DWORD chars, const WCHAR* format, const WCHAR* const* args, int count) {
    DWORD n = 0;
    int next = 0;
    for (const WCHAR* p = format; p && *p && n + 1 < chars; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            for (const WCHAR* a = next < count ? args[next] : WTEXT(""); a && *a && n + 1 < chars; ++a) out[n++] = *a;
            ++next;
            ++p;
            continue;
        }
        out[n++] = *p;
    }
    out[n] = 0;
}

}  // namespace

// The context's keywords by name: the items once built, and the printer's features.
struct FeatureContext::Lookup {
    std::unordered_map<std::string_view, int> items;
    std::unordered_set<std::string_view> features;
    bool itemsIndexed = false;
    // What each item's last marking read: the items whose settings it read, whether it asked the
    // core (whose constraints between its own features the context cannot see, so any change of
    // a core option re-marks it), whether it read a value kept outside the items (printer data,
    // presets, the installed options: read again at every change).
    struct Reads {
        std::vector<int> items;
        bool core = false;
        bool outside = false;
    };
    std::vector<Reads> reads;
    int recording = -1;
    std::vector<BYTE> changed;  // items changed since their readers were last marked
    bool coreChanged = false;
    bool marked = false;
};

FeatureContext::FeatureContext(IPrintCoreUI2* core, POEMUIOBJ object, HANDLE printer)
    : core_(core), object_(object), printer_(printer) {
    resources_ = GetModelModule();
    values_ = PsNew<PrinterDataValue>(printer);
    presets_ = PsNew<OptionConfigFile>(printer);
    makeFeatureList();
    lookup_ = PsNew<Lookup>();
    if (lookup_)
        for (int f = 0; f < features_.Count(); ++f) lookup_->features.insert(features_.GetAt(f));
    // The count is what the walk of buildItems makes, so the array holds no item left empty.
    WORD count = 0;
    bool pending = false;
    for (int r = 0; r < kRows;) {
        const TemplateRow& row = kTemplate[r];
        if (row.kind == kRowHeader) {
            if (pending) {
                for (const char* k = features_.GetAt(0); k; k = nullptr) (void)k;
                for (int f = 0; f < features_.Count(); ++f)
                    if (isPpdKeyword(features_.GetAt(f)) && !rowOf(features_.GetAt(f))) ++count;
                pending = false;
            }
            if (hasPresent(r, features_)) {
                ++count;
                pending = row.nameId == 21000;
                ++r;
            } else {
                r = subtreeEnd(r);
            }
            continue;
        }
        if (*row.keyword && hasFeature(row.keyword)) ++count;
        ++r;
    }
    itemCount_ = count;
}

void FeatureContext::makeFeatureList() {
    features_.Clear();
    char list[kListBytes] = {};
    DWORD needed = 0;
    if (!core_ || FAILED(core_->EnumFeatures(object_, 0, list, sizeof list, &needed))) {
        // Without the core's features the sheet shows only the core's own pages.
        PS_LOG(kPsLogError, "EnumFeatures Failed.");
        return;
    }
    for (const char* f = list; *f && f < list + sizeof list; f += std::strlen(f) + 1) {
        if (*f == '%') {
            if (rowOf(f)) features_.Add(f);
            continue;
        }
        if (*f == '$' || *f == '#' || *f == '!') {
            features_.Add(f);
            continue;
        }
        char group[19] = {};
        DWORD type = 0, size = 0;
        if (FAILED(core_->GetFeatureAttribute(object_, 0, f, "OpenGroupType", &type, reinterpret_cast<PBYTE>(group),
                                              sizeof group, &size)))
            continue;
        group[sizeof group - 1] = 0;
        if (same(group, "InstallableOptions") || same(f, "Resolution") || same(f, "PageRegion") || same(f, "LeadingEdge") ||
            same(f, "Color"))
            continue;
        features_.Add(f);
    }
    if (isColorDevice()) {
        features_.Add("#Color");
        features_.Add("#ICMMethod");
        features_.Add("#ICMIntent");
    }
    const BOOL color = isColorDevice();
    for (const Additional& a : kAdditional) {
        bool present = false;
        switch (a.gate) {
        case kAlways:
            present = true;
            break;
        case kCap:
            present = values_ && values_->HasCapability(a.caps);
            break;
        case kNever:
            break;
        case kHas:
            present = hasFeature(a.has);
            break;
        case kHasEither:
            present = hasFeature(a.has) || hasFeature(a.orHas);
            break;
        case kColor:
            present = color;
            break;
        }
        if (present && !hasFeature(a.keyword)) features_.Add(a.keyword);
    }
}

FeatureContext::~FeatureContext() {
    for (WORD i = 0; items_ && i < built_; ++i) {
        OPTITEM& it = items_[i];
        auto* data = reinterpret_cast<FeatureItemData*>(it.UserData);
        if (it.pOptType) {
            const bool text = it.pOptType->Type == TVOT_EDITBOX;
            for (WORD p = 0; p < it.pOptType->Count; ++p) MemFree(it.pOptType->pOptParam[p].pData);
            MemFree(it.pOptType->pOptParam);
            MemFree(it.pOptType);
            if (text) {
                MemFree(it.pSel);
                if (saved_) MemFree(saved_[i].pSel);
            }
        }
        if (it.Flags & OPTIF_EXT_IS_EXTPUSH) {
            if (it.pExtPush) MemFree(it.pExtPush->pTitle);
            MemFree(it.pExtPush);
        } else if (it.pExtChkBox) {
            MemFree(it.pExtChkBox->pTitle);
            MemFree(it.pExtChkBox);
        }
        MemFree(it.pName);
        if (data) MemFree(data->keyword);
        MemFree(data);
        if (infos_) MemFree(infos_[i].keyword);
    }
    MemFree(items_);
    MemFree(saved_);
    if (infos_) {
        for (WORD i = 0; i < itemCount_; ++i) infos_[i].options.~StringList();
        MemFree(infos_);
    }
    MemFree(nickName_);
    PsDelete(dm_);
    PsDelete(presets_);
    PsDelete(values_);
    PsDelete(values2_);
    PsDelete(lookup_);
}

const WCHAR* FeatureContext::getNickName() {
    if (nickName_ || !core_) return nickName_;
    DWORD type = 0, needed = 0;
    (void)core_->GetGlobalAttribute(object_, 0, "NickName", &type, nullptr, 0, &needed);
    if (!needed) return nullptr;
    void* p = nullptr;
    if (!MemAllocZero(&p, (needed + 1) * 2)) return nullptr;
    if (FAILED(core_->GetGlobalAttribute(object_, 0, "NickName", &type, static_cast<PBYTE>(p), (needed + 1) * 2, &needed))) {
        MemFree(p);
        return nullptr;
    }
    nickName_ = static_cast<WCHAR*>(p);
    return nickName_;
}

BOOL FeatureContext::isColorDevice() {
    if (!core_) return FALSE;
    BOOL value = FALSE;
    DWORD type = 0, needed = 0;
    return SUCCEEDED(core_->GetGlobalAttribute(object_, 0, "ColorDevice", &type, reinterpret_cast<PBYTE>(&value),
                                               sizeof value, &needed)) &&
           type == 1 && value;
}

WCHAR* FeatureContext::loadName(DWORD id) {
    void* p = nullptr;
    if (!MemAllocZero(&p, (kNameChars + 1) * sizeof(WCHAR))) return nullptr;
    if (resources_ && id) (void)LoadStringW(resources_, id, static_cast<WCHAR*>(p), int(kNameChars));
    return static_cast<WCHAR*>(p);
}

WCHAR* FeatureContext::coreName(const char* feature, const char* option) {
    DWORD type = 0, needed = 0;
    if (option)
        (void)core_->GetOptionAttribute(object_, 0, feature, option, "DisplayName", &type, nullptr, 0, &needed);
    else
        (void)core_->GetFeatureAttribute(object_, 0, feature, "DisplayName", &type, nullptr, 0, &needed);
    void* p = nullptr;
    const DWORD bytes = needed * 2 + sizeof(WCHAR);
    if (!MemAllocZero(&p, bytes)) return nullptr;
    HRESULT hr = needed ? (option ? core_->GetOptionAttribute(object_, 0, feature, option, "DisplayName", &type,
                                                               static_cast<PBYTE>(p), bytes - sizeof(WCHAR), &needed)
                                  : core_->GetFeatureAttribute(object_, 0, feature, "DisplayName", &type,
                                                               static_cast<PBYTE>(p), bytes - sizeof(WCHAR), &needed))
                        : E_FAIL;
    if (FAILED(hr)) {
        // Without a name from the core the keyword itself names the setting.
        auto* w = static_cast<WCHAR*>(p);
        const char* k = option ? option : feature;
        for (DWORD i = 0; k[i] && i + 1 < bytes / 2; ++i) w[i] = WCHAR(static_cast<unsigned char>(k[i]));
    }
    return static_cast<WCHAR*>(p);
}

BOOL FeatureContext::buildCoreOptions(int i, const char* coreFeature, BOOL ownFirst, const TemplateRow* row) {
    char list[kListBytes] = {};
    DWORD needed = 0;
    if (FAILED(core_->EnumOptions(object_, 0, coreFeature, list, sizeof list, &needed)) || !list[0]) {
        PS_LOG(kPsLogError, "EnumOptions Failed.");
        return FALSE;
    }
    int coreCount = 0;
    for (const char* o = list; *o; o += std::strlen(o) + 1) ++coreCount;
    const int own = row ? row->count : 0;
    const int total = coreCount + own;
    OPTITEM& it = items_[i];
    void* t = nullptr;
    void* params = nullptr;
    if (!MemAllocZero(&t, sizeof(OPTTYPE)) || !MemAllocZero(&params, DWORD(total * sizeof(OPTPARAM)))) {
        MemFree(t);
        return FALSE;
    }
    auto* type = static_cast<OPTTYPE*>(t);
    auto* p = static_cast<OPTPARAM*>(params);
    type->cbSize = sizeof(OPTTYPE);
    type->Type = TVOT_LISTBOX;
    type->pOptParam = p;
    int n = 0;
    const bool merged = row != nullptr;
    auto addOwn = [&] {
        for (int k = 0; k < own; ++k) {
            const TemplateOption& o = kTemplateOptions[row->first + k];
            p[n].cbSize = sizeof(OPTPARAM);
            p[n].pData = loadName(o.nameId);
            p[n].IconID = o.icon;
            infos_[i].options.Add(o.keyword);
            ++n;
        }
    };
    if (ownFirst) addOwn();
    for (const char* o = list; *o; o += std::strlen(o) + 1) {
        p[n].cbSize = sizeof(OPTPARAM);
        if (same(o, "*UseFormTrayTable"))
            p[n].pData = loadName(21402);
        else if (same(o, "CustomPageSize"))
            p[n].pData = loadName(20307);
        else
            p[n].pData = coreName(coreFeature, o);
        p[n].IconID = merged ? 0 : kDefaultIcon;
        infos_[i].options.Add(o);
        ++n;
    }
    if (!ownFirst) addOwn();
    type->Count = WORD(n);
    it.pOptType = type;
    return TRUE;
}

BOOL FeatureContext::buildItem(int i, const TemplateRow& row) {
    OPTITEM& it = items_[i];
    it.cbSize = sizeof(OPTITEM);
    it.Level = row.level;
    it.DMPubID = 0;
    it.HelpIndex = row.help;
    if (row.shown)
        it.Flags = same(row.keyword, "%PageOrder") && isJobRestricted() ? OPTIF_HIDE : OPTIF_CALLBACK;
    else
        it.Flags = (same(row.keyword, "TZOutputMode") && !isColorDevice()) || same(row.keyword, "TZMSILeadingEdge")
                       ? OPTIF_CALLBACK
                       : OPTIF_HIDE;
    void* d = nullptr;
    if (!MemAllocZero(&d, sizeof(FeatureItemData))) return FALSE;
    auto* data = static_cast<FeatureItemData*>(d);
    data->size = sizeof(FeatureItemData);
    data->keyword = copyText(row.keyword);
    it.UserData = ULONG_PTR(data);
    saved_[i].UserData = it.UserData;
    infos_[i].keyword = copyText(row.keyword);
    if (row.kind == kRowPlaceholder) return TRUE;
    it.pName = row.nameId ? loadName(row.nameId) : coreName(row.keyword, nullptr);
    saved_[i].pName = it.pName;

    switch (row.kind) {
    case kRowNumber: {
        void* t = nullptr;
        void* params = nullptr;
        if (!MemAllocZero(&t, sizeof(OPTTYPE)) || !MemAllocZero(&params, 2 * sizeof(OPTPARAM))) {
            MemFree(t);
            return FALSE;
        }
        auto* type = static_cast<OPTTYPE*>(t);
        auto* p = static_cast<OPTPARAM*>(params);
        type->cbSize = sizeof(OPTTYPE);
        type->Type = TVOT_UDARROW;
        type->Count = 2;
        type->pOptParam = p;
        p[0].cbSize = p[1].cbSize = sizeof(OPTPARAM);
        p[0].pData = loadName(row.unitId);
        p[0].IconID = row.unitIcon;
        p[1].IconID = ULONG_PTR(row.low);
        p[1].lParam = row.high;
        it.pOptType = type;
        break;
    }
    case kRowList: {
        const char* core = coreOfMerged(row.keyword);
        if (core) {
            (void)buildCoreOptions(i, core, same(row.keyword, "$FitToPage"), &row);
        } else if (isPpdKeyword(row.keyword)) {
            (void)buildCoreOptions(i, row.keyword, FALSE, nullptr);
        } else {
            void* t = nullptr;
            void* params = nullptr;
            if (!MemAllocZero(&t, sizeof(OPTTYPE)) || !MemAllocZero(&params, DWORD((row.count ? row.count : 1) * sizeof(OPTPARAM)))) {
                MemFree(t);
                return FALSE;
            }
            auto* type = static_cast<OPTTYPE*>(t);
            auto* p = static_cast<OPTPARAM*>(params);
            type->cbSize = sizeof(OPTTYPE);
            type->Type = TVOT_LISTBOX;
            type->pOptParam = p;
            WORD n = 0;
            for (; n < row.count; ++n) {
                const TemplateOption& o = kTemplateOptions[row.first + n];
                p[n].cbSize = sizeof(OPTPARAM);
                p[n].pData = loadName(o.nameId);
                if (!p[n].pData) break;
                p[n].IconID = o.icon;
                infos_[i].options.Add(o.keyword);
            }
            type->Count = n;
            it.pOptType = type;
        }
        break;
    }
    case kRowText: {
        it.Flags &= ~DWORD(OPTIF_CALLBACK);
        void* t = nullptr;
        void* params = nullptr;
        void* text = nullptr;
        void* savedText = nullptr;
        if (!MemAllocZero(&t, sizeof(OPTTYPE)) || !MemAllocZero(&params, 2 * sizeof(OPTPARAM)) ||
            !MemAllocZero(&text, kTextBytes) || !MemAllocZero(&savedText, kTextBytes)) {
            MemFree(t);
            MemFree(params);
            MemFree(text);
            return FALSE;
        }
        auto* type = static_cast<OPTTYPE*>(t);
        auto* p = static_cast<OPTPARAM*>(params);
        type->cbSize = sizeof(OPTTYPE);
        type->Type = TVOT_EDITBOX;
        type->Count = 2;
        type->pOptParam = p;
        p[0].cbSize = p[1].cbSize = sizeof(OPTPARAM);
        p[0].pData = loadName(0);
        p[1].pData = loadName(0);
        p[1].IconID = ULONG_PTR((row.textMax + 1) * 2);
        it.pOptType = type;
        it.pSel = static_cast<LPWSTR>(text);
        saved_[i].pSel = static_cast<LPWSTR>(savedText);
        break;
    }
    case kRowButton: {
        void* t = nullptr;
        void* params = nullptr;
        if (!MemAllocZero(&t, sizeof(OPTTYPE)) || !MemAllocZero(&params, sizeof(OPTPARAM))) {
            MemFree(t);
            return FALSE;
        }
        auto* type = static_cast<OPTTYPE*>(t);
        auto* p = static_cast<OPTPARAM*>(params);
        type->cbSize = sizeof(OPTTYPE);
        type->Type = TVOT_PUSHBUTTON;
        type->Count = 1;
        type->Style = row.style;
        type->Flags |= BYTE(row.style & 0xFF);
        type->pOptParam = p;
        data->buttonLabel = row.label;
        p[0].cbSize = sizeof(OPTPARAM);
        p[0].Style = PUSHBUTTON_TYPE_CALLBACK;
        p[0].IconID = same(row.keyword, "!ImageBalance") || same(row.keyword, "!ColorBalance") ? 0 : kDefaultIcon;
        it.pOptType = type;
        break;
    }
    case kRowHeader:
    case kRowPicture:
        it.Sel = LONG(row.icon);
        if (row.kind == kRowHeader && row.level > 0) it.Flags |= OPTIF_COLLAPSE;
        break;
    default:
        break;
    }
    if (row.extension == 1) {
        void* e = nullptr;
        if (MemAllocZero(&e, sizeof(EXTCHKBOX))) {
            auto* box = static_cast<EXTCHKBOX*>(e);
            box->cbSize = sizeof(EXTCHKBOX);
            box->Flags = ECBF_OVERLAY_WARNING_ICON;
            box->pTitle = loadName(20306);
            box->pCheckedName = box->pTitle;
            box->pSeparator = reinterpret_cast<LPWSTR>(ULONG_PTR(64710));
            box->IconID = 64030;
            it.pExtChkBox = box;
        }
    } else if (row.extension == 2) {
        void* e = nullptr;
        if (MemAllocZero(&e, sizeof(EXTPUSH))) {
            auto* push = static_cast<EXTPUSH*>(e);
            push->cbSize = sizeof(EXTPUSH);
            push->pTitle = loadName(21500);
            it.pExtPush = push;
            it.Flags |= OPTIF_EXT_IS_EXTPUSH;
        }
    }
    return TRUE;
}

void FeatureContext::buildOtherFeature(int i, const char* keyword, BYTE level) {
    OPTITEM& it = items_[i];
    it.cbSize = sizeof(OPTITEM);
    it.Level = level;
    it.Flags = OPTIF_CALLBACK;
    void* d = nullptr;
    if (!MemAllocZero(&d, sizeof(FeatureItemData))) return;
    auto* data = static_cast<FeatureItemData*>(d);
    data->size = sizeof(FeatureItemData);
    data->keyword = copyText(keyword);
    it.UserData = ULONG_PTR(data);
    saved_[i].UserData = it.UserData;
    infos_[i].keyword = copyText(keyword);
    it.pName = coreName(keyword, nullptr);
    saved_[i].pName = it.pName;
    (void)buildCoreOptions(i, keyword, FALSE, nullptr);
}

OPTITEM* FeatureContext::buildItems(DEVMODEW* devmode) {
    if (items_ || !itemCount_) return items_;
    devmode_ = devmode;
    private_ = devmode ? FindPrivateDevmode(devmode) : nullptr;
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    if (!MemAllocZero(&a, itemCount_ * DWORD(sizeof(OPTITEM))) || !MemAllocZero(&b, itemCount_ * DWORD(sizeof(OPTITEM))) ||
        !MemAllocZero(&c, itemCount_ * DWORD(sizeof(KeywordInfo)))) {
        MemFree(a);
        MemFree(b);
        return nullptr;
    }
    items_ = static_cast<OPTITEM*>(a);
    saved_ = static_cast<OPTITEM*>(b);
    infos_ = static_cast<KeywordInfo*>(c);
    for (WORD i = 0; i < itemCount_; ++i) new (&infos_[i].options) StringList();
    values2_ = PsNew<PrinterDataValue>(printer_);
    dm_ = PsNew<DmValue>(private_, values2_, presets_);

    int i = 0;
    bool pending = false;
    BYTE detailsLevel = 0;
    for (int r = 0; r < kRows && i < itemCount_;) {
        const TemplateRow& row = kTemplate[r];
        if (row.kind == kRowHeader) {
            if (pending) {
                const BYTE level = detailsLevel + 1 >= 5 ? 0 : BYTE(detailsLevel + 1);
                for (int f = 0; f < features_.Count() && i < itemCount_; ++f) {
                    const char* k = features_.GetAt(f);
                    if (isPpdKeyword(k) && !rowOf(k)) {
                        buildOtherFeature(i, k, level);
                        built_ = WORD(++i);
                    }
                }
                pending = false;
            }
            if (hasPresent(r, features_)) {
                (void)buildItem(i, row);
                built_ = WORD(++i);
                pending = row.nameId == 21000;
                detailsLevel = row.level;
                ++r;
            } else {
                r = subtreeEnd(r);
            }
            continue;
        }
        if (*row.keyword && hasFeature(row.keyword)) {
            (void)buildItem(i, row);
            built_ = WORD(++i);
        }
        ++r;
    }
    for (WORD k = 0; k < built_; ++k) (void)readItem(k);
    indexItems();
    return items_;
}

void FeatureContext::indexItems() {
    if (!lookup_) return;
    lookup_->items.clear();
    for (WORD i = 0; items_ && i < built_; ++i) {
        const auto* data = reinterpret_cast<const FeatureItemData*>(items_[i].UserData);
        if (data && data->keyword) lookup_->items.emplace(data->keyword, i);
    }
    lookup_->itemsIndexed = true;
}

BOOL FeatureContext::hasFeature(const char* keyword) const {
    if (!keyword) return FALSE;
    if (lookup_) return lookup_->features.count(keyword) != 0;
    return features_.Contains(keyword);
}

int FeatureContext::indexOf(const char* keyword) const {
    if (keyword && lookup_ && lookup_->itemsIndexed) {
        const auto at = lookup_->items.find(keyword);
        return at == lookup_->items.end() ? -1 : at->second;
    }
    for (WORD i = 0; items_ && i < built_; ++i) {
        const auto* data = reinterpret_cast<const FeatureItemData*>(items_[i].UserData);
        if (data && data->keyword && (!keyword || same(data->keyword, keyword))) return i;
    }
    return -1;
}

OPTITEM* FeatureContext::findItem(const char* keyword) const {
    const int i = indexOf(keyword);
    return i < 0 ? nullptr : &items_[i];
}

const StringList* FeatureContext::getOptionList(const char* keyword) const {
    const int i = indexOf(keyword);
    return i < 0 ? nullptr : &infos_[i].options;
}

BOOL FeatureContext::getOptionKeyword(const char* keyword, char* out, DWORD size) const {
    const int i = indexOf(keyword);
    noteRead(i);
    if (i < 0 || !out || !items_[i].pOptType || items_[i].pOptType->Type != TVOT_LISTBOX) return FALSE;
    const char* o = infos_[i].options.GetAt(items_[i].Sel);
    if (!o || std::strlen(o) >= size) return FALSE;
    std::strcpy(out, o);
    return TRUE;
}

// The current option of a setting, as the rules read it.
BOOL FeatureContext::currentOption(const char* keyword, char* out, DWORD size) const {
    return getOptionKeyword(keyword, out, size);
}

BOOL FeatureContext::getSelection(const char* keyword, LONG* out) const {
    const int i = indexOf(keyword);
    noteRead(i);
    if (i < 0 || !out) return FALSE;
    *out = items_[i].Sel;
    return TRUE;
}

BOOL FeatureContext::getText(const char* keyword, WCHAR* out, DWORD chars) const {
    const int i = indexOf(keyword);
    if (i < 0 || !out || !chars || !items_[i].pOptType || items_[i].pOptType->Type != TVOT_EDITBOX) return FALSE;
    DWORD n = 0;
    for (; items_[i].pSel[n] && n + 1 < chars; ++n) out[n] = items_[i].pSel[n];
    out[n] = 0;
    return TRUE;
}

BOOL FeatureContext::getSavedValue(const char* keyword, LONG_PTR* out) const {
    const int i = indexOf(keyword);
    if (i < 0 || !out) return FALSE;
    *out = items_[i].pOptType && items_[i].pOptType->Type == TVOT_EDITBOX ? LONG_PTR(saved_[i].pSel) : saved_[i].Sel;
    return TRUE;
}

DWORD FeatureContext::getItemFlags(const char* keyword) const {
    const int i = indexOf(keyword);
    if (i < 0) return kItemFixed | kItemHidden;
    const auto* data = reinterpret_cast<const FeatureItemData*>(items_[i].UserData);
    return data ? data->state : 0;
}

BOOL FeatureContext::setItemFlags(const char* keyword, DWORD bits, BOOL on) {
    const int i = indexOf(keyword);
    if (i < 0) return FALSE;
    auto* data = reinterpret_cast<FeatureItemData*>(items_[i].UserData);
    if (on)
        data->state |= bits;
    else
        data->state &= ~bits;
    noteChanged(i, FALSE);
    if (same(keyword, "$JobType")) (void)setItemFlags("!JobTypeBitmap", bits, on);
    return TRUE;
}

DWORD FeatureContext::getOptionFlags(const char* keyword, const char* option) const {
    const int i = indexOf(keyword);
    if (i < 0 || !option || !items_[i].pOptType) return 0;
    const int o = infos_[i].options.IndexOf(option);
    if (o < 0 || o >= items_[i].pOptType->Count) return 0;
    const BYTE f = items_[i].pOptType->pOptParam[o].Flags;
    if (f & OPTPF_HIDE) return 2;
    if (f & OPTPF_DISABLED) return 1;
    if (f & OPTPF_OVERLAY_WARNING_ICON) return 4;
    return 0;
}

BOOL FeatureContext::setOptionFlags(const char* keyword, const char* option, DWORD kind, BOOL on) {
    const int i = indexOf(keyword);
    if (i < 0) return FALSE;
    if (!option || !items_[i].pOptType) return TRUE;
    const int o = infos_[i].options.IndexOf(option);
    if (o < 0 || o >= items_[i].pOptType->Count) return TRUE;
    const BYTE bits = kind == 2 ? OPTPF_HIDE : kind == 1 ? OPTPF_DISABLED : kind == 4 ? OPTPF_OVERLAY_WARNING_ICON
                                                                                      : BYTE(OPTPF_HIDE | OPTPF_DISABLED | OPTPF_OVERLAY_WARNING_ICON);
    BYTE& f = items_[i].pOptType->pOptParam[o].Flags;
    f = on ? BYTE(f | bits) : BYTE(f & ~bits);
    noteChanged(i, FALSE);
    return TRUE;
}

DWORD FeatureContext::setExtensionState(const char* keyword, DWORD operation) {
    OPTITEM* it = findItem(keyword);
    if (!it || !it->pExtChkBox) return 1;
    const bool push = (it->Flags & OPTIF_EXT_IS_EXTPUSH) != 0;
    switch (operation) {
    case 0:
        it->Flags &= ~DWORD(OPTIF_EXT_DISABLED);
        break;
    case 1:
        it->Flags |= OPTIF_EXT_DISABLED;
        break;
    case 2:
        if (!push) it->Flags |= OPTIF_ECB_CHECKED;
        break;
    case 3:
        if (!push) it->Flags &= ~DWORD(OPTIF_ECB_CHECKED);
        break;
    case 4:
        it->Flags |= OPTIF_CHANGED | OPTIF_CHANGEONCE;
        break;
    default:
        break;
    }
    return push ? 0x401 : 1;
}

BOOL FeatureContext::getCoreOption(const char* feature, char* out, DWORD size, DWORD* length) const {
    if (!core_ || !feature || !out) return FALSE;
    noteCoreRead();
    char request[kListBytes] = {};
    const size_t n = std::strlen(feature);
    if (n + 2 > sizeof request) return FALSE;
    std::memcpy(request, feature, n);
    char result[kListBytes] = {};
    DWORD needed = 0;
    if (FAILED(core_->GetOptions(object_, 0, request, DWORD(n + 2), result, sizeof result, &needed)) || !result[0])
        return FALSE;
    const char* option = result + std::strlen(result) + 1;
    if (option >= result + sizeof result) return FALSE;
    const size_t len = strnlen(option, size_t(result + sizeof result - option));
    if (len >= size) {
        // The option did not fit: the caller learns the length and reads nothing.
        if (length) *length = DWORD(len);
        return FALSE;
    }
    std::memcpy(out, option, len + 1);
    if (length) *length = DWORD(len);
    return TRUE;
}

BOOL FeatureContext::mixedFlag(const char* keyword) const {
    if (!dm_) return FALSE;
    const char* flag = same(keyword, "$UIStaple") ? "$MixSizedStapleDocument" : same(keyword, "$UIPunch") ? "$MixSizedPunchDocument" : nullptr;
    if (!flag) return FALSE;
    // The flag is written only with the merged item's own option.
    noteRead(indexOf(keyword));
    DWORD on = 0;
    return dm_->Get(flag, kDmFlag, &on, sizeof on, FALSE) && on;
}

namespace {

// The position tables' condition and orientation of the current paper.
bool mixSizeCondition(const FeatureContext& c, int* condition, char* orientation, DWORD size) {
    char paper[64] = {};
    if (!c.findItem("%Orientation") || !c.getOptionKeyword("%Orientation", orientation, size)) return false;
    (void)c.getOptionKeyword("PageSize", paper, sizeof paper);
    *condition = 2;
    for (const char* s : kLargeSizes)
        if (same(paper, s)) *condition = 1;
    return true;
}

const char* mapPosition(const FeatureContext& c, const char* merged, const char* option, bool toCore) {
    int condition = 0;
    char orientation[32] = {};
    if (!mixSizeCondition(c, &condition, orientation, sizeof orientation)) return option;
    const bool staple = same(merged, "$UIStaple");
    const Position* table = staple ? kStaplePositions : kPunchPositions;
    const size_t n = staple ? sizeof kStaplePositions / sizeof kStaplePositions[0] : sizeof kPunchPositions / sizeof kPunchPositions[0];
    for (size_t r = 0; r < n; ++r)
        if (table[r].condition == condition && same(table[r].orientation, orientation) &&
            same(toCore ? table[r].merged : table[r].core, option))
            return toCore ? table[r].core : table[r].merged;
    return option;
}

}  // namespace

namespace {

bool isLargeSize(const char* paper) {
    for (const char* s : kLargeSizes)
        if (same(paper, s)) return true;
    return false;
}

// Finisher type A staples mixed sizes only where the large sheet lies across the small one: a
// large paper in portrait or a small one in landscape cannot be stapled mixed.
bool finisherABlocks(const char* paper, const char* orientation) {
    return isLargeSize(paper) == same(orientation, "Portrait");
}

bool finisherAChosen(const FeatureContext& c) {
    char output[64] = {};
    return c.getOptionKeyword("TZOutputOptions", output, sizeof output) && same(output, "FinisherTypeA");
}

}  // namespace

BOOL FeatureContext::mergedCurrent(const char* keyword, char* out, DWORD size) const {
    const char* core = coreOfMerged(keyword);
    if (!core) return FALSE;
    char option[32] = {};
    DWORD length = 0;
    if (!getCoreOption(core, option, sizeof option, &length)) return FALSE;
    const char* shown = mixedFlag(keyword) ? mapPosition(*this, keyword, option, false) : option;
    if (std::strlen(shown) >= size) return FALSE;
    std::strcpy(out, shown);
    return TRUE;
}

BOOL FeatureContext::setMerged(const char* keyword, const char* option) {
    const bool staple = same(keyword, "$UIStaple");
    const bool mixed = staple ? same(option, "MixStapleSingle") || same(option, "MixStapleDouble") : same(option, "MixPunch");
    const DWORD flag = mixed ? 1 : 0;
    if (!dm_ || !dm_->Set(staple ? "$MixSizedStapleDocument" : "$MixSizedPunchDocument", kDmU32, &flag)) return FALSE;
    if (staple) {
        const char* notify = same(option, "None") ? "False" : "True";
        if (!dm_->Set("$StapleNotificationForDocMon", kDmOption, notify)) return FALSE;
    }
    const char* core = coreOfMerged(keyword);
    return setOption(core, mixed ? mapPosition(*this, keyword, option, true) : option);
}

BOOL FeatureContext::readItem(int i) {
    OPTITEM& it = items_[i];
    const char* k = infos_[i].keyword;
    if (!k || !*k || *k == '!' || same(k, "$FeatureNone")) return TRUE;
    const bool text = it.pOptType && it.pOptType->Type == TVOT_EDITBOX;
    const StringList& options = infos_[i].options;
    if (*k == '#') {
        it.Sel = fieldToSelection(devmode_, k);
        return TRUE;
    }
    if (*k == '%' || isPpdKeyword(k)) {
        if (same(k, "TZHardDisk")) {
            it.Sel = isHardDiskInstalled() ? 1 : 0;
            return TRUE;
        }
        char option[kListBytes] = {};
        DWORD length = 0;
        if (!getCoreOption(k, option, sizeof option, &length)) return FALSE;
        if (!options.Count())
            it.Sel = LONG(std::atol(option));
        else {
            const int at = options.IndexOf(option);
            it.Sel = at < 0 ? 0 : at;
        }
        return TRUE;
    }
    // "$": the plug-in's own stores.
    if (same(k, "$MailAddress") || same(k, "$StoredJobUserId") || same(k, "$StoredJobPassword") ||
        same(k, "$DocumentName") || same(k, "$MailNotify"))
        return TRUE;  // read by loadValues
    if (text) {
        WCHAR wide[128] = {};
        if (!dm_ || !dm_->Get(k, kDmWideText, wide, sizeof wide, FALSE)) {
            PS_LOG(kPsLogError, "Invalid Feature Keyword [%s].\n", k);
            return FALSE;
        }
        for (DWORD n = 0; n < 128 && wide[n]; ++n) it.pSel[n] = wide[n];
        return TRUE;
    }
    char option[256] = {};
    if (same(k, "$UIStaple") || same(k, "$UIPunch")) {
        if (!mergedCurrent(k, option, sizeof option) || !option[0]) {
            PS_LOG(kPsLogError, "Failed in getting plugin value.");
            it.Sel = 0;
            return FALSE;
        }
    } else if (same(k, "$HighSpeedPrint")) {
        std::strcpy(option, values_ && values_->IsPSFeaturesDisabled(0) ? "True" : "False");
    } else if (isNumberKeyword(k)) {
        LONG v = 0;
        if (!dm_ || !dm_->Get(k, kDmS32, &v, sizeof v, FALSE)) v = 0;
        it.Sel = v;
        return TRUE;
    } else if (!dm_ || !dm_->Get(k, kDmOption, option, sizeof option, FALSE)) {
        PS_LOG(kPsLogError, "Invalid Feature Keyword [%s].\n", k);
        it.Sel = 0;
        return FALSE;
    }
    const int at = options.IndexOf(option);
    // A stored option outside the list reads as the option count: no option is shown chosen.
    it.Sel = at < 0 ? options.Count() : at;
    return TRUE;
}

BOOL FeatureContext::isPresetKeyword(const char* keyword) const {
    noteOutsideRead();
    return presets_ && presets_->Find(keyword) != nullptr;
}

BOOL FeatureContext::isHardDiskInstalled() const {
    noteOutsideRead();
    return IsOptionInstalled(printer_, private_);
}

BOOL FeatureContext::isMonoLargeMemory() {
    if (isColorDevice()) return FALSE;
    char memory[64] = {};
    DWORD length = 0;
    return getCoreOption("InstalledMemory", memory, sizeof memory, &length) && std::atol(memory) > 191;
}

BOOL FeatureContext::isCollateAvailable() {
    LONG copies = 0;
    if (!getSelection("#Copies", &copies) || copies < 2) return FALSE;
    return isHardDiskInstalled() || isMonoLargeMemory();
}

DWORD FeatureContext::getColorCorrectionKinds() const {
    return (hasFeature("TZRGBCorrection") ? 1u : 0u) | (hasFeature("TZCMYKCorrectionSTD") ? 2u : 0u);
}

BOOL FeatureContext::lacksStapleAndPunch() const {
    return !hasFeature("TZStaple") && !hasFeature("TZPunch");
}

BOOL FeatureContext::isJobRestricted() {
    noteOutsideRead();
    if (!values_ || values_->IsPSFeaturesDisabled(0)) return FALSE;
    if (values_->GetJobAccountStatus(source_)) return TRUE;
    char job[32] = {};
    if (dm_ && dm_->Get("$JobType", kDmOption, job, sizeof job, FALSE) && !same(job, "Normal") && isPresetKeyword("$JobType"))
        return TRUE;
    return FALSE;
}

BOOL FeatureContext::isAccountToolInUse() {
    noteOutsideRead();
    if (!values_ || !values_->HasCapability(kCapAccountTool) ||
        !values_->IsFunctionEnabled(kFunctionAccountTool, kFunctionSlot, kToolSwitchSource))
        return FALSE;
    // Available only when the tool can be made; it is released at once.
    bool made = false;
    if (SUCCEEDED(CoInitialize(nullptr))) {
        IUnknown* tool = nullptr;
        if (SUCCEEDED(CoCreateInstance(kAccountToolClass, nullptr, CLSCTX_INPROC_SERVER, kAccountToolInterface,
                                       reinterpret_cast<void**>(&tool))) &&
            tool) {
            made = true;
            tool->Release();
        }
        CoUninitialize();
    }
    return made;
}

// ---- rules

BOOL FeatureContext::evaluate(const RuleCondition* list, int count, char* reasons, DWORD capacity) const {
    int i = 0;
    while (i < count) {
        const RuleCondition& c = list[i];
        bool truth;
        char current[kListBytes];
        current[0] = 0;
        if (!hasFeature(c.feature))
            truth = c.absent != 0;
        else
            truth = currentOption(c.feature, current, sizeof current) && inList(c.options, current) != (c.negate != 0);
        bool holds = false;
        if (truth) {
            if (c.connector == 2) {
                int last = i;
                while (last < count && list[last].connector == 2) ++last;
                if (last >= count) {
                    holds = true;
                } else if (list[last].connector == 3 || list[last].connector == 4) {
                    holds = true;
                } else if (list[last].connector == 1) {
                    i = last + 1;
                    if (i >= count) holds = true;
                    else continue;
                } else {
                    i = last;
                    continue;
                }
            } else if (c.connector == 3 || c.connector == 4) {
                holds = true;
            } else {
                ++i;
                if (i >= count) holds = true;
                else continue;
            }
        } else {
            if (c.connector == 1) {
                int end = i;
                while (end < count && list[end].connector != 3 && list[end].connector != 4) ++end;
                if (end >= count || list[end].connector == 4) return FALSE;
                i = end + 1;
                continue;
            }
            if (c.connector == 4) return FALSE;
            ++i;
            continue;
        }
        if (holds) {
            if (reasons && capacity) {
                std::memset(reasons, 0, capacity);
                const size_t f = std::strlen(c.feature) + 1;
                const size_t o = std::strlen(current) + 1;
                if (f + o + 1 <= capacity) {
                    std::memcpy(reasons, c.feature, f);
                    std::memcpy(reasons + f, current, o);
                }
            }
            return TRUE;
        }
    }
    // Running off the end counts as holding.
    return TRUE;
}

HRESULT FeatureContext::WhyConstrainedAll(const char* feature, const char* option, DWORD* messageId, char* out,
                                          DWORD capacity, DWORD* size) {
    if (!feature || !option || !out || !capacity) return E_FAIL;
    std::memset(out, 0, capacity);
    DWORD total = 0;
    DWORD message = 0;
    auto append = [&](const char* list) {
        for (const char* s = list; *s; s += std::strlen(s) + 1) {
            const DWORD n = DWORD(std::strlen(s) + 1);
            if (total + n + 1 > capacity) return;
            std::memcpy(out + total, s, n);
            total += n;
        }
    };
    for (const ConflictRule* rule : rulesOf(kConflictRules, feature)) {
        const ConflictRule& r = *rule;
        if (!triggerMatches(r.options, r.negate, r.any, option)) continue;
        char reasons[kListBytes] = {};
        if (!evaluate(r.conditions, r.count, reasons, sizeof reasons)) continue;
        if (!reasons[0]) {
            PS_LOG(kPsLogError, "mszReasonList is not enough.");
            if (size) *size = total ? total + 1 : 1;
            return E_OUTOFMEMORY;
        }
        append(reasons);
        if (!message) message = r.message;
    }
    if (same(feature, "$JobType") && !same(option, "Normal") && !isHardDiskInstalled()) {
        append("TZHardDisk\0");
        if (!message) message = kStrNoStorage;
    }
    // The account tool is asked for at the job's start, which a reversed page order cannot wait for.
    if (same(feature, "%PageOrder") && same(option, "BackToFront") && isAccountToolInUse()) {
        append("%PageOrder\0");
        if (!message) message = kStrAccountTool;
    }
    if (finisherAChosen(*this)) {
        char paper[64] = {}, orientation[32] = {};
        (void)currentOption("PageSize", paper, sizeof paper);
        (void)currentOption("%Orientation", orientation, sizeof orientation);
        const bool staple = mixedFlag("$UIStaple");
        const char* other = nullptr;
        if (same(feature, "PageSize") && staple && finisherABlocks(option, orientation))
            other = "%Orientation";
        else if (same(feature, "%Orientation") && staple && finisherABlocks(paper, option))
            other = "PageSize";
        else if (same(feature, "$UIStaple") && finisherABlocks(paper, orientation))
            other = "PageSize";
        if (other) {
            char pair[128] = {};
            const char* now = same(other, "PageSize") ? paper : orientation;
            const size_t a = std::strlen(other) + 1, b = std::strlen(now) + 1;
            std::memcpy(pair, other, a);
            std::memcpy(pair + a, now, b);
            append(pair);
            if (!message) message = 1;
        }
    }
    if (total) {
        if (size) *size = total + 1;
        if (messageId) *messageId = message;
        return S_OK;
    }
    if (size) *size = 1;
    const char* coreFeature = isPpdKeyword(feature) ? feature : coreOfMerged(feature);
    if (!coreFeature || same(feature, "$FitToPage")) return S_OK;
    const char* coreOption = isPpdKeyword(feature) ? option : mapPosition(*this, feature, option, true);
    noteCoreRead();
    DWORD needed = 0;
    const HRESULT hr = core_->WhyConstrained(object_, 0, coreFeature, coreOption, out, capacity, &needed);
    if (FAILED(hr)) return hr;
    if (size) *size = needed;
    if (same(feature, "Collate") && isMonoLargeMemory()) {
        // The large memory of a monochrome printer collates without the storage device.
        char kept[kListBytes] = {};
        DWORD n = 0;
        for (const char* s = out; *s && s < out + capacity;) {
            const char* o = s + std::strlen(s) + 1;
            const char* next = *o ? o + std::strlen(o) + 1 : o + 1;
            if (!same(s, "TZHardDisk") && n + size_t(next - s) < sizeof kept) {
                std::memcpy(kept + n, s, size_t(next - s));
                n += DWORD(next - s);
            }
            s = next;
        }
        std::memset(out, 0, capacity);
        std::memcpy(out, kept, n < capacity ? n : capacity - 1);
        if (size) *size = n + 1;
    }
    if (out[0]) {
        if (messageId) *messageId = 1;
        // Reasons of a merged feature's core feature name the merged feature.
        const char* merged = mergedOfCore(out);
        if (merged && mixedFlag(merged)) {
            char translated[kListBytes] = {};
            const char* o = out + std::strlen(out) + 1;
            const char* mapped = mapPosition(*this, merged, o, false);
            const size_t a = std::strlen(merged) + 1, b = std::strlen(mapped) + 1;
            if (a + b + 1 > capacity) {
                PS_LOG(kPsLogError, "pmszReasonList is not enough.");
                if (size) *size = DWORD(a + b + 1);
                return E_OUTOFMEMORY;
            }
            std::memcpy(translated, merged, a);
            std::memcpy(translated + a, mapped, b);
            std::memset(out, 0, capacity);
            std::memcpy(out, translated, a + b);
            if (size) *size = DWORD(a + b + 1);
        }
    }
    return S_OK;
}

HRESULT FeatureContext::EnumConstrainedOptionsAll(const char* feature, char* out, DWORD capacity, DWORD* size) {
    if (!feature || !out || !capacity) return E_FAIL;
    std::memset(out, 0, capacity);
    const int item = indexOf(feature);
    StringList found;
    if (item >= 0) {
        const StringList& options = infos_[item].options;
        for (const ConflictRule* rule : rulesOf(kConflictRules, feature)) {
            const ConflictRule& r = *rule;
            if (!evaluate(r.conditions, r.count, nullptr, 0)) continue;
            for (int o = 0; o < options.Count(); ++o)
                if (triggerMatches(r.options, r.negate, r.any, options.GetAt(o)) && !found.Contains(options.GetAt(o)))
                    found.Add(options.GetAt(o));
        }
        if (same(feature, "$JobType") && !isHardDiskInstalled())
            for (int o = 0; o < options.Count(); ++o)
                if (!same(options.GetAt(o), "Normal") && !found.Contains(options.GetAt(o))) found.Add(options.GetAt(o));
        if (same(feature, "%PageOrder") && options.Contains("BackToFront") && !found.Contains("BackToFront") &&
            isAccountToolInUse())
            found.Add("BackToFront");
        if ((same(feature, "PageSize") || same(feature, "%Orientation") || same(feature, "$UIStaple")) &&
            finisherAChosen(*this)) {
            char paper[64] = {}, orientation[32] = {};
            (void)currentOption("PageSize", paper, sizeof paper);
            (void)currentOption("%Orientation", orientation, sizeof orientation);
            const bool staple = mixedFlag("$UIStaple");
            for (int o = 0; o < options.Count(); ++o) {
                const char* option = options.GetAt(o);
                bool blocked = false;
                if (same(feature, "PageSize"))
                    blocked = staple && finisherABlocks(option, orientation);
                else if (same(feature, "%Orientation"))
                    blocked = staple && (same(option, "Portrait") || same(option, "Landscape")) && finisherABlocks(paper, option);
                else
                    blocked = same(option, "MixStapleSingle") && finisherABlocks(paper, orientation);
                if (blocked && !found.Contains(option)) found.Add(option);
            }
        }
    }
    const char* coreFeature = isPpdKeyword(feature) ? feature : coreOfMerged(feature);
    if (coreFeature && !same(feature, "$FitToPage")) {
        noteCoreRead();
        char list[kListBytes] = {};
        DWORD needed = 0;
        const HRESULT hr = core_->EnumConstrainedOptions(object_, 0, coreFeature, list, sizeof list, &needed);
        if (FAILED(hr)) return hr;
        for (const char* o = list; *o; o += std::strlen(o) + 1) {
            if (!found.Contains(o)) found.Add(o);
            // A merged option is constrained when the position it stands for is.
            if (!isPpdKeyword(feature)) {
                const char* merged = mapPosition(*this, feature, o, false);
                if (!found.Contains(merged)) found.Add(merged);
            }
        }
    }
    DWORD needed = 0;
    (void)found.CopyTo(nullptr, &needed);
    if (size) *size = found.Count() ? needed : 1;
    if (!found.Count()) return S_OK;
    if (needed > capacity) return E_OUTOFMEMORY;
    DWORD copied = capacity;
    return found.CopyTo(out, &copied) ? S_OK : E_OUTOFMEMORY;
}

HRESULT FeatureContext::EnumHideOptionsAll(const char* feature, StringList* hidden) {
    if (!feature || !hidden) return E_FAIL;
    hidden->Clear();
    if (same(feature, "%PagePerSheet")) {
        noteCoreRead();
        char list[kListBytes] = {};
        DWORD needed = 0;
        if (FAILED(core_->EnumOptions(object_, 0, "%PagePerSheet", list, sizeof list, &needed)) || !list[0]) {
            PS_LOG(kPsLogError, "EnumOptions Failed.");
            return E_FAIL;
        }
        char duplexUnit[32] = {};
        DWORD length = 0;
        const bool unitOff = getCoreOption("TZDuplexOption", duplexUnit, sizeof duplexUnit, &length) && same(duplexUnit, "False");
        const bool shown = !hasFeature("TZSignature") && inList(list, "Booklet") && hasFeature("Duplex") &&
                           !unitOff && !isJobRestricted();
        if (!shown) {
            hidden->Add("Booklet");
            char current[32] = {};
            if (currentOption("%PagePerSheet", current, sizeof current) && same(current, "Booklet"))
                (void)setOption("%PagePerSheet", "1");
        }
    } else if (same(feature, "$UIStaple")) {
        // Finisher type A staples mixed sizes in one position only.
        const StringList* outputs = getOptionList("TZOutputOptions");
        if (outputs && outputs->Contains("FinisherTypeA")) hidden->Add("MixStapleDouble");
    } else if (same(feature, "$ColorBalanceTarget")) {
        char mode[32] = {};
        if (currentOption("TZColorMode", mode, sizeof mode) && same(mode, "Black")) {
            hidden->Add("Cyan");
            hidden->Add("Magenta");
            hidden->Add("Yellow");
        }
    }
    return S_OK;
}

// ---- states and marking

DWORD FeatureContext::getItemState(const char* k) {
    char v[64] = {};
    auto is = [&](const char* feature, const char* option) {
        return currentOption(feature, v, sizeof v) && same(v, option);
    };
    auto isNot = [&](const char* feature, const char* option) {
        return currentOption(feature, v, sizeof v) && !same(v, option);
    };
    // Read only by the colour items' states, so asked only there.
    const auto icmOn = [&] { return isNot("#ICMMethod", "None"); };
    const auto black = [&] { return is("TZColorMode", "Black"); };
    if (same(k, "TZNumPunchHoles")) {
        char punch[64] = {};
        return mergedCurrent("$UIPunch", punch, sizeof punch) && same(punch, "None") ? 1 : 0;
    }
    if (same(k, "!MixSizeButton")) return !mixedFlag("$UIStaple") && !mixedFlag("$UIPunch") ? 1 : 0;
    if (same(k, "$BannerSheet")) return is("$JobType", "Secure") || is("$JobType", "Delay") ? 1 : 0;
    if (same(k, "!PageSizeButton")) {
        if (!currentOption("PageSize", v, sizeof v) || same(v, "CustomPageSize")) return 0;
        noteOutsideRead();
        return values_ && values_->HasCapability(0x200000) ? 1 : 2;
    }
    if (same(k, "!JobTypeButton")) return is("$JobType", "Normal") ? 1 : 0;
    const auto bidiCap = [&] {
        noteOutsideRead();
        return values_ && values_->HasCapability(0x1000000);
    };
    const auto bidiOn = [&] { return values_ && values_->IsFunctionEnabled(0x4, 1, source_); };
    if (same(k, "!DeviceBitmap")) return !bidiCap() || !bidiOn() ? 1 : 0;
    if (same(k, "!BiDiButton")) return bidiCap() && !bidiOn() ? 2 : 0;
    if (same(k, "!BiDiLinkBitmap")) {
        DWORD link = 0;
        return bidiCap() && bidiOn() && values_->GetDword(WTEXT("Printer Bidi\\BidiLink"), &link, 2) && link == 1 ? 0 : 2;
    }
    if (same(k, "$DisableFrameNup")) return is("%PagePerSheet", "1") || is("%PagePerSheet", "Booklet") ? 1 : 0;
    if (same(k, "$SaddleMargin")) return is("TZSignature", "None") ? 1 : 0;
    if (same(k, "$SaddleMarginWidth")) return is("TZSignature", "None") || is("$SaddleMargin", "False") ? 1 : 0;
    if (same(k, "$BindMarginFrontWidth")) return is("$BindMarginLocation", "None") ? 1 : 0;
    if (same(k, "$BindMarginBackWidth")) return is("$BindMarginLocation", "None") || is("Duplex", "None") ? 1 : 0;
    if (same(k, "#ICMMethod") || same(k, "#ICMIntent")) return is("#Color", "Mono") ? 1 : 0;
    if (same(k, "TZColorMode") || same(k, "!ColorModeBitmap")) {
        char setting[64] = {};
        DWORD length = 0;
        return (getCoreOption("TZColorModeSetting", setting, sizeof setting, &length) && same(setting, "Black")) || icmOn() ? 1 : 0;
    }
    if (same(k, "TZOutputMode") || same(k, "!OutputModeBitmap") || same(k, "TZBrightness") || same(k, "!ColorBalance") ||
        same(k, "TZEngineScreen"))
        return icmOn() ? 1 : 0;
    if (same(k, "TZColorTemperature") || same(k, "TZRGBBCorrection") || same(k, "TZRGBInputProfile")) return black() ? 1 : 0;
    if (same(k, "TZRGBCorrection") || same(k, "!ImageBalance") || same(k, "$GraphicsMode")) return black() || icmOn() ? 1 : 0;
    if (same(k, "TZCMYKCorrectionSTD")) return is("$GraphicsMode", "General") ? 2 : black() || icmOn() ? 1 : 0;
    if (same(k, "TZRGBImageType")) {
        if (isNot("TZRGBCorrection", "None")) return 1;
        if (is("$GraphicsMode", "Expert")) return 2;
        return black() || icmOn() ? 1 : 0;
    }
    if (same(k, "$ColorBalanceTarget") || std::strncmp(k, "$ColorDensity_", 14) == 0)
        return is("$ColorBalanceAdjustment", "False") ? 1 : 0;
    if (same(k, "TZCMYKCorrectionTarget")) return is("TZCMYKCorrectionSTD", "None") ? 1 : 0;
    if (!same(k, "$MailNotify") && !same(k, "%MetafileSpooling")) return 0;
    noteOutsideRead();
    const bool highSpeed = values_ && values_->IsPSFeaturesDisabled(0);
    if (same(k, "$MailNotify")) return highSpeed ? 0 : is("%MetafileSpooling", "True") ? 1 : 0;
    if (same(k, "%MetafileSpooling")) {
        if (highSpeed) return 0;
        if (values_ && values_->GetJobAccountStatus(source_)) return 1;
        return isNot("$JobType", "Normal") && isPresetKeyword("$JobType") ? 1 : 0;
    }
    return 0;
}

void FeatureContext::applyState(int i) {
    OPTITEM& it = items_[i];
    auto* data = reinterpret_cast<FeatureItemData*>(it.UserData);
    if (!data || (data->state & kItemFixed) || !infos_[i].keyword) return;
    const DWORD state = getItemState(infos_[i].keyword);
    if (it.Flags & OPTIF_CALLBACK) it.Flags &= ~DWORD(OPTIF_HIDE | OPTIF_DISABLED);
    data->state &= ~(kItemDisabled | kItemHidden);
    if (state == 1) {
        it.Flags |= OPTIF_DISABLED;
        data->state |= kItemDisabled;
    } else if (state == 2) {
        it.Flags |= OPTIF_HIDE;
        data->state |= kItemHidden;
    }
}

void FeatureContext::markOptions(int i) {
    const char* k = infos_[i].keyword;
    char constrained[kListBytes] = {};
    DWORD size = 0;
    if (FAILED(EnumConstrainedOptionsAll(k, constrained, sizeof constrained, &size))) {
        PS_LOG(kPsLogError, "EnumConstrainedOptionsAll Failed.");
        return;
    }
    StringList hidden;
    if (FAILED(EnumHideOptionsAll(k, &hidden))) {
        PS_LOG(kPsLogError, "EnumHideOptionsAll Failed.");
        return;
    }
    OPTTYPE* type = items_[i].pOptType;
    const StringList& options = infos_[i].options;
    for (int o = 0; type && o < options.Count() && o < type->Count; ++o) {
        BYTE& f = type->pOptParam[o].Flags;
        if (hidden.Contains(options.GetAt(o)))
            f |= OPTPF_HIDE;
        else if (inList(constrained, options.GetAt(o)))
            f |= OPTPF_OVERLAY_WARNING_ICON;
        else
            f &= 0xF4;
    }
}

void FeatureContext::markItem(int i) {
    int previous = -1;
    if (lookup_ && size_t(i) < lookup_->reads.size()) {
        previous = lookup_->recording;
        lookup_->recording = i;
        lookup_->reads[size_t(i)] = Lookup::Reads{};
    }
    applyState(i);
    if (infos_[i].options.Count()) {
        markOptions(i);
        items_[i].Flags |= OPTIF_CHANGED;
    }
    if (lookup_ && size_t(i) < lookup_->reads.size()) lookup_->recording = previous;
}

void FeatureContext::markAllItems() {
    if (lookup_ && items_) {
        lookup_->reads.assign(built_, Lookup::Reads{});
        lookup_->changed.assign(built_, 0);
        lookup_->coreChanged = false;
    }
    for (WORD i = 0; items_ && i < built_; ++i) markItem(i);
    if (lookup_ && items_) lookup_->marked = true;
    markedOnce_ = 1;
}

void FeatureContext::markChangedItems() {
    if (!lookup_ || !lookup_->marked || lookup_->reads.size() != built_) {
        markAllItems();
        return;
    }
    Lookup& l = *lookup_;
    std::vector<int> due;
    for (WORD i = 0; i < built_; ++i) {
        const Lookup::Reads& r = l.reads[i];
        bool stale = l.changed[i] || r.outside || (l.coreChanged && r.core);
        for (size_t n = 0; !stale && n < r.items.size(); ++n) stale = l.changed[size_t(r.items[n])] != 0;
        if (stale) due.push_back(i);
    }
    // Cleared before marking: a change a marking makes (a hidden option put back) marks its own
    // readers from inside.
    std::fill(l.changed.begin(), l.changed.end(), BYTE(0));
    l.coreChanged = false;
    for (const int i : due) markItem(i);
}

void FeatureContext::noteChanged(int i, BOOL core) {
    if (!lookup_ || i < 0 || size_t(i) >= lookup_->changed.size()) return;
    lookup_->changed[size_t(i)] = 1;
    if (core) lookup_->coreChanged = true;
}

void FeatureContext::noteRead(int i) const {
    if (!lookup_ || i < 0 || lookup_->recording < 0) return;
    std::vector<int>& list = lookup_->reads[size_t(lookup_->recording)].items;
    if (std::find(list.begin(), list.end(), i) == list.end()) list.push_back(i);
}

void FeatureContext::noteCoreRead() const {
    if (lookup_ && lookup_->recording >= 0) lookup_->reads[size_t(lookup_->recording)].core = true;
}

void FeatureContext::noteOutsideRead() const {
    if (lookup_ && lookup_->recording >= 0) lookup_->reads[size_t(lookup_->recording)].outside = true;
}

// ---- changes

BOOL FeatureContext::optionInConflict(const char* keyword, const char* option) {
    const int i = indexOf(keyword);
    if (i < 0 || !items_[i].pOptType) {
        PS_LOG(kPsLogError, "There is not corresponding OPTITEM or KeywordInfo.");
        return FALSE;
    }
    const int o = infos_[i].options.IndexOf(option);
    if (o < 0 || o >= items_[i].pOptType->Count) {
        PS_LOG(kPsLogError, "There is not corresponding option keyword.");
        return FALSE;
    }
    if (!(items_[i].pOptType->pOptParam[o].Flags & OPTPF_OVERLAY_WARNING_ICON)) return FALSE;
    if (same(keyword, "Collate") && isMonoLargeMemory()) {
        char reasons[kListBytes] = {};
        DWORD needed = 0;
        if (SUCCEEDED(core_->WhyConstrained(object_, 0, keyword, option, reasons, sizeof reasons, &needed)) &&
            same(reasons, "TZHardDisk") && !reasons[std::strlen(reasons) + 1 + std::strlen(reasons + std::strlen(reasons) + 1) + 1])
            return FALSE;
    }
    return TRUE;
}

void FeatureContext::displayNames(const char* feature, const char* option, WCHAR* featureName, WCHAR* optionName) {
    featureName[0] = optionName[0] = 0;
    const int i = indexOf(feature);
    if (i >= 0 && hasFeature(feature)) {
        if (items_[i].pName) appendWide(featureName, 128, items_[i].pName);
        const int o = option ? infos_[i].options.IndexOf(option) : -1;
        if (o >= 0 && items_[i].pOptType && o < items_[i].pOptType->Count)
            appendWide(optionName, 128, items_[i].pOptType->pOptParam[o].pData);
        return;
    }
    DWORD type = 0, needed = 0;
    if (FAILED(core_->GetFeatureAttribute(object_, 0, feature, "DisplayName", &type, reinterpret_cast<PBYTE>(featureName),
                                          128 * sizeof(WCHAR), &needed)))
        appendAnsi(featureName, 128, feature);
    featureName[127] = 0;
    if (option && FAILED(core_->GetOptionAttribute(object_, 0, feature, option, "DisplayName", &type,
                                                   reinterpret_cast<PBYTE>(optionName), 128 * sizeof(WCHAR), &needed)))
        appendAnsi(optionName, 128, option);
    optionName[127] = 0;
}

BOOL FeatureContext::conflictWarning(const char* keyword, const char* option) {
    if (messagesOff) return FALSE;
    char reasons[kListBytes] = {};
    DWORD id = 0, size = 0;
    if (FAILED(WhyConstrainedAll(keyword, option, &id, reasons, sizeof reasons, &size)) || !reasons[0]) return FALSE;
    if (id == 1) {
        WCHAR format[512] = {};
        if (!resources_ || LoadStringW(resources_, kStrConflict, format, 512) <= 0) return FALSE;
        WCHAR itemName[128] = {}, optionName[128] = {}, reasonFeature[128] = {}, reasonOption[128] = {};
        const int i = indexOf(keyword);
        if (i >= 0 && items_[i].pName) appendWide(itemName, 128, items_[i].pName);
        const int o = i >= 0 ? infos_[i].options.IndexOf(option) : -1;
        if (o >= 0 && items_[i].pOptType && o < items_[i].pOptType->Count)
            appendWide(optionName, 128, items_[i].pOptType->pOptParam[o].pData);
        else
            PS_LOG(kPsLogError, "A keyword is not in agreement.");
        const char* reasonOpt = reasons + std::strlen(reasons) + 1;
        displayNames(reasons, *reasonOpt ? reasonOpt : nullptr, reasonFeature, reasonOption);
        const WCHAR* args[] = {itemName, optionName, reasonFeature, reasonOption};
        WCHAR text[1024] = {};
        formatWide(text, 1024, format, args, 4);
        (void)UiMessageBox(owner, text, MB_ICONWARNING | MB_OK);
    } else if (id > 23099) {
        (void)UiMessageBox(owner, MAKEINTRESOURCEW(id), MB_ICONWARNING | MB_OK);
    }
    return TRUE;
}

// A "$" setting's selection (or text) as the private device mode's defaults give it: the part
// is reset aside and put back.
BOOL FeatureContext::underDefaults(int i, LONG* selection, WCHAR* text, DWORD chars) {
    if (!private_) return FALSE;
    BYTE kept[kPrivateDevmodeSize];
    std::memcpy(kept, private_, sizeof kept);
    if (!SetDefaultPrivateDevmode(private_)) return FALSE;
    const DWORD source = source_;
    source_ = 0;
    const LONG sel = items_[i].Sel;
    WCHAR keptText[kTextBytes / 2] = {};
    const bool isText = items_[i].pOptType && items_[i].pOptType->Type == TVOT_EDITBOX;
    if (isText) std::memcpy(keptText, items_[i].pSel, kTextBytes);
    const BOOL ok = readItem(i);
    if (selection) *selection = items_[i].Sel;
    if (isText && text && chars) {
        DWORD n = 0;
        for (; n + 1 < chars && n < kTextBytes / 2 && items_[i].pSel[n]; ++n) text[n] = items_[i].pSel[n];
        text[n] = 0;
    }
    items_[i].Sel = sel;
    if (isText) std::memcpy(items_[i].pSel, keptText, kTextBytes);
    source_ = source;
    std::memcpy(private_, kept, sizeof kept);
    return ok;
}

BOOL FeatureContext::getDefaultOption(const char* keyword, char* out, DWORD size) {
    if (!keyword || !out || !size || !private_) return FALSE;
    auto put = [&](const char* text) {
        if (!text || std::strlen(text) >= size) return FALSE;
        std::strcpy(out, text);
        return TRUE;
    };
    if (same(keyword, "TZColorMode")) {
        char setting[64] = {};
        DWORD length = 0;
        if (getCoreOption("TZColorModeSetting", setting, sizeof setting, &length) && same(setting, "Black")) return put("Black");
    }
    auto coreDefault = [&](const char* feature) {
        DWORD type = 0, needed = 0;
        std::memset(out, 0, size);
        return SUCCEEDED(core_->GetFeatureAttribute(object_, 0, feature, "DefaultOption", &type,
                                                    reinterpret_cast<PBYTE>(out), size - 1, &needed)) &&
               out[0];
    };
    if (isPpdKeyword(keyword)) {
        BOOL ok = FALSE;
        if (const BuiltInDefault* d = builtInDefault(keyword); d && d->option) {
            ok = put(d->option);
        } else if (same(keyword, "PageSize")) {
            DWORD paper = 0;
            if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IPAPERSIZE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&paper),
                               sizeof paper / sizeof(WCHAR)) > 0) {
                ok = paper == 1 ? put("Letter") : paper == 5 ? put("Legal") : paper == 9 ? put("A4") : coreDefault("PageSize");
            } else {
                DWORD country = 0;
                (void)GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER,
                                     reinterpret_cast<LPWSTR>(&country), sizeof country / sizeof(WCHAR));
                const bool letter = (country >= 1 && country <= 2) || (country >= 50 && country <= 59) ||
                                    (country >= 500 && country <= 599);
                ok = put(letter ? "Letter" : "A4");
            }
        } else {
            ok = coreDefault(keyword);
        }
        char mode[32] = {};
        if (ok && same(keyword, "TZRGBCorrection") && same(out, "None") && currentOption("$GraphicsMode", mode, sizeof mode) &&
            same(mode, "Expert"))
            ok = put("Perceptual");
        return ok;
    }
    if (*keyword == '#' || *keyword == '%') {
        const BuiltInDefault* d = builtInDefault(keyword);
        return d && d->option ? put(d->option) : FALSE;
    }
    if (*keyword == '$') {
        const int i = indexOf(keyword);
        LONG sel = 0;
        if (i < 0 || !underDefaults(i, &sel, nullptr, 0)) return FALSE;
        return put(infos_[i].options.GetAt(sel));
    }
    return FALSE;
}

BOOL FeatureContext::getDefaultNumber(const char* keyword, LONG* out) {
    if (!keyword || !out) return FALSE;
    if (isPpdKeyword(keyword)) {
        char text[64] = {};
        DWORD type = 0, needed = 0;
        if (FAILED(core_->GetFeatureAttribute(object_, 0, keyword, "DefaultOption", &type, reinterpret_cast<PBYTE>(text),
                                              sizeof text - 1, &needed)))
            return FALSE;
        *out = LONG(std::atol(text));
        return TRUE;
    }
    if (*keyword == '#' || *keyword == '%') {
        if (const BuiltInDefault* d = builtInDefault(keyword); d && !d->option) *out = d->number;
        return TRUE;
    }
    if (*keyword == '$') {
        const int i = indexOf(keyword);
        return i >= 0 && underDefaults(i, out, nullptr, 0);
    }
    return FALSE;
}

BOOL FeatureContext::restoreDefaults(const StringList& keywords, int depth) {
    StringList list(keywords);
    if (list.Contains("%MetafileSpooling") && isJobRestricted()) (void)list.Remove("%MetafileSpooling");
    if (!list.Count()) return TRUE;
    const BYTE quiet = messagesOff;
    auto fail = [&] {
        DebugPrintf(kPsLogWarn, kPsSource, __LINE__, nullptr, "restoreDefaults() failed!");
        messagesOff = quiet;
        return FALSE;
    };
    if (depth > 5) return fail();
    if (depth == 0) messagesOff = 1;
    struct Saved {
        char value[64];
    };
    void* block = nullptr;
    if (!MemAllocZero(&block, DWORD(list.Count() * sizeof(Saved)))) return fail();
    Saved* saved = static_cast<Saved*>(block);
    struct Release {
        void* p;
        ~Release() { MemFree(p); }
    } release{block};
    for (int k = 0; k < list.Count(); ++k) {
        const char* f = list.GetAt(k);
        const OPTITEM* it = findItem(f);
        if (!it || !it->pOptType) continue;
        if (it->pOptType->Type == TVOT_UDARROW)
            std::snprintf(saved[k].value, sizeof saved[k].value, "%ld", long(it->Sel));
        else
            (void)currentOption(f, saved[k].value, sizeof saved[k].value);
    }
    // First pass: every default written.
    for (int k = 0; k < list.Count(); ++k) {
        const char* f = list.GetAt(k);
        const int i = indexOf(f);
        if (i < 0 || !items_[i].pOptType) continue;
        const BYTE type = items_[i].pOptType->Type;
        if (type == TVOT_EDITBOX) {
            if (isPpdKeyword(f)) continue;
            WCHAR text[kTextBytes / 2] = {};
            if (!underDefaults(i, nullptr, text, kTextBytes / 2)) return fail();
            std::memcpy(items_[i].pSel, text, kTextBytes);
            items_[i].Flags |= OPTIF_CHANGED | OPTIF_CHANGEONCE;
            if (!perPrinterText(f) && dm_) (void)dm_->Set(f, kDmWideText, text);
        } else if (type == TVOT_UDARROW) {
            LONG n = 0;
            if (!getDefaultNumber(f, &n) || !writeNumber(f, n)) return fail();
        } else if (type == TVOT_LISTBOX) {
            char option[128] = {};
            if (!getDefaultOption(f, option, sizeof option) || !applyOption(f, option)) return fail();
        }
    }
    // Second pass: from each saved value, the default's dependent changes, then the default.
    for (int k = 0; k < list.Count(); ++k) {
        const char* f = list.GetAt(k);
        const int i = indexOf(f);
        if (i < 0 || !items_[i].pOptType) continue;
        const BYTE type = items_[i].pOptType->Type;
        if (type == TVOT_UDARROW) {
            LONG n = 0;
            if (!getDefaultNumber(f, &n) || !writeNumber(f, LONG(std::atol(saved[k].value))) ||
                !applyChanges(f, nullptr, n, TRUE) || !writeNumber(f, n))
                return fail();
        } else if (type == TVOT_LISTBOX) {
            char option[128] = {};
            if (!getDefaultOption(f, option, sizeof option) || (saved[k].value[0] && !applyOption(f, saved[k].value)) ||
                !applyChanges(f, option, 0, FALSE) || !applyOption(f, option))
                return fail();
        }
    }
    // What still conflicts goes back to its default too, one level deeper.
    StringList conflicting;
    for (int k = 0; k < features_.Count(); ++k) {
        const char* f = features_.GetAt(k);
        const OPTITEM* it = findItem(f);
        if (!it || !it->pOptType || it->pOptType->Type != TVOT_LISTBOX) continue;
        char option[128] = {}, current[128] = {};
        if (!getDefaultOption(f, option, sizeof option) || !currentOption(f, current, sizeof current)) return fail();
        if (same(option, current)) continue;
        char reasons[kListBytes] = {};
        DWORD id = 0, size = 0;
        if (SUCCEEDED(WhyConstrainedAll(f, current, &id, reasons, sizeof reasons, &size)) && size > 1) conflicting.Add(f);
    }
    if (!restoreDefaults(conflicting, depth + 1)) return fail();
    if (depth == 0) {
        markAllItems();
        messagesOff = quiet;
    }
    return TRUE;
}

BOOL FeatureContext::applyChanges(const char* keyword, const char* option, LONG number, BOOL isNumber) {
    struct Collected {
        const char* feature;
        const char* option;
        DWORD message;
    };
    Collected collected[kMaxCollected] = {};
    int count = 0;
    char numberText[16] = {};
    if (isNumber) std::snprintf(numberText, sizeof numberText, "%ld", long(number));
    const char* proposed = isNumber ? numberText : option;
    for (const ChangeRule* rule : rulesOf(kChangeRules, keyword)) {
        const ChangeRule& r = *rule;
        if (!triggerMatches(r.options, r.negate, r.any, proposed)) continue;
        if (r.count && !evaluate(r.conditions, r.count, nullptr, 0)) continue;
        for (int a = 0; a < r.actionCount; ++a) {
            if (count == kMaxCollected) return FALSE;
            collected[count++] = {r.actions[a].feature, r.actions[a].option, r.message};
        }
    }
    if (!count) return TRUE;
    if (count > kMaxApplied) return FALSE;

    struct Undo {
        const char* feature;
        char old[64];
        char now[64];
        BOOL number;
        BOOL applied;
        DWORD message;
    };
    Undo undo[kMaxApplied] = {};
    int applied = 0;
    bool wantMessage = false;
    auto rollback = [&] {
        for (int u = 0; u < applied; ++u) {
            if (!undo[u].applied) continue;
            if (undo[u].number)
                (void)writeNumber(undo[u].feature, LONG(std::atol(undo[u].old)));
            else
                (void)applyOption(undo[u].feature, undo[u].old);
        }
    };
    for (int a = 0; a < count; ++a) {
        const char* f = collected[a].feature;
        if (!hasFeature(f) || (getItemFlags(f) & kItemFixed)) continue;
        char target[64] = {};
        if (same(collected[a].option, "DEFAULT")) {
            if (!getDefaultOption(f, target, sizeof target)) {
                rollback();
                return FALSE;
            }
        } else {
            std::snprintf(target, sizeof target, "%s", collected[a].option);
        }
        Undo& u = undo[applied++];
        u.feature = f;
        u.message = collected[a].message;
        std::snprintf(u.now, sizeof u.now, "%s", target);
        const OPTITEM* it = findItem(f);
        u.number = it && it->pOptType && it->pOptType->Type == TVOT_UDARROW;
        if (u.number)
            std::snprintf(u.old, sizeof u.old, "%ld", long(it->Sel));
        else
            (void)currentOption(f, u.old, sizeof u.old);
        u.applied = u.number ? writeNumber(f, LONG(std::atol(target))) : applyOption(f, target);
        if (u.applied && u.message) wantMessage = true;
    }
    if (!wantMessage || messagesOff) return TRUE;

    DWORD id = 0;
    for (int u = 0; u < applied; ++u)
        if (undo[u].applied && undo[u].message &&
            ((undo[u].message != kStrSpooling && undo[u].message != kStrJobTypeSpooling) || !same(undo[u].old, undo[u].now)))
            id = undo[u].message;
    if (id == 2) {
        WCHAR text[2048] = {};
        WCHAR head[256] = {};
        if (resources_) (void)LoadStringW(resources_, kStrChangedAsFollows, head, 256);
        appendWide(text, 2048, head);
        for (int u = 0; u < applied; ++u) {
            if (!undo[u].applied || undo[u].message != 2) continue;
            WCHAR fn[128], on[128];
            displayNames(undo[u].feature, undo[u].now, fn, on);
            const WCHAR* args[] = {fn, on};
            WCHAR line[300] = {};
            formatWide(line, 300, WTEXT("[%s] : [%s]\n"), args, 2);
            appendWide(text, 2048, line);
        }
        (void)UiMessageBox(owner, text, MB_ICONINFORMATION | MB_OK);
        return TRUE;
    }
    if (id == kStrSpooling || id == kStrJobTypeSpooling) {
        WCHAR olds[1024] = {}, news[1024] = {};
        for (int u = 0; u < applied; ++u) {
            if (!undo[u].applied || (undo[u].message != kStrSpooling && undo[u].message != kStrJobTypeSpooling) ||
                same(undo[u].old, undo[u].now))
                continue;
            WCHAR fn[128], on[128], oldName[128], unused[128];
            displayNames(undo[u].feature, undo[u].now, fn, on);
            displayNames(undo[u].feature, undo[u].old, unused, oldName);
            const WCHAR* n[] = {fn, on};
            const WCHAR* o[] = {fn, oldName};
            WCHAR line[300] = {};
            formatWide(line, 300, WTEXT("        [%s]:[%s]\n"), n, 2);
            appendWide(news, 1024, line);
            formatWide(line, 300, WTEXT("        [%s]:[%s]\n"), o, 2);
            appendWide(olds, 1024, line);
        }
        WCHAR format[1024] = {};
        if (resources_) (void)LoadStringW(resources_, id, format, 1024);
        WCHAR text[4096] = {};
        if (id == kStrSpooling) {
            const WCHAR* args[] = {olds, news};
            formatWide(text, 4096, format, args, 2);
        } else {
            WCHAR pf[128], po[128];
            displayNames(keyword, option, pf, po);
            const WCHAR* args[] = {pf, po, olds, news};
            formatWide(text, 4096, format, args, 4);
        }
        if (UiMessageBox(owner, text, MB_ICONINFORMATION | MB_OKCANCEL) == IDCANCEL) {
            rollback();
            return FALSE;
        }
        return TRUE;
    }
    if (id > 23099) (void)UiMessageBox(owner, MAKEINTRESOURCEW(id), MB_ICONWARNING | MB_OK);
    return TRUE;
}

BOOL FeatureContext::applyOption(const char* keyword, const char* option) {
    const int i = indexOf(keyword);
    if (i < 0) {
        PS_LOG(kPsLogError, "There is not corresponding OPTITEM or KeywordInfo.");
        return FALSE;
    }
    const int at = infos_[i].options.IndexOf(option);
    if (at < 0) {
        PS_LOG(kPsLogError, "There is not corresponding option keyword.");
        return FALSE;
    }
    if (*keyword == '%' || isPpdKeyword(keyword)) {
        char list[kListBytes] = {};
        const size_t f = std::strlen(keyword) + 1, o = std::strlen(option) + 1;
        if (f + o + 1 > sizeof list) return FALSE;
        std::memcpy(list, keyword, f);
        std::memcpy(list + f, option, o);
        DWORD result = 0;
        if (FAILED(core_->SetOptions(object_, kResolveConflicts, list, DWORD(f + o + 1), &result))) return FALSE;
    } else if (*keyword == '#') {
        selectionToField(devmode_, keyword, at);
    } else if (*keyword == '$') {
        if (same(keyword, "$UIStaple") || same(keyword, "$UIPunch")) {
            if (!setMerged(keyword, option)) return FALSE;
        } else if (!same(keyword, "$MailNotify") && !same(keyword, "$HighSpeedPrint")) {
            if (!dm_ || !dm_->Set(keyword, kDmOption, option)) {
                PS_LOG(kPsLogError, "Invalid Feature Keyword [%s].\n", keyword);
                return FALSE;
            }
        }
    }
    items_[i].Sel = at;
    items_[i].Flags |= OPTIF_CHANGED | OPTIF_CHANGEONCE;
    noteChanged(i, *keyword == '%' || isPpdKeyword(keyword));
    return TRUE;
}

BOOL FeatureContext::writeNumber(const char* keyword, LONG number) {
    const int i = indexOf(keyword);
    if (i < 0) {
        PS_LOG(kPsLogError, "There is not corresponding OPTITEM.");
        return FALSE;
    }
    items_[i].Sel = number;
    items_[i].Flags |= OPTIF_CHANGED | OPTIF_CHANGEONCE;
    noteChanged(i, *keyword == '%' || isPpdKeyword(keyword));
    if (*keyword == '#') {
        selectionToField(devmode_, keyword, number);
    } else if (*keyword == '%' || isPpdKeyword(keyword)) {
        char list[kListBytes] = {};
        const int n = std::snprintf(list, sizeof list - 1, "%s%c%ld", keyword, 0, long(number));
        if (n <= 0) return FALSE;
        DWORD result = 0;
        if (FAILED(core_->SetOptions(object_, kResolveConflicts, list, DWORD(n + 2), &result))) return FALSE;
    } else if (!dm_ || !dm_->Set(keyword, kDmS32, &number)) {
        PS_LOG(kPsLogError, "Invalid Feature Keyword [%s].\n", keyword);
        return FALSE;
    }
    return TRUE;
}

BOOL FeatureContext::setOption(const char* keyword, const char* option) {
    if (!keyword || !option || !hasFeature(keyword) || indexOf(keyword) < 0 ||
        (getItemFlags(keyword) & kItemFixed))
        return FALSE;
    if (!checksOff && optionInConflict(keyword, option)) {
        (void)conflictWarning(keyword, option);
        return FALSE;
    }
    if (!applyChanges(keyword, option, 0, FALSE)) return FALSE;
    if (!applyOption(keyword, option)) return FALSE;
    markChangedItems();
    return TRUE;
}

BOOL FeatureContext::setNumber(const char* keyword, LONG number) {
    if (!keyword || !hasFeature(keyword) || indexOf(keyword) < 0 || (getItemFlags(keyword) & kItemFixed))
        return FALSE;
    if (same(keyword, "$FitToPage")) {
        const StringList* options = getOptionList(keyword);
        const char* option = options ? options->GetAt(number) : nullptr;
        if (!option) return FALSE;
        if (!checksOff && optionInConflict(keyword, option)) {
            (void)conflictWarning(keyword, option);
            return FALSE;
        }
        if (!writeNumber(keyword, number)) return FALSE;
        if (applyChanges(keyword, option, 0, FALSE)) markChangedItems();
        return TRUE;
    }
    if (!writeNumber(keyword, number)) return FALSE;
    const BOOL accepted = applyChanges(keyword, nullptr, number, TRUE);
    if (accepted) markChangedItems();
    return accepted;
}

BOOL FeatureContext::setText(const char* keyword, const WCHAR* text) {
    if (!keyword || !text || !hasFeature(keyword) || (getItemFlags(keyword) & kItemFixed)) return FALSE;
    const int i = indexOf(keyword);
    if (i < 0 || !items_[i].pOptType || items_[i].pOptType->Type != TVOT_EDITBOX) return FALSE;
    // The buffer holds 128 characters and the terminator, whatever the text's length.
    WCHAR* buffer = items_[i].pSel;
    DWORD n = 0;
    for (; text[n] && n < kTextBytes / 2 - 1; ++n) buffer[n] = text[n];
    for (DWORD z = n; z < kTextBytes / 2; ++z) buffer[z] = 0;
    items_[i].Flags |= OPTIF_CHANGED | OPTIF_CHANGEONCE;
    noteChanged(i, FALSE);
    if (!perPrinterText(keyword) && dm_ && !dm_->Set(keyword, kDmWideText, buffer))
        PS_LOG(kPsLogError, "Invalid Feature Keyword [%s].\n", keyword);
    markChangedItems();
    return TRUE;
}

void FeatureContext::saveSelections() {
    for (WORD i = 0; items_ && i < built_; ++i) {
        if (!items_[i].pOptType) continue;
        if (items_[i].pOptType->Type == TVOT_EDITBOX)
            std::memcpy(saved_[i].pSel, items_[i].pSel, kTextBytes);
        else
            saved_[i].Sel = items_[i].Sel;
        saved_[i].Flags = items_[i].Flags;
    }
}

BOOL FeatureContext::undoChanges() {
    checksOff = 1;
    for (WORD i = 0; items_ && i < built_; ++i) {
        OPTITEM& it = items_[i];
        if (!it.pOptType) continue;
        if (it.pOptType->Type == TVOT_EDITBOX)
            std::memcpy(it.pSel, saved_[i].pSel, kTextBytes);
        else
            it.Sel = saved_[i].Sel;
        it.Flags = saved_[i].Flags;
    }
    for (WORD i = 0; items_ && i < built_; ++i) {
        const char* k = infos_[i].keyword;
        OPTITEM& it = items_[i];
        if (!k || !*k || *k == '!' || same(k, "$FeatureNone") || !it.pOptType) continue;
        if (it.pOptType->Type == TVOT_EDITBOX) {
            if (!perPrinterText(k) && dm_) (void)dm_->Set(k, kDmWideText, it.pSel);
        } else if (it.pOptType->Type == TVOT_UDARROW) {
            (void)writeNumber(k, it.Sel);
        } else if (const char* o = infos_[i].options.GetAt(it.Sel)) {
            if (*k == '$' && (same(k, "$UIStaple") || same(k, "$UIPunch"))) continue;  // their core feature is written
            (void)applyOption(k, o);
        }
    }
    markAllItems();
    checksOff = 0;
    return TRUE;
}

BOOL FeatureContext::commitPrinterValues() {
    for (WORD i = 0; items_ && i < built_ && values_; ++i) {
        const char* k = infos_[i].keyword;
        if (!k || *k != '$') continue;
        if (same(k, "$MailNotify")) {
            const char* o = infos_[i].options.GetAt(items_[i].Sel);
            (void)values_->SetFunctionEnabled(0x1, 1, same(o, "True"), source_);
        } else if (same(k, "$MailAddress") || same(k, "$StoredJobUserId")) {
            (void)values_->SetText(perPrinterName(k), items_[i].pSel, source_);
        } else if (same(k, "$StoredJobPassword")) {
            (void)values_->SetSecret(perPrinterName(k), items_[i].pSel, source_);
        }
    }
    return TRUE;
}

BOOL FeatureContext::loadValues(HWND ownerWindow, DWORD, DWORD) {
    if (loaded_) return TRUE;
    if (ownerWindow) owner = ownerWindow;
    source_ = values_ && values_->IsPSFeaturesDisabled(0) ? 1 : 2;
    for (WORD i = 0; items_ && i < built_; ++i) {
        const char* k = infos_[i].keyword;
        if (!k || !values_) continue;
        if (same(k, "$MailNotify")) {
            const int at = infos_[i].options.IndexOf(values_->IsFunctionEnabled(0x1, 1, source_) ? "True" : "False");
            items_[i].Sel = at < 0 ? 0 : at;
        } else if (perPrinterText(k)) {
            if (same(k, "$StoredJobPassword"))
                (void)values_->GetSecret(perPrinterName(k), items_[i].pSel, kTextBytes, source_);
            else
                (void)values_->GetText(perPrinterName(k), items_[i].pSel, kTextBytes, source_);
            items_[i].pSel[kTextBytes / 2 - 1] = 0;
        } else if (same(k, "$DocumentName") && dm_ && items_[i].pSel) {
            WCHAR wide[128] = {};
            if (dm_->Get(k, kDmWideText, wide, sizeof wide, FALSE))
                for (DWORD n = 0; n < 128 && wide[n]; ++n) items_[i].pSel[n] = wide[n];
        }
    }
    // A stored job cannot be kept without the device's storage: the sheet opens as a normal job.
    char job[32] = {};
    if (hasFeature("$JobType") && currentOption("$JobType", job, sizeof job) && !same(job, "Normal") &&
        !isHardDiskInstalled() && !isPresetKeyword("$JobType")) {
        const BYTE quiet = messagesOff;
        messagesOff = 1;
        checksOff = 1;
        (void)setOption("$JobType", "Normal");
        checksOff = 0;
        messagesOff = quiet;
    }
    // Reversed pages cannot stand with the account tool in use: they go back to front-to-back.
    char order[32] = {};
    if (hasFeature("%PageOrder") && currentOption("%PageOrder", order, sizeof order) && same(order, "BackToFront") &&
        isAccountToolInUse()) {
        const BYTE quiet = messagesOff;
        messagesOff = 1;
        checksOff = 1;
        (void)setOption("%PageOrder", "FrontToBack");
        checksOff = 0;
        messagesOff = quiet;
    }
    // Spooling cannot stand with a stored job or job accounting: it goes off, and the user is told.
    char spooling[16] = {};
    if (hasFeature("%MetafileSpooling") && currentOption("%MetafileSpooling", spooling, sizeof spooling) &&
        same(spooling, "True") && values_ && !values_->IsPSFeaturesDisabled(0) &&
        (values_->GetJobAccountStatus(source_) ||
         (hasFeature("$JobType") && currentOption("$JobType", job, sizeof job) && !same(job, "Normal")))) {
        const BYTE quiet = messagesOff;
        messagesOff = 1;
        if (setOption("%MetafileSpooling", "False")) {
            WCHAR format[512] = {}, name[128] = {}, optionName[128] = {};
            displayNames("%MetafileSpooling", "False", name, optionName);
            if (resources_ && LoadStringW(resources_, kStrChangedOnOpening, format, 512) > 0) {
                const WCHAR* args[] = {name, optionName};
                WCHAR text[1024] = {};
                formatWide(text, 1024, format, args, 2);
                (void)UiMessageBox(owner, text, MB_ICONINFORMATION | MB_OK);
            }
        }
        messagesOff = quiet;
    }
    // Mixed stapling the finisher cannot do with this paper and orientation is taken off.
    char paper[64] = {}, orientation[32] = {};
    if (finisherAChosen(*this) && mixedFlag("$UIStaple") && currentOption("PageSize", paper, sizeof paper) &&
        currentOption("%Orientation", orientation, sizeof orientation) && finisherABlocks(paper, orientation)) {
        const BYTE quiet = messagesOff;
        messagesOff = 1;
        checksOff = 1;
        const BOOL changed = setOption("$UIStaple", "None");
        checksOff = 0;
        messagesOff = quiet;
        if (changed) {
            WCHAR format[512] = {}, name[128] = {}, optionName[128] = {};
            displayNames("$UIStaple", "None", name, optionName);
            if (resources_ && LoadStringW(resources_, kStrChangedOnOpening, format, 512) > 0) {
                const WCHAR* args[] = {name, optionName};
                WCHAR text[1024] = {};
                formatWide(text, 1024, format, args, 2);
                (void)UiMessageBox(owner, text, MB_ICONINFORMATION | MB_OK);
            }
        }
    }
    markAllItems();
    for (WORD i = 0; items_ && i < built_ && presets_; ++i) {
        const char* k = infos_[i].keyword;
        const PresetEntry* e = k && *k ? presets_->Find(k) : nullptr;
        if (!e) continue;
        if (e->display == kPresetShown) {
            (void)setItemFlags(k, kItemDisabled | kItemHidden, FALSE);
            items_[i].Flags &= ~DWORD(OPTIF_HIDE | OPTIF_DISABLED);
        } else if (e->display == kPresetHidden) {
            (void)setItemFlags(k, kItemFixed | kItemHidden, TRUE);
            items_[i].Flags |= OPTIF_HIDE;
        } else if (e->display == kPresetDimmed) {
            (void)setItemFlags(k, kItemFixed | kItemDisabled, TRUE);
            items_[i].Flags |= OPTIF_DISABLED;
        }
    }
    loaded_ = 1;
    return TRUE;
}
