// The settings summary tree over the M714e with the fax rows, the margins and a colour group of
// hidden names: the defaults mark nothing and open nothing, a changed setting deep in a group
// opens its path, hidden rows and the group they leave empty are gone, the masked rows show one
// asterisk per character, heading 9400 belongs to job language kind 4 only, and a favourite's
// margins show its stored words in their order.
#include "devopts_fixture.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ddd_settings.h"
#include "drvhelpers.h"
#include "favorites.h"
#include "paper_list.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "summary_tree.h"
#include "test_python.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

constexpr INT32 kTree = 3900;
constexpr WORD kIdCyanDensity = 274, kIdJobKind = 334, kIdPinText = 5130, kIdPinCode = 5159;
constexpr DWORD kCapMaskedTexts = 0x40000000;

struct Node {
    std::u16string text;
    bool expanded;
    std::vector<Node> children;
};

class SummaryTree : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        model = open(M714E_TREE_MODEL, u"M714ETREE.DDD");
        ASSERT_NE(model, nullptr);
        state.description = model;
        tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 400, dialog,
                               reinterpret_cast<HMENU>(INT_PTR(kTree)), nullptr, nullptr);
        ASSERT_NE(tree, nullptr);
        event.dialog = dialog;
        event.description = model;
        event.devmode = session->working.devmode;
        event.printerSettings = session->working.printerSettings;
        shown = *session->working.devmode;
    }
    void TearDown() override {
        state.description = description;
        for (DddHandle* m : models) Ddd_Close(m);
        SheetOverPrinter::TearDown();
    }
    DddHandle* open(const char* path, const char16_t* file) {
        namespace fs = std::filesystem;
        fs::copy_file(path, model_fixture::hostDriverDir() / fs::path(file), fs::copy_options::overwrite_existing);
        DddHandle* m = Ddd_OpenPath((std::u16string(model_fixture::kDriverDir) + file).c_str());
        if (m) models.push_back(m);
        return m;
    }
    void set(WORD id, UINT64 value) {
        WORD type = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, &shown, event.printerSettings, &type, &size, &old), 0) << id;
        ASSERT_EQ(DrvDmaSetValue(id, &shown, event.printerSettings, type, size, &value), 0) << id;
    }
    void setText(WORD id, const char16_t* text) {
        const char16_t* p = text;
        ASSERT_EQ(DrvDmaSetValue(id, &shown, event.printerSettings, 6, INT32((std::u16string(text).size() + 1) * 2), &p),
                  0);
    }
    // The shown device mode takes every default of the description.
    void takeDefaults() {
        for (DWORD id = 1; id < 65535; ++id) {
            UINT64 def = 0, old = 0;
            BYTE defType = 0;
            WORD type = 0;
            INT32 size = 0;
            int err = 0;
            if (Feature_GetValue(state.description, WORD(id), &def, &defType, &err) != 1) continue;
            if (defType == 6) {
                Mem_Free(reinterpret_cast<void*>(def));
                continue;
            }
            if (DrvDmaGetValue(WORD(id), &shown, event.printerSettings, &type, &size, &old) == 0 && type != 6)
                (void)DrvDmaSetValue(WORD(id), &shown, event.printerSettings, type, size, &def);
        }
    }
    std::vector<Node> children(HTREEITEM parent) {
        std::vector<Node> nodes;
        auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT,
                                                             LPARAM(parent)));
        while (item) {
            WCHAR text[512] = {};
            TVITEMW tv{};
            tv.mask = TVIF_TEXT | TVIF_STATE | TVIF_HANDLE;
            tv.hItem = item;
            tv.stateMask = TVIS_EXPANDED;
            tv.pszText = text;
            tv.cchTextMax = 512;
            EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(&tv)));
            nodes.push_back(Node{text, (tv.state & TVIS_EXPANDED) != 0, children(item)});
            item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)));
        }
        return nodes;
    }
    std::vector<Node> fill(int favorite = 0) {
        EXPECT_EQ(SummaryTree_Fill(&event, dialog, state.description, &shown, favorite, kTree), 1);
        return children(nullptr);
    }
public:
    static bool findRow(const std::vector<Node>& nodes, const WString& part, std::vector<const Node*>* path) {
        return find(nodes, part, path);
    }

