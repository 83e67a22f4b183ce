// Debugger output: captured through the sink, silent on stderr unless asked, converted from
// the ANSI code page for the A form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "win/plat_debug.h"
#include <windows.h>

namespace {

struct DebugTest : ::testing::Test {
    std::vector<std::u16string> seen;
    void SetUp() override {
        unsetenv("M714E_DEBUG_STDERR");
        plat::setDebugSink([this](std::u16string_view s) { seen.emplace_back(s); });
    }
    void TearDown() override { plat::setDebugSink({}); }
};

TEST_F(DebugTest, BothFormsReachTheSinkAndStderrOnlyWhenAsked) {
    struct Case {
        const char* env;
        bool toStderr;
    };
    for (Case c : {Case{nullptr, false}, Case{"0", false}, Case{"1", true}}) {
        SCOPED_TRACE(c.env ? c.env : "unset");
        if (c.env)
            setenv("M714E_DEBUG_STDERR", c.env, 1);
        else
            unsetenv("M714E_DEBUG_STDERR");
        seen.clear();
        ::testing::internal::CaptureStderr();
        OutputDebugStringW(u"wide \u20ac\n");
        OutputDebugStringA("caf\xe9\n");  // code page 1252
        OutputDebugStringW(nullptr);
        OutputDebugStringA(nullptr);
        std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], u"wide \u20ac\n");
        EXPECT_EQ(seen[1], u"caf\u00e9\n");
        EXPECT_EQ(err, c.toStderr ? "wide \xe2\x82\xac\ncaf\xc3\xa9\n" : "");
    }
}

TEST_F(DebugTest, RemovedSinkHearsNothingAndIsReturned) {
    plat::DebugSink previous = plat::setDebugSink({});
    ASSERT_TRUE(previous);
    OutputDebugStringW(u"dropped");
    EXPECT_TRUE(seen.empty());
    previous(u"direct");
    EXPECT_EQ(seen, std::vector<std::u16string>{u"direct"});
    EXPECT_FALSE(IsDebuggerPresent());
}

}  // namespace
