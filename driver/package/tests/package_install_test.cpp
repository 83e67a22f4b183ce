// The M714e driver installed as a person installs it on Windows: the package copied to
// C:\Drivers, rundll32 running printui's /ia, a standard TCP/IP port made through the monitor's
// "AddPort", /if adding a queue on it, /k printing a test page through the driver, and what
// m714e-printers shows of it; the files the spooler holds are those cabextract unpacks.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>
#include <tcpxcv.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <vector>
#include <string>

#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace fs = std::filesystem;
using m714e::test::Outcome;
using m714e::test::runCommand;
using m714e::test::slurp;

namespace {

// The programs and the package are built beside this test program.
const fs::path kBin = fs::read_symlink("/proc/self/exe").parent_path();

std::string shellWord(const std::string& s) { return "'" + s + "'"; }

class DriverPackage : public ::testing::Test {
protected:
    std::string rundll32;

    void SetUp() override {
        const Outcome staged = runCommand(shellWord((kBin / "m714e-install").string()) + " rundll32");
        ASSERT_EQ(staged.status, 0) << staged.err;
        rundll32 = plat::hostPath(u"C:\\Windows\\System32\\rundll32").string();
        const fs::path drivers = plat::hostPath(u"C:\\Drivers");
        fs::create_directories(drivers);
        for (const char* file : {"m714e.inf", "m714e.cab"})
            fs::copy_file(kBin / "m714e-driver" / file, drivers / file, fs::copy_options::overwrite_existing);
    }
    // printui's entry through rundll32, as a person types it in a shell.
    Outcome printui(const std::string& arguments) {
        return runCommand(shellWord(rundll32) + " printui.dll,PrintUIEntry " + arguments);
    }
    Outcome printers(const std::string& arguments) {
        return runCommand(shellWord((kBin / "m714e-printers").string()) + " " + arguments);
    }
    static void addTcpPort(const char16_t* name, const char16_t* address) {
        PORT_DATA_1 data{};
        std::memcpy(data.sztPortName, name, plat::wlen(name) * sizeof(WCHAR));
        data.dwVersion = 1;
        data.dwProtocol = PROTOCOL_RAWTCP_TYPE;
        data.cbSize = sizeof data;
        std::memcpy(data.sztHostAddress, address, plat::wlen(address) * sizeof(WCHAR));
        std::memcpy(data.sztSNMPCommunity, u"public", 6 * sizeof(WCHAR));
        data.dwPortNumber = 9100;
        data.dwSNMPDevIndex = 1;
        HANDLE xcv = nullptr;
        PRINTER_DEFAULTSW access{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        std::u16string monitor = u",XcvMonitor Standard TCP/IP Port";
        ASSERT_TRUE(OpenPrinterW(monitor.data(), &xcv, &access));
        DWORD needed = 0, status = 0;
        EXPECT_TRUE(XcvDataW(xcv, u"AddPort", reinterpret_cast<PBYTE>(&data), sizeof data, nullptr, 0, &needed, &status));
        EXPECT_EQ(status, DWORD(ERROR_SUCCESS));
        ClosePrinter(xcv);
    }
};

// As typed in a shell: the Windows paths in single quotes.
// The glyph codes of the job's text runs, in order: the driver downloads each glyph the first
// time it is used and numbers them so, which lets a run be matched against the text it shows.
std::vector<std::vector<int>> textRuns(const std::string& listing) {
    std::vector<std::vector<int>> runs;
    const std::string key = "Text TextData=uint16_array:[";
    for (size_t at = listing.find(key); at != std::string::npos; at = listing.find(key, at + 1)) {
        std::vector<int> run;
        size_t i = at + key.size();
        while (i < listing.size() && listing[i] != ']') {
            run.push_back(std::atoi(listing.c_str() + i));
            while (i < listing.size() && listing[i] != ',' && listing[i] != ']') ++i;
            if (listing[i] == ',') ++i;
        }
        runs.push_back(run);
    }
    return runs;
}

// The codes lines of text get when each new character takes the next number.
std::vector<std::vector<int>> codesOf(const std::vector<std::string>& lines) {
    std::map<char, int> codes;
    std::vector<std::vector<int>> out;
    for (const std::string& line : lines) {
        std::vector<int> run;
        for (char c : line) run.push_back(codes.emplace(c, int(codes.size())).first->second);
        out.push_back(run);
    }
    return out;
}

constexpr const char* kInstallDriver = "/ia /m 'Corvane M714e PCL XL' /h x64 /f 'C:\\Drivers\\m714e.inf'";

TEST_F(DriverPackage, APersonInstallsTheDriverAQueueAndPrintsATestPage) {
    Outcome r = printui(kInstallDriver);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("message box"), std::string::npos) << r.err;

