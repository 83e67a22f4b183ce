// Jobs an application prints to the M714e's PostScript queue as a person adds it: the plug-in's
// document events hand each job's information to the rendering plug-in (the host-address item
// in the job-control header, read by the job-control reader and Ghostscript), again after a
// device-mode reset, and the job start checks ask about stored jobs the device cannot hold.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>
#include <winuser.h>
#include <winreg.h>

#include <eng_testing.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "control_picture.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_command.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;
using m714e::test::Outcome;

const char16_t kQueue[] = u"Corvane M714e PS";
// The plug-in's part ends the device mode; its flags (the job type among them) at offset 32.
constexpr size_t kPartSize = 328, kFlagsAt = 32;
constexpr DWORD kSecure = 0x4, kProof = 0x8, kDelay = 0x40;
// The private escape's code: the bytes "VPZT" read as a little-endian number.
constexpr int kJobInfoEscape = 0x545A5056;

Outcome run(const std::string& args) { return m714e::test::runCommand(std::string(M714E_PRINTERS_EXE) + " " + args); }

HANDLE openQueue(DWORD access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    return OpenPrinterW(const_cast<LPWSTR>(kQueue), &h, &defaults) ? h : nullptr;
}

std::vector<BYTE> applicationDevmode() {
    HANDLE printer = openQueue(PRINTER_ACCESS_USE);
    if (!printer) return {};
    const LONG size = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kQueue), nullptr, nullptr, 0);
    std::vector<BYTE> devmode(size > 0 ? size_t(size) : 0);
    if (size <= 0 || DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kQueue),
                                         reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, DM_OUT_BUFFER) != IDOK)
        devmode.clear();
    ClosePrinter(printer);
    return devmode;
}

void setJobType(std::vector<BYTE>& devmode, DWORD type) {
    BYTE* flags = devmode.data() + devmode.size() - kPartSize + kFlagsAt;
    DWORD value = 0;
    std::memcpy(&value, flags, 4);
    value = (value & ~(kSecure | kProof | kDelay)) | type;
    std::memcpy(flags, &value, 4);
}

fs::path spoolFolder() { return plat::hostPath(u"C:\\Windows\\System32\\spool\\PRINTERS"); }

size_t spooledFiles() {
    size_t n = 0;
    std::error_code e;
    for (const auto& entry : fs::directory_iterator(spoolFolder(), e)) n += entry.path().extension() == ".SPL";
    return n;
}

struct Printed {
    int job = 0;       // StartDocW's answer
    std::string data;  // the spool file
    fs::path spool;
};

// A document of two pages printed with `devmode`; with `resetAfterFirst` the application resets
// the DC to the same device mode between the pages.
Printed print(const std::vector<BYTE>& devmode, bool resetAfterFirst = false) {
    Printed p;
    HDC dc = CreateDCW(nullptr, reinterpret_cast<LPCWSTR>(kQueue), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr);
    if (!dc) return p;
    DOCINFOW info{sizeof(DOCINFOW), reinterpret_cast<LPCWSTR>(u"Evented"), nullptr, nullptr, 0};
    p.job = StartDocW(dc, &info);
    if (p.job > 0) {
        for (int page = 0; page < 2; ++page) {
            if (page == 1 && resetAfterFirst) {
                EXPECT_NE(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(devmode.data())), nullptr);
            }
            EXPECT_GT(StartPage(dc), 0);
            EXPECT_GT(EndPage(dc), 0);
        }
        EXPECT_GT(EndDoc(dc), 0);
    }
    DeleteDC(dc);
    if (p.job <= 0) return p;
    char file[64];
    std::snprintf(file, sizeof file, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(p.job));
    p.spool = plat::hostPath(std::u16string(file, file + std::strlen(file)));
    std::ifstream in(p.spool, std::ios::binary);
    p.data.assign(std::istreambuf_iterator<char>(in), {});
    return p;
}

// The job passes the job-control reader and Ghostscript renders its two pages.
void expectReadable(const Printed& p) {
    const Outcome read = m714e::test::runCommand("/usr/bin/python3 " M714E_JOB_READER " --postscript '" + p.spool.string() + "'");
    EXPECT_EQ(read.status, 0) << read.out;
    const fs::path pages = fs::path(std::getenv("M714E_HOST_ROOT")) / ("pages-" + std::to_string(p.job));
    fs::create_directories(pages);
    const Outcome gs = m714e::test::runCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pnggray -r20 -sOutputFile='" +
                                               (pages / "p%d.png").string() + "' '" + p.spool.string() + "'");
    EXPECT_EQ(gs.status, 0) << gs.out;
    size_t rendered = 0;
    for (const auto& entry : fs::directory_iterator(pages)) rendered += entry.path().extension() == ".png";
    EXPECT_EQ(rendered, 2u);
    fs::remove_all(pages);
}

