// The main page's summary texts over a model with the settings they name: the details line of
// the paper's media with its covers, inserts or second side, the names that detail a media
// value, and a settings summary that would not fit its room failing and leaving its control as
// it was.
#include "devopts_fixture.h"

#include <string>

#include "summary_texts.h"

using namespace devopts_fixture;

namespace {

constexpr WORD kIdMediaType = 265, kIdFrontCover = 404, kIdBackCover = 405, kIdInserts = 406, kIdSecondSide = 332,
               kIdBypassMedia = 388, kIdManualMedia = 453, kIdTrayPaper = 6145, kIdTrayOrientation = 6160,
               kIdFold = 448, kIdFoldDetail = 449, kIdColor = 18, kIdLayout = 320, kIdBinding = 341, kIdJobKind = 334;
constexpr DWORD kCapCoverLines = 0x8000000;

class SummaryTexts : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        fs::copy_file(M714E_SUMMARY_MODEL, model_fixture::hostDriverDir() / "M714ESUMMARY.DDD",
                      fs::copy_options::overwrite_existing);
        model = Ddd_OpenPath((std::u16string(model_fixture::kDriverDir) + u"M714ESUMMARY.DDD").c_str());
        ASSERT_NE(model, nullptr);
        state.description = model;
        event.dialog = dialog;
        event.description = model;
        event.devmode = session->working.devmode;
        event.printerSettings = session->working.printerSettings;
        for (INT32 id : {kDetailSummaryControl, kSettingsSummaryControl, kSettingsSummaryButton}) {
            HWND c = CreateWindowExW(0, u"STATIC", u"before", WS_CHILD | WS_DISABLED, 0, 0, 100, 20, dialog,
                                     reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
            ASSERT_NE(c, nullptr);
        }
        for (WORD id : {kIdFrontCover, kIdBackCover, kIdInserts, kIdSecondSide, kIdFold, kIdLayout, kIdBinding})
            set(id, 0);
        set(kIdMediaType, 1);
        set(kIdTrayPaper, 9);
        set(kIdTrayOrientation, 1);
    }
    void TearDown() override {
        state.description = description;
        if (model) Ddd_Close(model);
        SheetOverPrinter::TearDown();
    }
    void set(WORD id, UINT64 value) {
        WORD type = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, event.devmode, event.printerSettings, &type, &size, &old), 0) << id;
        ASSERT_EQ(DrvDmaSetValue(id, event.devmode, event.printerSettings, type, size, &value), 0) << id;
    }
    std::u16string textOf(INT32 id) {
        WCHAR text[1024] = {};
        GetDlgItemTextW(dialog, id, text, 1024);
        return text;
    }
    std::u16string name(WORD id) {
        WCHAR* text = CtlEvent_GetListName(&event, id);
        std::u16string s = text ? text : u"(none)";
        Mem_Free(text);
        return s;
    }
    std::u16string label(WORD id) {
        WCHAR* text = CtlEvent_GetListLabel(&event, id);
        std::u16string s = text ? text : u"(none)";
        Mem_Free(text);
        return s;
    }
    std::u16string resource(UINT id) {
        WCHAR s[256] = {};
        LoadStringW(ResModule_Get(), id, s, 256);
        return s;
    }
    DddHandle* model = nullptr;
    CtlEvent event{};
};

TEST_F(SummaryTexts, TheNamesAfterAMediaValue) {
    const struct Case {
        UINT64 media;
        WORD setId;
        UINT64 setValue;
        std::u16string expected;
    } cases[] = {
        {4, kIdBypassMedia, 2, u"Bypass (Thick)"},
        {7, kIdManualMedia, 3, u"Manual Feed (Labels)"},
        {7, kIdManualMedia, 48, u"Manual Feed"},
        {1, kIdTrayOrientation, 28, u"Tray 1 (A4)"},
        {1, kIdTrayPaper, 273, u"Tray 1 (Portrait)"},
    };
    for (const Case& c : cases) {
        set(kIdMediaType, c.media);
        set(kIdBypassMedia, 1);
        set(kIdManualMedia, 48);
        set(kIdTrayPaper, 9);
        set(kIdTrayOrientation, 1);
        set(c.setId, c.setValue);
        WCHAR value[kSummaryPieceChars] = {};
        ASSERT_EQ(SummaryValue_Format(1, &event, event.devmode, event.printerSettings, value, kSummaryPieceChars), 1)
            << c.media << " " << c.setValue;
        EXPECT_EQ(std::u16string(value), c.expected);
    }
    // Both names are left out when the tray holds neither.
    set(kIdMediaType, 1);
    set(kIdTrayPaper, 273);
    set(kIdTrayOrientation, 28);
    WCHAR value[kSummaryPieceChars] = {};
    ASSERT_EQ(SummaryValue_Format(1, &event, event.devmode, event.printerSettings, value, kSummaryPieceChars), 1);
    EXPECT_EQ(std::u16string(value), u"Tray 1");
    // No room for the whole: nothing is cut, the value fails.
    set(kIdTrayPaper, 9);
    EXPECT_EQ(SummaryValue_Format(1, &event, event.devmode, event.printerSettings, value, 5), 0);
}

