// Forms: the built-in forms numbered as the device mode's paper sizes, forms users add after
// them in order, look-up by name, and the checks on added and deleted forms.
#include <vector>

#include "spool_test_util.h"

using namespace spooltest;

namespace {

std::vector<FORM_INFO_1W> enumForms(HANDLE printer, std::vector<BYTE>& storage) {
    DWORD needed = 0, count = 7;
    EXPECT_FALSE(EnumFormsW(printer, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(count, 0u);
    storage.assign(needed, 0);
    EXPECT_FALSE(EnumFormsW(printer, 1, storage.data(), needed - 1, &needed, &count));
    EXPECT_TRUE(EnumFormsW(printer, 1, storage.data(), needed, &needed, &count)) << GetLastError();
    auto* first = reinterpret_cast<FORM_INFO_1W*>(storage.data());
    return std::vector<FORM_INFO_1W>(first, first + count);
}

FORM_INFO_1W userForm(const char16_t* name, LONG cx, LONG cy, RECTL area) {
    return FORM_INFO_1W{FORM_USER, const_cast<LPWSTR>(name), {cx, cy}, area};
}

BOOL add(HANDLE printer, FORM_INFO_1W form) { return AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)); }

}  // namespace

TEST_F(InstalledPrinter, BuiltinFormsAreNumberedAsPaperSizes) {
    std::vector<BYTE> storage;
    std::vector<FORM_INFO_1W> forms = enumForms(added, storage);
    ASSERT_EQ(forms.size(), 118u);
    struct Case {
        DWORD number;
        const char16_t* name;
        LONG cx, cy;
    } cases[] = {{1, u"Letter", 215900, 279400},       {5, u"Legal", 215900, 355600},
                 {9, u"A4", 210000, 297000},           {11, u"A5", 148000, 210000},
                 {13, u"B5 (JIS)", 182000, 257000},    {20, u"Envelope #10", 104775, 241300},
                 {27, u"Envelope DL", 110000, 220000}, {70, u"A6", 105000, 148000},
                 {118, u"PRC Envelope #10 Rotated", 458000, 324000}};
    for (const Case& c : cases) {
        const FORM_INFO_1W& f = forms[c.number - 1];
        EXPECT_EQ(std::u16string(f.pName), c.name) << c.number;
        EXPECT_EQ(f.Flags, DWORD(FORM_BUILTIN));
        EXPECT_EQ(f.Size.cx, c.cx);
        EXPECT_EQ(f.Size.cy, c.cy);
        EXPECT_EQ(f.ImageableArea.left, 0);
        EXPECT_EQ(f.ImageableArea.bottom, c.cy);
    }
}

