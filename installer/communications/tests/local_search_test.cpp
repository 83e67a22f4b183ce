// The local search: the simulated M714e and other printers on USB and on the parallel ports,
// found as records of their ports, with the walk or Windows' records chosen by the Windows and
// its root hubs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SearchLocalPrinters.h"
#include "usb_identity.h"
#include "wide_text.h"
#include "win/plat_parallel.h"
#include "win/plat_usbprint.h"

namespace {

namespace device = m714e::device;
using netcomm::test::Narrow;

const WCHAR* w(const char16_t* s) { return reinterpret_cast<const WCHAR*>(s); }

PrinterToInstall Model(const char16_t* name) {
    PrinterToInstall model{};
    CopyField(model.Model, w(name));
    CopyField(model.USBVendor, device::kUsbVendorText);
    CopyField(model.USBProductID, device::kUsbProductText);
    CopyField(model.USBSecondaryName, plat::usb::kM714ePrintNode);
    return model;
}

std::unique_ptr<CListOfPrintersToInstall> Models(std::initializer_list<const char16_t*> names) {
    auto list = std::make_unique<CListOfPrintersToInstall>();
    for (const char16_t* name : names) {
        PrinterToInstall model = Model(name);
        list->InsertItem(&model);
    }
    return list;
}

void WriteKey(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
}

class LocalSearch : public ::testing::Test {
protected:
    void SetUp() override {
        plat::usb::reset();
        plat::parallel::reset();
    }
    void TearDown() override {
        plat::usb::reset();
        plat::parallel::reset();
    }
};

using UsbSearch = LocalSearch;

TEST_F(UsbSearch, TheAttachedM714eIsOneRecordOfItsSpoolerPort) {
    ASSERT_TRUE(plat::usb::attachM714e());
    auto models = Models({u"M714e"});
    CSearchLocalPrinters search;
    ASSERT_EQ(search.Initialize(models.get()), 1);
    CPrinterList found;
    ASSERT_EQ(search.QueryUSB(&found), 1);
    ASSERT_EQ(found.GetSize(), 1u);
    const Printer& p = *found.GetItem(0);
    EXPECT_EQ(Narrow(p.ConnectionType), "USB");
    EXPECT_EQ(Narrow(p.PortName), "USB001");
    EXPECT_EQ(Narrow(p.Port), "USB001");
    for (const WCHAR* field : {p.Name, p.Model, p.Manufacturer}) EXPECT_EQ(Narrow(field), "Corvane M714e");
    EXPECT_EQ(Narrow(p.MonitorName), "USB Monitor");
    // A second search walks the tree again and finds the one device once.
    CPrinterList again;
    EXPECT_EQ(search.QueryUSB(&again), 1);
}

TEST_F(UsbSearch, NothingIsFoundBeforeInitializeWithoutControllersOrWhenAPortCannotBeAsked) {
    auto models = Models({u"M714e"});
    {
        SCOPED_TRACE("no controller");
        CSearchLocalPrinters search;
        search.Initialize(models.get());
        CPrinterList found;
        EXPECT_EQ(search.QueryUSB(&found), 0);
        EXPECT_EQ(found.GetSize(), 0u);
    }
    ASSERT_TRUE(plat::usb::attachM714e());
    {
        SCOPED_TRACE("before Initialize");
        CSearchLocalPrinters search;
        CPrinterList found;
        EXPECT_EQ(search.QueryUSB(&found), 0);
        EXPECT_EQ(found.GetSize(), 0u);
    }
    {
        SCOPED_TRACE("connection information fails");
        plat::usb::failConnectionInformation(true);
        CSearchLocalPrinters search;
        search.Initialize(models.get());
        CPrinterList found;
        EXPECT_EQ(search.QueryUSB(&found), 0);
        EXPECT_EQ(found.GetSize(), 0u);
    }
}

// Windows 2000 with a USB 2.0 root hub reads Windows' records instead of walking: a walk that
// fails shows which way was taken.
TEST_F(UsbSearch, Windows2000WithAUsb20RootHubTakesTheRecordedDevices) {
    struct Case {
        const char* winver;
        bool hub20;
        int found;
    } cases[] = {{"5.0", true, 1}, {"5.0", false, 0}, {"5.1", true, 0}, {"6.0", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.winver) + (c.hub20 ? " HUB20" : ""));
        plat::usb::reset();
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Enum");
        ASSERT_TRUE(plat::usb::attachM714e());
        if (c.hub20) WriteKey(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Enum\\USB\\ROOT_HUB20\\4&1b2c&0");
        plat::usb::failConnectionInformation(true);
        setenv("M714E_WINVER", c.winver, 1);
        auto models = Models({u"M714e"});
        CSearchLocalPrinters search;
        search.Initialize(models.get());
        CPrinterList found;
        EXPECT_EQ(search.QueryUSB(&found), c.found);
        ASSERT_EQ(found.GetSize(), size_t(c.found));
        if (!c.found) continue;
        // The same record as the walk's.
        plat::usb::failConnectionInformation(false);
        unsetenv("M714E_WINVER");
        CSearchLocalPrinters walker;
        walker.Initialize(models.get());
        CPrinterList walked;
        ASSERT_EQ(walker.QueryUSB(&walked), 1);
        for (auto field : {&Printer::ConnectionType, &Printer::PortName, &Printer::Port, &Printer::Name, &Printer::Model,
                           &Printer::Manufacturer, &Printer::MonitorName})
            EXPECT_EQ(Narrow(found.GetItem(0)->*field), Narrow(walked.GetItem(0)->*field));
    }
}

TEST_F(UsbSearch, EachSupportedModelIsSearchedInListOrder) {
    ASSERT_TRUE(plat::usb::addController(0, 2));
    ASSERT_TRUE(plat::usb::attachPrinter({0, {}}, 1, plat::usb::m714eDevice(), plat::usb::kM714ePrintNode));
    plat::usb::Device other = plat::usb::m714eDevice();
    other.product = 0x714F;
    other.serial = u"OTHER 1";
    other.productText = u"Corvane M714f";
    ASSERT_TRUE(plat::usb::attachPrinter({0, {}}, 2, other, u"CorvaneM714f"));
    auto models = std::make_unique<CListOfPrintersToInstall>();
    PrinterToInstall m714f = Model(u"M714f");
    CopyField(m714f.USBProductID, WTEXT("714f"));
    CopyField(m714f.USBSecondaryName, WTEXT("CorvaneM714f"));
    models->InsertItem(&m714f);
    PrinterToInstall m714e = Model(u"M714e");
    models->InsertItem(&m714e);
    CSearchLocalPrinters search;
    search.Initialize(models.get());
    CPrinterList found;
    ASSERT_EQ(search.QueryUSB(&found), 2);
    EXPECT_EQ(Narrow(found.GetItem(0)->Name), "Corvane M714f");
    EXPECT_EQ(Narrow(found.GetItem(0)->PortName), "USB002");
    EXPECT_EQ(Narrow(found.GetItem(1)->Name), "Corvane M714e");
    EXPECT_EQ(Narrow(found.GetItem(1)->PortName), "USB001");
}

// The DOS names of the machine that start with "$LPT".
std::vector<std::u16string> LptDefinitions() {
    std::vector<std::u16string> names;
    std::vector<WCHAR> list(65536);
    const DWORD units = QueryDosDeviceW(nullptr, list.data(), DWORD(list.size()));
    for (size_t at = 0; at < units && list[at];) {
        const std::u16string name(list.data() + at);
        if (name.starts_with(u"$LPT") || name.starts_with(u"$lpt")) names.push_back(name);
        at += name.size() + 1;
    }
    return names;
}

class ParallelSearch : public LocalSearch {
protected:
    // The search's records; and no port's DOS name is left after it.
    static int Query(CSearchLocalPrinters& search, CPrinterList& found) {
        const int count = search.QueryParallel(&found);
        EXPECT_TRUE(LptDefinitions().empty());
        return count;
    }
    static plat::parallel::Device Printer(const char* id, int ioErrors = 0, unsigned char status = 0x80) {
        plat::parallel::Device d;
        d.deviceId = id;
        d.ioErrors = ioErrors;
        d.status = status;
        return d;
    }
};

TEST_F(ParallelSearch, TheIdentifiersMakerAndModelNameTheRecord) {
    struct Case {
        const char* id;
        const char *name, *model, *maker;  // null: no record
    } cases[] = {
        {"MFG:ACME;MDL:Laser 1;CMD:PCL;", "ACME Laser 1", "Laser 1", "ACME"},
        {"CMD:PCL;MDL:Laser 1;MFG:ACME;", "ACME Laser 1", "Laser 1", "ACME"},
        {"MFG:ACME;CMD:PCL;MDL:Laser 1", nullptr, nullptr, nullptr},
        {"MFG:ACME;CMD:PCL;", nullptr, nullptr, nullptr},
        {"MDL:Laser 1;CMD:PCL;", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(plat::parallel::connect(1, Printer(c.id)));
        CSearchLocalPrinters search;
        CPrinterList found;
        EXPECT_EQ(Query(search, found), c.name ? 1 : 0);
        ASSERT_EQ(found.GetSize(), c.name ? 1u : 0u);
        if (!c.name) continue;
        const ::Printer& p = *found.GetItem(0);
        EXPECT_EQ(Narrow(p.Name), c.name);
        EXPECT_EQ(Narrow(p.Model), c.model);
        EXPECT_EQ(Narrow(p.Manufacturer), c.maker);
        EXPECT_EQ(Narrow(p.ConnectionType), "LPT");
        EXPECT_EQ(Narrow(p.Port), "LPT1:");
        EXPECT_EQ(Narrow(p.PortName), "LPT1:");
        EXPECT_EQ(Narrow(p.MonitorName), "Local Port");
    }
}

TEST_F(ParallelSearch, OnlyTheFirst255CharactersAndSixtyThreeOfEachFieldAreRead) {
    const std::string padding(240, 'x');
    const std::string longModel(100, 'M');
    struct Case {
        std::string id;
        bool found;
    } cases[] = {
        // The keys lie past the first 255 characters.
        {"CMD:" + padding + ";MFG:ACME;MDL:Laser 1;", false},
        {"MFG:ACME;MDL:" + longModel + ";", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.size());
        ASSERT_TRUE(plat::parallel::connect(1, Printer(c.id.c_str())));
        CSearchLocalPrinters search;
        CPrinterList found;
        Query(search, found);
        ASSERT_EQ(found.GetSize(), c.found ? 1u : 0u);
        if (!c.found) continue;
        EXPECT_EQ(Narrow(found.GetItem(0)->Model), longModel.substr(0, 63));
        EXPECT_EQ(Narrow(found.GetItem(0)->Name), ("ACME " + longModel).substr(0, 63));
    }
}

TEST_F(ParallelSearch, OnlyLpt1ToLpt3NotRedirectedAreAsked) {
    for (int n : {1, 2, 3, 4}) ASSERT_TRUE(plat::parallel::connectM714e(n));
    HKEY ports = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports", 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &ports, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(ports, u"LPT4:", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), 2), ERROR_SUCCESS);
    RegCloseKey(ports);
    // The user's connection of LPT2 to a network printer.
    WriteKey(HKEY_CURRENT_USER, u"Network\\LPT2");
    CSearchLocalPrinters search;
    CPrinterList found;
    ASSERT_EQ(Query(search, found), 2);
    EXPECT_EQ(Narrow(found.GetItem(0)->PortName), "LPT1:");
    EXPECT_EQ(Narrow(found.GetItem(0)->Name), "Corvane M714e");
    EXPECT_EQ(Narrow(found.GetItem(1)->PortName), "LPT3:");
    EXPECT_EQ(plat::parallel::counts(1).opens, 1);
    EXPECT_EQ(plat::parallel::counts(2).opens, 0);
    EXPECT_EQ(plat::parallel::counts(3).opens, 1);
    EXPECT_EQ(plat::parallel::counts(4).opens, 0);
}

TEST_F(ParallelSearch, ABusyPrinterIsResetAndAskedTenTimesAtMost) {
    struct Case {
        int ioErrors;
        unsigned char status;
        int found, queries, inits;
    } cases[] = {
        {0, 0x80, 1, 1, 0},
        {9, 0x80, 1, 10, 9},
        {10, 0x80, 0, 10, 10},
        {20, 0x80, 0, 10, 10},
        // A printer switched off or not connected is not asked.
        {0, 0x90, 0, 0, 0},
        {0, 0xA0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ioErrors << " errors, status " << int(c.status));
        ASSERT_TRUE(plat::parallel::connect(1, Printer(device::kParallelDeviceId, c.ioErrors, c.status)));
        CSearchLocalPrinters search;
        CPrinterList found;
        EXPECT_EQ(Query(search, found), c.found);
        EXPECT_EQ(plat::parallel::counts(1).idQueries, c.queries);
        EXPECT_EQ(plat::parallel::counts(1).inits, c.inits);
    }
}

TEST_F(ParallelSearch, ASupportedListKeepsPrintersNamedByModelOrWholeName) {
    ASSERT_TRUE(plat::parallel::connectM714e(1));
    struct Case {
        std::initializer_list<const char16_t*> models;
        int found;
    } cases[] = {
        {{u"M714e"}, 1}, {{u"Other", u"Corvane M714e"}, 1}, {{u"Other"}, 0}, {{u"Corvane"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        auto models = Models(c.models);
        CSearchLocalPrinters search;
        search.Initialize(models.get());
        CPrinterList found;
        EXPECT_EQ(Query(search, found), c.found);
        EXPECT_EQ(found.GetSize(), size_t(c.found));
    }
}

TEST_F(ParallelSearch, NoPrinterOnAnyPortGivesNothing) {
    CSearchLocalPrinters search;
    CPrinterList found;
    EXPECT_EQ(Query(search, found), 0);
    EXPECT_EQ(found.GetSize(), 0u);
    for (int n : {1, 2, 3}) EXPECT_EQ(plat::parallel::counts(n).opens, 1);
}

}  // namespace
