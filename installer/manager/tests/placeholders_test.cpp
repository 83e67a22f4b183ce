// The placeholder table filled from a configuration document and the machine, and texts
// substituted through it: its own edge cases, bounded passes and unpaired marks.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "MISCRoutines.h"
#include "MicrosoftXmlParser.h"
#include "PlaceholderValues.h"
#include "plat_ui.h"
#include "win/plat.h"

namespace {

const char kDocument[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Model>
  <Languages>
    <Language><Language_ID>ENU</Language_ID><Language_Name>English</Language_Name>
      <Language_128Name>English</Language_128Name><HyperLink_Language>en</HyperLink_Language></Language>
    <Language><Language_ID>DEU</Language_ID><Language_Name>Deutsch</Language_Name>
      <Language_128Name>German</Language_128Name><HyperLink_Language>de</HyperLink_Language></Language>
  </Languages>
  <ProductShortName>M714e</ProductShortName>
  <ModelName1>Corvane M714e</ModelName1>
  <ModelName2>M714e MFP</ModelName2>
  <TempVariable1>!TEMPVARIABLE1!x</TempVariable1>
  <TempVariable2>!TEMPVARIABLE2!</TempVariable2>
  <TempVariable3>50%</TempVariable3>
  <TempVariable10>ten</TempVariable10>
</Model>)";

WString text(const WCHAR* s) { return WString(s); }

// The table over the document above, as the configuration load fills it.
class Placeholders : public ::testing::Test {
protected:
    void fill(const WCHAR* language, bool is64Bit) {
        parser = std::make_unique<MicrosoftXmlParser>(CXString(WTEXT("model.xml")), false);
        std::string bytes = kDocument;
        parser->parse(reinterpret_cast<unsigned char*>(bytes.data()), DWORD(bytes.size()));
        root = parser->getDocument()->getDocumentElement()->getAsDomNode();
        table = std::make_unique<PlaceholderValues>(root.get());
        PlaceholderSources sources;
        sources.languageId = language;
        sources.is64Bit = is64Bit;
        sources.rootFolder = WTEXT("C:\\Media\\M714e");
        sources.misc = &misc;
        FillPlaceholderValues(*table, sources);
    }
    WString substitute(const WCHAR* input, DWORD bytes = 4000) {
        WCHAR out[2000] = {};
        EXPECT_EQ(SubstitutePlaceholders(*table, input, out, bytes), 0u);
        return out;
    }

    _MISCRoutines misc;
    std::unique_ptr<MicrosoftXmlParser> parser;
    std::unique_ptr<XmlDomNode> root;
    std::unique_ptr<PlaceholderValues> table;
};

}  // namespace

TEST_F(Placeholders, EveryNameYieldsItsValue) {
    fill(WTEXT("DEU"), true);
    WCHAR temp[MAX_PATH];
    ASSERT_EQ(misc.GetTempFolder(temp, MAX_PATH), 1);
    const struct {
        const WCHAR* input;
        WString output;
    } cases[] = {
        {WTEXT("!TEMPDIR!\\setup.log"), text(temp) + WTEXT("\\setup.log")},
        {WTEXT("!WINDIR!|!SYSTEMDIR!"), WTEXT("C:\\Windows|C:\\Windows\\System32")},
        {WTEXT("!PROGRAMFILESDIR!"), WTEXT("C:\\Program Files")},
        {WTEXT("!COMMONFILESDIR!"), WTEXT("C:\\Program Files\\Common Files")},
        {WTEXT("[!PRINTERNAME!]"), WTEXT("[]")},
        {WTEXT("!L10NFULLNAME!/!L10N128NAME!/!InSertLanguageName1!/!L10NHYPERLINK!"), WTEXT("Deutsch/German/German/de")},
        {WTEXT("!PRODUCTSHORTNAME! !InSertModelName1! !InSertModelName2!"), WTEXT("M714e Corvane M714e M714e MFP")},
        {WTEXT("!TEMPVARIABLE10!,!TEMPVARIABLE4!"), WTEXT("ten,")},
        {WTEXT("!OSBITS!"), WTEXT("64")},
        {WTEXT("!CDRootPath!\\Windows Utilities"), WTEXT("C:\\Media\\M714e\\Windows Utilities")},
        {WTEXT("!COMMDLLNAME! !UTILDLLNAME!"), WTEXT("netcomm.dll setupcore.dll")},
        {WTEXT("%s\\!TEMPVARIABLE3!%d"), WTEXT("%s\\50%%d")},
        {WTEXT("no marks at all"), WTEXT("no marks at all")},
    };
    for (const auto& c : cases) EXPECT_EQ(substitute(c.input), c.output) << plat::toUtf8(c.input);
    WCHAR value[260];
    EXPECT_EQ(GetPlaceholderValue(*table, WTEXT("L10N128NAME"), value), 0u);
    EXPECT_EQ(text(value), text(WTEXT("German")));
}

