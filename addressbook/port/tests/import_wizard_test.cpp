// The import wizard as its callers run it, through bookport's Abif_Import, driven page by page as
// a user would: the source and destination pages, the column assignment, the result page and
// its row selection dialog, the files it reads, the messages it shows and what the caller's
// container holds afterwards.
#include "bookport.h"
#include "bookport_library.h"
#include "bookport_resource.h"
#include "plat_mapi_testing.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "record_text.h"
#include "sim_device.h"
#include "test_child.h"
#include "test_python.h"
#include "win/plat.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>
#include <winreg.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "wtext.h"

namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui::testing;
namespace mt = plat::mapi::testing;
using Step = plat::ui::ModalStep;

constexpr DWORD kSetDeviceFax = 1, kSetPcFax = 2, kSetAll = 14;
constexpr DWORD ImportFromMapi = 2;
// The keys a click holds, as the test API takes them.
constexpr UINT kShiftHeld = 0x0004, kCtrlHeld = 0x0008;
const WString kCsv = WTEXT("C:\\Import\\book.csv");
const WString kWab = WTEXT("C:\\Import\\contacts.wab");
const WString kWabKey = WTEXT("Software\\Microsoft\\WAB\\DLLPath");

HWND pageOf(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
HWND item(HWND sheet, int id) { return ui::findById(pageOf(sheet), id); }
WString textOf(HWND sheet, int id) { return ui::textOf(item(sheet, id)); }
void press(HWND sheet, int psbtn) { ASSERT_TRUE(ui::click(ui::sheetButton(sheet, psbtn))) << psbtn; }
void setPath(HWND sheet, const WString& path) { ASSERT_TRUE(SetWindowTextW(item(sheet, IDC_IMPORT_PATH), path.c_str())); }
// The result page reads its source once its short timer ran.
void letTheResultPageCollect(HWND) { Sleep(250); }
// The result page showing the count text, then Cancel.
Step cancelShowing(WString count) {
    return [count](HWND sheet) {
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_COUNT), count);
        press(sheet, PSBTN_CANCEL);
    };
}
// Boxes shown while steps remain would take a step: each is answered OK instead.
const std::vector<int> kOkToEveryBox(16, IDOK);

void writeFile(const WString& windowsPath, const std::string& bytes) {
    const fs::path p = plat::hostPath(windowsPath);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

CAbifFaxData faxRecord(WORD id, const char* name, const char* number) {
    CAbifFaxData r{};
    r.Id = id;
    setText(r.Name, name);
    setText(r.FaxNumber, number);
    return r;
}

std::vector<WString> boxTexts() {
    std::vector<WString> out;
    for (const auto& call : plat::ui::messageBoxCalls()) out.push_back(call.text);
    return out;
}

class ImportWizard : public ::testing::Test, protected BookportLibrary {
protected:
    void SetUp() override {
        mt::reset();
        loadBookport();
        bind(import, "Abif_Import");
        bind(initialize, "Abif_Initialize");
        bind(countFax, "ABIFData_GetCount_Fax");
        bind(getFax, "ABIFData_GetAt_Fax");
        bind(addFax, "ABIFData_Add_Fax");
        bind(countMyFax, "ABIFData_GetCount_MyFax");
        bind(getMyFax, "ABIFData_GetAt_MyFax");
        bind(countEMail, "ABIFData_GetCount_EMail");
        bind(limitFax, "ABIFData_SetLimit_Fax");
        initialize(1033);
    }
    void TearDown() override {
        if (initialize) initialize(1033);
        unloadBookport();
        WriteProfileStringW(WTEXT("Mail"), nullptr, nullptr);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kWabKey.c_str());
        fs::remove(mt::profileBook());
        fs::remove_all(plat::hostPath(WTEXT("C:\\Import")));
        const mt::Counts c = mt::counts();
        EXPECT_EQ(c.obtained, c.released);
        EXPECT_EQ(c.buffers, 0);
        EXPECT_EQ(c.initialized, 0);
        EXPECT_EQ(GetModuleHandleW(WTEXT("mapi32")), nullptr);
        EXPECT_EQ(GetModuleHandleW(WTEXT("wab32")), nullptr);
        mt::reset();
    }
    // The wizard run with the steps; its result.
    DWORD run(DWORD destinations, HABIFDATA h, std::vector<Step> steps, DWORD flags = 0, DWORD kind = 0) {
        plat::ui::ScriptedModalSteps scripted(std::move(steps));
        const DWORD rc = import(kind, nullptr, destinations, h, flags);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
        return rc;
    }
    std::vector<std::vector<WString>> faxes(HABIFDATA h) {
        std::vector<std::vector<WString>> out;
        for (LONG i = 0; i < countFax(h); ++i) {
            CAbifFaxData r{};
            EXPECT_EQ(getFax(h, i, &r), 0u);
            out.push_back({TEXT_OF(r, Name), TEXT_OF(r, FaxNumber)});
        }
        return out;
    }
    // Steps through the file page (path) and the assignment page (columns 0 and 1 to the first
    // two rows, the first row a title) to the result page.
    std::vector<Step> csvToResult(const WString& path, bool destinationPage = false) {
        std::vector<Step> s;
        s.push_back([path](HWND sheet) {
            setPath(sheet, path);
            press(sheet, PSBTN_NEXT);
        });
        if (destinationPage) s.push_back([](HWND sheet) { press(sheet, PSBTN_NEXT); });
        s.push_back([](HWND sheet) {
            for (int row : {0, 1}) {
                ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_COLUMNS), row));
                ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON + row)));
            }
            ASSERT_TRUE(ui::click(item(sheet, IDC_IMPORT_FIRST_ROW_TITLE)));
            press(sheet, PSBTN_NEXT);
        });
        s.push_back(letTheResultPageCollect);
        return s;
    }

    DWORD(WINAPI* import)(DWORD, LPCWSTR, DWORD, HABIFDATA, DWORD) = nullptr;
    DWORD(WINAPI* initialize)(WORD) = nullptr;
    LONG(WINAPI* countFax)(HABIFDATA) = nullptr;
    DWORD(WINAPI* getFax)(HABIFDATA, LONG, CAbifFaxData*) = nullptr;
    DWORD(WINAPI* addFax)(HABIFDATA, LONG, const CAbifFaxData*) = nullptr;
    LONG(WINAPI* countMyFax)(HABIFDATA) = nullptr;
    DWORD(WINAPI* getMyFax)(HABIFDATA, LONG, CAbifMyFaxData*) = nullptr;
    LONG(WINAPI* countEMail)(HABIFDATA) = nullptr;
    DWORD(WINAPI* limitFax)(HABIFDATA, LONG) = nullptr;
};

const std::string kThree = "Name,Fax\r\nCid,333\r\nann,111\r\nBob,222\r\n";

