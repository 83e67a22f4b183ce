// imgenhance loaded by name and its seven exports bound, with helpers that run the calling
// order on one image and read the handle's record.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "clarix_handle.h"
#include "imgenhance.h"
#include "test_modules.h"

namespace enhance_test {

class Enhance : public m714e::test::BoundModule {
protected:
    void SetUp() override { bindAll(u"imgenhance.dll"); }
    void TearDown() override {
        for (ClarixHandle* h : handles) deleteHandle(h);
        BoundModule::TearDown();
    }
    void bindAll(LPCWSTR name) {
        ASSERT_NO_FATAL_FAILURE(load(name));
        ASSERT_NO_FATAL_FAILURE(bind(createHandle, "cil_Create_Handle"));
        ASSERT_NO_FATAL_FAILURE(bind(deleteHandle, "cil_Delete_Handle"));
        ASSERT_NO_FATAL_FAILURE(bind(init, "cil_Create_Clarix_YC_Param_Init"));
        ASSERT_NO_FATAL_FAILURE(bind(param, "cil_Create_Clarix_YC_Param"));
        ASSERT_NO_FATAL_FAILURE(bind(finish, "cil_Create_Clarix_YC_Param_Finish"));
        ASSERT_NO_FATAL_FAILURE(bind(correct, "cil_Clarix_YC_Correct"));
        ASSERT_NO_FATAL_FAILURE(bind(setMode, "cil_SetClarixMode"));
    }
    // A fresh, initialised handle in the given mode, deleted at the end of the test.
    ClarixHandle* fresh(int mode = 0) {
        ClarixHandle* h = createHandle();
        EXPECT_NE(h, nullptr);
        if (!h) return nullptr;
        handles.push_back(h);
        EXPECT_EQ(init(h), 0);
        EXPECT_EQ(setMode(h, mode), 0);
        return h;
    }
    // Forgets a handle the test deleted itself.
    void forget(ClarixHandle* h) { std::erase(handles, h); }

    PFN_cil_Create_Handle createHandle = nullptr;
    PFN_cil_Delete_Handle deleteHandle = nullptr;
    PFN_cil_Create_Clarix_YC_Param_Init init = nullptr;
    PFN_cil_Create_Clarix_YC_Param param = nullptr;
    PFN_cil_Create_Clarix_YC_Param_Finish finish = nullptr;
    PFN_cil_Clarix_YC_Correct correct = nullptr;
    PFN_cil_SetClarixMode setMode = nullptr;
    std::vector<ClarixHandle*> handles;
};

inline bool is_identity(const BYTE* table) {
    for (int i = 0; i < 256; ++i)
        if (table[i] != i) return false;
    return true;
}

}  // namespace enhance_test
