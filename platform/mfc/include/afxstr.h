// CString: the class library's text, UTF-16 code units with a terminator, one pointer in size as
// the library's own. Texts convert to LPCWSTR where a call takes one; a string resource is
// loaded from the module that AfxGetResourceHandle names. Part of afx.h.
#pragma once

#include <windows.h>

#include <cstdarg>

HINSTANCE AfxGetResourceHandle();

class CString {
public:
    CString() noexcept : m_pchData(nullptr) {}
    CString(const CString& other);
    CString(CString&& other) noexcept : m_pchData(other.m_pchData) { other.m_pchData = nullptr; }
    // A text, or with MAKEINTRESOURCE of an id, that string resource (empty when it is missing).
    CString(LPCWSTR lpsz);
    CString(LPCWSTR lpch, int nLength);
    CString(WCHAR ch, int nRepeat = 1);
    // ANSI text, in the ANSI code page.
    CString(LPCSTR lpsz);
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(LPCWSTR lpsz);
    CString& operator=(LPCSTR lpsz);
    CString& operator=(WCHAR ch);
    CString& operator+=(const CString& s) { return Append(s.GetString(), s.GetLength()); }
    CString& operator+=(LPCWSTR lpsz);
    CString& operator+=(WCHAR ch) { return Append(&ch, 1); }

    operator LPCWSTR() const { return GetString(); }
    LPCWSTR GetString() const { return m_pchData ? m_pchData : EmptyText(); }
    int GetLength() const { return m_pchData ? header()->nDataLength : 0; }
    BOOL IsEmpty() const { return GetLength() == 0; }
    void Empty();
    // The index must lie inside the text.
    WCHAR GetAt(int nIndex) const;
    void SetAt(int nIndex, WCHAR ch);
    WCHAR operator[](int nIndex) const { return GetAt(nIndex); }

    CString& Append(LPCWSTR lpch, int nLength);
    void AppendChar(WCHAR ch) { Append(&ch, 1); }
    void SetString(LPCWSTR lpch, int nLength);

    // Ordinal comparison of the code units; CompareNoCase folds case as the runtime's _wcsicmp.
    int Compare(LPCWSTR lpsz) const;
    int CompareNoCase(LPCWSTR lpsz) const;

    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString SpanIncluding(LPCWSTR lpszCharSet) const;
    CString SpanExcluding(LPCWSTR lpszCharSet) const;
    // The next token from iStart on, past any of the delimiters; empty with iStart -1 at the end.
    CString Tokenize(LPCWSTR pszTokens, int& iStart) const;

    // The index of the first match at or after nStart, -1 when there is none.
    int Find(WCHAR ch, int nStart = 0) const;
    int Find(LPCWSTR lpszSub, int nStart = 0) const;
    int ReverseFind(WCHAR ch) const;
    int FindOneOf(LPCWSTR lpszCharSet) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(WCHAR chTarget);
    CString& Trim(LPCWSTR pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(WCHAR chTarget);
    CString& TrimLeft(LPCWSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(WCHAR chTarget);
    CString& TrimRight(LPCWSTR pszTargets);
    // The number of replacements (removals) made.
    int Replace(WCHAR chOld, WCHAR chNew);
    int Replace(LPCWSTR lpszOld, LPCWSTR lpszNew);
    int Remove(WCHAR ch);
    // The new length.
    int Insert(int nIndex, WCHAR ch);
    int Insert(int nIndex, LPCWSTR psz);
    int Delete(int nIndex, int nCount = 1);

    // The C runtime's wide printf forms (%s a wide text, %S a narrow one, %d, %x...).
    void Format(LPCWSTR lpszFormat, ...);
    void Format(UINT nFormatID, ...);
    void FormatV(LPCWSTR lpszFormat, va_list argList);
    void AppendFormat(LPCWSTR lpszFormat, ...);
    // FALSE (and the text emptied) when the resource module has no such string.
    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID);

    // Room for at least nMinBufLength units and a terminator, the text kept; the caller may write
    // into it until ReleaseBuffer, which takes the new length (-1: up to the first terminator).
    LPWSTR GetBuffer(int nMinBufLength);
    LPWSTR GetBuffer() { return GetBuffer(GetLength()); }
    LPWSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    void FreeExtra() {}

private:
    struct Header {
        int nDataLength;
        int nAllocLength;  // units of room, the terminator not counted
    };
    static LPCWSTR EmptyText() {
        static const WCHAR empty = 0;
        return &empty;
    }
    Header* header() const { return reinterpret_cast<Header*>(m_pchData) - 1; }
    // Room for nLength units; the text is kept when keep.
    void Reserve(int nLength, bool keep);

    LPWSTR m_pchData;
};
static_assert(sizeof(CString) == sizeof(void*), "CString is one pointer, as the library's own");

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCWSTR b);
bool operator==(LPCWSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCWSTR b);
bool operator!=(LPCWSTR a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, LPCWSTR b);
bool operator<(LPCWSTR a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator>(const CString& a, LPCWSTR b);
bool operator>(LPCWSTR a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator<=(const CString& a, LPCWSTR b);
bool operator<=(LPCWSTR a, const CString& b);
bool operator>=(const CString& a, const CString& b);
bool operator>=(const CString& a, LPCWSTR b);
bool operator>=(LPCWSTR a, const CString& b);
CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCWSTR b);
CString operator+(LPCWSTR a, const CString& b);
CString operator+(const CString& a, WCHAR b);
CString operator+(WCHAR a, const CString& b);

// rString becomes the string resource nIDS with %1 (and %2) replaced by the texts.
void AfxFormatString1(CString& rString, UINT nIDS, LPCWSTR lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, LPCWSTR lpsz1, LPCWSTR lpsz2);