    // The driver's files in the spooler's folder are the cabinet's, byte for byte.
    const fs::path unpacked = plat::hostPath(u"C:\\unpacked");
    fs::create_directories(unpacked);
    const Outcome extracted = runCommand("cabextract -q -d " + shellWord(unpacked.string()) + " " +
                                         shellWord(plat::hostPath(u"C:\\Drivers\\m714e.cab").string()));
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    const fs::path version = plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3");
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(unpacked)) {
        ++files;
        EXPECT_TRUE(slurp(version / entry.path().filename()) == slurp(entry.path())) << entry.path().filename();
    }
    EXPECT_EQ(files, 9u);
    // The INF is in the machine's store.
    EXPECT_EQ(slurp(plat::hostPath(u"C:\\Windows\\inf\\oem0.inf")), slurp(plat::hostPath(u"C:\\Drivers\\m714e.inf")));

    addTcpPort(u"IP_192.0.2.10", u"192.0.2.10");
    r = printui("/if /b 'Corvane M714e INF' /f 'C:\\Drivers\\m714e.inf' /r IP_192.0.2.10 /m 'Corvane M714e PCL XL'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("message box"), std::string::npos) << r.err;
    Outcome listed = printers("list");
    ASSERT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "Corvane M714e INF\tdriver Corvane M714e PCL XL\tport IP_192.0.2.10\tjobs 0\n");

