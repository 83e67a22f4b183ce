// The library's per-thread language and its help routing.
#include "abif_app.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace abif;

TEST(App, LanguageIsPerThread) {
    setThreadLanguage(1031);
    WORD other = 1;
    std::thread([&] { other = threadLanguage(); }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(threadLanguage(), 1031);
    setThreadLanguage(0);
}

TEST(App, HelpRequestsFollowTheHelpFile) {
    struct Case { const WCHAR* path; UINT command; HelpRoute route; };
    const Case cases[] = {
        {WTEXT("DMY"), 1, HelpRoute::None},
        {WTEXT("C:\\Help\\book.chm"), 1, HelpRoute::HtmlHelpContext},
        {WTEXT("C:\\Help\\book.CHM"), 3, HelpRoute::None},
        {WTEXT("C:\\Help\\book.hlp"), 3, HelpRoute::WinHelp},
        {WTEXT("C:\\Help.chm\\book"), 1, HelpRoute::WinHelp},
        {WTEXT("dmy"), 1, HelpRoute::WinHelp},  // the placeholder is compared with case
    };
    for (const Case& c : cases) {
        setHelpFile(c.path);
        EXPECT_EQ(helpRoute(c.command), c.route);
    }
    // Once a ".CHM" file was set the kind stays HTML Help.
    EXPECT_EQ(helpKind(), HelpKind::HtmlHelp);
    setHelpFile(WTEXT("DMY"));
    EXPECT_TRUE(helpIsPlaceholder());
}

}  // namespace
