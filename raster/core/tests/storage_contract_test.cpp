// The storage contract, run over every storage class and decorator: clamped moves, the seek
// defaults, unget/unput, eof, reads across chunk and part borders, and random call sequences
// against a plain reference model. A new storage added to storage_fixtures.cpp gets all of it.
#include <gtest/gtest.h>

#include <algorithm>

#include "BitReverse.h"
#include "Bufferable.h"
#include "storage_fixtures.h"

namespace {

struct InputCase {
    InputKind kind;
    int size;
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.kind.name << ", " << c.size << " bytes"; }

class InputContract : public ::testing::TestWithParam<InputCase> {
protected:
    void SetUp() override {
        data = pattern(GetParam().size);
        fixture = GetParam().kind.make(data);
        ASSERT_NE(fixture->storage, nullptr);
        s = fixture->storage;
    }
    Bytes data;
    std::unique_ptr<InputFixture> fixture;
    InputStorage* s = nullptr;
    int n() const { return static_cast<int>(data.size()); }
};

TEST_P(InputContract, StartsAtZeroWithItsSize) {
    EXPECT_FALSE(s->is_closed());
    EXPECT_EQ(s->size(), n());
    EXPECT_EQ(s->tell(), 0);
    EXPECT_EQ(s->eof(), n() == 0);
}

TEST_P(InputContract, ReadsAcrossBordersInAnyPieces) {
    for (int piece : {1, 2, 3, 5, 8, 64}) {
        ASSERT_TRUE(s->rewind());
        Bytes got;
        unsigned char buffer[64];
        for (int r; (r = s->read(buffer, piece)) > 0;) got.insert(got.end(), buffer, buffer + r);
        EXPECT_EQ(got, data) << "pieces of " << piece;
        EXPECT_EQ(s->get(), -1);
        EXPECT_EQ(s->tell(), n());
        EXPECT_TRUE(s->eof());
    }
}

TEST_P(InputContract, GetReturnsEveryByteThenMinusOne) {
    for (int i = 0; i < n(); ++i) ASSERT_EQ(s->get(), data[i]) << i;
    EXPECT_EQ(s->get(), -1);
    EXPECT_EQ(s->tell(), n());
}

TEST_P(InputContract, MovesClampToTheStorage) {
    EXPECT_EQ(s->move(1000), n());
    EXPECT_TRUE(s->eof());
    EXPECT_EQ(s->get(), -1);
    EXPECT_EQ(s->move(-1000), -n());
    EXPECT_EQ(s->tell(), 0);
    EXPECT_EQ(s->move(3), std::min(3, n()));
    EXPECT_EQ(s->skip(1000), n() - std::min(3, n()));
}

TEST_P(InputContract, ZeroLengthCallsDoNothing) {
    s->seek(std::min(2, n()));
    int at = s->tell();
    unsigned char b[1];
    EXPECT_EQ(s->read(b, 0), 0);
    EXPECT_EQ(s->skip(0), 0);
    EXPECT_EQ(s->move(0), 0);
    EXPECT_EQ(s->tell(), at);
}

TEST_P(InputContract, SeekDefaults) {
    EXPECT_EQ(s->seek(5), std::min(5, n()));
    EXPECT_EQ(s->seek(100), n());
    EXPECT_EQ(s->seek_from_end(-3), -std::min(3, n()));
    EXPECT_EQ(s->tell(), n() - std::min(3, n()));
    EXPECT_EQ(s->seek_from_end(-100), -n());
    EXPECT_EQ(s->tell(), 0);
    if (n() > 3) {
        EXPECT_EQ(s->seek(n() - 2), n() - 2);
        EXPECT_EQ(s->get(), data[n() - 2]);
    }
}

TEST_P(InputContract, UngetStepsBackExceptAtZero) {
    EXPECT_FALSE(s->unget());
    EXPECT_EQ(s->tell(), 0);
    if (n() == 0) return;
    int first = s->get();
    EXPECT_TRUE(s->unget());
    EXPECT_EQ(s->get(), first);
    EXPECT_TRUE(s->seek_end());
    EXPECT_TRUE(s->unget());
    EXPECT_EQ(s->get(), data.back());
    EXPECT_EQ(s->get(), -1);
}

TEST_P(InputContract, RandomCallsMatchThePlainModel) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        ASSERT_TRUE(s->rewind());
        check_input_against_model(*s, data, seed, 120);
        if (HasFatalFailure()) return;
    }
}

