// The file name part of a path, as the shell finds it in the text.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <string>

TEST(PathFindFileName, FindsTheLastPartOfThePath) {
    const struct {
        const char16_t* path;
        const char16_t* name;
    } cases[] = {
        {u"C:\\Users\\me\\book.qad", u"book.qad"},
        {u"C:\\Users\\me\\", u"me\\"},  // a trailing separator keeps the folder's name
        {u"book.qad", u"book.qad"},
        {u"C:book.qad", u"book.qad"},
        {u"C:\\", u"C:\\"},
        {u"/home/me/book.qad", u"book.qad"},
        {u"\\\\server\\share", u"share"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        LPWSTR found = PathFindFileNameW(c.path);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(std::u16string(found), std::u16string(c.name)) << std::u16string(c.path).size();
        // The answer points into the caller's text.
        EXPECT_GE(found, c.path);
    }
    EXPECT_EQ(PathFindFileNameW(nullptr), nullptr);
}
