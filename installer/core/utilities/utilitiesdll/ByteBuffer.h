// ByteBuffer: the installer library's growable byte array and the codec of its packed records
// (little-endian values, counted strings, counted bytes). Readers of outside bytes walk a cursor
// with a remaining count through the static walkers, which throw
// ExceptionNotEnoughBytesForDesiredDataType instead of reading past the end.
#pragma once

#include <vector>

#include "CXString.h"

class SETUPCORE_API ByteBuffer : public std::vector<unsigned char> {
public:
    ByteBuffer();
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer(const_iterator first, const_iterator last);
    ByteBuffer(unsigned count, const unsigned char& value);
    ByteBuffer(const unsigned char* bytes, DWORD length);
    // The string's UTF-16LE code units, without terminator.
    explicit ByteBuffer(const CXString& text);
    ByteBuffer& operator=(const ByteBuffer& other);

    static ByteBuffer createFromLongValue(LONG value);
    static ByteBuffer createFromShortValue(short value);
    static ByteBuffer createFromWordValue(unsigned short value);
    static ByteBuffer createFromByteValue(unsigned char value);
    static ByteBuffer createFromBoolValue(bool value);
    // 4-byte length, then the bytes.
    static ByteBuffer createCountedBytesFormat(const ByteBuffer& bytes);
    // 2-byte character count, then the code units. Throws for 32768 characters or more, which
    // the signed count cannot carry.
    static ByteBuffer createCountedStringFormatFromString(const CXString& text);

    ByteBuffer& append(const ByteBuffer& bytes);
    ByteBuffer& appendLpbyte(const unsigned char* bytes, DWORD length);
    ByteBuffer& append(const CXString& text);
    ByteBuffer& appendNullChar();
    ByteBuffer& appendAscii(const CXString& text);
    ByteBuffer& setWithLpbyte(const unsigned char* bytes, DWORD length);

    // Each reads from the start as a walk over the whole buffer, so a short buffer throws.
    LONG getAsLongValue() const;
    short getAsShortValue() const;
    unsigned short getAsWordValue() const;
    bool getAsBoolValue() const;
    CXString getAsStringValueFromCountedStringFormat() const;

    DWORD getDword() const;
    unsigned char* getLpbyte();
    const unsigned char* getLpbyte() const;
    // The bytes as UTF-16LE text, one trailing zero code unit dropped.
    CXString getAsStringValue() const;
    CXString getAsStringValueFromAnsiBuffer() const;
    // A new[] copy the caller deletes; an empty buffer gives one zero byte and length 0.
    unsigned char* copyAsLpbyte(DWORD& length) const;

    // The persisted form: a 16-bit byte count, then the bytes. A buffer of 65536 bytes or more
    // throws rather than write a count that does not match its bytes.
    bool persistToByteStream(unsigned char*& cursor) const;
    bool persistToByteStream(ByteBuffer& target) const;
    // Reads the persisted form at cursor; the caller guarantees the bytes.
    void initializeFromByteStream(unsigned char*& cursor);
    // The bounded form for outside bytes: throws, consuming nothing, when remaining is short.
    void initializeFromByteStream(const unsigned char*& cursor, DWORD& remaining);
    void dumpAsCharacters() const;

    // Walkers: on success cursor and remaining move past what was read; on a throw both keep
    // their values.
    static LONG WalkBufferToGetLong(const unsigned char*& cursor, DWORD& remaining);
    static short WalkBufferToGetShort(const unsigned char*& cursor, DWORD& remaining);
    static unsigned short WalkBufferToGetWord(const unsigned char*& cursor, DWORD& remaining);
    static unsigned char WalkBufferToGetByte(const unsigned char*& cursor, DWORD& remaining);
    static bool WalkBufferToGetBool(const unsigned char*& cursor, DWORD& remaining);
    static CXString WalkBufferToGetCountedString(const unsigned char*& cursor, DWORD& remaining);
    static ByteBuffer WalkBufferToGetCountedBytes(const unsigned char*& cursor, DWORD& remaining);
};
