// The program's language from the machine-wide CBKLANG value, and the language library it
// names loaded from the program's folder.
#include "cbk_language.h"
#include "contactbook_resource.h"

#include <gtest/gtest.h>

#include <winreg.h>

#include <string>

namespace {

std::u16string str(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }

// CBKLANG for one case, as the installer writes it (or of another type); gone again after.
struct LanguageValue {
    LanguageValue(const char16_t* value, DWORD type = REG_SZ) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kCbkMachineKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        if (value) {
            EXPECT_EQ(RegSetValueExW(key, kCbkLanguageValue, 0, type, reinterpret_cast<const BYTE*>(value),
                                     DWORD((std::char_traits<char16_t>::length(value) + 1) * sizeof(char16_t))),
                      ERROR_SUCCESS);
        }
        RegCloseKey(key);
    }
    ~LanguageValue() { (void)RegDeleteKeyW(HKEY_LOCAL_MACHINE, kCbkMachineKey); }
};

}  // namespace

TEST(CbkLanguage, TheMachineValuePicksACodeOfTheTable) {
    const struct {
        const char16_t* value;
        DWORD type;
        const char16_t* code;
        WORD id;
    } cases[] = {
        {u"GER", REG_SZ, u"ger", 1031},   // lower-cased before the comparison
        {u"ger", REG_SZ, u"ger", 1031},
        {u"engl", REG_SZ, u"eng", 1033},  // four characters do not fit
        {u"spa", REG_SZ, u"spa", 3082},
        {u"Tur", REG_SZ, u"tur", 1055},
        {u"xyz", REG_SZ, u"eng", 1033},   // not in the table
        {u"ge", REG_SZ, u"eng", 1033},
        {u"", REG_SZ, u"eng", 1033},
        {u"dan", REG_EXPAND_SZ, u"dan", 1030},  // the value's type is not looked at
        {nullptr, REG_SZ, u"eng", 1033},  // the key without the value
    };
    for (const auto& c : cases) {
        LanguageValue v(c.value, c.type);
        CString code;
        EXPECT_EQ(CbkGetLanguage(&code), c.id) << (c.value ? str(CString(c.value)).size() : 0);
        EXPECT_EQ(str(code), std::u16string(c.code));
        EXPECT_EQ(CbkGetLanguage(), c.id);
    }
    CString code;
    EXPECT_EQ(CbkGetLanguage(&code), 1033) << "no key at all";
    EXPECT_EQ(str(code), u"eng");
}

TEST(CbkLanguage, TheLibraryOfTheCodeBecomesTheResourceModule) {
    HINSTANCE own = AfxGetResourceHandle();
    {
        LanguageValue v(u"GER");
        HINSTANCE loaded = CbkLoadResourceLibrary();
        ASSERT_NE(loaded, nullptr) << "contactbookRes_ger beside the program";
        EXPECT_EQ(AfxGetResourceHandle(), loaded);
        CString name;
        ASSERT_TRUE(name.LoadString(IDS_FIELD_PHONE));
        CString english;
        AfxSetResourceHandle(own);
        ASSERT_TRUE(english.LoadString(IDS_FIELD_PHONE));
        EXPECT_EQ(str(name), u"Telefonnummer");
        EXPECT_EQ(str(english), u"Phone Number");
    }
    for (const char16_t* value : {u"spa", u"engl"}) {
        // A code without a library beside the program, and English, keep the program's own.
        LanguageValue v(value);
        EXPECT_EQ(CbkLoadResourceLibrary(), nullptr);
        EXPECT_EQ(AfxGetResourceHandle(), own);
    }
}
