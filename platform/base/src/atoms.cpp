// The global atom table: one list of counted texts for the process, numbered from 0xC000 as
// Windows numbers its string atoms, the numbers below for the integer atoms written "#n".
#include <mutex>
#include <string>
#include <vector>


#include "text_internal.h"
#include "win/plat.h"
#include "win/atom.h"
#include "win/errors.h"

namespace {

const ATOM kFirstStringAtom = 0xC000;
const size_t kLongestName = 255;

struct Entry {
    std::u16string name;  // empty: a free slot
    std::u16string folded;
    unsigned count = 0;
};

struct Table {
    std::mutex lock;
    std::vector<Entry> entries;  // entry i is atom kFirstStringAtom + i
};

Table& table() {
    static Table* t = new Table;  // outlives every static destructor that still drops an atom
    return *t;
}

std::u16string folded(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = plat::text::lower(c);
    return out;
}

// The integer atom "#n" stands for, or 0 when the text is no such number.
ATOM integerAtom(std::u16string_view text) {
    if (text.size() < 2 || text[0] != u'#') return 0;
    unsigned value = 0;
    for (char16_t c : text.substr(1)) {
        if (c < u'0' || c > u'9') return 0;
        value = value * 10 + unsigned(c - u'0');
        if (value >= kFirstStringAtom) return 0;
    }
    return ATOM(value);
}

// The entry of the text, or -1.
long findLocked(Table& t, const std::u16string& key) {
    for (size_t i = 0; i < t.entries.size(); ++i)
        if (t.entries[i].count != 0 && t.entries[i].folded == key) return long(i);
    return -1;
}

bool validName(LPCWSTR text, std::u16string_view& out) {
    if (!text || !*text) return false;
    out = std::u16string_view(text);
    return out.size() <= kLongestName;
}

}  // namespace

extern "C" ATOM WINAPI GlobalAddAtomW(LPCWSTR lpString) {
    std::u16string_view name;
    if (!validName(lpString, name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (ATOM integer = integerAtom(name)) return integer;
    Table& t = table();
    std::lock_guard hold(t.lock);
    const std::u16string key = folded(name);
    long at = findLocked(t, key);
    if (at < 0) {
        at = 0;
        while (size_t(at) < t.entries.size() && t.entries[size_t(at)].count != 0) ++at;
        if (size_t(at) == t.entries.size()) {
            if (t.entries.size() >= size_t(0x10000 - kFirstStringAtom)) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return 0;
            }
            t.entries.emplace_back();
        }
        t.entries[size_t(at)] = Entry{std::u16string(name), key, 0};
    }
    ++t.entries[size_t(at)].count;
    return ATOM(kFirstStringAtom + at);
}

extern "C" ATOM WINAPI GlobalFindAtomW(LPCWSTR lpString) {
    std::u16string_view name;
    if (!validName(lpString, name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (ATOM integer = integerAtom(name)) return integer;
    Table& t = table();
    std::lock_guard hold(t.lock);
    const long at = findLocked(t, folded(name));
    if (at < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return ATOM(kFirstStringAtom + at);
}

extern "C" ATOM WINAPI GlobalDeleteAtom(ATOM nAtom) {
    if (nAtom != 0 && nAtom < kFirstStringAtom) return 0;
    Table& t = table();
    std::lock_guard hold(t.lock);
    const size_t at = size_t(nAtom - kFirstStringAtom);
    if (nAtom == 0 || at >= t.entries.size() || t.entries[at].count == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nAtom;
    }
    if (--t.entries[at].count == 0) t.entries[at] = Entry{};
    return 0;
}

extern "C" UINT WINAPI GlobalGetAtomNameW(ATOM nAtom, LPWSTR lpBuffer, int nSize) {
    if (!lpBuffer || nSize <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string name;
    if (nAtom != 0 && nAtom < kFirstStringAtom) {
        name = u"#" + plat::fromUtf8(std::to_string(nAtom));
    } else {
        Table& t = table();
        std::lock_guard hold(t.lock);
        const size_t at = size_t(nAtom - kFirstStringAtom);
        if (nAtom == 0 || at >= t.entries.size() || t.entries[at].count == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        name = t.entries[at].name;
    }
    const size_t n = std::min(name.size(), size_t(nSize - 1));
    name.copy(lpBuffer, n);
    lpBuffer[n] = 0;
    return UINT(n);
}
