// CString over one heap block: a header with the length and the room, then the code units and
// their terminator. An empty text holds no block.
#include "afx.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

int lengthOf(LPCWSTR s) { return s ? int(wcslen(s)) : 0; }

bool isSpace(WCHAR c) { return c == ' ' || (c >= 9 && c <= 13) || c == 0x00A0 || c == 0x3000; }

bool inSet(WCHAR c, LPCWSTR set) {
    for (; set && *set; ++set)
        if (*set == c) return true;
    return false;
}

}  // namespace

void CString::Reserve(int nLength, bool keep) {
    if (m_pchData && header()->nAllocLength >= nLength) return;
    // Room grows by half again, so appending one unit at a time stays linear.
    const int have = m_pchData ? header()->nAllocLength : 0;
    const int room = std::max(nLength, have + have / 2);
    void* block = std::malloc(sizeof(Header) + (size_t(room) + 1) * sizeof(WCHAR));
    if (!block) throw std::bad_alloc();
    Header* h = static_cast<Header*>(block);
    h->nAllocLength = room;
    h->nDataLength = 0;
    LPWSTR data = reinterpret_cast<LPWSTR>(h + 1);
    data[0] = 0;
    if (keep && m_pchData) {
        std::memcpy(data, m_pchData, (size_t(header()->nDataLength) + 1) * sizeof(WCHAR));
        h->nDataLength = header()->nDataLength;
    }
    if (m_pchData) std::free(header());
    m_pchData = data;
}

void CString::SetString(LPCWSTR lpch, int nLength) {
    if (nLength <= 0 || !lpch) return Empty();
    if (m_pchData && lpch >= m_pchData && lpch <= m_pchData + header()->nDataLength) {
        // A piece of this very text.
        const CString copy(lpch, nLength);
        return SetString(copy.GetString(), copy.GetLength());
    }
    Reserve(nLength, false);
    std::memcpy(m_pchData, lpch, size_t(nLength) * sizeof(WCHAR));
    m_pchData[nLength] = 0;
    header()->nDataLength = nLength;
}

CString& CString::Append(LPCWSTR lpch, int nLength) {
    if (nLength <= 0 || !lpch) return *this;
    if (m_pchData && lpch >= m_pchData && lpch <= m_pchData + header()->nDataLength) {
        const CString copy(lpch, nLength);
        return Append(copy.GetString(), copy.GetLength());
    }
    const int old = GetLength();
    Reserve(old + nLength, true);
    std::memcpy(m_pchData + old, lpch, size_t(nLength) * sizeof(WCHAR));
    m_pchData[old + nLength] = 0;
    header()->nDataLength = old + nLength;
    return *this;
}

CString::CString(const CString& other) : m_pchData(nullptr) { SetString(other.GetString(), other.GetLength()); }

CString::CString(LPCWSTR lpsz) : m_pchData(nullptr) {
    if (lpsz && IS_INTRESOURCE(lpsz)) (void)LoadString(UINT(LOWORD(reinterpret_cast<UINT_PTR>(lpsz))));
    else SetString(lpsz, lengthOf(lpsz));
}

CString::CString(LPCWSTR lpch, int nLength) : m_pchData(nullptr) { SetString(lpch, nLength); }

CString::CString(WCHAR ch, int nRepeat) : m_pchData(nullptr) {
    if (nRepeat <= 0) return;
    Reserve(nRepeat, false);
    for (int i = 0; i < nRepeat; ++i) m_pchData[i] = ch;
    m_pchData[nRepeat] = 0;
    header()->nDataLength = nRepeat;
}

CString::CString(LPCSTR lpsz) : m_pchData(nullptr) { *this = lpsz; }

CString::~CString() {
    if (m_pchData) std::free(header());
}

CString& CString::operator=(const CString& other) {
    if (this != &other) SetString(other.GetString(), other.GetLength());
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    if (this != &other) {
        if (m_pchData) std::free(header());
        m_pchData = other.m_pchData;
        other.m_pchData = nullptr;
    }
    return *this;
}

