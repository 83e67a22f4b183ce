// The device search's supported models read from a Model document and its duplicate rule.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "DeviceSearch.h"
#include "InstallerContext.h"
#include "MicrosoftXmlParser.h"
#include "win/plat.h"

namespace {

std::string utf8(const WCHAR* w) { return plat::toUtf8(reinterpret_cast<const char16_t*>(w)); }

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

Printer device(const char* kind, const char* address, const char* name) {
    Printer p;
    CopyFieldA(p.ConnectionType, kind);
    CopyFieldA(p.IPAddress, address);
    CopyFieldA(p.Name, name);
    return p;
}

}  // namespace

// Every "SysObjectID" of a model is a supported model; the second pass under the "XPrinter"
// name runs unless DiscoveryType is 1.
TEST(DeviceSearchModels, EachSysObjectIdIsAModelAndTheSecondNameAddsAsMany) {
    ResetInstallerSettings();
    const struct {
        const char* discovery;
        int models;
    } cases[] = {{"", 6}, {"<DiscoveryType>0</DiscoveryType>", 6}, {"<DiscoveryType>2</DiscoveryType>", 6},
                 {"<DiscoveryType>1</DiscoveryType>", 3}, {"<DiscoveryType>7</DiscoveryType>", 6}};
    for (const auto& c : cases) {
        const Document model(std::string("<InstallerModel>") + c.discovery +
                             "<PrinterToInstall><Printer>Corvane M714e</Printer><XPrinter>M714e</XPrinter>"
                             "<SysObjectID>1.3.6.1.4.1.32473.1.714</SysObjectID><SysObjectID>1.3.6.1.4.1.32473.1.715</SysObjectID>"
                             "<SysObjectID>1.3.6.1.4.1.32473.1.716</SysObjectID></PrinterToInstall>"
                             "<PrinterToInstall><Printer>Without ids</Printer></PrinterToInstall></InstallerModel>");
        CPrinterList found;
        DeviceSearch search(&found, nullptr, model.root.get());
        PrepareDeviceSearch(&search);
        ASSERT_EQ(search.SupportedModels->GetSize(), c.models) << c.discovery;
        for (int i = 0; i < c.models; ++i) {
            const PrinterToInstall* m = search.SupportedModels->GetItem(i);
            EXPECT_EQ(utf8(m->Model), i < 3 ? "Corvane M714e" : "M714e") << c.discovery << " " << i;
            EXPECT_EQ(utf8(m->SysObjectID), "1.3.6.1.4.1.32473.1.71" + std::to_string(4 + i % 3)) << c.discovery << " " << i;
        }
    }
}

// Only the first record is tested, against every later one, and only when it is a network one.
TEST(DeviceSearchDuplicates, TheFirstRecordGoesWhenALaterOneHasItsAddress) {
    const struct {
        Printer list[3];
        int count, expected;
        const char* first;
        size_t left;
    } cases[] = {
        {{device("IP", "10.0.0.5", "A"), device("IP", "10.0.0.7", "B"), device("IP", "10.0.0.5", "C")}, 3, 2, "B", 2},
        {{device("IP", "10.0.0.7", "B"), device("IP", "10.0.0.5", "A"), device("IP", "10.0.0.5", "C")}, 3, 3, "B", 3},
        {{device("CSV", "10.0.0.5", "A"), device("IP", "10.0.0.7", "B"), device("IP", "10.0.0.5", "C")}, 3, 3, "A", 3},
        // A list the search added nothing to: the record still goes, the count stays 0.
        {{device("IP", "10.0.0.5", "A"), device("IP", "10.0.0.7", "B"), device("IP", "10.0.0.5", "C")}, 0, 0, "B", 2},
    };
    for (const auto& c : cases) {
        CPrinterList found;
        for (const Printer& p : c.list) {
            Printer copy = p;
            found.AddItem(&copy);
        }
        EXPECT_EQ(ApplyDuplicateRule(&found, c.count), c.expected);
        EXPECT_EQ(utf8(found.GetItem(0)->Name), c.first);
        EXPECT_EQ(found.GetSize(), c.left);
    }
}

// With the network search switched off nothing is searched, and the rule still runs over the list.
TEST(DeviceSearchDuplicates, ASearchSwitchedOffStillAppliesTheRule) {
    ResetInstallerSettings();
    const Document admin("<InstallerAdmin><PrintNETSearch>0</PrintNETSearch></InstallerAdmin>");
    const Document model("<InstallerModel><PrinterToInstall><Printer>Corvane M714e</Printer>"
                         "<SysObjectID>1.3.6.1.4.1.32473.1.714</SysObjectID></PrinterToInstall></InstallerModel>");
    CPrinterList found;
    for (Printer p : {device("IP", "10.0.0.5", "A"), device("IP", "10.0.0.5", "C")}) found.AddItem(&p);
    DeviceSearch search(&found, admin.root.get(), model.root.get());
    PrepareDeviceSearch(&search);
    EXPECT_EQ(RunNetworkSearch(&search), 0);
    ASSERT_EQ(found.GetSize(), 1u);
    EXPECT_EQ(utf8(found.GetItem(0)->Name), "C");
}

// A subnet search's records join the found list only under an address it does not hold yet:
// a merge of known addresses adds nothing, a new one is appended after them.
TEST(DeviceSearchMerge, OnlyAddressesNotFoundYetAreAdded) {
    CPrinterList found;
    for (Printer p : {device("IP", "10.0.0.5", "A"), device("USB", "USB", "U")}) found.AddItem(&p);
    DeviceSearch search(&found, nullptr, nullptr);
    const struct {
        std::vector<Printer> results;
        int added;
        std::vector<std::string> names;
    } cases[] = {
        {{device("IP", "10.0.0.5", "A again"), device("USB", "USB", "U again")}, 0, {"A", "U"}},
        {{device("IP", "10.0.0.7", "B"), device("IP", "10.0.0.7", "B again"), device("IP", "10.0.0.5", "A")}, 1, {"A", "U", "B"}},
        {{}, 0, {"A", "U", "B"}},
    };
    for (const auto& c : cases) {
        search.TemporaryResults = std::make_unique<CPrinterList>();
        for (Printer p : c.results) search.TemporaryResults->AddItem(&p);
        EXPECT_EQ(MergeNewPrinters(&search), c.added);
        std::vector<std::string> names;
        for (size_t i = 0; i < found.GetSize(); ++i) names.push_back(utf8(found.GetItem(i)->Name));
        EXPECT_EQ(names, c.names);
    }
    search.TemporaryResults.reset();
    EXPECT_EQ(MergeNewPrinters(&search), 0) << "nothing to merge outside a search";
}
