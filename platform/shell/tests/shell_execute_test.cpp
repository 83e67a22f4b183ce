// ShellExecute on a machine whose programs are never started: what is recorded and answered for
// addresses, documents and programs, and a program of the suite's own folder started with its
// parameters split as on Windows and a process handle that signals when it ends.
#include <gtest/gtest.h>
#include <windows.h>
#include <winreg.h>
#include <winuser.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat_shell.h"
#include "shellapi.h"
#include "win/plat.h"

namespace {

std::u16string standIn() {
    WCHAR self[MAX_PATH]{};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::u16string folder(self);
    return folder.substr(0, folder.find_last_of(u'\\')) + u"\\shell_argv_standin.exe";
}

void makeFile(const std::u16string& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

INT_PTR answer(HINSTANCE h) { return reinterpret_cast<INT_PTR>(h); }

class ShellExecuteTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::shell::clearExecuteCalls();
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Docs", nullptr));
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Run", nullptr));
    }
    void TearDown() override { plat::shell::clearExecuteCalls(); }
};

}  // namespace

TEST_F(ShellExecuteTest, WhatIsNotStartedIsRecordedAndAnswered) {
    makeFile(u"C:\\Docs\\notes.qqq");
    makeFile(u"C:\\Docs\\notes.txt");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    makeFile(u"C:\\Windows\\notepad.exe");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u".txt", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(u"txtfile"), 16), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"txtfile\\shell\\open\\command", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);

    const struct {
        const char* name;
        const WCHAR* verb;
        const WCHAR* file;
        const WCHAR* parameters;
        const WCHAR* directory;
        INT_PTR answer;  // 33 stands for "above 32"
    } rows[] = {
        {"an address", u"open", u"http://192.0.2.10/", nullptr, nullptr, 33},
        {"an address with no verb", nullptr, u"https://192.0.2.10/help?x=1", nullptr, nullptr, 33},
        {"a missing file", u"open", u"C:\\Docs\\missing.txt", nullptr, nullptr, SE_ERR_FNF},
        {"a file in a missing folder", u"open", u"C:\\Nowhere\\missing.txt", nullptr, nullptr, SE_ERR_PNF},
        {"a missing name in the folder given", nullptr, u"missing.txt", nullptr, u"C:\\Docs", SE_ERR_FNF},
        {"a document nothing opens", u"open", u"C:\\Docs\\notes.qqq", nullptr, nullptr, SE_ERR_NOASSOC},
        {"a document with an opener", u"open", u"C:\\Docs\\notes.txt", nullptr, nullptr, 33},
        {"a document with an opener, by its folder", nullptr, u"notes.txt", nullptr, u"C:\\Docs", 33},
        {"a verb the opener lacks", u"print", u"C:\\Docs\\notes.txt", nullptr, nullptr, SE_ERR_NOASSOC},
        {"the machine's own program", u"open", u"C:\\Windows\\notepad.exe", u"C:\\Docs\\notes.txt", nullptr, 33},
        {"a folder", u"explore", u"C:\\Docs", nullptr, nullptr, 33},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        plat::shell::clearExecuteCalls();
        const INT_PTR got = answer(ShellExecuteW(nullptr, r.verb, r.file, r.parameters, r.directory, SW_SHOW));
        if (r.answer == 33) EXPECT_GT(got, 32);
        else EXPECT_EQ(got, r.answer);
        const auto calls = plat::shell::executeCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].verb, r.verb ? r.verb : u"");
        EXPECT_EQ(calls[0].file, r.file);
        EXPECT_EQ(calls[0].parameters, r.parameters ? r.parameters : u"");
        EXPECT_EQ(calls[0].directory, r.directory ? r.directory : u"");
        EXPECT_EQ(calls[0].show, SW_SHOW);
        EXPECT_FALSE(calls[0].started);
        EXPECT_EQ(calls[0].answer, got);
    }
}

TEST_F(ShellExecuteTest, AnAddressIsNeverFetched) {
    // A listener on loopback stands for the address's server: nothing may reach it.
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(s, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(s, 4), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
    EXPECT_GT(answer(ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOW)), 32);
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = url.c_str();
    EXPECT_TRUE(ShellExecuteExA(&info));
    EXPECT_EQ(info.hProcess, nullptr);  // nothing was started
    EXPECT_GT(answer(info.hInstApp), 32);
    EXPECT_LT(::accept(s, nullptr, nullptr), 0);
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
    ::close(s);
    const auto calls = plat::shell::executeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].file, plat::fromUtf8(url));
}

