// The editors' character rules and their messages, with the program's English strings.
#include "adr_check.h"

#include "contactbook_resource.h"
#include "plat_ui.h"

#include <winuser.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string str(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }
LPCWSTR w(const char16_t* s) { return reinterpret_cast<LPCWSTR>(s); }

TEST(AdrCheck, CharacterClasses) {
    struct Case {
        const char16_t* text;
        const char16_t* extra;
        int charClass;
        BOOL allowed;
    };
    const Case cases[] = {
        {u"", u"", 0, TRUE},
        {u"", u"*#", 3, TRUE},
        {u"", u"", 4, TRUE},
        {u"044-12#3*", u"*#:=-", 3, TRUE},
        {u"044 123", u"*#:=-", 3, FALSE},
        {u"a.b-c_d@example9.org", u"@.-_", 4, TRUE},
        {u"a+b@example.org", u"@.-_", 4, FALSE},
        {u"Name ~!", u"", 0, TRUE},
        {u"Zo\u00eb", u"", 0, FALSE},
        {u"line\nline", u"", 1, TRUE},
        {u"tab\there", u"", 1, FALSE},
        {u"line\nline", u"", 0, FALSE},
        {u"Letters", u"", 2, TRUE},
        {u"Letters1", u"", 2, FALSE},
        {u"\u00e9\t", u"", 9, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(CheckAllowedChars(w(c.text), w(c.extra), c.charClass), c.allowed);
    }
}

TEST(AdrCheck, TheFieldRules) {
    struct Case {
        WORD category;
        const char16_t* field;
        int charClass;
        const char16_t* extra;
        UINT nameId, hintId;
        const char16_t* name;
    };
    const Case cases[] = {
        {ADR_AIOFAX_MEMBER, u"name", 0, u"", 61216, 61283, u"Name"},
        {ADR_AIOFAX_MEMBER, u"number", 3, u"*#:=-", 61219, 61341, u"Phone Number"},
        {ADR_AIOEMAIL_MEMBER, u"address", 4, u"@.-_", 61220, 61284, u"E-Mail Address"},
        {ADR_AIOSERVER_MEMBER, u"server", 4, u".-:", 61222, 61285, u"Server Name / IP Address"},
        {ADR_AIOSERVER_MEMBER, u"share", 0, u"", 61223, 61283, u"Share Name"},
        {ADR_AIOSERVER_MEMBER, u"path", 0, u"", 61224, 61283, u"Path"},
        {ADR_AIOSERVER_MEMBER, u"login", 0, u"", 61225, 61283, u"Login Name"},
        {ADR_AIOSERVER_MEMBER, u"password", 0, u"", 61319, 61283, u"Login Password"},
        {ADR_PCFAX_MEMBER, u"number", 3, u"*#:=-", 61219, 61341, u"Phone Number"},
        {ADR_PCFAX_GROUP, u"name", 0, u"", 61247, 61283, u"Group Name"},
        {ADR_SUBCOMM, u"subject", 0, u"", 131, 61283, u"Subject Line"},
        {ADR_SUBCOMM, u"body", 1, u"", 132, 61283, u"Message Body"},
        {0, u"login", 0, u"", 61225, 61283, u"Login Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameId);
        const AdrFieldRule* rule = AdrFindFieldRule(c.category, w(c.field));
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->charClass, c.charClass);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(rule->extra)), c.extra);
        EXPECT_EQ(rule->nameId, c.nameId);
        EXPECT_EQ(rule->hintId, c.hintId);
        CString name;
        ASSERT_TRUE(name.LoadString(rule->nameId));
        EXPECT_EQ(str(name), c.name);
    }
    EXPECT_EQ(AdrFindFieldRule(ADR_PCFAX_MEMBER, w(u"company")), nullptr);  // no rule
}

TEST(AdrCheck, AFailedFieldShowsItsNameAndHint) {
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    const AdrFieldRule* rule = AdrFindFieldRule(ADR_AIOEMAIL_MEMBER, w(u"address"));
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(AdrCheckField(*rule, w(u"a@b.c")));
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    EXPECT_FALSE(AdrCheckField(*rule, w(u"a+b@c")));
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"Invalid characters in E-Mail Address.\nYou can only use alphanumeric characters(a-z A-Z "
                             u"0-9) and symbols(@ . - _).");
    EXPECT_EQ(shown[0].type & 0xF0u, 0u);  // no icon
}

TEST(AdrCheck, TheIdRangeAndFillInMessages) {
    plat::ui::ScriptedMessageBoxes boxes({IDOK, IDOK});
    ShowIdRangeMessage(200);
    const UINT empty[] = {IDS_FIELD_SPEED_DIAL, IDS_FIELD_NAME};
    ShowFillInMessage(empty, 2);
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, u"The value of ID is illegal.\nPlease specify the number within the range from 1 to 200.");
    EXPECT_EQ(shown[1].text, u"Fill in\n\nSpeed Dial Number\nName\n");
    EXPECT_EQ(str(AdrIdRangeText(32)), u"The value of ID is illegal.\nPlease specify the number within the range from 1 to 32.");
}

TEST(AdrCheck, TypedIdsAndServerPorts) {
    struct IdCase {
        const char16_t* text;
        int max;
        BOOL ok;
    };
    for (const IdCase& c : {IdCase{u"1", 200, TRUE}, IdCase{u"200", 200, TRUE}, IdCase{u"201", 200, FALSE},
                            IdCase{u"0", 200, FALSE}, IdCase{u"ab", 200, FALSE}, IdCase{u"", 6, FALSE},
                            IdCase{u"99999999999", 100, FALSE}}) {
        SCOPED_TRACE(c.max);
        EXPECT_EQ(AdrIdTextInRange(w(c.text), c.max), c.ok);
    }
    struct PortCase {
        short type;
        int port;
        UINT message;
    };
    for (const PortCase& c : {PortCase{1, 139, 0}, PortCase{1, 5000, 0}, PortCase{1, 445, IDS_PORT_SMB},
                              PortCase{0, 21, 0}, PortCase{0, 65535, 0}, PortCase{0, 139, IDS_PORT_FTP},
                              PortCase{0, 65536, IDS_PORT_FTP}}) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(AdrCheckServerPort(c.type, c.port), c.message);
    }
}

}  // namespace
