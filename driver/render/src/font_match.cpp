// Device font matching: the substitution table first, then the score. Scores are kept per
// candidate; each step raises those of the candidates still leading, so that the first step
// that tells them apart decides, and the list order breaks the last tie.
#include "font_match.h"

#include <atomic>
#include <memory>
#include <new>

#include "drvhelpers.h"
#include "printer_store.h"
#include "wtext.h"

namespace {

// Group tables: each group's names end with a null entry, the table with a second one.
#define FONT_GROUP_ARIAL WTEXT("Arial"), WTEXT("CS Triumvirate"), WTEXT("Helv"), WTEXT("Helvetica"), WTEXT("Swiss"), nullptr
#define FONT_GROUP_COURIER WTEXT("Courier New"), WTEXT("CS Courier"), WTEXT("Courier"), nullptr
#define FONT_GROUP_TIMES                                                                                      \
    WTEXT("Times New Roman"), WTEXT("CS Times Roman"), WTEXT("Tms Rmn"), WTEXT("Times Roman"),                \
        WTEXT("TimesRoman"), WTEXT("Times"), WTEXT("TmsRmn"), WTEXT("Varitimes"), WTEXT("Dutch"),             \
        WTEXT("TimesNewRomanPS"), nullptr
// The device's resident Japanese faces with the system's usual equivalents; the vertical forms
// carry the at sign. Proportional and fixed faces are kept apart.
#define FONT_GROUP_MINCHO WTEXT("MS Mincho"), WTEXT("Mincho"), WTEXT("HeiseiMin"), nullptr
#define FONT_GROUP_PMINCHO WTEXT("MS PMincho"), WTEXT("PMincho"), nullptr
#define FONT_GROUP_VMINCHO WTEXT("@MS Mincho"), WTEXT("@Mincho"), WTEXT("@HeiseiMin"), nullptr
#define FONT_GROUP_VPMINCHO WTEXT("@MS PMincho"), WTEXT("@PMincho"), nullptr
#define FONT_GROUP_GOTHIC WTEXT("MS Gothic"), WTEXT("Gothic"), WTEXT("HeiseiKakuGo"), nullptr
#define FONT_GROUP_PGOTHIC WTEXT("MS PGothic"), WTEXT("PGothic"), nullptr
#define FONT_GROUP_VGOTHIC WTEXT("@MS Gothic"), WTEXT("@Gothic"), WTEXT("@HeiseiKakuGo"), nullptr
#define FONT_GROUP_VPGOTHIC WTEXT("@MS PGothic"), WTEXT("@PGothic"), nullptr

const WCHAR* const kGroups3[] = {FONT_GROUP_ARIAL, FONT_GROUP_COURIER, FONT_GROUP_TIMES, nullptr};
const WCHAR* const kGroups7[] = {FONT_GROUP_MINCHO, FONT_GROUP_VMINCHO, FONT_GROUP_GOTHIC, FONT_GROUP_VGOTHIC,
                                 FONT_GROUP_ARIAL,  FONT_GROUP_COURIER, FONT_GROUP_TIMES,  nullptr};
const WCHAR* const kGroups15[] = {
    FONT_GROUP_MINCHO,
    FONT_GROUP_PMINCHO,
    FONT_GROUP_VMINCHO,
    FONT_GROUP_VPMINCHO,
    FONT_GROUP_GOTHIC,
    FONT_GROUP_PGOTHIC,
    FONT_GROUP_VGOTHIC,
    FONT_GROUP_VPGOTHIC,
    FONT_GROUP_ARIAL,
    FONT_GROUP_COURIER,
    FONT_GROUP_TIMES,
    WTEXT("Bookman Old Style"), WTEXT("ITC Bookman"), WTEXT("Bookman"), nullptr,
    WTEXT("Century"), WTEXT("Classic"), nullptr,
    WTEXT("Century Schoolbook"), WTEXT("NewCenturySchlbk"), WTEXT("NewCenturySchoolBook"),
    WTEXT("New Century SchoolBook"), WTEXT("CenturySchoolBook"), nullptr,
    WTEXT("Book Antiqua"), WTEXT("Modern"), WTEXT("Bookman Antiqua"), WTEXT("Zapf Calligraphic"),
    WTEXT("ZapfCalligraphic"), WTEXT("Paratino"), nullptr,
    nullptr,
};

struct GroupTable {
    const WCHAR* const* names;
    int count;
};
constexpr GroupTable kTables[] = {{kGroups7, 7}, {kGroups3, 3}, {kGroups15, 15}};
constexpr int kTable7 = 0, kTable3 = 1, kTable15 = 2;

std::atomic<int> g_table{kTable15};

// The first name of group `g`, or null when the table has no such group.
const WCHAR* const* groupAt(int g) {
    const GroupTable& t = kTables[g_table.load()];
    if (g < 0 || g >= t.count) return nullptr;
    const WCHAR* const* p = t.names;
    for (int i = 0; i < g; ++i) {
        while (*p) ++p;
        ++p;
    }
    return p;
}

const WCHAR* const kSwissForRoman[] = {WTEXT("Century"), WTEXT("Century Gothic"), WTEXT("Colonna MT"),
                                       WTEXT("Footlight MT Light"), WTEXT("Garamond")};
const WCHAR* const kSwissForModern[] = {WTEXT("Arial"), WTEXT("Arial Black"), WTEXT("Arial Narrow"),
                                        WTEXT("Arial Rounded MT Bold"), WTEXT("Kino MT")};

template <size_t N>
bool nameIn(const WCHAR* name, const WCHAR* const (&list)[N]) {
    for (const WCHAR* n : list)
        if (!_wcsicmp(name, n)) return true;
    return false;
}

inline constexpr BYTE kFamilyMask = 0xF0, kFamilyRoman = 0x10, kFamilySwiss = 0x20, kFamilyModern = 0x30;
inline constexpr BYTE kPitchMask = 0x03;
inline constexpr WCHAR kVerticalMark = 0x40;
inline constexpr ULONG kStackScores = 80;

// The score of each candidate: on the stack for the usual lists, on the heap for longer ones.
class Scores {
public:
    explicit Scores(ULONG n) : n_(n) {
        if (n <= kStackScores) {
            p_ = stack_;
        } else {
            heap_.reset(new (std::nothrow) int[n]());
            p_ = heap_.get();
        }
    }
    bool ok() const { return p_ != nullptr; }
    int& operator[](ULONG i) { return p_[i]; }
    int best() const {
        int b = 0;
        for (ULONG i = 0; i < n_; ++i)
            if (p_[i] > b) b = p_[i];
        return b;
    }
    // The first candidate with the best score.
    ULONG first() const {
        const int b = best();
        for (ULONG i = 0; i < n_; ++i)
            if (p_[i] == b) return i;
        return 0;
    }

private:
    ULONG n_;
    int stack_[kStackScores]{};
    std::unique_ptr<int[]> heap_;
    int* p_ = nullptr;
};

bool bothLow(BYTE a, BYTE b) { return a < 3 && b < 3; }

// Weight and slant for the candidates with the best score.
void weighStyle(Scores& s, ULONG count, const FontCandidate* c, const FONTOBJ* font, const IFIMETRICS* ifi) {
    const int best = s.best();
    const bool italicWanted = (font->flFontType & FO_SIM_ITALIC) || (ifi->fsSelection & FM_SEL_ITALIC);
    const int w = ifi->usWinWeight;
    for (ULONG i = 0; i < count; ++i) {
        if (s[i] != best) continue;
        const bool italic = c[i].italic != 0;
        int bonus = italic == italicWanted ? 57 : (italicWanted ? 45 : 0);
        const int v = c[i].weight;
        if (w >= v) bonus += 30;
        s[i] += bonus - (w > v ? w - v : v - w) / 100 + 10;
    }
}

bool argumentsMissing(WCHAR** cache, FONTOBJ* font, const WCHAR* faceName, HANDLE printer, void* context,
                      ULONG* chosen) {
    return !cache || !font || !faceName || !printer || !context || !chosen;
}

}  // namespace