    r = printui("/k /n 'Corvane M714e INF'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("message box"), std::string::npos) << r.err;
    Outcome jobs = printers("jobs 'Corvane M714e INF'");
    ASSERT_EQ(jobs.status, 0) << jobs.err;
    EXPECT_NE(jobs.out.find("\tTest Page\t1 pages\t"), std::string::npos) << jobs.out;
    // The strict reader goes through the whole job, its page ended.
    EXPECT_EQ(jobs.out.find("pclxl_decode: "), std::string::npos) << jobs.out;
    EXPECT_NE(jobs.out.find("EndPage"), std::string::npos) << jobs.out;
    EXPECT_NE(jobs.out.find("EndSession"), std::string::npos) << jobs.out;
    // Its text names the queue, its driver and its port, and the date.
    const std::vector<std::vector<int>> runs = textRuns(jobs.out);
    const std::vector<std::vector<int>> expected = codesOf(
        {"Printer test page", "Printer: Corvane M714e INF", "Driver: Corvane M714e PCL XL", "Port: IP_192.0.2.10"});
    ASSERT_EQ(runs.size(), 5u) << jobs.out;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(runs[i], expected[i]) << i;
    EXPECT_EQ(runs[4].size(), std::string("Date: 2026-12-29 19:51").size());
}

// An installer starts rundll32 with CreateProcessW and a line of its own making.
DWORD startAsWindows(std::u16string line) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0xFFFF;
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 0xFFFF;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

TEST_F(DriverPackage, AQuotedQueueNameWithAQuoteInsideIsTheQueuesName) {
    ASSERT_EQ(printui(kInstallDriver).status, 0);
    // Both of Windows' ways of a quote inside quotes: doubled, and after a backslash.
    EXPECT_EQ(startAsWindows(u"C:\\Windows\\System32\\rundll32.exe printui.dll,PrintUIEntry /if /b \"Front \"\"Desk\"\" M714e\" "
                             u"/r FILE: /m \"Corvane M714e PCL XL\" /u /q"),
              0u);
    EXPECT_EQ(startAsWindows(u"C:\\Windows\\System32\\rundll32.exe printui.dll,PrintUIEntry /if /b \"Back \\\"Office\\\"\" "
                             u"/r FILE: /m \"Corvane M714e PCL XL\" /u /q"),
              0u);
    EXPECT_EQ(printers("list").out, "Back \"Office\"\tdriver Corvane M714e PCL XL\tport FILE:\tjobs 0\n"
                                    "Front \"Desk\" M714e\tdriver Corvane M714e PCL XL\tport FILE:\tjobs 0\n");
}

TEST_F(DriverPackage, TheLandedPrinterStillPrintsBesideIt) {
    ASSERT_EQ(printers("add").status, 0);
    ASSERT_EQ(printui(kInstallDriver).status, 0);
    const Outcome r = printui("/k /n 'Corvane M714e'");
    ASSERT_EQ(r.status, 0) << r.err;
    const Outcome jobs = printers("jobs 'Corvane M714e'");
    EXPECT_NE(jobs.out.find("\tTest Page\t1 pages\t"), std::string::npos) << jobs.out;
    EXPECT_EQ(jobs.out.find("pclxl_decode: "), std::string::npos) << jobs.out;
}

TEST_F(DriverPackage, WhatPrintuiRefusesInstallsNothing) {
    struct Case {
        const char* arguments;
        const char* box;  // the error named in printui's message box
    };
    const Case cases[] = {
        {"/ia /m 'Corvane M714e PCL XL' /h x64 /f 'C:\\Drivers\\m714e.inf' /x", "0x00000057"},
        {"/ia /m 'Corvane M999' /h x64 /f 'C:\\Drivers\\m714e.inf'", "0x00000705"},
        {"/ia /m 'Corvane M714e PCL XL' /h sparc /f 'C:\\Drivers\\m714e.inf'", "0x0000070d"},
        {"/ia /m 'Corvane M714e PCL XL' /h x64 /f 'C:\\Drivers\\none.inf'", "0x00000002"},
        {"/if /b Queue /r NOPORT: /m 'Corvane M714e PCL XL'", "0x00000705"},
    };
    for (const Case& c : cases) {
        const Outcome r = printui(c.arguments);
        EXPECT_EQ(r.status, 0) << c.arguments;  // rundll32 called the entry
        EXPECT_NE(r.err.find("message box \"Printer User Interface\""), std::string::npos) << c.arguments << r.err;
        EXPECT_NE(r.err.find(c.box), std::string::npos) << c.arguments << r.err;
    }
    EXPECT_FALSE(fs::exists(plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\drvrender.dll")));
    EXPECT_EQ(printers("list").out, "");
    // /q keeps the box away.
    EXPECT_EQ(printui("/ia /q /m 'Corvane M999' /f 'C:\\Drivers\\m714e.inf'").err.find("message box"), std::string::npos);
}

TEST_F(DriverPackage, Rundll32TellsOfAMissingModuleOrEntry) {
    Outcome r = runCommand(shellWord(rundll32) + " nosuch.dll,Entry");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("message box \"RunDLL\": Error loading nosuch.dll"), std::string::npos) << r.err;
    r = runCommand(shellWord(rundll32) + " printui.dll,NoSuchEntry /q");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Missing entry: NoSuchEntry"), std::string::npos) << r.err;
    r = runCommand(shellWord(rundll32) + " --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: rundll32"), std::string::npos);
}

}  // namespace
