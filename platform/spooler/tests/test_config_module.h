// What the spooler's tests' configuration module saw: the last document header, how often it
// answered without a sheet and gave its default, and the sheet reasons in order; what it does
// when a printer of it is set up.
#pragma once

#include <windows.h>
#include <winddiui.h>

#include <vector>

struct TestConfigRecord {
    DOCUMENTPROPERTYHEADER header{};
    int calls = 0;
    int defaults = 0;
    std::vector<WORD> reasons;
    // Called in the driver's initialise event of a printer being added, with its name.
    void (*onInitialize)(LPCWSTR printer) = nullptr;
};

// The module's record, emptied first when reset is TRUE.
extern "C" typedef TestConfigRecord* (*TestConfigRecordFn)(BOOL reset);