std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? char(c) : '?';
    return out;
}

// The printer's installed options as the core stored them, with the storage device's changed.
void setStorageDevice(const char* option) {
    HANDLE printer = openQueue(PRINTER_ALL_ACCESS);
    ASSERT_NE(printer, nullptr);
    std::vector<BYTE> data(4096);
    DWORD type = 0, got = 0;
    ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeyword"), &type, data.data(), DWORD(data.size()), &got),
              DWORD(ERROR_SUCCESS));
    std::string text(reinterpret_cast<const char*>(data.data()), got);
    const std::string key("CVHardDisk\0", 11);
    const size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    const size_t end = text.find('\0', at + key.size());
    text.replace(at + key.size(), end - at - key.size(), option);
    const DWORD size = DWORD(text.size());
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeyword"), REG_BINARY,
                              reinterpret_cast<BYTE*>(text.data()), size),
              DWORD(ERROR_SUCCESS));
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeywordSize"), REG_DWORD,
                              reinterpret_cast<BYTE*>(const_cast<DWORD*>(&size)), sizeof size),
              DWORD(ERROR_SUCCESS));
    ClosePrinter(printer);
}

// An application's job on the queue's defaults: the plug-in sends the job information once
// the job exists, and the host-address item it carries heads the job beside the others.
TEST(PostscriptJobs, TheJobInformationReachesTheHeader) {
    ASSERT_EQ(run("add --postscript").status, 0);
    const std::vector<BYTE> devmode = applicationDevmode();
    ASSERT_FALSE(devmode.empty());
    engtest::EscapeTap tap;
    engtest::tapEscapes(&tap);
    const Printed p = print(devmode);
    engtest::tapEscapes(nullptr);
    ASSERT_GT(p.job, 0);
    size_t sent = 0;
    for (const auto& call : tap.calls)
        if (call.code == kJobInfoEscape) {
            ++sent;
            ASSERT_GE(call.in.size(), 8u);
            EXPECT_EQ(std::string(call.in.begin(), call.in.begin() + 8), std::string("SPZTIJzT"));
        }
    EXPECT_EQ(sent, 1u);
    EXPECT_NE(p.data.find("@PJL SET JOBATTR=\"@HOAD=I"), std::string::npos) << p.data.substr(0, 600);
    EXPECT_NE(p.data.find("@PJL SET JOBATTR=\"@CNAM="), std::string::npos);
    expectReadable(p);
}

// A reset of the started job's DC sends the job information again, with the new device mode.
TEST(PostscriptJobs, AResetSendsTheJobInformationAgain) {
    ASSERT_EQ(run("add --postscript").status, 0);
    const std::vector<BYTE> devmode = applicationDevmode();
    ASSERT_FALSE(devmode.empty());
    engtest::EscapeTap tap;
    engtest::tapEscapes(&tap);
    const Printed p = print(devmode, true);
    engtest::tapEscapes(nullptr);
    ASSERT_GT(p.job, 0);
    size_t sent = 0;
    for (const auto& call : tap.calls) sent += call.code == kJobInfoEscape;
    EXPECT_EQ(sent, 2u);
    expectReadable(p);
}

