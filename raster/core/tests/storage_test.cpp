// Behaviour particular to single storage classes and decorators: byte-array capacity, the
// shared memory block, joined parts, windows, move-in-move-out, byte order, bit reversal and
// the codec byte stream record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "BitReverse.h"
#include "ByteArrayInputStorage.h"
#include "ByteArrayOutputStorage.h"
#include "ConsecutiveInputStorage.h"
#include "DataInput.h"
#include "DataOutput.h"
#include "MemoryInputStorage.h"
#include "MemoryOutputStorage.h"
#include "MovableInputStreamBound.h"
#include "RstByteStream.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes numbered(int n) {
    Bytes b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i);
    return b;
}

TEST(ByteArrayOutputStorageTest, WritingStopsAtTheCapacity) {
    unsigned char buffer[4] = {};
    ByteArrayOutputStorage out(buffer, 4);
    EXPECT_EQ(out.write("abcdef", 6), 4);
    EXPECT_EQ(out.put('x'), -1);
    EXPECT_EQ(out.skip(3), 0);
    EXPECT_EQ(out.size(), 4);
    EXPECT_EQ(std::memcmp(buffer, "abcd", 4), 0);
}

TEST(ByteArrayOutputStorageTest, SkipLeavesTheCallersBytesAndSeekEndStopsAtTheWrittenData) {
    unsigned char buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    ByteArrayOutputStorage out(buffer, 8);
    EXPECT_EQ(out.skip(2), 2);
    EXPECT_EQ(out.size(), 2);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_TRUE(out.rewind());
    EXPECT_TRUE(out.seek_end());
    EXPECT_EQ(out.tell(), 2);
    EXPECT_EQ(out.seek_from_end(5), 0);  // never past the written data
    EXPECT_EQ(out.seek(-4), 0);
}

// The unwritten rest of the caller's buffer is not the storage's to expose.
TEST(ByteArrayOutputStorageTest, InputStorageReadsOnlyWhatWasWritten) {
    unsigned char buffer[16];
    std::memset(buffer, 0xCC, sizeof buffer);
    ByteArrayOutputStorage out(buffer, 16);
    out.write("12345", 5);
    std::unique_ptr<InputStorage> in(out.input_storage());
    EXPECT_EQ(in->size(), 5);
    unsigned char got[16];
    EXPECT_EQ(in->read(got, 16), 5);
    EXPECT_EQ(std::memcmp(got, "12345", 5), 0);
}

TEST(ByteArrayInputStorageTest, SeeksNeverLeaveTheRange) {
    const unsigned char data[3] = {1, 2, 3};
    ByteArrayInputStorage in(data, 3);
    EXPECT_EQ(in.seek(100), 3);
    EXPECT_EQ(in.seek_from_end(-100), -3);
    EXPECT_EQ(in.tell(), 0);
    EXPECT_EQ(in.seek_from_end(7), 0);
    EXPECT_EQ(in.tell(), 3);
    EXPECT_EQ(in.seek(-1), 0);
    unsigned char b[4];
    EXPECT_EQ(in.read(b, 10), 3);
}

TEST(ByteArrayInputStorageTest, CloseForgetsTheRange) {
    Bytes d = numbered(4);
    ByteArrayInputStorage in(OwnedBytes{d.data(), 4, false});
    in.close();
    EXPECT_TRUE(in.is_closed());
    EXPECT_EQ(in.get(), -1);
}

