// The settings blob's layout as its reader walks it: a cursor that never moves past the end,
// and one item (head, selector, records) checked before any of it is handed on.
#pragma once

#include <windows.h>

#include "ddm_store.h"

namespace ddmblob {

inline constexpr DWORD kFlagText = 1, kFlagFont = 2;
inline constexpr DWORD kRecordHead = 12;  // a setting or TMBInfo record before its value
inline constexpr DWORD kItemHead = 6;
inline constexpr DWORD kLogFontABytes = 60;

inline WORD get16(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
inline DWORD get32(const BYTE* p) {
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

// A cursor over the blob that never moves past its end.
struct Reader {
    const BYTE* at;
    DWORD left;
    bool take(DWORD n, const BYTE** p) {
        if (n > left) return false;
        *p = at;
        at += n;
        left -= n;
        return true;
    }
};

inline bool validKind(WORD kind) { return (kind >= kDdmListSettings && kind <= kDdmListFaxAddresses) || kind == kDdmListTmb; }

// One item's head, selector and records, checked; `onRecord` sees each record, `onSelector` the
// selector after them.
template <typename OnRecord, typename OnSelector>
bool walkItem(Reader& r, OnRecord onRecord, OnSelector onSelector) {
    const BYTE* head = nullptr;
    if (!r.take(kItemHead, &head)) return false;
    const WORD kind = get16(head), count = get16(head + 2), selectorSize = get16(head + 4);
    if (!validKind(kind)) return false;
    const BYTE* selector = nullptr;
    if (!r.take(selectorSize, &selector)) return false;
    if (kind == kDdmListTmb) {
        const BYTE* rec = nullptr;
        const BYTE* value = nullptr;
        if (count || selectorSize || !r.take(kRecordHead, &rec) || !r.take(get16(rec + 8), &value)) return false;
        return onRecord(kind, WORD(0), DWORD(0), value, DWORD(get16(rec + 8)));
    }
    if (kind == kDdmListSettings && selectorSize) return false;
    if (kind == kDdmListFaxAddresses && selectorSize != 2) return false;
    if (kind >= kDdmListStamps && kind <= kDdmListMargins && (!selectorSize || selector[selectorSize - 1])) return false;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* rec = nullptr;
        const BYTE* value = nullptr;
        if (!r.take(kRecordHead, &rec)) return false;
        const DWORD flags = get32(rec + 4), size = get16(rec + 8);
        if (!r.take(size, &value)) return false;
        if ((flags & kFlagText) && (!size || value[size - 1])) return false;
        if (!(flags & kFlagText) && (flags & kFlagFont) && size != kLogFontABytes) return false;
        if (!(flags & (kFlagText | kFlagFont)) && size != 4) return false;
        if (!onRecord(kind, get16(rec), flags, value, size)) return false;
    }
    return onSelector(kind, selector, selectorSize);
}

inline bool headerFits(const BYTE* blob, DWORD size, Reader* items, WORD* count) {
    if (!blob || size < kDdmBlobHeaderSize || get16(blob) != kDdmBlobHeaderSize) return false;
    const DWORD total = get32(blob + kDdmBlobHeaderSize - 4);
    if (total < kDdmBlobHeaderSize || total > size) return false;
    *count = get16(blob + 2 + kDdmBlobDriverNameBytes + 8);
    *items = Reader{blob + kDdmBlobHeaderSize, total - kDdmBlobHeaderSize};
    return true;
}

}  // namespace ddmblob
