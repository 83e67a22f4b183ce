// The stage framework: the reference state machine, the release rules over small graphs, the
// creation protocol, initiate-once, default skip and read size, and the owning pointers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstOwnerPtr.h"
#include "RstRead.h"
#include "RstStatus.h"
#include "RstWrite.h"

namespace {

std::vector<std::string> g_deleted;

// A source of `lines` lines of 8 gray bytes; logs its deletion.
class LoggedSource : public RstRead {
public:
    LoggedSource(std::string name, int lines = 3, int encode = RST_ENCODE_RAW)
        : name_(std::move(name)), lines_(lines), encode_(encode) {}
    ~LoggedSource() override { g_deleted.push_back(name_); }
    void header(RstHeader& h) override {
        h.width = 8;
        h.height = lines_;
        h.bits_per_sample = 8;
        h.samples_per_pixel = 1;
        h.component_kind = RST_COMPONENT_UINT;
        h.encode_type = encode_;
        h.color_type = RstColorType::gray();
    }
    int read(unsigned char* buffer) override {
        ++reads;
        if (next_ >= lines_) return 0;
        std::memset(buffer, next_++, 8);
        return 8;
    }
    void reset() override { next_ = 0; }
    int reads = 0;

private:
    std::string name_;
    int lines_;
    int encode_;
    int next_ = 0;
};

enum class Fail { none, check, initiate_false, initiate_throws };

class LoggedProcess : public RstProcess {
public:
    static LoggedProcess* create(RstRead* source, const char* name, Fail fail = Fail::none,
                                 bool consume_source = false) {
        RstCreateGuard guard(source);
        if (!source || fail == Fail::check) {
            rst_report(source ? RST_ERROR_UNSUITABLE : RST_ERROR_ARGUMENT, "LoggedProcess::create()");
            return nullptr;
        }
        return rst_create_end(new LoggedProcess(source, name, fail, consume_source), guard);
    }
    ~LoggedProcess() override { g_deleted.push_back(name_); }
    void header(RstHeader& h) override { source_header(h); }
    int read(unsigned char* buffer) override { return first_input()->read(buffer); }
    void reset() override { source_reset(); }
    bool initiate() override {
        ++initiations;
        if (fail_ == Fail::initiate_throws) rst_report(RST_ERROR_UNSUITABLE, "LoggedProcess::initiate()");
        if (fail_ == Fail::initiate_false) return false;
        // Stages that take their whole source in initiate let it go at once.
        if (consume_) detach_inputs();
        return true;
    }
    int initiations = 0;

private:
    LoggedProcess(RstRead* source, const char* name, Fail fail, bool consume)
        : RstProcess(source), name_(name), fail_(fail), consume_(consume) {}
    std::string name_;
    Fail fail_;
    bool consume_;
};

class LoggedWriter : public RstWrite {
public:
    LoggedWriter(RstRead* source, std::string name) : RstWrite(source), name_(std::move(name)) {}
    ~LoggedWriter() override { g_deleted.push_back(name_); }
    int write() override { return 0; }

private:
    std::string name_;
};

class StageTest : public ::testing::Test {
protected:
    void SetUp() override { g_deleted.clear(); }
    static bool deleted(const std::string& name) {
        for (auto& n : g_deleted)
            if (n == name) return true;
        return false;
    }
};

TEST_F(StageTest, ReferenceCommandsFollowTheStateTable) {
    struct Case {
        int state, command;
        int want_state, want_count;
        bool want_deleted;
    };
    // States are prepared with a count of 0 (free) or 1 (the others).
    const Case cases[] = {
        {0, 0, 0, 0, false}, {0, 1, 1, 1, false}, {0, 2, 0, 0, false}, {0, 3, 0, 0, false},
        {1, 0, 0, 0, false}, {1, 1, 1, 2, false}, {1, 2, 2, 1, false}, {1, 3, 3, 1, false},
        {2, 0, -1, -1, true}, {2, 1, 2, 1, false}, {2, 2, 2, 1, false}, {2, 3, 3, 1, false},
        {3, 0, 3, 1, false}, {3, 1, 3, 1, false}, {3, 2, 3, 1, false}, {3, 3, 3, 1, false},
    };
    for (const Case& c : cases) {
        g_deleted.clear();
        auto* s = new LoggedSource("S");
        if (c.state >= 1) s->reference(RstRoot::kAdd);
        if (c.state == 2) s->release();
        if (c.state == 3) s->reference(RstRoot::kAbandon);
        ASSERT_EQ(s->ownership_state(), c.state);
        s->reference(c.command);
        SCOPED_TRACE(testing::Message() << "state " << c.state << " command " << c.command);
        EXPECT_EQ(deleted("S"), c.want_deleted);
        if (c.want_deleted) continue;
        EXPECT_EQ(s->ownership_state(), c.want_state);
        EXPECT_EQ(s->reference_count(), c.want_count);
        delete s;
    }
}

TEST_F(StageTest, ReleasingTheWriterFreesTheChainFromTheSource) {
    auto* s = new LoggedSource("S");
    auto* p = LoggedProcess::create(s, "P");
    auto* w = new LoggedWriter(p, "W");
    w->release();
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"S", "P", "W"}));
}

