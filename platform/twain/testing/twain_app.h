// Test helper: an application of the protocol as a program would be one: TWAIN_32 loaded by
// name, a hidden window of its own, DSM_Entry for every triplet, and the message loop that
// passes each message through MSG_PROCESSEVENT. Everything it opened is closed when it goes.
#pragma once

#include <twain.h>
#include <windows.h>
#include <winuser.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "win/plat.h"

namespace m714e::test {

inline LRESULT CALLBACK twainAppWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

class TwainApp {
public:
    explicit TwainApp(const char* productName = "M714e Test Application") {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = twainAppWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = u"M714eTwainTestApplication";
        RegisterClassExW(&wc);  // a second application of the case finds it registered
        window = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                 nullptr);
        manager = LoadLibraryA("TWAIN_32.DLL");
        if (manager) entry = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(manager, "DSM_Entry"));
        identity.Version.MajorNum = 1;
        identity.ProtocolMajor = 1;
        identity.ProtocolMinor = 8;
        identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
        std::strncpy(identity.ProductName, productName, sizeof identity.ProductName - 1);
    }
    ~TwainApp() {
        if (entry) {
            if (sourceOpen) {
                TW_USERINTERFACE ui{};
                ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
                dsm(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
            }
            if (managerOpen) dsm(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window);
        }
        if (manager) FreeLibrary(manager);
        if (window) DestroyWindow(window);
    }
    TwainApp(const TwainApp&) = delete;
    TwainApp& operator=(const TwainApp&) = delete;

    bool loaded() const { return entry != nullptr; }
    // A triplet for the source manager itself.
    TW_UINT16 dsm(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return entry(&identity, nullptr, dg, dat, msg, data);
    }
    // A triplet for the open source.
    TW_UINT16 ds(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return entry(&identity, &source, dg, dat, msg, data);
    }
    TW_UINT16 openManager() {
        const TW_UINT16 rc = dsm(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window);
        managerOpen = managerOpen || rc == TWRC_SUCCESS;
        return rc;
    }
    TW_UINT16 openSource(const char* productName) {
        source = TW_IDENTITY{};
        std::strncpy(source.ProductName, productName, sizeof source.ProductName - 1);
        const TW_UINT16 rc = dsm(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
        sourceOpen = sourceOpen || rc == TWRC_SUCCESS;
        return rc;
    }
    TW_UINT16 closeSource() {
        const TW_UINT16 rc = dsm(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
        if (rc == TWRC_SUCCESS) sourceOpen = false;
        return rc;
    }
    // The condition code of the source manager (or of the source).
    TW_UINT16 condition(bool ofSource = false) {
        TW_STATUS status{0xFFFF, 0xFFFF};
        const TW_UINT16 rc = ofSource ? ds(DG_CONTROL, DAT_STATUS, MSG_GET, &status)
                                      : dsm(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return rc == TWRC_SUCCESS ? status.ConditionCode : TW_UINT16(0xFFFF);
    }
    // Runs the message loop until the queue is empty, every message offered to the source;
    // returns the notifications that MSG_PROCESSEVENT reported.
    std::vector<TW_UINT16> pumpEvents() {
        std::vector<TW_UINT16> got;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TW_EVENT event{&msg, MSG_NULL};
            if (ds(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) {
                if (event.TWMessage != MSG_NULL) got.push_back(event.TWMessage);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return got;
    }

    HWND window = nullptr;
    HMODULE manager = nullptr;
    DSMENTRYPROC entry = nullptr;
    TW_IDENTITY identity{};
    TW_IDENTITY source{};
    bool managerOpen = false;
    bool sourceOpen = false;
};

// The folder of the machine's sources, and a source module placed there as an installer would
// (copied: a source finds its companions beside its own file).
inline std::filesystem::path twainFolder() { return plat::hostPath(u"C:\\Windows") / "twain_32"; }
inline std::filesystem::path testBinDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }
// The copy is made beside and renamed over the old file, so that a process still holding the old
// one loaded keeps its pages.
inline void installModuleCopy(const std::string& built, const std::filesystem::path& to) {
    std::error_code ec;
    plat::createOwnerDirectories(to.parent_path(), ec);
    const std::filesystem::path part = to.string() + ".part";
    std::filesystem::copy_file(testBinDir() / built, part, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) std::filesystem::rename(part, to, ec);
    ASSERT_FALSE(ec) << ec.message() << " " << to;
}
// The test-only source, "M714e Test Source": it sends MSG_XFERREADY from MSG_ENABLEDS through a
// TWAIN_32 it loads itself.
inline void installTestSource() {
    installModuleCopy("twain_test_source.so", twainFolder() / "M714e Test" / "testsource.ds");
}
constexpr const char* kTestSourceName = "M714e Test Source";

}  // namespace m714e::test
