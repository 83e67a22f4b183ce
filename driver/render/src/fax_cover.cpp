// The fax cover sheet's text items: which text each row of the four layout tables takes, how a
// long text is split into lines of the row's width, and where each line lands.
#include "fax_cover.h"

#include <cstring>

#include "drvmem.h"
#include "module_paths.h"

namespace {

// What a row shows; the same kind means another text in another table.
enum RowKind : SHORT {
    kRowText0 = 0,   // header: the short text
    kRowLabel = 1,   // the row's own label
    kRowText2 = 2,   // recipient: its name; message: the first text
    kRowTitle3 = 3,  // recipient: a title chosen by the first label switch
    kRowText4 = 4,   // recipient: its second text; message: the message
    kRowTitle5 = 5,  // recipient: a title chosen by the second label switch
    kRowText6 = 6,
    kRowNumberLabel = 7,
    kRowText8 = 8,   // recipient: the number; message: the last text, fitted to 107 mm
    kRowSender9 = 9,
    kRowSender10 = 10,
    kRowEnd = 11,
};

enum Table { kTableHeader, kTableRecipient, kTableMessage, kTableSender, kTableCount };

inline constexpr UINT kStrTitle3First = 1770, kStrTitle3Second = 1771;
inline constexpr UINT kStrTitle5First = 1772, kStrTitle5Second = 1773;
inline constexpr int kLabelUnits = 50;
// A text of this many ANSI bytes or more in a kind-8 row is shrunk to fit this width (mm).
inline constexpr int kFitFromBytes = 52;
inline constexpr double kFitWidthMm = 107.0;
inline constexpr double kMmPerPoint = 25.4 / 72;

#define ROW(kind, label, right, size, x, y, width, lines, adv) \
    { kind, label, 1, right, 0, size, x, y, width, lines, adv }
#define END { kRowEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }

// check-driver-numbers: table begin (the cover sheet's layout, string numbers of its labels)
const FaxCoverRow kHeader[2][3] = {
    {ROW(kRowLabel, 1774, 1, 100, 1750, 518, 0, 1, 0), ROW(kRowText0, 0, 1, 100, 1397, 518, 0, 1, 0), END},
    {ROW(kRowLabel, 1775, 1, 100, 1750, 518, 0, 1, 0), ROW(kRowText0, 0, 1, 100, 1715, 518, 0, 1, 0), END},
};
// The second variant has no title rows.
const FaxCoverRow kRecipient[2][8] = {
    {ROW(kRowLabel, 1776, 0, 110, 350, 680, 0, 1, 0), ROW(kRowText2, 0, 0, 145, 680, 669, 40, 1, 0),
     ROW(kRowTitle3, 0, 0, 120, 1708, 676, 0, 1, 0), ROW(kRowText4, 0, 0, 90, 680, 762, 40, 2, 40),
     ROW(kRowTitle5, 0, 1, 90, 1750, 762, 0, 1, 0), ROW(kRowNumberLabel, 1778, 0, 90, 350, 870, 0, 1, 0),
     ROW(kRowText8, 0, 0, 120, 680, 864, 100, 1, 0), END},
    {ROW(kRowLabel, 1777, 0, 110, 350, 680, 0, 1, 0), ROW(kRowText2, 0, 0, 145, 680, 669, 40, 1, 0),
     ROW(kRowText4, 0, 0, 90, 680, 762, 40, 2, 40), ROW(kRowNumberLabel, 1779, 0, 90, 350, 870, 0, 1, 0),
     ROW(kRowText8, 0, 0, 120, 680, 864, 100, 1, 0), END, END, END},
};
// The message and sender blocks differ between the variants only in their labels.
#define MESSAGE(subject, pages, reference)                                                                    \
    {ROW(kRowLabel, subject, 0, 110, 350, 1021, 0, 1, 0), ROW(kRowText2, 0, 0, 145, 680, 1010, 40, 1, 0),      \
     ROW(kRowText4, 0, 0, 90, 680, 1101, 40, 5, 40),      ROW(kRowLabel, pages, 0, 90, 350, 1335, 0, 1, 0),    \
     ROW(kRowText6, 0, 0, 140, 680, 1323, 30, 1, 0),      ROW(kRowLabel, reference, 0, 90, 350, 1418, 0, 1, 0), \
     ROW(kRowText8, 0, 0, 140, 680, 1406, 30, 1, 0),      END}
#define SENDER(from, notes)                                                                                   \
    {ROW(kRowLabel, from, 0, 100, 350, 1650, 0, 1, 0), ROW(kRowSender9, 0, 0, 130, 680, 1640, 40, 1, 0),       \
     ROW(kRowLabel, notes, 0, 90, 350, 1744, 0, 1, 0), ROW(kRowSender10, 0, 0, 110, 680, 1744, 40, 16, 49), END}
const FaxCoverRow kMessage[2][8] = {MESSAGE(1780, 1782, 1784), MESSAGE(1781, 1783, 1785)};
const FaxCoverRow kSender[2][5] = {SENDER(1786, 1788), SENDER(1787, 1789)};
// check-driver-numbers: table end

#undef ROW
#undef END
#undef MESSAGE
#undef SENDER

const FaxCoverRow* tableRows(int table, int variant) {
    switch (table) {
    case kTableHeader: return kHeader[variant];
    case kTableRecipient: return kRecipient[variant];
    case kTableMessage: return kMessage[variant];
    default: return kSender[variant];
    }
}

// The record's fields come from device modes and lists any application can fill: a text is
// taken as far as a field of `units` holds it with its terminator, whether one is there or not.
template <size_t N>
void copyField(WCHAR (&out)[N], const WCHAR* field, size_t units) {
    size_t n = 0;
    while (n + 1 < units && n + 1 < N && field[n]) ++n;
    std::memcpy(out, field, n * sizeof(WCHAR));
    out[n] = 0;
}

// The address record keeps the name and the second text among bytes it does not name.
template <size_t N>
void copyAddressText(WCHAR (&out)[N], const FaxAddressRecord& address, size_t offset, size_t units) {
    WCHAR field[kFaxSecondUnits];
    std::memcpy(field, reinterpret_cast<const BYTE*>(&address) + offset, units * sizeof(WCHAR));
    copyField(out, field, units);
}

void loadLabel(HMODULE labels, UINT id, WCHAR (&out)[kLabelUnits + 1]) {
    out[0] = 0;
    if (!labels || LoadStringW(labels, id, out, kLabelUnits + 1) <= 0) out[0] = 0;
}

// The ANSI byte count of a text; 0 when it cannot be converted.
int ansiBytes(LPCWSTR text) {
    char* ansi = nullptr;
    int length = 0;
    if (!Text_ToAnsiAcp(text, &ansi, &length)) return 0;
    Mem_Free(ansi);
    return length;
}

// A text cut to an item's length, never between the halves of a surrogate pair.
void cutToItem(WCHAR (&out)[kFaxCoverTextUnits + 1], LPCWSTR text) {
    size_t n = 0;
    while (n < kFaxCoverTextUnits && text[n]) ++n;
    if (n == kFaxCoverTextUnits && text[n] && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00) --n;
    std::memcpy(out, text, n * sizeof(WCHAR));
    out[n] = 0;
}

bool addLine(FaxCoverLine* lines, int* count, const char* bytes, int length) {
    char* piece = static_cast<char*>(Mem_Alloc(SIZE_T(length) + 1));
    if (!piece) return false;
    std::memcpy(piece, bytes, size_t(length));
    WCHAR* wide = nullptr;
    int units = 0;
    const int ok = Text_FromAnsiAcp(piece, &wide, &units);
    Mem_Free(piece);
    if (!ok) return false;
    cutToItem(lines[*count].text, wide);
    Mem_Free(wide);
    ++*count;
    return true;
}

// Everything a row can show, gathered once per destination.
struct CoverTexts {
    HMODULE labels;
    const CoverSettings* cover;
    WCHAR name[kFaxNameUnits];
    WCHAR second[kFaxSecondUnits];
    WCHAR number[kFaxCoverTextUnits + 16];
    bool hasNumber;  // not a literal dial string, and the recipient block is not cut to its name
    WCHAR sender[41];
    WCHAR senderText[671];
    WCHAR shortText[6];
    WCHAR altName[30];
    WCHAR text1820[42];
    WCHAR message[210];
    WCHAR text1822[32];
    WCHAR text1823[32];
    WCHAR label[kLabelUnits + 1];
};

void fillTexts(CoverTexts& t, HMODULE labels, const FaxDestination* recipient, const CoverSettings* cover,
               const FaxDialSettings* dial) {
    t.labels = labels;
    t.cover = cover;
    copyAddressText(t.name, recipient->address, kFaxNameOffset, kFaxNameUnits);
    copyAddressText(t.second, recipient->address, kFaxSecondOffset, kFaxSecondUnits);
    copyField(t.sender, recipient->sender, 41);
    copyField(t.senderText, recipient->senderText, 671);
    copyField(t.shortText, cover->shortText, 5);
    copyField(t.altName, cover->altName, 29);
    copyField(t.text1820, cover->text1820, 41);
    copyField(t.message, cover->message, 209);
    copyField(t.text1822, cover->text1822, 31);
    copyField(t.text1823, cover->text1823, 31);
    t.hasNumber = recipient->address.form != 1 && cover->alternative != 1;
    t.number[0] = 0;
    WCHAR prefix[6] = {};
    if (cover->dialPrefix == 1 && dial) {
        if (recipient->address.prefixSelector == 2) copyField(prefix, dial->prefixA, 6);
        else if (recipient->address.prefixSelector == 1) copyField(prefix, dial->prefixB, 6);
    }
    WCHAR number[129];
    copyField(number, recipient->address.number, 129);
    size_t n = 0;
    for (size_t i = 0; prefix[i]; ++i) t.number[n++] = prefix[i];
    for (size_t i = 0; number[i]; ++i) t.number[n++] = number[i];
    t.number[n] = 0;
}

// The text of one row, or null when the row shows nothing for this destination.
LPCWSTR rowText(CoverTexts& t, int table, const FaxCoverRow& row) {
    const bool full = t.cover->alternative != 1;
    if (row.kind == kRowLabel || row.kind == kRowNumberLabel) {
        if (row.kind == kRowNumberLabel && !t.hasNumber) return nullptr;
        loadLabel(t.labels, row.labelId, t.label);
        return t.label;
    }
    switch (table) {
    case kTableHeader: return row.kind == kRowText0 ? t.shortText : nullptr;
    case kTableRecipient:
        switch (row.kind) {
        case kRowText2: return full ? t.name : t.altName;
        case kRowTitle3:
        case kRowTitle5: {
            const WORD choice = row.kind == kRowTitle3 ? t.cover->labelSwitch1 : t.cover->labelSwitch2;
            const UINT first = row.kind == kRowTitle3 ? kStrTitle3First : kStrTitle5First;
            const UINT second = row.kind == kRowTitle3 ? kStrTitle3Second : kStrTitle5Second;
            if (!full || (choice != 1 && choice != 2)) return nullptr;
            loadLabel(t.labels, choice == 1 ? first : second, t.label);
            return t.label;
        }
        case kRowText4: return full ? t.second : nullptr;
        case kRowText8: return t.hasNumber ? t.number : nullptr;
        default: return nullptr;
        }
    case kTableMessage:
        switch (row.kind) {
        case kRowText2: return t.text1820;
        case kRowText4: return t.message;
        case kRowText6: return t.text1822;
        case kRowText8: return t.text1823;
        default: return nullptr;
        }
    default:
        return row.kind == kRowSender9 ? t.sender : row.kind == kRowSender10 ? t.senderText : nullptr;
    }
}

}  // namespace

