// The language texts: ResourceLoader over the language library uitext01 and another library,
// the process's one TextResourceLoader through its states, and ProductStringLoader's family
// variants, value table and overrides.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "ResourceLoader.h"
#include "setupcore_test_helpers.h"
#include "test_files.h"
#include "win/plat.h"

using namespace setupcore_test;

namespace {

// Every case starts and ends without the process's loader.
class Texts : public ::testing::Test {
protected:
    void SetUp() override { TextResourceLoader::m_apResourceLoader.reset(); }
    void TearDown() override { TextResourceLoader::m_apResourceLoader.reset(); }
};

WString loaded(UINT_PTR id) { return text(TextResourceLoader::LoadStringW(id)); }

}  // namespace

TEST_F(Texts, NothingIsAnsweredBeforeTheFirstInitialize) {
    EXPECT_TRUE(loaded(5).empty());
    unsigned short buffer[4] = {7, 7, 7, 7};
    EXPECT_EQ(TextResourceLoader::LoadStringW(5, buffer, sizeof buffer), -1);
    EXPECT_EQ(buffer[0], 7) << "the buffer is left as it was";
    EXPECT_EQ(TextResourceLoader::GetInstance(), nullptr);
    EXPECT_TRUE(text(TextResourceLoader::LoadStringFromResourceIdString(CXString(WTEXT("5")))).empty());
}

TEST_F(Texts, TheFirstLibraryStaysUntilAReload) {
    ASSERT_TRUE(TextResourceLoader::Initialize(CXString(WTEXT("uitext01.dll")), false));
    const HINSTANCE first = TextResourceLoader::GetInstance();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(loaded(5), WString(WTEXT("Setting")));
    EXPECT_TRUE(TextResourceLoader::Initialize(CXString(WTEXT("pelmorir.dll")), false));
    EXPECT_EQ(TextResourceLoader::GetInstance(), first);
    EXPECT_EQ(loaded(5), WString(WTEXT("Setting")));
    ASSERT_TRUE(TextResourceLoader::Initialize(CXString(WTEXT("pelmorir.dll")), true));
    EXPECT_TRUE(loaded(5).empty());
    EXPECT_EQ(loaded(6), WString(WTEXT("Corvane M714e")));
    // The bare-name form finds the language library.
    ASSERT_TRUE(TextResourceLoader::Initialize(true));
    EXPECT_EQ(loaded(311), WString(WTEXT("Printer")));
}

