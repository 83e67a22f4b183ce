// The fax addressing over the real address book library and the simulated device: a device book
// bookport wrote, read by the device page of a fax job's job-time sheet and added to its
// recipients, the fax data file its OK writes read back by the common library and turned into
// the job header's fax lines; the device page of a device another process holds or whose lock
// has a passcode; and CSV rows brought in through bookport's import wizard.
#include "fax_fixture.h"

#include <prsht.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "book_pages.h"
#include "bookport.h"
#include "bookport_resource.h"
#include "fax_book.h"
#include "faxlines.h"
#include "job_sheet.h"
#include "jobtext.h"
#include "sim_device.h"
#include "sti_command.h"
#include "test_child.h"

using namespace fax_fixture;

namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui::testing;

constexpr WORD kFidPasscode = 1865, kFidJobKind = 334, kFidFaxDataFile = 375, kFidFaxKit = 4125, kFidPrefixA = 5141,
               kFidPrefixAFlag = 5142, kFidDialOption = 4111;
constexpr DWORD kNoWindow = 0x800;
constexpr UINT kCtrlHeld = 0x0008;  // a click's keys, as the test API takes them
constexpr int kPcFaxBook = 4510, kDeviceBook = 4818, kDeviceRecipients = 4819, kDeviceAdd = 4811;
constexpr UINT kMsgDeviceBook = 5193, kMsgPasscode = 5194;

struct Entry {
    WORD id;
    const WCHAR* name;
    const WCHAR* number;
};
// The device's book: three entries and a group of two of them.
constexpr Entry kEntries[] = {{1, WTEXT("Alpha"), WTEXT("0301")}, {3, WTEXT("Beta"), WTEXT("0302")},
                              {5, WTEXT("Gamma"), WTEXT("0303")}};
constexpr WORD kGroupMembers[] = {1, 5};

fs::path marker(const char* name) { return plat::hostRoot() / name; }

