// A small printer graphics driver that records what the engine hands it, for the engine's tests:
// its table, the hooks its surface asks for, and each drawing call passed to a test's handler.
#pragma once

#include <windows.h>
#include <winddi.h>

#include <functional>
#include <string>
#include <vector>

namespace recording {

struct Recorder {
    std::vector<std::string> calls;  // entry names in call order
    std::vector<BYTE> devmode;       // the device mode DrvEnablePDEV was given
    HANDLE printer = nullptr;
    HDEV hdev = nullptr;
    DWORD jobId = 0;
    int realizeCalls = 0;
    FLONG hooks = 0x24EB;
    SIZEL surfaceSize{1200, 1600};
    std::function<void(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, BRUSHOBJ*, BRUSHOBJ*)> onText;
    std::function<void(const char*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, LINEATTRS*, FLONG)> onPath;
    std::function<BOOL(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, BRUSHOBJ*, ROP4)> onBitBlt;
    std::function<void(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*)> onCopyBits;
    std::function<void(const char*, SURFOBJ*, XLATEOBJ*, RECTL*, RECTL*, DWORD)> onStretch;
    std::function<void(BRUSHOBJ*, SURFOBJ*, XLATEOBJ*, ULONG)> onRealize;
    std::vector<MIX> pathMixes;      // the mix of each path call, in call order
    std::vector<ULONG> stretchModes; // the stretching mode of each stretch call
    // As a printer's configuration module: each document event goes to `calls` as
    // "DocumentEvent <n>", with " (no DC)" when it came without one. CREATEDCPRE gives a copy of
    // `givenDevmode` when it is not empty (CREATEDCPOST notes "DevmodeFreed" when it gets it
    // back); the event `failEvent` answers -1.
    std::vector<BYTE> givenDevmode;
    int failEvent = 0;
    // With `filterEvents` the module answers QUERYFILTER with `filter` (noting the call);
    // without, it leaves the question unanswered and is not noted.
    bool filterEvents = false;
    std::vector<DWORD> filter;
};

}  // namespace recording

// The module's one recorder, cleared for each test case; tests bind it by name from the module
// the engine loads, so that both see the same one.
extern "C" typedef recording::Recorder* (*RecordingDriverRecorderFn)(BOOL reset);
