// Writing a setting at its own value kind, for tests that prepare device modes and printer data.
#pragma once

#include <gtest/gtest.h>

#include "drvdma.h"
#include "drvservices.h"

namespace settings_fixture {

inline void setOwnKind(DrvDevmode* dm, PrinterDataBlock* pd, WORD id, UINT64 value) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    ASSERT_EQ(DrvDmaGetValue(id, dm, pd, &kind, &size, &old), 0) << id;
    ASSERT_EQ(DrvDmaSetTypedV(dm, pd, id, kind, value), 0) << id;
}

}  // namespace settings_fixture