bool waitFor(const fs::path& p) {
    for (int i = 0; i < 2000 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return fs::exists(p);
}

HWND currentPage(HWND sheet) { return PropSheet_GetCurrentPageHwnd(sheet); }

// The user's part of every modal loop while bookport's device calls run their own: the progress
// window of such a call is left to end by itself, any other window goes to `act`.
std::vector<plat::ui::ModalStep> userSteps(std::function<void(HWND)> act) {
    auto step = [act](HWND window) {
        if (ui::findByClass(window, WTEXT("msctls_progress32"))) {
            Sleep(2);
            return;
        }
        act(window);
    };
    return std::vector<plat::ui::ModalStep>(5000, step);
}

std::vector<WString> listLines(HWND list) {
    std::vector<WString> out;
    for (LRESULT k = 0; k < SendMessageW(list, LB_GETCOUNT, 0, 0); ++k) {
        WCHAR t[256] = {};
        (void)SendMessageW(list, LB_GETTEXT, WPARAM(k), LPARAM(t));
        out.emplace_back(t);
    }
    return out;
}

class FaxDeviceBook : public FaxPageSheet {
protected:
    void SetUp() override {
        FaxPageSheet::SetUp();
        if (HasFatalFailure()) return;
        state.permission = 1;
        plat::ui::clearMessageBoxCalls();
    }
    void TearDown() override {
        (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, driverKey().c_str());
        FaxPageSheet::TearDown();
        device.stop();
        m714e::test::removeDevtunnel();
    }
    // The device program with the device command library where bookport finds it, and bookport
    // registered as the setup registers it.
    void startDevice(std::vector<std::string> options = {}) {
        m714e::test::installDevtunnel();
        device.start(std::move(options));
        registerBookport();
    }
    // The device's book written through bookport's own exports, as its address book program does
    // (with the passcode of a locked device).
    void fillDevice(const WCHAR* passcode = nullptr) {
        HMODULE book = LoadLibraryW((programFolder() + WTEXT("bookport.dll")).c_str());
        ASSERT_NE(book, nullptr);
        auto create = reinterpret_cast<HABIFDATA(WINAPI*)()>(GetProcAddress(book, "ABIFData_Create"));
        auto destroy = reinterpret_cast<void(WINAPI*)(HABIFDATA)>(GetProcAddress(book, "ABIFData_Delete"));
        auto addFax = reinterpret_cast<DWORD(WINAPI*)(HABIFDATA, LONG, const CAbifFaxData*)>(
            GetProcAddress(book, "ABIFData_Add_Fax"));
        auto addGroup = reinterpret_cast<DWORD(WINAPI*)(HABIFDATA, LONG, const CAbifFaxGroupData*)>(
            GetProcAddress(book, "ABIFData_Add_FaxGroup"));
        auto update = reinterpret_cast<DWORD(WINAPI*)(LPWSTR, HABIFDATA, HABIFDATA, HABIFDATA, DWORD, LPCWSTR)>(
            GetProcAddress(book, "AbifDevice_UpdateData"));
        ASSERT_TRUE(create && destroy && addFax && addGroup && update);
        HABIFDATA before = create(), edited = create(), result = create();
        for (const Entry& e : kEntries) {
            CAbifFaxData r{};
            r.Id = e.id;
            BookSetName(r, e.name);
            BookSetNumber(r, e.number);
            EXPECT_EQ(addFax(edited, 1, &r), ABIF_OK);
        }
        CAbifFaxGroupData g{};
        g.Id = 2;
        BookSetName(g, WTEXT("Pair"));
        g.MemberCount = WORD(std::size(kGroupMembers));
        std::copy(std::begin(kGroupMembers), std::end(kGroupMembers), g.Members);
        EXPECT_EQ(addGroup(edited, 1, &g), ABIF_OK);
        WCHAR name[261] = {};
        constexpr DWORD kTryGivenPasscode = 0x3;
        const DWORD flags = kNoWindow | (passcode ? kTryGivenPasscode : 0);
        EXPECT_EQ(update(name, before, edited, result, flags, passcode), ABIF_OK);
        for (HABIFDATA h : {before, edited, result}) destroy(h);
        FreeLibrary(book);
    }
    // The settings a fax job of the M714e carries: its kind, the fax kit and the first dial prefix.
    void faxJobSettings() {
        set(kFidJobKind, 5);
        set(kFidFaxKit, 1);
        const WCHAR prefix[] = WTEXT("9");
        const WCHAR* p = prefix;
        ASSERT_EQ(DrvDmaSetValue(kFidPrefixA, dm.get(), pd.get(), 6, INT32(sizeof prefix), &p), 0);
        set(kFidPrefixAFlag, 1);
    }
    // The job header's fax lines for the block, from the common library's writer over the settings.
    std::vector<std::string> headerFaxLines(DrvDevmode* devmode, const BYTE* block, WORD count) {
        JobFaxRange range{0, WORD(count - 1), block};
        JobHeaderInput input{};
        input.devmode = devmode;
        input.printerData = pd.get();
        input.documentName = WTEXT("Weekly fax");
        input.faxRange = &range;
        const int size = Pjl_HeaderSize(description, nullptr);
        EXPECT_GT(size, 0);
        std::string header(size_t(std::max(size, 0)) + 1, '\0');
        const int n = Zjcl_BuildJobAttributesIn(description, nullptr, &input, header.data(), DWORD(header.size()));
        EXPECT_GT(n, 0);
        header.resize(size_t(std::max(n, 0)));
        std::vector<std::string> lines;
        for (size_t at = header.find("@FANU="); at != std::string::npos; at = header.find("@FANU=", at + 1)) {
            const size_t start = header.rfind('\n', at) + 1;
            lines.push_back(header.substr(start, header.find('\n', at) + 1 - start));
        }
        return lines;
    }

    m714e::test::SimDevice device;
};

// The whole road: the device page of the job-time sheet reads the book bookport wrote to the
// device, the group and then one of its members are added (the duplicate's question answered
// OK), and the OK writes the fax data file whose block holds the recipients in the order added
// and gives the job header its fax lines.
TEST_F(FaxDeviceBook, AFaxJobsSheetAddsFromTheDeviceBookAndItsFileGivesTheJobsFaxLines) {
    startDevice();
    if (HasFatalFailure()) return;
    fillDevice();
    faxJobSettings();
    std::vector<WString> bookLines, pageLines, sheetLines;
    std::vector<plat::ui::MessageBoxCall> asked;
    plat::ui::ScriptedMessageBoxes boxes(std::vector<int>(16, IDOK));
    auto bookSheet = [&](HWND sheet) {
        ASSERT_TRUE(PropSheet_SetCurSel(sheet, nullptr, 1));
        (void)ui::pump(sheet);
        HWND device = currentPage(sheet);
        ASSERT_NE(GetDlgItem(device, kDeviceBook), nullptr);
        HWND book = GetDlgItem(device, kDeviceBook);
        bookLines = listLines(book);
        plat::ui::clearMessageBoxCalls();
        ASSERT_TRUE(ui::choose(book, 3));  // the group sorts after its members
        ASSERT_TRUE(ui::click(GetDlgItem(device, kDeviceAdd)));
        // A plain click of an extended-selection list selects its line alone.
        (void)SendMessageW(book, LB_SETSEL, FALSE, -1);
        ASSERT_TRUE(ui::choose(book, 0));
        ASSERT_TRUE(ui::click(GetDlgItem(device, kDeviceAdd)));
        asked = plat::ui::messageBoxCalls();
        pageLines = listLines(GetDlgItem(device, kDeviceRecipients));
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
    };
    auto jobSheet = [&](HWND sheet) {
        HWND faxPage = currentPage(sheet);
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(faxPage, kFaxBook)));
        ASSERT_TRUE(ui::click(GetDlgItem(faxPage, kFaxBook)));
        sheetLines = listLines(GetDlgItem(faxPage, kFaxList));
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
    };
    plat::ui::ScriptedModalSteps steps(userSteps([&](HWND window) {
        HWND shown = currentPage(window);
        if (GetDlgItem(shown, kFaxList)) jobSheet(window);
        else if (GetDlgItem(shown, kPcFaxBook)) bookSheet(window);
        else {
            ADD_FAILURE() << "an unexpected window: " << plat::toUtf8(ui::textOf(window));
            (void)ui::click(ui::sheetButton(window, PSBTN_CANCEL));
        }
    }));
    auto in = std::make_unique<DrvDevmode>(*dm), out = std::make_unique<DrvDevmode>(*dm);
    ASSERT_EQ(JobSheet_Run(nullptr, printer, WTEXT("Weekly fax"), reinterpret_cast<DEVMODEW*>(out.get()),
                           reinterpret_cast<DEVMODEW*>(in.get()), DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
              1);
    ASSERT_EQ(bookLines.size(), 4u);
    EXPECT_EQ(bookLines[3].substr(0, 4), WTEXT("Pair"));
    // The entry already listed through the group is asked about once, by its number and name.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].type, UINT(MB_OKCANCEL | MB_ICONINFORMATION));
    const WString question(asked[0].text.begin(), asked[0].text.end());
    EXPECT_NE(question.find(WTEXT("0301")), WString::npos) << "the duplicate's question";
    EXPECT_NE(question.find(WTEXT("Alpha")), WString::npos);
    EXPECT_EQ(pageLines.size(), 3u);
    EXPECT_EQ(sheetLines.size(), 3u);

    // The data file the job's settings name, as the job reads it.
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    ASSERT_EQ(DrvDmaGetValue(kFidFaxDataFile, out.get(), nullptr, &kind, &size, &value), 0);
    const auto* named = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value));
    ASSERT_TRUE(named && named[0]);
    const WString file(named);
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<BYTE> bytes(GetFileSize(h, nullptr));
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(h, bytes.data(), DWORD(bytes.size()), &read, nullptr));
    CloseHandle(h);
    WORD count = 0;
    BYTE* block = FaxSendList_Get(printer, read, bytes.data(), &count);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(count, 3);
    FaxDialSettings dial{};
    dial.setting4111 = WORD(get(kFidDialOption));
    dial.prefixA[0] = WCHAR('9');
    dial.flagA = 1;
    std::vector<WString> numbers, names;
    std::vector<std::string> built;
    for (WORD k = 0; k < count; ++k) {
        FaxRecipient r{};
        ASSERT_EQ(DfaxBlock_CopyAddress(block, k, reinterpret_cast<BYTE*>(&r)), 1);
        numbers.emplace_back(r.number);
        names.emplace_back(FaxRecipient_Name(&r));
        char line[512] = {};
        DWORD length = 0;
        ASSERT_EQ(Zjcl_BuildFaxLines(1, reinterpret_cast<const FaxAddressRecord*>(&r), &dial, sizeof line, 1, 0, line,
                                     &length),
                  1);
        built.emplace_back(line);
    }
    EXPECT_EQ(numbers, (std::vector<WString>{WTEXT("0301"), WTEXT("0303"), WTEXT("0301")}));
    EXPECT_EQ(names, (std::vector<WString>{WTEXT("Alpha"), WTEXT("Gamma"), WTEXT("Alpha")}));
    // Speed-dial recipients dial with the first prefix.
    EXPECT_EQ(built, (std::vector<std::string>{"@PJL SET JOBATTR=\"@FANU=90301{21}{30}\"\r\n",
                                               "@PJL SET JOBATTR=\"@FANU=90303{21}{30}\"\r\n",
                                               "@PJL SET JOBATTR=\"@FANU=90301{21}{30}\"\r\n"}));
    EXPECT_EQ(headerFaxLines(out.get(), block, count), built);
    Mem_Free(block);
    (void)DeleteFileW(file.c_str());
}