int FaxCover_SplitLines(LPCWSTR text, int lineWidth, int maxLines, FaxCoverLine** lines, int* count) {
    if (!lines || !count) return 0;
    *lines = nullptr;
    *count = 0;
    if (!text || lineWidth < 1 || maxLines < 0) return 0;
    char* ansi = nullptr;
    int length = 0;
    if (!Text_ToAnsiAcp(text, &ansi, &length)) return 0;
    auto* out = static_cast<FaxCoverLine*>(Mem_Alloc(SIZE_T(maxLines ? maxLines : 1) * sizeof(FaxCoverLine)));
    if (!out) {
        Mem_Free(ansi);
        return 0;
    }
    int n = 0, start = 0, held = 0, i = 0;
    bool ok = true;
    while (ok && i < length && n < maxLines) {
        if (ansi[i] == '\r' && i + 1 < length && ansi[i + 1] == '\n') {
            ok = addLine(out, &n, ansi + start, held);
            i += 2;
            start = i, held = 0;
            continue;
        }
        const int width = IsDBCSLeadByte(BYTE(ansi[i])) && i + 1 < length ? 2 : 1;
        if (held + width <= lineWidth) {
            held += width, i += width;
        } else {
            // The character opens the next line. One wider than a whole line would open it
            // again and again: it is dropped with the rest of the text instead.
            if (held == 0) break;
            ok = addLine(out, &n, ansi + start, held);
            start = i, held = 0;
        }
    }
    if (ok && n < maxLines && held > 0) ok = addLine(out, &n, ansi + start, held);
    Mem_Free(ansi);
    if (!ok) {
        Mem_Free(out);
        return 0;
    }
    *lines = out;
    *count = n;
    return 1;
}

