// ByteBuffer: construction, the little-endian codec and the bounded walkers.
#include "ByteBuffer.h"

#include <cstring>

#include "ZantoException.h"

namespace {

// The persisted form's count is 16 bits, the counted string's a signed 16 bits.
const size_t kMaxPersistedBytes = 0xFFFF;
const int kMaxCountedStringChars = 0x7FFF;

void putLittleEndian(ByteBuffer& out, unsigned long long value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

unsigned long long getLittleEndian(const unsigned char* p, int bytes) {
    unsigned long long value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

void appendUnits(ByteBuffer& out, const WCHAR* units, int count) {
    for (int i = 0; i < count; ++i) putLittleEndian(out, static_cast<unsigned short>(units[i]), 2);
}

CXString unitsToString(const unsigned char* bytes, int count) {
    CXString text;
    if (count <= 0) return text;
    WCHAR* out = text.GetBufferSetLength(count);
    for (int i = 0; i < count; ++i) out[i] = WCHAR(getLittleEndian(bytes + 2 * i, 2));
    return text;
}

// Checks that remaining holds needed bytes, else throws on behalf of function.
void need(DWORD remaining, unsigned long long needed, const char* function) {
    if (remaining < needed) ZANTO_THROW(ExceptionNotEnoughBytesForDesiredDataType, function, CXString());
}

}  // namespace

ByteBuffer::ByteBuffer() = default;
ByteBuffer::ByteBuffer(const ByteBuffer& other) = default;
ByteBuffer::ByteBuffer(const_iterator first, const_iterator last) : std::vector<unsigned char>(first, last) {}
ByteBuffer::ByteBuffer(unsigned count, const unsigned char& value) : std::vector<unsigned char>(count, value) {}
ByteBuffer::ByteBuffer(const unsigned char* bytes, DWORD length) { (void)appendLpbyte(bytes, length); }
ByteBuffer::ByteBuffer(const CXString& text) { appendUnits(*this, text, text.GetLength()); }
ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) = default;

ByteBuffer ByteBuffer::createFromLongValue(LONG value) {
    ByteBuffer b;
    putLittleEndian(b, static_cast<DWORD>(value), 4);
    return b;
}

ByteBuffer ByteBuffer::createFromShortValue(short value) {
    ByteBuffer b;
    putLittleEndian(b, static_cast<unsigned short>(value), 2);
    return b;
}

ByteBuffer ByteBuffer::createFromWordValue(unsigned short value) {
    ByteBuffer b;
    putLittleEndian(b, value, 2);
    return b;
}

ByteBuffer ByteBuffer::createFromByteValue(unsigned char value) { return ByteBuffer(1, value); }
ByteBuffer ByteBuffer::createFromBoolValue(bool value) { return createFromByteValue(value ? 1 : 0); }

ByteBuffer ByteBuffer::createCountedBytesFormat(const ByteBuffer& bytes) {
    ByteBuffer b = createFromLongValue(LONG(bytes.size()));
    return b.append(bytes);
}

ByteBuffer ByteBuffer::createCountedStringFormatFromString(const CXString& text) {
    if (text.GetLength() > kMaxCountedStringChars)
        ZANTO_THROW(ExceptionNotEnoughBytesForDesiredDataType, "ByteBuffer::createCountedStringFormatFromString",
                    CXString());
    ByteBuffer b = createFromShortValue(short(text.GetLength()));
    return b.append(text);
}

ByteBuffer& ByteBuffer::append(const ByteBuffer& bytes) {
    insert(end(), bytes.begin(), bytes.end());
    return *this;
}

ByteBuffer& ByteBuffer::appendLpbyte(const unsigned char* bytes, DWORD length) {
    if (bytes != nullptr && length > 0) insert(end(), bytes, bytes + length);
    return *this;
}

ByteBuffer& ByteBuffer::append(const CXString& text) {
    appendUnits(*this, text, text.GetLength());
    return *this;
}

ByteBuffer& ByteBuffer::appendNullChar() {
    putLittleEndian(*this, 0, 2);
    return *this;
}

ByteBuffer& ByteBuffer::appendAscii(const CXString& text) {
    if (text.IsEmpty()) return *this;
    const std::vector<char> ansi = text.GetAsMultiByte();
    if (ansi.size() > 1) insert(end(), ansi.begin(), ansi.end() - 1);
    return *this;
}

ByteBuffer& ByteBuffer::setWithLpbyte(const unsigned char* bytes, DWORD length) {
    clear();
    return appendLpbyte(bytes, length);
}

LONG ByteBuffer::getAsLongValue() const {
    const unsigned char* p = data();
    DWORD n = getDword();
    return WalkBufferToGetLong(p, n);
}

short ByteBuffer::getAsShortValue() const {
    const unsigned char* p = data();
    DWORD n = getDword();
    return WalkBufferToGetShort(p, n);
}

unsigned short ByteBuffer::getAsWordValue() const {
    const unsigned char* p = data();
    DWORD n = getDword();
    return WalkBufferToGetWord(p, n);
}

bool ByteBuffer::getAsBoolValue() const {
    const unsigned char* p = data();
    DWORD n = getDword();
    return WalkBufferToGetBool(p, n);
}

CXString ByteBuffer::getAsStringValueFromCountedStringFormat() const {
    const unsigned char* p = data();
    DWORD n = getDword();
    return WalkBufferToGetCountedString(p, n);
}

DWORD ByteBuffer::getDword() const { return DWORD(size()); }
unsigned char* ByteBuffer::getLpbyte() { return data(); }
const unsigned char* ByteBuffer::getLpbyte() const { return data(); }

CXString ByteBuffer::getAsStringValue() const {
    int count = int(size() / 2);
    if (count > 0 && getLittleEndian(data() + 2 * (count - 1), 2) == 0) --count;
    return unitsToString(data(), count);
}

CXString ByteBuffer::getAsStringValueFromAnsiBuffer() const {
    if (empty()) return CXString();
    return CXString(reinterpret_cast<const char*>(data()), int(size()));
}

unsigned char* ByteBuffer::copyAsLpbyte(DWORD& length) const {
    length = getDword();
    auto* copy = new unsigned char[empty() ? 1 : size()];
    if (empty())
        copy[0] = 0;
    else
        std::memcpy(copy, data(), size());
    return copy;
}

bool ByteBuffer::persistToByteStream(unsigned char*& cursor) const {
    if (size() > kMaxPersistedBytes)
        ZANTO_THROW(ExceptionNotEnoughBytesForDesiredDataType, "ByteBuffer::persistToByteStream", CXString());
    cursor[0] = static_cast<unsigned char>(size());
    cursor[1] = static_cast<unsigned char>(size() >> 8);
    if (!empty()) std::memcpy(cursor + 2, data(), size());
    cursor += 2 + size();
    return true;
}

bool ByteBuffer::persistToByteStream(ByteBuffer& target) const {
    if (size() > kMaxPersistedBytes)
        ZANTO_THROW(ExceptionNotEnoughBytesForDesiredDataType, "ByteBuffer::persistToByteStream", CXString());
    putLittleEndian(target, size(), 2);
    (void)target.append(*this);
    return true;
}

void ByteBuffer::initializeFromByteStream(unsigned char*& cursor) {
    const size_t count = size_t(getLittleEndian(cursor, 2));
    assign(cursor + 2, cursor + 2 + count);
    cursor += 2 + count;
}

void ByteBuffer::initializeFromByteStream(const unsigned char*& cursor, DWORD& remaining) {
    need(remaining, 2, "ByteBuffer::initializeFromByteStream");
    const DWORD count = DWORD(getLittleEndian(cursor, 2));
    need(remaining - 2, count, "ByteBuffer::initializeFromByteStream");
    assign(cursor + 2, cursor + 2 + count);
    cursor += 2 + count;
    remaining -= 2 + count;
}

void ByteBuffer::dumpAsCharacters() const {}

LONG ByteBuffer::WalkBufferToGetLong(const unsigned char*& cursor, DWORD& remaining) {
    need(remaining, 4, "ByteBuffer::WalkBufferToGetLong");
    const LONG value = LONG(DWORD(getLittleEndian(cursor, 4)));
    cursor += 4;
    remaining -= 4;
    return value;
}

short ByteBuffer::WalkBufferToGetShort(const unsigned char*& cursor, DWORD& remaining) {
    need(remaining, 2, "ByteBuffer::WalkBufferToGetShort");
    const short value = short(static_cast<unsigned short>(getLittleEndian(cursor, 2)));
    cursor += 2;
    remaining -= 2;
    return value;
}

unsigned short ByteBuffer::WalkBufferToGetWord(const unsigned char*& cursor, DWORD& remaining) {
    need(remaining, 2, "ByteBuffer::WalkBufferToGetWord");
    const auto value = static_cast<unsigned short>(getLittleEndian(cursor, 2));
    cursor += 2;
    remaining -= 2;
    return value;
}

unsigned char ByteBuffer::WalkBufferToGetByte(const unsigned char*& cursor, DWORD& remaining) {
    need(remaining, 1, "ByteBuffer::WalkBufferToGetByte");
    const unsigned char value = *cursor;
    cursor += 1;
    remaining -= 1;
    return value;
}

bool ByteBuffer::WalkBufferToGetBool(const unsigned char*& cursor, DWORD& remaining) {
    need(remaining, 1, "ByteBuffer::WalkBufferToGetByte");
    const bool value = *cursor != 0;
    cursor += 1;
    remaining -= 1;
    return value;
}

// The counted forms check the whole record before consuming any of it, so a short record
// leaves the walk where it was.
CXString ByteBuffer::WalkBufferToGetCountedString(const unsigned char*& cursor, DWORD& remaining) {
    need(remaining, 2, "ByteBuffer::WalkBufferToGetCountedString");
    const short count = short(static_cast<unsigned short>(getLittleEndian(cursor, 2)));
    if (count < 0) ZANTO_THROW(ExceptionNotEnoughBytesForDesiredDataType, "ByteBuffer::WalkBufferToGetCountedString",
                               CXString());
    need(remaining - 2, 2ull * DWORD(count), "ByteBuffer::WalkBufferToGetCountedString");
    CXString text = unitsToString(cursor + 2, count);
    cursor += 2 + 2 * count;
    remaining -= 2 + 2 * DWORD(count);
    return text;
}

ByteBuffer ByteBuffer::WalkBufferToGetCountedBytes(const unsigned char*& cursor, DWORD& remaining) {
    need(remaining, 4, "ByteBuffer::WalkBufferToGetCountedBytes");
    const DWORD count = DWORD(getLittleEndian(cursor, 4));
    need(remaining - 4, count, "ByteBuffer::WalkBufferToGetCountedBytes");
    ByteBuffer bytes(cursor + 4, count);
    cursor += 4 + size_t(count);
    remaining -= 4 + count;
    return bytes;
}
