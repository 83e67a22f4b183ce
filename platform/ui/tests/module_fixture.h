// For the menu and image tests: the resource-only module (resource_module.rc) loaded for one
// case, the thread's UI language set back to the user's afterwards.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

class ResourceModuleCase : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryW(u"uires_fixture.dll");
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        SetThreadUILanguage(0);
        FreeLibrary(module_);
    }
    HMODULE module_ = nullptr;
};
