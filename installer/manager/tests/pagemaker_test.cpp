// The PageMaker PPD copy over small Core documents: the listed files reach every PPD folder the
// registry places name, an existing file stays, and nothing outside the medium is copied.
#include <gtest/gtest.h>

#include <windows.h>
#include <winreg.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "InstallerContext.h"
#include "MicrosoftXmlParser.h"
#include "PageMakerPpd.h"
#include "PlaceholderValues.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

struct Document {
    explicit Document(const std::string& text) : parser(CXString(WTEXT("")), false) {
        std::string copy = text;
        parser.parse(reinterpret_cast<unsigned char*>(copy.data()), DWORD(copy.size()));
        document = parser.getDocument();
        top = document->getDocumentElement();
        root = top->getAsDomNode();
    }
    MicrosoftComLibrary com;
    MicrosoftXmlParser parser;
    std::unique_ptr<XmlDomDocument> document;
    std::unique_ptr<XmlDomElement> top;
    std::unique_ptr<XmlDomNode> root;
};

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void setFolder(const WCHAR* key, const WCHAR* folder) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    const WString value = folder;
    ASSERT_EQ(RegSetValueExW(k, WTEXT("ppd4"), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             DWORD((value.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(k);
}

class PageMaker : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInstallerSettings();
        Installer().RootFolder = WTEXT("C:\\Media\\M714e");
        Installer().SourceFolder = WTEXT("C:\\Media\\M714e\\installer64\\");
        const fs::path ppd = plat::hostPath(WTEXT("C:\\Media\\M714e\\Drivers\\PS\\m714eps.ppd"));
        fs::create_directories(ppd.parent_path());
        std::ofstream(ppd) << "*PPD-Adobe: \"4.3\"\n";
        for (const WCHAR* folder : {WTEXT("C:\\PM\\PPD4"), WTEXT("C:\\PM2\\PPD4")}) fs::create_directories(plat::hostPath(folder));
        std::ofstream(plat::hostPath(WTEXT("C:\\Windows\\win.ini"))) << "outside the medium\n";
        setFolder(WTEXT("Software\\PageMaker\\A"), WTEXT("C:\\PM\\PPD4"));
        setFolder(WTEXT("Software\\PageMaker\\B"), WTEXT("C:\\PM2\\PPD4"));
    }
    void TearDown() override { ResetInstallerSettings(); }

    void run(const std::string& files) {
        const Document core("<InstallerCore>" + files +
                            "<PageMakerRegistry><RegistryParent>hkey_local_machine</RegistryParent>"
                            "<PPDDirectoryPath>Software\\PageMaker\\A</PPDDirectoryPath>"
                            "<PPDDirectoryPath>Software\\PageMaker\\Missing</PPDDirectoryPath>"
                            "<PPDDirectoryPath>Software\\PageMaker\\B</PPDDirectoryPath></PageMakerRegistry>"
                            "<PageMakerRegistry><RegistryParent>HKEY_USERS</RegistryParent>"
                            "<PPDDirectoryPath>Software\\PageMaker\\A</PPDDirectoryPath></PageMakerRegistry></InstallerCore>");
        PlaceholderValues table(core.root.get());
        CopyField(table.rootFolder, WTEXT("C:\\Media\\M714e\\"));
        CopyPageMakerPpdFiles(core.root.get(), &table);
    }
    static fs::path in(const WCHAR* folder, const char* name) { return plat::hostPath(folder) / name; }
};

TEST_F(PageMaker, BothFoldersReceiveTheFileAndAnExistingOneStays) {
    std::ofstream(in(WTEXT("C:\\PM2\\PPD4"), "m714eps.ppd")) << "the user's own\n";
    run("<PageMakerPPDFile>!CDRootPath!Drivers\\PS\\m714eps.ppd</PageMakerPPDFile>");
    EXPECT_EQ(contents(in(WTEXT("C:\\PM\\PPD4"), "m714eps.ppd")), "*PPD-Adobe: \"4.3\"\n");
    EXPECT_EQ(contents(in(WTEXT("C:\\PM2\\PPD4"), "m714eps.ppd")), "the user's own\n");
}

TEST_F(PageMaker, WithoutAFileOrWithOneOutsideTheMediumNothingIsCopied) {
    for (const char* files : {"", "<PageMakerPPDFile></PageMakerPPDFile><PageMakerPPDFile>!CDRootPath!Drivers\\PS\\m714eps.ppd</PageMakerPPDFile>",
                              "<PageMakerPPDFile>C:\\Windows\\win.ini</PageMakerPPDFile>",
                              "<PageMakerPPDFile>!CDRootPath!..\\..\\Windows\\win.ini</PageMakerPPDFile>"}) {
        run(files);
        for (const WCHAR* folder : {WTEXT("C:\\PM\\PPD4"), WTEXT("C:\\PM2\\PPD4")})
            EXPECT_TRUE(fs::is_empty(plat::hostPath(folder))) << files;
    }
}

}  // namespace
