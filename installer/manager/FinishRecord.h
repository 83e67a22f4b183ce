// What the finish screen receives from the install engines: a row for every queue installed or
// connected, and the result of the pass (Succeeded starts at 1; a failure text sets it to 0).
#pragma once

#include <windows.h>

#include <vector>

#include "wtext.h"

struct FinishEntry {
    WString Queue, Share, Pdl;
    int MakeDefault = 0;
    int Connected = 0;
};

class CFinish {
public:
    // Code 0 records a failure with its text; the engines never set Succeeded back to 1.
    void SetResult(int code, const WCHAR* text);
    void AddPrinterEntry(const WCHAR* queue, const WCHAR* share, const WCHAR* pdl, int makeDefault, int connected);

    int Succeeded = 1;
    WString ResultText;
    std::vector<FinishEntry> Entries;
};
