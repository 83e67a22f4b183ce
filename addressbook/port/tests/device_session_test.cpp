// bookport's four device calls as a caller makes them: the library loaded by LoadLibraryW, only
// its exports called, against the simulated M714e program through the device command library.
// The library's log (the device area, no time stamps) shows each session step.
#include "bookport.h"
#include "record_text.h"
#include "sim_device.h"

#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_child.h"
#include "test_command.h"
#include "win/plat.h"
#include "win/plat_clock.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <winuser.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui::testing;

constexpr DWORD kNoWindow = 0x800;

struct Exports {
    HABIFDATA(WINAPI* create)();
    void(WINAPI* destroy)(HABIFDATA);
    DWORD(WINAPI* addFax)(HABIFDATA, LONG, const CAbifFaxData*);
    DWORD(WINAPI* addFaxGroup)(HABIFDATA, LONG, const CAbifFaxGroupData*);
    DWORD(WINAPI* addEMail)(HABIFDATA, LONG, const CAbifEMailData*);
    DWORD(WINAPI* addSubject)(HABIFDATA, LONG, const CAbifEMailSubjectData*);
    DWORD(WINAPI* getFax)(HABIFDATA, LONG, CAbifFaxData*);
    DWORD(WINAPI* getFaxGroup)(HABIFDATA, LONG, CAbifFaxGroupData*);
    DWORD(WINAPI* getEMail)(HABIFDATA, LONG, CAbifEMailData*);
    DWORD(WINAPI* getSubject)(HABIFDATA, LONG, CAbifEMailSubjectData*);
    LONG(WINAPI* countFax)(HABIFDATA);
    LONG(WINAPI* countFaxGroup)(HABIFDATA);
    LONG(WINAPI* countEMail)(HABIFDATA);
    LONG(WINAPI* countSubject)(HABIFDATA);
    DWORD(WINAPI* initialize)(WORD);
    DWORD(WINAPI* getStatus)(LPWSTR, DWORD);
    DWORD(WINAPI* certify)(LPWSTR, DWORD, LPWSTR);
    DWORD(WINAPI* read)(LPWSTR, HABIFDATA, DWORD, LPCWSTR);
    DWORD(WINAPI* update)(LPWSTR, HABIFDATA, HABIFDATA, HABIFDATA, DWORD, LPCWSTR);
    DWORD(WINAPI* limitFax)(HABIFDATA, LONG);
};

WCHAR* deviceName() {
    static WCHAR name[64];
    setTextUnits(name, 64, "Corvane M714e Scanner");
    return name;
}

