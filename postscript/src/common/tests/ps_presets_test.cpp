// The option preset file of a printer's driver: its section by the driver's name, the alias keys
// and value words, the secure-print rule, the attributes and the lines that are ignored; and the
// storage-device test.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ps_core_fixture.h"
#include "ps_model.h"
#include "ps_devmode.h"
#include "ps_option_config.h"

namespace {

using pstest::DriverFiles;

// The preset file of a case, in its host root.
std::string writePresets(const std::string& text) {
    const char path[] = "C:\\presets.cfg";
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr));
    CloseHandle(file);
    return path;
}

TEST(Presets, SectionNameOfADriver) {
    char section[64] = {};
    ASSERT_TRUE(PresetSectionName("TZ PS-Driver/1", section, sizeof section));
    EXPECT_STREQ(section, "TZ_PS_Driver_1");
    EXPECT_FALSE(PresetSectionName("longer than this", section, 8));
}

TEST_F(DriverFiles, PresetLinesAndTheirAttributes) {
    const std::string key64(64, 'k');
    const std::string path = writePresets("[DEFAULT]\r\nCollate.default=never\r\n"
                                          "[Corvane_M714e_PS]\r\n"
                                          "JobType.enforced=secure_print\r\n"
                                          "Collate.default=on\r\nCollate.display=hide\r\n"
                                          "SECURE_PRINT=on\r\n"
                                          "NoEquals\r\n" +
                                          key64 + ".default=1\r\n"
                                          "Staple.enforced=Corner\r\nStaple.display=show\r\n");
    OptionConfigFile presets(printer, path.c_str());
    const PresetEntry* job = presets.Find("$JobType");
    ASSERT_NE(job, nullptr);
    EXPECT_STREQ(job->value, "Secure");
    EXPECT_EQ(job->enforced, 1u);
    EXPECT_EQ(job->display, kPresetDimmed);
    const PresetEntry* collate = presets.Find("Collate");
    ASSERT_NE(collate, nullptr);
    EXPECT_STREQ(collate->value, "on") << "no alias key: the word stays";
    EXPECT_EQ(collate->display, kPresetHidden);
    EXPECT_EQ(collate->enforced, 0u);
    const PresetEntry* disk = presets.Find("TZHardDisk");
    ASSERT_NE(disk, nullptr);
    EXPECT_STREQ(disk->value, "True");
    EXPECT_EQ(disk->enforced, 0u);
    EXPECT_EQ(presets.Find("SECURE_PRINT"), nullptr);
    EXPECT_EQ(presets.Find(key64.c_str()), nullptr);
    EXPECT_EQ(presets.Find("NoEquals"), nullptr);
    const PresetEntry* staple = presets.Find("Staple");
    ASSERT_NE(staple, nullptr);
    EXPECT_EQ(staple->display, kPresetShown) << "a later display line changes the dimming";
    EXPECT_EQ(presets.Find("JobType"), nullptr) << "found by the keyword it became";
}

TEST_F(DriverFiles, ALineWithoutAttributeIsEnforcedAndTheDefaultSectionServesOtherDrivers) {
    OptionConfigFile presets(printer, writePresets("[Other]\r\nJobType=1\r\n[DEFAULT]\r\nJobType=4\r\n").c_str());
    const PresetEntry* job = presets.Find("$JobType");
    ASSERT_NE(job, nullptr);
    EXPECT_STREQ(job->value, "Delay");
    EXPECT_EQ(job->enforced, 1u);
    OptionConfigFile none(printer, "C:\\no such file.cfg");
    EXPECT_EQ(none.Find("$JobType"), nullptr);
}

TEST_F(DriverFiles, StorageDeviceByModelAndInstalledOptions) {
    // The M714e's model: question 450 answers 0, its storage option is CVHardDisk.
    EXPECT_FALSE(IsOptionInstalled(printer, nullptr));
    const char data[] = "CVHardDisk\0True\0\n\0";
    const DWORD bytes = sizeof data;
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeywordSize")), REG_DWORD,
                              reinterpret_cast<BYTE*>(const_cast<DWORD*>(&bytes)), 4),
              DWORD(ERROR_SUCCESS));
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeyword")), REG_BINARY,
                              reinterpret_cast<BYTE*>(const_cast<char*>(data)), bytes),
              DWORD(ERROR_SUCCESS));
    EXPECT_TRUE(IsOptionInstalled(printer, nullptr));
    // With the model's answer 400 the TZ keyword is not looked at.
    const char other[] = "TZHardDisk\0True\0\nCVHardDisk\0False\0\n\0";
    const DWORD otherBytes = sizeof other;
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeywordSize")), REG_DWORD,
                              reinterpret_cast<BYTE*>(const_cast<DWORD*>(&otherBytes)), 4),
              DWORD(ERROR_SUCCESS));
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeyword")), REG_BINARY,
                              reinterpret_cast<BYTE*>(const_cast<char*>(other)), otherBytes),
              DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(IsOptionInstalled(printer, nullptr));
}

}  // namespace

namespace {

// An enforced preset answers over the block; a default one only for the defaults.
TEST_F(DriverFiles, PresetsAnswerTheDevmodeValues) {
    OptionConfigFile presets(printer, writePresets("[Corvane_M714e_PS]\r\nJobType=1\r\n"
                                                   "$GraphicsMode.default=Expert\r\n").c_str());
    OemPrivateDevmode dm;
    ASSERT_TRUE(SetDefaultPrivateDevmode(&dm));
    DmValue value(&dm, nullptr, &presets);
    char text[32] = {};
    ASSERT_TRUE(value.Get("$JobType", kDmOption, text, sizeof text, FALSE));
    EXPECT_STREQ(text, "Secure");
    ASSERT_TRUE(value.Get("$GraphicsMode", kDmOption, text, sizeof text, FALSE));
    EXPECT_STREQ(text, "General");
    ASSERT_TRUE(value.Get("$GraphicsMode", kDmOption, text, sizeof text, TRUE));
    EXPECT_STREQ(text, "Expert");
}

}  // namespace
