// The error map: the library's texts, system texts, and one thread's code unseen by another.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ErrorMap.h"

namespace {

std::u16string text(const WCHAR* w) { return std::u16string(reinterpret_cast<const char16_t*>(w)); }

struct ErrorMapTest : ::testing::Test {
    void SetUp() override {
        SXError drain;
        CErrorMap::GetInstance()->GetErrorObj(drain);
    }
    void TearDown() override { SetUp(); }
};

TEST_F(ErrorMapTest, OwnCodesGiveTheirTextsOnceAndThenCodeZero) {
    const struct {
        uint32_t code;
        const char16_t* text;
    } cases[] = {
        {14000, u"Parse method failed to recognize SNMP response stream"},
        {14001, u"Parse method failed to recognize data in the SNMP response stream"},
        {14002, u"Format method failed on SNMP data"},
        {14003, u"Invalid IP address passed to socket"},
        {14004, u"Socket has invalid address, invalid socket"},
        {14005, u"No data available on the receive socket, printer did not respond or packet got lost on the network"},
    };
    for (const auto& c : cases) {
        CErrorMap::GetInstance()->SetErrorCode(c.code);
        SXError e;
        CErrorMap::GetInstance()->GetErrorObj(e);
        EXPECT_EQ(e.Code, c.code);
        EXPECT_EQ(text(e.Text), c.text);
        CErrorMap::GetInstance()->GetErrorObj(e);
        EXPECT_EQ(e.Code, 0u) << "read and cleared";
    }
}

TEST_F(ErrorMapTest, SystemCodesGiveTheSystemText) {
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(CErrorBase::SetCode(), 5u);
    SXError e;
    CErrorMap::GetInstance()->GetErrorObj(e);
    EXPECT_EQ(e.Code, 5u);
    WCHAR expected[kErrorTextUnits] = {};
    ASSERT_NE(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 5, 0, expected,
                             DWORD(kErrorTextUnits), nullptr),
              0u);
    EXPECT_EQ(text(e.Text), text(expected));
    EXPECT_FALSE(text(e.Text).empty());
    // A number the system has no message for keeps its code with an empty text.
    CErrorMap::GetInstance()->SetErrorCode(0x7FFF1234);
    CErrorMap::GetInstance()->GetErrorObj(e);
    EXPECT_EQ(e.Code, 0x7FFF1234u);
    EXPECT_EQ(text(e.Text), u"");
}

TEST_F(ErrorMapTest, EachThreadSeesOnlyItsOwnCode) {
    CErrorMap::GetInstance()->SetErrorCode(14005);
    uint32_t seenByOther = 1;
    std::thread other([&] {
        SXError e;
        CErrorMap::GetInstance()->GetErrorObj(e);
        seenByOther = e.Code;
        CErrorMap::GetInstance()->SetErrorCode(14003);
    });
    other.join();
    EXPECT_EQ(seenByOther, 0u);
    SXError e;
    CErrorMap::GetInstance()->GetErrorObj(e);
    EXPECT_EQ(e.Code, 14005u);
    EXPECT_EQ(CErrorMap::GetInstance()->Initialize(), 1);
}

}  // namespace
