// The editors, the membership and confirmation dialogs, the search dialog and the two dialog
// controls, driven as a user would, from the program's own English script and from its German
// resource library, their pictures checked to be whole and labelled.
#include "adr_dlg_entry.h"
#include "adr_dlg_group.h"
#include "adr_dlg_member.h"
#include "adr_dlg_search.h"
#include "adr_edit_commands.h"
#include "adr_list_order.h"

#include "contactbook_edit_resource.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_command.h"
#include "win/plat.h"
#include "win/plat_clock.h"

#include <gtest/gtest.h>

#include <winuser.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace ui = plat::ui::testing;
std::u16string str(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }
std::u16string title(HWND h) { return ui::textOf(h); }
std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += c < 128 ? char(c) : '?';
    return out;
}

class Language {
public:
    explicit Language(int id) : previous(AfxGetResourceHandle()) {
        if (id == 1031) {
            library = LoadLibraryW(WTEXT("contactbookRes_ger.dll"));
            EXPECT_NE(library, nullptr);
            if (library) AfxSetResourceHandle(library);
        }
    }
    ~Language() {
        AfxSetResourceHandle(previous);
        if (library) FreeLibrary(library);
    }

private:
    HINSTANCE previous;
    HMODULE library = nullptr;
};

void checkPicture(HWND d, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
    fs::create_directories(fonts);
    fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 700, false), fonts / "DejaVuSans-Bold.ttf",
                  fs::copy_options::overwrite_existing);
    const auto out = plat::hostRoot() / "pictures";
    fs::create_directories(out);
    const std::string image = (out / (name + ".png")).string(), manifest = (out / (name + ".json")).string();
    ASSERT_TRUE(ui::writePictureManifest(d, image, manifest));
    const auto checked = m714e::test::runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled " + manifest);
    EXPECT_EQ(checked.out, "ok\n") << name << ": " << checked.err;
}

// The header item's image, -1 when it shows none.
int headerMark(HWND list, int column) {
    const HWND header = HWND(SendMessageW(list, LVM_GETHEADER, 0, 0));
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    (void)SendMessageW(header, HDM_GETITEMW, WPARAM(column), reinterpret_cast<LPARAM>(&item));
    return (item.fmt & HDF_IMAGE) ? item.iImage : -1;
}

std::vector<std::u16string> column(HWND list, int sub) {
    std::vector<std::u16string> v;
    const int n = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) v.push_back(ui::listViewText(list, i, sub));
    return v;
}

std::vector<std::u16string> boxTexts() {
    std::vector<std::u16string> v;
    for (const auto& call : plat::ui::messageBoxCalls()) v.push_back(call.text);
    return v;
}

CAdrMemberAioFax fax(WORD id, const char16_t* name, const char16_t* number = u"044") {
    CAdrMemberAioFax e;
    e.SetId(id);
    e.m_strName = name;
    e.m_strNumber = number;
    return e;
}
CAdrMemberAioEmail email(WORD id, const char16_t* name) {
    CAdrMemberAioEmail e;
    e.SetId(id);
    e.m_strName = name;
    e.m_strAddress = u"a@b.c";
    return e;
}
CAdrMemberPcFax pcfax(WORD id, const char16_t* name) {
    CAdrMemberPcFax e;
    e.SetId(id);
    e.m_strName = name;
    e.m_strNumber = u"123";
    return e;
}

const int kLanguages[] = {1033, 1031};

// --- The controls ---

// A parent that counts what its two controls tell it.
class ControlParent : public CDialog {
public:
    ControlParent() : CDialog(IDD_ED_PCFAX_GROUP) {}
    CDlgCtrlEdit edit;
    CDlgListCtrl list;
    CString text;
    int changes = 0, enChanges = 0, dblClicks = 0, nmDblClicks = 0, dragStarts = 0, lvnDrags = 0;
    LPARAM dblClickParam = -1;
    std::function<void(ControlParent&)> step;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, IDC_ED_GROUP_NAME, edit);
        DDX_Control(pDX, IDC_ED_MEMBERS, list);
        DDX_Text(pDX, IDC_ED_GROUP_NAME, text);
    }
    LRESULT OnChanged(WPARAM, LPARAM) {
        ++changes;
        return 0;
    }
    void OnEnChange() { ++enChanges; }
    LRESULT OnDblClk(WPARAM, LPARAM l) {
        ++dblClicks;
        dblClickParam = l;
        return 0;
    }
    void OnNmDblClk(NMHDR*, LRESULT*) { ++nmDblClicks; }
    LRESULT OnBeginDrag(WPARAM, LPARAM) {
        ++dragStarts;
        return 0;
    }
    void OnLvnDrag(NMHDR*, LRESULT*) { ++lvnDrags; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ControlParent, CDialog)
    ON_MESSAGE(WM_CTRLEDIT_CHANGE, ControlParent::OnChanged)
    ON_EN_CHANGE(IDC_ED_GROUP_NAME, ControlParent::OnEnChange)
    ON_MESSAGE(WM_LBUTTONDBLCLK, ControlParent::OnDblClk)
    ON_NOTIFY(NM_DBLCLK, IDC_ED_MEMBERS, ControlParent::OnNmDblClk)
    ON_MESSAGE(WM_LISTCTRL_BEGINDRAG, ControlParent::OnBeginDrag)
    ON_NOTIFY(LVN_BEGINDRAG, IDC_ED_MEMBERS, ControlParent::OnLvnDrag)
END_MESSAGE_MAP()

