// The spooler's forms as the driver sees them, and the paper list built from a description's
// papers and the printer's forms: from the model description, and from a fixture whose narrow
// custom-size range only a few forms fit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devmode_merge.h"
#include "dmatable.h"
#include "dme_profile.h"
#include "drvdma.h"
#include "module_paths.h"
#include "drvmem.h"
#include "drvservices.h"
#include "feature_defaults.h"
#include "model_fixture.h"
#include "paper_list.h"

namespace fs = std::filesystem;

namespace {

const std::u16string kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

fs::path hostDriverDir() {
    return fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/System32/spool/drivers/x64/3";
}

class Forms : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(hostDriverDir());
        auto copy = [](const fs::path& from) {
            fs::copy_file(from, hostDriverDir() / from.filename(), fs::copy_options::overwrite_existing);
        };
        for (const char* name : {"M714E.DDD", "M714ERES.DDD", "modeaccess.so"}) copy(fs::path(M714E_BIN_DIR) / name);
        for (const char* name : {"FORMLIST.DDD", "FORMRES.DDD"}) copy(fs::path(M714E_FIXTURE_DIR) / name);
        // The driver runs from the driver directory, where its configuration file lies.
        Module_InitPaths(reinterpret_cast<HINSTANCE>(uintptr_t(0x10)), (kDriverDir + u"drvui.dll").c_str());
        ASSERT_EQ(DmaLib_Load(GetModuleHandleW(nullptr)), 1);
    }
    void TearDown() override {
        if (handle) {
            EXPECT_EQ(Ddd_Close(handle), 1);
        }
        std::error_code ec;
        for (const char* file : {"M714ERES.cfg", "FORMRES.cfg"}) fs::remove(hostDriverDir() / file, ec);
        // Forms are the machine's: those a case added go with it.
        if (!printers.empty()) {
            DWORD needed = 0, count = 0;
            EnumFormsW(printers[0], 1, nullptr, 0, &needed, &count);
            std::vector<BYTE> forms(needed);
            if (needed && EnumFormsW(printers[0], 1, forms.data(), needed, &needed, &count))
                for (DWORD i = 0; i < count; ++i) {
                    const auto& form = reinterpret_cast<const FORM_INFO_1W*>(forms.data())[i];
                    if (form.Flags == FORM_USER) DeleteFormW(printers[0], form.pName);
                }
        }
        for (HANDLE h : printers) {
            DeletePrinter(h);
            ClosePrinter(h);
        }
        DmaLib_Release();
    }
    HANDLE printerWith(const char16_t* dataFile) {
        HANDLE h = model_fixture::addPrinterFor((std::u16string(u"Printer of ") + dataFile).c_str(), dataFile);
        printers.push_back(h);
        return h;
    }
    static void config(const char* file, const std::string& text) {
        std::ofstream(hostDriverDir() / file, std::ios::binary) << text;
    }
    static void addForm(HANDLE printer, const char16_t* name, LONG cx, LONG cy, LONG inset = 0) {
        FORM_INFO_1W f{FORM_USER, const_cast<LPWSTR>(name), {cx, cy}, {inset, inset, cx - inset, cy - inset}};
        ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&f))) << GetLastError();
    }
    void userForms(DWORD value) {
        ASSERT_EQ(DrvDmaSetValue(0x1451, nullptr, pd.get(), kDmaKindBit, 4, &value), kDmaOk);
    }
    // Opens the printer's description and builds its list.
    int open(HANDLE printer) {
        handle = Ddd_Open(printer);
        EXPECT_NE(handle, nullptr);
        return handle ? PaperList_Load(printer, handle, pd.get()) : 0;
    }
    WORD count(WORD kind) {
        WORD n = 0xFFFF;
        EXPECT_EQ(PaperList_Count(handle, &n, kind), 1);
        return n;
    }
    std::u16string nameAt(WORD index) {
        const WCHAR* name = nullptr;
        EXPECT_EQ(PaperList_GetItemAt(handle, index, 3, &name), 1);
        return name ? name : u"<none>";
    }
    WORD wordAt(WORD index, WORD kind) {
        WORD v = 0xFFFF;
        EXPECT_EQ(PaperList_GetItemAt(handle, index, kind, &v), 1);
        return v;
    }
    std::vector<HANDLE> printers;
    DddHandle* handle = nullptr;
    std::unique_ptr<PrinterDataBlock> pd = std::make_unique<PrinterDataBlock>();
};

