// Push writers and bridges: the push-pull writer bridge, encoding through a push writer into
// blocks, the read-process bridge and reinterpretation, with small push writers of the test's
// own.
#include <gtest/gtest.h>

#include "ByteArrayInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstEncodeByPushWriter.h"
#include "RstPushPullWriteBridge.h"
#include "RstReadProcessBridge.h"
#include "RstReadCode.h"
#include "RstReinterpret.h"
#include "RstStatus.h"
#include "line_sources.h"
#include "storage_fixtures.h"

namespace {

// Holds code back until every `every`-th line, then writes `bytes` bytes (the line number)
// at once; a `header_bytes` prologue is written at initiate.
class BatchPushWriter : public RstPushWrite {
public:
    static BatchPushWriter* create(OutputStorage* storage, const RstHeader& h, int every, int bytes,
                                   int header_bytes = 0, int* deleted = nullptr) {
        RstOwnerPtr<BatchPushWriter> w(new BatchPushWriter(storage, h, every, bytes, header_bytes, deleted));
        return rst_create_end(w);
    }
    ~BatchPushWriter() override {
        if (deleted_) ++*deleted_;
    }
    bool initiate() override {
        if (!RstPushWrite::initiate()) return false;
        Bytes prologue(static_cast<size_t>(header_bytes_), 0xAA);
        return current()->write(prologue.data(), header_bytes_) == header_bytes_;
    }
    int write(const unsigned char*) override {
        ++lines;
        if (lines % every_ == 0) {
            Bytes code(static_cast<size_t>(bytes_), static_cast<unsigned char>(lines));
            EXPECT_EQ(current()->write(code.data(), bytes_), bytes_);
        }
        return stored_header().line_size();
    }
    int lines = 0;

private:
    BatchPushWriter(OutputStorage* s, const RstHeader& h, int every, int bytes, int header_bytes, int* deleted)
        : RstPushWrite(s, h, 0, 0), every_(every), bytes_(bytes), header_bytes_(header_bytes), deleted_(deleted) {}
    int every_, bytes_, header_bytes_;
    int* deleted_;
};

TEST(PushPullBridge, PushesUntilCodeAppears) {
    RstHeader h = make_header(8, 40, 8, 1);
    MemoryOutputStorage out(8192);
    int deleted = 0;
    BatchPushWriter* pusher = BatchPushWriter::create(&out, h, 16, 100, 0, &deleted);
    PatternSource* source = PatternSource::create(h);
    RstPushPullWriteBridge* bridge = RstPushPullWriteBridge::create(source, pusher, &out);
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->write(), 100);
    EXPECT_EQ(pusher->lines, 16);
    EXPECT_EQ(bridge->write(), 100);
    EXPECT_EQ(pusher->lines, 32);
    EXPECT_EQ(bridge->write(), 0);  // the last 8 lines make no code
    EXPECT_EQ(pusher->lines, 40);
    bridge->release();
    EXPECT_EQ(deleted, 1);  // the bridge owned the push writer
}

TEST(PushPullBridge, MissingPushWriterLeavesTheSourceToTheCaller) {
    PatternSource* source = PatternSource::create(make_header(8, 4, 8, 1));
    MemoryOutputStorage out(8192);
    EXPECT_THROW(RstPushPullWriteBridge::create(source, nullptr, &out), RstStatus);
    source->release();
}

// Encodes by a BatchPushWriter into its memory, in blocks of 1000.
class BlockEncoder : public RstEncodeByPushWriter {
public:
    static BlockEncoder* create(RstRead* source, int every, int bytes, int header_bytes) {
        RstCreateGuard guard(source);
        return rst_create_end(new BlockEncoder(source, every, bytes, header_bytes), guard);
    }
    void header(RstHeader& h) override {
        source_header(h);
        h.encode_type = RST_ENCODE_JPEG;
    }
    int made = 0;

protected:
    RstPushWrite* make_push_writer() override {
        ++made;
        RstHeader h(first_input());
        return BatchPushWriter::create(&memory(), h, every_, bytes_, header_bytes_);
    }
    int block_size() override { return 1000; }

private:
    BlockEncoder(RstRead* s, int every, int bytes, int header_bytes)
        : RstEncodeByPushWriter(s), every_(every), bytes_(bytes), header_bytes_(header_bytes) {}
    int every_, bytes_, header_bytes_;
};