void FaxCover_LayoutText(LPCWSTR text, const FaxCoverRow* row, FaxCoverItem* items, int* count) {
    if (!text || !text[0] || !row || !items || !count || *count < 0) return;
    FaxCoverLine single;
    FaxCoverLine* lines = &single;
    int n = 1;
    if (row->lines < 2) cutToItem(single.text, text);
    else if (!FaxCover_SplitLines(text, row->lineWidth, row->lines, &lines, &n)) return;
    SHORT size = SHORT(row->size);
    if (row->kind == kRowText8) {
        const int bytes = ansiBytes(text);
        if (bytes >= kFitFromBytes) size = SHORT(kFitWidthMm / bytes * 2 / kMmPerPoint * 10);
    }
    const double em = row->size / 10.0 * kMmPerPoint;
    for (int i = 0; i < n && *count < kFaxCoverMaxItems; ++i) {
        FaxCoverItem& item = items[*count];
        int x = row->x;
        if (row->rightAligned == 1) x -= int(em * (ansiBytes(lines[i].text) * 0.5) * 10);
        int y = row->y + i * row->lineAdvance;
        if (row->verticalMode == 2) y -= int(em * 0.86 * 10);
        // A line wider than the space before its right edge starts at the page's edge rather
        // than at a coordinate that wrapped round.
        item.x = WORD(x < 0 ? 0 : x);
        item.y = WORD(y < 0 ? 0 : y);
        item.size = size;
        item.style = row->style;
        std::memcpy(item.text, lines[i].text, sizeof item.text);
        ++*count;
    }
    if (lines != &single) Mem_Free(lines);
}

