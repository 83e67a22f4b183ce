// regsvr32 staged at C:\Windows\System32 and run as installers run it (CreateProcessW of its
// machine path) and as a person runs it from a shell: the calculator module registered and
// unregistered through its registry script, and the exit statuses and boxes of what fails.
#include <gtest/gtest.h>

#include <windows.h>
#include <winreg.h>

#include <filesystem>
#include <string>

#include "test_command.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;
using m714e::test::Outcome;

constexpr const char16_t* kClass = u"CLSID\\{A201536A-716C-40B1-AC51-9D6E4795E024}";

// The program staged for the case, and its file on the host.
std::string stage() {
    const Outcome staged = m714e::test::runCommand(std::string(M714E_INSTALL_EXE) + " regsvr32");
    EXPECT_EQ(staged.status, 0) << staged.err;
    std::string path = staged.out;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    EXPECT_EQ(path, "C:\\Windows\\System32\\regsvr32");
    return plat::hostPath(plat::fromUtf8(path)).string();
}

// A module of the tests by its machine path.
std::string module(const char* file) {
    return plat::toUtf8(plat::windowsPath(fs::absolute(fs::path(M714E_BIN_DIR) / file)));
}

Outcome run(const std::string& program, const std::string& arguments) {
    return m714e::test::runCommand("'" + program + "' " + arguments);
}

// CreateProcessW of the machine path, as an installer starts it; its exit code.
DWORD startAsWindows(const std::u16string& arguments) {
    std::u16string line = u"C:\\Windows\\System32\\regsvr32.exe " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0xFFFF;
    WaitForSingleObject(pi.hProcess, 30000);
    DWORD code = 0xFFFF;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

std::u16string text(const char16_t* key, const char16_t* name) {
    WCHAR value[MAX_PATH] = {};
    DWORD bytes = sizeof value;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key, name, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS)
        return u"<none>";
    return value;
}

bool exists(HKEY root, const char16_t* key) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

TEST(Regsvr32, RegistersTwiceAlikeAndUnregistersKeepingTheRoots) {
    stage();
    const std::string calc = module("com_test_calc.so");
    ASSERT_EQ(startAsWindows(u"/s \"" + plat::fromUtf8(calc) + u"\""), 0u);
    EXPECT_EQ(text((std::u16string(kClass) + u"\\InprocServer32").c_str(), nullptr), plat::fromUtf8(calc));
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, u"TypeLib\\{BF6B509B-A932-492F-A372-8ADAFE87B873}\\1.2"));
    // A stray key below the forced class is gone after the second run, and the rest stands alike.
    HKEY stray = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (std::u16string(kClass) + u"\\Stray").c_str(), 0, nullptr, 0,
                              KEY_WRITE, nullptr, &stray, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(stray);
    ASSERT_EQ(startAsWindows(u"/s \"" + plat::fromUtf8(calc) + u"\""), 0u);
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, (std::u16string(kClass) + u"\\Stray").c_str()));
    EXPECT_EQ(text(u"AppID\\{9A2B6C11-3D4E-4F50-8A61-7B8C9DAEBFC0}", u"DllSurrogate"), u"");
    ASSERT_EQ(startAsWindows(u"/u /s \"" + plat::fromUtf8(calc) + u"\""), 0u);
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, kClass));
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, u"TypeLib\\{BF6B509B-A932-492F-A372-8ADAFE87B873}"));
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, u"CLSID"));
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, u"AppID"));
}

TEST(Regsvr32, ShowsItsResultUnlessSilentAndExitsByWhatFailed) {
    const std::string program = stage();
    const std::string calc = module("com_test_calc.so");
    // Without /s the box is shown; nobody reads it here, so its text is written out.
    Outcome r = run(program, "'" + calc + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("message box \"RegSvr32\": DllRegisterServer in " + calc + " succeeded."), std::string::npos)
        << r.err;
    r = run(program, "/i:fast '" + calc + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("DllRegisterServer and DllInstall in"), std::string::npos) << r.err;
    WCHAR installed[64] = {};
    DWORD bytes = sizeof installed;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\Corvane\\ComTestCalc", u"Installed", RRF_RT_REG_SZ, nullptr,
                           installed, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(installed), u"install:fast");
    r = run(program, "/u /n /i:gone '" + calc + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    bytes = sizeof installed;
    RegGetValueW(HKEY_CURRENT_USER, u"Software\\Corvane\\ComTestCalc", u"Installed", RRF_RT_REG_SZ, nullptr, installed,
                 &bytes);
    EXPECT_EQ(std::u16string(installed), u"uninstall:gone");
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, kClass));  // /n: the registration itself was left alone

    struct Case {
        std::string arguments;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {"/s '" + module("com_test_server.so") + "'", 4, "the entry point DllRegisterServer was not found"},
        {"/s '" + module("no_such_module.so") + "'", 3, "failed to load"},
        {"/s '" + module("com_test_broken.so") + "'", 5, "DllRegisterServer failed with error code 0x80020009"},
        {"'" + module("com_test_broken.so") + "'", 5, "message box \"RegSvr32\": The module"},
        {"/s", 1, "usage: regsvr32"},
        {"/s /x '" + calc + "'", 1, "usage: regsvr32"},
        {"/s /n '" + calc + "'", 1, "usage: regsvr32"},
        {"/s a b", 1, "usage: regsvr32"},
    };
    for (const Case& c : cases) {
        r = run(program, c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.arguments << "\n" << r.err;
    }
    // The broken script left nothing of itself.
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, u"CLSID\\{9D397169-51B0-45BE-B536-E28979D7FE62}"));
    r = run(program, "--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("exit status"), std::string::npos);
}

}  // namespace
