// CXString: blocks, copy-on-write and the members that read and change the text.
#include "CXString.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <new>

#include "AnsiConversion.h"

namespace {

// The one empty block of the process: never freed, never written.
struct EmptyBlock {
    CXStringData header;
    WCHAR zero[2];
};
EmptyBlock g_empty = {{-1, 0, 0}, {0, 0}};

WCHAR* emptyText() { return g_empty.header.data(); }

// The capacity steps keep small strings from re-allocating on every append; above the last
// step a block is exactly as long as asked.
int capacityFor(int length) {
    static const int kSteps[] = {6, 12, 16, 20, 24, 32, 64, 128, 256, 512};
    for (int step : kSteps)
        if (length <= step) return step;
    return length;
}

int textLength(const WCHAR* text) {
    if (text == nullptr) return 0;
    int n = 0;
    while (text[n] != 0) ++n;
    return n;
}

bool inSet(WCHAR ch, const WCHAR* set) {
    for (; set != nullptr && *set != 0; ++set)
        if (*set == ch) return true;
    return false;
}

bool isWideSpace(WCHAR ch) { return iswspace(static_cast<wint_t>(ch)) != 0; }

void copyChars(WCHAR* to, const WCHAR* from, int count) {
    if (count > 0) std::memmove(to, from, size_t(count) * sizeof(WCHAR));
}

}  // namespace

CXStringData* CXString::GetData() const { return reinterpret_cast<CXStringData*>(m_pchData) - 1; }

void CXString::Init() { m_pchData = emptyText(); }

void CXString::AllocBuffer(int length) {
    if (length <= 0) {
        Init();
        return;
    }
    const int capacity = capacityFor(length);
    auto* block = static_cast<CXStringData*>(::operator new(sizeof(CXStringData) + size_t(capacity + 1) * sizeof(WCHAR)));
    block->nRefs = 1;
    block->nDataLength = length;
    block->nAllocLength = capacity;
    block->data()[length] = 0;
    m_pchData = block->data();
}

void CXString::Release() {
    if (m_pchData == emptyText()) return;
    CXStringData* block = GetData();
    // A locked block (-1) belongs to this object alone.
    if (block->nRefs < 0 || InterlockedDecrement(&block->nRefs) <= 0) ::operator delete(block);
    Init();
}

void CXString::CopyBeforeWrite() {
    CXStringData* block = GetData();
    if (block->nRefs > 1) {
        const WCHAR* old = m_pchData;
        const int length = block->nDataLength;
        AllocBuffer(length);
        copyChars(m_pchData, old, length);
        if (InterlockedDecrement(&block->nRefs) <= 0) ::operator delete(block);
    }
}

void CXString::AllocBeforeWrite(int length) {
    CXStringData* block = GetData();
    if (m_pchData == emptyText() || block->nRefs > 1 || length > block->nAllocLength) {
        Release();
        AllocBuffer(length);
    }
}

CXString::CXString() { Init(); }

CXString::CXString(const CXString& other) {
    CXStringData* block = other.GetData();
    if (other.m_pchData == emptyText()) {
        Init();
    } else if (block->nRefs < 0) {
        // Locked: the characters are copied, the block stays with its one owner.
        AllocBuffer(block->nDataLength);
        copyChars(m_pchData, other.m_pchData, block->nDataLength);
    } else {
        InterlockedIncrement(&block->nRefs);
        m_pchData = other.m_pchData;
    }
}

CXString::CXString(const WCHAR* text) {
    Init();
    const int length = textLength(text);
    AllocBuffer(length);
    copyChars(m_pchData, text, length);
}

CXString::CXString(const WCHAR* text, int count) {
    Init();
    if (text == nullptr || count <= 0) return;
    AllocBuffer(count);
    copyChars(m_pchData, text, count);
}

CXString::CXString(WCHAR ch, int count) {
    Init();
    if (count <= 0) return;
    AllocBuffer(count);
    std::fill(m_pchData, m_pchData + count, ch);
}

CXString::CXString(const char* text) {
    Init();
    AssignAnsi(text, -1);
}

CXString::CXString(const char* text, int count) {
    Init();
    AssignAnsi(text, count);
}

CXString::~CXString() { Release(); }