// Each case: the device command library where bookport finds it, the device program with the
// case's options, and a private copy of bookport whose settings file turns on its device log.
class DeviceSession : public ::testing::Test {
protected:
    void start(std::vector<std::string> deviceOptions = {}) {
        m714e::test::installDevtunnel();
        device.start(std::move(deviceOptions));
        loadBookport();
    }
    // A child process loads the copy its parent made: rewriting a library another process has
    // mapped would change it under that process.
    void loadBookport(bool copy = true) {
        const fs::path dir = plat::hostPath(u"C:\\Program Files\\Corvane");
        if (copy) {
            fs::create_directories(dir);
            fs::copy_file(m714e::test::binDir() / "bookport.so", dir / "bookport.so",
                          fs::copy_options::overwrite_existing);
            std::ofstream(dir / "bookport.INI") << "[DumpLog]\nLevel=4\nCategory=2\nTimeStamp=0\n";
        }
        logPath = dir / "bookport.Log";
        module = LoadLibraryW(reinterpret_cast<LPCWSTR>(u"C:\\Program Files\\Corvane\\bookport.dll"));
        ASSERT_NE(module, nullptr);
        bind(x.create, "ABIFData_Create");
        bind(x.destroy, "ABIFData_Delete");
        bind(x.addFax, "ABIFData_Add_Fax");
        bind(x.addFaxGroup, "ABIFData_Add_FaxGroup");
        bind(x.addEMail, "ABIFData_Add_EMail");
        bind(x.addSubject, "ABIFData_Add_EMailSubject");
        bind(x.getFax, "ABIFData_GetAt_Fax");
        bind(x.getFaxGroup, "ABIFData_GetAt_FaxGroup");
        bind(x.getEMail, "ABIFData_GetAt_EMail");
        bind(x.getSubject, "ABIFData_GetAt_EMailSubject");
        bind(x.countFax, "ABIFData_GetCount_Fax");
        bind(x.countFaxGroup, "ABIFData_GetCount_FaxGroup");
        bind(x.countEMail, "ABIFData_GetCount_EMail");
        bind(x.countSubject, "ABIFData_GetCount_EMailSubject");
        bind(x.initialize, "Abif_Initialize");
        bind(x.getStatus, "AbifDevice_GetStatus");
        bind(x.certify, "AbifDevice_CertificationPassword");
        bind(x.read, "AbifDevice_ReadData");
        bind(x.update, "AbifDevice_UpdateData");
        bind(x.limitFax, "ABIFData_SetLimit_Fax");
    }
    void TearDown() override {
        if (x.destroy)
            for (HABIFDATA h : books) x.destroy(h);
        if (module) FreeLibrary(module);
        plat::setClock(nullptr);
        device.stop();
    }
    template <class F> void bind(F& f, const char* name) {
        f = reinterpret_cast<F>(GetProcAddress(module, name));
        ASSERT_NE(f, nullptr) << name;
    }
    HABIFDATA book() {
        books.push_back(x.create());
        return books.back();
    }
    // The log's lines since the last call.
    std::vector<std::string> logLines() {
        std::ifstream f(logPath, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(f)), {});
        std::vector<std::string> lines;
        std::istringstream in(all.substr(std::min(all.size(), logSeen)));
        logSeen = all.size();
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto tag = line.find("] ", line.find("] ") + 2);  // after "[DEV] [INF] "
            lines.push_back(tag == std::string::npos ? line : line.substr(tag + 2));
        }
        return lines;
    }
    // The session operations of those lines, in order.
    static std::vector<std::string> operations(const std::vector<std::string>& lines) {
        std::vector<std::string> ops;
        for (const std::string& l : lines) {
            if (l.rfind("    ", 0) == 0 && l.size() > 11 && l.compare(l.size() - 7, 7, ": Start") == 0)
                ops.push_back(l.substr(4, l.size() - 11));
        }
        return ops;
    }
    std::string ctl(const std::string& words) {
        return m714e::test::runCommand((m714e::test::binDir() / "m714e-device").string() + " ctl " + words).out;
    }
    int sends() { return std::stoi(ctl("book").substr(9)); }
    // Whether the log holds the line since the last logLines.
    bool logHas(const std::string& line) {
        std::ifstream f(logPath, std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(f)), {});
        return all.find(line, logSeen) != std::string::npos;
    }

    // Three fax entries, a group of two and a subject.
    void fill(HABIFDATA h) {
        CAbifFaxData f[3] = {};
        const char* names[] = {"Alpha", "Beta", "Gamma"};
        for (int i = 0; i < 3; ++i) {
            f[i].Id = WORD(1 + 2 * i);
            setText(f[i].Name, names[i]);
            setText(f[i].FaxNumber, "044-000-1");
        }
        ASSERT_EQ(x.addFax(h, 3, f), ABIF_OK);
        CAbifFaxGroupData g{};
        g.Id = 2;
        setText(g.Name, "Pair");
        g.MemberCount = 2;
        g.Members[0] = 1;
        g.Members[1] = 5;
        ASSERT_EQ(x.addFaxGroup(h, 1, &g), ABIF_OK);
        CAbifEMailSubjectData s{};
        setText(s.Text, "Scan");
        ASSERT_EQ(x.addSubject(h, 1, &s), ABIF_OK);
    }
    void setSubject(HABIFDATA h, const char* text) {
        CAbifEMailSubjectData s{};
        setText(s.Text, text);
        ASSERT_EQ(x.addSubject(h, 1, &s), ABIF_OK);
    }
    // The device categories of two books agree record for record.
    void expectSameBook(HABIFDATA a, HABIFDATA b) {
        ASSERT_EQ(x.countFax(a), x.countFax(b));
        for (LONG i = 0; i < x.countFax(a); ++i) {
            CAbifFaxData p{}, q{};
            ASSERT_EQ(x.getFax(a, i, &p), ABIF_OK);
            ASSERT_EQ(x.getFax(b, i, &q), ABIF_OK);
            EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0) << i;
        }
        ASSERT_EQ(x.countFaxGroup(a), x.countFaxGroup(b));
        for (LONG i = 0; i < x.countFaxGroup(a); ++i) {
            CAbifFaxGroupData p{}, q{};
            ASSERT_EQ(x.getFaxGroup(a, i, &p), ABIF_OK);
            ASSERT_EQ(x.getFaxGroup(b, i, &q), ABIF_OK);
            EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0) << i;
        }
        ASSERT_EQ(x.countSubject(a), x.countSubject(b));
        for (LONG i = 0; i < x.countSubject(a); ++i) {
            CAbifEMailSubjectData p{}, q{};
            ASSERT_EQ(x.getSubject(a, i, &p), ABIF_OK);
            ASSERT_EQ(x.getSubject(b, i, &q), ABIF_OK);
            EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0) << i;
        }
        EXPECT_EQ(x.countEMail(a), x.countEMail(b));
    }
    // The device's book written from an empty base.
    void seed(HABIFDATA edited) {
        HABIFDATA empty = book(), result = book();
        ASSERT_EQ(x.update(deviceName(), empty, edited, result, kNoWindow, nullptr), ABIF_OK);
        logLines();
    }

    m714e::test::SimDevice device;
    Exports x{};
    HMODULE module = nullptr;
    fs::path logPath;
    size_t logSeen = 0;
    std::vector<HABIFDATA> books;
};

