// The error context: warnings recorded, failures thrown with their exact texts, the status
// exchange and the context built once under concurrent first use.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstStatus.h"
#include "message_capture.h"
#include "test_child.h"
#include "win/plat_debug.h"

namespace {

TEST(RstContextTest, WarningIsRecordedAndNotThrown) {
    MessageCapture capture;
    int result = 0;
    EXPECT_NO_THROW(result = rst_report(RST_WARNING_SHORT_DATA, "RstReadRaw::read() - can't read. maybe found EOF"));
    EXPECT_EQ(result, 3);
    EXPECT_EQ(rst_context()->last_status(), 3);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"RstReadRaw::read() - can't read. maybe found EOF"});
}

TEST(RstContextTest, StatusesOfZeroOrLessAreThrownWithTheirText) {
    struct Case {
        int status;
        const char* text;
    };
    const Case cases[] = {
        {0, "RstReadKestrin::read()"},
        {RST_ERROR_MEMORY, "RstRead::skip()"},
        {RST_ERROR_ARGUMENT, "RstReadRaw::create()"},
        {RST_ERROR_IO, "RstWriteRaw::write() - can't write."},
        {RST_ERROR_NO_CONVERSION, "RstReverseGray::create() L* is supported only 1bit"},
    };
    for (const Case& c : cases) {
        MessageCapture capture;
        try {
            rst_report(c.status, c.text);
            ADD_FAILURE() << c.text << " was not thrown";
        } catch (const RstStatus& thrown) {
            EXPECT_EQ(thrown.status(), c.status) << c.text;
        }
        EXPECT_EQ(rst_context()->last_status(), c.status);
        EXPECT_EQ(capture.lines(), std::vector<std::string>{c.text});
    }
}

// The context is built once per process, so its first state is looked at in a process of its own.
TEST(RstContextTest, LastStatusStartsAtOne) {
    if (m714e::test::isChild()) {
        EXPECT_EQ(rst_context()->last_status(), 1);
        return;
    }
    rst_context()->exchange_status(RST_ERROR_IO);
    pid_t child = m714e::test::spawnChild("RstContextTest.LastStatusStartsAtOne");
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child), 0);
}

TEST(RstContextTest, DefaultMessagerWritesNoDiagnostics) {
    std::u16string seen;
    plat::setDebugSink([&seen](std::u16string_view text) { seen += text; });
    EXPECT_EQ(rst_report(RST_WARNING_SHORT_DATA, "RstReadRaw::read() - can't read. maybe found EOF"), 3);
    EXPECT_THROW(rst_report(RST_ERROR_IO, "RstWriteRaw::write() - can't write."), RstStatus);
    plat::setDebugSink(nullptr);
    EXPECT_TRUE(seen.empty());
}

TEST(RstContextTest, ExchangeStatusReplacesSilently) {
    EXPECT_THROW(rst_report(RST_ERROR_ARGUMENT, "RstReadRaw::create()"), RstStatus);
    MessageCapture capture;
    EXPECT_EQ(rst_context()->exchange_status(RST_ERROR_NOT_POSSIBLE), RST_ERROR_ARGUMENT);
    EXPECT_EQ(rst_context()->last_status(), RST_ERROR_NOT_POSSIBLE);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(RstContextTest, CreateEndOfAMissingStageReportsMemory) {
    MessageCapture capture;
    RstCreateGuard guard(nullptr);
    try {
        rst_create_end_stage(nullptr, guard);
        ADD_FAILURE() << "not thrown";
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_MEMORY);
    }
    EXPECT_TRUE(guard.armed());
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"rst_create_end()"});
}

// The caller of a failed operation asks for its text afterwards: the last report of its own
// thread, whatever other threads report meanwhile; a status passed on silently has none.
TEST(RstContextTest, LastTextIsTheCallingThreadsLastReport) {
    MessageCapture capture;
    EXPECT_EQ(rst_report(RST_WARNING_SHORT_DATA, "RstReadRaw::read() - can't read. maybe found EOF"), 3);
    EXPECT_EQ(rst_context()->last_text(), "RstReadRaw::read() - can't read. maybe found EOF");
    EXPECT_THROW(rst_report(RST_ERROR_IO, "RstWriteRaw::write() - can't write."), RstStatus);
    EXPECT_EQ(rst_context()->last_text(), "RstWriteRaw::write() - can't write.");

    std::string other;
    std::thread([&other] {
        EXPECT_EQ(rst_context()->last_text(), "");
        EXPECT_THROW(rst_report(RST_ERROR_ARGUMENT, "RstReadRaw::create()"), RstStatus);
        other = rst_context()->last_text();
    }).join();
    EXPECT_EQ(other, "RstReadRaw::create()");
    EXPECT_EQ(rst_context()->last_text(), "RstWriteRaw::write() - can't write.");

    // A text longer than the kept 511 bytes keeps its beginning.
    const std::string long_text = "RstReadRaw::read() - " + std::string(600, 'x');
    EXPECT_EQ(rst_report(RST_WARNING_SHORT_DATA, long_text.c_str()), 3);
    EXPECT_EQ(rst_context()->last_text(), long_text.substr(0, 511));

    rst_context()->exchange_status(RST_ERROR_NOT_FORMAT);
    EXPECT_EQ(rst_context()->last_text(), "");
}

TEST(RstContextTest, FormatSwitchesAreAllOn) {
    for (int i = 0; i < RstContext::kFormatSwitches; ++i) EXPECT_TRUE(rst_context()->format_switch(i)) << i;
    EXPECT_FALSE(rst_context()->format_switch(14));
}

TEST(RstContextTest, ConcurrentFirstUseBuildsOneContext) {
    constexpr int kThreads = 16;
    std::atomic<int> ready{0};
    std::vector<RstContext*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            seen[i] = rst_context();
        });
    for (auto& t : threads) t.join();
    ASSERT_NE(seen[0], nullptr);
    for (RstContext* c : seen) EXPECT_EQ(c, seen[0]);
}

TEST(RstContextTest, VersionText) { EXPECT_STREQ(rst_version(), "3.7.2.1(with static runtime-lib)-tzps"); }

}  // namespace