TEST_F(StageTest, SharedSourceOutlivesItsFirstConsumer) {
    auto* s = new LoggedSource("S");
    auto* a = LoggedProcess::create(s, "A");
    auto* b = LoggedProcess::create(s, "B");
    a->release();
    EXPECT_EQ(g_deleted, std::vector<std::string>{"A"});
    EXPECT_EQ(s->holders(), RstRoot::StageList{b});
    EXPECT_EQ(s->outputs(), RstRoot::StageList{b});
    b->release();
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"A", "S", "B"}));
}

TEST_F(StageTest, ReleasingAnInnerStageTearsDownItsConsumer) {
    auto* s = new LoggedSource("S");
    auto* p = LoggedProcess::create(s, "P");
    new LoggedWriter(p, "W");
    p->release();
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"S", "P", "W"}));
}

// The inner stage is deleted in the middle of walking its own consumers; the walk must stop
// there and the second consumer must still go.
TEST_F(StageTest, ReleasingAnInnerStageWithTwoConsumersSurvivesItsOwnDeletion) {
    auto* s = new LoggedSource("S");
    auto* p = LoggedProcess::create(s, "P");
    new LoggedWriter(p, "W1");
    new LoggedWriter(p, "W2");
    p->release();
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"W2", "S", "P", "W1"}));
}

TEST_F(StageTest, StageThatLetsItsSourceGoInInitiateFreesItWhenTheGuardEnds) {
    auto* s = new LoggedSource("S");
    auto* p = LoggedProcess::create(s, "P", Fail::none, /*consume_source=*/true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(g_deleted, std::vector<std::string>{"S"});
    EXPECT_TRUE(p->inputs().empty());
    EXPECT_TRUE(p->held().empty());
    p->release();
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"S", "P"}));
}

TEST_F(StageTest, ReleaseWhileReferencedWaitsForTheLastDrop) {
    auto* s = new LoggedSource("S");
    {
        RstCreateGuard guard(s);
        s->release();
        EXPECT_TRUE(g_deleted.empty());
        EXPECT_EQ(s->ownership_state(), RstRoot::kReleasedWhileReferenced);
        guard.disarm();
    }
    EXPECT_EQ(g_deleted, std::vector<std::string>{"S"});
}

TEST_F(StageTest, AbandonedStageStaysUntilReleasedAgain) {
    auto* s = new LoggedSource("S");
    {
        RstCreateGuard guard(s);
        s->release();
    }
    EXPECT_TRUE(g_deleted.empty());
    EXPECT_EQ(s->ownership_state(), RstRoot::kAbandoned);
    s->reference(RstRoot::kAdd);
    EXPECT_EQ(s->reference_count(), 1);
    s->release();
    EXPECT_EQ(g_deleted, std::vector<std::string>{"S"});
}

TEST_F(StageTest, SuccessfulCreateLeavesTheSourceFreeAndHeld) {
    auto* s = new LoggedSource("S");
    auto* p = LoggedProcess::create(s, "P");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(s->ownership_state(), RstRoot::kFree);
    EXPECT_EQ(s->reference_count(), 0);
    EXPECT_EQ(s->holders(), RstRoot::StageList{p});
    EXPECT_EQ(p->source(), s);
    EXPECT_EQ(p->initiations, 1);
    p->release();
}

TEST_F(StageTest, FailedCreatesAbandonTheSourceAndItsReleaseFreesTheRest) {
    struct Case {
        Fail fail;
        bool thrown;
        std::vector<std::string> freed;
    };
    const Case cases[] = {
        {Fail::check, true, {"S"}},
        {Fail::initiate_false, false, {"S", "P"}},
        {Fail::initiate_throws, true, {"S", "P"}},
    };
    for (const Case& c : cases) {
        g_deleted.clear();
        auto* s = new LoggedSource("S");
        LoggedProcess* p = nullptr;
        bool thrown = false;
        try {
            p = LoggedProcess::create(s, "P", c.fail);
        } catch (const RstStatus& status) {
            thrown = true;
            EXPECT_EQ(status.status(), RST_ERROR_UNSUITABLE);
        }
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(thrown, c.thrown);
        EXPECT_EQ(s->ownership_state(), RstRoot::kAbandoned);
        EXPECT_TRUE(g_deleted.empty());
        s->release();
        EXPECT_EQ(g_deleted, c.freed);
    }
}

TEST_F(StageTest, GuardSkipsNullStages) {
    auto* s = new LoggedSource("S");
    {
        RstCreateGuard guard(nullptr, s, nullptr);
        EXPECT_EQ(s->reference_count(), 1);
        EXPECT_EQ(guard.first(), nullptr);
        guard.disarm();
    }
    EXPECT_EQ(s->ownership_state(), RstRoot::kFree);
    s->release();
}