const std::vector<std::string> kReadSteps = {"Initialize", "Lock", "CheckPasswordLock", "ReadSpec", "ReadEMail",
                                             "ReadFax", "ReadServerAddress", "ReadEMailSubject", "ReadEMailBody",
                                             "Unlock", "Dispose"};

TEST_F(DeviceSession, AReadTakesElevenStepsAndGivesTheDevicesBook) {
    start();
    HABIFDATA written = book();
    fill(written);
    seed(written);
    for (DWORD flags : {DWORD(0), kNoWindow}) {
        SCOPED_TRACE(flags);
        bool shown = false, waitCursor = false, looked = false;
        // The device answers only once the dialog has been looked at, so the job is still running.
        device.pause(true);
        plat::ui::ScriptedModalSteps steps({[&](HWND d) {
            shown = IsWindowVisible(d);
            waitCursor = GetCursor() == LoadCursorW(nullptr, IDC_WAIT);
            looked = true;
            device.pause(false);
        }});
        HABIFDATA target = book();
        EXPECT_EQ(x.read(deviceName(), target, flags, nullptr), ABIF_OK);
        const auto lines = logLines();
        EXPECT_EQ(operations(lines), kReadSteps);
        expectSameBook(target, written);
        EXPECT_TRUE(looked);
        EXPECT_EQ(shown, flags == 0);
        EXPECT_EQ(waitCursor, flags != 0);
        // The steps end in this order, each with its code.
        const std::vector<std::string> ends = {"    ReadSpec: Start", "    ReadSpec: End(0x0)",
                                               "  ThreadFunc_ReadData: End(0x0)", "CProgressDlg::DoModal: End(1)"};
        auto at = lines.begin();
        for (const std::string& e : ends) {
            at = std::find(at, lines.end(), e);
            EXPECT_NE(at, lines.end()) << e;
        }
    }
}