void CXString::AssignAnsi(const char* text, int count) {
    if (text == nullptr || count == 0) {
        Empty();
        return;
    }
    int needed = MultiByteToWideChar(CP_ACP, 0, text, count, nullptr, 0);
    if (count < 0 && needed > 0) --needed;  // the terminator
    if (needed <= 0) {
        Empty();
        return;
    }
    CXString converted;
    converted.AllocBuffer(needed);
    if (MultiByteToWideChar(CP_ACP, 0, text, count, converted.m_pchData, needed + (count < 0 ? 1 : 0)) <= 0) {
        Empty();
        return;
    }
    converted.m_pchData[needed] = 0;
    *this = converted;
}

CXString& CXString::operator=(const CXString& other) {
    if (m_pchData == other.m_pchData) return *this;
    const bool thisLocked = m_pchData != emptyText() && GetData()->nRefs < 0;
    const bool otherLocked = other.m_pchData != emptyText() && other.GetData()->nRefs < 0;
    if (thisLocked || otherLocked) {
        AssignCopy(other.GetLength(), other.m_pchData);
    } else {
        CXString copy(other);
        std::swap(m_pchData, copy.m_pchData);
    }
    return *this;
}

CXString& CXString::operator=(const WCHAR* text) {
    AssignCopy(textLength(text), text);
    return *this;
}

CXString& CXString::operator=(WCHAR ch) {
    AssignCopy(1, &ch);
    return *this;
}

CXString& CXString::operator=(const char* text) {
    AssignAnsi(text, -1);
    return *this;
}

void CXString::AssignCopy(int count, const WCHAR* text) {
    if (count <= 0 || text == nullptr) {
        Empty();
        return;
    }
    // A source inside this string's own block would be freed by the re-allocation.
    if (text >= m_pchData && text <= m_pchData + GetData()->nAllocLength) {
        CXString copy(text, count);
        AssignCopy(count, copy.m_pchData);
        return;
    }
    AllocBeforeWrite(count);
    copyChars(m_pchData, text, count);
    GetData()->nDataLength = count;
    m_pchData[count] = 0;
}

void CXString::Empty() {
    if (m_pchData == emptyText()) return;
    CXStringData* block = GetData();
    if (block->nRefs >= 0) {
        Release();
    } else {
        block->nDataLength = 0;
        m_pchData[0] = 0;
    }
}

int CXString::GetLength() const { return GetData()->nDataLength; }
int CXString::GetAllocLength() const { return GetData()->nAllocLength; }
bool CXString::IsEmpty() const { return GetData()->nDataLength == 0; }
WCHAR CXString::GetAt(int index) const { return m_pchData[index]; }
WCHAR CXString::operator[](int index) const { return m_pchData[index]; }

void CXString::SetAt(int index, WCHAR ch) {
    CopyBeforeWrite();
    m_pchData[index] = ch;
}

bool CXString::IsBlank() const {
    for (int i = 0; i < GetLength(); ++i)
        if (m_pchData[i] != WCHAR(' ')) return false;
    return true;
}

bool CXString::IsContainNumericCharsOnly() const {
    if (IsEmpty()) return false;
    for (int i = 0; i < GetLength(); ++i)
        if (m_pchData[i] < WCHAR('0') || m_pchData[i] > WCHAR('9')) return false;
    return true;
}

CXString::operator const WCHAR*() const { return m_pchData; }

int CXString::Compare(const WCHAR* text) const {
    static const WCHAR kEmpty[1] = {0};
    if (text == nullptr) text = kEmpty;
    const WCHAR* a = m_pchData;
    while (*a != 0 && *a == *text) {
        ++a;
        ++text;
    }
    return int(*a) - int(*text);
}

int CXString::compare(const WCHAR* text) const { return Compare(text); }

int CXString::CompareNoCase(const WCHAR* text) const {
    static const WCHAR kEmpty[1] = {0};
    return _wcsicmp(m_pchData, text != nullptr ? text : kEmpty);
}

int CXString::Find(WCHAR ch) const { return Find(ch, 0); }

int CXString::Find(WCHAR ch, int start) const {
    if (start < 0) start = 0;
    if (start >= GetLength()) return -1;
    for (const WCHAR* p = m_pchData + start; *p != 0; ++p)
        if (*p == ch) return int(p - m_pchData);
    return -1;
}

int CXString::Find(const WCHAR* text) const { return Find(text, 0); }

