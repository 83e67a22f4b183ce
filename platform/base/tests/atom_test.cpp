// The global atom table: counted string atoms found without regard to case, integer atoms.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

std::u16string nameOf(ATOM atom) {
    WCHAR buffer[300] = {};
    const UINT n = GlobalGetAtomNameW(atom, buffer, 300);
    return std::u16string(buffer, n);
}

TEST(GlobalAtoms, AStringAtomIsCountedAndFoundWithoutCase) {
    const ATOM atom = GlobalAddAtomW(u"Atom Of A Test");
    ASSERT_GE(atom, 0xC000);
    EXPECT_EQ(GlobalAddAtomW(u"ATOM OF A TEST"), atom) << "the same text in another case";
    EXPECT_EQ(GlobalFindAtomW(u"atom of a test"), atom);
    EXPECT_EQ(nameOf(atom), u"Atom Of A Test") << "the spelling first added";
    EXPECT_EQ(GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(GlobalFindAtomW(u"Atom Of A Test"), atom) << "one count left";
    EXPECT_EQ(GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(GlobalFindAtomW(u"Atom Of A Test"), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GlobalDeleteAtom(atom), atom) << "no longer an atom";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(GlobalAtoms, IntegerAtomsAndRefusedTexts) {
    EXPECT_EQ(GlobalAddAtomW(u"#42"), 42);
    EXPECT_EQ(nameOf(42), u"#42");
    EXPECT_EQ(GlobalDeleteAtom(42), 0);
    EXPECT_GE(GlobalAddAtomW(u"#49152"), 0xC000) << "beyond the integer range the text is a name";
    EXPECT_EQ(GlobalDeleteAtom(GlobalFindAtomW(u"#49152")), 0);
    struct Case {
        const char16_t* text;
    } refused[] = {{nullptr}, {u""}};
    for (const Case& c : refused) {
        SetLastError(0);
        EXPECT_EQ(GlobalAddAtomW(c.text), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    const std::u16string longest(255, u'x'), tooLong(256, u'x');
    const ATOM atom = GlobalAddAtomW(longest.c_str());
    EXPECT_NE(atom, 0);
    EXPECT_EQ(GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(GlobalAddAtomW(tooLong.c_str()), 0);
}

}  // namespace
