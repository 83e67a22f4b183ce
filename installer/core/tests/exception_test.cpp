// The installer exception tree: codes, identifiers, descriptions and the family catches.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ZantoException.h"

namespace {

WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }

const CXString kFile(WTEXT("C:\\src\\installer\\Thrower.cpp"));
const CXString kFunction(WTEXT("Thrower::Run"));

TEST(ExceptionCodes, ClassesCarryTheirCodes) {
    struct Case {
        CXString code;
        const WCHAR* expected;
    };
    const Case cases[] = {
        {ExceptionRegistryRequest(WTEXT(""), kFile, 1, kFunction).GetExceptionTypeByNumericCode(), WTEXT("001:000")},
        {ExceptionWSD(WTEXT(""), kFile, 1, kFunction).GetExceptionTypeByNumericCode(), WTEXT("024:010")},
        {ExceptionHTTP(WTEXT(""), kFile, 1, kFunction).GetExceptionTypeByNumericCode(), WTEXT("024:004")},
        {ExceptionWriteFile(WTEXT(""), kFile, 1, kFunction).GetExceptionTypeByNumericCode(), WTEXT("065:004")},
        {ExceptionOutOfMemory(WTEXT(""), kFile, 1, kFunction).GetExceptionTypeByNumericCode(), WTEXT("071:000")},
        {ZpifParseException(WTEXT(""), kFile, 1, kFunction, 31).GetExceptionTypeByNumericCode(), WTEXT("001:031")},
        {ZpifParseException(WTEXT(""), kFile, 1, kFunction, 7).GetExceptionTypeByNumericCode(), WTEXT("001:007")},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.code), WString(c.expected));
}

TEST(ExceptionCodes, UserDisplayIdentifiers) {
    EXPECT_EQ(text(ExceptionWSD(WTEXT(""), kFile, 7, kFunction).GetExceptionIdentifierForUserDisplay()),
              WString(WTEXT("024:010:0007")));
    EXPECT_EQ(text(ZantoException::GetExceptionIdentifierForUserDisplay(ExceptionHTTP(WTEXT(""), kFile, 532, kFunction))),
              WString(WTEXT("024:004:0532")));
    EXPECT_EQ(text(ZantoException::GetExceptionIdentifierForUserDisplay(std::runtime_error("plain"))),
              WString(WTEXT("000:000:000")));
}

TEST(ExceptionCodes, ParseCodeNames) {
    struct Case {
        short code;
        const WCHAR* name;
    };
    const Case cases[] = {{0, WTEXT("ILLEGAL_ZPIFPARSE_EXCEPTION_CODE")}, {2, WTEXT("ERROR_REPORTED_DURING_PARSE")},
                          {24, WTEXT("COM_INITIALIZATION_FAILURE")},     {26, WTEXT("NO_CATEGORY_FOR_ZCAP_ATTRIBUTE")},
                          {27, WTEXT("<Unknown code!!!>")},              {-1, WTEXT("<Unknown code!!!>")}};
    for (const Case& c : cases) {
        const ZpifParseException e(WTEXT(""), kFile, 1, kFunction, c.code);
        EXPECT_EQ(e.GetCode(), c.code);
        EXPECT_EQ(text(e.GetCodeString()), WString(c.name));
    }
    const ZpifParseException negative(WTEXT(""), kFile, 1, kFunction, short(-2));
    EXPECT_EQ(ZpifParseException(negative).GetCode(), -2);
}

TEST(ExceptionDescriptions, ZantoDescriptionNamesThePlace) {
    const ExceptionSNMP withMessage(WTEXT("no answer"), kFile, 42, kFunction);
    const WString full = text(ZantoException::GetExceptionDescription(withMessage));
    EXPECT_EQ(full.rfind(WTEXT("Object of "), 0), 0u);
    EXPECT_NE(full.find(WTEXT(" thrown from:\r\n\r\nPath:\tC:\\src\\installer\\\r\nFile:\tThrower.cpp\r\n"
                              "Method:\tThrower::Run()\r\nLine:\t42\r\n\r\nDetails:\r\n\tno answer\r\n")),
              WString::npos);
    const ExceptionSNMP noMessage(WTEXT(""), kFile, 42, kFunction);
    const WString bare = text(ZantoException::GetExceptionDescription(noMessage));
    EXPECT_EQ(bare.find(WTEXT("Details")), WString::npos);
    EXPECT_EQ(bare.substr(bare.size() - 10), WString(WTEXT("Line:\t42\r\n")));
}

