// Typed texts against the resource module's character classes, and ANSI byte measures.
#include "ui_input.h"

#include <cctype>
#include <cstring>

#include "drvhelpers.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "module_paths.h"
#include "ui_text.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr UINT kStrDoubleByteSpace = 9236;  // its first two bytes: the double-byte space
constexpr UINT kStrLabelSeparator = 2009;   // one character that ends a label
constexpr int kValueTextCharacters = 24;

// A block of the driver's global memory, freed when it goes.
template <typename T>
class Block {
public:
    Block() = default;
    explicit Block(T* p) : p_(p) {}
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { Mem_Free(p_); }
    T* get() const { return p_; }
    T** out() { return &p_; }

private:
    T* p_ = nullptr;
};

// A joined byte table, or a missing one for a null id list; false when a given list cannot be
// built.
bool loadTable(const UINT* ids, Block<BYTE>& table) {
    if (!ids) return true;
    *table.out() = Res_LoadByteList(ids);
    return table.get() != nullptr;
}

bool isLead(BYTE b) { return IsDBCSLeadByte(b) != FALSE; }

// The tables end with four zero bytes, so a group whose first byte is not 0 lies wholly inside.
bool inSingleRanges(const BYTE* t, BYTE c) {
    for (; t[0]; t += 2)
        if (c >= t[0] && c <= t[1]) return true;
    return false;
}

bool inDoubleRanges(const BYTE* t, WORD code) {
    for (; t[0]; t += 4)
        if (code >= WORD((t[0] << 8) | t[1]) && code <= WORD((t[2] << 8) | t[3])) return true;
    return false;
}

bool inSingles(const BYTE* t, BYTE c) {
    for (; t[0]; ++t)
        if (t[0] == c) return true;
    return false;
}

bool inPairs(const BYTE* t, BYTE lead, BYTE trail) {
    for (; t[0]; t += 2)
        if (t[0] == lead && t[1] == trail) return true;
    return false;
}

// The ANSI text back in UTF-16 over the caller's text, which it never outgrows: every ANSI
// character came from at least one UTF-16 unit.
int copyBack(const char* ansi, WCHAR* text) {
    WCHAR* wide = nullptr;
    int count = 0;
    if (!Text_FromAnsi(ansi, &wide, &count, CP_ACP)) return 0;
    Block<WCHAR> hold(wide);
    if (size_t(count) > wcslen(text)) return 0;
    std::memcpy(text, wide, (size_t(count) + 1) * sizeof(WCHAR));
    return 1;
}

void cutAtLast(WCHAR* text, WCHAR c) {
    if (WCHAR* at = wcsrchr(text, c)) *at = 0;
}

}  // namespace

int Str_ValidateInput(LPCWSTR text, const UINT* singleByteRanges, const UINT* doubleByteRanges,
                      const UINT* forbiddenSingleBytes, const UINT* forbiddenDoubleBytes, DWORD flags, int decimals) {
    Block<char> ansi;
    int length = 0;
    if (!Str_ToAnsiStrict(text, ansi.out(), &length)) return 0;
    if (length == 0) return (flags & kInputEmptyAccepted) ? 1 : 0;

    const BYTE* walk = reinterpret_cast<const BYTE*>(ansi.get());
    Block<char> number;
    if (flags & (kInputNumber | kInputFixedPoint)) {
        *number.out() = static_cast<char*>(Mem_Alloc(SIZE_T(length) + 1));
        if (!number.get() || !Num_PrepareInput(flags, decimals, ansi.get(), &length, number.get())) return 0;
        walk = reinterpret_cast<const BYTE*>(number.get());
    }

    Block<BYTE> singles, doubles, forbidden, forbiddenPairs;
    const UINT spaceIds[] = {kStrDoubleByteSpace, 0};
    Block<BYTE> space(Res_LoadByteList(spaceIds));
    if (!space.get() || !loadTable(singleByteRanges, singles) || !loadTable(doubleByteRanges, doubles) ||
        !loadTable(forbiddenSingleBytes, forbidden) || !loadTable(forbiddenDoubleBytes, forbiddenPairs))
        return 0;

    int spaces = 0;
    for (int i = 0; i < length;) {
        const BYTE c = walk[i];
        if (isLead(c) && i + 1 < length) {
            const BYTE trail = walk[i + 1];
            if (doubles.get() && !inDoubleRanges(doubles.get(), WORD((c << 8) | trail))) return 0;
            if (forbiddenPairs.get() && inPairs(forbiddenPairs.get(), c, trail)) return 0;
            if (c == space.get()[0] && trail == space.get()[1]) spaces += 2;
            i += 2;
            continue;
        }
        if (singles.get() && !inSingleRanges(singles.get(), c)) return 0;
        if (forbidden.get() && inSingles(forbidden.get(), c)) return 0;
        if (std::isspace(c)) ++spaces;
        ++i;
    }
    if ((flags & kInputNoBlank) && spaces == length) return 0;
    return 1;
}