TEST_F(InstalledPrinter, UserFormsFollowInOrderAndEveryHandleSeesThem) {
    ASSERT_TRUE(add(added, userForm(u"Index Card", 76200, 127000, {4000, 4000, 72200, 123000}))) << GetLastError();
    ASSERT_TRUE(add(added, userForm(u"Banner", 210000, 900000, {0, 0, 210000, 900000})));
    HANDLE other = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &other, nullptr));
    std::vector<BYTE> storage;
    std::vector<FORM_INFO_1W> forms = enumForms(other, storage);
    ASSERT_EQ(forms.size(), 120u);
    EXPECT_EQ(std::u16string(forms[118].pName), u"Index Card");
    EXPECT_EQ(forms[118].Flags, DWORD(FORM_USER));
    EXPECT_EQ(forms[118].ImageableArea.right, 72200);
    EXPECT_EQ(std::u16string(forms[119].pName), u"Banner");

    DWORD needed = 0;
    EXPECT_FALSE(GetFormW(other, const_cast<LPWSTR>(u"index card"), 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> one(needed);
    ASSERT_TRUE(GetFormW(other, const_cast<LPWSTR>(u"index card"), 1, one.data(), needed, &needed));
    auto* f = reinterpret_cast<FORM_INFO_1W*>(one.data());
    EXPECT_EQ(std::u16string(f->pName), u"Index Card");  // the stored spelling
    EXPECT_EQ(f->Size.cy, 127000);
    EXPECT_EQ(f->ImageableArea.top, 4000);

    EXPECT_TRUE(DeleteFormW(added, const_cast<LPWSTR>(u"INDEX CARD")));
    forms = enumForms(other, storage);
    ASSERT_EQ(forms.size(), 119u);
    EXPECT_EQ(std::u16string(forms[118].pName), u"Banner");
    EXPECT_FALSE(GetFormW(added, const_cast<LPWSTR>(u"Index Card"), 1, one.data(), DWORD(one.size()), &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FORM_NAME));
    EXPECT_TRUE(DeleteFormW(added, const_cast<LPWSTR>(u"Banner")));
    EXPECT_TRUE(ClosePrinter(other));
}

// A user form changed in place: the new size and flags under its stored name; built-in and
// missing forms are refused.
TEST_F(InstalledPrinter, SetFormChangesAUserFormInPlace) {
    ASSERT_TRUE(add(added, userForm(u"Custom1", 210000, 297000, {0, 0, 210000, 297000})));
    FORM_INFO_1W changed = userForm(u"Custom1", 148000, 210000, {0, 0, 148000, 210000});
    changed.Flags = FORM_PRINTER;
    ASSERT_TRUE(SetFormW(added, const_cast<LPWSTR>(u"custom1"), 1, reinterpret_cast<LPBYTE>(&changed)));
    DWORD needed = 0;
    (void)GetFormW(added, const_cast<LPWSTR>(u"Custom1"), 1, nullptr, 0, &needed);
    std::vector<BYTE> one(needed);
    ASSERT_TRUE(GetFormW(added, const_cast<LPWSTR>(u"Custom1"), 1, one.data(), needed, &needed));
    auto* f = reinterpret_cast<FORM_INFO_1W*>(one.data());
    EXPECT_EQ(std::u16string(f->pName), u"Custom1");
    EXPECT_EQ(f->Size.cx, 148000);
    EXPECT_EQ(f->ImageableArea.bottom, 210000);
    EXPECT_EQ(f->Flags, DWORD(FORM_PRINTER));
    std::vector<BYTE> storage;
    EXPECT_EQ(enumForms(added, storage).size(), 119u);  // changed, not added
    FORM_INFO_1W a4 = userForm(u"A4", 210000, 297000, {0, 0, 210000, 297000});
    EXPECT_FALSE(SetFormW(added, const_cast<LPWSTR>(u"A4"), 1, reinterpret_cast<LPBYTE>(&a4)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetFormW(added, const_cast<LPWSTR>(u"Custom9"), 1, reinterpret_cast<LPBYTE>(&changed)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FORM_NAME));
    EXPECT_TRUE(DeleteFormW(added, const_cast<LPWSTR>(u"Custom1")));
}

// Forms are machine-wide: a use handle, as every standard user has, reads them but neither
// adds nor deletes one.
TEST_F(InstalledPrinter, OnlyAnAdministeringHandleChangesForms) {
    ASSERT_TRUE(add(added, userForm(u"Ledger Card", 76200, 127000, {0, 0, 76200, 127000})));
    setenv("M714E_ADMIN", "0", 1);
    HANDLE user = nullptr;
    const BOOL opened = OpenPrinterW(const_cast<LPWSTR>(kPrinter), &user, nullptr);
    unsetenv("M714E_ADMIN");
    ASSERT_TRUE(opened);
    EXPECT_FALSE(add(user, userForm(u"Mine", 76200, 127000, {0, 0, 76200, 127000})));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFormW(user, const_cast<LPWSTR>(u"Ledger Card")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    std::vector<BYTE> storage;
    std::vector<FORM_INFO_1W> forms = enumForms(user, storage);
    ASSERT_EQ(forms.size(), 119u);
    EXPECT_EQ(std::u16string(forms[118].pName), u"Ledger Card");
    ClosePrinter(user);
    EXPECT_TRUE(DeleteFormW(added, const_cast<LPWSTR>(u"Ledger Card")));
}

TEST_F(InstalledPrinter, FormRequestsThatCannotBeMet) {
    const std::u16string tooLong(221, u'f');
    struct Case {
        const char* what;
        FORM_INFO_1W form;
        DWORD error;
    } cases[] = {
        {"built-in name", userForm(u"a4", 210000, 297000, {0, 0, 210000, 297000}), ERROR_FILE_EXISTS},
        {"empty name", userForm(u"", 1000, 1000, {0, 0, 1000, 1000}), ERROR_INVALID_FORM_NAME},
        {"long name", userForm(tooLong.c_str(), 1000, 1000, {0, 0, 1000, 1000}), ERROR_INVALID_FORM_NAME},
        {"no size", userForm(u"Flat", 0, 1000, {0, 0, 0, 1000}), ERROR_INVALID_FORM_SIZE},
        {"area off the sheet", userForm(u"Wide", 1000, 1000, {0, 0, 1001, 1000}), ERROR_INVALID_FORM_SIZE},
        {"empty area", userForm(u"Hollow", 1000, 1000, {500, 0, 500, 1000}), ERROR_INVALID_FORM_SIZE},
        {"negative inset", userForm(u"Bleed", 1000, 1000, {-1, 0, 1000, 1000}), ERROR_INVALID_FORM_SIZE},
    };
    for (Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(add(added, c.form)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    FORM_INFO_1W ok = userForm(u"Postcard Plus", 110000, 160000, {0, 0, 110000, 160000});
    EXPECT_FALSE(AddFormW(added, 2, reinterpret_cast<LPBYTE>(&ok)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    ASSERT_TRUE(add(added, ok));
    EXPECT_FALSE(add(added, userForm(u"POSTCARD PLUS", 1000, 1000, {0, 0, 1000, 1000})));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));

    EXPECT_FALSE(DeleteFormW(added, const_cast<LPWSTR>(u"Letter")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(DeleteFormW(added, const_cast<LPWSTR>(u"Nowhere")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FORM_NAME));
    DWORD needed = 0, count = 0;
    EXPECT_FALSE(EnumFormsW(added, 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    EXPECT_FALSE(EnumFormsW(reinterpret_cast<HANDLE>(0x5), 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(DeleteFormW(added, const_cast<LPWSTR>(u"Postcard Plus")));
}
