// The shell's module as a program reaches it: the link object and the Internet shortcut through
// CoCreateInstance, their files read by outside readers (lnkinfo, Python's configparser); the
// restart dialog by its ordinal from the system folder's shell32.dll; programs' kinds.
#include <gtest/gtest.h>

#include <objbase.h>
#include <windows.h>
#include <winuser.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "intshcut.h"
#include "plat_shell.h"
#include "shellapi.h"
#include "shobjidl.h"
#include "test_command.h"
#include "test_python.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

struct Apartment {
    Apartment() { EXPECT_EQ(CoInitialize(nullptr), S_OK); }
    ~Apartment() { CoUninitialize(); }
};

void writeFile(const char16_t* path, const std::string& bytes) {
    const fs::path host = plat::hostPath(path);
    fs::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
}

// lnkinfo's line for a field, its value after the colon.
std::string field(const std::string& report, const std::string& name) {
    const size_t at = report.find("\t" + name);
    if (at == std::string::npos) return "<none>";
    const size_t colon = report.find(": ", at);
    const size_t end = report.find('\n', colon);
    return report.substr(colon + 2, end - colon - 2);
}

}  // namespace

TEST(ShellLink, SavesAShortcutThatLnkinfoReads) {
    const Apartment apartment;
    writeFile(u"C:\\Program Files\\Corvane\\prog.exe", "program");
    IShellLinkW* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link)),
              S_OK);
    EXPECT_EQ(link->SetPath(u"C:\\Program Files\\Corvane\\prog.exe"), S_OK);
    EXPECT_EQ(link->SetArguments(u"/setup \"two words\""), S_OK);
    EXPECT_EQ(link->SetWorkingDirectory(u"C:\\Program Files\\Corvane"), S_OK);
    EXPECT_EQ(link->SetDescription(u"Corvane M714e Übersicht"), S_OK);
    EXPECT_EQ(link->SetIconLocation(u"C:\\Program Files\\Corvane\\prog.exe", 2), S_OK);
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    EXPECT_EQ(file->Save(nullptr, FALSE), E_INVALIDARG) << "no file to save to yet";
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Links", nullptr));
    EXPECT_EQ(file->Save(u"C:\\Links\\prog.lnk", TRUE), S_OK);
    EXPECT_EQ(file->Save(u"C:\\No folder\\prog.lnk", FALSE), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    LPOLESTR current = nullptr;
    EXPECT_EQ(file->GetCurFile(&current), S_OK);
    EXPECT_EQ(std::u16string(current), u"C:\\Links\\prog.lnk");
    CoTaskMemFree(current);
    file->Release();
    link->Release();

    const m714e::test::Outcome read =
        m714e::test::runCommand("lnkinfo '" + plat::hostPath(u"C:\\Links\\prog.lnk").string() + "'");
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(field(read.out, "Local path"), "C:\\Program Files\\Corvane\\prog.exe") << read.out;
    EXPECT_EQ(field(read.out, "Description"), "Corvane M714e Übersicht");
    EXPECT_EQ(field(read.out, "Working directory"), "C:\\Program Files\\Corvane");
    EXPECT_EQ(field(read.out, "Command line arguments"), "/setup \"two words\"");
    EXPECT_EQ(field(read.out, "Icon location"), "C:\\Program Files\\Corvane\\prog.exe");
    EXPECT_EQ(field(read.out, "File size"), "7 bytes");
    EXPECT_EQ(field(read.out, "Drive type"), "Fixed (3)");
}