TEST_F(ShellExecuteTest, ASuiteProgramGetsItsArgumentsAndItsHandleSignalsWhenItEnds) {
    const std::u16string parameters = u"one \"two words\" \"say \"\"hi\"\"\" quote\\\"d back\\slash \"tail\\\\\" end";
    const std::vector<std::string> expected{"one", "two words", "say \"hi\"", "quote\"d", "back\\slash", "tail\\", "end"};
    const std::u16string program = standIn();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = u"C:\\Run";
    info.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteExW(&info));
    EXPECT_GT(answer(info.hInstApp), 32);
    ASSERT_NE(info.hProcess, nullptr);
    const std::filesystem::path run = plat::hostPath(u"C:\\Run");
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), DWORD(WAIT_TIMEOUT));  // it waits for "go"
    std::ofstream(run / "go") << "";
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), DWORD(WAIT_OBJECT_0));  // and stays signalled
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_EQ(linesOf(run / "args.txt"), expected);
    const auto calls = plat::shell::executeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].started);
    EXPECT_EQ(calls[0].parameters, parameters);
}

TEST_F(ShellExecuteTest, ABareProgramNameIsFoundBesideTheProgram) {
    // The handle is closed at once; the program still runs and ends by itself.
    const std::filesystem::path run = plat::hostPath(u"C:\\Run");
    std::ofstream(run / "go") << "";
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Run"));
    EXPECT_GT(answer(ShellExecuteA(nullptr, nullptr, "shell_argv_standin.exe", "\"a b\" c", nullptr, SW_HIDE)), 32);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = u"shell_argv_standin.exe";
    info.lpParameters = u"\"a b\" c";
    ASSERT_TRUE(ShellExecuteExW(&info));
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), DWORD(WAIT_OBJECT_0));
    CloseHandle(info.hProcess);
    EXPECT_EQ(linesOf(run / "args.txt"), (std::vector<std::string>{"a b", "c"}));
    const auto calls = plat::shell::executeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].started && calls[1].started);
}

// A program an install copied out of the suite's folder (as drivers' programs go into the
// spooler's driver folder) is started there, also by its name without ".exe"; a file of the same
// name with other bytes is the machine's own and only recorded.
TEST_F(ShellExecuteTest, AStagedCopyOfASuiteProgramIsStartedByItsNameWithOrWithoutItsEnding) {
    const std::filesystem::path run = plat::hostPath(u"C:\\Run");
    std::ofstream(run / "go") << "";
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Staged", nullptr));
    const std::filesystem::path staged = plat::hostPath(u"C:\\Staged");
    const std::filesystem::path own = plat::hostPath(standIn().substr(0, standIn().size() - 4));
    std::filesystem::copy_file(own, staged / own.filename());
    const struct {
        const char* name;
        const WCHAR* file;
    } rows[] = {
        {"with its ending", u"C:\\Staged\\shell_argv_standin.exe"},
        {"without its ending", u"C:\\Staged\\shell_argv_standin"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::filesystem::remove(run / "args.txt");
        plat::shell::clearExecuteCalls();
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = r.file;
        info.lpParameters = u"\"x y\"";
        info.lpDirectory = u"C:\\Run";
        ASSERT_TRUE(ShellExecuteExW(&info));
        ASSERT_NE(info.hProcess, nullptr);
        EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), DWORD(WAIT_OBJECT_0));
        CloseHandle(info.hProcess);
        EXPECT_EQ(linesOf(run / "args.txt"), (std::vector<std::string>{"x y"}));
        ASSERT_EQ(plat::shell::executeCalls().size(), 1u);
        EXPECT_TRUE(plat::shell::executeCalls()[0].started);
    }
    // Other bytes under the same name: recorded as taken, never run.
    std::filesystem::remove(run / "args.txt");
    std::filesystem::remove(staged / own.filename());
    { std::ofstream(staged / own.filename()) << "#!/bin/sh\necho run > args.txt\n"; }
    std::filesystem::permissions(staged / own.filename(), std::filesystem::perms::owner_all);
    plat::shell::clearExecuteCalls();
    EXPECT_GT(answer(ShellExecuteW(nullptr, nullptr, u"C:\\Staged\\shell_argv_standin", nullptr, u"C:\\Run", SW_SHOW)), 32);
    ASSERT_EQ(plat::shell::executeCalls().size(), 1u);
    EXPECT_FALSE(plat::shell::executeCalls()[0].started);
    EXPECT_FALSE(std::filesystem::exists(run / "args.txt"));
}

TEST_F(ShellExecuteTest, ExFormsTellFailuresThroughTheLastError) {
    const struct {
        const char* name;
        DWORD size;
        const WCHAR* file;
        DWORD error;
        INT_PTR answer;
    } rows[] = {
        {"a bad size", sizeof(SHELLEXECUTEINFOW) - 8, u"http://192.0.2.10/", ERROR_INVALID_PARAMETER, 0},
        {"a missing file", sizeof(SHELLEXECUTEINFOW), u"C:\\Docs\\none.txt", ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {"a missing folder", sizeof(SHELLEXECUTEINFOW), u"C:\\None\\none.txt", ERROR_PATH_NOT_FOUND, SE_ERR_PNF},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SHELLEXECUTEINFOW info{};
        info.cbSize = r.size;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = r.file;
        SetLastError(0);
        EXPECT_FALSE(ShellExecuteExW(&info));
        EXPECT_EQ(GetLastError(), r.error);
        EXPECT_EQ(answer(info.hInstApp), r.answer);
        EXPECT_EQ(info.hProcess, nullptr);
    }
}