TEST_F(Placeholders, AnUnknownLanguageTakesTheFirstAnd32BitSaysSo) {
    fill(WTEXT("XXX"), false);
    EXPECT_EQ(substitute(WTEXT("!L10NFULLNAME!,!L10N128NAME!,!L10NHYPERLINK!,!OSBITS!")), WTEXT("English,English,en,32"));
    // The options screens' language change: the table refilled for the new language.
    table->sources.languageId = WTEXT("DEU");
    ResetPlaceholderValues(*table);
    EXPECT_EQ(substitute(WTEXT("!L10N128NAME!")), WTEXT("German"));
}

TEST_F(Placeholders, TextsAreCutToTheWorkingTextAndTheOutput) {
    fill(WTEXT("ENU"), true);
    const WString longText(300, WCHAR('a'));
    EXPECT_EQ(substitute(longText.c_str()), WString(259, WCHAR('a')));
    EXPECT_EQ(substitute(longText.c_str(), 100), WString(49, WCHAR('a')));
    EXPECT_EQ(substitute(WTEXT("!InSertModelName1!!InSertModelName1!!InSertModelName1!"), 20), WTEXT("Corvane M"));
    // One buffer as input and output.
    WCHAR same[260] = WTEXT("x!PRODUCTSHORTNAME!y");
    EXPECT_EQ(SubstitutePlaceholders(*table, same, same, sizeof same), 0u);
    EXPECT_EQ(text(same), text(WTEXT("xM714ey")));
}

TEST_F(Placeholders, SubstitutionAlwaysEndsAndReadsNothingPastTheText) {
    fill(WTEXT("ENU"), true);
    // A value holding its own placeholder grows by one pass after another until the bound.
    EXPECT_EQ(substitute(WTEXT("!TEMPVARIABLE1!")), WTEXT("!TEMPVARIABLE1!") + WString(kPlaceholderPassLimit, WCHAR('x')));
    EXPECT_EQ(substitute(WTEXT("!TEMPVARIABLE2!")), WTEXT("!TEMPVARIABLE2!")) << "a pass that changes nothing ends it";
    const plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    const struct {
        const WCHAR* input;
        const WCHAR* output;
    } unpaired[] = {{WTEXT("!"), WTEXT("!")},
                    {WTEXT("a!b"), WTEXT("a!b")},
                    {WTEXT("!OSBITS!-!tail"), WTEXT("64-!tail")},
                    {WTEXT(""), WTEXT("")}};
    for (const auto& u : unpaired) EXPECT_EQ(substitute(u.input), WString(u.output)) << plat::toUtf8(u.input);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty()) << "an unpaired mark names nothing";
}

TEST_F(Placeholders, AnUnknownNameIsReportedAndKeepsThePreviousValue) {
    fill(WTEXT("ENU"), true);
    const plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    EXPECT_EQ(substitute(WTEXT("[!NOSUCH!]")), WTEXT("[]"));
    EXPECT_EQ(substitute(WTEXT("!OSBITS! !osbits!")), WTEXT("64 64")) << "names are matched with their case";
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, u"Not Supported");
    EXPECT_EQ(calls[0].owner, nullptr);
    EXPECT_EQ(calls[0].type, UINT(MB_OK));
    WCHAR value[260] = WTEXT("kept");
    EXPECT_EQ(GetPlaceholderValue(*table, WTEXT("NOSUCH"), value), kPlaceholderUnknown);
    EXPECT_EQ(text(value), text(WTEXT("kept")));
}