CString& CString::operator=(LPCWSTR lpsz) {
    SetString(lpsz, lengthOf(lpsz));
    return *this;
}

CString& CString::operator=(LPCSTR lpsz) {
    Empty();
    if (!lpsz || !*lpsz) return *this;
    const int n = MultiByteToWideChar(CP_ACP, 0, lpsz, -1, nullptr, 0);
    if (n <= 1) return *this;
    LPWSTR p = GetBuffer(n);
    (void)MultiByteToWideChar(CP_ACP, 0, lpsz, -1, p, n);  // sized by the call before
    ReleaseBuffer(n - 1);
    return *this;
}

CString& CString::operator=(WCHAR ch) {
    SetString(&ch, 1);
    return *this;
}

CString& CString::operator+=(LPCWSTR lpsz) { return Append(lpsz, lengthOf(lpsz)); }

void CString::Empty() {
    if (m_pchData) std::free(header());
    m_pchData = nullptr;
}

WCHAR CString::GetAt(int nIndex) const {
    assert(nIndex >= 0 && nIndex < GetLength() && "a position inside the text");
    return nIndex >= 0 && nIndex < GetLength() ? m_pchData[nIndex] : WCHAR(0);
}

void CString::SetAt(int nIndex, WCHAR ch) {
    assert(nIndex >= 0 && nIndex < GetLength() && "a position inside the text");
    if (nIndex >= 0 && nIndex < GetLength()) m_pchData[nIndex] = ch;
}

int CString::Compare(LPCWSTR lpsz) const { return wcscmp(GetString(), lpsz ? lpsz : EmptyText()); }
int CString::CompareNoCase(LPCWSTR lpsz) const { return _wcsicmp(GetString(), lpsz ? lpsz : EmptyText()); }

CString CString::Mid(int nFirst, int nCount) const {
    const int n = GetLength();
    nFirst = std::clamp(nFirst, 0, n);
    nCount = std::clamp(nCount, 0, n - nFirst);
    return CString(GetString() + nFirst, nCount);
}
CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }
CString CString::Left(int nCount) const { return Mid(0, nCount); }
CString CString::Right(int nCount) const {
    nCount = std::clamp(nCount, 0, GetLength());
    return Mid(GetLength() - nCount, nCount);
}

CString CString::SpanIncluding(LPCWSTR lpszCharSet) const {
    int i = 0;
    while (i < GetLength() && inSet(m_pchData[i], lpszCharSet)) ++i;
    return Left(i);
}

CString CString::SpanExcluding(LPCWSTR lpszCharSet) const {
    int i = 0;
    while (i < GetLength() && !inSet(m_pchData[i], lpszCharSet)) ++i;
    return Left(i);
}

CString CString::Tokenize(LPCWSTR pszTokens, int& iStart) const {
    const int n = GetLength();
    if (iStart < 0 || iStart >= n) {
        iStart = -1;
        return CString();
    }
    int first = iStart;
    while (first < n && inSet(m_pchData[first], pszTokens)) ++first;
    if (first >= n) {
        iStart = -1;
        return CString();
    }
    int end = first;
    while (end < n && !inSet(m_pchData[end], pszTokens)) ++end;
    iStart = end + 1;
    return Mid(first, end - first);
}

int CString::Find(WCHAR ch, int nStart) const {
    for (int i = std::max(nStart, 0); i < GetLength(); ++i)
        if (m_pchData[i] == ch) return i;
    return -1;
}

int CString::Find(LPCWSTR lpszSub, int nStart) const {
    const int n = GetLength(), m = lengthOf(lpszSub);
    if (nStart < 0 || nStart > n) return -1;
    for (int i = nStart; i + m <= n; ++i)
        if (std::memcmp(GetString() + i, lpszSub, size_t(m) * sizeof(WCHAR)) == 0) return i;
    return -1;
}

int CString::ReverseFind(WCHAR ch) const {
    for (int i = GetLength() - 1; i >= 0; --i)
        if (m_pchData[i] == ch) return i;
    return -1;
}