TEST(AdrControls, TheEditReportsEachChangeOnceAndTakesTheFirstDroppedPath) {
    ControlParent parent;
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        const HWND edit = GetDlgItem(d, IDC_ED_GROUP_NAME);
        parent.changes = parent.enChanges = 0;
        ASSERT_TRUE(ui::type(edit, u"x"));
        EXPECT_EQ(parent.changes, 1);
        EXPECT_EQ(parent.enChanges, 0);
        parent.text = WTEXT("set by the exchange");
        parent.UpdateData(FALSE);
        EXPECT_EQ(parent.changes, 1);
        SetWindowTextW(edit, u"set outside");
        EXPECT_EQ(parent.changes, 2);
        (void)SetWindowLongPtrW(edit, GWL_EXSTYLE, GetWindowLongPtrW(edit, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
        ASSERT_TRUE(ui::dropFiles(edit, {u"C:\\in\\first.csv", u"C:\\in\\second.csv", u"C:\\in\\third.csv"}));
        (void)ui::pump(d);
        EXPECT_EQ(ui::textOf(edit), u"C:\\in\\first.csv");
        EXPECT_EQ(parent.changes, 3);
        (void)SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
        ASSERT_TRUE(ui::dropFiles(edit, {u"C:\\in\\other.csv"}));
        (void)ui::pump(d);
        EXPECT_EQ(ui::textOf(edit), u"C:\\in\\first.csv");
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
    }});
    EXPECT_EQ(parent.DoModal(), IDCANCEL);
}

TEST(AdrControls, TheListRelaysDoubleClicksAndDragStarts) {
    ControlParent parent;
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        const HWND list = GetDlgItem(d, IDC_ED_MEMBERS);
        (void)parent.list.InsertColumn(0, WTEXT("Name"), LVCFMT_LEFT, 150);
        for (const char16_t* name : {u"Ann", u"Bob", u"Cy"}) (void)parent.list.InsertItem(parent.list.GetItemCount(), name);
        ASSERT_TRUE(ui::doubleClickListViewItem(list, 1));
        EXPECT_EQ(parent.dblClicks, 1);
        EXPECT_EQ(parent.dblClickParam, 0);
        EXPECT_EQ(parent.nmDblClicks, 0);
        ASSERT_TRUE(ui::dragListViewItem(list, 0, 30));
        EXPECT_EQ(parent.dragStarts, 1);
        EXPECT_EQ(parent.lvnDrags, 0);
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
    }});
    EXPECT_EQ(parent.DoModal(), IDCANCEL);
}

// --- Membership and confirmation ---

struct Members {
    AdrIdMembers selectable, current, result;
    Members(int count, std::initializer_list<WORD> chosen) {
        for (int id = 1; id <= count; ++id) {
            CString name;
            name.Format(WTEXT("Entry %d"), id);
            (void)selectable.Add(_IDMEMBER{WORD(id), name});
        }
        for (WORD id : chosen) {
            CString name;
            name.Format(WTEXT("Entry %d"), int(id));
            (void)current.Add(_IDMEMBER{id, name});
        }
    }
    _EDITMEMBERPARAM param(WORD groups, int capacity, WORD category = 3) {
        _EDITMEMBERPARAM p;
        p.selectable = &selectable;
        p.current = &current;
        p.itemsAreGroups = groups;
        p.namesOnly = 0;
        p.category = category;
        p.capacity = capacity;
        p.caption = WTEXT("Caption");
        return p;
    }
};

// Selects the first n rows of a list.
void selectFirst(HWND list, int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(ui::clickListViewItem(list, i, i ? 0x0008 : 0));
}

TEST(AdrMembership, TheCapacityDecidesWhatMoves) {
    std::vector<WORD> chosen;
    Members m(40, {});
    for (WORD id = 1; id <= 28; ++id) {
        CString name;
        name.Format(WTEXT("Entry %d"), int(id));
        (void)m.current.Add(_IDMEMBER{id, name});
    }
    CAdrData data;
    CDlgAioPcEditMember dialog(m.param(0, 30), &m.result, &data);
    plat::ui::ScriptedMessageBoxes boxes({IDOK, IDOK});
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        const HWND left = GetDlgItem(d, IDC_MB_LEFT), right = GetDlgItem(d, IDC_MB_RIGHT);
        EXPECT_EQ(title(d), u"Caption");
        EXPECT_EQ(SendMessageW(left, LVM_GETITEMCOUNT, 0, 0), 12);
        EXPECT_EQ(headerMark(left, 0), 1);
        selectFirst(left, 3);
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_MB_ADD)));
        EXPECT_EQ(SendMessageW(right, LVM_GETITEMCOUNT, 0, 0), 28);
        selectFirst(left, 2);
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_MB_ADD)));
        EXPECT_EQ(SendMessageW(right, LVM_GETITEMCOUNT, 0, 0), 30);
        EXPECT_EQ(ui::listViewText(right, 29, 0), u"030");
        selectFirst(left, 1);
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_MB_ADD)));
        EXPECT_EQ(SendMessageW(right, LVM_GETITEMCOUNT, 0, 0), 30);
        // A double click in the right list moves its selection back without a check.
        ASSERT_TRUE(ui::doubleClickListViewItem(right, 0));
        EXPECT_EQ(SendMessageW(right, LVM_GETITEMCOUNT, 0, 0), 29);
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
    }});
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(boxTexts(), (std::vector<std::u16string>{
                              u"Error: Maximum number of data exceeded. Delete unused data and try again.",
                              u"Cannot add. Maximum number of members exceeded."}));
    ASSERT_EQ(m.result.GetSize(), 29);
    EXPECT_EQ(str(m.result[0].name), u"Entry 2");
}

TEST(AdrMembership, GroupsModeRefusesWhenASelectedGroupIsFull) {
    CAdrData data;
    CAdrGroupPcFax open, full;
    open.SetId(1);
    full.SetId(2);
    for (WORD id = 1; id <= 30; ++id) full.AddMember(id);
    (void)data.PutPcFaxGroup(&open);
    (void)data.PutPcFaxGroup(&full);
    Members m(2, {});
    // An item chosen now whose id is not selectable stays listed, with an empty name key.
    (void)m.current.Add(_IDMEMBER{9, WTEXT("Gone")});
    CDlgAioPcEditMember dialog(m.param(1, 30), &m.result, &data);
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        const HWND left = GetDlgItem(d, IDC_MB_LEFT), right = GetDlgItem(d, IDC_MB_RIGHT);
        EXPECT_EQ(column(right, 0), std::vector<std::u16string>{u"009"});
        selectFirst(left, 2);
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_MB_ADD)));
        EXPECT_EQ(SendMessageW(right, LVM_GETITEMCOUNT, 0, 0), 1);
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
    }});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(m.result.GetSize(), 0);
}