TEST_F(Forms, FormsMatchedToTheModelsPapers) {
    HANDLE printer = printerWith(u"M714E.DDD");
    addForm(printer, u"Custom Paper Size", 200000, 250000);
    FORM_INFO_1W* list = nullptr;
    DWORD needed = 0, n = 0;
    ASSERT_EQ(Forms_Enum(printer, &list, &needed, &n), 1);
    EXPECT_EQ(n, 119u);
    EXPECT_EQ(std::u16string(list[8].pName), u"A4");
    Mem_Free(list);
    EXPECT_EQ(Forms_Enum(nullptr, &list, &needed, &n), 3);

    struct Case {
        WORD form;
        int enabled, inDescription, usable;
        WORD paper;
        const char16_t* name;
    } cases[] = {
        {9, 1, 1, 1, 9, u"A4"},                    // built in and a paper of the description
        {27, 1, 1, 1, 27, u"Envelope DL"},
        {3, 1, 0, 10, 0, u"Tabloid"},              // built in, but the model has no such paper
        {119, 0, 0, 1, 256, u"Custom Paper Size"}, // a user form named like a paper
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormList_IsEnabled(printer, c.form), c.enabled) << c.form;
        EXPECT_EQ(FormList_InDescription(printer, c.form), c.inDescription) << c.form;
        WORD paper = 0;
        EXPECT_EQ(FormList_FindUsable(printer, c.form, &paper), c.usable) << c.form;
        if (c.usable == 1) {
            EXPECT_EQ(paper, c.paper) << c.form;
        }
        WCHAR* name = nullptr;
        ASSERT_EQ(Forms_GetName(printer, c.form, &name), 1);
        EXPECT_EQ(std::u16string(name), c.name);
        Mem_Free(name);
    }
    WCHAR* name = nullptr;
    EXPECT_EQ(Forms_GetName(printer, 120, &name), 2);
    EXPECT_EQ(Forms_GetName(printer, 0, &name), 10);
    EXPECT_EQ(Forms_GetName(nullptr, 1, &name), 3);
    EXPECT_EQ(FormList_IsEnabled(printer, 0), 0);
    WORD paper = 0;
    EXPECT_EQ(FormList_FindUsable(printer, 500, &paper), 10);
    DeleteFormW(printer, const_cast<LPWSTR>(u"Custom Paper Size"));
}

TEST_F(Forms, RecordsByNumberAndByNameAreWholeBlocks) {
    HANDLE printer = printerWith(u"M714E.DDD");
    const std::u16string longName = u"Banner 1200 x 297 for the shop window";
    addForm(printer, longName.c_str(), 1200000, 297000, 5000);

    // By number the name is cut to fit the block; the record's other fields are kept.
    FORM_INFO_1W* form = nullptr;
    ASSERT_EQ(Forms_GetByIndex(printer, 119, &form), 1);
    EXPECT_EQ(reinterpret_cast<BYTE*>(form->pName), reinterpret_cast<BYTE*>(form + 1));
    EXPECT_EQ(std::u16string(form->pName), longName.substr(0, 31));
    EXPECT_EQ(form->Flags, DWORD(FORM_USER));
    EXPECT_EQ(form->Size.cx, 1200000);
    EXPECT_EQ(form->ImageableArea.bottom, 292000);
    Mem_Free(form);
    ASSERT_EQ(Forms_GetByIndex(printer, 9, &form), 1);
    EXPECT_EQ(std::u16string(form->pName), u"A4");
    EXPECT_EQ(form->Flags, DWORD(FORM_BUILTIN));
    Mem_Free(form);

    // By name the whole record, its name inside the block.
    ASSERT_EQ(Forms_GetByName(printer, longName.c_str(), &form), 1);
    EXPECT_EQ(std::u16string(form->pName), longName);
    EXPECT_EQ(form->Size.cy, 297000);
    Mem_Free(form);

    struct Case {
        HANDLE printer;
        const char16_t* name;
        WORD index;
        int byName, byIndex;
    } cases[] = {
        {printer, u"No Such Form", 120, 2, 2},  // unknown name, number beyond the list
        {printer, nullptr, 0, 10, 10},
        {nullptr, u"A4", 9, 3, 3},               // the forms cannot be read
    };
    for (const Case& c : cases) {
        form = reinterpret_cast<FORM_INFO_1W*>(1);
        EXPECT_EQ(Forms_GetByName(c.printer, c.name, &form), c.byName) << c.index;
        EXPECT_EQ(form, nullptr);
        form = reinterpret_cast<FORM_INFO_1W*>(1);
        EXPECT_EQ(Forms_GetByIndex(c.printer, c.index, &form), c.byIndex) << c.index;
        EXPECT_EQ(form, nullptr);
    }
    EXPECT_EQ(Forms_GetByName(printer, u"A4", nullptr), 10);
    DeleteFormW(printer, const_cast<LPWSTR>(longName.c_str()));
}