// With the set 1 a CSV goes from the file page straight to the assignment page, whose rows are
// the plain fax rows, and the rows chosen come back as device fax entries.
TEST_F(ImportWizard, ACsvWithTheDeviceFaxSetBecomesDeviceFaxEntries) {
    writeFile(kCsv, kThree);
    const HABIFDATA h = book();
    std::vector<Step> steps;
    steps.push_back([&](HWND sheet) {
        EXPECT_EQ(ui::textOf(sheet), WTEXT("Import Wizard"));  // the pages' caption, the sheet having none
        EXPECT_FALSE(IsWindowVisible(ui::sheetButton(sheet, PSBTN_BACK)));
        setPath(sheet, kCsv);
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back([&](HWND sheet) {
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_HEADING), WTEXT("Assign Items (Fax)"));
        EXPECT_EQ(textOf(sheet, IDC_ASSIGN_LABEL), WTEXT("N&ame:"));
        EXPECT_EQ(textOf(sheet, IDC_ASSIGN_LABEL + 1), WTEXT("&Phone Number:"));
        EXPECT_FALSE(IsWindowVisible(item(sheet, IDC_ASSIGN_LABEL + 2)));
        EXPECT_EQ(ui::textOf(item(sheet, IDC_ASSIGN_BUTTON)), WTEXT("Assign"));
        for (int row : {0, 1}) {
            ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_COLUMNS), row));
            ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON + row)));
        }
        EXPECT_EQ(textOf(sheet, IDC_ASSIGN_EDIT + 1), WTEXT("Fax"));
        EXPECT_EQ(ui::textOf(item(sheet, IDC_ASSIGN_BUTTON)), WTEXT("Cancel"));
        ASSERT_TRUE(ui::click(item(sheet, IDC_IMPORT_FIRST_ROW_TITLE)));
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back(letTheResultPageCollect);
    steps.push_back([](HWND rows) {
        HWND left = ui::findById(rows, IDC_IMPORT_AVAILABLE);
        ASSERT_EQ(ListView_GetItemCount(left), 3);
        EXPECT_EQ(ui::listViewText(left, 0), WTEXT("ann"));  // sorted by name, case folded
        EXPECT_FALSE(IsWindowEnabled(ui::findById(rows, IDC_IMPORT_ADD)));
        ASSERT_TRUE(ui::clickListViewItem(left, 0));
        ASSERT_TRUE(ui::clickListViewItem(left, 2, kCtrlHeld));
        ASSERT_TRUE(ui::click(ui::findById(rows, IDC_IMPORT_ADD)));
        HWND right = ui::findById(rows, IDC_IMPORT_CHOSEN);
        EXPECT_EQ(ListView_GetItemCount(right), 2);
        EXPECT_EQ(ListView_GetItemCount(left), 1);
        ASSERT_TRUE(ui::click(ui::findById(rows, IDOK)));
    });
    steps.push_back([](HWND sheet) {
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_COUNT), WTEXT("2 items will be imported."));
        EXPECT_EQ(ListView_GetItemCount(item(sheet, IDC_IMPORT_RESULT_LIST)), 2);
        press(sheet, PSBTN_FINISH);
    });
    EXPECT_EQ(run(kSetDeviceFax, h, std::move(steps)), 0u);
    EXPECT_EQ(faxes(h), (std::vector<std::vector<WString>>{{WTEXT("ann"), WTEXT("111")}, {WTEXT("Cid"), WTEXT("333")}}));
    EXPECT_EQ(countMyFax(h), 0);
}

// The destination page: what each set offers and selects, and the code the choice becomes.
TEST_F(ImportWizard, TheDestinationPageOffersWhatTheSetAllows) {
    writeFile(kCsv, kThree);
    struct Case {
        DWORD set;
        bool faxEnabled;
        int checkedFirst;
        int chosen;  // the button the user then picks
        int heading;
    } cases[] = {
        {kSetPcFax, false, IDC_IMPORT_TO_PC_FAX, IDC_IMPORT_TO_PC_FAX, IDS_ASSIGN_PCFAX},
        {kSetAll, true, IDC_IMPORT_TO_FAX, IDC_IMPORT_TO_EMAIL, IDS_ASSIGN_EMAIL},
        {12, true, IDC_IMPORT_TO_FAX, IDC_IMPORT_TO_FAX, IDS_ASSIGN_FAX},
    };
    const WString headings[] = {WTEXT("Assign Items (PC Fax Address Book)"), WTEXT("Assign Items (Fax)"),
                                WTEXT("Assign Items (E-Mail)")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const WString heading = headings[c.heading - IDS_ASSIGN_PCFAX];
        std::vector<Step> steps;
        steps.push_back([&](HWND sheet) {
            setPath(sheet, kCsv);
            press(sheet, PSBTN_NEXT);
        });
        steps.push_back([&](HWND sheet) {
            EXPECT_EQ(IsWindowEnabled(item(sheet, IDC_IMPORT_TO_FAX)) != 0, c.faxEnabled);
            EXPECT_EQ(IsWindowEnabled(item(sheet, IDC_IMPORT_TO_EMAIL)) != 0, c.faxEnabled);
            EXPECT_TRUE(IsWindowEnabled(item(sheet, IDC_IMPORT_TO_PC_FAX)));
            EXPECT_EQ(ui::checkOf(item(sheet, c.checkedFirst)), UINT(BST_CHECKED));
            EXPECT_TRUE(IsWindowVisible(ui::sheetButton(sheet, PSBTN_BACK)));
            ASSERT_TRUE(ui::click(item(sheet, c.chosen)));
            press(sheet, PSBTN_NEXT);
        });
        steps.push_back([&](HWND sheet) {
            EXPECT_EQ(textOf(sheet, IDC_IMPORT_HEADING), heading);
            const bool pcFax = c.chosen == IDC_IMPORT_TO_PC_FAX;
            EXPECT_EQ(IsWindowVisible(item(sheet, IDC_ASSIGN_LABEL + 3)) != 0, pcFax);
            press(sheet, PSBTN_BACK);
        });
        steps.push_back([&](HWND sheet) {
            EXPECT_EQ(ui::checkOf(item(sheet, c.chosen)), UINT(BST_CHECKED));  // the choice kept
            press(sheet, PSBTN_CANCEL);
        });
        EXPECT_EQ(run(c.set, book(), std::move(steps)), ABIF_E_CANCELLED);
    }
}

// The file page: the kinds offered, the path emptied by a change of kind or of the default book
// check, a dropped file's path, and the files it refuses with their messages.
TEST_F(ImportWizard, TheFilePageKeepsItsPathAndRefusesWhatItCannotRead) {
    writeFile(WTEXT("C:\\Import\\utf16.csv"), std::string("\xFF\xFEN\0a\0,\0b\0\r\0\n\0", 14));
    writeFile(kCsv, kThree);
    plat::ui::ScriptedMessageBoxes boxes(kOkToEveryBox);
    std::vector<Step> steps;
    steps.push_back([&](HWND sheet) {
        HWND kinds = item(sheet, IDC_IMPORT_KINDS);
        ASSERT_EQ(SendMessageW(kinds, LB_GETCOUNT, 0, 0), 2);  // no MAPI without MAPIX
        EXPECT_FALSE(IsWindowEnabled(item(sheet, IDC_IMPORT_DEFAULT_WAB)));
        setPath(sheet, kCsv);
        ASSERT_TRUE(ui::choose(kinds, 1));
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_PATH), WTEXT(""));
        EXPECT_TRUE(IsWindowEnabled(item(sheet, IDC_IMPORT_DEFAULT_WAB)));
        setPath(sheet, kWab);
        ASSERT_TRUE(ui::choose(kinds, 0));
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_PATH), WTEXT(""));
        ASSERT_TRUE(ui::choose(kinds, 1));
        setPath(sheet, kWab);
        ASSERT_TRUE(ui::click(item(sheet, IDC_IMPORT_DEFAULT_WAB)));
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_PATH), WTEXT(""));
        EXPECT_FALSE(IsWindowEnabled(item(sheet, IDC_IMPORT_PATH)));
        EXPECT_FALSE(IsWindowEnabled(item(sheet, IDC_IMPORT_BROWSE)));
        ASSERT_TRUE(ui::click(item(sheet, IDC_IMPORT_DEFAULT_WAB)));
        ASSERT_TRUE(ui::choose(kinds, 0));
        EXPECT_FALSE(IsWindowEnabled(item(sheet, IDC_IMPORT_DEFAULT_WAB)));
        ASSERT_TRUE(ui::dropFiles(item(sheet, IDC_IMPORT_PATH), {WTEXT("C:\\Import\\dropped.csv"), kCsv}));
    });
    steps.push_back([&](HWND sheet) {
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_PATH), WTEXT("C:\\Import\\dropped.csv"));
        press(sheet, PSBTN_NEXT);  // no such file
        setPath(sheet, WTEXT("C:\\Import"));
        press(sheet, PSBTN_NEXT);  // a folder
        setPath(sheet, WTEXT("C:\\Import\\utf16.csv"));
        press(sheet, PSBTN_NEXT);  // UTF-16
        EXPECT_TRUE(IsWindowVisible(item(sheet, IDC_IMPORT_KINDS)));  // still the file page
        press(sheet, PSBTN_CANCEL);
    });
    EXPECT_EQ(run(kSetDeviceFax, book(), std::move(steps)), ABIF_E_CANCELLED);
    EXPECT_EQ(boxTexts(), (std::vector<WString>{WTEXT("Unable to find the specified file."),
                                                WTEXT("Unable to find the specified file."),
                                                WTEXT("Unable to read the CSV file.")}));
}