protected:
    // The path to the first row whose text holds `part` (or is it, with `exact`).
    static bool find(const std::vector<Node>& nodes, const std::u16string& part, std::vector<const Node*>* path,
                     bool exact = false) {
        for (const Node& n : nodes) {
            path->push_back(&n);
            const bool here = exact ? n.text == part : n.text.find(part) != std::u16string::npos;
            if (here || find(n.children, part, path, exact)) return true;
            path->pop_back();
        }
        return false;
    }
    static void walk(const std::vector<Node>& nodes, const std::function<void(const Node&)>& visit) {
        for (const Node& n : nodes) {
            visit(n);
            walk(n.children, visit);
        }
    }
    std::u16string nameOf(WORD id) {
        BYTE kind = 0;
        WORD count = 0;
        const WCHAR* name = nullptr;
        DddValue* record = nullptr;
        int err = 0;
        std::u16string s;
        if (Feature_GetDescriptor(state.description, id, &kind, &count, &name, &record, &err) && name) s = name;
        Feature_ReleaseDescriptor(record);
        return s;
    }
    DddHandle* model = nullptr;
    std::vector<DddHandle*> models;
    HWND tree = nullptr;
    CtlEvent event{};
    DrvDevmode shown{};
};

TEST_F(SummaryTree, TheDefaultsMarkNothingAndOpenNothing) {
    takeDefaults();
    const std::vector<Node> nodes = fill();
    ASSERT_FALSE(nodes.empty());
    int rows = 0;
    walk(nodes, [&](const Node& n) {
        ++rows;
        EXPECT_NE(n.text.substr(0, 1), u"*") << std::string(n.text.begin(), n.text.end());
        EXPECT_FALSE(n.expanded) << std::string(n.text.begin(), n.text.end());
    });
    EXPECT_GT(rows, 20);
}

TEST_F(SummaryTree, AChangedSettingOpensItsPathAndIsMarked) {
    takeDefaults();
    set(kIdCyanDensity, 7);
    const std::vector<Node> nodes = fill();
    std::vector<const Node*> path;
    ASSERT_TRUE(find(nodes, nameOf(kIdCyanDensity) + u" : ", &path));
    ASSERT_EQ(path.size(), 4u) << "s5104, s5117, s5130 and the row";
    EXPECT_EQ(path[0]->text, u"Quality");
    EXPECT_EQ(path[1]->text, u"Colour Balance");
    EXPECT_EQ(path[2]->text, u"Cyan");
    EXPECT_EQ(path.back()->text.substr(0, 1), u"*");
    for (size_t i = 0; i + 1 < path.size(); ++i) EXPECT_TRUE(path[i]->expanded) << i;
    // Only that path is open.
    int opened = 0;
    walk(nodes, [&](const Node& n) { opened += n.expanded ? 1 : 0; });
    EXPECT_EQ(opened, 3);
}

TEST_F(SummaryTree, HiddenRowsAndTheGroupTheyEmptyAreGone) {
    const std::vector<Node> nodes = fill();
    std::vector<const Node*> path;
    ASSERT_TRUE(find(nodes, u"Screens", &path, true));
    std::vector<std::u16string> groups;
    for (const Node& n : path.back()->children) groups.push_back(n.text);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), u"Magenta Screen"), 1);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), u"Cyan Screen"), 0) << "all its rows are hidden";
    path.clear();
    EXPECT_FALSE(find(nodes, u"Cyan Screen Angle", &path));
}

TEST_F(SummaryTree, MaskedRowsShowOneAsteriskPerCharacter) {
    set(kIdJobKind, 1);
    WCHAR* scrambled = nullptr;
    ASSERT_EQ(Text_ScrambleCodec(1, u"482913", &scrambled), 1);
    setText(kIdPinCode, scrambled);
    Mem_Free(scrambled);
    setText(kIdPinText, u"12");
    for (const bool masked : {false, true}) {
        state.capabilities[0] = masked ? kCapMaskedTexts : 0;
        const std::vector<Node> nodes = fill();
        std::vector<const Node*> path;
        ASSERT_TRUE(find(nodes, nameOf(kIdPinText) + u" : ", &path)) << masked;
        const std::u16string& text = path.back()->text;
        const std::u16string value = text.substr(text.find(u" : ") + 3);
        EXPECT_EQ(value, masked ? u"******" : u"**") << "the decoded code, or the row's own text";
    }
}

TEST_F(SummaryTree, TheFaxHeadingBelongsToJobLanguageKindFour) {
    std::vector<const Node*> path;
    EXPECT_TRUE(find(fill(), u"Fax", &path));
    DddHandle* kind2 = open(M714E_TREE_KIND2_MODEL, u"M714ETREE2.DDD");
    ASSERT_NE(kind2, nullptr);
    state.description = kind2;
    path.clear();
    const std::vector<Node> nodes = fill();
    for (const Node& n : nodes) EXPECT_NE(n.text, u"Fax");
}

// The value text of the row whose text begins with the setting's name.
WString valueOf(const std::vector<Node>& nodes, const WString& name) {
    std::vector<const Node*> path;
    if (!SummaryTree::findRow(nodes, name + WTEXT(" : "), &path)) return WTEXT("(no row)");
    const WString& text = path.back()->text;
    return text.substr(text.find(WTEXT(" : ")) + 3);
}