TEST_F(DeviceSession, AnUpdateWritesOnlyWhatChangedAndReadsTheBookBack) {
    start();
    HABIFDATA base = book();
    fill(base);
    seed(base);
    struct Case {
        const char* name;
        const char* subject;  // the edited book's subject (nullptr: the same as the base)
        size_t steps;
        int sends;
    };
    for (const Case& c : {Case{"nothing changed", nullptr, 11, 0}, Case{"the subject", "Another", 13, 1}}) {
        SCOPED_TRACE(c.name);
        HABIFDATA edited = book(), target = book();
        fill(edited);
        if (c.subject) {
            // Only the subject differs: the edited book's is replaced.
            HABIFDATA only = book();
            CAbifFaxData f{};
            for (LONG i = 0; i < x.countFax(edited); ++i) {
                ASSERT_EQ(x.getFax(edited, i, &f), ABIF_OK);
                ASSERT_EQ(x.addFax(only, 1, &f), ABIF_OK);
            }
            CAbifFaxGroupData g{};
            ASSERT_EQ(x.getFaxGroup(edited, 0, &g), ABIF_OK);
            ASSERT_EQ(x.addFaxGroup(only, 1, &g), ABIF_OK);
            setSubject(only, c.subject);
            edited = only;
        }
        const int before = sends();
        EXPECT_EQ(x.update(deviceName(), base, edited, target, 0, nullptr), ABIF_OK);
        const auto ops = operations(logLines());
        EXPECT_EQ(ops.size(), c.steps);
        EXPECT_EQ(sends() - before, c.sends);
        EXPECT_EQ(std::count_if(ops.begin(), ops.end(), [](const std::string& o) { return o.rfind("Delete", 0) == 0; }), 0);
        if (c.subject) {
            EXPECT_NE(std::find(ops.begin(), ops.end(), "WriteEMailSubject"), ops.end());
            EXPECT_EQ(std::vector<std::string>(ops.end() - 7, ops.end() - 2),
                      std::vector<std::string>(kReadSteps.begin() + 4, kReadSteps.begin() + 9));
        }
        expectSameBook(target, edited);
    }
}

// The device's own store of its book, as it keeps it in its folder.
std::string deviceStore() {
    std::ifstream f(plat::hostRoot() / "device" / "M714e" / "book.bin", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// An update whose book holds more fax entries than the device's 200 slots, beside a changed
// e-mail entry that comes first: refused before anything is sent, the device's store as it was.
TEST_F(DeviceSession, ABookOverTheDevicesLimitsIsRefusedBeforeAnythingIsWritten) {
    start();
    HABIFDATA base = book();
    fill(base);
    seed(base);
    const std::string before = deviceStore();
    ASSERT_FALSE(before.empty());
    HABIFDATA edited = book(), target = book();
    ASSERT_EQ(x.limitFax(edited, -1), ABIF_OK);
    std::vector<CAbifFaxData> many(201);
    for (size_t i = 0; i < many.size(); ++i) {
        many[i].Id = WORD(i + 1);
        setText(many[i].Name, ("Entry " + std::to_string(i + 1)).c_str());
        setText(many[i].FaxNumber, "044-000-2");
    }
    ASSERT_EQ(x.addFax(edited, LONG(many.size()), many.data()), ABIF_OK);
    CAbifEMailData mail{};
    mail.Id = 1;
    setText(mail.Name, "New");
    setText(mail.Address, "new@example.org");
    ASSERT_EQ(x.addEMail(edited, 1, &mail), ABIF_OK);
    setSubject(edited, "Scan");
    const int sent = sends();
    EXPECT_EQ(x.update(deviceName(), base, edited, target, kNoWindow, nullptr), ABIF_E_LIMIT);
    EXPECT_EQ(sends(), sent);
    const auto ops = operations(logLines());
    EXPECT_EQ(std::count_if(ops.begin(), ops.end(),
                            [](const std::string& o) { return o.rfind("Write", 0) == 0 || o.rfind("Delete", 0) == 0; }),
              0);
    EXPECT_EQ(deviceStore(), before);
    HABIFDATA now = book();
    ASSERT_EQ(x.read(deviceName(), now, kNoWindow, nullptr), ABIF_OK);
    expectSameBook(now, base);
    EXPECT_EQ(x.countEMail(now), 0);
}

// A name of 32 Cyrillic letters fills its record's field but not the device's (its UTF-8 form
// takes 64 bytes of 32): the update writes it cut at a letter, the result names the field (a fax
// entry's name) and the log has its warning.
TEST_F(DeviceSession, ANameCutToFitTheDeviceIsReported) {
    start();
    HABIFDATA base = book();
    fill(base);
    seed(base);
    HABIFDATA edited = book(), target = book();
    CAbifFaxData f{};
    f.Id = 1;
    for (int i = 0; i < 32; ++i) f.Name[i] = WCHAR(0x0410 + i);
    setText(f.FaxNumber, "044-000-3");
    ASSERT_EQ(x.addFax(edited, 1, &f), ABIF_OK);
    setSubject(edited, "Scan");
    EXPECT_EQ(x.update(deviceName(), base, edited, target, kNoWindow, nullptr), AbifTextCutNotice(3, 1));
    EXPECT_TRUE(logHas("[WRN] CPabData::MakeWriteRequest: record 1 of type 3: field 1 cut to fit the device"));
    ASSERT_EQ(x.countFax(target), 1);
    CAbifFaxData back{};
    ASSERT_EQ(x.getFax(target, 0, &back), ABIF_OK);
    std::u16string expected;
    for (int i = 0; i < 16; ++i) expected += char16_t(0x0410 + i);
    EXPECT_EQ(TEXT_OF(back, Name), expected);
}

TEST_F(DeviceSession, SomeoneElsesChangeIsAskedAboutOrRefused) {
    start();
    HABIFDATA base = book();
    fill(base);
    seed(base);
    // Another program changes the device's fax entries.
    HABIFDATA theirs = book();
    fill(theirs);
    CAbifFaxData extra{};
    extra.Id = 9;
    setText(extra.Name, "Theirs");
    ASSERT_EQ(x.addFax(theirs, 1, &extra), ABIF_OK);
    seed(theirs);
    HABIFDATA mine = book();
    fill(mine);
    CAbifFaxData own{};
    own.Id = 8;
    setText(own.Name, "Mine");
    ASSERT_EQ(x.addFax(mine, 1, &own), ABIF_OK);
    struct Case {
        DWORD flags;
        std::vector<int> answers;
        DWORD result;
        bool written;
    };
    for (const Case& c : {Case{0x40, {}, ABIF_E_CANCELLED, false}, Case{0x20, {IDCANCEL}, ABIF_E_CANCELLED, false},
                          Case{0x20, {IDOK}, ABIF_OK, true}}) {
        SCOPED_TRACE(c.flags);
        plat::ui::ScriptedMessageBoxes boxes(c.answers);
        HABIFDATA target = book();
        const int before = sends();
        EXPECT_EQ(x.update(deviceName(), base, mine, target, c.flags, nullptr), c.result);
        EXPECT_EQ(sends() > before, c.written);
        const auto asked = plat::ui::messageBoxCalls();
        ASSERT_EQ(asked.size(), c.answers.size());
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].text, u"The device will be overwritten. Are you sure?");
            EXPECT_EQ(asked[0].caption, u"Warning");
        }
    }
}

