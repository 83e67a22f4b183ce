// ProductData over a queue of the driver family: mapping files turned into the queue's per-model
// mappings, the model resolved among them, the model's facts, data files found below the
// product-data folder (the product cabinet, made by gcab, unpacked when one is missing) and the
// printer-language instructions of its PDL file with their escapes.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PrintDriver.h"
#include "Printer.h"
#include "ProductData.h"
#include "printer_test_helpers.h"
#include "setupcore_test_helpers.h"
#include "test_cabinet.h"
#include "test_files.h"
#include "win/plat.h"

using namespace setupcore_test;
namespace fs = std::filesystem;

namespace {

const WCHAR* const kQueue = WTEXT("Product Data Queue");
const WCHAR* const kDriverFolder = WTEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3");

// A queue of product 714 whose product data goes with the case.
class ProductQueue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(queue.added());
        setString(WTEXT("xProdUID"), WTEXT("714"));
        setString(WTEXT("xModelId"), WTEXT("M714e"));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(zanto(), ec);
        fs::remove_all(plat::hostPath(WTEXT("C:\\elsewhere")), ec);
    }
    void setString(const WCHAR* value, const WCHAR* text) {
        ASSERT_TRUE(Printer(queue.handle()).SetPrinterDataString(queue.handle(), value, CXString(text)));
    }
    WString mapping(const WCHAR* model) {
        return text(Printer(queue.handle()).GetPrinterDataString(Printer::kDriverDataKey,
                                                                 CXString(WTEXT("PDMap-")) + model));
    }
    static fs::path zanto() { return plat::hostPath(WString(kDriverFolder) + WTEXT("\\Zanto")); }
    // The versioned product-data folder of product 714.
    static fs::path versioned() { return zanto() / "Product Data" / "zto714drv" / "V5.0"; }

    InstalledQueue queue{kQueue};
};

TEST_F(ProductQueue, MappingFilesBecomeTheModelsMappings) {
    m714e::test::put(versioned() / "a" / "groups.map",
                     "comment; models A and B, then every model\r\n"
                     "Model: A\r\nModel : B\r\n  FAMPATH :  fa  \r\n\r\nModel: ALL_MODELS\r\nMARG: m\r\n");
    m714e::test::put(versioned() / "b" / "deep" / "late.map",
                     "Model: C\nFAMPATH: fc\nModel: D\nModel: ALL_MODELS\nZCAP: z\n");
    m714e::test::put(versioned() / "c" / "cut.map", "Model: E\nHLK: h\nTRAYWD:\nModel: F\nPMM: p\n");
    m714e::test::put(versioned() / "c" / "notes.txt", "Model: N\nHLK: n\n");
    // A link out of the product data is not followed.
    m714e::test::put(plat::hostPath(WTEXT("C:\\elsewhere\\outside.map")), "Model: Z\nHLK: z\n");
    fs::create_directory_symlink(plat::hostPath(WTEXT("C:\\elsewhere")), versioned() / "link");
    ProductData data;
    ASSERT_TRUE(data.Initialize(queue.handle(), CXString(WTEXT("fa")), ProductData::kFamilyPathGiven));
    EXPECT_TRUE(data.UnpackProductCabFile(3, false));
    EXPECT_EQ(mapping(WTEXT("A")), WString(WTEXT("FAMPATH=fa;MARG=m;")));
    EXPECT_EQ(mapping(WTEXT("B")), WString(WTEXT("FAMPATH=fa;MARG=m;")));
    EXPECT_EQ(mapping(WTEXT("C")), WString(WTEXT("FAMPATH=fc;ZCAP=z;")));
    EXPECT_EQ(mapping(WTEXT("D")), WString(WTEXT("ZCAP=z;"))) << "made empty, then given the group's settings";
    EXPECT_EQ(mapping(WTEXT("E")), WString(WTEXT("HLK=h;"))) << "an empty value ends the file";
    for (const WCHAR* absent : {WTEXT("F"), WTEXT("N"), WTEXT("Z"), WTEXT("ALL_MODELS")})
        EXPECT_TRUE(mapping(absent).empty()) << narrow(CXString(absent));
    std::vector<CXString> models;
    data.EnumerateInstalledDriverModels(models);
    EXPECT_EQ(models.size(), 5u);
    // Another context unpacks without reading the mapping files again.
    setString(WTEXT("PDMap-A"), WTEXT("FAMPATH=other;"));
    EXPECT_TRUE(data.UnpackProductCabFile(10502, false));
    EXPECT_EQ(mapping(WTEXT("A")), WString(WTEXT("FAMPATH=other;")));
}

