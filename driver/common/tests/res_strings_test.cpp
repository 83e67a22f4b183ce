// User-defined paper names from a resource module whose text is as long as it may be: the name
// stays within its 32 units and keeps its number.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "module_paths.h"
#include "res_strings.h"

namespace {

// The test module names itself as its resource module, so it plays the driver module too.
class LongPaperText : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryW(u"drv_test_papername.dll");
        ASSERT_NE(module_, nullptr) << GetLastError();
        Module_InitPaths(module_, nullptr);
        ASSERT_NE(ResModule_Get(), nullptr);
    }
    void TearDown() override {
        Module_ReleaseAll();
        SetThreadUILanguage(0);
        if (module_) FreeLibrary(module_);
    }
    HMODULE module_ = nullptr;
};

constexpr WCHAR kCanary = 0xCCCC;

TEST_F(LongPaperText, NamesStayWithinTheirUnitsAndKeepTheirNumbers) {
    const struct {
        LANGID language;
        WORD index;
        const char16_t* name;
    } cases[] = {
        {0x0409, 0, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd1"},
        {0x0409, 9, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabc10"},
        {0x0409, 19, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabc20"},
        {0x0407, 0, u"ABCDEFGHIJKLMNOPQRSTUVWXYZab9d1"},
        // The cut would leave "...ab9" and the name would read as slot 910's.
        {0x0407, 9, u"ABCDEFGHIJKLMNOPQRSTUVWXYZab10"},
    };
    for (const auto& c : cases) {
        SetThreadUILanguage(c.language);
        WCHAR name[40];
        for (WCHAR& u : name) u = kCanary;
        ASSERT_EQ(ResString_CustomPaperName(c.index, name), 1);
        EXPECT_EQ(std::u16string(name), c.name) << c.language << " " << c.index;
        for (size_t i = kCustomPaperNameUnits; i < 40; ++i)
            EXPECT_EQ(name[i], kCanary) << "unit " << i << " written for slot " << c.index;
    }

    // Every slot keeps a name of its own.
    for (LANGID language : {LANGID(0x0409), LANGID(0x0407)}) {
        SetThreadUILanguage(language);
        std::set<std::u16string> names;
        for (WORD slot = 0; slot < 20; ++slot) {
            WCHAR name[kCustomPaperNameUnits];
            ASSERT_EQ(ResString_CustomPaperName(slot, name), 1);
            names.insert(name);
        }
        EXPECT_EQ(names.size(), 20u) << language;
    }
    EXPECT_EQ(ResString_CustomPaperName(0, nullptr), 0);
}

}  // namespace