int CXString::Find(const WCHAR* text, int start) const {
    if (start < 0) start = 0;
    if (start > GetLength() || text == nullptr) return -1;
    const int n = textLength(text);
    for (const WCHAR* p = m_pchData + start;; ++p) {
        int i = 0;
        while (i < n && p[i] != 0 && p[i] == text[i]) ++i;
        if (i == n) return int(p - m_pchData);
        if (*p == 0) return -1;
    }
}

int CXString::ReverseFind(WCHAR ch) const {
    int found = -1;
    for (const WCHAR* p = m_pchData; *p != 0; ++p)
        if (*p == ch) found = int(p - m_pchData);
    return found;
}

CXString CXString::Piece(int index, int count) const {
    if (index == 0 && count == GetLength()) return *this;
    return CXString(m_pchData + index, count);
}

CXString CXString::Mid(int first, int count) const {
    first = std::max(first, 0);
    count = std::max(count, 0);
    const int length = GetLength();
    if (first > length) first = length;
    if (count > length - first) count = length - first;
    return Piece(first, count);
}

CXString CXString::Mid(int first) const { return Mid(first, GetLength() - std::max(first, 0)); }

CXString CXString::Left(int count) const {
    count = std::max(count, 0);
    return count >= GetLength() ? *this : Piece(0, count);
}

CXString CXString::Right(int count) const {
    count = std::max(count, 0);
    return count >= GetLength() ? *this : Piece(GetLength() - count, count);
}

CXString CXString::SpanIncluding(const WCHAR* set) const {
    int n = 0;
    while (m_pchData[n] != 0 && inSet(m_pchData[n], set)) ++n;
    return Left(n);
}

CXString CXString::SpanExcluding(const WCHAR* set) const {
    int n = 0;
    while (m_pchData[n] != 0 && !inSet(m_pchData[n], set)) ++n;
    return Left(n);
}

void CXString::ConcatCopy(int length1, const WCHAR* data1, int length2, const WCHAR* data2) {
    CXString joined;
    joined.AllocBuffer(length1 + length2);
    copyChars(joined.m_pchData, data1, length1);
    copyChars(joined.m_pchData + length1, data2, length2);
    std::swap(m_pchData, joined.m_pchData);
}

void CXString::ConcatInPlace(int length, const WCHAR* data) {
    if (length <= 0) return;
    CXStringData* block = GetData();
    const int newLength = block->nDataLength + length;
    if (m_pchData == emptyText() || block->nRefs > 1 || newLength > block->nAllocLength) {
        // ConcatCopy keeps the old block (which data may point into) until the new one is filled.
        ConcatCopy(block->nDataLength, m_pchData, length, data);
        return;
    }
    copyChars(m_pchData + block->nDataLength, data, length);
    block->nDataLength = newLength;
    m_pchData[newLength] = 0;
}

CXString& CXString::operator+=(const CXString& other) {
    const CXString keep(other);  // other may be this very string
    ConcatInPlace(keep.GetLength(), keep.m_pchData);
    return *this;
}

CXString& CXString::operator+=(const WCHAR* text) {
    ConcatInPlace(textLength(text), text);
    return *this;
}

CXString& CXString::operator+=(WCHAR ch) {
    ConcatInPlace(1, &ch);
    return *this;
}

CXString operator+(const CXString& a, const CXString& b) {
    CXString r(a);
    r += b;
    return r;
}
CXString operator+(const CXString& a, const WCHAR* b) {
    CXString r(a);
    r += b;
    return r;
}
CXString operator+(const WCHAR* a, const CXString& b) {
    CXString r(a);
    r += b;
    return r;
}
CXString operator+(const CXString& a, WCHAR b) {
    CXString r(a);
    r += b;
    return r;
}
CXString operator+(WCHAR a, const CXString& b) {
    CXString r(a, 1);
    r += b;
    return r;
}

void CXString::MakeUpper() {
    CopyBeforeWrite();
    for (int i = 0; i < GetLength(); ++i) m_pchData[i] = WCHAR(towupper(m_pchData[i]));
}

void CXString::MakeLower() {
    CopyBeforeWrite();
    for (int i = 0; i < GetLength(); ++i) m_pchData[i] = WCHAR(towlower(m_pchData[i]));
}

void CXString::MakeReverse() {
    CopyBeforeWrite();
    std::reverse(m_pchData, m_pchData + GetLength());
}