// The other process: the device's lock held until the case lets it go.
TEST(FaxDeviceBookChild, HoldsTheDevicesLock) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by FaxDeviceBook.ADeviceAnotherProcessHoldsShowsItsMessage";
    const HMODULE lib = LoadLibraryW(WTEXT("C:\\Windows\\twain_32\\Corvane M714e\\devtunnel64.dll"));
    ASSERT_NE(lib, nullptr);
    auto command = reinterpret_cast<DWORD(WINAPI*)(DWORD, void*)>(GetProcAddress(lib, "StiCommand"));
    ASSERT_NE(command, nullptr);
    char name[] = "Corvane M714e Scanner";
    ASSERT_EQ(command(StiOpOpen, name), 0u);
    ASSERT_EQ(command(StiOpLock, nullptr), 0u);
    std::ofstream(marker("locked")).put('1');
    EXPECT_TRUE(waitFor(marker("release")));
    EXPECT_EQ(command(StiOpUnlock, nullptr), 0u);
    EXPECT_EQ(command(StiOpClose, nullptr), 0u);
}

TEST_F(FaxDeviceBook, ADeviceAnotherProcessHoldsShowsItsMessage) {
    startDevice();
    if (HasFatalFailure()) return;
    fillDevice();
    const pid_t child = m714e::test::spawnChild("FaxDeviceBookChild.HoldsTheDevicesLock");
    ASSERT_GT(child, 0);
    const bool locked = waitFor(marker("locked"));
    std::vector<WString> shown, lines;
    if (locked) {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        open(kBookDeviceDialogId, kBookDevicePageIndex, BookDeviceDlg_Proc);
        shown = boxTexts();
        lines = listLines(control(kDeviceBook));
    }
    std::ofstream(marker("release")).put('1');
    EXPECT_EQ(m714e::test::waitChild(child, 60000), 0);
    ASSERT_TRUE(locked);
    EXPECT_EQ(shown, std::vector<WString>{loaded(kMsgDeviceBook)});
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(IsWindowEnabled(control(kDeviceBook)));
    // Once the other process let go, the same page reads the book.
    close();
    plat::ui::ScriptedMessageBoxes none({});
    open(kBookDeviceDialogId, kBookDevicePageIndex, BookDeviceDlg_Proc);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(listLines(control(kDeviceBook)).size(), 4u);
}