// The file dialog's controls, as Windows numbers them: the name typed, the types, the files.
constexpr int kDialogName = 0x0480, kDialogTypes = 0x0470, kDialogFiles = 0x0460;

// Browse opens the file dialog on the path's folder with the kind's filter; OK puts the path
// chosen, with the kind's extension added, in the edit, Cancel leaves the edit as it was.
TEST_F(ImportWizard, BrowseOffersTheKindsFilesAndTakesThePathChosen) {
    writeFile(kCsv, kThree);
    writeFile(WTEXT("C:\\Import\\notes.txt"), "x");
    writeFile(kWab, "");
    std::vector<WString> csvListed, wabListed;
    WString csvType, wabType;
    std::vector<Step> steps;
    steps.push_back([&](HWND sheet) {
        setPath(sheet, kCsv);
        ASSERT_TRUE(ui::click(item(sheet, IDC_IMPORT_BROWSE)));
    });
    auto listed = [](HWND d, std::vector<WString>& out) {
        HWND files = GetDlgItem(d, kDialogFiles);
        for (LRESULT i = 0; i < SendMessageW(files, LB_GETCOUNT, 0, 0); ++i) {
            WCHAR name[MAX_PATH] = {};
            (void)SendMessageW(files, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(name));
            out.push_back(name);
        }
    };
    steps.push_back([&](HWND d) {
        listed(d, csvListed);
        csvType = ui::textOf(GetDlgItem(d, kDialogTypes));
        ASSERT_TRUE(SetWindowTextW(GetDlgItem(d, kDialogName), WTEXT("picked")));
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
    });
    steps.push_back([&](HWND sheet) {
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_PATH), WTEXT("C:\\Import\\picked.csv"));
        ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_KINDS), 1));
        setPath(sheet, kWab);
        ASSERT_TRUE(ui::click(item(sheet, IDC_IMPORT_BROWSE)));
    });
    steps.push_back([&](HWND d) {
        listed(d, wabListed);
        wabType = ui::textOf(GetDlgItem(d, kDialogTypes));
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
    });
    steps.push_back([&](HWND sheet) {
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_PATH), kWab);
        press(sheet, PSBTN_CANCEL);
    });
    EXPECT_EQ(run(kSetDeviceFax, book(), std::move(steps)), ABIF_E_CANCELLED);
    EXPECT_EQ(csvListed, std::vector<WString>{WTEXT("book.csv")});
    EXPECT_EQ(csvType, WTEXT("CSV File (*.csv)"));
    EXPECT_EQ(wabListed, std::vector<WString>{WTEXT("contacts.wab")});
    EXPECT_EQ(wabType, WTEXT("WAB File (*.wab)"));
}

// The assignment page: a column another row holds moves, a missing field is named, and going
// back and forth reads the file again only when the assignment changed.
TEST_F(ImportWizard, TheAssignmentMovesAColumnAndReadsTheFileOnlyForAChange) {
    writeFile(kCsv, "Name,Fax,Other\r\nCid,333,933\r\nann,111,911\r\n");
    plat::ui::ScriptedMessageBoxes boxes(kOkToEveryBox);
    std::vector<Step> steps;
    steps.push_back([&](HWND sheet) {
        setPath(sheet, kCsv);
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back([&](HWND sheet) {
        ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_COLUMNS), 1));
        ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON + 1)));
        ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON)));  // the same column: it moves
        EXPECT_EQ(textOf(sheet, IDC_ASSIGN_EDIT), WTEXT("Fax"));
        EXPECT_EQ(textOf(sheet, IDC_ASSIGN_EDIT + 1), WTEXT(""));
        EXPECT_EQ(ui::textOf(item(sheet, IDC_ASSIGN_BUTTON + 1)), WTEXT("Assign"));
        ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON)));  // unassigned again
        ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_COLUMNS), 0));
        ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON)));
        press(sheet, PSBTN_NEXT);  // only the name: refused
        EXPECT_TRUE(IsWindowVisible(item(sheet, IDC_IMPORT_COLUMNS)));
        ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_COLUMNS), 1));
        ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON + 1)));
        ASSERT_TRUE(ui::click(item(sheet, IDC_IMPORT_FIRST_ROW_TITLE)));
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back(letTheResultPageCollect);
    steps.push_back([](HWND rows) {
        ASSERT_TRUE(ui::clickListViewItem(ui::findById(rows, IDC_IMPORT_AVAILABLE), 0));
        ASSERT_TRUE(ui::click(ui::findById(rows, IDC_IMPORT_ADD)));
        ASSERT_TRUE(ui::click(ui::findById(rows, IDOK)));
    });
    steps.push_back([&](HWND sheet) {
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_COUNT), WTEXT("1 items will be imported."));
        // The file changes under the wizard: only a new reading shows it.
        writeFile(kCsv, "Name,Fax,Other\r\nDan,444,944\r\n");
        press(sheet, PSBTN_BACK);
    });
    steps.push_back([](HWND sheet) { press(sheet, PSBTN_NEXT); });
    steps.push_back(letTheResultPageCollect);
    steps.push_back([](HWND rows) {
        // Not read again: the old rows, the one chosen still chosen.
        EXPECT_EQ(ListView_GetItemCount(ui::findById(rows, IDC_IMPORT_AVAILABLE)), 1);
        EXPECT_EQ(ui::listViewText(ui::findById(rows, IDC_IMPORT_CHOSEN), 0), WTEXT("ann"));
        ASSERT_TRUE(ui::click(ui::findById(rows, IDCANCEL)));
    });
    steps.push_back([](HWND sheet) {
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_COUNT), WTEXT("1 items will be imported."));
        press(sheet, PSBTN_BACK);
    });
    steps.push_back([](HWND sheet) {
        ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON + 1)));
        ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_COLUMNS), 2));
        ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON + 1)));
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back(letTheResultPageCollect);
    steps.push_back([](HWND rows) {
        HWND left = ui::findById(rows, IDC_IMPORT_AVAILABLE);
        ASSERT_EQ(ListView_GetItemCount(left), 1);
        EXPECT_EQ(ui::listViewText(left, 0), WTEXT("Dan"));
        EXPECT_EQ(ui::listViewText(left, 0, 1), WTEXT("944"));
        EXPECT_EQ(ListView_GetItemCount(ui::findById(rows, IDC_IMPORT_CHOSEN)), 0);
        ASSERT_TRUE(ui::click(ui::findById(rows, IDCANCEL)));
    });
    steps.push_back(cancelShowing(WTEXT("0 items will be imported.")));
    EXPECT_EQ(run(kSetDeviceFax, book(), std::move(steps)), ABIF_E_CANCELLED);
    EXPECT_EQ(boxTexts(), (std::vector<WString>{WTEXT("Assign for\n\nPhone Number\n")}));
}

