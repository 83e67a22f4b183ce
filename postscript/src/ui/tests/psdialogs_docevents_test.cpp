// What the job start checks exchange with the account tool: each field's rules from its limits,
// and the tool's answer text read into the job's account (a value too long for its device field
// dropped, never cut; nothing read past the answer's room).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ps_docevents.h"
#include "win/plat.h"

namespace {

FieldLimitRow row(DWORD flags, WORD minimum, WORD maximum) {
    FieldLimitRow r{};
    r.id = 10206;
    r.flags = flags;
    r.minimum = minimum;
    r.maximum = maximum;
    return r;
}

TEST(AccountTool, FieldRulesFromTheLimits) {
    const std::string wide("CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc\0", 44);
    const struct {
        DWORD flags;
        WORD minimum, maximum;
        std::string rules;  // empty: the field cannot be described
    } cases[] = {
        {0x000C0013, 1, 32, wide + std::string("ValidLength=1-32\0NullValid=False\0\0", 34)},
        {0x00000003, 4, 12, wide + std::string("ValidLength=4-12\0NullValid=True\0\0", 33)},
        {0x00000110, 0, 8, std::string("CodeRange=0xa0-0xff\0ValidLength=0-8\0NullValid=True\0\0", 52)},
        {0x00080200, 2, 24, std::string("CodeRange=0x20-0x7e\0ValidLength=2-24\0NullValid=False\0\0", 54)},
        {0x00080400, 1, 8, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        char out[128];
        std::memset(out, 'x', sizeof out);
        const BOOL built = BuildAccountFieldRules(row(c.flags, c.minimum, c.maximum), out, sizeof out);
        EXPECT_EQ(built != FALSE, !c.rules.empty());
        if (built) {
            EXPECT_EQ(std::string(out, c.rules.size()), c.rules);
        }
    }
    char small[20];
    EXPECT_FALSE(BuildAccountFieldRules(row(0x3, 4, 12), small, sizeof small)) << "no room is no rules";
}

TEST(AccountTool, TheAnswerTextIntoTheAccount) {
    const std::string id32(32, 'a'), id33(33, 'b'), pin16(16, '7'), pin17(17, '8');
    const struct {
        const char* name;
        std::string text;
        BOOL any;
        std::u16string user, account, password;
    } cases[] = {
        {"whole", std::string("UserID=avery\0AccountID=4711\0Password=s3cret\0\0", 46), TRUE, u"avery", u"4711", u"s3cret"},
        {"longest kept", "UserID=" + id32 + '\0' + "Password=" + pin16 + '\0' + '\0', TRUE,
         std::u16string(32, u'a'), u"", std::u16string(16, u'7')},
        {"too long dropped", "UserID=" + id33 + '\0' + "Password=" + pin17 + '\0' + std::string("AccountID=9\0\0", 13), TRUE, u"", u"9",
         u""},
        {"other keys and no sign", std::string("UserIDs=x\0Name=y\0Password\0AccountId=z\0\0", 40), FALSE, u"", u"", u""},
        // A text the room ends before its terminator may be cut: it is not taken.
        {"ends at the room", std::string("AccountID=12\0UserID=avery", 25), TRUE, u"", u"12", u""},
        {"a later value wins", std::string("UserID=a\0UserID=b\0\0", 19), TRUE, u"b", u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly the text's bytes: a read past them is a fault the sanitizers see.
        std::vector<char> text(c.text.begin(), c.text.end());
        AccountToolAnswer answer;
        EXPECT_EQ(ParseAccountToolAnswer(text.data(), DWORD(text.size()), &answer), c.any);
        EXPECT_EQ(std::u16string(answer.userId), c.user);
        EXPECT_EQ(std::u16string(answer.accountId), c.account);
        EXPECT_EQ(std::u16string(answer.password), c.password);
    }
}

}  // namespace
