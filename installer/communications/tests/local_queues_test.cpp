// The spooler's queues and connections as keyed printer records, and the local search objects
// the factory hands out for each Windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ADClassFactory.h"
#include "spool_test_util.h"
#include "wide_text.h"

namespace {

const WCHAR* w(const char16_t* s) { return reinterpret_cast<const WCHAR*>(s); }
std::u16string text(const WCHAR* field) { return std::u16string(reinterpret_cast<const char16_t*>(field)); }

struct Queue {
    const char16_t* name;
    const char16_t* port;
    const char16_t* share;
};

// The queues made through the spooler as an installer makes them, and the user's
// connections to this computer's ones.
class LocalQueues : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(spooltest::addDriver()) << GetLastError(); }

    void Add(const Queue& queue, const char16_t* parameters = nullptr) {
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(queue.name);
        info.pPortName = const_cast<LPWSTR>(queue.port);
        info.pDriverName = const_cast<LPWSTR>(spooltest::kDriver);
        info.pParameters = const_cast<LPWSTR>(parameters);
        if (queue.share) {
            info.pShareName = const_cast<LPWSTR>(queue.share);
            info.Attributes = PRINTER_ATTRIBUTE_SHARED;
        }
        HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(printer, nullptr) << GetLastError();
        ClosePrinter(printer);
    }

    static std::u16string Computer() {
        WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
        EXPECT_TRUE(GetComputerNameW(name, &size));
        return std::u16string(reinterpret_cast<const char16_t*>(name), size);
    }

    // The queue the spooler lists first.
    static std::u16string FirstListed() {
        DWORD needed = 0, count = 0;
        EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
        std::vector<BYTE> answer(needed);
        EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, answer.data(), needed, &needed, &count));
        return count ? text(reinterpret_cast<const PRINTER_INFO_2W*>(answer.data())->pPrinterName) : u"";
    }
};