TEST(AdrMembership, ADragFromTheLeftListDropsOnTheRight) {
    Members m(3, {});
    CAdrData data;
    CDlgAioPcEditMember dialog(m.param(0, 30), &m.result, &data);
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        const HWND left = GetDlgItem(d, IDC_MB_LEFT), right = GetDlgItem(d, IDC_MB_RIGHT);
        RECT l{}, r{};
        (void)GetWindowRect(left, &l);
        (void)GetWindowRect(right, &r);
        RECT item{};
        item.left = LVIR_LABEL;
        (void)SendMessageW(left, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
        POINT from{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        POINT to{from.x + (r.left - l.left), from.y};
        ASSERT_TRUE(ui::drag(left, from, to));
        EXPECT_EQ(column(right, 1), std::vector<std::u16string>{u"Entry 1"});
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
    }});
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(m.result.GetSize(), 1);
    EXPECT_EQ(m.result[0].id, 1);
}

TEST(AdrMembership, TheDragShowsItsCursorsAndEscapeEndsItWithNothingMoved) {
    Members m(3, {});
    CAdrData data;
    CDlgAioPcEditMember dialog(m.param(0, 30), &m.result, &data);
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        const HWND left = GetDlgItem(d, IDC_MB_LEFT), right = GetDlgItem(d, IDC_MB_RIGHT);
        RECT item{};
        item.left = LVIR_LABEL;
        (void)SendMessageW(left, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
        const POINT at{item.left + 4, (item.top + item.bottom) / 2};
        (void)SendMessageW(left, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        (void)SendMessageW(left, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + 40, at.y + 20));
        EXPECT_EQ(GetCapture(), d);
        ASSERT_TRUE(ui::moveMouse(left, at.x + 40, at.y + 20));
        const HMODULE module = AfxGetResourceHandle();
        const HCURSOR over = LoadCursorW(module, MAKEINTRESOURCEW(IDC_ED_DRAG_OVER));
        const HCURSOR out = LoadCursorW(module, MAKEINTRESOURCEW(IDC_ED_DRAG_OUT));
        ASSERT_TRUE(over && out && over != out);
        EXPECT_EQ(GetCursor(), over);
        RECT button{};
        (void)GetWindowRect(GetDlgItem(d, IDC_DLG_HELP), &button);
        POINT onButton{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
        (void)ScreenToClient(d, &onButton);
        ASSERT_TRUE(ui::moveMouse(d, onButton.x, onButton.y));
        EXPECT_EQ(GetCursor(), out);
        ASSERT_TRUE(ui::pressKey(d, VK_ESCAPE));
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_TRUE(IsWindow(d));
        EXPECT_EQ(SendMessageW(right, LVM_GETITEMCOUNT, 0, 0), 0);
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
    }});
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(m.result.GetSize(), 0);
}

TEST(AdrConfirm, MembersListByIdAndHeaderClicksSortAsTheTable) {
    AdrIdMembers members;
    (void)members.Add(_IDMEMBER{7, WTEXT("Bob")});
    (void)members.Add(_IDMEMBER{3, WTEXT("Ann")});
    CDlgGroupConfirm dialog(WTEXT("Team"), &members, TRUE, IDI_ED_FAX);
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        const HWND list = GetDlgItem(d, IDC_CF_LIST);
        EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_CF_MESSAGE)), u"Confirm members of Team and press OK to save.");
        EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_CF_COUNT)), u"There are 2 entries.");
        EXPECT_EQ(column(list, 0), (std::vector<std::u16string>{u"003", u"007"}));
        EXPECT_EQ(column(list, 1), (std::vector<std::u16string>{u"Ann", u"Bob"}));
        EXPECT_EQ(headerMark(list, 0), 1);
        ASSERT_TRUE(ui::clickListViewColumn(list, 1));
        EXPECT_EQ(headerMark(list, 0), -1);
        EXPECT_EQ(headerMark(list, 1), 1);
        EXPECT_EQ(column(list, 1), (std::vector<std::u16string>{u"Ann", u"Bob"}));
        ASSERT_TRUE(ui::clickListViewColumn(list, 1));
        EXPECT_EQ(headerMark(list, 1), 0);
        EXPECT_EQ(column(list, 1), (std::vector<std::u16string>{u"Bob", u"Ann"}));
        ASSERT_TRUE(ui::clickListViewColumn(list, 0));
        EXPECT_EQ(headerMark(list, 0), 1);
        EXPECT_EQ(headerMark(list, 1), -1);
        EXPECT_EQ(column(list, 0), (std::vector<std::u16string>{u"003", u"007"}));
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
    }});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(members.GetSize(), 2);
}

TEST(AdrConfirm, WidthAloneComparesEqual) {
    EXPECT_EQ(AdrCompareNames(WTEXT("Smith"), u"Ｓｍｉｔｈ"), 0);
    EXPECT_NE(AdrCompareNames(WTEXT("Smith"), WTEXT("smith")), 0);
}

// --- The fax entry editor ---

struct FaxBook {
    CAdrData data;
    FaxBook(bool groups = true) {
        auto a = fax(3, u"Ann", u"111"), b = fax(4, u"Bob", u"222");
        (void)data.PutAioFaxMember(&a);
        (void)data.PutAioFaxMember(&b);
        if (groups) {
            CAdrGroupAioFax g;
            g.SetId(2);
            g.m_strName = u"Sales";
            g.AddMember(3);
            (void)data.PutAioFaxGroup(&g);
        }
    }
};