std::vector<InputCase> input_cases() {
    std::vector<InputCase> cases;
    for (const InputKind& kind : input_kinds())
        for (int size : {0, 5, 23})
            if (!kind.only_empty || size == 0) cases.push_back({kind, size});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Storages, InputContract, ::testing::ValuesIn(input_cases()),
                         [](const auto& info) {
                             std::string name = info.param.kind.name + "_" + std::to_string(info.param.size);
                             std::replace_if(name.begin(), name.end(), [](char c) { return !isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

class OutputContract : public ::testing::TestWithParam<OutputKind> {
protected:
    void SetUp() override {
        fixture = GetParam().make();
        ASSERT_NE(fixture->storage, nullptr);
        s = fixture->storage;
    }
    std::unique_ptr<OutputFixture> fixture;
    OutputStorage* s = nullptr;
};

TEST_P(OutputContract, PutWritesTheLowByte) {
    EXPECT_FALSE(s->is_closed());
    EXPECT_EQ(s->put(0x1FF), 255);
    EXPECT_EQ(s->put(0x00), 0);
    EXPECT_EQ(s->tell(), 2);
    EXPECT_EQ(fixture->settled_size(), 2);
    EXPECT_EQ(fixture->finish(), (Bytes{0xFF, 0x00}));
}

TEST_P(OutputContract, MovesClampToTheWrittenData) {
    Bytes d = pattern(10);
    EXPECT_EQ(s->write(d.data(), 10), 10);
    EXPECT_EQ(s->move(100), 0);
    EXPECT_EQ(s->move(-100), -10);
    EXPECT_EQ(s->tell(), 0);
    EXPECT_EQ(s->move(4), 4);
    EXPECT_EQ(s->seek(100), 10);
    EXPECT_EQ(s->seek_from_end(-3), -3);
    EXPECT_EQ(s->tell(), 7);
    EXPECT_EQ(s->seek_from_end(-100), -10);
    EXPECT_EQ(s->tell(), 0);
}

TEST_P(OutputContract, UnputLetsTheNextPutOverwrite) {
    EXPECT_FALSE(s->unput());
    EXPECT_EQ(s->tell(), 0);
    EXPECT_NE(s->put('a'), -1);
    EXPECT_NE(s->put('b'), -1);
    EXPECT_TRUE(s->unput());
    EXPECT_NE(s->put('c'), -1);
    EXPECT_EQ(fixture->finish(), (Bytes{'a', 'c'}));
}

TEST_P(OutputContract, SkipPastTheEndExtendsWithZerosAndKeepsExistingBytes) {
    Bytes d = pattern(6);
    EXPECT_EQ(s->write(d.data(), 6), 6);
    s->seek(2);
    EXPECT_EQ(s->skip(2), 2);  // inside the data: the bytes stay
    EXPECT_EQ(s->skip(7), 7);  // 2 existing, 5 new
    EXPECT_EQ(s->tell(), 11);
    EXPECT_NE(s->put(0x55), -1);
    Bytes want = d;
    want.insert(want.end(), {0, 0, 0, 0, 0, 0x55});
    EXPECT_EQ(fixture->settled_size(), 12);
    EXPECT_EQ(fixture->finish(), want);
}

TEST_P(OutputContract, ZeroLengthCallsDoNothing) {
    EXPECT_NE(s->put(1), -1);
    EXPECT_EQ(s->write("x", 0), 0);
    EXPECT_EQ(s->skip(0), 0);
    EXPECT_EQ(s->tell(), 1);
    EXPECT_EQ(fixture->finish(), Bytes{1});
}

TEST_P(OutputContract, InputStorageReadsTheWrittenBytes) {
    Bytes d = pattern(17);
    EXPECT_EQ(s->write(d.data(), 17), 17);
    fixture->settled_size();
    std::unique_ptr<InputStorage> in(s->input_storage());
    ASSERT_NE(in, nullptr);
    if (!fixture->reads_back) {
        EXPECT_TRUE(in->is_closed());
        return;
    }
    Bytes got = read_all(*in);
    if (fixture->bit_reversed)
        for (auto& c : got) c = kRstBitReverse[c];
    EXPECT_EQ(got, d);
}

TEST_P(OutputContract, RandomCallsMatchThePlainModel) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        fixture = GetParam().make();
        OutputModel model = check_output_against_model(*fixture->storage, {}, seed, 150, fixture->settled_size, {},
                                                       fixture->bit_reversed);
        if (HasFailure()) return;
        EXPECT_EQ(fixture->finish(), model.data) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Storages, OutputContract, ::testing::ValuesIn(output_kinds()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

}  // namespace