int CString::FindOneOf(LPCWSTR lpszCharSet) const {
    for (int i = 0; i < GetLength(); ++i)
        if (inSet(m_pchData[i], lpszCharSet)) return i;
    return -1;
}

CString& CString::MakeUpper() {
    for (int i = 0; i < GetLength(); ++i) m_pchData[i] = WCHAR(towupper(m_pchData[i]));
    return *this;
}

CString& CString::MakeLower() {
    for (int i = 0; i < GetLength(); ++i) m_pchData[i] = WCHAR(towlower(m_pchData[i]));
    return *this;
}

CString& CString::MakeReverse() {
    if (m_pchData) std::reverse(m_pchData, m_pchData + GetLength());
    return *this;
}

CString& CString::TrimLeft() {
    int i = 0;
    while (i < GetLength() && isSpace(m_pchData[i])) ++i;
    return Delete(0, i), *this;
}
CString& CString::TrimLeft(WCHAR chTarget) {
    const WCHAR set[2] = {chTarget, 0};
    return TrimLeft(set);
}
CString& CString::TrimLeft(LPCWSTR pszTargets) {
    int i = 0;
    while (i < GetLength() && inSet(m_pchData[i], pszTargets)) ++i;
    return Delete(0, i), *this;
}
CString& CString::TrimRight() {
    int n = GetLength();
    while (n > 0 && isSpace(m_pchData[n - 1])) --n;
    return Delete(n, GetLength() - n), *this;
}
CString& CString::TrimRight(WCHAR chTarget) {
    const WCHAR set[2] = {chTarget, 0};
    return TrimRight(set);
}
CString& CString::TrimRight(LPCWSTR pszTargets) {
    int n = GetLength();
    while (n > 0 && inSet(m_pchData[n - 1], pszTargets)) --n;
    return Delete(n, GetLength() - n), *this;
}
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(WCHAR chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }
CString& CString::Trim(LPCWSTR pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }

int CString::Replace(WCHAR chOld, WCHAR chNew) {
    int count = 0;
    for (int i = 0; i < GetLength(); ++i)
        if (m_pchData[i] == chOld) m_pchData[i] = chNew, ++count;
    return count;
}

int CString::Replace(LPCWSTR lpszOld, LPCWSTR lpszNew) {
    const int oldLength = lengthOf(lpszOld);
    if (oldLength == 0) return 0;
    CString out;
    int count = 0;
    for (int i = 0; i < GetLength();) {
        if (i + oldLength <= GetLength() &&
            std::memcmp(m_pchData + i, lpszOld, size_t(oldLength) * sizeof(WCHAR)) == 0) {
            out += lpszNew;
            i += oldLength;
            ++count;
        } else {
            out.AppendChar(m_pchData[i++]);
        }
    }
    if (count) *this = std::move(out);
    return count;
}

int CString::Remove(WCHAR ch) {
    int kept = 0;
    const int n = GetLength();
    for (int i = 0; i < n; ++i)
        if (m_pchData[i] != ch) m_pchData[kept++] = m_pchData[i];
    if (m_pchData) {
        m_pchData[kept] = 0;
        header()->nDataLength = kept;
    }
    return n - kept;
}

int CString::Insert(int nIndex, LPCWSTR psz) {
    nIndex = std::clamp(nIndex, 0, GetLength());
    CString out(GetString(), nIndex);
    out += psz;
    out.Append(GetString() + nIndex, GetLength() - nIndex);
    *this = std::move(out);
    return GetLength();
}

int CString::Insert(int nIndex, WCHAR ch) {
    const WCHAR text[2] = {ch, 0};
    return Insert(nIndex, text);
}

int CString::Delete(int nIndex, int nCount) {
    const int n = GetLength();
    if (nIndex < 0) nIndex = 0;
    if (nCount <= 0 || nIndex >= n) return n;
    nCount = std::min(nCount, n - nIndex);
    std::memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, size_t(n - nIndex - nCount + 1) * sizeof(WCHAR));
    header()->nDataLength = n - nCount;
    return n - nCount;
}