// The job start checks of stored jobs, answered as a person answers: the question or the
// refusal shown, the job printed as Normal or refused with nothing spooled.
TEST(PostscriptJobs, StoredJobsTheDeviceCannotHoldAreAskedAbout) {
    const std::string ask = "Secure Print/Proof Print is unavailable as Username is not specified. \nJob Type will be "
                            "changed to Normal Print. Do you still want to print?";
    const std::string refused = "Secure Print/Proof Print is unavailable as Username is not specified. \nPrinting is cancelled.";
    const std::string storage =
        "Secure Print/Proof Print is unavailable as Storage Device is not installed. \nDo you still want to print? ";
    const struct {
        const char* name;
        DWORD type;
        bool enforced;        // "$JobType" preset by psextras.cfg
        const char* storage;  // the installed storage device
        int answer;
        std::string shown;
        UINT style;
        bool prints;
    } cases[] = {
        {"secure, yes", kSecure, false, "True", IDYES, ask, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2, true},
        {"secure, no", kSecure, false, "True", IDNO, ask, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2, false},
        {"proof, no", kProof, false, "True", IDNO, ask, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2, false},
        {"secure, enforced", kSecure, true, "True", IDYES, refused, MB_ICONWARNING, false},
        {"delay, no storage", kDelay, false, "False", IDYES, storage, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2, true},
        {"delay, no storage, no", kDelay, false, "False", IDNO, storage, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run("add --postscript").status, 0);
        const fs::path presets = plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\psextras.cfg");
        if (c.enforced) {
            std::ofstream out(presets);
            out << "[Corvane_M714e_PS]\r\nJobType=secure_print\r\n";
        }
        setStorageDevice(c.storage);
        std::vector<BYTE> devmode = applicationDevmode();
        ASSERT_FALSE(devmode.empty());
        setJobType(devmode, c.type);
        const size_t before = spooledFiles();
        plat::ui::ScriptedMessageBoxes boxes({c.answer});
        const Printed p = print(devmode);
        const auto shown = plat::ui::messageBoxCalls();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(narrow(shown[0].text), c.shown);
        EXPECT_EQ(narrow(shown[0].caption), "Warning");
        EXPECT_EQ(shown[0].type, c.style);
        if (c.prints) {
            ASSERT_GT(p.job, 0);
            // Printed as Normal: nothing held at the device.
            EXPECT_EQ(p.data.find("@PJL SET HOLD"), std::string::npos);
            expectReadable(p);
        } else {
            EXPECT_EQ(p.job, SP_ERROR);
            EXPECT_EQ(spooledFiles(), before) << "nothing spooled";
        }
        std::error_code e;
        fs::remove(presets, e);
        HANDLE printer = openQueue(PRINTER_ALL_ACCESS);
        ASSERT_NE(printer, nullptr);
        ASSERT_TRUE(DeletePrinter(printer));
        ClosePrinter(printer);
    }
}

// The plug-ins' debug log on (as a person would for a support call), so that a test can read
// every line they write.
void logEverything() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<LPCWSTR>(u"Software\\Corvane\\Corvane PostScript Printer Driver\\"),
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              LSTATUS(ERROR_SUCCESS));
    const DWORD level = 1;
    ASSERT_EQ(RegSetValueExW(key, u"DebugLevel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level), sizeof level),
              LSTATUS(ERROR_SUCCESS));
    RegCloseKey(key);
}

// The logs written under the machine's root, and whether any mentions `text`.
bool anyLogMentions(const std::string& text, size_t* logs) {
    bool found = false;
    *logs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(std::getenv("M714E_HOST_ROOT"))) {
        if (entry.path().extension() != ".log") continue;
        ++*logs;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        found = found || bytes.find(text) != std::string::npos;
    }
    return found;
}

// The printer's value of `name` with `bits` set in its first 32-bit word (REG_BINARY), or the
// 32-bit value itself (REG_DWORD).
void setBits(HANDLE printer, const char16_t* name, DWORD bits) {
    BYTE value[64] = {};
    DWORD type = 0, got = 0;
    const DWORD read = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, value, sizeof value, &got);
    if (read != ERROR_SUCCESS) type = REG_DWORD, got = 4;
    DWORD word = 0;
    std::memcpy(&word, value, 4);
    word |= bits;
    std::memcpy(value, &word, 4);
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(name), type, value, got), DWORD(ERROR_SUCCESS));
}

std::string recordedBlock(HKEY key, const char16_t* name) {
    char block[512] = {};
    DWORD bytes = sizeof block, type = 0;
    if (RegQueryValueExW(key, reinterpret_cast<LPCWSTR>(name), nullptr, &type, reinterpret_cast<BYTE*>(block), &bytes) !=
        ERROR_SUCCESS)
        return "(none)";
    return std::string(block, bytes);
}