int FontGroups_Select(int kind) {
    switch (kind) {
    case kFontGroups7: g_table = kTable7; return 1;
    case kFontGroups15: g_table = kTable15; return 1;
    case kFontGroups3: g_table = kTable3; return 1;
    default: return 0;
    }
}

int FontGroups_Get(int mode, int group, int index, const WCHAR** name) {
    if (mode == kFontGroupsCount) return kTables[g_table.load()].count;
    if (mode != kFontGroupsName || !name || index < 0) return 0;
    const WCHAR* const* p = groupAt(group);
    if (!p) return 0;
    for (int i = 0; i < index && *p; ++i) ++p;
    *name = *p;
    return 1;
}

void Job_SelectFontGroups() { (void)FontGroups_Select(kFontGroups3); }

int Font_NamePrefixCompare(const WCHAR* a, const WCHAR* b) {
    const size_t la = wcslen(a), lb = wcslen(b);
    return _wcsnicmp(a, b, la < lb ? la : lb);
}

int Font_MatchBySubstitution(WCHAR** cache, FONTOBJ* font, const WCHAR* faceName, HANDLE printer, void* context,
                             ULONG count, const FontCandidate* c, ULONG* chosen) {
    if (argumentsMissing(cache, font, faceName, printer, context, chosen)) return kFontMatchBad;
    if (!count || !c || !faceName[0]) return kFontMatchNone;
    if (!*cache) *cache = FontSub_LoadOrDefault(printer);
    if (!*cache) return kFontMatchBad;
    const WCHAR* substitute = Text_FindInList(*cache, faceName);
    if (!substitute) return kFontMatchNone;
    Scores s(count);
    if (!s.ok()) return kFontMatchNoMemory;
    for (ULONG i = 0; i < count; ++i) {
        if (!c[i].name) return kFontMatchBad;
        if (!wcscmp(c[i].name, substitute)) s[i] += 2;
    }
    const int named = s.best();
    if (!named) return kFontMatchNone;
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    if (!ifi) return kFontMatchNoMetrics;
    const BYTE tt = ifi->jWinCharSet;
    for (ULONG i = 0; i < count; ++i)
        if (s[i] == named && (bothLow(c[i].charSet, tt) || (c[i].charSet >= 3 && tt >= 3 && c[i].charSet == tt)))
            s[i] += 16;
    if (s.best() == named) return kFontMatchNone;
    weighStyle(s, count, c, font, ifi);
    *chosen = s.first();
    return kFontMatchFound;
}