TEST_F(Forms, PaperListOfTheModel) {
    HANDLE printer = printerWith(u"M714E.DDD");
    config("M714E.cfg", "[DME,1]\nformdb.mode=1\n");
    userForms(1);
    ASSERT_EQ(open(printer), 1);
    ASSERT_TRUE(DmeProfile_FormDbOn(handle->dmeProfile));
    ASSERT_EQ(PaperList_Has(handle), 1);
    // Nine papers (the custom size's bounds take no entry) and one room, which the first
    // fitting form not named like a paper takes.
    EXPECT_EQ(count(1), 9);
    EXPECT_EQ(count(2), 1);
    EXPECT_EQ(count(3), 10);
    EXPECT_EQ(count(4), 9);
    const struct {
        const char16_t* name;
        WORD form, code;
    } rows[] = {{u"A4", 9, 9},           {u"Letter", 1, 1},        {u"Legal", 5, 5},
                {u"A5", 11, 11},         {u"B5 (JIS)", 13, 13},    {u"Executive", 7, 7},
                {u"Envelope #10", 20, 20}, {u"Envelope DL", 27, 27}, {u"Custom Paper Size", 0, 256},
                {u"Letter Small", 2, 512}};
    for (WORD i = 0; i < 10; ++i) {
        EXPECT_EQ(nameAt(i), rows[i].name) << i;
        EXPECT_EQ(wordAt(i, 2), rows[i].form) << i;
        EXPECT_EQ(wordAt(i, 1), rows[i].code) << i;
    }
    INT32 size[2], printable[2], a[2], b[2];
    ASSERT_EQ(PaperList_GetEntry(handle, 20, size, printable, a, b), 1);
    EXPECT_EQ(size[0], 1047);  // 104775 thousandths, toward zero
    EXPECT_EQ(printable[1], 2413);
    EXPECT_EQ(a[0], 0);
    ASSERT_EQ(PaperList_GetEntry(handle, 256, size, printable, a, b), 1);
    EXPECT_EQ(size[0], 2100);  // the default paper's size
    EXPECT_EQ(size[1], 2970);
    EXPECT_EQ(printable[0], 2016);
    EXPECT_EQ(printable[1], 2886);
    EXPECT_EQ(a[0], 42);
    EXPECT_EQ(b[1], 42);
    EXPECT_EQ(PaperList_GetEntry(handle, 3, size, printable, a, b), kPaperNoMatch);
}

// A device mode's paper normalised by its code: with a list the list names the code, and
// the name then finds the spooler's form; a built-in form the list has no entry for is not
// taken by its code once there is a list. The same description opened without building the
// list shows the difference.
TEST_F(Forms, NormalizeByThePaperList) {
    HANDLE printer = printerWith(u"M714E.DDD");
    config("M714E.cfg", "[DME,1]\nformdb.mode=1\n");
    userForms(1);
    ASSERT_EQ(open(printer), 1);
    ASSERT_EQ(PaperList_Has(handle), 1);
    DddHandle* plain = Ddd_Open(printer);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(PaperList_Has(plain), 0);

    const struct {
        bool list;
        SHORT code;
        int result;
        SHORT size;
        const char16_t* name;
        SHORT width, length;
    } cases[] = {
        {true, 512, 1, 2, u"Letter Small", 2159, 2794},  // the list's own code of form 2
        {true, 9, 1, 9, u"A4", 2100, 2970},
        {true, 3, 0, 3, u"", 0, 0},                      // Tabloid: built in, not in the list
        {false, 512, 0, 512, u"", 0, 0},
        {false, 3, 1, 3, u"Tabloid", 2794, 4318},
    };
    auto dm = std::make_unique<DrvDevmode>();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.list ? "list " : "no list ") << c.code);
        DddHandle* d = c.list ? handle : plain;
        ASSERT_EQ(Devmode_FillDefaults(d, dm.get(), nullptr, u"Printer of M714E.DDD"), 1);
        dm->pub.dmPaperSize = c.code;
        std::memset(dm->pub.dmFormName, 0, sizeof dm->pub.dmFormName);
        EXPECT_EQ(Paper_Normalize(d, printer, dm.get(), pd.get()), c.result);
        EXPECT_EQ(dm->pub.dmPaperSize, c.size);
        if (c.result != 1) continue;
        EXPECT_EQ(std::u16string(dm->pub.dmFormName), c.name);
        EXPECT_EQ(dm->pub.dmPaperWidth, c.width);
        EXPECT_EQ(dm->pub.dmPaperLength, c.length);
    }
    EXPECT_EQ(Ddd_Close(plain), 1);
}