// With the account tool on, the job start asks it for the user's details: told the language and
// each field's rules from the model's limits, its answer is the job's account (the passcode only
// in its stored coded form, never in the clear); a cancelled prompt refuses the job with nothing
// spooled; with job accounting off the tool is never asked.
TEST(PostscriptJobs, TheAccountToolIsAskedAtTheJobsStart) {
    const char16_t* serverKey = u"CLSID\\{F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}\\InprocServer32";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(serverKey), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              LSTATUS(ERROR_SUCCESS));
    const char16_t module[] = u"jobacct.dll";
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(module), sizeof module),
              LSTATUS(ERROR_SUCCESS));
    RegCloseKey(key);
    const char16_t* answers = u"Software\\Corvane\\JobAccount";
    const struct {
        const char* name;
        bool accounting;
        std::u16string answer;  // texts ended by NULs; empty: the prompt was cancelled
        bool prints;
        bool asked;
    } cases[] = {
        {"answered", true, std::u16string(u"UserID=avery\0AccountID=4711\0Password=s3cret\0", 43), true, true},
        {"cancelled", true, u"", false, true},
        {"accounting off", false, std::u16string(u"UserID=avery\0", 14), true, false},
    };
    ASSERT_NO_FATAL_FAILURE(logEverything());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run("add --postscript").status, 0);
        HANDLE printer = openQueue(PRINTER_ALL_ACCESS);
        ASSERT_NE(printer, nullptr);
        ASSERT_NO_FATAL_FAILURE(setBits(printer, u"OEMSupportCapability", 0x100000 | 0x20000));
        ASSERT_NO_FATAL_FAILURE(setBits(printer, u"OEMEnableFunction", 0x2));
        const DWORD status = c.accounting ? 1 : 0;
        ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"OEMJobAccountStatus"), REG_DWORD,
                                  reinterpret_cast<BYTE*>(const_cast<DWORD*>(&status)), sizeof status),
                  DWORD(ERROR_SUCCESS));
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(answers));
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(answers), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  LSTATUS(ERROR_SUCCESS));
        if (!c.answer.empty()) {
            ASSERT_EQ(RegSetValueExW(key, u"Answer", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(c.answer.data()),
                                     DWORD(c.answer.size() * 2)),
                      LSTATUS(ERROR_SUCCESS));
        }
        RegCloseKey(key);
        const std::vector<BYTE> devmode = applicationDevmode();
        ASSERT_FALSE(devmode.empty());
        const size_t before = spooledFiles();
        const Printed p = print(devmode);
        EXPECT_EQ(p.job > 0, c.prints);
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(answers), 0, KEY_READ, &key),
                  LSTATUS(ERROR_SUCCESS));
        if (c.asked) {
            DWORD language = 0, bytes = sizeof language, type = 0;
            EXPECT_EQ(RegQueryValueExW(key, u"Language", nullptr, &type, reinterpret_cast<BYTE*>(&language), &bytes),
                      LSTATUS(ERROR_SUCCESS));
            EXPECT_EQ(language, 1033u);
            const std::string range("CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc\0", 44);
            EXPECT_EQ(recordedBlock(key, u"Field UserID"), range + std::string("ValidLength=1-32\0NullValid=False\0\0", 34));
            EXPECT_EQ(recordedBlock(key, u"Field Password"), range + std::string("ValidLength=4-12\0NullValid=True\0\0", 33));
            EXPECT_EQ(recordedBlock(key, u"Field AccountID"), range + std::string("ValidLength=0-32\0NullValid=True\0\0", 33));
            EXPECT_EQ(recordedBlock(key, u"Dialog"), std::string("UserID\0\0", 8));
        } else {
            EXPECT_EQ(recordedBlock(key, u"Dialog"), "(none)");
            EXPECT_EQ(recordedBlock(key, u"Language"), "(none)");
        }
        RegCloseKey(key);
        if (c.prints) {
            ASSERT_GT(p.job, 0);
            EXPECT_EQ(p.data.find("s3cret"), std::string::npos) << "the passcode only coded";
            if (c.asked) {
                const size_t joep = p.data.find("@JOEP=");
                ASSERT_NE(joep, std::string::npos) << p.data.substr(0, 800);
                EXPECT_NE(p.data[joep + 6], '"') << "the tool's passcode, coded";
            }
            expectReadable(p);
        } else {
            EXPECT_EQ(spooledFiles(), before) << "nothing spooled";
        }
        ASSERT_TRUE(DeletePrinter(printer));
        ClosePrinter(printer);
    }
    (void)RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(answers));
    (void)RegDeleteTreeW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(u"CLSID\\{F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}"));
    size_t logs = 0;
    EXPECT_FALSE(anyLogMentions("s3cret", &logs)) << "the passcode in a log";
    EXPECT_GT(logs, 0u) << "the plug-ins logged";
}