int Font_MatchDeviceFont(WCHAR** cache, FONTOBJ* font, const WCHAR* faceName, HANDLE printer, void* context,
                         ULONG count, const FontCandidate* c, ULONG* chosen) {
    if (argumentsMissing(cache, font, faceName, printer, context, chosen)) return kFontMatchBad;
    const int sub = Font_MatchBySubstitution(cache, font, faceName, printer, context, count, c, chosen);
    if (sub == kFontMatchFound || sub == kFontMatchNoMemory) return sub;
    if (!count || !c) return kFontMatchNone;
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    if (!ifi) return kFontMatchNoMetrics;
    Scores s(count);
    if (!s.ok()) return kFontMatchNoMemory;
    const WCHAR* ttName = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
    for (ULONG i = 0; i < count; ++i)
        if (c[i].charSet == ifi->jWinCharSet) s[i] += 16;

    bool byName = false;
    if (faceName[0]) {
        const int before = s.best();
        const WCHAR* const* group = nullptr;
        for (int g = 0; !group && g < FontGroups_Get(kFontGroupsCount); ++g)
            for (const WCHAR* const* m = groupAt(g); *m; ++m)
                if (!Font_NamePrefixCompare(*m, ttName)) {
                    group = groupAt(g);
                    break;
                }
        const bool ttVertical = ttName[0] == kVerticalMark;
        for (ULONG i = 0; i < count; ++i) {
            if (!c[i].name) return kFontMatchBad;
            if (!c[i].name[0] || (c[i].name[0] == kVerticalMark) != ttVertical) continue;
            int bonus = _wcsicmp(c[i].name, ttName) ? 1 : 4;
            for (const WCHAR* const* m = group; m && *m; ++m)
                if (!Font_NamePrefixCompare(*m, c[i].name)) {
                    bonus = 2;
                    break;
                }
            s[i] += bonus;
        }
        byName = s.best() - before >= 2;
    }

    if (!byName) {
        const int best = s.best();
        const BYTE tt = ifi->jWinPitchAndFamily;
        const BYTE ttPitch = tt & kPitchMask, ttFamily = tt & kFamilyMask;
        for (ULONG i = 0; i < count; ++i) {
            if (s[i] != best) continue;
            const bool variable = c[i].pitchAndFamily & 1;
            if ((variable && ttPitch == VARIABLE_PITCH) || (!variable && ttPitch == FIXED_PITCH)) s[i] += 16;
            const BYTE family = c[i].pitchAndFamily & kFamilyMask;
            // These faces call themselves swiss but look roman or modern: a device font of that
            // family counts as of the face's family and gets 4 besides, so that it wins over a
            // swiss one of the same pitch (4 alone would leave the swiss one 4 ahead).
            const bool truer = ttFamily == kFamilySwiss &&
                               ((family == kFamilyRoman && nameIn(ttName, kSwissForRoman)) ||
                                (family == kFamilyModern && nameIn(ttName, kSwissForModern)));
            if (family == ttFamily || truer) s[i] += 8;
            if (truer) s[i] += 4;
        }
    }
    weighStyle(s, count, c, font, ifi);
    *chosen = s.first();
    return kFontMatchFound;
}