TEST(InternetShortcut, SavesTheIniFormConfigparserReads) {
    const Apartment apartment;
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Links", nullptr));
    const struct {
        const char16_t* url;
        DWORD flags;
        HRESULT set;
        const char* saved;
    } cases[] = {
        {u"http://192.168.5.7/index.html", 0, S_OK, "http://192.168.5.7/index.html"},
        {u"192.168.5.7", IURL_SETURL_FL_USE_DEFAULT_PROTOCOL, S_OK, "http://192.168.5.7"},
        {u"www.corvane.example/m714e", IURL_SETURL_FL_GUESS_PROTOCOL, S_OK, "http://www.corvane.example/m714e"},
        {u"http://corvane.example/Übersicht", 0, S_OK, "http://corvane.example/%C3%9Cbersicht"},
        {u"192.168.5.7", 0, URL_E_INVALID_SYNTAX, nullptr},
    };
    for (const auto& c : cases) {
        IUniformResourceLocatorW* url = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_InternetShortcut, nullptr, CLSCTX_INPROC_SERVER, IID_IUniformResourceLocatorW,
                                   reinterpret_cast<void**>(&url)),
                  S_OK);
        EXPECT_EQ(url->SetURL(c.url, c.flags), c.set);
        IPersistFile* file = nullptr;
        ASSERT_EQ(url->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
        const HRESULT saved = file->Save(u"C:\\Links\\device.url", TRUE);
        file->Release();
        url->Release();
        if (!c.saved) {
            EXPECT_EQ(saved, E_INVALIDARG) << "no address";
            continue;
        }
        ASSERT_EQ(saved, S_OK);
        const m714e::test::Captured read = m714e::test::capture(
            "/usr/bin/python3 platform/shell/tests/read_url_file.py " + plat::hostPath(u"C:\\Links\\device.url").string());
        EXPECT_EQ(read.status, 0);
        EXPECT_EQ(read.out, std::string(c.saved) + "\n");
    }
}

TEST(RestartDialog, TheSystemFoldersShell32RecordsIt) {
    plat::shell::clearRestartDialogCalls();
    HMODULE shell = LoadLibraryW(u"C:\\Windows\\System32\\shell32.dll");
    ASSERT_NE(shell, nullptr);
    using RestartDialogFunction = int(WINAPI*)(HWND, LPCWSTR, DWORD);
    auto restart = reinterpret_cast<RestartDialogFunction>(reinterpret_cast<void*>(GetProcAddress(shell, MAKEINTRESOURCEA(59))));
    ASSERT_NE(restart, nullptr);
    EXPECT_EQ(restart(nullptr, u"The driver was updated.", 2), IDNO);
    const auto calls = plat::shell::restartDialogCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].prompt, u"The driver was updated.");
    EXPECT_EQ(calls[0].flags, 2u);
    FreeLibrary(shell);
    plat::shell::clearRestartDialogCalls();
}

TEST(FileInfo, TellsAProgramFromOtherFiles) {
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    fs::create_directories(plat::hostPath(u"C:\\Programs"));
    fs::copy_file(self, plat::hostPath(u"C:\\Programs\\tool"));
    writeFile(u"C:\\Programs\\setup.bat", "@echo off\r\n");
    writeFile(u"C:\\Programs\\readme.txt", "text");
    std::string pe(0x200, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    pe[0x3C] = char(0x80);
    pe.replace(0x80, 4, std::string("PE\0\0", 4));
    pe[0x80 + 24 + 48] = 5;  // subsystem version 5.2
    pe[0x80 + 24 + 50] = 2;
    pe[0x80 + 24 + 68] = 2;  // windowed
    writeFile(u"C:\\Programs\\windows.exe", pe);
    pe[0x80 + 24 + 68] = 3;  // console
    writeFile(u"C:\\Programs\\console.exe", pe);
    pe[0x80 + 22 + 1] = 0x20;  // a library
    writeFile(u"C:\\Programs\\library.dll", pe);
    const struct {
        const char16_t* path;
        DWORD_PTR kind;
    } cases[] = {
        {u"C:\\Programs\\tool.exe", 0x06004550},   {u"C:\\Programs\\tool", 0x06004550},
        {u"C:\\Programs\\windows.exe", 0x05024550}, {u"C:\\Programs\\console.exe", 0x4550},
        {u"C:\\Programs\\setup.bat", 0x5A4D},       {u"C:\\Programs\\readme.txt", 0},
        {u"C:\\Programs\\library.dll", 0},          {u"C:\\Programs\\missing.exe", 0},
    };
    for (const auto& c : cases) {
        SHFILEINFOW info{};
        EXPECT_EQ(SHGetFileInfoW(c.path, 0, &info, sizeof info, SHGFI_EXETYPE), c.kind) << plat::toUtf8(c.path);
    }
    EXPECT_EQ(SHGetFileInfoW(plat::fromUtf8(std::string("Z:") + self).c_str(), 0, nullptr, 0, SHGFI_EXETYPE), 0x06004550u);
}