// A CSV that can no longer be read when the assignment page comes up ends the wizard at once
// with the reading's error, the caller's container untouched.
TEST_F(ImportWizard, ACsvGoneBeforeTheAssignmentPageEndsTheWizardWithItsError) {
    writeFile(kCsv, kThree);
    const CAbifFaxData kept = faxRecord(1, "Kept", "1");
    const HABIFDATA h = book();
    ASSERT_EQ(addFax(h, 1, &kept), 0u);
    std::vector<Step> steps;
    steps.push_back([](HWND sheet) {
        setPath(sheet, kCsv);
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back([](HWND sheet) {
        fs::remove(plat::hostPath(kCsv));
        press(sheet, PSBTN_NEXT);
    });
    EXPECT_EQ(run(kSetAll, h, std::move(steps)), DWORD(ERROR_FILE_NOT_FOUND));  // the open's Windows error
    EXPECT_EQ(faxes(h), (std::vector<std::vector<WString>>{{WTEXT("Kept"), WTEXT("1")}}));
}

// Cancel on every page leaves the caller's container as it was; Finish with nothing chosen
// empties it.
TEST_F(ImportWizard, CancelLeavesTheContainerAndAnEmptyFinishEmptiesIt) {
    writeFile(kCsv, kThree);
    const CAbifFaxData kept = faxRecord(7, "Kept", "77");
    for (size_t pages = 1; pages <= 4; ++pages) {
        SCOPED_TRACE(pages);
        const HABIFDATA h = book();
        ASSERT_EQ(addFax(h, 1, &kept), 0u);
        std::vector<Step> steps = csvToResult(kCsv, true);
        const size_t leading[] = {0, 1, 2, 4};  // the steps that lead to each page
        steps.resize(leading[pages - 1]);
        if (pages == 4) steps.push_back([](HWND rows) { ASSERT_TRUE(ui::click(ui::findById(rows, IDOK))); });
        steps.push_back([](HWND sheet) { press(sheet, PSBTN_CANCEL); });
        EXPECT_EQ(run(kSetAll, h, std::move(steps)), ABIF_E_CANCELLED);
        ASSERT_EQ(countFax(h), 1);
        CAbifFaxData back{};
        ASSERT_EQ(getFax(h, 0, &back), 0u);
        EXPECT_EQ(std::memcmp(&back, &kept, sizeof kept), 0);
    }
    const HABIFDATA h = book();
    ASSERT_EQ(addFax(h, 1, &kept), 0u);
    std::vector<Step> steps = csvToResult(kCsv, true);
    steps.push_back([](HWND rows) { ASSERT_TRUE(ui::click(ui::findById(rows, IDOK))); });
    steps.push_back([](HWND sheet) {
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_COUNT), WTEXT("0 items will be imported."));
        press(sheet, PSBTN_FINISH);
    });
    EXPECT_EQ(run(kSetAll, h, std::move(steps)), 0u);
    EXPECT_EQ(countFax(h), 0);
}

// The selection dialog under a limit of 3: Add of more is refused with the limit, the rows all
// start selected with the flag, and a header click sorts, a second reverses, with its mark.
TEST_F(ImportWizard, TheRowSelectionKeepsTheLimitAndSortsByItsHeaders) {
    writeFile(kCsv, "Name,Fax\r\nE,5\r\nc,3\r\nA,1\r\nd,4\r\nB,2\r\n");
    plat::ui::ScriptedMessageBoxes boxes(kOkToEveryBox);
    const HABIFDATA h = book();
    ASSERT_EQ(limitFax(h, 3), 0u);
    std::vector<Step> steps = csvToResult(kCsv);
    steps.push_back([](HWND rows) {
        HWND left = ui::findById(rows, IDC_IMPORT_AVAILABLE), right = ui::findById(rows, IDC_IMPORT_CHOSEN);
        EXPECT_EQ(ui::listViewSelection(left), (std::vector<int>{0, 1, 2, 3, 4}));
        ASSERT_TRUE(ui::click(ui::findById(rows, IDC_IMPORT_ADD)));
        EXPECT_EQ(ListView_GetItemCount(right), 0);
        HWND header = ListView_GetHeader(left);
        auto mark = [header](int column) {
            HDITEMW it{};
            it.mask = HDI_FORMAT | HDI_IMAGE;
            (void)SendMessageW(header, HDM_GETITEMW, WPARAM(column), reinterpret_cast<LPARAM>(&it));
            return (it.fmt & HDF_IMAGE) ? it.iImage : -1;
        };
        EXPECT_EQ(mark(0), 0);
        ASSERT_TRUE(ui::clickListViewColumn(left, 1));
        EXPECT_EQ(ui::listViewText(left, 0, 1), WTEXT("1"));
        EXPECT_EQ(mark(0), -1);
        EXPECT_EQ(mark(1), 0);
        ASSERT_TRUE(ui::clickListViewColumn(left, 1));
        EXPECT_EQ(ui::listViewText(left, 0), WTEXT("E"));
        EXPECT_EQ(mark(1), 1);
        ASSERT_TRUE(ui::clickListViewColumn(left, 0));
        EXPECT_EQ(ui::listViewText(left, 0), WTEXT("A"));
        EXPECT_EQ(ui::listViewText(left, 1), WTEXT("B"));  // letters folded
        ASSERT_TRUE(ui::clickListViewItem(left, 0));
        ASSERT_TRUE(ui::clickListViewItem(left, 2, kShiftHeld));
        ASSERT_TRUE(ui::click(ui::findById(rows, IDC_IMPORT_ADD)));
        EXPECT_EQ(ListView_GetItemCount(right), 3);
        ASSERT_TRUE(ui::doubleClickListViewItem(right, 0));  // back to the left
        EXPECT_EQ(ListView_GetItemCount(right), 2);
        ASSERT_TRUE(ui::click(ui::findById(rows, IDOK)));
    });
    steps.push_back([](HWND sheet) { press(sheet, PSBTN_FINISH); });
    EXPECT_EQ(run(kSetDeviceFax, h, std::move(steps), 0x200), 0u);
    EXPECT_EQ(boxTexts(), (std::vector<WString>{WTEXT("The maximum number of items you can import is 3.")}));
    EXPECT_EQ(faxes(h), (std::vector<std::vector<WString>>{{WTEXT("B"), WTEXT("2")}, {WTEXT("c"), WTEXT("3")}}));
}

