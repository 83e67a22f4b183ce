// Settings by function ID through modeaccess on a device mode: the resolution pair, values of a
// control event, the custom paper slots, the settings class and the description's colour kind.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "custom_paper_ids.h"
#include "ddd_access.h"
#include "ddd_facts.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvservices.h"
#include "module_attach.h"
#include "setting_names.h"
#include "settings_fixture.h"
#include "ui_settings.h"

namespace fs = std::filesystem;

namespace {

using Settings = settings_fixture::Settings;

TEST_F(Settings, ResolutionGoesIntoBothFields) {
    EXPECT_EQ(Devmode_SetResolution(dm.get(), pd.get(), 600), 1);
    EXPECT_EQ(dm->pub.dmPrintQuality, 600);
    EXPECT_EQ(dm->pub.dmYResolution, 600);
    EXPECT_EQ(Devmode_SetResolution(dm.get(), nullptr, 300), 1) << "both fields are the device mode's";
    EXPECT_EQ(dm->pub.dmPrintQuality, 300);
    EXPECT_EQ(dm->pub.dmYResolution, 300);
    EXPECT_EQ(Devmode_SetResolution(nullptr, pd.get(), 600), 0);
}

TEST_F(Settings, ValuesThroughTheEventsDevmodePair) {
    CtlEvent event{};
    event.devmode = dm.get();
    event.printerSettings = pd.get();
    dm->pub.dmOrientation = 2;
    UINT64 value = 0;
    EXPECT_EQ(CtlEvent_GetValueById(&event, kFidOrientation, &value), 1);
    EXPECT_EQ(value, 2u);
    set(kFidOptionFinisher, 4);
    EXPECT_EQ(CtlEvent_GetValueById(&event, kFidOptionFinisher, &value), 1) << "a printer setting";
    EXPECT_EQ(value, 4u);
    EXPECT_EQ(CtlEvent_GetValueById(&event, 0x9999, &value), 0) << "no such setting";
    EXPECT_EQ(CtlEvent_GetValueById(nullptr, kFidOrientation, &value), 0);
    EXPECT_EQ(CtlEvent_GetValueById(&event, kFidOrientation, nullptr), 0);

    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    EXPECT_EQ(CtlEvent_GetDevmodePair(&event, &devmode, &settings), 1);
    EXPECT_EQ(devmode, dm.get());
    EXPECT_EQ(settings, pd.get());
    devmode = nullptr;
    EXPECT_EQ(CtlEvent_GetDevmodePair(&event, &devmode, nullptr), 0);
    EXPECT_EQ(devmode, dm.get()) << "the device mode is still written";
    EXPECT_EQ(CtlEvent_GetDevmodePair(nullptr, &devmode, &settings), 0);
}

TEST_F(Settings, CustomPaperSlotsByTheirPaperNumber) {
    // Slot 3 is paper 265, slot 6 paper 288.
    set(WORD(kFidUserPaperWidth + 3), 2100);
    set(WORD(kFidUserPaperHeight + 3), 2970);
    set(WORD(kFidUserPaperWidth + 6), 1000);
    set(WORD(kFidUserPaperHeight + 6), 1480);
    const struct {
        LONG paper;
        WORD type;
        int ok;
        WORD width, length;
    } cases[] = {
        {265, 3, 1, 2100, 2970}, {288, 2, 1, 1000, 1480}, {265, 4, 1, 2100, 2970},
        {0x10109, 3, 1, 2100, 2970},  // compared as a 16-bit value: 265
        {0x10109, 4, 0, 0, 0},       {256, 3, 0, 0, 0}, {267, 3, 0, 0, 0}, {265, 9, 0, 0, 0},
    };
    for (const auto& c : cases) {
        WORD width = 0, length = 0;
        EXPECT_EQ(CustomPaper_ReadSize(dm.get(), pd.get(), &c.paper, &width, &length, c.type), c.ok)
            << c.paper << " as type " << c.type;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(length, c.length);
    }
    WORD width = 0, length = 0;
    const WORD paper = 265;
    EXPECT_EQ(CustomPaper_ReadSize(dm.get(), pd.get(), nullptr, &width, &length, 3), 0);
    EXPECT_EQ(CustomPaper_ReadSize(dm.get(), pd.get(), &paper, nullptr, &length, 3), 0);

    WORD widthId = 0, lengthId = 0, nameId = 0;
    WCHAR name[34] = {};
    const WORD last = 301;
    ASSERT_EQ(Setting_IdsForRange(&last, 3, &widthId, &lengthId, &nameId, name), 1);
    EXPECT_EQ(widthId, kFidUserPaperWidth + 19);
    EXPECT_EQ(lengthId, kFidUserPaperHeight + 19);
    EXPECT_EQ(nameId, kFidUserPaperName + 19);
    EXPECT_TRUE(std::u16string(name) == u"Custom20");
    EXPECT_EQ(Setting_IdsForRange(&paper, 3, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(Settings, SettingsClassFromTheCapabilityOrTheFinisher) {
    SheetState plain{};
    SheetState forced{};
    forced.capabilities[1] = DWORD(1) << (kCapSettingsClassThree - 32);
    const struct {
        UINT64 finisher;
        int plainClass;
    } cases[] = {{3, 2}, {4, 2}, {1, 1}, {0, 1}, {5, 1}};
    for (const auto& c : cases) {
        set(kFidOptionFinisher, c.finisher);
        EXPECT_EQ(Settings_ClassifyValue(1, dm.get(), pd.get(), &plain), c.plainClass) << c.finisher;
        EXPECT_EQ(Settings_ClassifyValue(1, dm.get(), pd.get(), &forced), 3);
    }
    EXPECT_EQ(Settings_ClassifyValue(0, dm.get(), pd.get(), &plain), 0);
    EXPECT_EQ(Settings_ClassifyValue(1, dm.get(), nullptr, &plain), 0);
    EXPECT_EQ(Settings_ClassifyValue(1, dm.get(), pd.get(), nullptr), 0);
}

// The model's description (entry 5 is 2, colour) and a fixture whose entry 5 is 1.
class Descriptions : public Settings {
protected:
    void SetUp() override {
        Settings::SetUp();
        const fs::path dir = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/descriptions";
        fs::create_directories(dir);
        fs::copy_file(fs::path(M714E_BIN_DIR) / "M714E.DDD", dir / "M714E.DDD");
        fs::copy_file(fs::path(M714E_BIN_DIR) / "M714ERES.DDD", dir / "M714ERES.DDD");
        fs::copy_file(fs::path(M714E_FIXTURE_DIR) / "BARE.DDD", dir / "BARE.DDD");
        colour = Ddd_OpenPath(u"C:\\descriptions\\M714E.DDD");
        mono = Ddd_OpenPath(u"C:\\descriptions\\BARE.DDD");
        ASSERT_NE(colour, nullptr);
        ASSERT_NE(mono, nullptr);
    }
    void TearDown() override {
        if (colour) (void)Ddd_Close(colour);
        if (mono) (void)Ddd_Close(mono);
        Settings::TearDown();
    }
    DddHandle* colour = nullptr;
    DddHandle* mono = nullptr;
};

TEST_F(Descriptions, ColourKindFollowsTheDescriptionThenTheSetting) {
    EXPECT_EQ(Ui_GetEntry5Kind(colour), 1);
    EXPECT_EQ(Ui_GetEntry5Kind(mono), 2);
    EXPECT_EQ(Ui_GetEntry5Kind(nullptr), -1);
    const struct {
        UINT64 colorMode;
        int colourKind;
    } cases[] = {{1, 1}, {2, 2}, {0, 2}};
    for (const auto& c : cases) {
        set(kFidColorMode, c.colorMode);
        EXPECT_EQ(Ui_GetColorKind(dm.get(), colour), c.colourKind) << c.colorMode;
        EXPECT_EQ(Ui_GetColorKind(dm.get(), mono), 1) << "grey whatever the setting holds";
    }
    EXPECT_EQ(Ui_GetColorKind(dm.get(), nullptr), -1);
    EXPECT_EQ(Ui_GetColorKind(nullptr, colour), -1) << "the setting cannot be read";
}

}  // namespace