namespace {

// Index after the leading run that trim() accepts.
template <typename Trim>
int leadingRun(const WCHAR* text, Trim trim) {
    int n = 0;
    while (text[n] != 0 && trim(text[n])) ++n;
    return n;
}

// Start of the trailing run that trim() accepts, scanning forward up to the first zero.
template <typename Trim>
int trailingRunStart(const WCHAR* text, Trim trim) {
    int start = -1, i = 0;
    for (; text[i] != 0; ++i) {
        if (trim(text[i])) {
            if (start < 0) start = i;
        } else {
            start = -1;
        }
    }
    return start < 0 ? i : start;
}

}  // namespace

#define CXSTRING_TRIM_LEFT(trim)                                              \
    do {                                                                      \
        const int n = leadingRun(m_pchData, trim);                            \
        if (n == 0) return;                                                   \
        CopyBeforeWrite();                                                    \
        const int remaining = GetLength() - n;                                \
        copyChars(m_pchData, m_pchData + n, remaining + 1);                   \
        GetData()->nDataLength = remaining;                                   \
    } while (0)

#define CXSTRING_TRIM_RIGHT(trim)                                             \
    do {                                                                      \
        const int cut = trailingRunStart(m_pchData, trim);                    \
        if (cut == GetLength()) return;                                       \
        CopyBeforeWrite();                                                    \
        m_pchData[cut] = 0;                                                   \
        GetData()->nDataLength = cut;                                         \
    } while (0)

void CXString::TrimLeft() { CXSTRING_TRIM_LEFT(isWideSpace); }
void CXString::TrimRight() { CXSTRING_TRIM_RIGHT(isWideSpace); }
void CXString::TrimLeft(WCHAR ch) { CXSTRING_TRIM_LEFT([ch](WCHAR c) { return c == ch; }); }
void CXString::TrimRight(WCHAR ch) { CXSTRING_TRIM_RIGHT([ch](WCHAR c) { return c == ch; }); }
void CXString::TrimLeft(const WCHAR* set) {
    if (set == nullptr || *set == 0) return;
    CXSTRING_TRIM_LEFT([set](WCHAR c) { return inSet(c, set); });
}
void CXString::TrimRight(const WCHAR* set) { CXSTRING_TRIM_RIGHT([set](WCHAR c) { return inSet(c, set); }); }

#undef CXSTRING_TRIM_LEFT
#undef CXSTRING_TRIM_RIGHT

int CXString::Delete(int index, int count) {
    const int oldLength = GetLength();
    index = std::max(index, 0);
    if (count > 0 && index < oldLength) {
        count = std::min(count, oldLength - index);
        CopyBeforeWrite();
        copyChars(m_pchData + index, m_pchData + index + count, oldLength - index - count + 1);
        GetData()->nDataLength = oldLength - count;
    }
    return oldLength;
}

int CXString::Insert(int index, WCHAR ch) {
    const int length = GetLength();
    index = std::clamp(index, 0, length);
    GetBuffer(length + 1);
    copyChars(m_pchData + index + 1, m_pchData + index, length - index + 1);
    m_pchData[index] = ch;
    GetData()->nDataLength = length + 1;
    return length + 1;
}

int CXString::Insert(int index, const WCHAR* text) {
    const int n = textLength(text);
    const int length = GetLength();
    if (n == 0) return length;
    const CXString source(text, n);  // text may point into this string
    index = std::clamp(index, 0, length);
    GetBuffer(length + n);
    copyChars(m_pchData + index + n, m_pchData + index, length - index + 1);
    copyChars(m_pchData + index, source.m_pchData, n);
    GetData()->nDataLength = length + n;
    return length + n;
}

int CXString::Replace(WCHAR oldCh, WCHAR newCh) {
    if (oldCh == newCh) return 0;
    int count = 0;
    for (int i = 0; i < GetLength(); ++i) count += m_pchData[i] == oldCh;
    if (count == 0) return 0;
    CopyBeforeWrite();
    for (int i = 0; i < GetLength(); ++i)
        if (m_pchData[i] == oldCh) m_pchData[i] = newCh;
    return count;
}