TEST_F(DeviceSession, BusyAnswersFailBeforeWritingBeganAndAreWaitedOutAfter) {
    start();
    plat::setClock(std::make_shared<plat::ManualClock>());
    HABIFDATA base = book();
    fill(base);
    seed(base);
    HABIFDATA edited = book();
    fill(edited);
    CAbifFaxData more{};
    more.Id = 7;
    setText(more.Name, "More");
    ASSERT_EQ(x.addFax(edited, 1, &more), ABIF_OK);
    struct Case {
        const char* name;
        const char* fault;
        DWORD result;
        int retries;
    };
    const Case cases[] = {
        {"the first delete", "book-busy/send1", ABIF_E_BUSY, 0},
        {"the write after the delete", "book-busy/send2x3", ABIF_OK, 3},
        {"for ever after the delete", "book-busy/send2x100000", ABIF_E_BUSY, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ctl("fault " + std::string(c.fault)), "ok\n");
        HABIFDATA target = book();
        const DWORD startTick = GetTickCount();
        EXPECT_EQ(x.update(deviceName(), base, edited, target, kNoWindow, nullptr), c.result);
        const auto lines = logLines();
        const auto retries = std::count(lines.begin(), lines.end(), "  NeedToRetry: Retry");
        EXPECT_EQ(retries, c.retries);
        EXPECT_EQ(GetTickCount() - startTick, DWORD(200 * c.retries));
        if (c.result == ABIF_E_BUSY) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), "  NeedToRetry: Error(busy)"), lines.end());
        }
        // A later update starts clean.
        ASSERT_EQ(ctl("fault clear"), "ok\n");
        seed(base);
    }
}

fs::path marker(const char* name) { return plat::hostRoot() / name; }

