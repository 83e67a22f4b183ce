// Lists of NUL-terminated ANSI texts in one fixed 2048-byte buffer, ended by an empty text:
// StringList, and PairList, the same texts read as keys with values. An operation that would
// not fit fails and leaves the list as it was.
#pragma once

#include <windows.h>

class StringList {
public:
    static constexpr DWORD kBytes = 2048;

    // Clear, then the texts of a double-NUL-terminated list when one is given (and fits).
    explicit StringList(const char* list = nullptr);
    virtual ~StringList() = default;
    StringList(const StringList&) = default;
    StringList& operator=(const StringList&) = default;

    void Clear();
    const char* First();
    virtual const char* Next();
    virtual BOOL Add(const char* text);
    virtual BOOL Contains(const char* text) const;
    // The texts of a double-NUL-terminated list, all or none.
    virtual BOOL AddList(const char* list);
    // The text with that index (0 = first), null past the count.
    virtual const char* GetAt(int index) const;

    // The first text equal to `text` (exact, case-sensitive), or null.
    const char* Find(const char* text) const;
    int IndexOf(const char* text) const;
    // A position inside the buffer is taken as it is, any other text is searched.
    BOOL Remove(const char* textOrPosition);
    BOOL Replace(const char* oldTextOrPosition, const char* newText);
    // The used bytes with the final NUL into the buffer; the size needed in *size, false when
    // the buffer is too small.
    BOOL CopyTo(char* buffer, DWORD* size) const;

    WORD Count() const { return count_; }
    const char* Buffer() const { return buffer_; }

protected:
    // Where `p` is, or null when it does not point at a text's start inside the buffer.
    const char* positionOf(const char* p) const;
    // Appends a text's bytes with its terminator when they fit; false otherwise.
    BOOL appendText(const char* text, size_t length);

    char buffer_[kBytes];
    WORD count_ = 0;
    DWORD cursor_ = 0;
    DWORD end_ = 0;  // the final NUL
};

// Keys with values: with separator 0 the texts alternate key, value; with another separator
// each text is key, separator, value.
class PairList : public StringList {
public:
    PairList(const char* list, char separator);

    const char* Next() override;
    BOOL Add(const char*) override { return FALSE; }
    BOOL AddList(const char*) override { return FALSE; }
    BOOL Contains(const char* key) const override;
    const char* GetAt(int index) const override;
    // The text where the key stands, or null.
    const char* FindKey(const char* key) const;
    // The value of the key, or null.
    const char* ValueOf(const char* key) const;

private:
    char separator_;
};
