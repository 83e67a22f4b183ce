// scandock's texts: which language file the user's language finds in the LOCALE folder beside
// the program, cabinets (made by gcab) against plain INI files, and the language texts' escapes
// and fall-backs to the program's own string table.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scandock_fixture.h"
#include "scandock_strings.h"
#include "test_cabinet.h"

namespace m714e::test {
namespace {

// The files of the user's temporary folder that the extraction names ("BTN...").
std::vector<std::string> extractedFiles() {
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(hostOf(folder), ec))
        if (e.path().filename().string().rfind("BTN", 0) == 0) names.push_back(e.path().filename().string());
    return names;
}

TEST_F(LanguageFiles, TheUsersLanguageFindsItsFileElseEnglishElseTheStringTable) {
    struct Case {
        const char* locale;
        std::vector<std::string> files;  // each an INI whose display name is its extension
        const char* code;
        const char* used;  // the file in use, empty for none
        const char* displayName;
    };
    const Case cases[] = {
        {"0404", {"scandock.CHT", "scandock.CHS"}, "CHT", "scandock.CHT", "CHT"},
        {"0404", {"scandock.CHS", "scandock.enu"}, "enu", "scandock.enu", "enu"},
        {"0804", {"scandock.CHT"}, "jpn", "", "Halcrest"},
        {"0804", {"scandock.chs"}, "CHS", "scandock.chs", "chs"},
        {"0411", {"scandock.jpx"}, "JPN", "scandock.jpx", "jpx"},
        {"0411", {"scandock.ja"}, "jpn", "", "Halcrest"},
        {"0407", {"scandock.enu"}, "enu", "scandock.enu", "enu"},
        {"0407", {}, "jpn", "", "Halcrest"},
        {"0409", {"scandock.eng"}, "ENU", "scandock.eng", "eng"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " finding " + (c.used[0] ? c.used : "nothing"));
        emptyLocaleFolder();
        for (const std::string& name : c.files) put(locale(name), iniOf({{IDS_DISPLAY_NAME, name.substr(9)}}));
        setenv("M714E_LOCALE", c.locale, 1);
        EXPECT_EQ(LocaleStrings::Init(program), c.used[0] != 0);
        EXPECT_EQ(LocaleStrings::LanguageCode(), c.code);
        EXPECT_EQ(LocaleStrings::IniPath(), c.used[0] ? std::string("C:\\Scan\\LOCALE\\") + c.used : "");
        EXPECT_EQ(text(IDS_DISPLAY_NAME), c.displayName);
        EXPECT_EQ(text(IDS_TWAIN_PRODUCT), "Corvane M714e Scanner") << "a text the file lacks";
    }
}

TEST_F(LanguageFiles, AFolderNamedLikeALanguageFileIsNotOne) {
    fs::create_directories(locale("scandock.dex"));
    put(locale("scandock.enu"), iniOf({{IDS_DISPLAY_NAME, "English"}}));
    setenv("M714E_LOCALE", "0407", 1);
    EXPECT_TRUE(LocaleStrings::Init(program));
    EXPECT_EQ(LocaleStrings::LanguageCode(), "enu");
    EXPECT_EQ(text(IDS_DISPLAY_NAME), "English");
}

TEST_F(LanguageFiles, ACabinetIsExtractedToATemporaryFileThatGoesAtTheEnd) {
    const std::string ini = iniOf({{IDS_DISPLAY_NAME, "Aus dem Kabinett"}, {IDS_MENU_SETTINGS_KEY, "Software\\\\X"}});
    std::map<std::string, std::string> theirs;
    const std::string cabinet = gcabCabinet({{"scandock.ini", ini}}, "2021-06-15 10:20", &theirs);
    ASSERT_FALSE(cabinet.empty());
    ASSERT_EQ(theirs["scandock.ini"], ini) << "cabextract reads the cabinet back";
    put(locale("scandock.deu"), cabinet);
    setenv("M714E_LOCALE", "0407", 1);

    ASSERT_TRUE(LocaleStrings::Init(program));
    EXPECT_EQ(LocaleStrings::LanguageCode(), "DEU");
    const std::string extracted = LocaleStrings::IniPath();
    const size_t slash = extracted.rfind('\\');
    EXPECT_EQ(extracted.compare(slash + 1, 3, "BTN"), 0) << extracted;
    EXPECT_EQ(slurp(hostOf(extracted)), ini);
    EXPECT_EQ(fs::status(hostOf(extracted)).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    EXPECT_EQ(text(IDS_DISPLAY_NAME), "Aus dem Kabinett");
    EXPECT_EQ(text(IDS_MENU_SETTINGS_KEY), "Software\\X") << "registry names are texts too";
    EXPECT_EQ(extractedFiles().size(), 1u);

    LocaleStrings::DeleteExtractedFile();
    EXPECT_FALSE(fs::exists(hostOf(extracted)));
    EXPECT_TRUE(extractedFiles().empty());
    EXPECT_EQ(LocaleStrings::IniPath(), "");
    EXPECT_EQ(text(IDS_DISPLAY_NAME), "Halcrest");
    EXPECT_TRUE(fs::exists(locale("scandock.deu")));
}

TEST_F(LanguageFiles, OfACabinetOfSeveralFilesTheLastIsUsedAndTheOthersGoAtOnce) {
    const std::string cabinet = gcabCabinet({{"a.ini", iniOf({{IDS_DISPLAY_NAME, "first"}})},
                                             {"b.ini", iniOf({{IDS_DISPLAY_NAME, "second"}})}},
                                            "2021-06-15 10:20");
    ASSERT_FALSE(cabinet.empty());
    put(locale("scandock.enu"), cabinet);
    ASSERT_TRUE(LocaleStrings::Init(program));
    EXPECT_EQ(text(IDS_DISPLAY_NAME), "second");
    EXPECT_EQ(extractedFiles().size(), 1u);
    LocaleStrings::DeleteExtractedFile();
    EXPECT_TRUE(extractedFiles().empty());
}

TEST_F(LanguageFiles, APlainIniStaysAndServesFromAReadOnlyFolder) {
    put(locale("scandock.enu"), iniOf({{IDS_DISPLAY_NAME, "Plain"}}));
    fs::permissions(locale("scandock.enu"), fs::perms::owner_read);
    fs::permissions(folder / "LOCALE", fs::perms::owner_read | fs::perms::owner_exec);
    ASSERT_TRUE(LocaleStrings::Init(program));
    EXPECT_EQ(LocaleStrings::IniPath(), "C:\\Scan\\LOCALE\\scandock.enu");
    EXPECT_EQ(text(IDS_DISPLAY_NAME), "Plain");
    LocaleStrings::DeleteExtractedFile();
    EXPECT_TRUE(fs::exists(locale("scandock.enu")));
    fs::permissions(folder / "LOCALE", fs::perms::owner_all);
}

TEST_F(LanguageFiles, ACutCabinetLeavesNoTemporaryFileAndReadsAsAnIniWithoutTexts) {
    const std::string cabinet = gcabCabinet({{"scandock.ini", iniOf({{IDS_DISPLAY_NAME, std::string(4000, 'k')}})}},
                                            "2021-06-15 10:20");
    ASSERT_GT(cabinet.size(), 80u);
    put(locale("scandock.enu"), cabinet.substr(0, cabinet.size() - 20));
    ASSERT_TRUE(LocaleStrings::Init(program));
    EXPECT_EQ(LocaleStrings::IniPath(), "C:\\Scan\\LOCALE\\scandock.enu");
    EXPECT_TRUE(extractedFiles().empty());
    EXPECT_EQ(text(IDS_DISPLAY_NAME), "Halcrest");
}

TEST_F(LanguageFiles, EscapesResolveAndEmptyTextsFallBackToTheStringTable) {
    struct Case {
        UINT id;
        std::string value;  // as the INI holds it
        std::string text;
    };
    const Case cases[] = {
        {IDS_NO_SCAN_DRIVER, "one\\ntwo", "one\r\ntwo"},
        {IDS_NO_DESTINATION, "a\\\\b", "a\\b"},
        {IDS_IMPORT_FAILED, "end\\", "end"},
        {IDS_EXPORT_FAILED, "\\q\\n\\n", "q\r\n\r\n"},
        {IDS_JPEG_IMAGE_TYPE, "", "JPEG does not support the specified Image Type."},
        {IDS_INIT_FAILED, "\"quoted\"", "quoted"},
        {IDS_EXECUTION_FAILED, "\\\\n", "\\n"},
        {IDS_NOT_SUPPORTED, std::string(300, 'x'), std::string(259, 'x')},
        // The cut comes first: an escape it halves is a trailing backslash.
        {IDS_SCAN_TYPE, std::string(258, 'y') + "\\n", std::string(258, 'y')},
        {IDS_COLOR_MODE, std::string(257, 'z') + "\\n", std::string(257, 'z') + "\r\n"},
    };
    std::map<int, std::string> texts;
    for (const Case& c : cases) texts[int(c.id)] = c.value;
    put(locale("scandock.enu"), iniOf(texts));
    ASSERT_TRUE(LocaleStrings::Init(program));
    for (const Case& c : cases) EXPECT_EQ(text(c.id), c.text) << c.id << ": " << c.value;

    char small[6] = {};
    EXPECT_EQ(LoadLocalString(program, IDS_NO_SCAN_DRIVER, small, sizeof small), 5);
    EXPECT_STREQ(small, "one\r\n");
}

}  // namespace
}  // namespace m714e::test