bool waitFor(const fs::path& p) {
    for (int i = 0; i < 2000 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return fs::exists(p);
}

// The scanner side in a process of its own: the device command library's scan lock, held until
// the test lets it go.
TEST(DeviceSessionChild, HoldsTheScanLock) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by DeviceSession.ALockHeldByTheScannerSideFailsAtOnce";
    m714e::test::holdScanLockUntil(marker("locked"), marker("release"));
}

TEST_F(DeviceSession, ALockHeldByTheScannerSideFailsAtOnce) {
    start();
    plat::setClock(std::make_shared<plat::ManualClock>());
    const pid_t child = m714e::test::spawnChild("DeviceSessionChild.HoldsTheScanLock");
    ASSERT_GT(child, 0);
    ASSERT_TRUE(waitFor(marker("locked")));
    HABIFDATA target = book(), edited = book();
    fill(edited);
    const DWORD startTick = GetTickCount();
    EXPECT_EQ(x.read(deviceName(), target, kNoWindow, nullptr), ABIF_E_INUSE);
    EXPECT_EQ(operations(logLines()), (std::vector<std::string>{"Initialize", "Lock", "Dispose"}));
    EXPECT_EQ(x.update(deviceName(), target, edited, target, kNoWindow, nullptr), ABIF_E_INUSE);
    EXPECT_EQ(GetTickCount(), startTick);  // at once: no retry waited
    std::ofstream(marker("release")).put('1');
    EXPECT_EQ(m714e::test::waitChild(child, 60000), 0);
    EXPECT_EQ(x.read(deviceName(), target, kNoWindow, nullptr), ABIF_OK);
    EXPECT_EQ(x.countFax(target), 0);  // the refused update wrote nothing
}

TEST_F(DeviceSession, CancelWaitsHalfASecondThenEndsTheReadAfterItsRequest) {
    start();
    HABIFDATA written = book();
    fill(written);
    seed(written);
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    // The device answers nothing until the user has clicked: the read waits on its request.
    device.pause(true);
    bool enabledAtFirst = true, enabledAfter = false;
    // One step that comes back while the loop idles: first until the read waits on the device,
    // then until half a second of the clock has enabled Cancel.
    int phase = 0;
    std::function<void(HWND)> drive = [&](HWND d) {
        const HWND cancel = GetDlgItem(d, IDCANCEL);
        if (phase == 0 && logHas("    CheckPasswordLock: Start")) {
            enabledAtFirst = IsWindowEnabled(cancel);
            clock->advance(500);
            phase = 1;
        } else if (phase == 1 && IsWindowEnabled(cancel)) {
            enabledAfter = true;
            EXPECT_TRUE(ui::click(cancel));
            EXPECT_FALSE(IsWindowEnabled(cancel));
            EXPECT_EQ(ui::textOf(GetDlgItem(d, 1003)), u"Canceling...");
            device.pause(false);
            return;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        plat::ui::addModalSteps({drive});
    };
    plat::ui::ScriptedModalSteps steps({drive});
    HABIFDATA target = book();
    EXPECT_EQ(x.read(deviceName(), target, 0, nullptr), ABIF_E_CANCELLED);
    const auto lines = logLines();
    EXPECT_FALSE(enabledAtFirst);
    EXPECT_TRUE(enabledAfter);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CProgressDlg::DoModal: End(2)"), lines.end());
    const auto ops = operations(lines);
    ASSERT_GE(ops.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(ops[ops.size() - 2], "Unlock");
    EXPECT_EQ(ops.back(), "Dispose");
    // The running request ended, then nothing more was asked.
    EXPECT_EQ(std::find(ops.begin(), ops.end(), "ReadEMailBody"), ops.end());
    // The lock is free and the device closed: the next session opens it.
    EXPECT_EQ(x.read(deviceName(), target, kNoWindow, nullptr), ABIF_OK);
}

// Types the passcode into the prompt and presses OK, for each prompt in turn; a progress dialog
// that idles meanwhile is left alone.
struct PasscodeTyping {
    std::vector<std::u16string> passcodes;
    std::vector<std::u16string> prompts;  // the message each prompt showed
    size_t next = 0;
    std::function<void(HWND)> step = [this](HWND d) {
        if (!GetDlgItem(d, 1000)) {  // not the prompt
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            prompts.push_back(ui::textOf(GetDlgItem(d, 1017)));
            EXPECT_TRUE(ui::type(GetDlgItem(d, 1000), passcodes[next++]));
            EXPECT_TRUE(ui::click(GetDlgItem(d, IDOK)));
        }
        if (next < passcodes.size()) plat::ui::addModalSteps({step});
    };
};

TEST_F(DeviceSession, CertificationAsksOnlyWhenALockIsSet) {
    start();
    plat::ui::ScriptedModalSteps none({});
    plat::ui::ScriptedMessageBoxes boxes({});
    WCHAR passcode[5] = {};
    EXPECT_EQ(x.certify(deviceName(), 31, passcode), ABIF_OK);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    const auto ops = operations(logLines());
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "CheckPasswordLock"), 1);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "CheckPassword"), 0);
    EXPECT_EQ(x.certify(deviceName(), 0x1, passcode), ABIF_E_PASSCODE);  // nothing to try and no prompt
    EXPECT_EQ(x.certify(deviceName(), 0, nullptr), ABIF_OK);           // no check asked
}

