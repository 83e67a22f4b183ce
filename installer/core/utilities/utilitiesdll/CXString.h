// CXString: the installer library's reference-counted, copy-on-write UTF-16 string. The object is
// one pointer to the first character of a shared block whose header (count, length, capacity)
// sits just before the characters; every modifying member first makes the block its own.
#pragma once

#include <cstdarg>
#include <vector>

#include "SetupCoreApi.h"

struct CXStringData {
    LONG nRefs;         // copies sharing the block; -1 for the shared empty block or a locked one
    int nDataLength;    // characters, without the terminator
    int nAllocLength;   // room in characters, without the terminator
    WCHAR* data() { return reinterpret_cast<WCHAR*>(this + 1); }
};
static_assert(sizeof(CXStringData) == 12, "the block header is three 32-bit fields");

class SETUPCORE_API CXString {
public:
    CXString();
    CXString(const CXString& other);
    CXString(const WCHAR* text);
    CXString(const WCHAR* text, int count);
    CXString(WCHAR ch, int count);
    CXString(const char* text);
    CXString(const char* text, int count);
    ~CXString();

    CXString& operator=(const CXString& other);
    CXString& operator=(const WCHAR* text);
    CXString& operator=(WCHAR ch);
    CXString& operator=(const char* text);
    void AssignCopy(int count, const WCHAR* text);
    void Empty();

    int GetLength() const;
    int GetAllocLength() const;
    bool IsEmpty() const;
    // No range check: callers pass 0 <= index < GetLength().
    WCHAR GetAt(int index) const;
    WCHAR operator[](int index) const;
    void SetAt(int index, WCHAR ch);
    bool IsBlank() const;
    bool IsContainNumericCharsOnly() const;
    operator const WCHAR*() const;

    // The difference of the first differing code units (C-string rules: stops at a zero).
    int Compare(const WCHAR* text) const;
    int compare(const WCHAR* text) const;
    int CompareNoCase(const WCHAR* text) const;

    // Indexes of the first (or last) occurrence, -1 when there is none.
    int Find(WCHAR ch) const;
    int Find(WCHAR ch, int start) const;
    int Find(const WCHAR* text) const;
    int Find(const WCHAR* text, int start) const;
    int ReverseFind(WCHAR ch) const;

    CXString Mid(int first, int count) const;
    CXString Mid(int first) const;
    CXString Left(int count) const;
    CXString Right(int count) const;
    CXString SpanIncluding(const WCHAR* set) const;
    CXString SpanExcluding(const WCHAR* set) const;

    CXString& operator+=(const CXString& other);
    CXString& operator+=(const WCHAR* text);
    CXString& operator+=(WCHAR ch);

    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    void TrimLeft();
    void TrimRight();
    void TrimLeft(WCHAR ch);
    void TrimRight(WCHAR ch);
    void TrimLeft(const WCHAR* set);
    void TrimRight(const WCHAR* set);
    // Returns the length from before the call.
    int Delete(int index, int count = 1);
    // Return the new length.
    int Insert(int index, WCHAR ch);
    int Insert(int index, const WCHAR* text);
    // Return the number of replacements or removals.
    int Replace(WCHAR oldCh, WCHAR newCh);
    int Replace(const WCHAR* oldText, const WCHAR* newText);
    int Remove(WCHAR ch);

    WCHAR* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);
    WCHAR* GetBufferSetLength(int newLength);
    void FreeExtra();
    WCHAR* LockBuffer();
    void UnlockBuffer();

    // The text and its terminator in the ANSI code page; returns the bytes written, or with a
    // null buffer and size 0 the size needed.
    unsigned GetAsMultiByte(char* buffer, unsigned size) const;
    std::vector<char> GetAsMultiByte() const;
    // The pieces between separators, empty ones included, always one more than separators.
    std::vector<CXString> Tokenize(WCHAR separator) const;

    void Format(const WCHAR* format, ...);
    void FormatV(const WCHAR* format, va_list args);
    void Format(HINSTANCE module, UINT id, ...);
    // Throw a narrow C string when the system formatting fails.
    void FormatMessageW(const WCHAR* format, ...);
    void FormatMessageW(HINSTANCE module, UINT id, ...);
    // True when the loaded text is not empty; a missing resource leaves the string empty.
    BOOL LoadStringW(HINSTANCE module, UINT id);
    void SetWindowTextW(HWND window) const;
    int GetWindowTextW(HWND window);

private:
    CXStringData* GetData() const;
    void Init();
    void AllocBuffer(int length);
    void Release();
    void CopyBeforeWrite();
    void AllocBeforeWrite(int length);
    CXString Piece(int index, int count) const;
    void ConcatCopy(int length1, const WCHAR* data1, int length2, const WCHAR* data2);
    void ConcatInPlace(int length, const WCHAR* data);
    void AssignAnsi(const char* text, int count);

    WCHAR* m_pchData;
};

SETUPCORE_API CXString operator+(const CXString& a, const CXString& b);
SETUPCORE_API CXString operator+(const CXString& a, const WCHAR* b);
SETUPCORE_API CXString operator+(const WCHAR* a, const CXString& b);
SETUPCORE_API CXString operator+(const CXString& a, WCHAR b);
SETUPCORE_API CXString operator+(WCHAR a, const CXString& b);