void setWabPath(const WString& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kWabKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             DWORD(2 * (value.size() + 1))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// A Windows Address Book file and MAPI as sources: MAPI offered only with MAPIX 1, the result
// filled up to the destination's limit with the message that says so, a cancelled logon
// changing nothing and showing nothing.
TEST_F(ImportWizard, AddressBooksFillTheResultUpToTheLimit) {
    const std::string contacts = "contact Ann\n3001001F Ann\n3A24001F 111\ncontact Bob\n3001001F Bob\n3A24001F 222\n"
                                 "contact Cid\n3001001F Cid\n3A24001F 333\n";
    writeFile(kWab, contacts);
    const fs::path system = plat::hostPath(WTEXT("C:\\Import\\System"));
    fs::create_directories(system);
    fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / "wab32.so", system / "wab32.so");
    setWabPath(WTEXT("C:\\Import\\System\\wab32.dll"));
    ASSERT_TRUE(WriteProfileStringW(WTEXT("Mail"), WTEXT("MAPIX"), WTEXT("1")));
    fs::create_directories(mt::profileBook().parent_path());
    std::ofstream(mt::profileBook()) << contacts;
    mt::setSelection({"Ann", "Bob", "Cid"});
    plat::ui::ScriptedMessageBoxes boxes(kOkToEveryBox);
    const HABIFDATA h = book();
    ASSERT_EQ(limitFax(h, 2), 0u);
    std::vector<Step> steps;
    steps.push_back([&](HWND sheet) {
        HWND kinds = item(sheet, IDC_IMPORT_KINDS);
        ASSERT_EQ(SendMessageW(kinds, LB_GETCOUNT, 0, 0), 3);
        ASSERT_TRUE(ui::choose(kinds, 1));
        setPath(sheet, kWab);
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back(letTheResultPageCollect);
    steps.push_back([&](HWND sheet) {
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_COUNT), WTEXT("2 items will be imported."));
        EXPECT_EQ(ListView_GetItemCount(item(sheet, IDC_IMPORT_RESULT_LIST)), 2);
        press(sheet, PSBTN_BACK);
    });
    steps.push_back([&](HWND sheet) {
        ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_KINDS), 2));
        EXPECT_FALSE(IsWindowEnabled(item(sheet, IDC_IMPORT_PATH)));
        mt::setLogonResult(HRESULT(0x80040113));
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back(letTheResultPageCollect);
    steps.push_back([&](HWND sheet) {
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_COUNT), WTEXT("0 items will be imported."));
        EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u);
        mt::setLogonResult(0);
        ASSERT_TRUE(ui::click(item(sheet, IDC_IMPORT_RESELECT)));
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_COUNT), WTEXT("2 items will be imported."));
        press(sheet, PSBTN_FINISH);
    });
    EXPECT_EQ(run(kSetDeviceFax, h, std::move(steps)), 0u);
    const WString cut = WTEXT("The maximum number of items you can import is 2. Those items that exceeded the limit have been canceled.");
    EXPECT_EQ(boxTexts(), (std::vector<WString>{cut, cut}));
    EXPECT_EQ(faxes(h), (std::vector<std::vector<WString>>{{WTEXT("Ann"), WTEXT("111")}, {WTEXT("Bob"), WTEXT("222")}}));
}

// A drag from the left list: dropped on the right one it moves the selection under the same
// limit as Add; dropped elsewhere, or ended with Escape, it moves nothing. The cursor tells a
// list from elsewhere.
TEST_F(ImportWizard, ADragBetweenTheListsMovesAsAddAndDeleteDo) {
    writeFile(kCsv, "Name,Fax\r\nA,1\r\nB,2\r\nC,3\r\nD,4\r\n");
    plat::ui::ScriptedMessageBoxes boxes(kOkToEveryBox);
    const HABIFDATA h = book();
    ASSERT_EQ(limitFax(h, 3), 0u);
    std::vector<Step> steps = csvToResult(kCsv);
    steps.push_back([this](HWND rows) {
        HWND left = ui::findById(rows, IDC_IMPORT_AVAILABLE), right = ui::findById(rows, IDC_IMPORT_CHOSEN);
        auto centreOf = [left](HWND target) {
            RECT r{};
            EXPECT_TRUE(GetClientRect(target, &r));
            POINT p{r.right / 2, r.bottom / 2};
            (void)MapWindowPoints(target, left, &p, 1);
            return p;
        };
        RECT first{};
        first.left = LVIR_LABEL;
        ASSERT_TRUE(SendMessageW(left, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
        const POINT onFirst{first.left + 4, (first.top + first.bottom) / 2};
        // Four rows start selected: over the limit of 3.
        ASSERT_TRUE(ui::drag(left, onFirst, centreOf(right)));
        EXPECT_EQ(ListView_GetItemCount(right), 0);
        EXPECT_EQ(GetCapture(), nullptr);
        ASSERT_TRUE(ui::clickListViewItem(left, 0));
        ASSERT_TRUE(ui::clickListViewItem(left, 1, kCtrlHeld));
        ASSERT_TRUE(ui::drag(left, onFirst, centreOf(ui::findById(rows, IDC_IMPORT_ADD))));  // not a list
        EXPECT_EQ(ListView_GetItemCount(right), 0);
        ASSERT_TRUE(ui::drag(left, onFirst, centreOf(right)));
        ASSERT_EQ(ListView_GetItemCount(right), 2);
        EXPECT_EQ(ui::listViewText(right, 0), WTEXT("A"));
        EXPECT_EQ(ui::listViewText(right, 1), WTEXT("B"));
        // Pressed and moved, then Escape: the drag ends, the dialog stays and nothing moves.
        const LPARAM at = MAKELPARAM(onFirst.x, onFirst.y), away = MAKELPARAM(onFirst.x + 40, onFirst.y + 40);
        (void)SendMessageW(left, WM_LBUTTONDOWN, 0x0001, at);
        (void)SendMessageW(left, WM_MOUSEMOVE, 0x0001, away);
        EXPECT_EQ(GetCapture(), rows);
        const HCURSOR overList = LoadCursorW(module, MAKEINTRESOURCEW(IDC_DRAG_OVER_LIST));
        const HCURSOR outside = LoadCursorW(module, MAKEINTRESOURCEW(IDC_DRAG_OUTSIDE));
        ASSERT_TRUE(overList && outside && overList != outside);
        EXPECT_EQ(GetCursor(), overList);
        POINT button = centreOf(ui::findById(rows, IDC_IMPORT_ADD));
        (void)MapWindowPoints(left, rows, &button, 1);
        (void)SendMessageW(rows, WM_MOUSEMOVE, 0x0001, MAKELPARAM(button.x, button.y));
        EXPECT_EQ(GetCursor(), outside);
        ASSERT_TRUE(ui::pressKey(rows, VK_ESCAPE));
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_TRUE(IsWindow(rows));
        EXPECT_EQ(ListView_GetItemCount(right), 2);
        ASSERT_TRUE(ui::click(ui::findById(rows, IDOK)));
    });
    steps.push_back([](HWND sheet) { press(sheet, PSBTN_FINISH); });
    EXPECT_EQ(run(kSetDeviceFax, h, std::move(steps), 0x200), 0u);
    EXPECT_EQ(boxTexts(), (std::vector<WString>{WTEXT("The maximum number of items you can import is 3.")}));
    EXPECT_EQ(countFax(h), 2);
}

// With the default address book checked no file is asked for: the reader opens the user's own.
TEST_F(ImportWizard, TheDefaultAddressBookNeedsNoFile) {
    const fs::path system = plat::hostPath(WTEXT("C:\\Import\\System"));
    fs::create_directories(system);
    fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / "wab32.so", system / "wab32.so");
    setWabPath(WTEXT("C:\\Import\\System\\wab32.dll"));
    fs::create_directories(mt::defaultWabBook().parent_path());
    std::ofstream(mt::defaultWabBook()) << "contact Own\n3001001F Own\n3A24001F 555\n";
    mt::setSelection({"Own"});
    std::vector<Step> steps;
    steps.push_back([](HWND sheet) {
        ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_KINDS), 1));
        ASSERT_TRUE(ui::click(item(sheet, IDC_IMPORT_DEFAULT_WAB)));
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back(letTheResultPageCollect);
    steps.push_back([](HWND sheet) { press(sheet, PSBTN_FINISH); });
    const HABIFDATA h = book();
    EXPECT_EQ(run(kSetDeviceFax, h, std::move(steps)), 0u);
    EXPECT_EQ(faxes(h), (std::vector<std::vector<WString>>{{WTEXT("Own"), WTEXT("555")}}));
    fs::remove(mt::defaultWabBook());
}

