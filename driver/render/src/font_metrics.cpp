// Device font metrics: the cursor over a font record's metrics block and its width lookups.
// The blocks come from a description file, so no read leaves the block: each goes through the
// cursor's limit, and a text counts only when its NUL lies inside.
#include "font_metrics.h"

#include <cstring>

namespace {

inline constexpr DWORD kAtFlag = 24, kAtValue25 = 25, kAtFirst = 29, kAtLast = 30, kAtHeight = 35, kAtName = 39,
                       kAtDefault = 53, kAtSingleTable = 57, kAtHex = 73, kAtDouble = 77;
inline constexpr SHORT kDefaultWhenZero = 81;
inline constexpr DWORD kRangeEntry = 6, kSegmentEntry = 8, kPairEntry = 4;

// A byte at base + offset; 0 and `ok` cleared outside the block.
BYTE read8(FontMetrics* m, DWORD offset) {
    const unsigned long long at = (unsigned long long)m->base + offset;
    if (at >= m->limit) {
        m->ok = 0;
        return 0;
    }
    return m->block[at];
}

WORD read16(FontMetrics* m, DWORD offset) {
    const unsigned long long at = (unsigned long long)m->base + offset;
    if (at + 2 > m->limit) {
        m->ok = 0;
        return 0;
    }
    return WORD(m->block[at] | m->block[at + 1] << 8);
}

DWORD read32(FontMetrics* m, DWORD offset) { return read16(m, offset) | DWORD(read16(m, offset + 2)) << 16; }

// The offset of a field that points into the block: 0 (absent, `ok` cleared) when it lies at or
// beyond its end.
DWORD inside(FontMetrics* m, DWORD offset) {
    if (offset < m->limit) return offset;
    m->ok = 0;
    return 0;
}

// The NUL-terminated text at an offset, or null when it has no end inside the block.
const char* textAt(FontMetrics* m, DWORD offset) {
    if (offset >= m->limit) {
        m->ok = 0;
        return nullptr;
    }
    const void* end = std::memchr(m->block + offset, 0, m->limit - offset);
    if (end) return reinterpret_cast<const char*>(m->block + offset);
    m->ok = 0;
    return nullptr;
}

}  // namespace

LONG Text_ParseHex(const char* text, DWORD size) {
    if (!text) return -1;
    DWORD value = 0;
    for (DWORD i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == 0) return LONG(value);
        if (i == 8) return -1;  // more than 32 bits
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return -1;
        value = value << 4 | DWORD(digit);
    }
    return -1;
}

int FontMetrics_Parse(const BYTE* block, FontMetrics* m, DWORD size) {
    if (!block || !m) return -1;
    *m = FontMetrics{};
    m->block = block;
    m->limit = size;
    m->ok = 1;
    m->flag = BYTE(read8(m, kAtFlag) & 1);
    m->value25 = read16(m, kAtValue25);
    m->firstCode = read8(m, kAtFirst);
    m->lastCode = read8(m, kAtLast);
    SHORT defaultValue = SHORT(read16(m, kAtDefault));
    if (defaultValue == 0) defaultValue = kDefaultWhenZero;
    m->heightDefault = m->defaultValue = defaultValue;
    m->heightLessDefault = SHORT(SHORT(read16(m, kAtHeight)) - defaultValue);

    m->nameOffset = WORD(inside(m, read16(m, kAtName)));
    if (m->nameOffset) {
        m->name = textAt(m, m->nameOffset);
        if (m->name) m->nameAfter = textAt(m, m->nameOffset + DWORD(std::strlen(m->name)) + 1);
    }
    m->singleTable = WORD(inside(m, read16(m, kAtSingleTable)));
    m->hexOffset = WORD(inside(m, read16(m, kAtHex)));
    if (m->hexOffset) {
        const char* hex = textAt(m, m->hexOffset);
        m->hexValue = SHORT(hex ? Text_ParseHex(hex, m->limit - m->hexOffset) : -1);
    }

    const DWORD d = inside(m, read16(m, kAtDouble));
    if (!d) return 0;
    m->doubleSection = WORD(d);
    m->doubleValue = WORD(read32(m, d));
    // A table offset of 0 is no table, as for the other offsets of the block; a table that lies
    // outside reads a count of 0.
    if (const DWORD r = read32(m, d + 6)) {
        m->rangeCount = read16(m, r);
        m->rangeTable = WORD(r + 2);
    }
    if (const DWORD s = read32(m, d + 10)) {
        m->segmentValue = read32(m, s);
        m->segmentCount = read16(m, s + 4);
        m->segmentTable = WORD(s + 6);
    }
    if (const DWORD t = read32(m, d + 14)) {
        m->pairCount = read16(m, t);
        m->pairTable = WORD(t + 2);
    }
    return 0;
}

int FontMetrics_CharWidth(FontMetrics* m, WORD code) {
    if (!m || !m->block) return -1;
    m->base = 0;
    m->ok = 1;
    // Widths are 15-bit; a stored value with the top bit set is no width.
    auto width = [](WORD w) { return w & 0x8000 ? -1 : int(w); };
    if (code >= m->firstCode && code <= m->lastCode) {
        if (!m->singleTable) return -1;
        return width(read16(m, m->singleTable + DWORD(code - m->firstCode) * 2));
    }
    if (!m->doubleSection) return -1;
    if (m->pairCount > 0) {
        m->base = m->pairTable;
        int low = 0, high = int(m->pairCount) - 1;
        while (low <= high) {
            const int mid = (low + high) / 2;
            const WORD at = read16(m, DWORD(mid) * kPairEntry);
            if (at == code) return width(read16(m, DWORD(mid) * kPairEntry + 2));
            if (at < code) low = mid + 1;
            else high = mid - 1;
        }
    }
    m->base = m->rangeTable;
    for (DWORD i = 0; i < m->rangeCount; ++i) {
        const DWORD e = i * kRangeEntry;
        if (code >= read16(m, e) && code <= read16(m, e + 2)) return width(read16(m, e + 4));
    }
    m->base = m->segmentTable;
    for (DWORD i = 0; i < m->segmentCount; ++i) {
        const DWORD e = i * kSegmentEntry;
        const WORD first = read16(m, e);
        if (code >= first && code <= read16(m, e + 2)) {
            m->base = read32(m, e + 4);
            return width(read16(m, DWORD(code - first) * 2));
        }
    }
    return -1;
}