// A device whose scan and fax lock has a passcode: the passcode of the job's settings opens it,
// a wrong or missing one leaves the device page with its message and nothing of the book.
TEST_F(FaxDeviceBook, TheSettingsPasscodeOpensTheDevicesLockAndAWrongOneShowsItsMessage) {
    startDevice({"--scanfax-passcode", "123"});
    if (HasFatalFailure()) return;
    fillDevice(WTEXT("123"));
    struct Case {
        const WCHAR* given;
        size_t lines;
        std::vector<WString> shown;
    } cases[] = {
        {WTEXT("123"), 4, {}},
        {WTEXT("999"), 0, {loaded(kMsgPasscode)}},
        {WTEXT(""), 0, {loaded(kMsgPasscode)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::toUtf8(c.given));
        setText(kFidPasscode, c.given, INT32((WString(c.given).size() + 1) * sizeof(WCHAR)));
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        open(kBookDeviceDialogId, kBookDevicePageIndex, BookDeviceDlg_Proc);
        if (HasFatalFailure()) return;
        EXPECT_EQ(boxTexts(), c.shown);
        EXPECT_EQ(listLines(control(kDeviceBook)).size(), c.lines);
        EXPECT_EQ(IsWindowEnabled(control(kDeviceBook)) != FALSE, c.lines != 0);
        close();
    }
}

// The import button: CSV rows chosen in bookport's wizard join the listed recipients as device
// book recipients with the first dial prefix; the wizard itself keeps the choice to the room the
// list has left.
TEST_F(FaxDeviceBook, TheImportButtonBringsCsvRowsInAsDeviceBookRecipients) {
    registerBookport();
    const WString csv = WTEXT("C:\\Import\\book.csv");
    {
        const fs::path p = plat::hostPath(csv);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << "Name,Fax\r\nCid,333\r\nann,111\r\nBob,222\r\n";
    }
    struct Case {
        int listed;
        std::vector<WString> numbers, names, messages;  // of the imported recipients
    } cases[] = {
        {1, {WTEXT("111"), WTEXT("333")}, {WTEXT("ann"), WTEXT("Cid")}, {}},
        {29, {WTEXT("111")}, {WTEXT("ann")}, {WTEXT("The maximum number of items you can import is 1.")}},
        // More listed than the device book's room (the description allows 40): the wizard takes
        // none, and the list stays full.
        {31, {}, {}, {WTEXT("The maximum number of items you can import is 0."),
                      WTEXT("The maximum number of items you can import is 0."), loaded(5001)}},
    };
    auto item = [](HWND sheet, int id) { return ui::findById(currentPage(sheet), id); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        emptyList();
        for (int k = 0; k < c.listed; ++k)
            ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("09") + WString(1, WCHAR('A' + k)), WTEXT("Listed"))));
        open();
        if (HasFatalFailure()) return;
        std::vector<plat::ui::ModalStep> steps;
        steps.push_back([&](HWND sheet) {
            ASSERT_TRUE(SetWindowTextW(item(sheet, IDC_IMPORT_PATH), csv.c_str()));
            ASSERT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_NEXT)));
        });
        steps.push_back([&](HWND sheet) {
            for (int row : {0, 1}) {
                ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_COLUMNS), row));
                ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON + row)));
            }
            ASSERT_TRUE(ui::click(item(sheet, IDC_IMPORT_FIRST_ROW_TITLE)));
            ASSERT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_NEXT)));
        });
        steps.push_back([](HWND) { Sleep(250); });  // the result page reads its source after its timer
        steps.push_back([](HWND rows) {
            // ann and Cid; when the wizard refuses both, ann alone.
            HWND left = ui::findById(rows, IDC_IMPORT_AVAILABLE), right = ui::findById(rows, IDC_IMPORT_CHOSEN);
            ASSERT_EQ(ListView_GetItemCount(left), 3);
            ASSERT_TRUE(ui::clickListViewItem(left, 0));
            ASSERT_TRUE(ui::clickListViewItem(left, 2, kCtrlHeld));
            ASSERT_TRUE(ui::click(ui::findById(rows, IDC_IMPORT_ADD)));
            if (ListView_GetItemCount(right) == 0) {
                ASSERT_TRUE(ui::clickListViewItem(left, 0));
                ASSERT_TRUE(ui::click(ui::findById(rows, IDC_IMPORT_ADD)));
            }
            ASSERT_TRUE(ui::click(ui::findById(rows, IDOK)));
        });
        steps.push_back([](HWND sheet) { ASSERT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_FINISH))); });
        {
            plat::ui::ScriptedMessageBoxes boxes(std::vector<int>(8, IDOK));
            plat::ui::ScriptedModalSteps scripted(std::move(steps));
            ASSERT_TRUE(ui::click(control(kFaxImport)));
            EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
            EXPECT_EQ(boxTexts(), c.messages);
        }
        std::vector<WString> numbers, names;
        std::vector<WORD> prefixes;
        for (INT32 k = c.listed; k < UiList_Count(fax()->recipients); ++k) {
            const auto* r = static_cast<const FaxRecipient*>(UiList_At(fax()->recipients, k));
            numbers.emplace_back(r->number);
            names.emplace_back(FaxRecipient_Name(r));
            prefixes.push_back(r->prefixSelector);
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(prefixes, std::vector<WORD>(c.numbers.size(), 2));
        EXPECT_EQ(lines().size(), size_t(c.listed) + c.numbers.size());
        close();
    }
    emptyList();
}

}  // namespace