TEST_F(Texts, AMissingLibraryLeavesALoaderWithoutTexts) {
    EXPECT_FALSE(TextResourceLoader::Initialize(CXString(WTEXT("C:\\nowhere\\uitext01.dll")), false));
    EXPECT_TRUE(TextResourceLoader::Initialize(false)) << "a loader is in place, empty as it is";
    EXPECT_EQ(TextResourceLoader::GetInstance(), nullptr);
    EXPECT_TRUE(loaded(5).empty());
    unsigned short buffer[4] = {7, 7, 7, 7};
    EXPECT_EQ(TextResourceLoader::LoadStringW(5, buffer, sizeof buffer), S_OK);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(Texts, BufferFormsAndIdTexts) {
    ASSERT_TRUE(TextResourceLoader::Initialize(true));
    struct Case {
        unsigned long bytes;
        long result;
        const WCHAR* left;  // null: nothing written
    } cases[] = {
        {16, S_OK, WTEXT("Printer")},
        {10, long(0x8007007AL), WTEXT("Prin")},
        {2, long(0x8007007AL), WTEXT("")},
        {1, long(0x80070057L), nullptr},
        {0, long(0x80070057L), nullptr},
    };
    for (const Case& c : cases) {
        unsigned short buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(TextResourceLoader::LoadStringW(311, buffer, c.bytes), c.result) << c.bytes;
        if (c.left == nullptr) {
            EXPECT_EQ(buffer[0], 9) << c.bytes;
            continue;
        }
        const WString expected(c.left);
        EXPECT_EQ(WString(reinterpret_cast<const WCHAR*>(buffer)), expected) << c.bytes;
    }
    const struct {
        const WCHAR* id;
        const WCHAR* text;
    } ids[] = {{WTEXT(" 311"), WTEXT("Printer")}, {WTEXT("+5x"), WTEXT("Setting")}, {WTEXT("abc"), WTEXT("")},
               {WTEXT("579"), WTEXT("The job ticket of this job could not be read.")}};
    for (const auto& i : ids)
        EXPECT_EQ(text(TextResourceLoader::LoadStringFromResourceIdString(CXString(i.id))), WString(i.text))
            << narrow(CXString(i.id));
}

TEST_F(Texts, ALoaderKeepsItsModuleAndUnpacksCustomResources) {
    ResourceLoader loader;
    CXString path(WTEXT("uitext01.dll")), other(WTEXT("pelmorir.dll"));
    ASSERT_TRUE(loader.LoadDll(path));
    const HINSTANCE module = loader.GetInstance();
    EXPECT_FALSE(loader.LoadDll(other));
    EXPECT_EQ(loader.GetInstance(), module);
    EXPECT_EQ(text(loader.LoadStringW(5)), WString(WTEXT("Setting")));
    ByteBuffer bytes = setupcore_test::bytes({1});
    const CXString type(WTEXT("PRODUCTDATA"));
    EXPECT_EQ(loader.LoadCustomResource(500, reinterpret_cast<const unsigned short*>(static_cast<const WCHAR*>(type)),
                                        bytes, false),
              S_OK);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[Product]\r\nModel=M714e\r\n");
    CXString file(WTEXT("C:\\unpacked\\product.ini"));
    CreateDirectoryW(WTEXT("C:\\unpacked"), nullptr);
    EXPECT_EQ(loader.UnpackCustomResourceToFile(501, type, file, false), long(0x80004005L));
    EXPECT_FALSE(std::filesystem::exists(plat::hostPath(WTEXT("C:\\unpacked\\product.ini"))));
    EXPECT_EQ(loader.UnpackCustomResourceToFile(500, type, file, false), S_OK);
    const std::filesystem::path written = plat::hostPath(WTEXT("C:\\unpacked\\product.ini"));
    EXPECT_EQ(m714e::test::slurp(written), "[Product]\r\nModel=M714e\r\n");
    struct stat st;
    ASSERT_EQ(::stat(written.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "the owner's alone";
    ByteBuffer kept = setupcore_test::bytes({1});
    EXPECT_EQ(loader.LoadCustomResource(500, reinterpret_cast<const unsigned short*>(WTEXT("OTHER")), kept, false),
              long(0x80004005L));
    EXPECT_EQ(kept.size(), 1u);
    std::error_code ec;
    std::filesystem::remove_all(plat::hostPath(WTEXT("C:\\unpacked")), ec);
}

TEST_F(Texts, ProductStringsByFamilyValueAndOverride) {
    ASSERT_TRUE(TextResourceLoader::Initialize(true));
    const auto family = [](LONG f) { return static_cast<DataModelIds::tagValueEnum>(f); };
    const ProductStringLoader m(family(8430)), none(DataModelIds::kNoValue);
    EXPECT_EQ(text(m.LoadStringW(32000)), WString(WTEXT("Production printer")));
    EXPECT_EQ(text(none.LoadStringW(32026)), WString(WTEXT("Office printer")));
    EXPECT_EQ(text(none.LoadStringW(32027)), WString(WTEXT("Network printer")));
    EXPECT_EQ(text(m.LoadStringW(32011)), WString(WTEXT("Controller M")));
    EXPECT_EQ(text(none.LoadStringW(32013)), WString(WTEXT("Large capacity tray")));
    struct Case {
        LONG family;
        const WCHAR* model;
        LONG value;
        const WCHAR* text;
    } cases[] = {
        {5001, WTEXT(""), 6430, WTEXT("Setting value 31500")},
        {5001, WTEXT(""), 6431, WTEXT("Setting value 31501")},
        {5001, WTEXT(""), 6801, WTEXT("Device option 32001")},
        {5001, WTEXT(""), 6809, WTEXT("Finishing")},
        {5001, WTEXT(""), 6730, WTEXT("Paper")},
        {5001, WTEXT(""), 8510, WTEXT("Secure print")},
        {8430, WTEXT(""), 6800, WTEXT("Production printer")},
        {5001, WTEXT(""), 6800, WTEXT("Office printer")},
        {8430, WTEXT(""), 6439, WTEXT("Setting value 31588")},
        {8431, WTEXT(""), 6439, WTEXT("Setting value 31509")},
        {8430, WTEXT(""), 6838, WTEXT("Booklet maker M")},
        {8431, WTEXT(""), 6838, WTEXT("Booklet maker")},
        {8431, WTEXT(""), 6834, WTEXT("Output bin E")},
        {8430, WTEXT(""), 6834, WTEXT("Output bin")},
        {8432, WTEXT(""), 7622, WTEXT("Stapler (finisher D)")},
        {8430, WTEXT(""), 7622, WTEXT("Stapler")},
        {5001, WTEXT("Zanto M714e Office"), 6381, WTEXT("Own product value 31601")},
        {5001, WTEXT("Another Printer"), 6381, WTEXT("Product value 31600")},
        {5001, WTEXT(""), 6498, WTEXT("")},
        {5001, WTEXT(""), 1234, WTEXT("")},
    };
    for (const Case& c : cases) {
        const ProductStringLoader loader(family(c.family), CXString(c.model));
        EXPECT_EQ(text(loader.GetStringForValue(family(c.value))), WString(c.text)) << c.value << " " << c.family;
    }
    ProductStringLoader overridden(family(8430));
    overridden.SetStringForValue(family(1234), CXString(WTEXT("first")));
    overridden.SetStringForValue(family(1234), CXString(WTEXT("second")));
    overridden.SetStringForValue(family(6730), CXString(WTEXT("Sheet")));
    EXPECT_EQ(text(overridden.GetStringForValue(family(1234))), WString(WTEXT("first")));
    EXPECT_EQ(text(overridden.GetStringForValue(family(6730))), WString(WTEXT("Sheet")));
    const ProductStringLoader copy(overridden);
    EXPECT_EQ(text(copy.GetStringForValue(family(1234))), WString(WTEXT("first")));
    EXPECT_EQ(text(copy.LoadStringW(32000)), WString(WTEXT("Production printer")));
}