TEST_F(Forms, NoListUnlessTheConfigurationAndThePrinterAskForIt) {
    HANDLE printer = printerWith(u"M714E.DDD");
    struct Case {
        const char* config;
        DWORD setting;
    } cases[] = {{nullptr, 1}, {"[DME,1]\nformdb.mode=0\n", 1}, {"[DME,1]\nformdb.mode=1x\n", 1},
                 {"[DME,2]\nformdb.mode=1\n", 1}, {"[DME,1]\nformdb.mode=1\n", 0}};
    for (const Case& c : cases) {
        if (c.config) config("M714E.cfg", c.config);
        userForms(c.setting);
        EXPECT_EQ(open(printer), 1) << (c.config ? c.config : "no file");
        EXPECT_EQ(PaperList_Has(handle), 0);
        WORD n = 0;
        EXPECT_EQ(PaperList_Count(handle, &n, 3), kPaperNoList);
        EXPECT_EQ(Ddd_Close(handle), 1);
        handle = nullptr;
    }
    EXPECT_EQ(PaperList_Load(printer, nullptr, pd.get()), kPaperNoHandle);
    EXPECT_EQ(PaperList_UserFormsEnabled(nullptr, pd.get()), 0u);
    EXPECT_EQ(PaperList_Free(nullptr), kPaperNoHandle);
}

class FixtureList : public Forms {
protected:
    void SetUp() override {
        Forms::SetUp();
        printer = printerWith(u"FORMLIST.DDD");
        config("FORMLIST.cfg", "[DME,1]\nformdb.mode=1\n");
        userForms(1);
        addForm(printer, u"Photo 4x6", 101600, 152400, 4200);  // named like a paper, fits the range
        addForm(printer, u"Card 110x150", 110000, 150000);
        addForm(printer, u"Too Wide", 130000, 150000);
        addForm(printer, u"Card B", 100000, 140000);
        addForm(printer, u"Card C", 120000, 160000);  // fits, but there is no room left
    }
    HANDLE printer = nullptr;
};

TEST_F(FixtureList, UserFormsFillTheRoomInFormOrder) {
    ASSERT_EQ(open(printer), 1);
    EXPECT_EQ(count(1), 4);
    EXPECT_EQ(count(2), 4);
    EXPECT_EQ(count(4), 7);
    const struct {
        const char16_t* name;
        WORD form, code;
    } rows[] = {{u"A4", 9, 9},          {u"Letter", 1, 1},         {u"Photo 4x6", 119, 300},
                {u"Custom Paper Size", 0, 256}, {u"Japanese Postcard", 43, 512}, {u"A6", 70, 513},
                {u"Card 110x150", 120, 514}, {u"Card B", 122, 515}};
    for (WORD i = 0; i < 8; ++i) {
        EXPECT_EQ(nameAt(i), rows[i].name) << i;
        EXPECT_EQ(wordAt(i, 2), rows[i].form) << i;
        EXPECT_EQ(wordAt(i, 1), rows[i].code) << i;
    }
    const WCHAR* name = nullptr;
    EXPECT_EQ(PaperList_GetItemAt(handle, 8, 3, &name), kPaperNoMatch);

    // The paper matched to the user form takes the form's imageable area.
    INT32 size[2], printable[2], a[2], b[2];
    ASSERT_EQ(PaperList_GetEntry(handle, 300, size, printable, a, b), 1);
    EXPECT_EQ(size[0], 1016);
    EXPECT_EQ(size[1], 1524);
    EXPECT_EQ(printable[0], 932);
    EXPECT_EQ(printable[1], 1440);
    EXPECT_EQ(a[0], 42);
    EXPECT_EQ(a[1], 42);
    EXPECT_EQ(b[0], 42);
    EXPECT_EQ(b[1], 42);
    // The custom size: the offset pairs (30, 40) and (50, 60) on the default paper.
    ASSERT_EQ(PaperList_GetEntry(handle, 256, size, printable, a, b), 1);
    EXPECT_EQ(printable[0], 2100 - 30 - 50);
    EXPECT_EQ(printable[1], 2970 - 60 - 40);
    EXPECT_EQ(a[0], 30);
    EXPECT_EQ(a[1], 40);
    EXPECT_EQ(b[0], 50);
    EXPECT_EQ(b[1], 60);
}

