// The class library's thread-local objects and files: one object per thread and slot, freed
// with its thread; lines read in text and binary mode across buffer boundaries, the position
// the caller sees, and the file errors as causes; a wizard's pages answering Back, Next and
// Finish.
#include "afx.h"
#include "afxdlgs.h"
#include "afxtls_.h"
#include "dialog_template.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"

#include "win/plat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::atomic<int> gAlive{0};

class Counted : public CNoTrackObject {
public:
    Counted() { ++gAlive; }
    ~Counted() override { --gAlive; }
    int value = 0;
};

THREAD_LOCAL(Counted, gFirst)
THREAD_LOCAL(Counted, gSecond)

TEST(ThreadLocal, EachThreadAndSlotHasItsOwnObjectFreedWithTheThread) {
    std::thread([] {
        EXPECT_EQ(gFirst.GetDataNA(), nullptr);
        gFirst->value = 1;
        gSecond->value = 2;
        EXPECT_EQ(gFirst.GetData()->value, 1);
        EXPECT_EQ(gSecond.GetData()->value, 2);
        std::thread([] { EXPECT_EQ(gFirst->value, 0); }).join();
        EXPECT_EQ(gAlive.load(), 2);
    }).join();
    EXPECT_EQ(gAlive.load(), 0);
}

std::u16string u(const std::basic_string<WCHAR>& s) { return std::u16string(s.begin(), s.end()); }

class StdioFile : public ::testing::Test {
protected:
    std::basic_string<WCHAR> write(const std::string& bytes) {
        std::ofstream(plat::hostPath(u"C:\\lines.txt"), std::ios::binary) << bytes;
        const std::u16string p = u"C:\\lines.txt";
        return std::basic_string<WCHAR>(p.begin(), p.end());
    }
};

TEST_F(StdioFile, LinesReadInTextAndBinaryMode) {
    const std::string longLine(5000, 'x');  // past the read buffer
    const auto path = write("one\r\ntwo\n" + longLine + "\r\nlast");
    struct Case {
        UINT type;
        std::u16string first;
    };
    for (const Case& c : {Case{CFile::typeText, u"one"}, Case{CFile::typeBinary, u"one\r"}}) {
        CStdioFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone | c.type));
        std::basic_string<WCHAR> line;
        ASSERT_TRUE(f.ReadString(line));
        EXPECT_EQ(u(line), c.first);
        ASSERT_TRUE(f.ReadString(line));
        EXPECT_EQ(u(line), u"two");
        EXPECT_EQ(f.GetPosition(), 9u);
        ASSERT_TRUE(f.ReadString(line));
        EXPECT_EQ(line.size(), c.type == CFile::typeText ? 5000u : 5001u);
        ASSERT_TRUE(f.ReadString(line));
        EXPECT_EQ(u(line), u"last");
        EXPECT_FALSE(f.ReadString(line));
        EXPECT_EQ(f.GetPosition(), f.GetLength());
    }
}

// Lines are read in pieces of 128 bytes: a CR ending one piece and its LF beginning the next
// are still one line end in text mode.
TEST_F(StdioFile, LineEndAcrossPieces) {
    for (size_t before : {126u, 127u, 128u, 255u, 256u}) {
        const auto path = write(std::string(before, 'x') + "\r\nnext\r\n");
        for (UINT type : {UINT(CFile::typeText), UINT(CFile::typeBinary)}) {
            CStdioFile f;
            ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | type));
            std::basic_string<WCHAR> line;
            ASSERT_TRUE(f.ReadString(line));
            EXPECT_EQ(line.size(), type == CFile::typeText ? before : before + 1) << before;
            ASSERT_TRUE(f.ReadString(line));
            EXPECT_EQ(line.size(), type == CFile::typeText ? 4u : 5u) << before;
            EXPECT_FALSE(f.ReadString(line));
        }
    }
}