// The printer asks each user for the account details at a job's start: the prompt (dialog
// 10300) is drawn labelled, refuses a passcode of 3 characters with the limits 4 and 12 and
// stays open, and OK keeps the details as the user's own (the next prompt shows them, the
// printer's value is unchanged); Cancel refuses the job with nothing spooled.
TEST(PostscriptJobs, ThePromptForTheUsersDetails) {
    ASSERT_EQ(run("add --postscript").status, 0);
    HANDLE printer = openQueue(PRINTER_ALL_ACCESS);
    ASSERT_NE(printer, nullptr);
    ASSERT_NO_FATAL_FAILURE(setBits(printer, u"OEMSupportCapability", 0x20000));
    const DWORD on = 1;
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"OEMJobAccountStatus"), REG_DWORD,
                              reinterpret_cast<BYTE*>(const_cast<DWORD*>(&on)), sizeof on),
              DWORD(ERROR_SUCCESS));
    // Prompt mode, with the previous details shown.
    const std::u16string account(u"Flags=6\0\0", 9);
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"OEMJobAccountInfo"), REG_MULTI_SZ,
                              reinterpret_cast<BYTE*>(const_cast<char16_t*>(account.data())), DWORD(account.size() * 2)),
              DWORD(ERROR_SUCCESS));
    ASSERT_NO_FATAL_FAILURE(logEverything());
    const std::vector<BYTE> devmode = applicationDevmode();
    ASSERT_FALSE(devmode.empty());
    uitest::giveTheEngineItsFont();
    const std::string picture = std::string(std::getenv("M714E_HOST_ROOT")) + "/enter_user_details";
    std::u16string shownUser;
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        plat::ui::ScriptedModalSteps steps({[&](HWND dialog) {
            HWND user = GetDlgItem(dialog, 10303), passcode = GetDlgItem(dialog, 10208);
            ASSERT_TRUE(user && passcode);
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 10214))) << "the billing group is not shown";
            EXPECT_TRUE(plat::ui::testing::type(user, u"avery"));
            EXPECT_TRUE(plat::ui::testing::type(passcode, u"s3c"));
            EXPECT_TRUE(plat::ui::testing::writePictureManifest(dialog, picture + ".png", picture + ".json"));
            EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(dialog, 10000)));
            const auto shown = plat::ui::messageBoxCalls();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(narrow(shown[0].text), "Invalid Password. Specify within a range of 4 to 12 characters. ");
            EXPECT_TRUE(IsWindow(dialog)) << "the prompt stays open";
            EXPECT_TRUE(plat::ui::testing::type(passcode, u"ret"));
            EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(dialog, 10000)));
        }});
        const Printed p = print(devmode);
        ASSERT_GT(p.job, 0);
        EXPECT_NE(p.data.find("@JOEP="), std::string::npos);
        expectReadable(p);
    }
    const Outcome checked = m714e::test::runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled " + picture + ".json");
    EXPECT_EQ(checked.out, "ok\n") << checked.err;
    // The details are the user's: the printer's own value is as it was.
    char16_t stored[512] = {};
    DWORD type = 0, got = 0;
    ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"OEMJobAccountInfo"), &type, reinterpret_cast<BYTE*>(stored),
                              sizeof stored, &got),
              DWORD(ERROR_SUCCESS));
    EXPECT_EQ(std::u16string(stored, got / 2), account);
    // The next job's prompt shows them; Cancel refuses the job.
    const size_t before = spooledFiles();
    plat::ui::ScriptedModalSteps steps({[&](HWND dialog) {
        char16_t text[64] = {};
        GetDlgItemTextW(dialog, 10303, text, 64);
        shownUser = text;
        EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(dialog, 10001)));
    }});
    const Printed refused = print(devmode);
    EXPECT_EQ(refused.job, SP_ERROR);
    EXPECT_EQ(shownUser, u"avery");
    EXPECT_EQ(spooledFiles(), before) << "nothing spooled";
    ClosePrinter(printer);
    size_t logs = 0;
    EXPECT_FALSE(anyLogMentions("s3cret", &logs)) << "the passcode in a log";
    EXPECT_GT(logs, 0u) << "the plug-ins logged";
}

}  // namespace