void CString::FormatV(LPCWSTR lpszFormat, va_list argList) {
    va_list measure;
    va_copy(measure, argList);
    const int n = _vscwprintf(lpszFormat, measure);
    va_end(measure);
    if (n <= 0) return Empty();
    CString out;
    LPWSTR p = out.GetBuffer(n);
    (void)_vsnwprintf(p, size_t(n) + 1, lpszFormat, argList);  // measured above: it fits
    out.ReleaseBuffer(n);
    *this = std::move(out);
}

void CString::Format(LPCWSTR lpszFormat, ...) {
    va_list args;
    va_start(args, lpszFormat);
    FormatV(lpszFormat, args);
    va_end(args);
}

void CString::Format(UINT nFormatID, ...) {
    CString format;
    (void)format.LoadString(nFormatID);  // a missing format formats to an empty text
    va_list args;
    va_start(args, nFormatID);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(LPCWSTR lpszFormat, ...) {
    CString more;
    va_list args;
    va_start(args, lpszFormat);
    more.FormatV(lpszFormat, args);
    va_end(args);
    *this += more;
}

BOOL CString::LoadString(HINSTANCE hInstance, UINT nID) {
    // LoadStringW with no room hands out the resource's own text and its length.
    LPCWSTR text = nullptr;
    const int n = ::LoadStringW(hInstance, nID, reinterpret_cast<LPWSTR>(&text), 0);
    if (n <= 0 || !text) {
        Empty();
        return FALSE;
    }
    SetString(text, n);
    return TRUE;
}

BOOL CString::LoadString(UINT nID) { return LoadString(AfxGetResourceHandle(), nID); }

LPWSTR CString::GetBuffer(int nMinBufLength) {
    Reserve(std::max(nMinBufLength, std::max(GetLength(), 1)), true);
    return m_pchData;
}

LPWSTR CString::GetBufferSetLength(int nNewLength) {
    nNewLength = std::max(nNewLength, 0);
    LPWSTR p = GetBuffer(nNewLength);
    p[nNewLength] = 0;
    header()->nDataLength = nNewLength;
    return p;
}

void CString::ReleaseBuffer(int nNewLength) {
    if (!m_pchData) return;
    const int room = header()->nAllocLength;
    if (nNewLength < 0) nNewLength = int(wcsnlen(m_pchData, size_t(room)));
    nNewLength = std::min(nNewLength, room);
    m_pchData[nNewLength] = 0;
    header()->nDataLength = nNewLength;
    if (nNewLength == 0) Empty();
}

bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
bool operator==(LPCWSTR a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
bool operator!=(const CString& a, LPCWSTR b) { return a.Compare(b) != 0; }
bool operator!=(LPCWSTR a, const CString& b) { return b.Compare(a) != 0; }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator<(const CString& a, LPCWSTR b) { return a.Compare(b) < 0; }
bool operator<(LPCWSTR a, const CString& b) { return b.Compare(a) > 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator>(const CString& a, LPCWSTR b) { return a.Compare(b) > 0; }
bool operator>(LPCWSTR a, const CString& b) { return b.Compare(a) < 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator<=(const CString& a, LPCWSTR b) { return a.Compare(b) <= 0; }
bool operator<=(LPCWSTR a, const CString& b) { return b.Compare(a) >= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
bool operator>=(const CString& a, LPCWSTR b) { return a.Compare(b) >= 0; }
bool operator>=(LPCWSTR a, const CString& b) { return b.Compare(a) <= 0; }

CString operator+(const CString& a, const CString& b) {
    CString s(a);
    return s += b;
}
CString operator+(const CString& a, LPCWSTR b) {
    CString s(a);
    return s += b;
}
CString operator+(LPCWSTR a, const CString& b) {
    CString s(a);
    return s += b;
}
CString operator+(const CString& a, WCHAR b) {
    CString s(a);
    return s += b;
}
CString operator+(WCHAR a, const CString& b) {
    CString s(a);
    return s += b;
}