TEST_F(LocalQueues, EachKeyStoresOneRecordOfAKeyWhileCountingEveryQueue) {
    Add({u"Office", u"LPT1:", nullptr});
    Add({u"Hall", u"LPT1:", nullptr});
    Add({u"Lab", u"LPT2:", u"LabShare"});
    const std::u16string first = FirstListed();
    struct Case {
        KEY_TYPE key;
        std::vector<std::u16string> keys;
    } cases[] = {
        {KEY_NAME, {u"Hall", u"Lab", u"Office"}},
        // The first queue on LPT1: keeps its key; the second is counted and not stored.
        {KEY_PORT, {u"LPT1:", u"LPT2:"}},
        // Both queues without a share name are keyed by the empty name: only the first is stored.
        {KEY_SHARENAME, {u"", u"LabShare"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        CEnumListOfPrinters list;
        CEnumPrintersEx search;
        EXPECT_EQ(search.FindLocalPrinters(&list, PRINTER_ENUM_LOCAL, nullptr, c.key), 3);
        ASSERT_EQ(list.GetSize(), c.keys.size());
        for (const std::u16string& key : c.keys) EXPECT_TRUE(list.FindItem(w(key.c_str()))) << netcomm::test::Narrow(w(key.c_str()));
        if (c.key == KEY_NAME) continue;
        // The shared one on LPT2 is alone under its key; the other key holds the first listed.
        const Printer* lab = list.GetItem(w(c.key == KEY_PORT ? u"LPT2:" : u"LabShare"));
        ASSERT_NE(lab, nullptr);
        EXPECT_EQ(text(lab->Name), u"Lab");
        const Printer* kept = list.GetItem(w(c.key == KEY_PORT ? u"LPT1:" : u""));
        ASSERT_NE(kept, nullptr);
        EXPECT_NE(first, u"Lab");
        EXPECT_EQ(text(kept->Name), first);
    }
}

TEST_F(LocalQueues, RecordsCarryTheQueuesTextsCutToTheirFields) {
    const std::u16string parameters(100, u'p');
    Add({u"Office", u"LPT1:", u"Front"}, parameters.c_str());
    CEnumListOfPrinters list;
    CEnumPrintersEx search;
    ASSERT_EQ(search.FindLocalPrinters(&list, PRINTER_ENUM_LOCAL, nullptr, KEY_NAME), 1);
    const Printer* office = list.GetItem(w(u"Office"));
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(text(office->Port), u"LPT1:");
    EXPECT_EQ(text(office->DriverName), spooltest::kDriver);
    EXPECT_EQ(text(office->ShareName), u"Front");
    EXPECT_EQ(text(office->Parameters), parameters.substr(0, 63));
    EXPECT_EQ(text(office->ServerName), u"");
}

TEST_F(LocalQueues, NothingListedCountsNothing) {
    CEnumListOfPrinters list;
    CEnumPrintersEx search;
    EXPECT_EQ(search.FindLocalPrinters(&list, PRINTER_ENUM_LOCAL, nullptr, KEY_NAME), 0);
    EXPECT_EQ(search.FindNetworkPrinters(&list), 0);
    Add({u"Office", u"LPT1:", nullptr});
    // Another computer's queues cannot be listed from here.
    WCHAR elsewhere[] = WTEXT("\\\\ELSEWHERE");
    EXPECT_EQ(search.FindLocalPrinters(&list, PRINTER_ENUM_LOCAL, elsewhere, KEY_NAME), 0);
    EXPECT_EQ(list.GetSize(), 0u);
}

TEST_F(LocalQueues, ConnectionsAreKeyedAsTheLastSearchWas) {
    Add({u"Office", u"LPT1:", nullptr});
    Add({u"Hall", u"LPT1:", nullptr});
    const std::u16string server = u"\\\\" + Computer();
    for (const char16_t* queue : {u"Office", u"Hall"}) {
        const std::u16string name = server + u"\\" + queue;
        ASSERT_TRUE(AddPrinterConnectionW(const_cast<LPWSTR>(name.c_str()))) << GetLastError();
    }
    // A fresh object keys by name.
    CEnumListOfPrinters byName;
    CEnumPrintersEx search;
    EXPECT_EQ(search.FindNetworkPrinters(&byName), 2);
    ASSERT_EQ(byName.GetSize(), 2u);
    const Printer* office = byName.GetItem(w((server + u"\\Office").c_str()));
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(text(office->ServerName), server);
    EXPECT_EQ(text(office->Port), u"LPT1:");
    EXPECT_EQ(text(office->DriverName), spooltest::kDriver);

    CEnumListOfPrinters local, byPort;
    EXPECT_EQ(search.FindLocalPrinters(&local, PRINTER_ENUM_LOCAL, nullptr, KEY_PORT), 2);
    EXPECT_EQ(search.FindNetworkPrinters(&byPort), 2);
    EXPECT_EQ(byPort.GetSize(), 1u);
}

TEST(SearchObjectFactory, HandsOutWhatTheRunningWindowsSupports) {
    struct Case {
        const char* winver;
        bool usb, parallel;
    } cases[] = {
        {"4.0 9x", false, false},  // the consumer platform only
        {"6.1", false, false},     // a version the capability word does not know: 0
        {"4.0", false, true},      // NT 4: parallel ports, no USB
        {"5.0", true, true},      {"5.1 x86", true, true}, {"5.2 server", true, true}, {"6.0", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winver);
        setenv("M714E_WINVER", c.winver, 1);
        CADClassFactory factory;
        std::unique_ptr<CUSB> usb(factory.GetUSBObject());
        std::unique_ptr<CParallel> parallel(factory.GetParallelObject());
        std::unique_ptr<CEnumPrintersEx> enumeration(factory.GetEnumerationObject());
        EXPECT_EQ(usb != nullptr, c.usb);
        EXPECT_EQ(dynamic_cast<CUSB_2000*>(usb.get()) != nullptr, c.usb);
        EXPECT_EQ(dynamic_cast<CParallel_NT_2000*>(parallel.get()) != nullptr, c.parallel);
        EXPECT_NE(enumeration, nullptr);
    }
    unsetenv("M714E_WINVER");
}

}  // namespace