// The fax entry editor run on the entry with one step; the message boxes shown.
std::vector<std::u16string> runFaxEntry(FaxBook& book, CAdrMemberAioFax& entry, std::vector<int> answers,
                                        std::function<void(HWND)> step, INT_PTR expected) {
    CDlgAioFaxMember dialog(&book.data, &entry);
    plat::ui::ScriptedMessageBoxes boxes(std::move(answers), IDOK);
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        step(d);
        // A dialog ended with OK is not cancelled after.
        if (expected == IDCANCEL) {
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
        }
    }});
    EXPECT_EQ(dialog.DoModal(), expected);
    return boxTexts();
}

// Types the fields of the fax entry editor and presses OK.
void fill(HWND d, const char16_t* number, const char16_t* name, const char16_t* phone) {
    if (number) {
        if (ui::checkOf(GetDlgItem(d, IDC_ED_SPECIFY)) != BST_CHECKED) {
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_ED_SPECIFY)));
        }
        SetWindowTextW(GetDlgItem(d, IDC_ED_ID), number);
    }
    if (name) SetWindowTextW(GetDlgItem(d, IDC_ED_NAME), name);
    if (phone) SetWindowTextW(GetDlgItem(d, IDC_ED_NUMBER), phone);
    ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
}

TEST(AdrFaxEntry, ANewEntryShowsItsNumberLockedUntilTicked) {
    for (int lang : kLanguages) {
        SCOPED_TRACE(lang);
        Language language(lang);
        FaxBook book;
        auto entry = fax(1, u"");
        entry.m_strNumber = u"";
        (void)runFaxEntry(book, entry, {}, [&](HWND d) {
            const HWND number = GetDlgItem(d, IDC_ED_ID);
            EXPECT_EQ(ui::textOf(number), u"001");
            EXPECT_FALSE(IsWindowEnabled(number));
            EXPECT_EQ(SendMessageW(GetDlgItem(d, IDC_ED_NAME), EM_GETLIMITTEXT, 0, 0), 32);
            EXPECT_EQ(SendMessageW(GetDlgItem(d, IDC_ED_NUMBER), EM_GETLIMITTEXT, 0, 0), 50);
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_ED_SPECIFY)));
            EXPECT_TRUE(IsWindowEnabled(number));
            SetWindowTextW(number, u"7");
            ASSERT_TRUE(ui::type(GetDlgItem(d, IDC_ED_NAME), u"Smith"));
            EXPECT_EQ(title(d), lang == 1033 ? u"Speed Dial - 007 : Smith" : u"Kurzwahl - 007 : Smith");
            ASSERT_TRUE(ui::type(GetDlgItem(d, IDC_ED_NUMBER), u"5"));
            EXPECT_EQ(title(d), lang == 1033 ? u"Speed Dial - 007 : Smith" : u"Kurzwahl - 007 : Smith");
            checkPicture(d, "fax_entry_" + std::to_string(lang));
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_ED_SPECIFY)));
            EXPECT_EQ(ui::textOf(number), u"001");
            EXPECT_FALSE(IsWindowEnabled(number));
        }, IDCANCEL);
        EXPECT_EQ(entry.GetId(), 1);
        EXPECT_EQ(str(entry.GetName()), u"");
    }
}

TEST(AdrFaxEntry, FieldsAreCheckedInTheirOrder) {
    struct Case {
        const char16_t *number, *name, *phone;
        bool accepted;
        const char16_t* message;
    };
    const char16_t* range = u"The value of ID is illegal.\nPlease specify the number within the range from 1 to 200.";
    const char16_t* badName =
        u"Invalid characters in Name.\nYou can only use alphanumeric(a-z A-Z 0-9) characters and symbols.";
    const char16_t* badPhone =
        u"Invalid characters in Phone Number.\nYou can only use numeric characters(0-9) and symbols(* # : = -).";
    const Case cases[] = {
        {u"0", u"Smith", u"1", false, range},        {u"000", u"Smith", u"1", false, range},
        {u"201", u"Smith", u"1", false, range},      {u"1", u"Smith", u"1", true, nullptr},
        {u"001", u"Smith", u"1", true, nullptr},     {u"200", u"Smith", u"1", true, nullptr},
        {u"9", u"Müller", u"1", false, badName},     {u"9", u"Tab\there", u"1", false, badName},
        {u"9", u"Smith", u"1,2", false, badPhone},   {u"9", u"Smith", u"1 2", false, badPhone},
        {u"9", u"Smith", u"0123*#:=-", true, nullptr},
        {u"", u"", u"", false, u"Fill in\n\nSpeed Dial Number\nName\nPhone Number\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(std::u16string(c.number) + u"/" + c.name + u"/" + c.phone));
        FaxBook book;
        auto entry = fax(9, u"Old", u"999");
        const auto shown = runFaxEntry(book, entry, {}, [&](HWND d) { fill(d, c.number, c.name, c.phone); },
                                       c.accepted ? IDOK : IDCANCEL);
        if (c.accepted) {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(str(entry.GetName()), c.name);
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], c.message);
            EXPECT_EQ(str(entry.GetName()), u"Old");  // nothing written back
        }
    }
}

TEST(AdrFaxEntry, OnlyAnotherEntryWithBothTextsAsksAndTheOverwriteComesAfter) {
    const char16_t* duplicate = u"The same Name and Phone Number already exists.  Do you want to save them?";
    const char16_t* overwrite = u"The specified ID already exists. Do you want to overwrite?";
    {
        FaxBook book;  // the entry's own record: no question
        auto entry = fax(3, u"Ann", u"111");
        EXPECT_TRUE(runFaxEntry(book, entry, {}, [](HWND d) { fill(d, nullptr, nullptr, nullptr); }, IDOK).empty());
    }
    {
        FaxBook book;  // the name alone is no duplicate
        auto entry = fax(9, u"Ann", u"999");
        EXPECT_TRUE(runFaxEntry(book, entry, {}, [](HWND d) { fill(d, nullptr, nullptr, nullptr); }, IDOK).empty());
    }
    {
        FaxBook book;  // both texts of entry 3, and number 4 taken: Yes, then Cancel keeps the dialog
        auto entry = fax(9, u"New", u"000");
        const auto shown = runFaxEntry(book, entry, {IDYES, IDCANCEL}, [&](HWND d) {
            fill(d, u"4", u"Ann", u"111");
            EXPECT_TRUE(IsWindow(d));
        }, IDCANCEL);
        EXPECT_EQ(shown, (std::vector<std::u16string>{duplicate, overwrite}));
    }
    {
        FaxBook book;  // No to the duplicate question keeps the dialog and writes nothing
        auto entry = fax(9, u"New", u"000");
        const auto shown = runFaxEntry(book, entry, {IDNO}, [&](HWND d) { fill(d, nullptr, u"Ann", u"111"); }, IDCANCEL);
        EXPECT_EQ(shown, std::vector<std::u16string>{duplicate});
        EXPECT_EQ(str(entry.GetName()), u"New");
    }
}

