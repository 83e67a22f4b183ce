// The file road of the bridge: the PC-fax book in the documents folder, a damaged book, saving
// into an open book read back by qad_read.py, export, import and backup with restore, read back by
// qbk_check.py; bookport loaded by its name from the programs' folder.
#include "adr_io.h"

#include "bookport_resource.h"
#include "comdlg_ids.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_command.h"
#include "win/plat.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>
#include <sys/stat.h>
#include <winuser.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui::testing;

std::u16string str(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }
std::string bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}
fs::path host(const CString& windowsPath) { return plat::hostPath(str(windowsPath)); }
std::string hex(const std::string& utf8) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : utf8) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

CString documents() {
    WCHAR path[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    return CString(path);
}

CAdrMemberPcFax pcfax(WORD id, const char16_t* name, const char16_t* number) {
    CAdrMemberPcFax p;
    p.SetId(id);
    p.m_strName = name;
    p.m_strNumber = number;
    return p;
}

TEST(AdrIoFile, AnEmptyPathCreatesTheDefaultBookInTheDocumentsFolder) {
    CAdrInputOutput io;
    ASSERT_TRUE(io.IsReady());
    const CString expected = documents() + WTEXT("\\default.qad");
    EXPECT_EQ(str(io.GetDefaultBookPath()), str(expected));
    ASSERT_FALSE(fs::exists(host(expected)));
    CString path;
    CAdrData model;
    EXPECT_EQ(io.OpenBookFile(path, &model, FALSE), ADR_IO_OK);
    EXPECT_EQ(str(path), str(expected));
    ASSERT_TRUE(fs::exists(host(expected)));
    struct stat st {};
    ASSERT_EQ(::stat(host(expected).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
    EXPECT_EQ(model.Count(ADR_PCFAX_MEMBER), 0);
}

TEST(AdrIoFile, ADamagedBookIsLeftAsItIsAndTheDefaultOpened) {
    CAdrInputOutput io;
    const CString damaged = documents() + WTEXT("\\broken.qad");
    const std::string garbage = "not a book at all\x01\x02\x03";
    std::ofstream(host(damaged), std::ios::binary) << garbage;
    CAdrData model;
    CString path = damaged;
    EXPECT_EQ(io.OpenBookFile(path, &model, FALSE), ADR_IO_READ);
    EXPECT_EQ(str(path), str(damaged));
    EXPECT_EQ(io.OpenBookFile(path, &model, TRUE), ADR_IO_OK);
    EXPECT_EQ(str(path), str(io.GetDefaultBookPath()));
    EXPECT_EQ(bytes(host(damaged)), garbage);
}

TEST(AdrIoFile, ASaveIntoTheOpenBookIsReadBackByTheFormat) {
    CAdrInputOutput io;
    CString path;
    CAdrData model;
    ASSERT_EQ(io.OpenBookFile(path, &model, FALSE), ADR_IO_OK);
    auto a = pcfax(1, u"Office", u"0301");
    a.m_strCompany = u"Firm";
    auto b = pcfax(4, u"Home", u"0402");
    model.PutPcFaxMember(&a);
    model.PutPcFaxMember(&b);
    CAdrGroupPcFax g;
    g.SetId(2);
    g.m_strName = u"Both";
    g.AddMember(1);
    g.AddMember(4);
    model.PutPcFaxGroup(&g);
    ASSERT_EQ(io.UpdateBookFile(&model, path), ADR_IO_OK);
    const auto read = m714e::test::runCommand("/usr/bin/python3 " M714E_QAD_READ " " + host(path).string() + " 2>&1");
    ASSERT_EQ(read.status, 0) << read.out;
    EXPECT_NE(read.out.find(hex("Office") + "," + hex("0301") + "," + hex("Firm") + ",-"), std::string::npos) << read.out;
    EXPECT_NE(read.out.find(hex("Home") + "," + hex("0402") + ",-,-"), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("group"), std::string::npos) << read.out;
    // Read back through bookport into a fresh model: the same book.
    CAdrData again;
    CAdrInputOutput other;
    ASSERT_EQ(other.ReadBookFile(path, &again), ADR_IO_OK);
    EXPECT_TRUE(again.IsPcFaxBookEqual(&model));
    EXPECT_EQ(io.WriteBookFile(nullptr, path), ADR_IO_NOTHING);
}

// The export dialog answered as the test says.
class ScriptedExport : public CAdrInputOutput {
public:
    int choice = 0;
    CString path;
    INT_PTR answer = IDOK;

protected:
    INT_PTR RunExportDialog(int& c, CString& p) override {
        c = choice;
        p = path;
        return answer;
    }
};

TEST(AdrIoFile, ExportWritesTheChosenBookOrRefusesAnUnknownChoice) {
    ScriptedExport io;
    CAdrData model;
    auto a = pcfax(1, u"Office", u"0301");
    model.PutPcFaxMember(&a);
    io.path = WTEXT("C:\\out.csv");
    io.choice = 3;
    EXPECT_EQ(io.Export(&model), ADR_IO_EXPORT);
    EXPECT_FALSE(fs::exists(plat::hostPath(u"C:\\out.csv")));
    io.choice = -1;
    EXPECT_EQ(io.Export(&model), ADR_IO_EXPORT);
    io.answer = IDCANCEL;
    io.choice = 0;
    EXPECT_EQ(io.Export(&model), ADR_IO_CANCELLED);
    EXPECT_FALSE(fs::exists(plat::hostPath(u"C:\\out.csv")));
    io.answer = IDOK;
    EXPECT_EQ(io.Export(&model), ADR_IO_OK);
    EXPECT_NE(bytes(plat::hostPath(u"C:\\out.csv")).find("0301"), std::string::npos);
}

HWND pageOf(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

TEST(AdrIoFile, AnImportBeforeTheDeviceWasReadOffersOnlyThePcFaxBook) {
    fs::create_directories(plat::hostPath(u"C:\\Import"));
    std::ofstream(plat::hostPath(u"C:\\Import\\book.csv")) << "Name,Fax\nAnn,111\n";
    CAdrInputOutput io;
    CAdrData model;
    bool faxOffered = true, pcfaxOffered = false;
    std::vector<plat::ui::ModalStep> steps;
    steps.push_back([](HWND sheet) {
        ASSERT_TRUE(SetWindowTextW(ui::findById(pageOf(sheet), IDC_IMPORT_PATH), WTEXT("C:\\Import\\book.csv")));
        ASSERT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_NEXT)));
    });
    steps.push_back([&](HWND sheet) {
        faxOffered = IsWindowEnabled(ui::findById(pageOf(sheet), IDC_IMPORT_TO_FAX)) != 0;
        pcfaxOffered = IsWindowEnabled(ui::findById(pageOf(sheet), IDC_IMPORT_TO_PC_FAX)) != 0;
        ASSERT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    });
    plat::ui::ScriptedModalSteps scripted(std::move(steps));
    int last = -1;
    EXPECT_EQ(io.ImportFile(io.IsDeviceRead(), 0, 500, 200, 100, last, &model), ADR_IO_CANCELLED);
    EXPECT_FALSE(faxOffered);
    EXPECT_TRUE(pcfaxOffered);
    EXPECT_EQ(last, -1);
}

// Types the path into the file dialog and presses OK.
plat::ui::ModalStep choose(const std::u16string& path) {
    return [path](HWND d) {
        ASSERT_TRUE(ui::type(GetDlgItem(d, IDC_FILE_NAME), path));
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
    };
}

TEST(AdrIoFile, ABackupRestoresTheSameDeviceBookAndIsReadByTheFormat) {
    CAdrInputOutput io;
    CAdrData model;
    CAdrMemberAioFax f;
    f.SetId(7);
    f.m_strName = u"Seven";
    f.m_strNumber = u"0777";
    model.PutAioFaxMember(&f);
    CAdrMemberAioEmail e;
    e.SetId(2);
    e.m_strName = u"Mail";
    e.m_strAddress = u"mail@example.org";
    model.PutAioEmailMember(&e);
    CAdrGroupAioFax g;
    g.SetId(1);
    g.m_strName = u"G";
    g.AddMember(7);
    model.PutAioFaxGroup(&g);
    CAdrSubComm texts;
    texts.m_strSubject = u"Scan";
    model.SetSubComm(&texts);
    {
        plat::ui::ScriptedModalSteps steps({choose(u"C:\\book.qbk")});
        ASSERT_EQ(io.Backup(&model), ADR_IO_OK);
    }
    const auto checked = m714e::test::runCommand("/usr/bin/python3 " M714E_QBK_CHECK " " +
                                                 plat::hostPath(u"C:\\book.qbk").string() + " 4B19D27E05A863 2>&1");
    EXPECT_EQ(checked.status, 0) << checked.out;
    CAdrData restored;
    {
        plat::ui::ScriptedModalSteps steps({choose(u"C:\\book.qbk")});
        ASSERT_EQ(io.Restore(&restored), ADR_IO_OK);
    }
    EXPECT_TRUE(restored.IsAioFaxBookEqual(&model));
    EXPECT_TRUE(restored.IsAioEmailBookEqual(&model));
    EXPECT_TRUE(restored.IsSubCommEqual(&model));
    EXPECT_FALSE(io.IsDeviceRead());  // the restored book reaches the device only by a write
    {
        plat::ui::ScriptedModalSteps steps({[](HWND d) { ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL))); }});
        EXPECT_EQ(io.Backup(&model), ADR_IO_CANCELLED);
    }
}

}  // namespace