TEST_F(ProductQueue, TheModelIsResolvedAndItsFactsRead) {
    setString(WTEXT("PDMap-Office Color"),
              WTEXT("FAMPATH=oc;CONTROLLERFAMILY=E;COMPANYNAME=TZ;PLATFORMVERSION=3.25;RATEDSPEED=45;COLORCAPABLE=Color;"
                    "PDL=oc\\pdl.xml;"));
    setString(WTEXT("PDMap-Office Mono"), WTEXT("FAMPATH=om;COMPANYNAME=ACME;MARG=..\\..\\x;"));
    setString(WTEXT("PDMap-Escaping"), WTEXT("FAMPATH=..\\up;"));
    ProductData data(queue.handle(), CXString(WTEXT("Zanto Office Color Pro")), ProductData::kModelNameGiven);
    EXPECT_TRUE(data.IsInitialized());
    EXPECT_EQ(text(data.GetModelName()), WString(WTEXT("Office Color"))) << "both words are in the longer name";
    EXPECT_EQ(text(data.GetPrinterModelProductDataFolder()),
              WString(kDriverFolder) + WTEXT("\\Zanto\\Product Data\\zto714drv\\V5.0\\oc"));
    EXPECT_EQ(data.GetControllerFamily(), DataModelIds::tagValueEnum(ProductData::kControllerE));
    EXPECT_EQ(data.GetCompanyName(), DataModelIds::tagValueEnum(ProductData::kCompanyOwn));
    EXPECT_DOUBLE_EQ(data.GetPlatformVersion(), 3.25);
    EXPECT_EQ(data.GetRatedSpeed(), 45);
    CXString value;
    EXPECT_TRUE(data.GetInfo(ProductData::kModel, value));
    EXPECT_EQ(text(value), WString(WTEXT("Office Color")));
    EXPECT_FALSE(data.GetPath(ProductData::kControllerFamily, value)) << "a value, not a file";
    ASSERT_TRUE(data.GetPath(ProductData::kPdl, value));
    EXPECT_EQ(text(value), WString(kDriverFolder) + WTEXT("\\Zanto\\Product Data\\zto714drv\\V5.0\\oc\\pdl.xml"));
    data.UpdateRegistryWithProductDataValues();
    EXPECT_EQ(text(Printer(queue.handle()).GetPrinterDataString(Printer::kDriverDataKey, WTEXT("xColor"))),
              WString(WTEXT("Color")));

    ProductData mono(queue.handle(), CXString(WTEXT("Office Mono")), ProductData::kModelNameGiven);
    EXPECT_EQ(mono.GetCompanyName(), DataModelIds::tagValueEnum(ProductData::kCompanyOther));
    EXPECT_EQ(mono.GetControllerFamily(), DataModelIds::kNoValue);
    EXPECT_FALSE(mono.GetPath(ProductData::kMarg, value)) << "a mapping that leads out of the product data";
    EXPECT_EQ(mono.GetPlatformVersion(), 0.0);
    EXPECT_EQ(mono.GetRatedSpeed(), 0);

    // A model without mappings falls back to the driver's own; one whose folder would lead out
    // has none.
    ProductData unknown(queue.handle(), CXString(WTEXT("Nobody")), ProductData::kModelNameGiven);
    EXPECT_EQ(text(unknown.GetModelName()), WString(WTEXT("M714e")));
    EXPECT_EQ(unknown.GetCompanyName(), DataModelIds::kNoValue);
    ProductData escaping;
    EXPECT_FALSE(escaping.Initialize(queue.handle(), CXString(WTEXT("Escaping")), ProductData::kMappedModelRequired));
    EXPECT_FALSE(escaping.GetInfo(ProductData::kFamilyPath, value));
}