int CXString::Replace(const WCHAR* oldText, const WCHAR* newText) {
    const int oldLen = textLength(oldText);
    if (oldLen == 0) return 0;
    const int newLen = textLength(newText);
    const int length = GetLength();
    // Matches are searched over the stored length, past embedded zeros, left to right and
    // never inside a replacement.
    auto matchAt = [&](int i) {
        return i + oldLen <= length && std::equal(oldText, oldText + oldLen, m_pchData + i);
    };
    int count = 0;
    for (int i = 0; i + oldLen <= length;) {
        if (matchAt(i)) {
            ++count;
            i += oldLen;
        } else {
            ++i;
        }
    }
    if (count == 0) return 0;
    const int resultLength = length + (newLen - oldLen) * count;
    CXString result;
    result.AllocBuffer(resultLength);
    int out = 0;
    for (int i = 0; i < length;) {
        if (matchAt(i)) {
            copyChars(result.m_pchData + out, newText, newLen);
            out += newLen;
            i += oldLen;
        } else {
            result.m_pchData[out++] = m_pchData[i++];
        }
    }
    if (GetData()->nRefs > 1 || GetAllocLength() < resultLength || m_pchData == emptyText()) {
        std::swap(m_pchData, result.m_pchData);
    } else if (resultLength == 0) {
        Empty();
    } else {
        copyChars(m_pchData, result.m_pchData, resultLength);
        m_pchData[resultLength] = 0;
        GetData()->nDataLength = resultLength;
    }
    return count;
}

int CXString::Remove(WCHAR ch) {
    int count = 0;
    for (int i = 0; i < GetLength(); ++i) count += m_pchData[i] == ch;
    if (count == 0) return 0;
    CopyBeforeWrite();
    int out = 0;
    for (int i = 0; i < GetLength(); ++i)
        if (m_pchData[i] != ch) m_pchData[out++] = m_pchData[i];
    m_pchData[out] = 0;
    GetData()->nDataLength = out;
    return count;
}

WCHAR* CXString::GetBuffer(int minLength) {
    CXStringData* block = GetData();
    if (block->nRefs > 1 || minLength > block->nAllocLength) {
        const int length = block->nDataLength;
        CXString old;
        std::swap(old.m_pchData, m_pchData);
        AllocBuffer(std::max(minLength, length));
        copyChars(m_pchData, old.m_pchData, length + 1);
        GetData()->nDataLength = length;
    }
    return m_pchData;
}

void CXString::ReleaseBuffer(int newLength) {
    if (m_pchData == emptyText()) return;
    CopyBeforeWrite();
    if (newLength < 0) {
        newLength = 0;
        while (newLength < GetAllocLength() && m_pchData[newLength] != 0) ++newLength;
    }
    newLength = std::min(newLength, GetAllocLength());
    GetData()->nDataLength = newLength;
    m_pchData[newLength] = 0;
}

WCHAR* CXString::GetBufferSetLength(int newLength) {
    newLength = std::max(newLength, 0);
    GetBuffer(newLength);
    if (m_pchData != emptyText()) {
        GetData()->nDataLength = newLength;
        m_pchData[newLength] = 0;
    }
    return m_pchData;
}

void CXString::FreeExtra() {
    if (m_pchData == emptyText() || GetLength() == GetAllocLength()) return;
    CXString copy(m_pchData, GetLength());
    if (copy.GetAllocLength() == GetAllocLength()) return;
    const bool locked = GetData()->nRefs < 0;
    Release();
    std::swap(m_pchData, copy.m_pchData);
    if (locked && m_pchData != emptyText()) GetData()->nRefs = -1;
}

WCHAR* CXString::LockBuffer() {
    WCHAR* buffer = GetBuffer(0);
    if (m_pchData != emptyText()) GetData()->nRefs = -1;
    return buffer;
}

void CXString::UnlockBuffer() {
    if (m_pchData != emptyText()) GetData()->nRefs = 1;
}

unsigned CXString::GetAsMultiByte(char* buffer, unsigned size) const {
    return unsigned(ZantoUtilities::WideCharStrToMultiByteStr(m_pchData, buffer, size));
}

std::vector<char> CXString::GetAsMultiByte() const {
    const int needed = ZantoUtilities::WideCharStrToMultiByteStr(m_pchData, nullptr, 0);
    std::vector<char> out(size_t(std::max(needed, 1)), 0);
    if (needed > 0) (void)ZantoUtilities::WideCharStrToMultiByteStr(m_pchData, out.data(), unsigned(needed));
    return out;
}

std::vector<CXString> CXString::Tokenize(WCHAR separator) const {
    std::vector<CXString> pieces;
    int start = 0;
    for (int i = 0; i < GetLength(); ++i) {
        if (m_pchData[i] == separator) {
            pieces.push_back(Mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.push_back(Mid(start));
    return pieces;
}