TEST(MemoryStorageTest, ChunkedWritingAndClampedMoves) {
    MemoryOutputStorage out(8192);
    Bytes d = numbered(10000);
    EXPECT_EQ(out.write(d.data(), 10000), 10000);
    EXPECT_EQ(out.block()->chunk_count(), 2);
    EXPECT_EQ(out.size(), 10000);
    EXPECT_EQ(out.move(-20000), -10000);
    EXPECT_TRUE(out.seek_end());
    EXPECT_EQ(out.skip(5), 5);
    EXPECT_EQ(out.size(), 10005);
    std::unique_ptr<InputStorage> in(out.input_storage());
    in->seek(8190);
    unsigned char got[15];
    EXPECT_EQ(in->read(got, 15), 15);  // across the chunk border
    const unsigned char want[15] = {254, 255, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(std::memcmp(got, want, 15), 0);
    EXPECT_TRUE(in->seek_end());
    in->move(-5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(in->get(), 0);
}

TEST(MemoryStorageTest, InputMadeEarlySeesLaterBytesAndOutlivesTheOutput) {
    auto out = std::make_unique<MemoryOutputStorage>(4);
    out->write("ab", 2);
    std::unique_ptr<InputStorage> in(out->input_storage());
    EXPECT_EQ(in->size(), 2);
    out->write("cdefg", 5);
    EXPECT_EQ(in->size(), 7);
    EXPECT_EQ(out->block().use_count(), 2);
    out.reset();
    unsigned char got[8];
    EXPECT_EQ(in->read(got, 8), 7);
    EXPECT_EQ(std::memcmp(got, "abcdefg", 7), 0);
}

TEST(MemoryStorageTest, CloseOnlySetsTheFlag) {
    MemoryOutputStorage out(4);
    out.close();
    EXPECT_TRUE(out.is_closed());
    EXPECT_EQ(out.put('z'), 'z');
    MemoryInputStorage in(out);
    in.close();
    EXPECT_TRUE(in.is_closed());
    EXPECT_EQ(in.get(), 'z');
}

TEST(ConsecutiveInputStorageTest, PartsOfTwoZeroAndThreeBytes) {
    const unsigned char a[2] = {1, 2}, c[3] = {3, 4, 5};
    ByteArrayInputStorage pa(a, 2), pb(a, 0), pc(c, 3);
    ConsecutiveInputStorage joined({&pa, &pb, &pc});
    EXPECT_EQ(joined.size(), 5);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(joined.get(), i);
    EXPECT_EQ(joined.tell(), 3);
    EXPECT_EQ(joined.move(-2), -2);
    EXPECT_EQ(pa.tell(), 1);
    EXPECT_EQ(joined.get(), 2);
    joined.seek(4);
    EXPECT_EQ(joined.get(), 5);
    EXPECT_EQ(joined.get(), -1);
    EXPECT_TRUE(joined.rewind());
    EXPECT_EQ(pc.tell(), 0);
    EXPECT_EQ(joined.get(), 1);
    joined.close();
    EXPECT_TRUE(joined.is_closed());
    EXPECT_EQ(joined.get(), -1);
}

TEST(WindowTest, WindowOfTenAtAHundred) {
    Bytes d = numbered(1000);
    ByteArrayInputStorage base(d.data(), 1000);
    base.seek(100);
    MovableInputStreamBound<> window(&base, 10);
    EXPECT_EQ(window.size(), 10);
    EXPECT_TRUE(window.seek_end());
    EXPECT_EQ(base.tell(), 110);
    EXPECT_EQ(window.get(), -1);
    EXPECT_TRUE(window.rewind());
    EXPECT_EQ(window.move(50), 10);
    EXPECT_EQ(window.move(-50), -10);
    EXPECT_EQ(window.get(), 100);
    window.close();
    EXPECT_TRUE(window.is_closed());
}

TEST(WindowTest, NestedRunsFromThePositionToTheEnd) {
    Bytes d = numbered(1000);
    ByteArrayInputStorage base(d.data(), 1000);
    base.seek(400);
    NestedInputStorage nested(&base);
    EXPECT_EQ(nested.size(), 600);
    EXPECT_EQ(nested.tell(), 0);
}

TEST(WindowTest, MoveInMoveOutWindowsReadInAnyInterleaving) {
    Bytes d = numbered(100);
    ByteArrayInputStorage base(d.data(), 100);
    base.seek(50);
    MovableInputStreamBound<MoveInMoveOutInputStorage> first(&base, 10, 20), second(&base, 70, 75);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(first.get(), 10 + i);
        EXPECT_EQ(base.tell(), 50);
        unsigned char b;
        EXPECT_EQ(second.read(&b, 1), 1);
        EXPECT_EQ(b, 70 + i);
        EXPECT_EQ(base.tell(), 50);
    }
    EXPECT_EQ(second.get(), -1);
    EXPECT_TRUE(second.eof());
    EXPECT_EQ(first.tell(), 5);
}

TEST(DataInputTest, ByteOrderCodes) {
    const unsigned char data[2] = {0x12, 0x34};
    ByteArrayInputStorage base(data, 2);
    DataInput<InputStorage> in(&base, 0);
    uint16_t v = 0;
    EXPECT_TRUE(in.read_value(&v, 2));
    EXPECT_EQ(v, 0x1234);
    EXPECT_EQ(in.set_order(1), 0);
    EXPECT_EQ(in.set_order(1), 1);
    in.rewind();
    EXPECT_TRUE(in.read_value(&v, 2));
    EXPECT_EQ(v, 0x3412);
}

TEST(DataInputTest, ShortReadConvertsAllBytesAndFails) {
    const unsigned char data[3] = {0x01, 0x02, 0x03};
    ByteArrayInputStorage base(data, 3);
    DataInput<InputStorage> in(&base, 0);
    unsigned char v[4] = {0, 0, 0, 0x99};
    EXPECT_FALSE(in.read_value(v, 4));
    const unsigned char want[4] = {0x99, 0x03, 0x02, 0x01};
    EXPECT_EQ(std::memcmp(v, want, 4), 0);
}

TEST(DataInputTest, OverAForwardStream) {
    const unsigned char data[4] = {0, 0, 1, 2};
    ByteArrayInputStorage base(data, 4);
    DataInput<InputStream> in(&base, 0);
    uint32_t v = 0;
    EXPECT_TRUE(in.read_value(&v, 4));
    EXPECT_EQ(v, 0x102u);
    in.close();
    EXPECT_TRUE(in.is_closed());
    EXPECT_FALSE(in.read_value(&v, 4));
}

TEST(DataOutputTest, WriteValueLeavesTheVariableInStreamOrder) {
    MemoryOutputStorage memory(16);
    DataOutput<OutputStorage> out(&memory, 0);
    unsigned char v[4] = {0x44, 0x33, 0x22, 0x11};
    EXPECT_TRUE(out.write_value(v, 4));
    const unsigned char want[4] = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(std::memcmp(v, want, 4), 0);
    EXPECT_TRUE(out.write_value(v, 0));
    std::unique_ptr<InputStorage> in(memory.input_storage());
    unsigned char got[4];
    EXPECT_EQ(in->read(got, 4), 4);
    EXPECT_EQ(std::memcmp(got, want, 4), 0);
    unsigned char full[2];
    ByteArrayOutputStorage small(full, 1);
    DataOutput<OutputStorage> cut(&small, 1);
    uint16_t two = 0x0102;
    EXPECT_FALSE(cut.write_value(&two, 2));
}

TEST(BitReverseTest, ReversesEveryByte) {
    const unsigned char data[3] = {0x01, 0x0F, 0xB4};
    ByteArrayInputStorage base(data, 3);
    BitReverseInput<InputStorage> in(&base);
    EXPECT_EQ(in.get(), 0x80);
    EXPECT_EQ(in.get(), 0xF0);
    EXPECT_EQ(in.get(), 0x2D);
    EXPECT_EQ(in.get(), -1);

    unsigned char buffer[3];
    ByteArrayOutputStorage room(buffer, 3);
    BitReverseOutput<OutputStorage> out(&room);
    EXPECT_EQ(out.write("\x01\x02\x03\x04\x05", 5), 3);
    EXPECT_EQ(buffer[1], 0x40);
    EXPECT_EQ(out.put(1), -1);
}

TEST(ByteStreamTest, ReadsValuesInTheChosenOrder) {
    const unsigned char data[6] = {0x12, 0x34, 0xA0, 0xB0, 0xC0, 0xD0};
    ByteArrayInputStorage base(data, 6);
    RstByteStream* s = rstCreateStreamByDovrelInputStorage(&base);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->is_little_endian(s), 0);
    EXPECT_EQ(s->read16(s->storage), 0x1234);
    EXPECT_EQ(s->set_byte_order(s, 1), 0);
    EXPECT_EQ(s->is_little_endian(s), 1);
    EXPECT_EQ(s->seek(0, 0, s->storage), 0);
    EXPECT_EQ(s->read16(s->storage), 0x3412);
    EXPECT_EQ(s->read32(s->storage), static_cast<int>(0xD0C0B0A0u));
    EXPECT_EQ(s->read16(s->storage), -1);
    EXPECT_EQ(s->seek(-4, 2, s->storage), 0);
    EXPECT_EQ(s->tell(s->storage), 2);
    EXPECT_EQ(s->seek(9, 0, s->storage), -1);
    EXPECT_EQ(s->seek(0, 3, s->storage), -1);
    s->seek(1, 0, s->storage);
    EXPECT_EQ(s->get_byte(s->storage), 0x34);
    unsigned char items[6];
    EXPECT_EQ(s->read(items, 2, 3, s->storage), 2);  // 4 bytes left: two whole items
    EXPECT_EQ(s->read(items, 0, 3, s->storage), 0);
    EXPECT_EQ(s->write(items, 1, 1, s->storage), 0);
    EXPECT_EQ(s->put_byte(1, s->storage), -1);
    EXPECT_EQ(s->write16(1, s->storage), -1);
    EXPECT_EQ(s->write32(1, s->storage), -1);
    EXPECT_EQ(s->reserved14(s) + s->reserved16(s) + s->reserved18(s), 0);
    EXPECT_EQ(s->reserved17(s), 1);
    s->close(s);
    EXPECT_EQ(rstCreateStreamByDovrelInputStorage(nullptr), nullptr);
}

}  // namespace