TEST_F(StageTest, InitiateRunsAtMostOnce) {
    auto* s = new LoggedSource("S");
    LoggedProcess* p = nullptr;
    {
        RstCreateGuard guard(s);
        p = LoggedProcess::create(s, "P", Fail::initiate_false);
    }
    ASSERT_EQ(p, nullptr);
    // The half-built stage is the source's only consumer.
    auto* half = static_cast<LoggedProcess*>(s->outputs().at(0));
    EXPECT_EQ(half->initiations, 1);
    EXPECT_TRUE(rst_initiate_once(half));
    EXPECT_TRUE(half->initiate_once());
    EXPECT_EQ(half->initiations, 1);
    s->release();
}

TEST_F(StageTest, DefaultSkipReadsLinesAndStopsAtTheEnd) {
    auto* s = new LoggedSource("S", 5);
    EXPECT_EQ(s->skip(0), 0);
    EXPECT_EQ(s->reads, 0);
    EXPECT_EQ(s->skip(2), 2);
    EXPECT_EQ(s->skip(10), 3);
    unsigned char line[8];
    EXPECT_EQ(s->read(line), 0);
    s->reset();
    EXPECT_EQ(s->read(line), 8);
    EXPECT_EQ(line[0], 0);
    s->release();
}

TEST_F(StageTest, ReadSizeIsOnePackedLineOrAKilobyteOfCode) {
    struct Case {
        uint32_t width;
        int bits, samples, encode, want;
    };
    const Case cases[] = {
        {9, 1, 1, RST_ENCODE_RAW, 2},
        {3, 8, 3, RST_ENCODE_RAW, 9},
        {100000, 16, 4, RST_ENCODE_MMR, 1024},
        {0xFFFFFFFFu, 32, 4, RST_ENCODE_RAW, INT32_MAX},  // saturates instead of wrapping
    };
    for (const Case& c : cases) {
        struct Sized : RstRead {
            RstHeader h;
            void header(RstHeader& out) override { out = h; }
            int read(unsigned char*) override { return 0; }
            void reset() override {}
        };
        auto* stage = new Sized;
        stage->h.width = c.width;
        stage->h.bits_per_sample = c.bits;
        stage->h.samples_per_pixel = c.samples;
        stage->h.encode_type = c.encode;
        EXPECT_EQ(stage->read_size(), c.want) << c.width;
        stage->release();
    }
}

TEST_F(StageTest, HeaderCopiesShareTheColormap) {
    auto* map = new RstColormap(8, 3, 2);
    RstHeader* first = new RstHeader;
    first->colormap = RstCountedPtr<RstColormap>(map);
    RstHeader copy(*first);
    EXPECT_EQ(copy.colormap.use_count(), 2);
    delete first;
    EXPECT_EQ(copy.colormap.get(), map);
    EXPECT_EQ(copy.colormap.use_count(), 1);
    RstHeader& self = copy;
    copy = self;
    EXPECT_EQ(copy.colormap.use_count(), 1);
    RstHeader other;
    other = copy;
    other = copy;  // the same object again: never freed in between
    EXPECT_EQ(copy.colormap.use_count(), 2);
    EXPECT_EQ(other.colormap->components, 3u);
}

TEST_F(StageTest, HeaderFromAStageAsksTheStage) {
    auto* s = new LoggedSource("S", 4);
    RstHeader h(s);
    EXPECT_EQ(h.width, 8u);
    EXPECT_EQ(h.height, 4u);
    EXPECT_EQ(h.color_type, RstColorType::gray());
    s->release();
}

TEST_F(StageTest, OwnerPtrDisposesEachKindItsOwnWay) {
    struct Header : RstPrivateHeader {
        void dispose() override {
            g_deleted.push_back("header");
            delete this;
        }
    };
    {
        RstOwnerPtr<LoggedSource> stage(new LoggedSource("S"));
        RstOwnerPtr<RstPrivateHeader> header(new Header);
        RstOwnerPtr<LoggedSource> moved(std::move(stage));
        EXPECT_FALSE(stage);
    }
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"S", "header"}));

    g_deleted.clear();
    RstOwnerPtr<LoggedSource> a(new LoggedSource("A"));
    RstOwnerPtr<LoggedSource> b(new LoggedSource("B"));
    a = std::move(b);
    EXPECT_EQ(g_deleted, std::vector<std::string>{"A"});
    LoggedSource* raw = a.transfer();
    EXPECT_FALSE(a);
    raw->release();
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"A", "B"}));
}

TEST_F(StageTest, OwnedCreateEndGivesTheStageUpOnlyOnSuccess) {
    RstOwnerPtr<LoggedSource> owner(new LoggedSource("S"));
    LoggedSource* s = rst_create_end(owner);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(owner);
    EXPECT_TRUE(s->initiated());
    s->release();
}

}  // namespace
