// FormatMessageW: inserts with their printf forms, escapes, argument arrays and system texts.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

std::u16string fromString(const char16_t* format, DWORD flags, ...) {
    va_list args;
    va_start(args, flags);
    char16_t buffer[256];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | flags, format, 0, 0, buffer, 256, &args);
    va_end(args);
    return n == 0 ? u"<failed>" : std::u16string(buffer, n);
}

TEST(MessageFormatting, InsertsEscapesAndForms) {
    EXPECT_EQ(fromString(u"%1 and %2", 0, u"one", u"two"), u"one and two");
    EXPECT_EQ(fromString(u"%2 before %1", 0, u"one", u"two"), u"two before one");
    EXPECT_EQ(fromString(u"%1!d!/%2!04x!/%3!S!", 0, -5, 0xAB, "narrow"), u"-5/00ab/narrow");
    EXPECT_EQ(fromString(u"100%% %.%!%tx%n%0 gone", 0), u"100% .!\tx\r\n");
    EXPECT_EQ(fromString(u"%1 line\r\nnext", FORMAT_MESSAGE_MAX_WIDTH_MASK, u"a"), u"a line next");
    EXPECT_EQ(fromString(u"keep %1!d! %2", FORMAT_MESSAGE_IGNORE_INSERTS), u"keep %1!d! %2");
}

TEST(MessageFormatting, FailuresSetTheirErrors) {
    char16_t buffer[4];
    SetLastError(0);
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"%100", 0, 0, buffer, 4, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, u"too long", 0, 0, buffer, 4,
                             nullptr),
              0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x12345678, 0, buffer, 4, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MR_MID_NOT_FOUND));
}

TEST(MessageFormatting, SystemTextsAndAllocatedBuffers) {
    char16_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, ERROR_ACCESS_DENIED, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                   reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, n), u"Access is denied.\r\n");
    LocalFree(text);
    DWORD_PTR array[2] = {reinterpret_cast<DWORD_PTR>(u"x"), 7};
    char16_t buffer[32];
    const DWORD m = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"%1=%2!u!", 0, 0, buffer,
                                   32, reinterpret_cast<va_list*>(array));
    EXPECT_EQ(std::u16string(buffer, m), u"x=7");
}

}  // namespace
