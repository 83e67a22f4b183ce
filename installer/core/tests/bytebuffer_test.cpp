// ByteBuffer: the little-endian codec, the walkers' bounds and the refused sizes.
#include <gtest/gtest.h>

#include <memory>

#include "ByteBuffer.h"
#include "ZantoException.h"

namespace {

WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }
ByteBuffer bytes(std::initializer_list<unsigned char> b) { return ByteBuffer(b.begin(), DWORD(b.size())); }

TEST(ByteBufferCodec, ValuesAreLittleEndianAndRoundTrip) {
    const ByteBuffer l = ByteBuffer::createFromLongValue(0x12345678);
    EXPECT_EQ(l, bytes({0x78, 0x56, 0x34, 0x12}));
    const unsigned char* p = l.data();
    DWORD remaining = l.getDword();
    EXPECT_EQ(ByteBuffer::WalkBufferToGetLong(p, remaining), 0x12345678);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(p, l.data() + 4);
    EXPECT_EQ(ByteBuffer::createFromLongValue(-2).getAsLongValue(), -2);
    EXPECT_EQ(ByteBuffer::createFromShortValue(-300), bytes({0xD4, 0xFE}));
    EXPECT_EQ(ByteBuffer::createFromShortValue(-300).getAsShortValue(), -300);
    EXPECT_EQ(ByteBuffer::createFromWordValue(0xFED4).getAsWordValue(), 0xFED4);
    EXPECT_EQ(ByteBuffer::createFromBoolValue(true), bytes({1}));
    EXPECT_TRUE(bytes({7}).getAsBoolValue());
    EXPECT_FALSE(ByteBuffer::createFromBoolValue(false).getAsBoolValue());
    EXPECT_EQ(ByteBuffer::createCountedBytesFormat(bytes({9, 8})), bytes({2, 0, 0, 0, 9, 8}));
}

TEST(ByteBufferCodec, CountedStrings) {
    const ByteBuffer three = ByteBuffer::createCountedStringFormatFromString(WTEXT("ab\x0100"));
    EXPECT_EQ(three, bytes({3, 0, 'a', 0, 'b', 0, 0x00, 0x01}));
    EXPECT_EQ(text(three.getAsStringValueFromCountedStringFormat()), WString(WTEXT("ab\x0100")));
    const ByteBuffer empty = bytes({0, 0, 0xAA});
    const unsigned char* p = empty.data();
    DWORD remaining = 3;
    EXPECT_TRUE(ByteBuffer::WalkBufferToGetCountedString(p, remaining).IsEmpty());
    EXPECT_EQ(remaining, 1u);
    const WCHAR withZero[] = {'x', 0, 'y'};
    EXPECT_EQ(ByteBuffer::createCountedStringFormatFromString(CXString(withZero, 3))
                  .getAsStringValueFromCountedStringFormat()
                  .GetLength(),
              3);
}

TEST(ByteBufferWalkers, ShortInputThrowsAndConsumesNothing) {
    struct Case {
        const char* name;
        ByteBuffer input;
        void (*walk)(const unsigned char*&, DWORD&);
    };
    const Case cases[] = {
        {"long", bytes({1, 2, 3}), [](const unsigned char*& c, DWORD& r) { (void)ByteBuffer::WalkBufferToGetLong(c, r); }},
        {"short", bytes({1}), [](const unsigned char*& c, DWORD& r) { (void)ByteBuffer::WalkBufferToGetShort(c, r); }},
        {"word", bytes({1}), [](const unsigned char*& c, DWORD& r) { (void)ByteBuffer::WalkBufferToGetWord(c, r); }},
        {"byte", bytes({}), [](const unsigned char*& c, DWORD& r) { (void)ByteBuffer::WalkBufferToGetByte(c, r); }},
        {"bool", bytes({}), [](const unsigned char*& c, DWORD& r) { (void)ByteBuffer::WalkBufferToGetBool(c, r); }},
        {"string count", bytes({2}),
         [](const unsigned char*& c, DWORD& r) { (void)ByteBuffer::WalkBufferToGetCountedString(c, r); }},
        {"string units", bytes({2, 0, 'a', 0, 'b'}),
         [](const unsigned char*& c, DWORD& r) { (void)ByteBuffer::WalkBufferToGetCountedString(c, r); }},
        {"string count -1", ByteBuffer(200, 0xFF),
         [](const unsigned char*& c, DWORD& r) { (void)ByteBuffer::WalkBufferToGetCountedString(c, r); }},
        {"bytes count", bytes({1, 0, 0}),
         [](const unsigned char*& c, DWORD& r) { (void)ByteBuffer::WalkBufferToGetCountedBytes(c, r); }},
        {"bytes body", bytes({3, 0, 0, 0, 1, 2}),
         [](const unsigned char*& c, DWORD& r) { (void)ByteBuffer::WalkBufferToGetCountedBytes(c, r); }},
        {"bytes huge count", bytes({0xFF, 0xFF, 0xFF, 0xFF, 1}),
         [](const unsigned char*& c, DWORD& r) { (void)ByteBuffer::WalkBufferToGetCountedBytes(c, r); }},
        {"persisted", bytes({5, 0, 1}),
         [](const unsigned char*& c, DWORD& r) { ByteBuffer b; b.initializeFromByteStream(c, r); }},
    };
    for (const Case& c : cases) {
        const unsigned char* cursor = c.input.data();
        DWORD remaining = c.input.getDword();
        try {
            c.walk(cursor, remaining);
            ADD_FAILURE() << c.name << " did not throw";
        } catch (const ExceptionNotEnoughBytesForDesiredDataType& e) {
            EXPECT_EQ(text(e.GetExceptionTypeByNumericCode()), WString(WTEXT("003:000")));
            EXPECT_TRUE(e.GetExceptionMesage().IsEmpty());
        }
        EXPECT_EQ(cursor, c.input.data()) << c.name;
        EXPECT_EQ(remaining, c.input.getDword()) << c.name;
    }
    EXPECT_THROW((void)bytes({1, 2, 3}).getAsLongValue(), ExceptionNotEnoughBytesForDesiredDataType);
}