TEST(EncodeByPushWriter, DeliversBlocksOfPendingCode) {
    PatternSource* source = PatternSource::create(make_header(8, 4, 8, 1));
    BlockEncoder* encoder = BlockEncoder::create(source, 2, 2500, 0);
    ASSERT_EQ(encoder->read_size(), 1000);
    Line block(1000);
    std::vector<int> sizes;
    for (int n; (n = encoder->read(block.data())) > 0;) {
        sizes.push_back(n);
        EXPECT_EQ(block[static_cast<size_t>(n - 1)], sizes.size() <= 3 ? 2 : 4);
    }
    EXPECT_EQ(sizes, (std::vector<int>{1000, 1000, 500, 1000, 1000, 500}));
    EXPECT_EQ(source->reads, 5);  // four lines, then the end
    EXPECT_THROW(encoder->skip(1), RstStatus);
    encoder->release();
}

TEST(EncodeByPushWriter, PrologueIsPendingAndResetStartsOver) {
    PatternSource* source = PatternSource::create(make_header(8, 1, 8, 1));
    BlockEncoder* encoder = BlockEncoder::create(source, 1, 10, 30);
    Line block(1000);
    EXPECT_EQ(encoder->read(block.data()), 30);
    EXPECT_EQ(block[0], 0xAA);
    EXPECT_EQ(encoder->read(block.data()), 10);
    EXPECT_EQ(encoder->read(block.data()), 0);
    encoder->reset();
    EXPECT_EQ(encoder->made, 2);
    EXPECT_EQ(encoder->read(block.data()), 30);
    EXPECT_EQ(encoder->read(block.data()), 10);
    encoder->release();
}

// Reads the gathered code back as one line per byte pair.
class PairReader : public RstRead {
public:
    struct Options {
        int width = 2;
    };
    static PairReader* create(const Options& o, InputStorage* in) {
        RstOwnerPtr<PairReader> r(new PairReader(o, in));
        return rst_create_end(r);
    }
    void header(RstHeader& h) override { h = make_header(static_cast<uint32_t>(width_), static_cast<uint32_t>(in_->size() / width_), 8, 1); }
    int read(unsigned char* b) override { return in_->read(b, width_) == width_ ? width_ : 0; }
    void reset() override { EXPECT_TRUE(in_->rewind()); }

private:
    PairReader(const Options& o, InputStorage* in) : width_(o.width), in_(in) {}
    int width_;
    InputStorage* in_;
};


TEST(ReadProcessBridge, DrainsTheSourceAndReadsTheCodeBack) {
    Bytes code = pattern(10);
    ByteArrayInputStorage in(code.data(), 10);
    RstReadCode* coded = RstReadCode::create(&in, 3, make_header(1, 1, 8, 1, RST_ENCODE_JPEG), false);
    auto* stage = RstReadProcessBridge<PairReader>::create(coded, PairReader::Options{}, nullptr);
    ASSERT_NE(stage, nullptr);
    std::vector<Line> lines = read_lines(stage);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], (Line{code[8], code[9]}));
    stage->release();  // the coded source went at creation; the sanitizer checks both
}

TEST(ReadProcessBridge, EmptySourceGivesTheReaderAnEmptyStorage) {
    unsigned char none = 0;
    ByteArrayInputStorage in(&none, 0);
    RstReadCode* coded = RstReadCode::create(&in, make_header(1, 1, 8, 1, RST_ENCODE_JPEG), false);
    auto* stage = RstReadProcessBridge<PairReader>::create(coded, PairReader::Options{}, nullptr);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(RstHeader(stage).height, 0u);
    stage->release();
}

TEST(Reinterpret, SameGeometryOnly) {
    PatternSource* rgb = PatternSource::create(make_header(4, 3, 8, 3));
    RstReinterpret* gray = RstReinterpret::create(rgb, make_header(12, 3, 8, 1));
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(RstHeader(gray).color_type, RstColorType::gray());
    EXPECT_EQ(read_lines(gray)[2], rgb->line(2));
    gray->release();

    PatternSource* other = PatternSource::create(make_header(4, 3, 8, 3));
    try {
        RstReinterpret::create(other, make_header(12, 4, 8, 1));
        ADD_FAILURE();
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_ARGUMENT);
    }
    other->release();
}

}  // namespace
