// modeaccess's interface as a program that binds it by name meets it: the two function-ID
// calls and the 21 public settings calls, exported by both builds and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "test_exports.h"

namespace {

const char* const kExports[] = {
    "dma_GetValue",
    "dma_SetValue",
    "DMA_GetValue",
    "DMA_GetStringData",
    "DMA_GetLogFontData",
    "DMA_SetValue",
    "DMA_SetStringData",
    "DMA_SetLogFontData",
    "DMA_GetUserSettingInfo",
    "DMA_SetUserSettingInfo",
    "DMA_ReplaceDocProp",
    "DMA_ExtractDocProp",
    "DMA_ExtractOneTime",
    "DMA_QueryStructSize",
    "DMA_GetNameFromInfo",
    "DMA_AccessibleData",
    "DMA_ApplyData",
    "DMA_DeleteData",
    "DMA_SetFaxAddressNum",
    "DMA_GetFaxAddressNum",
    "DMA_EnumDMAID_ByTargetInfo",
    "DMA_GetStringData_StrLength",
    "DMA_SetStringData_StrLength",
};

TEST(ModeaccessModule, ExportsExactlyItsInterface) {
    const std::set<std::string> expected(std::begin(kExports), std::end(kExports));
    ASSERT_EQ(expected.size(), 23u);
    const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (const char* file : {"modeaccess.so", "modeaccess32.so"})
        EXPECT_EQ(m714e::test::definedExports((bin / file).string()), expected) << file;
}

}  // namespace