TEST(ByteBufferText, StringViewsOfTheBytes) {
    struct Case {
        ByteBuffer input;
        const WCHAR* expected;
    };
    const Case cases[] = {
        {bytes({'h', 0, 'i', 0, 0, 0}), WTEXT("hi")},
        {bytes({'h', 0, 'i', 0}), WTEXT("hi")},
        {bytes({'h', 0, 'i', 0, 7}), WTEXT("hi")},  // an odd last byte is ignored
        {bytes({'h'}), WTEXT("")},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.input.getAsStringValue()), WString(c.expected));
    EXPECT_EQ(text(ByteBuffer(CXString(WTEXT("ok"))).getAsStringValue()), WString(WTEXT("ok")));
    EXPECT_EQ(ByteBuffer(CXString(WTEXT("ok"))), bytes({'o', 0, 'k', 0}));
    EXPECT_TRUE(ByteBuffer(CXString()).empty());
    EXPECT_EQ(text(bytes({'a', 'b', 'c'}).getAsStringValueFromAnsiBuffer()), WString(WTEXT("abc")));
    ByteBuffer ascii;
    ascii.appendAscii(WTEXT("xy")).appendNullChar();
    EXPECT_EQ(ascii, bytes({'x', 'y', 0, 0}));
    ByteBuffer nul;
    EXPECT_EQ(nul.appendNullChar(), bytes({0, 0}));
}

TEST(ByteBufferCopies, LpbyteCopiesAndPersistedForms) {
    DWORD length = 99;
    std::unique_ptr<unsigned char[]> none(ByteBuffer().copyAsLpbyte(length));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(none[0], 0);
    std::unique_ptr<unsigned char[]> two(bytes({4, 5}).copyAsLpbyte(length));
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(two[1], 5);

    const ByteBuffer payload = bytes({1, 2, 3});
    ByteBuffer stream;
    EXPECT_TRUE(payload.persistToByteStream(stream));
    EXPECT_EQ(stream, bytes({3, 0, 1, 2, 3}));
    unsigned char raw[8] = {0};
    unsigned char* cursor = raw;
    EXPECT_TRUE(payload.persistToByteStream(cursor));
    EXPECT_EQ(cursor, raw + 5);
    unsigned char* back = raw;
    ByteBuffer read;
    read.initializeFromByteStream(back);
    EXPECT_EQ(read, payload);
    const unsigned char* bounded = stream.data();
    DWORD remaining = stream.getDword();
    ByteBuffer again;
    again.initializeFromByteStream(bounded, remaining);
    EXPECT_EQ(again, payload);
    EXPECT_EQ(remaining, 0u);
}

TEST(ByteBufferLimits, SizesTheFormsCannotCarryAreRefused) {
    const ByteBuffer fits(0xFFFF, 1);
    ByteBuffer stream;
    EXPECT_TRUE(fits.persistToByteStream(stream));
    EXPECT_EQ(stream.size(), 0x10001u);
    const ByteBuffer tooBig(0x10000, 1);
    ByteBuffer untouched = bytes({9});
    EXPECT_THROW((void)tooBig.persistToByteStream(untouched), ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_EQ(untouched, bytes({9}));
    std::vector<unsigned char> raw(0x10010, 0xEE);
    unsigned char* cursor = raw.data();
    EXPECT_THROW((void)tooBig.persistToByteStream(cursor), ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_EQ(cursor, raw.data());
    EXPECT_EQ(raw[0], 0xEE);

    EXPECT_EQ(ByteBuffer::createCountedStringFormatFromString(CXString(WCHAR('s'), 32767)).size(), 2u + 2 * 32767);
    EXPECT_THROW((void)ByteBuffer::createCountedStringFormatFromString(CXString(WCHAR('s'), 32768)),
                 ExceptionNotEnoughBytesForDesiredDataType);
}

}  // namespace