TEST_F(ProductQueue, InstructionsComeFromThePdlFileOfTheUnpackedCabinet) {
    const std::string pdl =
        "<FeatureSet><Description>Duplex</Description>\r\n"
        "<PDLSet><PDL>PCL5</PDL><Instruction>before any item</Instruction></PDLSet>\r\n"
        "<FeatureItem><Description>On</Description>\r\n"
        "<PDLSet><PDL>PCL5</PDL><Instruction>\"&amp;#27&amp;l1S\"</Instruction></PDLSet>\r\n"
        "<PDLSet><PDL>PS</PDL><Instruction> &lt;&lt;/Duplex true&gt;&gt; setpagedevice </Instruction></PDLSet>\r\n"
        "</FeatureItem>\r\n"
        "<FeatureItem><Description>Big</Description>\r\n"
        "<PDLSet><PDL>pcl6</PDL><Instruction>&amp;#300&ccedil;&ccdil;&esc;&bogus;</Instruction></PDLSet>\r\n"
        "<PDLSet><PDL>PCL6</PDL><Instruction>&amp;#0</Instruction></PDLSet>\r\n"
        "</FeatureItem></FeatureSet>\r\n";
    const std::string cabinet = m714e::test::gcabCabinet({{"V5.0/oc/pdl.xml", pdl}}, "2021-03-04 10:00:00");
    ASSERT_FALSE(cabinet.empty());
    const CXString place = PrintDriver().GetDriverFiles(queue.handle(), PrintDriver::ProductCabinetFile, CXString());
    m714e::test::put(plat::hostPath(text(place)), cabinet);
    setString(WTEXT("PDMap-Office Color"), WTEXT("FAMPATH=oc;PDL=oc\\pdl.xml;"));
    ProductData data(queue.handle(), CXString(WTEXT("Office Color")), ProductData::kModelNameGiven);
    struct Case {
        const WCHAR* feature;
        const WCHAR* setting;
        ProductData::PdlType type;
        std::string bytes;  // empty: none found
    } cases[] = {
        {WTEXT("Duplex"), WTEXT("On"), ProductData::kPcl5, std::string("\x1b&l1S")},
        {WTEXT("Duplex"), WTEXT("On"), ProductData::kPs, "<</Duplex true>> setpagedevice\r\n"},
        {WTEXT("Duplex"), WTEXT("Big"), ProductData::kPcl6, std::string("\0", 1)},  // the last record wins
        {WTEXT("Duplex"), WTEXT("On"), ProductData::kPcl, ""},
        {WTEXT("Duplex"), WTEXT("Off"), ProductData::kPcl5, ""},
        {WTEXT("duplex"), WTEXT("On"), ProductData::kPcl5, ""},
    };
    for (const Case& c : cases) {
        ByteBuffer out = bytes({9, 9});
        EXPECT_EQ(data.GetPDLCommand(CXString(c.feature), CXString(c.setting), c.type, out), !c.bytes.empty())
            << narrow(CXString(c.setting)) << " " << int(c.type);
        if (!c.bytes.empty()) {
            EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << narrow(CXString(c.setting));
        }
    }
    EXPECT_TRUE(fs::exists(versioned() / "oc" / "pdl.xml")) << "unpacked when it was missing";
    // The escapes themselves: 300 as two bytes, the standard name of c cedilla copied as text.
    ByteBuffer out;
    ASSERT_TRUE(data.FindPDLInstruction(CXString(WTEXT("Duplex")), CXString(WTEXT("Big")), ProductData::kPcl6, out));
    ProductData fresh(queue.handle(), CXString(WTEXT("Office Color")), ProductData::kModelNameGiven);
    const std::string big = "<FeatureSet><Description>F</Description><FeatureItem><Description>S</Description>"
                            "<PDLSet><PDL>PCL6</PDL><Instruction>&amp;#300&ccedil;&ccdil;&esc;&bogus;</Instruction>"
                            "</PDLSet></FeatureItem></FeatureSet>";
    m714e::test::put(versioned() / "oc" / "pdl.xml", big);
    ASSERT_TRUE(fresh.GetPDLCommand(CXString(WTEXT("F")), CXString(WTEXT("S")), ProductData::kPcl6, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), std::string("\x2c\x01&ccedil;\xe7\x1b&bogus;"));
}

}  // namespace