TEST_F(DeviceSession, PromptedPasscodesAreCheckedByTheirDecimalValue) {
    start({"--scanfax-passcode", "123"});
    struct Case {
        const char* name;
        WORD language;
        DWORD flags;
        std::vector<std::u16string> typed;
        DWORD result;
        std::u16string prompt;
        std::u16string wrongText, caption;
    };
    const Case cases[] = {
        {"three wrong", 1033, 0x15, {u"1111", u"2222", u"3333"}, ABIF_E_PASSCODE,
         u"Scan/Fax Lock Password has been set in the device.\nEnter the password.", u"Invalid password. Please re-enter.",
         u"Warning"},
        {"one wrong in German", 1031, 0x5, {u"4444"}, ABIF_E_PASSCODE,
         u"Im Gerät ist ein Kennwort für die Scan-/Faxsperre festgelegt.\nGeben Sie das Kennwort ein.",
         u"Ungültiges Kennwort. Bitte erneut eingeben.", u"Warnung"},
        {"a leading zero", 1033, 0x5, {u"0123"}, ABIF_OK,
         u"Scan/Fax Lock Password has been set in the device.\nEnter the password.", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x.initialize(c.language);
        PasscodeTyping typing;
        typing.passcodes = c.typed;
        plat::ui::ScriptedModalSteps steps({typing.step});
        plat::ui::ScriptedMessageBoxes boxes(std::vector<int>(c.typed.size(), IDOK));
        WCHAR passcode[5] = {'z', 'z', 'z', 'z', 'z'};
        EXPECT_EQ(x.certify(deviceName(), c.flags, passcode), c.result);
        ASSERT_EQ(typing.prompts.size(), c.typed.size());
        for (const auto& p : typing.prompts) EXPECT_EQ(p, c.prompt);
        const auto calls = plat::ui::messageBoxCalls();
        if (c.result == ABIF_OK) {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(passcode)), u"0123");
        } else {
            ASSERT_EQ(calls.size(), c.typed.size());
            for (const auto& b : calls) {
                EXPECT_EQ(b.text, c.wrongText);
                EXPECT_EQ(b.caption, c.caption);
                EXPECT_EQ(b.type & MB_ICONMASK, UINT(MB_ICONSTOP));
            }
        }
    }
    x.initialize(0);
}