TEST(AdrFaxEntry, MembershipShowsTheGroupsAndIsOffWithoutGroups) {
    {
        FaxBook book(false);
        auto entry = fax(3, u"Ann", u"111");
        (void)runFaxEntry(book, entry, {}, [](HWND d) {
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_ED_MEMBERSHIP)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_ED_GROUPS)));
        }, IDCANCEL);
    }
    FaxBook book;
    CAdrGroupAioFax other;
    other.SetId(5);
    other.m_strName = u"Aardvarks";
    (void)book.data.PutAioFaxGroup(&other);
    auto entry = fax(3, u"Ann", u"111");
    CDlgAioFaxMember dialog(&book.data, &entry);
    plat::ui::ScriptedModalSteps steps({
        [&](HWND d) {
            const HWND groups = GetDlgItem(d, IDC_ED_GROUPS);
            EXPECT_EQ(column(groups, 0), std::vector<std::u16string>{u"002"});
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_ED_MEMBERSHIP)));
            EXPECT_EQ(column(groups, 0), (std::vector<std::u16string>{u"002", u"005"}));
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
        },
        [&](HWND m) {
            EXPECT_EQ(title(m), u"Speed Dial - 003 : Ann");
            EXPECT_EQ(ui::textOf(GetDlgItem(m, IDC_MB_LEFT_LABEL)), u"&List of Selectable Groups :");
            ASSERT_TRUE(ui::click(GetDlgItem(m, IDC_MB_ADD)));
            ASSERT_TRUE(ui::click(GetDlgItem(m, IDOK)));
        },
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    CArray<WORD, WORD> ids;
    dialog.GetGroupIds(ids);
    ASSERT_EQ(ids.GetSize(), 2);
    EXPECT_EQ(ids[1], 5);
}

// --- The e-mail entry and group editors ---

TEST(AdrEmailEntry, TheAddressAndIdFollowTheirOwnRules) {
    struct Case {
        const char16_t *id, *address;
        bool accepted;
    };
    const Case cases[] = {{u"100", u"a.b-c_d@e.f", true}, {u"101", u"a@b.c", false}, {u"5", u"a+b@c.d", false},
                          {u"5", u"a b@c.d", false},     {u"5", u"no-at-sign", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(std::u16string(c.id) + u" " + c.address));
        CAdrData data;
        auto entry = email(5, u"Mail");
        CDlgAioEmailMember dialog(&data, &entry);
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        plat::ui::ScriptedModalSteps steps({[&](HWND d) {
            EXPECT_EQ(SendMessageW(GetDlgItem(d, IDC_ED_EMAIL), EM_GETLIMITTEXT, 0, 0), 64);
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_ED_SPECIFY)));
            SetWindowTextW(GetDlgItem(d, IDC_ED_ID), c.id);
            SetWindowTextW(GetDlgItem(d, IDC_ED_EMAIL), c.address);
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
            if (!c.accepted) {
                ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
            }
        }});
        EXPECT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(boxTexts().empty(), c.accepted);
    }
}

struct EmailGroupBook {
    CAdrData data;
    EmailGroupBook() {
        for (WORD id : {5, 12}) {
            auto e = email(id, id == 5 ? u"Eve" : u"Lou");
            (void)data.PutAioEmailMember(&e);
        }
        CAdrGroupAioEmail g;
        g.SetId(3);
        g.m_strName = u"Sales";
        g.AddMember(12);
        g.AddMember(5);
        (void)data.PutAioEmailGroup(&g);
    }
};

TEST(AdrGroupEditors, AnEmailGroupOpensWithItsMembersByIdAndChecksOnOk) {
    for (int lang : kLanguages) {
        SCOPED_TRACE(lang);
        Language language(lang);
        EmailGroupBook book;
        CAdrGroupAioEmail group(*book.data.m_mapAioEmailGroup.Find(3));
        CDlgAioEmailEditGroup dialog(&book.data, &group);
        plat::ui::ScriptedMessageBoxes boxes({IDOK, IDOK, IDOK, IDOK});
        plat::ui::ScriptedModalSteps steps({[&](HWND d) {
            const HWND id = GetDlgItem(d, IDC_ED_ID), members = GetDlgItem(d, IDC_ED_MEMBERS);
            EXPECT_EQ(ui::textOf(id), u"03");
            EXPECT_FALSE(IsWindowEnabled(id));
            EXPECT_EQ(title(d), lang == 1033 ? u"Group Address - 003 : Sales" : u"Gruppenadresse - 003 : Sales");
            EXPECT_EQ(column(members, 0), (std::vector<std::u16string>{u"005", u"012"}));
            EXPECT_EQ(headerMark(members, 0), 1);
            checkPicture(d, "email_group_" + std::to_string(lang));
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_ED_SPECIFY)));
            SetWindowTextW(id, u"");
            SetWindowTextW(GetDlgItem(d, IDC_ED_GROUP_NAME), u"");
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
            SetWindowTextW(GetDlgItem(d, IDC_ED_GROUP_NAME), u"Sales");
            for (const char16_t* bad : {u"0", u"11"}) {
                SetWindowTextW(id, bad);
                ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
                EXPECT_EQ(GetFocus(), id);
            }
            SetWindowTextW(id, u"05");
            SetWindowTextW(GetDlgItem(d, IDC_ED_GROUP_NAME), u"Tab\tname");
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
            SetWindowTextW(GetDlgItem(d, IDC_ED_GROUP_NAME), u"Sales (2) - x");
            SetWindowTextW(id, u"05");
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));  // a new id with members: the confirmation
        },
                                            [&](HWND confirm) { ASSERT_TRUE(ui::click(GetDlgItem(confirm, IDOK))); }});
        ASSERT_EQ(dialog.DoModal(), IDOK);
        const auto shown = boxTexts();
        ASSERT_EQ(shown.size(), 4u);
        if (lang == 1033) {
            EXPECT_EQ(shown[0], u"Fill in\n\nGroup ID\nGroup Name\n");
            EXPECT_EQ(shown[1], u"The value of ID is illegal.\nPlease specify the number within the range from 1 to 10.");
            EXPECT_EQ(shown[3],
                      u"Invalid characters in Group Name.\nYou can only use alphanumeric(a-z A-Z 0-9) characters and symbols.");
        }
        EXPECT_EQ(group.GetId(), 5);
        EXPECT_EQ(str(group.GetName()), u"Sales (2) - x");
    }
}