TEST_F(StdioFile, BytesAfterALineAndWritesInTextMode) {
    const auto path = write("@head\n\x01\x02\x03");
    {
        CStdioFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeBinary));
        char piece[4];
        EXPECT_EQ(f.ReadLineBytes(piece, sizeof piece), 3u);  // cut at the piece's room
        EXPECT_EQ(std::string(piece), "@he");
        EXPECT_EQ(f.ReadLineBytes(piece, sizeof piece), 3u);
        EXPECT_EQ(std::string(piece), "ad\n");
        BYTE rest[8];
        EXPECT_EQ(f.Read(rest, sizeof rest), 3u);
        EXPECT_EQ(rest[2], 3);
    }
    CStdioFile w;
    ASSERT_TRUE(w.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
    const std::u16string text = u"a\nb";
    w.WriteString(std::basic_string<WCHAR>(text.begin(), text.end()).c_str());
    w.Close();
    std::ifstream in(plat::hostPath(u"C:\\lines.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a\r\nb");
}

TEST_F(StdioFile, FailuresCarryTheirCause) {
    CStdioFile f;
    CFileException e;
    const std::u16string missing = u"C:\\no\\such.txt";
    EXPECT_FALSE(f.Open(reinterpret_cast<LPCWSTR>(missing.c_str()), CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::badPath);
    EXPECT_EQ(e.m_lOsError, ERROR_PATH_NOT_FOUND);
    const auto path = write("x");
    CFile held, second;
    ASSERT_TRUE(held.Open(path.c_str(), CFile::modeWrite | CFile::shareExclusive));
    EXPECT_FALSE(second.Open(path.c_str(), CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
}

// A page whose answers to the wizard's buttons the test sets, counting what it was asked.
class WizardPage : public CPropertyPage {
public:
    explicit WizardPage(LPCDLGTEMPLATEW t) : CPropertyPage(0) {
        m_psp.dwFlags |= PSP_DLGINDIRECT;
        m_psp.pResource = t;
    }
    LRESULT next = 0, back = 0;
    BOOL finish = TRUE;
    int nexts = 0, backs = 0, finishes = 0;

protected:
    LRESULT OnWizardNext() override { return ++nexts, next; }
    LRESULT OnWizardBack() override { return ++backs, back; }
    BOOL OnWizardFinish() override { return ++finishes, finish; }
};

TEST(Wizard, PagesStayOrGoOnAsTheirAnswersSay) {
    uitest::DialogTemplate t(WS_CHILD | WS_CAPTION, 200, 100, u"Step");
    t.item(0x0082, u"text", 100, WS_CHILD | WS_VISIBLE, 5, 5, 100, 10);
    WizardPage first(t.get()), second(t.get());
    first.next = -1;  // refuses until the test lets it go
    second.finish = FALSE;
    namespace ui = plat::ui::testing;
    auto current = [](HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); };
    auto press = [](HWND sheet, int button) { ASSERT_TRUE(ui::click(ui::sheetButton(sheet, button))); };
    // The buttons a page would set, at once.
    auto buttons = [](HWND sheet, DWORD shown) { (void)SendMessageW(sheet, PSM_SETWIZBUTTONS, 0, LPARAM(shown)); };
    auto onward = [&](HWND sheet) {
        buttons(sheet, PSWIZB_NEXT);
        press(sheet, PSBTN_NEXT);  // refused: the first page stays
        EXPECT_EQ(current(sheet), first.GetSafeHwnd());
        first.next = 0;
        press(sheet, PSBTN_NEXT);
        EXPECT_EQ(current(sheet), second.GetSafeHwnd());
    };
    auto backAndForth = [&](HWND sheet) {
        buttons(sheet, PSWIZB_BACK | PSWIZB_FINISH);
        press(sheet, PSBTN_BACK);
        EXPECT_EQ(current(sheet), first.GetSafeHwnd());
        buttons(sheet, PSWIZB_NEXT);
        press(sheet, PSBTN_NEXT);
    };
    auto finish = [&](HWND sheet) {
        buttons(sheet, PSWIZB_BACK | PSWIZB_FINISH);
        press(sheet, PSBTN_FINISH);  // refused: the wizard stays
        EXPECT_TRUE(IsWindow(sheet));
        second.finish = TRUE;
        press(sheet, PSBTN_FINISH);
    };
    plat::ui::ScriptedModalSteps steps({onward, backAndForth, finish});
    CPropertySheet sheet(u"Wizard");
    sheet.SetWizardMode();
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    EXPECT_EQ(sheet.DoModal(), 1);
    EXPECT_EQ(first.nexts, 3);
    EXPECT_EQ(second.backs, 1);
    EXPECT_EQ(second.finishes, 2);
    EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
}

}  // namespace