TEST_F(SummaryTree, NumbersShowInTheUnitsOfThePages) {
    struct Case {
        const char* what;
        WORD id;
        UINT64 stored;
        DWORD system;  // 0 metric, 1 U.S.
        const WCHAR* shown;
    } cases[] = {
        {"a length in tenths of a millimetre", 460, 46, 0, WTEXT("4.6")},
        {"... in hundredths of an inch", 460, 46, 1, WTEXT("0.18")},
        {"the other poster length", 461, 2970, 1, WTEXT("11.69")},
        {"a margin offset in whole millimetres", 268, 25, 0, WTEXT("2")},
        {"... in U.S. units its offset in inch hundredths, one decimal", 268, 25, 1, WTEXT("1.0")},
        {"... clamped there to 19", 268, 300, 1, WTEXT("1.9")},
        {"the font size in points", 385, 120, 0, WTEXT("12")},
        {"... with its tenth", 385, 125, 1, WTEXT("12.5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        takeDefaults();
        set(c.id, c.stored);
        state.measureSystem = c.system;
        EXPECT_EQ(valueOf(fill(), nameOf(c.id)), c.shown);
    }
    state.measureSystem = 0;
}

TEST_F(SummaryTree, PaperRowsNameUserPapersByTheirSizeInTheSheetsUnits) {
    constexpr WORD kPaper = 8, kPrintedPaper = 262, kUserPaper = 262, kSlotWidth = 5889, kSlotLength = 5909;
    constexpr DWORD kCapSizesFollowSystem = 1u << 2;  // capability 34
    const DWORD kept = state.capabilities[1];
    struct Case {
        const char* what;
        WORD id;
        UINT64 value;
        DWORD system;
        const WCHAR* shown;
    } cases[] = {
        {"the paper printed on, a user paper", kPrintedPaper, kUserPaper, 0, WTEXT("User Size 1 (100 x 148 mm)")},
        {"... in inches", kPrintedPaper, kUserPaper, 1, WTEXT("User Size 1 (3.94 x 5.83 in)")},
        {"the paper printed on, a paper of the description", kPrintedPaper, 9, 0, WTEXT("A4")},
        {"the paper size without a paper list, a user paper", kPaper, kUserPaper, 0, WTEXT("User Size 1 (100 x 148 mm)")},
        {"the paper size, a paper of the description", kPaper, 9, 0, WTEXT("A4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        takeDefaults();
        set(kSlotWidth, 1000);
        set(kSlotLength, 1480);
        set(c.id, c.value);
        state.measureSystem = c.system;
        // Sizes follow the measurement system.
        state.capabilities[1] = c.system ? kept | kCapSizesFollowSystem : kept & ~kCapSizesFollowSystem;
        EXPECT_EQ(valueOf(fill(), nameOf(c.id)), c.shown);
    }
    state.measureSystem = 0;
    state.capabilities[1] = kept;
}

TEST_F(SummaryTree, WithAPaperListThePaperSizeIsNamedByItsEntry) {
    // The configuration that builds the list from the printer's forms, where the driver keeps
    // it for a copy of the model; the copy opened again to read it.
    DddHandle* first = open(M714E_TREE_MODEL, WTEXT("M714ELIST.DDD"));
    ASSERT_NE(first, nullptr);
    WCHAR* cfg = Ddd_GetCfgPath(first);
    ASSERT_NE(cfg, nullptr);
    const WString config = cfg;
    Mem_Free(cfg);
    HANDLE file = CreateFileW(config.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const char kConfig[] = "[DME,1]\nformdb.mode=1\n";
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, kConfig, sizeof kConfig - 1, &written, nullptr));
    EXPECT_TRUE(CloseHandle(file));
    DddHandle* listed = open(M714E_TREE_MODEL, WTEXT("M714ELIST.DDD"));
    ASSERT_NE(listed, nullptr);
    state.description = listed;
    event.description = listed;
    // A form of the printer's that fits the custom range joins the list as a user form: no choice
    // of the paper size names it.
    FORM_INFO_1W form{FORM_USER, const_cast<LPWSTR>(WTEXT("Card B")), {100000, 140000}, {0, 0, 100000, 140000}};
    ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)));
    const DWORD on = 1;
    ASSERT_EQ(DrvDmaSetValue(0x1451, nullptr, event.printerSettings, 1, 4, &on), 0);
    ASSERT_EQ(PaperList_Load(printer, listed, event.printerSettings), 1);
    ASSERT_EQ(PaperList_Has(listed), 1);
    WORD card = 0;
    ASSERT_EQ(PaperList_GetItem(listed, 3, WTEXT("Card B"), 1, &card), 1);
    takeDefaults();
    set(8, card);
    EXPECT_EQ(valueOf(fill(), nameOf(8)), WTEXT("Card B"));
    set(8, 9);
    EXPECT_EQ(valueOf(fill(), nameOf(8)), WTEXT("A4"));
    set(8, 4444);  // a code the list does not hold: no value text
    EXPECT_EQ(valueOf(fill(), nameOf(8)), WTEXT(""));
    (void)PaperList_Free(listed);
    EXPECT_TRUE(DeleteFormW(printer, const_cast<LPWSTR>(WTEXT("Card B"))));
    const DWORD off = 0;
    (void)DrvDmaSetValue(0x1451, nullptr, event.printerSettings, 1, 4, &off);
    EXPECT_TRUE(DeleteFileW(config.c_str()));
}

