// Writing a setting at its own value kind, for tests that prepare device modes and printer data;
// and a fixture of a device mode and a printer data block with the program's own module attached.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "drvdma.h"
#include "drvservices.h"
#include "module_attach.h"

namespace settings_fixture {

inline void setOwnKind(DrvDevmode* dm, PrinterDataBlock* pd, WORD id, UINT64 value) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    ASSERT_EQ(DrvDmaGetValue(id, dm, pd, &kind, &size, &old), 0) << id;
    ASSERT_EQ(DrvDmaSetTypedV(dm, pd, id, kind, value), 0) << id;
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        Module_Attach(GetModuleHandleW(nullptr));
        ASSERT_TRUE(DmaLib_IsLoaded());
    }
    void TearDown() override { Module_Detach(); }
    // Sets a setting at its own kind through the typed setter.
    void set(WORD id, UINT64 value) { setOwnKind(dm.get(), pd.get(), id, value); }
    std::unique_ptr<DrvDevmode> dm = std::make_unique<DrvDevmode>();
    std::unique_ptr<PrinterDataBlock> pd = std::make_unique<PrinterDataBlock>();
};

}  // namespace settings_fixture