// A reader that fails (the registered library has no WABOpen) shows its message, changes nothing
// and leaves Finish disabled.
TEST_F(ImportWizard, AFailingReaderShowsItsMessageAndDisablesFinish) {
    writeFile(kWab, "contact Ann\n3001001F Ann\n3A24001F 111\n");
    const fs::path system = plat::hostPath(WTEXT("C:\\Import\\System"));
    fs::create_directories(system);
    fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / "mapi32.so", system / "nowabopen.so");
    setWabPath(WTEXT("C:\\Import\\System\\nowabopen.dll"));
    mt::setSelection({"Ann"});
    plat::ui::ScriptedMessageBoxes boxes(kOkToEveryBox);
    std::vector<Step> steps;
    steps.push_back([](HWND sheet) {
        ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_KINDS), 1));
        setPath(sheet, kWab);
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back(letTheResultPageCollect);
    steps.push_back([](HWND sheet) {
        EXPECT_FALSE(IsWindowEnabled(ui::sheetButton(sheet, PSBTN_FINISH)));
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_COUNT), WTEXT("0 items will be imported."));
        press(sheet, PSBTN_CANCEL);
    });
    const HABIFDATA h = book();
    EXPECT_EQ(run(kSetDeviceFax, h, std::move(steps)), ABIF_E_CANCELLED);
    EXPECT_EQ(boxTexts(), std::vector<WString>{WTEXT("Unable to import.")});
}

// German pages, dialog and messages after Abif_Initialize(1031).
TEST_F(ImportWizard, TheWizardSpeaksTheLanguageTheCallerSet) {
    writeFile(kCsv, kThree);
    initialize(1031);
    plat::ui::ScriptedMessageBoxes boxes(kOkToEveryBox);
    std::vector<Step> steps;
    steps.push_back([&](HWND sheet) {
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_HEADING), WTEXT("Zu importierende Datei auswählen"));
        EXPECT_EQ(ui::textOf(sheet), WTEXT("Import-Assistent"));
        setPath(sheet, kCsv);
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back([](HWND sheet) {
        EXPECT_EQ(textOf(sheet, IDC_IMPORT_HEADING), WTEXT("Elemente zuweisen (Fax)"));
        press(sheet, PSBTN_NEXT);
        ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_COLUMNS), 0));
        ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON)));
        ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_COLUMNS), 1));
        ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON + 1)));
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back(letTheResultPageCollect);
    steps.push_back([](HWND rows) {
        EXPECT_EQ(ui::textOf(rows), WTEXT("Zu importierende Daten auswählen"));
        EXPECT_EQ(ui::textOf(ui::findById(rows, IDC_IMPORT_ADD)), WTEXT("&Hinzufügen >>"));
        ASSERT_TRUE(ui::click(ui::findById(rows, IDCANCEL)));
    });
    steps.push_back(cancelShowing(WTEXT("0 Einträge werden importiert.")));
    EXPECT_EQ(run(kSetDeviceFax, book(), std::move(steps)), ABIF_E_CANCELLED);
    EXPECT_EQ(boxTexts(), (std::vector<WString>{WTEXT("Zuweisen für\n\nName\nRufnummer\n")}));
    ASSERT_EQ(plat::ui::messageBoxCalls().size(), 1u);
    EXPECT_EQ(plat::ui::messageBoxCalls()[0].caption, WTEXT("Warnung"));
}

// Lines of hexadecimal UTF-8 fields as csv_check.py and qad_read.py print them, each line break
// inside a field read as one LF.
std::vector<std::vector<std::string>> hexRows(const std::string& printed) {
    std::vector<std::vector<std::string>> rows;
    size_t at = 0;
    for (size_t end; (end = printed.find('\n', at)) != std::string::npos; at = end + 1) {
        std::vector<std::string> row;
        const std::string line = printed.substr(at, end - at);
        for (size_t f = 0;;) {
            const size_t comma = std::min(line.find(',', f), line.size());
            const std::string hex = line.substr(f, comma - f);
            std::string text;
            for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2) text.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
            for (size_t crlf; (crlf = text.find("\r\n")) != std::string::npos;) text.erase(crlf, 1);
            row.push_back(text);
            if (comma == line.size()) break;
            f = comma + 1;
        }
        rows.push_back(row);
    }
    return rows;
}

// A CSV python3's csv module writes (UTF-8 with a byte-order mark, a quoted note across lines)
// imported through the wizard into the PC-fax book destination and written as the book's file:
// python3's reader of the format finds the CSV's records.
TEST_F(ImportWizard, APythonCsvReachesThePcFaxBookFileWhole) {
    DWORD(WINAPI* writeBook)(LPCWSTR, HABIFDATA, DWORD) = nullptr;
    bind(writeBook, "AbifGADFile_Write");
    const fs::path csvFile = plat::hostPath(kCsv);
    fs::create_directories(csvFile.parent_path());
    const auto wrote = m714e::test::capture("/usr/bin/python3 " M714E_CSV_CHECK " write " + csvFile.string());
    ASSERT_EQ(wrote.status, 0) << wrote.out;
    const auto csvRows = hexRows(wrote.out);
    ASSERT_EQ(csvRows.size(), 4u);
    std::vector<Step> steps;
    steps.push_back([&](HWND sheet) {
        setPath(sheet, kCsv);
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back([](HWND sheet) {
        EXPECT_EQ(ui::checkOf(item(sheet, IDC_IMPORT_TO_PC_FAX)), UINT(BST_CHECKED));
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back([](HWND sheet) {
        for (int row : {0, 1, 2, 3}) {
            ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_COLUMNS), row));
            ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON + row)));
        }
        ASSERT_TRUE(ui::click(item(sheet, IDC_IMPORT_FIRST_ROW_TITLE)));
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back(letTheResultPageCollect);
    steps.push_back([](HWND rows) {
        ASSERT_TRUE(ui::click(ui::findById(rows, IDC_IMPORT_ADD)));  // every row starts selected
        ASSERT_TRUE(ui::click(ui::findById(rows, IDOK)));
    });
    steps.push_back([](HWND sheet) { press(sheet, PSBTN_FINISH); });
    const HABIFDATA h = book();
    ASSERT_EQ(run(kSetPcFax, h, std::move(steps), 0x200), 0u);
    ASSERT_EQ(countMyFax(h), 3);
    const WString qad = WTEXT("C:\\Import\\book.qad");
    ASSERT_EQ(writeBook(qad.c_str(), h, 0), 0u);
    const auto read = m714e::test::capture("/usr/bin/python3 " M714E_QAD_READ " " + plat::hostPath(qad).string() + " 2>&1");
    ASSERT_EQ(read.status, 0) << read.out;
    auto bookRows = hexRows(read.out);
    std::vector<std::vector<std::string>> expected(csvRows.begin() + 1, csvRows.end());
    std::sort(bookRows.begin(), bookRows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bookRows, expected);
}