// What a person reads: the class as the source writes it, and the thrower's folder and file as
// the tree names them (the build's "../" dropped, its slashes split like backslashes).
TEST(ExceptionDescriptions, NameTheSourceClassAndTheFileOfTheThrow) {
    try {
        ZANTO_THROW(ExceptionHTTP, "XHttp::DownloadHttpContent", CXString());
    } catch (const ZantoException& e) {
        const WString d = text(ZantoException::GetExceptionDescription(e));
        EXPECT_EQ(d.rfind(WTEXT("Object of ExceptionHTTP thrown from:\r\n\r\nPath:\tinstaller/core/tests/\r\n"
                                "File:\texception_test.cpp\r\n"),
                          0),
                  0u)
            << std::string(e.what());
        EXPECT_EQ(text(e.GetExceptionType()), WString(WTEXT("ExceptionHTTP")));
    }
    const WString other = text(ZantoException::GetExceptionDescription(std::runtime_error("x")));
    EXPECT_EQ(other.rfind(WTEXT("Object of std::runtime_error\r\n"), 0), 0u);
}

TEST(ExceptionDescriptions, OtherExceptionsEndInTheirOwnText) {
    const WString d = text(ZantoException::GetExceptionDescription(std::runtime_error("disk on fire")));
    EXPECT_EQ(d.substr(d.size() - 17), WString(WTEXT("\r\n\r\n\tdisk on fire\r\n")).substr(2));
    struct Silent : std::exception {
        const char* what() const noexcept override { return ""; }
    };
    const WString s = text(ZantoException::GetExceptionDescription(Silent()));
    EXPECT_NE(s.find(WTEXT("\r\n\r\n\tNo additional information available.\r\n")), WString::npos);
}

TEST(ExceptionDescriptions, WhatBuildsItsTextOnceAndCopiesStartWithout) {
    const ExceptionUSB e(WTEXT("cable"), kFile, 3, kFunction);
    const char* first = e.what();
    const char* second = e.what();
    EXPECT_EQ(first, second);
    EXPECT_NE(std::string(first).find("Details:\r\n\tcable"), std::string::npos);
    const ExceptionUSB copy(e);
    EXPECT_NE(copy.what(), first);
    EXPECT_STREQ(copy.what(), first);
}

TEST(ExceptionFamilies, CatchByBaseAndThrowSequence) {
    int communications = 0;
    auto throwOne = [](int i) {
        switch (i) {
            case 0: ZANTO_THROW(ExceptionAutoDiscovery, "T::a", CXString());
            case 1: ZANTO_THROW(ExceptionBEACON, "T::a", CXString());
            case 2: ZANTO_THROW(ExceptionDLP, "T::a", CXString());
            case 3: ZANTO_THROW(ExceptionHTTP, "T::a", CXString());
            case 4: ZANTO_THROW(ExceptionIPP, "T::a", CXString());
            case 5: ZANTO_THROW(ExceptionNETBIOS, "T::a", CXString());
            case 6: ZANTO_THROW(ExceptionSNMP, "T::a", CXString());
            case 7: ZANTO_THROW(ExceptionSOCKET, "T::a", CXString());
            case 8: ZANTO_THROW(ExceptionUSB, "T::a", CXString());
            default: ZANTO_THROW(ExceptionWSD, "T::a", CXString(WTEXT("last")));
        }
    };
    for (int i = 0; i < 10; ++i) {
        try {
            throwOne(i);
        } catch (const ExceptionCommunicationsFailure& e) {
            ++communications;
            EXPECT_EQ(text(e.GetExceptionLocationFunctionName()), WString(WTEXT("T::a")));
            EXPECT_GT(e.GetExceptionLocationLineNumber(), 0u);
        }
    }
    EXPECT_EQ(communications, 10);
    int files = 0;
    for (int i = 0; i < 4; ++i) {
        try {
            if (i == 0) ZANTO_THROW(ExceptionCreateFileForReading, "F::r", CXString());
            if (i == 1) ZANTO_THROW(ExceptionCreateFileForWriting, "F::w", CXString());
            if (i == 2) ZANTO_THROW(ExceptionReadFile, "F::r", CXString());
            ZANTO_THROW(ExceptionWriteFile, "F::w", CXString());
        } catch (const ExceptionFile& e) {
            ++files;
            EXPECT_TRUE(ZantoException::IsZantoException(e));
        }
    }
    EXPECT_EQ(files, 4);
    EXPECT_FALSE(ZantoException::IsZantoException(std::logic_error("x")));
    EXPECT_FALSE(ZantoException::AllowForExceptionDebug(WTEXT("a"), WTEXT("b"), kFile, 1, kFunction, 0));
}

}  // namespace