TEST(AdrGroupEditors, AFaxGroupRangeAndTheQuestionWithoutMembers) {
    CAdrData data;
    auto e = fax(1, u"Ann");
    (void)data.PutAioFaxMember(&e);
    CAdrGroupAioFax stored;
    stored.SetId(2);
    stored.m_strName = u"Two";
    stored.AddMember(1);
    (void)data.PutAioFaxGroup(&stored);
    CAdrGroupAioFax group(stored);
    CDlgAioFaxEditGroup dialog(&data, &group);
    plat::ui::ScriptedMessageBoxes boxes({IDOK, IDOK});
    plat::ui::ScriptedModalSteps steps({
        [&](HWND d) {
            EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_ED_ID)), u"2");
            EXPECT_EQ(SendMessageW(GetDlgItem(d, IDC_ED_ID), EM_GETLIMITTEXT, 0, 0), 1);
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_ED_SPECIFY)));
            SetWindowTextW(GetDlgItem(d, IDC_ED_ID), u"7");
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
            SetWindowTextW(GetDlgItem(d, IDC_ED_ID), u"2");
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_ED_MEMBERSHIP)));
            EXPECT_EQ(SendMessageW(GetDlgItem(d, IDC_ED_MEMBERS), LVM_GETITEMCOUNT, 0, 0), 0);
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
        },
        [&](HWND m) {
            // Every member taken out of the group.
            ASSERT_TRUE(ui::clickListViewItem(GetDlgItem(m, IDC_MB_RIGHT), 0));
            ASSERT_TRUE(ui::click(GetDlgItem(m, IDC_MB_REMOVE)));
            ASSERT_TRUE(ui::click(GetDlgItem(m, IDOK)));
        },
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(boxTexts(), (std::vector<std::u16string>{
                              u"The value of ID is illegal.\nPlease specify the number within the range from 1 to 6.",
                              u"The members have not been selected.\nPress OK button to register without selecting."}));
    EXPECT_EQ(group.GetMemberCount(), 0);
}

// --- The PC-fax editors ---

TEST(AdrPcFaxEditors, TheEntryChecksNameAndNumberOnlyAndTakesAnyCompanyOrNote) {
    for (int lang : kLanguages) {
        SCOPED_TRACE(lang);
        Language language(lang);
        CAdrData data;
        CAdrMemberPcFax entry;
        entry.SetId(1);
        CDlgPcFaxMember dialog(&data, &entry);
        plat::ui::ScriptedMessageBoxes boxes({IDOK, IDOK});
        plat::ui::ScriptedModalSteps steps({[&](HWND d) {
            EXPECT_EQ(title(d), lang == 1033 ? u"PC Fax Speed Dial - " : u"PC-Fax-Kurzwahl - ");
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_ED_MEMBERSHIP)));
            ASSERT_TRUE(ui::type(GetDlgItem(d, IDC_ED_NAME), u"Ann"));
            EXPECT_EQ(title(d), lang == 1033 ? u"PC Fax Speed Dial - Ann" : u"PC-Fax-Kurzwahl - Ann");
            checkPicture(d, "pcfax_entry_" + std::to_string(lang));
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
            SetWindowTextW(GetDlgItem(d, IDC_ED_NUMBER), u"12 34");
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
            EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_ED_NUMBER));
            SetWindowTextW(GetDlgItem(d, IDC_ED_NUMBER), u"12-34*#");
            SetWindowTextW(GetDlgItem(d, IDC_ED_COMPANY), u"Ünïcode & Co.\t");
            SetWindowTextW(GetDlgItem(d, IDC_ED_NOTE), u"Line one\r\nLine two");
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
        }});
        ASSERT_EQ(dialog.DoModal(), IDOK);
        const auto shown = boxTexts();
        ASSERT_EQ(shown.size(), 2u);
        if (lang == 1033) {
            EXPECT_EQ(shown[0], u"Fill in\n\nPhone Number\n");
            EXPECT_EQ(shown[1], u"Invalid characters in Phone Number.\nYou can only use numeric characters(0-9) and "
                                u"symbols(* # : = -).");
        }
        EXPECT_EQ(str(entry.GetCompany()), u"Ünïcode & Co.\t");
        EXPECT_EQ(str(entry.GetNote()), u"Line one\r\nLine two");
        EXPECT_NE(entry.GetUpdated(), 0);
    }
}