WORD Str_AnsiLength(LPCWSTR text) {
    Block<char> ansi;
    int length = 0;
    if (!Str_ToAnsiStrict(text, ansi.out(), &length)) return 0;
    return WORD(length);
}

int Str_TruncateAnsi(int limit, WCHAR* text) {
    Block<char> ansi;
    int length = 0;
    if (!text || !Str_ToAnsi(text, ansi.out(), &length)) return 0;
    const auto* bytes = reinterpret_cast<const BYTE*>(ansi.get());
    int used = 0;
    while (used < length) {
        const int step = isLead(bytes[used]) && used + 1 < length ? 2 : 1;
        if (used + step > limit) break;
        used += step;
    }
    ansi.get()[used] = 0;
    return copyBack(ansi.get(), text);
}

int Str_RemoveChars(WCHAR* text, LPCWSTR characters) {
    Block<char> ansi;
    int length = 0;
    if (!text || !characters || !Str_ToAnsi(text, ansi.out(), &length)) return 0;
    char* a = ansi.get();
    for (const WCHAR* c = characters; *c; ++c) {
        if (*c >= 0x80) continue;  // never a single byte of its own in a double-byte code page
        for (int i = 0; i < length;) {
            if (isLead(BYTE(a[i])) && i + 1 < length) {
                i += 2;
            } else if (a[i] == char(*c)) {
                std::memmove(a + i, a + i + 1, size_t(length - i));  // the terminator comes along
                --length;
            } else {
                ++i;
            }
        }
    }
    return copyBack(a, text);
}

int Num_FormatValue(WCHAR** text, int decimals, int isSigned, WORD type, const void* value) {
    if (!text) return 0;
    *text = nullptr;
    if (!value) return 0;
    if (decimals) return Num_FormatFixed(text, decimals, isSigned, kNumHasDecimals, Value_ReadLong(value, type));
    // A text value is copied whole: one longer than the buffer has no plain form here.
    if (type == 6 && wcslen(static_cast<LPCWSTR>(value)) >= size_t(kValueTextCharacters)) return 0;
    auto* out = static_cast<WCHAR*>(Mem_Alloc(kValueTextCharacters * sizeof(WCHAR)));
    if (!out) return 0;
    if (!Value_FormatNumber(type, value, out)) {
        Mem_Free(out);
        return 0;
    }
    *text = out;
    return 1;
}

int Str_TrimLabel(WCHAR* label, int mode) {
    if (!label) return 0;
    if (mode == 0 || mode == 1) {
        const size_t before = wcslen(label);
        cutAtLast(label, WTEXT('('));
        cutAtLast(label, WTEXT('['));
        const size_t after = wcslen(label);
        if (mode == 1 && after < before && after > 0) {
            WCHAR separator[2] = {};
            HMODULE module = ResModule_Get();
            if (module && LoadStringW(module, kStrLabelSeparator, separator, 2) > 0 && label[after - 1] == separator[0])
                label[after - 1] = 0;
        }
    } else if (mode == 2) {
        WCHAR* open = wcsrchr(label, WTEXT('('));
        WCHAR* close = wcsrchr(label, WTEXT(')'));
        // Only a closing parenthesis after the opening one closes a part.
        if (open && close && close > open) std::memmove(open, close + 1, (wcslen(close + 1) + 1) * sizeof(WCHAR));
    }
    return 1;
}
