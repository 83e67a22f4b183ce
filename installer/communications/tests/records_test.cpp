// The records' resets and bounded copies, the owning containers and the copying lists.
#include <gtest/gtest.h>

#include <string>

#include "PrinterLists.h"

namespace {

using CommunicationsLibrary::kTextUnits;

std::u16string text(const WCHAR* w) { return std::u16string(reinterpret_cast<const char16_t*>(w)); }
const WCHAR* w(const char16_t* s) { return reinterpret_cast<const WCHAR*>(s); }

Printer printerNamed(const char16_t* name, const char16_t* port = u"", const char16_t* share = u"") {
    Printer p;
    CopyField(p.Name, w(name));
    CopyField(p.Port, w(port));
    CopyField(p.ShareName, w(share));
    return p;
}

TEST(Records, ResetClearsOnlyTheFirstUnitOfEachTextAndEveryNumber) {
    alignas(Printer) unsigned char raw[sizeof(Printer)];
    std::memset(raw, 0x41, sizeof raw);
    auto* p = new (raw) Printer;
    const WCHAR* fields[] = {p->IPAddress, p->MACAddress, p->DNSName,   p->SubnetMask, p->DefaultGateway,
                             p->Name,      p->ServerName, p->Model,     p->Manufacturer, p->ShareName,
                             p->ConnectionType, p->Port,  p->Parameters, p->PortName,  p->MonitorName,
                             p->DriverName, p->Reserved17, p->SysObjectID};
    for (const WCHAR* f : fields) {
        EXPECT_EQ(f[0], 0);
        EXPECT_EQ(f[1], 0x4141);
        EXPECT_EQ(f[63], 0x4141);
    }
    for (uint32_t n : {p->Reserved1, p->Reserved2, p->Reserved3, p->Reserved4, p->Reserved5, p->Reserved6,
                       p->HasHardDrive})
        EXPECT_EQ(n, 0u);
    p->~Printer();
}

TEST(Records, CopiesIntoSixtyFourUnitFieldsAreCutToSixtyThree) {
    const struct {
        size_t length;
        size_t kept;
    } cases[] = {{0, 0}, {1, 1}, {62, 62}, {63, 63}, {64, 63}, {200, 63}};
    for (const auto& c : cases) {
        WCHAR field[kTextUnits + 4];
        for (auto& u : field) u = 0x7777;
        std::u16string source(c.length, u'x');
        CopyField(field, kTextUnits, w(source.c_str()));
        EXPECT_EQ(text(field).size(), c.kept) << c.length;
        EXPECT_EQ(field[kTextUnits], 0x7777) << "nothing written past the field";
        std::string narrow(c.length, 'y');
        CopyFieldA(field, kTextUnits, narrow.c_str());
        EXPECT_EQ(text(field), std::u16string(c.kept, u'y'));
    }
    WCHAR field[kTextUnits];
    CopyField(field, nullptr);
    EXPECT_EQ(field[0], 0);
}

TEST(Records, CompareTCHAROrdersByUnsignedUnits) {
    const struct {
        const char16_t* a;
        const char16_t* b;
        bool less;
    } cases[] = {
        {u"ABC", u"abc", true},  {u"abc", u"ABC", false}, {u"ab", u"abc", true}, {u"abc", u"ab", false},
        {u"abc", u"abc", false}, {u"", u"a", true},       {u"a", u"\xFFFF", true}, {u"\x8000", u"a", false},
    };
    CompareTCHAR less;
    for (const auto& c : cases) EXPECT_EQ(less(w(c.a), w(c.b)), c.less) << int(c.a[0]) << " vs " << int(c.b[0]);
}

// Counts live elements so that the containers' deletions can be seen.
struct Counted {
    static int live;
    Counted() { ++live; }
    ~Counted() { --live; }
};
int Counted::live = 0;

TEST(Containers, VectorRemovalsDeleteAndOutOfRangeGivesAllOnes) {
    Counted::live = 0;
    CZantoVector<Counted> v;
    for (int i = 0; i < 3; ++i) {
        Counted* c = new Counted;
        v.AddItem(c);
    }
    EXPECT_EQ(v.RemoveItem(size_t(5)), CZantoVector<Counted>::npos);
    EXPECT_EQ(v.RemoveItem(size_t(3)), SIZE_MAX);
    EXPECT_EQ(v.GetSize(), 3u);
    EXPECT_EQ(Counted::live, 3);
    Counted* middle = v.GetItem(1);
    Counted* last = v.GetItem(2);
    EXPECT_EQ(v.RemoveItem(middle), 1u);
    EXPECT_EQ(Counted::live, 2);
    EXPECT_EQ(v.GetItem(1), last);
    Counted stranger;
    Counted* absent = &stranger;
    EXPECT_EQ(v.RemoveItem(absent), SIZE_MAX);
    Counted* first = new Counted;
    EXPECT_EQ(v.InsertItem(first, 0), 0u);
    EXPECT_EQ(v.GetItem(0), first);
    v.RemoveAll();
    EXPECT_EQ(v.GetSize(), 0u);
    EXPECT_EQ(Counted::live, 1);  // the stranger
}

TEST(Containers, MapKeepsTheFirstOfEqualKeysAndIndexesInKeyOrder) {
    Counted::live = 0;
    CZantoMap<int, Counted, CompareObj<int>> m;
    Counted* a = new Counted;
    Counted* b = new Counted;
    Counted* c = new Counted;
    EXPECT_TRUE(m.InsertItem(7, a));
    EXPECT_TRUE(m.InsertItem(3, b));
    EXPECT_FALSE(m.InsertItem(7, c));
    delete c;  // refused: still the caller's
    EXPECT_EQ(m.GetItem(7), a);
    EXPECT_EQ(m.GetItem(size_t(0)), b);
    EXPECT_EQ(m.GetItem(size_t(1)), a);
    EXPECT_EQ(m.GetItem(size_t(2)), nullptr);
    EXPECT_EQ(m.RemoveItem(size_t(2)), SIZE_MAX);
    EXPECT_EQ(m.RemoveItem(size_t(0)), 0u);
    EXPECT_FALSE(m.FindItem(3));
    m.RemoveItem(99);
    EXPECT_EQ(m.GetSize(), 1u);
    m.RemoveAll();
    EXPECT_EQ(Counted::live, 0);
}

TEST(PrinterLists, AddStoresACopyTheCallerMayChange) {
    CPrinterList list;
    Printer mine = printerNamed(u"first");
    list.AddItem(&mine);
    CopyField(mine.Name, w(u"changed"));
    ASSERT_EQ(list.GetSize(), 1u);
    EXPECT_EQ(text(list.GetItem(0)->Name), u"first");
    Printer second = printerNamed(u"second");
    EXPECT_EQ(list.InsertItem(&second, 0), 0u);
    EXPECT_EQ(text(list.GetItem(0)->Name), u"second");
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_EQ(list.RemoveItem(&mine), SIZE_MAX) << "removal is by identity of the stored copy";
    EXPECT_EQ(list.RemoveItem(list.GetItem(1)), 1u);
    list.RemoveAll();
    EXPECT_EQ(list.GetSize(), 0u);

    CHostAttributesList hosts;
    HostAttributes h;
    CopyFieldA(h.IPAddress, "192.0.2.1");
    hosts.AddItem(&h);
    CopyFieldA(h.IPAddress, "192.0.2.2");
    EXPECT_EQ(text(hosts.GetItem(0)->IPAddress), u"192.0.2.1");
}

TEST(PrinterLists, EnumListKeysByTheChosenFieldAndKeepsTheFirst) {
    CEnumListOfPrinters list;
    Printer a = printerNamed(u"alpha", u"IP_192.0.2.1", u"share-a");
    Printer b = printerNamed(u"beta", u"IP_192.0.2.1", u"share-b");
    EXPECT_TRUE(list.InsertItem(KEY_PORT, &a));
    EXPECT_FALSE(list.InsertItem(KEY_PORT, &b));
    EXPECT_EQ(list.GetSize(), 1u);
    EXPECT_EQ(text(list.GetItem(w(u"IP_192.0.2.1"))->Name), u"alpha");
    EXPECT_FALSE(list.InsertItem(KEY_NAME, nullptr));

    const struct {
        int key;
        const char16_t* lookup;
    } cases[] = {{KEY_NAME, u"beta"}, {KEY_SHARENAME, u"share-b"}, {7, u"beta"}};
    for (const auto& c : cases) {
        CEnumListOfPrinters keyed;
        EXPECT_TRUE(keyed.InsertItem(KEY_TYPE(c.key), &b));
        ASSERT_NE(keyed.GetItem(w(c.lookup)), nullptr) << c.key;
        // The key lives in the stored copy, not in the caller's record.
        Printer changed = b;
        CopyField(changed.Name, w(u"other"));
        EXPECT_TRUE(keyed.FindItem(w(c.lookup)));
        keyed.RemoveItem(w(c.lookup));
        EXPECT_EQ(keyed.GetSize(), 0u);
    }
}

TEST(PrinterLists, ListOfPrintersToInstallFindsBySysObjectIdOrModel) {
    auto* list = new CListOfPrintersToInstall;
    PrinterToInstall first, second;
    CopyFieldA(first.Model, "M714e");
    CopyFieldA(first.SysObjectID, "1.3.6.1.4.1.32473.1.714");
    CopyFieldA(second.Model, "1.3.6.1.4.1.32473.1.714");  // a model text equal to the first's identifier
    CopyFieldA(second.SysObjectID, "1.3.6.1.4.1.32473.1.800");
    list->InsertItem(&first);
    list->InsertItem(&second);
    CopyFieldA(first.Model, "changed");
    EXPECT_EQ(list->GetSize(), 2);
    const struct {
        const char16_t* asked;
        int found;  // index, or -1
    } cases[] = {{u"1.3.6.1.4.1.32473.1.714", 0}, {u"M714e", 0}, {u"1.3.6.1.4.1.32473.1.800", 1},
                 {u"m714e", -1}, {u"", -1}};
    for (const auto& c : cases) {
        PrinterToInstall* got = list->GetItem(w(c.asked));
        EXPECT_EQ(got, c.found < 0 ? nullptr : list->GetItem(c.found)) << int(c.found);
        EXPECT_EQ(list->FindItem(w(c.asked)), c.found >= 0);
    }
    for (int index : {-1, 2, 100}) EXPECT_EQ(list->GetItem(index), nullptr) << index;
    Printer found;
    CopyFieldA(found.Model, "M714e");
    EXPECT_EQ(list->GetItem(&found), list->GetItem(0));
    PrinterToInstall byId;
    CopyFieldA(byId.SysObjectID, "1.3.6.1.4.1.32473.1.800");
    EXPECT_EQ(list->GetItem(&byId), list->GetItem(1));

    CListOfPrintersToInstall copy(*list);
    EXPECT_EQ(copy.GetSize(), 2);
    copy = *list;
    EXPECT_EQ(copy.GetSize(), 4) << "assignment appends";
    CListOfPrintersToInstall& same = copy;
    copy = same;
    EXPECT_EQ(copy.GetSize(), 4) << "self-assignment changes nothing";
    delete list;
    EXPECT_EQ(text(copy.GetItem(0)->Model), u"M714e");
}

TEST(PrinterLists, TagValueListKeysByTheStoredTag) {
    CTagValueList list;
    TagValue a, b;
    CopyFieldA(a.Tag, "IP");
    CopyFieldA(a.Value, "192.0.2.10");
    CopyFieldA(b.Tag, "IP");
    CopyFieldA(b.Value, "other");
    EXPECT_TRUE(list.InsertItem(w(u"ignored"), &a));
    EXPECT_FALSE(list.InsertItem(nullptr, &b));
    CopyFieldA(a.Tag, "changed");
    ASSERT_NE(list.GetItem(w(u"IP")), nullptr);
    EXPECT_EQ(text(list.GetItem(w(u"IP"))->Value), u"192.0.2.10");
    CTagValueList copy(list);
    CopyFieldA(b.Tag, "MAC");
    copy.InsertItem(nullptr, &b);
    copy = list;  // the tag already present is not stored twice
    EXPECT_EQ(copy.GetSize(), 2u);
}

}  // namespace
