// The program's side of the elevated server: one bind for the calls that follow, a refused
// consent reported as the calls' failure and asked again at the next call, a surrogate that
// went away bound anew.
#include <gtest/gtest.h>

#include <windows.h>
#include <lm.h>
#include <objbase.h>
#include <winreg.h>
#include <winuser.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cbk_elevated_client.h"
#include "plat_ui.h"
#include "test_command.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

void install() {
    for (const char* program : {"regsvr32", "dllhost"}) {
        const auto staged = m714e::test::runCommand(std::string(M714E_INSTALL_EXE) + " " + program);
        ASSERT_EQ(staged.status, 0) << staged.err;
    }
    std::u16string line = u"C:\\Windows\\System32\\regsvr32.exe /s \"" +
                          plat::windowsPath(fs::absolute(fs::path(M714E_BIN_DIR) / "contactbookutil.so")) + u"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    WaitForSingleObject(pi.hProcess, 30000);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(code, 0u);
    // This program stands for the address book program the server answers.
    WCHAR self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Corvane\\Contact Ledger\\pelmor", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"CBKNAME", 0, REG_SZ, reinterpret_cast<const BYTE*>(self), (n + 1) * 2);
    RegCloseKey(key);
    HKEY machine = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Corvane\\Contact Ledger", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &machine, nullptr),
              ERROR_SUCCESS);
    const std::u16string root = u"D:\\Scans";
    RegSetValueExW(machine, u"ScanFolderRoot", 0, REG_SZ, reinterpret_cast<const BYTE*>(root.c_str()),
                   DWORD((root.size() + 1) * 2));
    RegCloseKey(machine);
    fs::create_directories(plat::hostRoot() / "drive_d" / "Scans" / "Office");
}

struct Com {
    Com() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~Com() { CoUninitialize(); }
};

const char16_t* kComment = u"Account for the scanner to save the scanned images to PC";

TEST(ElevatedClient, TwoCallsBindOnce) {
    install();
    Com com;
    setenv("M714E_ADMIN", "filtered", 1);
    plat::ui::ScriptedMessageBoxes boxes({IDYES});
    IEasySetting* setting = nullptr;
    EXPECT_TRUE(CreateUserElevated(&setting, nullptr, u"Cor_client1", u"k3Q9pLmZ2xV7aB", kComment));
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(SetKyoyuElevated(&setting, nullptr, u"D:\\Scans\\Office", u"SCAN_CL$", u"Cor_client1", u"k3Q9pLmZ2xV7aB",
                               u"Sharing"),
              0);
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u);
    WCHAR computer[16];
    DWORD size = 16;
    GetComputerNameW(computer, &size);
    EXPECT_EQ(ClearKyoyuElevated(&setting, nullptr, computer, u"SCAN_CL$", u"Cor_client1"), 0);
    EXPECT_TRUE(DeleteUserElevated(&setting, nullptr, u"Cor_client1"));
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u) << "one consent for the document's calls";
    setting->Release();
    unsetenv("M714E_ADMIN");
    LPBYTE buffer = nullptr;
    EXPECT_EQ(NetUserGetInfo(nullptr, u"Cor_client1", 0, &buffer), DWORD(NERR_UserNotFound));
}

TEST(ElevatedClient, ARefusedConsentFailsTheCallAndTheNextCallAsksAgain) {
    install();
    Com com;
    setenv("M714E_ADMIN", "filtered", 1);
    plat::ui::ScriptedMessageBoxes boxes({IDNO, IDNO, IDYES});
    IEasySetting* setting = nullptr;
    EXPECT_EQ(SetKyoyuElevated(&setting, nullptr, u"D:\\Scans\\Office", u"SCAN_R$", u"User", u"", u""), 1);
    EXPECT_EQ(setting, nullptr);
    EXPECT_FALSE(CreateUserElevated(&setting, nullptr, u"Cor_refused", u"pw", kComment));
    EXPECT_EQ(setting, nullptr);
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 2u);
    EXPECT_TRUE(CreateUserElevated(&setting, nullptr, u"Cor_granted", u"pw", kComment));
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 3u);
    ASSERT_NE(setting, nullptr);
    setting->Release();
    unsetenv("M714E_ADMIN");
}

}  // namespace
