// Test helper: devconfig loaded as its callers load it, each case with its own reference, its
// exports bound by ordinal, the private heap it makes checked empty at the end, and a scripted
// devoptions module whose answers the case sets; the progress dialogs a case sees.
#pragma once

#include "devconfig.h"

#include <winuser.h>
#include <prsht.h>

#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "scripted_devoptions.h"
#include "win/plat.h"
#include "win/plat_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace m714e::test {

inline std::string binFile(const char* name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// Waits (bounded) for a condition that another thread of the process makes true: a closed
// device goes on a thread of its own, which on a loaded machine may take seconds.
template <class F> bool eventually(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Each case loads devconfig as a caller does and frees it at the end; it binds by ordinal.
class Devconfig : public ::testing::Test {
protected:
    void SetUp() override {
        const auto before = plat::liveCreatedHeaps();
        module = LoadLibraryA("devconfig.dll");
        ASSERT_NE(module, nullptr);
        for (HANDLE h : plat::liveCreatedHeaps())
            if (std::find(before.begin(), before.end(), h) == before.end()) heap = h;
        open = reinterpret_cast<decltype(open)>(GetProcAddress(module, MAKEINTRESOURCEA(1)));
        close = reinterpret_cast<decltype(close)>(GetProcAddress(module, MAKEINTRESOURCEA(2)));
        select = reinterpret_cast<decltype(select)>(GetProcAddress(module, MAKEINTRESOURCEA(3)));
        set = reinterpret_cast<decltype(set)>(GetProcAddress(module, MAKEINTRESOURCEA(4)));
        getBoolean = reinterpret_cast<decltype(getBoolean)>(GetProcAddress(module, MAKEINTRESOURCEA(5)));
        getInteger = reinterpret_cast<decltype(getInteger)>(GetProcAddress(module, MAKEINTRESOURCEA(6)));
        getUInteger = reinterpret_cast<decltype(getUInteger)>(GetProcAddress(module, MAKEINTRESOURCEA(7)));
        getString = reinterpret_cast<decltype(getString)>(GetProcAddress(module, MAKEINTRESOURCEA(8)));
        ASSERT_TRUE(open && close && select && set && getBoolean && getInteger && getUInteger && getString);
    }
    void TearDown() override {
        if (device) {
            EXPECT_EQ(close(device), 0);
        }
        device = nullptr;
        // The closing thread drops the device's reference once the device is gone.
        EXPECT_TRUE(eventually([&] { return plat::heapBlockCount(heap) == 0; })) << "objects left in the heap";
        if (module) FreeLibrary(module);
        if (scripted) {
            *script = ScriptedDevoptions{};
            FreeLibrary(scripted);
        }
        EXPECT_TRUE(eventually([] { return GetModuleHandleA("devconfig.dll") == nullptr; }));
    }
    void openScripted() {
        device = open("portresolver.dll", "scripted_devoptions.dll");
        ASSERT_NE(device, nullptr);
        // devoptions loads on first use: the case's own reference keeps the script's module.
        scripted = LoadLibraryA("scripted_devoptions.dll");
        ASSERT_NE(scripted, nullptr);
        script = reinterpret_cast<ScriptedDevoptionsFn>(GetProcAddress(scripted, kScriptedDevoptionsScript))();
        *script = ScriptedDevoptions{};
    }

    // Every value reader answers 7 (no printer selected) and leaves its output as it was.
    void expectNoValues() {
        SHORT b = 9;
        LONG i = 9;
        DWORD u = 9;
        char text[256] = "untouched";
        EXPECT_EQ(getBoolean(device, "DuplexModule", 0, &b), 7);
        EXPECT_EQ(getInteger(device, "NumberOfInputTray", 0, &i), 7);
        EXPECT_EQ(getUInteger(device, "MemorySizeInMByte", 0, &u), 7);
        for (const char* name : {"_TZZADC_NetworkAddress", "_TZZADC_HostName", "_TZZADC_CommunityName", "SysName"})
            EXPECT_EQ(getString(device, name, 0, text), 7) << name;
        EXPECT_EQ(b, 9);
        EXPECT_EQ(i, 9);
        EXPECT_EQ(u, 9u);
        EXPECT_STREQ(text, "untouched");
    }

    HMODULE module = nullptr;
    HANDLE heap = nullptr;
    TZZADC_HANDLE device = nullptr;
    HMODULE scripted = nullptr;
    ScriptedDevoptions* script = nullptr;
    decltype(&TZZADC_OpenDevice) open = nullptr;
    decltype(&TZZADC_CloseDevice) close = nullptr;
    decltype(&TZZADC_SelectDevice) select = nullptr;
    decltype(&TZZADC_SetAttribute) set = nullptr;
    decltype(&TZZADC_GetValueBoolean) getBoolean = nullptr;
    decltype(&TZZADC_GetValueInteger) getInteger = nullptr;
    decltype(&TZZADC_GetValueUInteger) getUInteger = nullptr;
    decltype(&TZZADC_GetValueString) getString = nullptr;
};

// A device of the scripted devoptions for every case, whose held answers are let go however the
// case ends.
class ScriptedDevconfig : public Devconfig {
protected:
    void SetUp() override {
        Devconfig::SetUp();
        openScripted();
    }
    void TearDown() override {
        if (script) script->holdInitDevice = 0;
        Devconfig::TearDown();
    }
};

// The progress dialogs a case sees: each one's caption, and a step that lets it run until its
// worker reports (bounded real time: the worker is a real thread). The search wizard, when the
// step finds it instead, is counted and cancelled.
struct Progress {
    std::vector<std::u16string> captions;
    int wizards = 0;
    plat::ui::ModalStep untilDone() {
        return [this](HWND dlg) {
            if (HWND cancel = plat::ui::testing::sheetButton(dlg, PSBTN_CANCEL)) {
                ++wizards;
                EXPECT_TRUE(plat::ui::testing::click(cancel));
                return;
            }
            captions.push_back(plat::ui::testing::textOf(dlg));
            EXPECT_TRUE(eventually([&] {
                (void)plat::ui::testing::pump(dlg);
                return !IsWindowVisible(dlg);
            }));
        };
    }
};

// The case's manual clock, the real one again however the case ends.
struct ManualTime {
    explicit ManualTime(std::shared_ptr<plat::Clock> clock) { plat::setClock(std::move(clock)); }
    ~ManualTime() { plat::setClock(nullptr); }
};

}  // namespace m714e::test