TEST(AdrPcFaxEditors, AGroupMayShareANameAndAnUnchangedOneClosesAtOnce) {
    for (int lang : kLanguages) {
        SCOPED_TRACE(lang);
        Language language(lang);
        CAdrData data;
        for (WORD id : {1, 2}) {
            auto e = pcfax(id, id == 1 ? u"Ann" : u"Bob");
            (void)data.PutPcFaxMember(&e);
        }
        CAdrGroupPcFax other;
        other.SetId(1);
        other.m_strName = u"Team";
        (void)data.PutPcFaxGroup(&other);
        CAdrGroupPcFax group;
        group.SetId(2);
        CDlgPcFaxGroup dialog(&data, &group);
        plat::ui::ScriptedModalSteps steps({
            [&](HWND d) {
                EXPECT_EQ(title(d), lang == 1033 ? u"PC Fax Group Dial - " : u"PC-Fax-Gruppenwahl - ");
                ASSERT_TRUE(ui::type(GetDlgItem(d, IDC_ED_GROUP_NAME), u"Team"));
                ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_ED_MEMBERSHIP)));
                EXPECT_EQ(column(GetDlgItem(d, IDC_ED_MEMBERS), 0), (std::vector<std::u16string>{u"Ann", u"Bob"}));
                checkPicture(d, "pcfax_group_" + std::to_string(lang));
                ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
            },
            [&](HWND m) {
                checkPicture(m, "membership_" + std::to_string(lang));
                selectFirst(GetDlgItem(m, IDC_MB_LEFT), 2);
                ASSERT_TRUE(ui::click(GetDlgItem(m, IDC_MB_ADD)));
                ASSERT_TRUE(ui::click(GetDlgItem(m, IDOK)));
            },
            [&](HWND confirm) {
                EXPECT_EQ(column(GetDlgItem(confirm, IDC_CF_LIST), 0), (std::vector<std::u16string>{u"Ann", u"Bob"}));
                checkPicture(confirm, "confirm_" + std::to_string(lang));
                ASSERT_TRUE(ui::click(GetDlgItem(confirm, IDOK)));
            },
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(str(group.GetName()), u"Team");
        EXPECT_EQ(group.GetMemberCount(), 2);
        // Opened again on the stored group and left alone: OK closes at once.
        CAdrGroupPcFax again(group);
        CDlgPcFaxGroup second(&data, &again);
        plat::ui::ScriptedModalSteps once({[&](HWND d) { ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK))); }});
        EXPECT_EQ(second.DoModal(), IDOK);
    }
}

// --- Pictures of the device editors' templates not drawn above ---

TEST(AdrPictures, TheDeviceEditorsAreLabelledInBothLanguages) {
    for (int lang : kLanguages) {
        SCOPED_TRACE(lang);
        Language language(lang);
        FaxBook book;
        {
            auto entry = email(4, u"Mail");
            CAdrData data;
            CDlgAioEmailMember dialog(&data, &entry);
            plat::ui::ScriptedModalSteps steps({[&](HWND d) {
                checkPicture(d, "email_entry_" + std::to_string(lang));
                ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
            }});
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        }
        CAdrGroupAioFax group;
        group.SetId(2);
        group.m_strName = u"Sales";
        CDlgAioFaxEditGroup dialog(&book.data, &group);
        plat::ui::ScriptedModalSteps steps({[&](HWND d) {
            checkPicture(d, "fax_group_" + std::to_string(lang));
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
        }});
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

// --- The commands ---

TEST(AdrCommands, ANewEntryAndANewGroupWithItAsMemberAreTwoSteps) {
    for (int lang : kLanguages) {
        SCOPED_TRACE(lang);
        Language language(lang);
        CAdrHistory h;
        ASSERT_TRUE(h.BeginEdit());
        auto p = pcfax(1, u"Kept");
        ASSERT_TRUE(h.PutPcFaxMember(&p));
        ASSERT_TRUE(h.EndEdit(nullptr));
        {
            plat::ui::ScriptedModalSteps steps({[](HWND d) {
                EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_ED_ID)), u"001");
                ASSERT_TRUE(ui::type(GetDlgItem(d, IDC_ED_NAME), u"Smith"));
                ASSERT_TRUE(ui::type(GetDlgItem(d, IDC_ED_NUMBER), u"0441"));
                ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
            }});
            const AdrEditResult r = AdrCommandNew(h, ADR_AIOFAX_MEMBER, 1, 0);
            EXPECT_TRUE(r.stored && r.device && !r.pcfax);
        }
        {
            plat::ui::ScriptedModalSteps steps({
                [](HWND d) {
                    EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_ED_ID)), u"1");
                    ASSERT_TRUE(ui::type(GetDlgItem(d, IDC_ED_GROUP_NAME), u"Sales"));
                    ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_ED_MEMBERSHIP)));
                    EXPECT_EQ(column(GetDlgItem(d, IDC_ED_MEMBERS), 1), std::vector<std::u16string>{u"Smith"});
                    ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
                },
                [](HWND m) {
                    ASSERT_TRUE(ui::click(GetDlgItem(m, IDC_MB_ADD)));
                    ASSERT_TRUE(ui::click(GetDlgItem(m, IDOK)));
                },
                [](HWND confirm) { ASSERT_TRUE(ui::click(GetDlgItem(confirm, IDOK))); },
            });
            EXPECT_TRUE(AdrCommandNew(h, ADR_AIOFAX_GROUP, 1, 0).stored);
        }
        const CAdrData* now = h.GetCurrent();
        ASSERT_NE(now->m_mapAioFax.Find(1), nullptr);
        EXPECT_EQ(str(now->m_mapAioFax.Find(1)->GetNumber()), u"0441");
        ASSERT_NE(now->m_mapAioFaxGroup.Find(1), nullptr);
        EXPECT_TRUE(now->m_mapAioFaxGroup.Find(1)->IsMember(1));
        EXPECT_EQ(h.GetCount(), 3);
        // Cancel stores nothing; Delete asks first.
        {
            plat::ui::ScriptedModalSteps steps({[](HWND d) { ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL))); }});
            EXPECT_FALSE(AdrCommandEdit(h, AdrRowKey(ADR_AIOFAX_GROUP, 1), 0).stored);
        }
        {
            plat::ui::ScriptedMessageBoxes boxes({IDCANCEL});
            const DWORD keys[] = {AdrRowKey(ADR_AIOFAX_MEMBER, 1)};
            EXPECT_FALSE(AdrCommandDelete(h, keys, 1).stored);
        }
        EXPECT_EQ(h.GetCount(), 3);
        ASSERT_TRUE(h.Undo());
        EXPECT_EQ(h.GetCurrent()->m_mapAioFaxGroup.Find(1), nullptr);
        EXPECT_NE(h.GetCurrent()->m_mapAioFax.Find(1), nullptr);
    }
}