TEST_F(SummaryTexts, TheDetailsLineAndItsSecondLines) {
    // The second side's media from the bypass tray, whose media is named after it.
    set(333, 4);
    set(kIdBypassMedia, 1);
    const std::u16string paper = name(8), first = paper + u", Tray 1 (A4, Portrait)";
    const struct Case {
        bool coverLines;
        UINT64 front, inserts, secondSide;
        std::u16string expected;
    } cases[] = {
        {true, 0, 0, 1, first},
        {false, 0, 0, 0, first},
        {false, 1, 1, 0, first},  // without the capability the covers do not count
        {false, 0, 0, 1,
         resource(5321) + first + u"\r\n" + label(kIdSecondSide) + u": " + resource(5320) + u", " + name(333) +
             u" (Plain)"},
        {true, 1, 0, 0,
         resource(5321) + first + u"\r\n" + label(kIdFrontCover) + u": " + name(407) + u" (A4, Portrait)"},
    };
    for (const Case& c : cases) {
        state.capabilities[0] = c.coverLines ? kCapCoverLines : 0;
        set(kIdFrontCover, c.front);
        set(kIdInserts, c.inserts);
        set(kIdSecondSide, c.secondSide);
        ASSERT_TRUE(SetDlgItemTextW(dialog, kDetailSummaryControl, u"before"));
        const int built = DetailSummary_Fill(&event);
        EXPECT_EQ(built, 1) << c.coverLines << c.front << c.secondSide;
        if (built) { EXPECT_EQ(textOf(kDetailSummaryControl), c.expected); }
    }
}

TEST_F(SummaryTexts, ASettingsSummaryPastItsRoomFailsAndLeavesItsControl) {
    set(kIdColor, 1);
    set(kIdJobKind, 1);
    ASSERT_EQ(SettingsSummary_Show(&event), 1);
    EXPECT_EQ(textOf(kSettingsSummaryControl), resource(9433));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSettingsSummaryControl)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSettingsSummaryButton)));

    // The fold and its detail: more than 254 characters.
    set(kIdFold, 1);
    set(kIdFoldDetail, 1);
    const std::u16string whole = resource(9433) + u"\r\n" + name(kIdFold) + u" (" + name(kIdFoldDetail) + u")";
    ASSERT_GT(whole.size(), 254u);
    WCHAR buffer[kSettingsSummaryBytes / 2] = {};
    EXPECT_EQ(SettingsSummary_Build(&event, buffer, sizeof buffer), 0);
    ASSERT_TRUE(SetDlgItemTextW(dialog, kSettingsSummaryControl, u"before"));
    EXPECT_EQ(SettingsSummary_Show(&event), 0);
    EXPECT_EQ(textOf(kSettingsSummaryControl), u"before");
    // Without the detail it fits.
    set(kIdFoldDetail, 0);
    ASSERT_EQ(SettingsSummary_Build(&event, buffer, sizeof buffer), 1);
    EXPECT_EQ(std::u16string(buffer), resource(9433) + u"\r\n" + name(kIdFold) + u" (Plain)");
    // A fax job leaves the summary's controls as they are.
    EnableWindow(GetDlgItem(dialog, kSettingsSummaryButton), FALSE);
    set(kIdJobKind, 5);
    (void)SettingsSummary_Show(&event);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSettingsSummaryButton)));
}

}  // namespace