// A PC-fax book exported with bookport's export and imported again through the wizard, for a
// book the ANSI code page holds, one of Cyrillic and Japanese names and a mix: every entry comes
// back with its texts.
TEST_F(ImportWizard, AnExportedBookComesBackWholeThroughTheWizard) {
    DWORD(WINAPI* exportCsv)(LPCWSTR, DWORD, HABIFDATA) = nullptr;
    DWORD(WINAPI* addMyFax)(HABIFDATA, LONG, const CAbifMyFaxData*) = nullptr;
    bind(exportCsv, "Abif_Export");
    bind(addMyFax, "ABIFData_Add_MyFax");
    auto entry = [](const WCHAR* name, const WCHAR* number, const WCHAR* company) {
        CAbifMyFaxData r{};
        std::copy_n(name, std::char_traits<WCHAR>::length(name), r.Name);
        std::copy_n(number, std::char_traits<WCHAR>::length(number), r.FaxNumber);
        std::copy_n(company, std::char_traits<WCHAR>::length(company), r.Company);
        return r;
    };
    const struct {
        const char* what;
        std::vector<CAbifMyFaxData> entries;
    } cases[] = {
        {"Latin-1", {entry(WTEXT("Zo\u00eb"), WTEXT("1"), WTEXT("Caf\u00e9")), entry(WTEXT("Jos\u00e9"), WTEXT("2"), WTEXT(""))}},
        {"Cyrillic and Japanese",
         {entry(WTEXT("\u041a\u0438\u0440\u0438\u043b\u043b"), WTEXT("3"), WTEXT("")),
          entry(WTEXT("\u5c71\u7530 \u592a\u90ce"), WTEXT("4"), WTEXT("\u682a\u5f0f\u4f1a\u793e"))}},
        {"a mix", {entry(WTEXT("Zo\u00eb"), WTEXT("5"), WTEXT("")), entry(WTEXT("\u0410\u043d\u043d\u0430"), WTEXT("6"), WTEXT("x"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HABIFDATA exported = book();
        ASSERT_EQ(addMyFax(exported, LONG(c.entries.size()), c.entries.data()), 0u);
        fs::create_directories(plat::hostPath(kCsv).parent_path());
        const DWORD rc = exportCsv(kCsv.c_str(), 1, exported);
        EXPECT_TRUE(rc == 0 || rc == ABIF_S_EXPORTED_UTF8) << rc;
        std::vector<Step> steps;
        steps.push_back([&](HWND sheet) {
            setPath(sheet, kCsv);
            press(sheet, PSBTN_NEXT);
        });
        steps.push_back([](HWND sheet) { press(sheet, PSBTN_NEXT); });
        steps.push_back([](HWND sheet) {
            for (int row : {0, 1, 2}) {
                ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_COLUMNS), row));
                ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON + row)));
            }
            press(sheet, PSBTN_NEXT);
        });
        steps.push_back(letTheResultPageCollect);
        steps.push_back([](HWND rows) {
            ASSERT_TRUE(ui::click(ui::findById(rows, IDC_IMPORT_ADD)));  // every row starts selected
            ASSERT_TRUE(ui::click(ui::findById(rows, IDOK)));
        });
        steps.push_back([](HWND sheet) { press(sheet, PSBTN_FINISH); });
        const HABIFDATA imported = book();
        ASSERT_EQ(run(kSetPcFax, imported, std::move(steps), 0x200), 0u);
        std::vector<std::vector<WString>> got, want;
        for (LONG i = 0; i < countMyFax(imported); ++i) {
            CAbifMyFaxData r{};
            ASSERT_EQ(getMyFax(imported, i, &r), 0u);
            got.push_back({TEXT_OF(r, Name), TEXT_OF(r, FaxNumber), TEXT_OF(r, Company)});
        }
        for (const CAbifMyFaxData& r : c.entries) want.push_back({TEXT_OF(r, Name), TEXT_OF(r, FaxNumber), TEXT_OF(r, Company)});
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

// Each page inside the wizard and the row selection dialog pictured in each of the library's
// languages: every text inside its control, the chosen list with its item and sort icons.
TEST_F(ImportWizard, PagesAndTheRowDialogShowTheirTextsWholeInEachLanguage) {
    const fs::path fonts = plat::hostPath(WTEXT("C:\\Windows\\Fonts"));
    fs::create_directories(fonts);
    fs::copy_file(plat::ui::installedFontFile(WTEXT("DejaVu Sans"), 400, false), fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    const fs::path out = plat::hostRoot() / "import-pictures";
    fs::create_directories(out);
    writeFile(kCsv, "Name,Fax,Firm,Note\r\nAnn,111,Acme,\"first\r\nsecond\"\r\n");
    std::vector<std::string> manifests;
    auto picture = [&](HWND window) {
        const std::string name = (out / ("p" + std::to_string(manifests.size()))).string();
        ASSERT_TRUE(ui::writePictureManifest(window, name + ".png", name + ".json"));
        manifests.push_back(name + ".json");
    };
    const WORD languages[] = {1030, 1031, 1033, 1036, 1040, 1043, 1045, 1046, 1049, 1053, 3082};
    for (WORD language : languages) {
        SCOPED_TRACE(language);
        initialize(language);
        std::vector<Step> steps;
        steps.push_back([&](HWND sheet) {
            picture(sheet);
            setPath(sheet, kCsv);
            press(sheet, PSBTN_NEXT);
        });
        steps.push_back([&](HWND sheet) {
            picture(sheet);
            ASSERT_TRUE(ui::click(item(sheet, IDC_IMPORT_TO_PC_FAX)));
            press(sheet, PSBTN_NEXT);
        });
        steps.push_back([&](HWND sheet) {
            for (int row : {0, 1, 2, 3}) {
                ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_COLUMNS), row));
                ASSERT_TRUE(ui::click(item(sheet, IDC_ASSIGN_BUTTON + row)));
            }
            ASSERT_TRUE(ui::click(item(sheet, IDC_IMPORT_FIRST_ROW_TITLE)));
            picture(sheet);
            press(sheet, PSBTN_NEXT);
        });
        steps.push_back(letTheResultPageCollect);
        steps.push_back([&](HWND rows) {
            HWND left = ui::findById(rows, IDC_IMPORT_AVAILABLE), right = ui::findById(rows, IDC_IMPORT_CHOSEN);
            EXPECT_EQ(ui::listViewText(left, 0, 3), WTEXT("first second"));
            ASSERT_TRUE(ui::clickListViewItem(left, 0));
            ASSERT_TRUE(ui::click(ui::findById(rows, IDC_IMPORT_ADD)));
            HIMAGELIST marks = reinterpret_cast<HIMAGELIST>(
                SendMessageW(ListView_GetHeader(right), HDM_GETIMAGELIST, 0, 0));
            EXPECT_EQ(ImageList_GetImageCount(marks), 2);
            HIMAGELIST items = reinterpret_cast<HIMAGELIST>(SendMessageW(right, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
            EXPECT_EQ(ImageList_GetImageCount(items), 1);
            picture(rows);
            ASSERT_TRUE(ui::click(ui::findById(rows, IDOK)));
        });
        steps.push_back([&](HWND sheet) {
            picture(sheet);
            press(sheet, PSBTN_CANCEL);
        });
        EXPECT_EQ(run(kSetAll, book(), std::move(steps)), ABIF_E_CANCELLED);
    }
    ASSERT_EQ(manifests.size(), 5 * std::size(languages));
    std::string command = "/usr/bin/python3 " M714E_PNG_CHECK;
    for (const std::string& m : manifests) command += " " + m;
    const m714e::test::Captured said = m714e::test::capture(command + " 2>&1");
    EXPECT_EQ(said.out, "ok\n");
    EXPECT_EQ(said.status, 0);
    fs::remove_all(out);
    fs::remove(fonts / "DejaVuSans.ttf");
}