int FaxCover_BuildItemsFrom(HMODULE labels, const FaxDestination* recipient, const CoverSettings* cover,
                            const FaxDialSettings* dial, FaxCoverItem** items, int* count) {
    if (!items || !count) return 0;
    *items = nullptr;
    *count = 0;
    if (!recipient || !cover) return 0;
    auto* list = static_cast<FaxCoverItem*>(Mem_Alloc(kFaxCoverMaxItems * sizeof(FaxCoverItem)));
    if (!list) return 0;
    auto* texts = static_cast<CoverTexts*>(Mem_Alloc(sizeof(CoverTexts)));
    if (!texts) {
        Mem_Free(list);
        return 0;
    }
    fillTexts(*texts, labels, recipient, cover, dial);
    const int variant = cover->variant != 0 ? 1 : 0;
    int n = 0;
    for (int table = 0; table < kTableCount; ++table)
        for (const FaxCoverRow* row = tableRows(table, variant); row->kind != kRowEnd; ++row)
            FaxCover_LayoutText(rowText(*texts, table, *row), row, list, &n);
    Mem_Free(texts);
    *items = list;
    *count = n;
    return 1;
}

int FaxCover_BuildItems(const FaxDestination* recipient, const CoverSettings* cover, const FaxDialSettings* dial,
                        FaxCoverItem** items, int* count) {
    return FaxCover_BuildItemsFrom(ResModule_Get(), recipient, cover, dial, items, count);
}