TEST(AdrCommands, NoFreeIdShowsTheLimitAndNoDialog) {
    CAdrHistory h;
    ASSERT_TRUE(h.BeginEdit());
    for (WORD id = 1; id <= 6; ++id) {
        CAdrGroupAioFax g;
        g.SetId(id);
        ASSERT_TRUE(h.PutAioFaxGroup(&g));
    }
    ASSERT_TRUE(h.EndEdit(nullptr));
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    EXPECT_FALSE(AdrCommandNew(h, ADR_AIOFAX_GROUP, 1, 0).stored);
    EXPECT_EQ(boxTexts(), std::vector<std::u16string>{
                              u"Error: Maximum number of data exceeded. Delete unused data and try again."});
}

// --- Type-ahead on the platform clock ---

class TypeAheadWindow : public CWnd {
public:
    CAdrTypeAhead typeAhead;

protected:
    afx_msg void OnTimer(UINT_PTR id) { (void)typeAhead.OnTimer(m_hWnd, id); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TypeAheadWindow, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(AdrTypeAhead, CharactersWithinTwoSecondsMakeOneWord) {
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    TypeAheadWindow w;
    ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), WTEXT("List"), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    EXPECT_TRUE(w.typeAhead.OnChar(w.m_hWnd, 'j'));
    clock->advance(1500);
    (void)ui::pump();
    EXPECT_TRUE(w.typeAhead.OnChar(w.m_hWnd, 'o'));
    EXPECT_FALSE(w.typeAhead.OnChar(w.m_hWnd, 7));
    EXPECT_EQ(str(w.typeAhead.Text()), u"jo");
    clock->advance(1999);
    (void)ui::pump();
    EXPECT_EQ(str(w.typeAhead.Text()), u"jo");
    clock->advance(2);
    (void)ui::pump();
    EXPECT_EQ(str(w.typeAhead.Text()), u"");
    EXPECT_TRUE(w.typeAhead.OnChar(w.m_hWnd, 'b'));
    w.typeAhead.OnBackspace();
    EXPECT_EQ(str(w.typeAhead.Text()), u"");
    w.DestroyWindow();
    plat::setClock(nullptr);
}

// --- The search dialog ---

class SearchOwner : public CWnd {
public:
    std::vector<SearchRequest> requests;
    int closed = 0;
    LRESULT answer = 0;

protected:
    LRESULT OnNext(WPARAM, LPARAM l) {
        requests.push_back(*reinterpret_cast<const SearchRequest*>(l));
        return answer;
    }
    LRESULT OnClosed(WPARAM, LPARAM) {
        ++closed;
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SearchOwner, CWnd)
    ON_MESSAGE(WM_SEARCH_NEXT, SearchOwner::OnNext)
    ON_MESSAGE(WM_SEARCH_CLOSED, SearchOwner::OnClosed)
END_MESSAGE_MAP()

TEST(AdrSearch, NextAsksTheOwnerAndOffersToStartAgain) {
    for (int lang : kLanguages) {
        SCOPED_TRACE(lang);
        Language language(lang);
        SearchOwner owner;
        ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), WTEXT("Owner"), WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
        auto* search = new CDlgSearch(&owner);
        ASSERT_TRUE(search->Open());
        const HWND d = search->m_hWnd;
        const HWND next = GetDlgItem(d, IDC_SR_NEXT);
        EXPECT_FALSE(IsWindowEnabled(next));
        EXPECT_EQ(ui::checkOf(GetDlgItem(d, IDC_SR_DOWN)), UINT(BST_CHECKED));
        EXPECT_EQ(SendMessageW(GetDlgItem(d, IDC_SR_MODE), CB_GETCOUNT, 0, 0), 5);
        ASSERT_TRUE(ui::type(GetDlgItem(d, IDC_SR_TEXT), u"jo son"));
        EXPECT_TRUE(IsWindowEnabled(next));
        checkPicture(d, "search_" + std::to_string(lang));
        {
            // Nothing found: Yes searches again from the start, and asks again; No ends.
            plat::ui::ScriptedMessageBoxes boxes({IDYES, IDNO});
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_SR_UP)));
            ASSERT_TRUE(ui::choose(GetDlgItem(d, IDC_SR_MODE), 4));
            ASSERT_TRUE(ui::click(next));
            ASSERT_EQ(owner.requests.size(), 2u);
            EXPECT_FALSE(owner.requests[0].fromStart);
            EXPECT_TRUE(owner.requests[1].fromStart);
            EXPECT_FALSE(owner.requests[1].down);
            EXPECT_EQ(owner.requests[1].kind, ADR_SEARCH_END);
            EXPECT_EQ(str(owner.requests[1].text), u"jo son");
            EXPECT_EQ(boxTexts().size(), 2u);
        }
        owner.answer = 1;
        ASSERT_TRUE(ui::click(next));
        EXPECT_EQ(owner.requests.size(), 3u);
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_SR_CLEAR)));
        EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_SR_TEXT)), u"");
        EXPECT_FALSE(IsWindowEnabled(next));
        EXPECT_EQ(ui::checkOf(GetDlgItem(d, IDC_SR_DOWN)), UINT(BST_CHECKED));
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
        EXPECT_EQ(owner.closed, 1);
        EXPECT_FALSE(IsWindow(d));
        owner.DestroyWindow();
    }
}

}  // namespace