TEST_F(FixtureList, ItemsByKeyAndArrays) {
    ASSERT_EQ(open(printer), 1);
    WORD code = 0;
    EXPECT_EQ(PaperList_GetItem(handle, 3, u"A6", 1, &code), 1);
    EXPECT_EQ(code, 513);
    const WCHAR* name = nullptr;
    const WORD form = 120;
    EXPECT_EQ(PaperList_GetItem(handle, 2, &form, 3, &name), 1);
    EXPECT_EQ(std::u16string(name), u"Card 110x150");
    const WORD a4 = 9;
    UINT64 size = 0;
    EXPECT_EQ(PaperList_GetItem(handle, 1, &a4, 4, &size), 1);
    EXPECT_EQ(size, 2100u | (UINT64(2970) << 32));
    const WORD none = 600;
    EXPECT_EQ(PaperList_GetItem(handle, 1, &none, 1, &code), kPaperNoMatch);
    EXPECT_EQ(PaperList_GetItem(handle, 3, u"a6", 1, &code), kPaperNoMatch);  // names compare exactly
    EXPECT_EQ(PaperList_GetItem(handle, 1, &a4, 9, &code), kPaperFailed);
    EXPECT_EQ(PaperList_GetItem(handle, 4, &a4, 1, &code), kPaperFailed);

    void* array = nullptr;
    void* custom = reinterpret_cast<void*>(1);
    WORD bytes = 0;
    ASSERT_EQ(PaperList_GetArray(handle, 3, &array, &bytes, 0, &custom), 1);
    EXPECT_EQ(bytes, 7 * kPaperNameUnits * sizeof(WCHAR));
    EXPECT_EQ(custom, nullptr);
    auto* names = static_cast<WCHAR(*)[kPaperNameUnits]>(array);
    EXPECT_EQ(std::u16string(names[2]), u"Photo 4x6");
    EXPECT_EQ(std::u16string(names[3]), u"Japanese Postcard");  // the custom entry left out
    Mem_Free(array);

    ASSERT_EQ(PaperList_GetArray(handle, 1, &array, &bytes, 1, &custom), 1);
    ASSERT_EQ(bytes, 16);
    const WORD codes[] = {9, 1, 300, 256, 512, 513, 514, 515};
    EXPECT_EQ(std::memcmp(array, codes, sizeof codes), 0);
    EXPECT_EQ(custom, static_cast<BYTE*>(array) + 3 * sizeof(WORD));
    Mem_Free(array);

    ASSERT_EQ(PaperList_GetArray(handle, 4, &array, &bytes, 0, nullptr), 1);
    const INT32* sizes = static_cast<INT32*>(array);
    EXPECT_EQ(sizes[2 * 4], 1050);  // A6
    EXPECT_EQ(sizes[2 * 4 + 1], 1480);
    Mem_Free(array);
    EXPECT_EQ(PaperList_GetArray(handle, 5, &array, &bytes, 0, nullptr), kPaperFailed);

    EXPECT_EQ(PaperList_Free(handle), 1);
    EXPECT_EQ(PaperList_Has(handle), 0);
    EXPECT_EQ(PaperList_GetItemAt(handle, 0, 1, &code), kPaperNoList);
    EXPECT_EQ(PaperList_GetArray(handle, 1, &array, &bytes, 0, nullptr), kPaperNoList);
}

TEST_F(FixtureList, ListsThatCannotBeBuilt) {
    // A paper that no form stands for.
    ASSERT_TRUE(DeleteFormW(printer, const_cast<LPWSTR>(u"Photo 4x6")));
    EXPECT_EQ(open(printer), kPaperFailed);
    EXPECT_EQ(PaperList_Has(handle), 0);
    addForm(printer, u"Photo 4x6", 101600, 152400);
    EXPECT_EQ(PaperList_Load(printer, handle, pd.get()), 1);
    EXPECT_EQ(PaperList_Has(handle), 1);
    // Fewer places than paper records; a failed rebuild leaves no list behind.
    BYTE* capacity = const_cast<BYTE*>(Ddd_FindEntry(handle->main, 41));
    ASSERT_NE(capacity, nullptr);
    capacity[0] = 4;
    capacity[1] = 0;
    EXPECT_EQ(PaperList_Load(printer, handle, pd.get()), kPaperFailed);
    EXPECT_EQ(PaperList_Has(handle), 0);
    EXPECT_EQ(PaperList_Load(nullptr, handle, pd.get()), kPaperFailed);
    EXPECT_EQ(PaperList_Load(printer, handle, nullptr), kPaperFailed);
}

}  // namespace