TEST_F(SummaryTree, TheMarginsRowOfAUserPaperCarriesItsSize) {
    set(5889, 1000);
    set(5909, 1480);
    const std::vector<Node> nodes = fill();
    std::vector<const Node*> path;
    ASSERT_TRUE(find(nodes, WTEXT("Margins"), &path, true));
    std::vector<WString> papers;
    for (const Node& n : path.back()->children) {
        papers.push_back(n.text);
        EXPECT_EQ(n.children.size(), 4u) << std::string(n.text.begin(), n.text.end());
    }
    EXPECT_EQ(std::count(papers.begin(), papers.end(), WTEXT("User Size 1 (100 x 148 mm)")), 1);
    EXPECT_EQ(std::count(papers.begin(), papers.end(), WTEXT("A4")), 1);
}

TEST_F(SummaryTree, AFavouritesMarginsShowItsStoredWordsInTheirOrder) {
    constexpr int kFavorite = 3;
    const PaperMargin external{{11, 22, 33, 44}};
    ASSERT_EQ(Favorite_WriteMargin(printer, model, kFavorite, 1, u"9", &external), 1);
    HKEY key = nullptr;
    ASSERT_EQ(Favorite_OpenMarginKey(printer, model, &key, kFavorite), 1);
    PaperMargin stored{};
    DWORD type = 0, bytes = sizeof stored;
    ASSERT_EQ(RegQueryValueExW(key, u"9", nullptr, &type, reinterpret_cast<LPBYTE>(&stored), &bytes), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::vector<Node> nodes = fill(kFavorite);
    std::vector<const Node*> path;
    ASSERT_TRUE(find(nodes, u"Margins", &path, true));
    const Node* margins = path.back();
    const Node* a4 = nullptr;
    for (const Node& n : margins->children)
        if (n.text == u"A4") a4 = &n;
    ASSERT_NE(a4, nullptr);
    ASSERT_EQ(a4->children.size(), 4u);
    const int order[4] = {3, 2, 0, 1};
    const char16_t* names[4] = {u"Top", u"Bottom", u"Left", u"Right"};
    for (int i = 0; i < 4; ++i) {
        const std::string number = std::to_string(stored.v[order[i]]);
        const std::u16string expected = (stored.v[order[i]] == 46 ? u"" : u"*") + std::u16string(names[i]) + u" : " +
                                        std::u16string(number.begin(), number.end());
        EXPECT_EQ(a4->children[size_t(i)].text, expected) << i;
    }
    EXPECT_TRUE(a4->expanded);
    EXPECT_TRUE(margins->expanded);
    (void)Favorite_DeleteMargins(printer, model, kFavorite);
}

// A favourite's tree with a changed setting open on its path, drawn in a dialog of its own,
// passes the picture check.
TEST_F(SummaryTree, ADrawnTreePassesThePictureCheck) {
    namespace fs = std::filesystem;
    const fs::path root = std::getenv("M714E_HOST_ROOT"), fonts = root / "drive_c/Windows/Fonts",
                   out = root / "summary_tree_pictures";
    fs::create_directories(fonts);
    fs::create_directories(out);
    fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    takeDefaults();
    set(kIdCyanDensity, 7);
    HWND host = CreateWindowExW(0, WC_DIALOG, u"Favourite", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 420, 460,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    (void)SetWindowLongPtrW(host, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
    HWND drawn = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | TVS_HASLINES |
                                 TVS_HASBUTTONS | TVS_LINESATROOT, 8, 8, 396, 410, host,
                                 reinterpret_cast<HMENU>(INT_PTR(kTree)), nullptr, nullptr);
    ASSERT_NE(drawn, nullptr);
    event.dialog = host;
    ASSERT_EQ(SummaryTree_Fill(&event, host, state.description, &shown, 0, kTree), 1);
    (void)UpdateWindow(host);
    (void)plat::ui::testing::pump(host);
    const std::string image = (out / "tree.png").string(), manifest = (out / "tree.json").string();
    ASSERT_TRUE(plat::ui::testing::writePictureManifest(host, image, manifest));
    EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest).out, "ok\n");
    EXPECT_TRUE(DestroyWindow(host));
}

}  // namespace