// A private copy of bookport beside a MAPI32 without the entry points it needs: MAPI is not
// offered, and the library the probe loaded is unloaded again; beside MAPI's own it is offered.
TEST_F(ImportWizard, AMapiLibraryWithoutItsEntryPointsIsNotOffered) {
    ASSERT_TRUE(WriteProfileStringW(WTEXT("Mail"), WTEXT("MAPIX"), WTEXT("1")));
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path dir = plat::hostPath(WTEXT("C:\\Import\\Private"));
    struct Case {
        const char* beside;  // the library the copy finds as its MAPI32
        LRESULT kinds;
    } cases[] = {{"wab32.so", 2}, {"mapi32.so", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beside);
        fs::create_directories(dir);
        fs::copy_file(bin / "bookport.so", dir / "bookport.so");
        fs::copy_file(bin / c.beside, dir / "mapi32.so");
        const HMODULE copy = LoadLibraryW(WTEXT("C:\\Import\\Private\\bookport.dll"));
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy, module);
        auto create = reinterpret_cast<HABIFDATA(WINAPI*)()>(GetProcAddress(copy, "ABIFData_Create"));
        auto destroy = reinterpret_cast<void(WINAPI*)(HABIFDATA)>(GetProcAddress(copy, "ABIFData_Delete"));
        auto privateImport = reinterpret_cast<decltype(import)>(GetProcAddress(copy, "Abif_Import"));
        ASSERT_TRUE(create && destroy && privateImport);
        const HABIFDATA h = create();
        LRESULT kinds = -1;
        {
            plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
                kinds = SendMessageW(item(sheet, IDC_IMPORT_KINDS), LB_GETCOUNT, 0, 0);
                EXPECT_EQ(GetModuleHandleW(WTEXT("C:\\Import\\Private\\mapi32.dll")), nullptr);
                press(sheet, PSBTN_CANCEL);
            }});
            EXPECT_EQ(privateImport(ImportFromMapi, nullptr, kSetDeviceFax, h, 0), ABIF_E_CANCELLED);
        }
        EXPECT_EQ(kinds, c.kinds);
        destroy(h);
        EXPECT_TRUE(FreeLibrary(copy));
        fs::remove_all(dir);
    }
}

// Contacts of the MAPI profile imported through the wizard with the set 1 are device fax entries;
// written to the simulated device, a second process reads them back as the same entries.
constexpr DWORD kNoWindow = 0x800;
const std::vector<std::vector<WString>> kFromMapi = {{WTEXT("Ann"), WTEXT("111")}, {WTEXT("Bob"), WTEXT("222")}};

TEST(ImportChild, ReadsTheDevice) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by ImportWizard.MapiContactsReachTheDeviceForAnotherProcess";
    const HMODULE lib = LoadLibraryW(WTEXT("bookport.dll"));
    ASSERT_NE(lib, nullptr);
    auto create = reinterpret_cast<HABIFDATA(WINAPI*)()>(GetProcAddress(lib, "ABIFData_Create"));
    auto destroy = reinterpret_cast<void(WINAPI*)(HABIFDATA)>(GetProcAddress(lib, "ABIFData_Delete"));
    auto read = reinterpret_cast<DWORD(WINAPI*)(LPWSTR, HABIFDATA, DWORD, LPCWSTR)>(GetProcAddress(lib, "AbifDevice_ReadData"));
    auto count = reinterpret_cast<LONG(WINAPI*)(HABIFDATA)>(GetProcAddress(lib, "ABIFData_GetCount_Fax"));
    auto getAt = reinterpret_cast<DWORD(WINAPI*)(HABIFDATA, LONG, CAbifFaxData*)>(GetProcAddress(lib, "ABIFData_GetAt_Fax"));
    WCHAR name[64] = {};
    const HABIFDATA h = create();
    EXPECT_EQ(read(name, h, kNoWindow, nullptr), 0u);
    std::vector<std::vector<WString>> got;
    for (LONG i = 0; i < count(h); ++i) {
        CAbifFaxData r{};
        EXPECT_EQ(getAt(h, i, &r), 0u);
        got.push_back({TEXT_OF(r, Name), TEXT_OF(r, FaxNumber)});
    }
    EXPECT_EQ(got, kFromMapi);
    destroy(h);
    FreeLibrary(lib);
}

TEST_F(ImportWizard, MapiContactsReachTheDeviceForAnotherProcess) {
    ASSERT_TRUE(WriteProfileStringW(WTEXT("Mail"), WTEXT("MAPIX"), WTEXT("1")));
    fs::create_directories(mt::profileBook().parent_path());
    std::ofstream(mt::profileBook()) << "contact Ann\n3001001F Ann\n3A24001F 111\ncontact Bob\n3001001F Bob\n"
                                        "3A24001F 222\n";
    mt::setSelection({"Ann", "Bob"});
    std::vector<Step> steps;
    steps.push_back([](HWND sheet) {
        ASSERT_TRUE(ui::choose(item(sheet, IDC_IMPORT_KINDS), 2));
        press(sheet, PSBTN_NEXT);
    });
    steps.push_back(letTheResultPageCollect);
    steps.push_back([](HWND sheet) { press(sheet, PSBTN_FINISH); });
    const HABIFDATA edited = book();
    ASSERT_EQ(run(kSetDeviceFax, edited, std::move(steps)), 0u);
    ASSERT_EQ(faxes(edited), kFromMapi);
    DWORD(WINAPI* update)(LPWSTR, HABIFDATA, HABIFDATA, HABIFDATA, DWORD, LPCWSTR) = nullptr;
    bind(update, "AbifDevice_UpdateData");
    m714e::test::installDevtunnel();
    m714e::test::SimDevice device;
    device.start();
    WCHAR name[64] = {};
    EXPECT_EQ(update(name, book(), edited, book(), kNoWindow, nullptr), 0u);
    const pid_t child = m714e::test::spawnChild("ImportChild.ReadsTheDevice");
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child, 60000), 0);
    device.stop();
    m714e::test::removeDevtunnel();
}

// The wizard and the row selection dialog offer Help only once the caller set a help file.
TEST_F(ImportWizard, HelpIsOfferedOnlyWithAHelpFile) {
    DWORD(WINAPI* setHelp)(LPCWSTR) = nullptr;
    bind(setHelp, "Abif_SetHelpFileName");
    writeFile(kCsv, kThree);
    for (const WCHAR* file : {WTEXT("DMY"), WTEXT("C:\\Help\\book.chm")}) {
        const bool offered = file[0] != 'D';
        SCOPED_TRACE(offered);
        ASSERT_EQ(setHelp(file), 0u);
        bool sheetHelp = !offered, rowsHelp = !offered;
        std::vector<Step> steps = csvToResult(kCsv);
        steps[0] = [&](HWND sheet) {  // the file page, looked at first
            HWND help = ui::sheetButton(sheet, PSBTN_HELP);
            sheetHelp = help && IsWindowVisible(help) && IsWindowEnabled(help);
            setPath(sheet, kCsv);
            press(sheet, PSBTN_NEXT);
        };
        steps.push_back([&](HWND rows) {
            rowsHelp = IsWindowEnabled(ui::findById(rows, IDC_DIALOG_HELP)) != 0;
            ASSERT_TRUE(ui::click(ui::findById(rows, IDCANCEL)));
        });
        steps.push_back([](HWND sheet) { press(sheet, PSBTN_CANCEL); });
        EXPECT_EQ(run(kSetDeviceFax, book(), std::move(steps)), ABIF_E_CANCELLED);
        EXPECT_EQ(sheetHelp, offered);
        EXPECT_EQ(rowsHelp, offered);
    }
    setHelp(WTEXT("DMY"));
}

// Abif_Import answers by ordinal 52 as by name, and refuses a handle that is no container.
TEST_F(ImportWizard, TheExportAnswersByOrdinalAndChecksItsHandle) {
    auto byOrdinal = reinterpret_cast<decltype(import)>(GetProcAddress(module, MAKEINTRESOURCEA(52)));
    ASSERT_EQ(byOrdinal, import);
    int stray = 0;
    EXPECT_EQ(import(0, nullptr, kSetDeviceFax, reinterpret_cast<HABIFDATA>(&stray), 0), ABIF_E_HANDLE);
    plat::ui::ScriptedModalSteps steps({[](HWND sheet) { press(sheet, PSBTN_CANCEL); }});
    EXPECT_EQ(byOrdinal(0, nullptr, kSetDeviceFax, book(), 0), ABIF_E_CANCELLED);
}

}  // namespace
