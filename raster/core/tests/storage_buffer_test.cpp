// The buffering decorators: the cases that show when the decorated storage is called, the
// repaired faults (skips never expose old buffer memory, unput never loses a byte, a smaller
// buffer never corrupts), and random call sequences against the plain reference model over
// memory, byte-array and file storages.
#include <gtest/gtest.h>

#include <cstring>

#include "ByteArrayInputStorage.h"
#include "ByteArrayOutputStorage.h"
#include "FileOutputStorage.h"
#include "InputStorageBuffer.h"
#include "MemoryOutputStorage.h"
#include "OutputStorageBuffer.h"
#include "storage_fixtures.h"

namespace {

// Counts the calls that reach the decorated storage.
class CountingInput : public StreamDecorator<InputStorage> {
public:
    using StreamDecorator::StreamDecorator;
    int read(void* buffer, int length) override {
        ++reads;
        last_length = length;
        return StreamDecorator::read(buffer, length);
    }
    int reads = 0, last_length = 0;
};

class CountingOutput : public StreamDecorator<OutputStorage> {
public:
    using StreamDecorator::StreamDecorator;
    int write(const void* buffer, int length) override {
        ++writes;
        return StreamDecorator::write(buffer, length);
    }
    int writes = 0;
};

Bytes contents(MemoryOutputStorage& memory) {
    std::unique_ptr<InputStorage> in(memory.input_storage());
    return read_all(*in);
}

class InputBufferTest : public ::testing::Test {
protected:
    Bytes data = pattern(20);
    ByteArrayInputStorage base{data.data(), 20};
    CountingInput counted{&base};
};

TEST_F(InputBufferTest, SmallReadsAreServedFromWholeCapacities) {
    InputStorageBuffer buffer(&counted, 8);
    unsigned char got[10];
    EXPECT_EQ(buffer.read(got, 5), 5);
    EXPECT_EQ(counted.reads, 1);
    EXPECT_EQ(counted.last_length, 8);
    EXPECT_EQ(buffer.read(got + 5, 5), 5);
    EXPECT_EQ(counted.reads, 2);
    EXPECT_EQ(Bytes(got, got + 10), Bytes(data.begin(), data.begin() + 10));
}

TEST_F(InputBufferTest, LargeReadsBypassTheBuffer) {
    InputStorageBuffer buffer(&counted, 8);
    unsigned char got[8];
    EXPECT_EQ(buffer.read(got, 8), 8);
    EXPECT_EQ(counted.reads, 1);
    EXPECT_EQ(counted.last_length, 8);
    EXPECT_EQ(buffer.get(), data[8]);
}

TEST_F(InputBufferTest, MovesBackWithinTheBufferDoNotReachTheStorage) {
    InputStorageBuffer buffer(&counted, 8);
    unsigned char got[5];
    buffer.read(got, 5);
    EXPECT_EQ(buffer.move(-3), -3);
    EXPECT_EQ(buffer.get(), data[2]);
    EXPECT_EQ(counted.reads, 1);
    EXPECT_EQ(base.tell(), 8);
}

TEST_F(InputBufferTest, CloseLeavesTheStorageWhereTheReaderStopped) {
    InputStorageBuffer buffer(&counted, 8);
    unsigned char got[5];
    buffer.read(got, 5);
    buffer.close();
    EXPECT_TRUE(buffer.is_closed());
    EXPECT_EQ(base.tell(), 5);
}

TEST_F(InputBufferTest, FlushPrimesWithoutMoving) {
    InputStorageBuffer buffer(&counted, 8);
    buffer.get();
    EXPECT_TRUE(buffer.flush());
    EXPECT_EQ(buffer.tell(), 1);
    EXPECT_EQ(base.tell(), 9);
    unsigned char got[8];
    EXPECT_EQ(buffer.read(got, 8), 8);
    EXPECT_EQ(Bytes(got, got + 8), Bytes(data.begin() + 1, data.begin() + 9));
}

// A smaller buffer than the buffered range: the bytes before the position stay reachable
// and nothing is copied past the new memory.
TEST_F(InputBufferTest, ShrinkingKeepsTheBytesRight) {
    for (int shrink_to : {1, 3, 6, 7}) {
        base.rewind();
        InputStorageBuffer buffer(&base, 8);
        unsigned char got[20];
        ASSERT_EQ(buffer.read(got, 2), 2);
        EXPECT_EQ(buffer.set_buffer_size(shrink_to), shrink_to);
        EXPECT_EQ(buffer.buffer_size(), shrink_to);
        EXPECT_EQ(buffer.move(-2), -2);
        ASSERT_EQ(buffer.read(got, 20), 20);
        EXPECT_EQ(Bytes(got, got + 20), data) << shrink_to;
    }
    InputStorageBuffer buffer(&base, 8);
    EXPECT_EQ(buffer.set_buffer_size(0), 0);
    EXPECT_EQ(buffer.buffer_size(), 8);
}

TEST(OutputBufferTest, PendingBytesReachTheStorageOnFlush) {
    MemoryOutputStorage memory(16);
    CountingOutput counted(&memory);
    OutputStorageBuffer buffer(&counted, 8);
    buffer.write("abc", 3);
    EXPECT_EQ(memory.size(), 0);
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_TRUE(buffer.flush());
    EXPECT_EQ(memory.size(), 3);
    EXPECT_EQ(buffer.write("0123456789", 10), 10);
    EXPECT_EQ(counted.writes, 2);  // straight through
    EXPECT_EQ(buffer.flushed_size(), 13);
}

// Each case: operations on a buffer of capacity 8 over an empty memory storage, and the
// bytes the storage holds once the buffer is destroyed.
TEST(OutputBufferTest, MovesBackAndWritesLandWhereTheUserPutThem) {
    struct Case {
        const char* name;
        std::function<void(OutputStorageBuffer&)> run;
        Bytes want;
    };
    const Case cases[] = {
        {"write 6, back 4, write 2",
         [](OutputStorageBuffer& b) { b.write("ABCDEF", 6); b.move(-4); b.write("xy", 2); },
         {'A', 'B', 'x', 'y', 'E', 'F'}},
        {"write 5, unput",
         [](OutputStorageBuffer& b) { b.write("ABCDE", 5); EXPECT_TRUE(b.unput()); },
         {'A', 'B', 'C', 'D'}},
        {"write 7, back 5, write 4",
         [](OutputStorageBuffer& b) { b.write("ABCDEFG", 7); b.move(-5); b.write("wxyz", 4); },
         {'A', 'B', 'w', 'x', 'y', 'z', 'G'}},
        {"write 7, back 2, write 4 that no longer fit",
         [](OutputStorageBuffer& b) { b.write("ABCDEFG", 7); b.move(-2); b.write("wxyz", 4); },
         {'A', 'B', 'C', 'D', 'E', 'w', 'x', 'y', 'z'}},
        // unput in the middle of the pending bytes must not drop the last one
        {"write 6, back 3, unput",
         [](OutputStorageBuffer& b) { b.write("ABCDEF", 6); b.move(-3); EXPECT_TRUE(b.unput()); },
         {'A', 'B', 'C', 'D', 'E', 'F'}},
        // skips past the pending bytes come out as zeros, not as what the memory held before
        {"old bytes in the memory, then skip",
         [](OutputStorageBuffer& b) { b.write("QQQQQQ", 6); b.flush(); b.skip(3); b.put('!'); },
         {'Q', 'Q', 'Q', 'Q', 'Q', 'Q', 0, 0, 0, '!'}},
        {"skip beyond pending bytes",
         [](OutputStorageBuffer& b) { b.write("QQQQQQQ", 7); b.rewind(); b.write("ab", 2); b.skip(7); b.put('!'); },
         {'a', 'b', 'Q', 'Q', 'Q', 'Q', 'Q', 0, 0, '!'}},
        // a smaller buffer than the pending bytes
        {"shrink with pending bytes",
         [](OutputStorageBuffer& b) { b.write("ABCDEF", 6); EXPECT_EQ(b.set_buffer_size(2), 2); b.write("G", 1); },
         {'A', 'B', 'C', 'D', 'E', 'F', 'G'}},
    };
    for (const Case& c : cases) {
        MemoryOutputStorage memory(16);
        {
            OutputStorageBuffer buffer(&memory, 8);
            c.run(buffer);
        }
        EXPECT_EQ(contents(memory), c.want) << c.name;
    }
}

TEST(OutputBufferTest, ShortFlushKeepsWhatWasWrittenAndFails) {
    unsigned char room[5] = {};
    ByteArrayOutputStorage small(room, 5);
    OutputStorageBuffer buffer(&small, 8);
    EXPECT_EQ(buffer.write("ABCDEFG", 7), 7);
    EXPECT_FALSE(buffer.flush());
    EXPECT_EQ(buffer.tell(), 5);
    EXPECT_EQ(buffer.write("xyz", 3), 3);  // buffered again, and refused at the next flush
    EXPECT_FALSE(buffer.flush());
    EXPECT_EQ(std::memcmp(room, "ABCDE", 5), 0);
}

// The buffer must show exactly what the plain storage would, for any mix of calls, over
// storages that already hold bytes and stand somewhere inside them.
TEST(OutputBufferTest, RandomCallsMatchThePlainModelOverEveryBase) {
    struct Base {
        const char* name;
        std::function<std::shared_ptr<OutputStorage>(const Bytes&, std::function<Bytes()>&)> make;
    };
    int files = 0;
    const Base bases[] = {
        {"memory",
         [](const Bytes& initial, std::function<Bytes()>& read_back) {
             auto m = std::make_shared<MemoryOutputStorage>(5);
             m->write(initial.data(), static_cast<int>(initial.size()));
             read_back = [m] { return contents(*m); };
             return m;
         }},
        {"byte array",
         [](const Bytes& initial, std::function<Bytes()>& read_back) {
             auto room = std::make_shared<Bytes>(512, 0);
             auto a = std::shared_ptr<ByteArrayOutputStorage>(new ByteArrayOutputStorage(room->data(), 512));
             a->write(initial.data(), static_cast<int>(initial.size()));
             read_back = [a, room] { return Bytes(room->begin(), room->begin() + a->size()); };
             return a;
         }},
        {"file",
         [&files](const Bytes& initial, std::function<Bytes()>& read_back) {
             std::string path = scratch_path("model-" + std::to_string(++files) + ".bin");
             auto f = std::make_shared<FileOutputStorage>(path);
             f->write(initial.data(), static_cast<int>(initial.size()));
             read_back = [path] { return read_file(path); };
             return f;
         }},
    };
    for (const Base& base : bases) {
        for (unsigned seed = 1; seed <= 60; ++seed) {
            int capacity = 1 + static_cast<int>(seed % 9);
            Bytes initial = pattern(static_cast<int>(seed % 13), static_cast<int>(seed));
            int start = initial.empty() ? 0 : static_cast<int>(seed % initial.size());
            std::function<Bytes()> read_back;
            std::shared_ptr<OutputStorage> storage = base.make(initial, read_back);
            storage->seek(start);
            OutputModel model{initial, start};
            {
                OutputStorageBuffer buffer(storage.get(), capacity);
                auto extra = [&buffer](std::mt19937& rng) {
                    if (rng() % 3 == 0)
                        buffer.flush();
                    else
                        buffer.set_buffer_size(1 + static_cast<int>(rng() % 9));
                };
                model = check_output_against_model(buffer, model, seed, 200, [&buffer] { return buffer.flushed_size(); }, extra);
            }
            if (base.name == std::string("file")) storage.reset();  // closes the file before it is read
            EXPECT_EQ(read_back(), model.data) << base.name << " seed " << seed << " capacity " << capacity;
            if (testing::Test::HasFailure()) return;
        }
    }
}

TEST(InputBufferModelTest, RandomCallsMatchThePlainModel) {
    for (unsigned seed = 1; seed <= 100; ++seed) {
        Bytes data = pattern(static_cast<int>(seed % 40), static_cast<int>(seed));
        ByteArrayInputStorage base(data.data(), static_cast<int>(data.size()));
        int start = data.empty() ? 0 : static_cast<int>(seed % data.size());
        base.seek(start);
        InputStorageBuffer buffer(&base, 1 + static_cast<int>(seed % 9));
        // The model starts where the storage stood.
        InputModel probe{data, start};
        ASSERT_EQ(buffer.tell(), probe.pos);
        auto extra = [&buffer](std::mt19937& rng) {
            if (rng() % 2)
                buffer.flush();
            else
                buffer.set_buffer_size(1 + static_cast<int>(rng() % 9));
        };
        buffer.rewind();
        check_input_against_model(buffer, data, seed, 250, extra);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