TEST_F(DeviceSession, GivenPasscodesAndDeviceNames) {
    start({"--scanfax-passcode", "123"});
    struct Case {
        const char* passcode;
        DWORD result;
        bool checked;  // the passcode went to the device
    };
    for (const Case& c : {Case{"123", ABIF_OK, true}, Case{"0123", ABIF_OK, true}, Case{"12a", ABIF_E_PASSCODE, false},
                          Case{"124", ABIF_E_PASSCODE, true}}) {
        SCOPED_TRACE(c.passcode);
        WCHAR passcode[8];
        setTextUnits(passcode, 8, c.passcode);
        EXPECT_EQ(x.certify(deviceName(), 0x3, passcode), c.result);
        const auto ops = operations(logLines());
        EXPECT_EQ(std::count(ops.begin(), ops.end(), "CheckPassword"), c.checked ? 1 : 0);
        // A read with it: a wrong or unusable passcode shows at the first request that carries it.
        HABIFDATA target = book();
        EXPECT_EQ(x.read(deviceName(), target, kNoWindow, passcode), c.result);
    }
    // "0123" is the word 00 00 00 7B before the scramble: on the wire each byte is that byte
    // exclusive-or the format's key byte.
    WCHAR leadingZero[8];
    setTextUnits(leadingZero, 8, "0123");
    ASSERT_EQ(x.certify(deviceName(), 0x3, leadingZero), ABIF_OK);
    const BYTE plain[4] = {0x00, 0x00, 0x00, 0x7B}, key[4] = {0x5A, 0xC3, 0x96, 0x3C};
    char wire[9];
    for (int i = 0; i < 4; ++i) std::snprintf(wire + 2 * i, 3, "%02x", plain[i] ^ key[i]);
    EXPECT_EQ(ctl("passcode"), "ok wire " + std::string(wire) + "\n");
    // An empty name is the default name, its terminator and nothing past them.
    WCHAR name[64];
    std::fill(std::begin(name), std::end(name), WCHAR(0x7777));
    name[0] = 0;
    HABIFDATA target = book();
    EXPECT_EQ(x.read(name, target, kNoWindow, nullptr), ABIF_E_PASSCODE);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"Corvane M714e Scanner");
    EXPECT_EQ(name[21], 0);
    EXPECT_EQ(name[22], WCHAR(0x7777));
    EXPECT_EQ(x.read(nullptr, target, kNoWindow, nullptr), ABIF_E_NULL);
    EXPECT_EQ(x.read(deviceName(), nullptr, kNoWindow, nullptr), ABIF_E_HANDLE);
}

TEST_F(DeviceSession, TheProgressAndTheWorkersQuestionsComeInTheCallersLanguage) {
    start();
    HABIFDATA base = book();
    fill(base);
    seed(base);
    x.initialize(1031);
    std::u16string caption, status;
    // Looks again while the loop idles until the worker has begun; the device waits meanwhile.
    device.pause(true);
    std::function<void(HWND)> look = [&](HWND d) {
        caption = ui::textOf(d);
        status = ui::textOf(GetDlgItem(d, 1003));
        if (status.empty()) {
            plat::ui::addModalSteps({look});
            return;
        }
        device.pause(false);
    };
    plat::ui::ScriptedModalSteps steps({look});
    HABIFDATA target = book();
    EXPECT_EQ(x.read(deviceName(), target, 0, nullptr), ABIF_OK);
    EXPECT_EQ(caption, u"Bitte warten...");
    EXPECT_EQ(status, u"Daten werden gelesen...");
    // The conflict question is asked on the worker thread, in the language it took over.
    HABIFDATA theirs = book(), mine = book();
    fill(theirs);
    CAbifFaxData entry{};
    entry.Id = 20;
    setText(entry.Name, "Theirs");
    ASSERT_EQ(x.addFax(theirs, 1, &entry), ABIF_OK);
    seed(theirs);
    fill(mine);
    setText(entry.Name, "Mine");
    ASSERT_EQ(x.addFax(mine, 1, &entry), ABIF_OK);
    plat::ui::ScriptedMessageBoxes boxes({IDCANCEL});
    EXPECT_EQ(x.update(deviceName(), base, mine, target, 0x20 | kNoWindow, nullptr), ABIF_E_CANCELLED);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, u"Die Daten im Gerät werden überschrieben. Möchten Sie fortfahren?");
    EXPECT_EQ(calls[0].caption, u"Warnung");
    x.initialize(0);
}

// Process B: reads the device's book that process A wrote and compares it record for record.
TEST_F(DeviceSession, ChildReadsTheBookBack) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by DeviceSession.ABookWrittenByOneProcessIsReadByAnother";
    loadBookport(false);
    HABIFDATA expected = book(), target = book();
    fill(expected);
    EXPECT_EQ(x.read(deviceName(), target, kNoWindow, nullptr), ABIF_OK);
    expectSameBook(target, expected);
}

TEST_F(DeviceSession, ABookWrittenByOneProcessIsReadByAnother) {
    start();
    HABIFDATA written = book();
    fill(written);
    seed(written);
    const pid_t child = m714e::test::spawnChild("DeviceSession.ChildReadsTheBookBack");
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child, 60000), 0);
}

}  // namespace
