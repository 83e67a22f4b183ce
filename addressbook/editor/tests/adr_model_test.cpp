// The entries, groups and the model holder: ranges, limits, copies, comparisons, free ids.
#include "adr_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::u16string str(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }

int thrown(const std::function<void()>& f) {
    try {
        f();
    } catch (int code) {
        return code;
    }
    return 0;
}

CAdrMemberAioFax fax(WORD id, const char16_t* name = u"Fax", const char16_t* number = u"044") {
    CAdrMemberAioFax e;
    e.SetId(id);
    e.m_strName = name;
    e.m_strNumber = number;
    return e;
}

TEST(AdrEntries, SetIdKeepsEachCategorysRange) {
    CAdrMemberAioFax f;
    CAdrMemberAioEmail m;
    CAdrMemberAioServer s;
    CAdrMemberPcFax p;
    CAdrGroupAioFax fg;
    CAdrGroupAioEmail mg;
    CAdrGroupPcFax pg;
    struct Case {
        const char* name;
        std::function<void(WORD)> set;
        std::function<WORD()> get;
        WORD max;
    };
    const Case cases[] = {
        {"fax", [&](WORD id) { f.SetId(id); }, [&] { return f.GetId(); }, 200},
        {"e-mail", [&](WORD id) { m.SetId(id); }, [&] { return m.GetId(); }, 100},
        {"server", [&](WORD id) { s.SetId(id); }, [&] { return s.GetId(); }, 32},
        {"PC-fax", [&](WORD id) { p.SetId(id); }, [&] { return p.GetId(); }, 500},
        {"fax group", [&](WORD id) { fg.SetId(id); }, [&] { return fg.GetId(); }, 6},
        {"e-mail group", [&](WORD id) { mg.SetId(id); }, [&] { return mg.GetId(); }, 10},
        {"PC-fax group", [&](WORD id) { pg.SetId(id); }, [&] { return pg.GetId(); }, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thrown([&] { c.set(1); }), 0);
        EXPECT_EQ(thrown([&] { c.set(c.max); }), 0);
        EXPECT_EQ(c.get(), c.max);
        EXPECT_EQ(thrown([&] { c.set(0); }), 2);
        EXPECT_EQ(thrown([&] { c.set(WORD(c.max + 1)); }), 2);
        EXPECT_EQ(thrown([&] { c.set(0xFFFF); }), 2);
        EXPECT_EQ(c.get(), c.max);  // a refused id leaves the one before
    }
}

TEST(AdrEntries, TextsForTheViews) {
    CAdrMemberAioFax f;
    f.SetId(5);
    EXPECT_EQ(str(f.GetIdText()), u"005");
    CAdrMemberPcFax p;
    p.SetId(500);
    EXPECT_EQ(str(p.GetIdText()), u"500");
    CAdrMemberAioServer s;
    EXPECT_EQ(s.GetServerType(), 1);
    EXPECT_EQ(s.GetPort(), 0);
    EXPECT_EQ(str(s.GetServerTypeText()), u"Computer (SMB)");
    s.m_nServerType = 0;
    s.m_nPort = 5021;
    EXPECT_EQ(str(s.GetServerTypeText()), u"Server (FTP)");
    EXPECT_EQ(str(s.GetPortText()), u"5021");
    CAdrGroupAioFax g;
    g.SetId(2);
    for (WORD id : {3, 4, 9}) g.AddMember(id);
    EXPECT_EQ(str(g.GetMemberCountText()), u"(3)");
    EXPECT_EQ(str(g.GetIdText()), u"002");
}

TEST(AdrGroups, MemberLimitsAndFreeCounts) {
    CAdrGroupAioFax f;
    CAdrGroupAioEmail m;
    CAdrGroupPcFax p;
    struct Case {
        const char* name;
        CAdrGroup& group;
        WORD limit;
    };
    for (const Case& c : {Case{"fax", f, 200}, Case{"e-mail", m, 10}, Case{"PC-fax", p, 30}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.group.GetFreeCount(), c.limit);
        for (WORD id = 1; id <= c.limit; ++id) c.group.AddMember(id);
        EXPECT_EQ(c.group.GetFreeCount(), 0);
        c.group.AddMember(WORD(c.limit + 1));
        EXPECT_EQ(c.group.GetMemberCount(), c.limit);
        EXPECT_FALSE(c.group.IsMember(WORD(c.limit + 1)));
        EXPECT_TRUE(c.group.RemoveMember(1));
        EXPECT_FALSE(c.group.RemoveMember(1));
        EXPECT_EQ(c.group.GetFreeCount(), 1);
    }
}

TEST(AdrEntries, EqualityIgnoresTheFlagAndTheUpdateTime) {
    CAdrMemberPcFax a, b;
    a.SetId(7);
    a.m_strName = u"Office";
    a.m_strNumber = u"12";
    a.m_nCommMode = 3;
    b.CopyFrom(&a);
    b.m_bModified = TRUE;
    b.m_tUpdated = 1700000000;
    EXPECT_TRUE(a.IsEqual(&b));
    b.m_nCommMode = 4;
    EXPECT_FALSE(a.IsEqual(&b));
    b.m_nCommMode = 3;
    b.m_strName = u"office";  // case counts
    EXPECT_FALSE(a.IsEqual(&b));
    EXPECT_FALSE(a.IsEqual(nullptr));
}

TEST(AdrEntries, AServerCopyRefusesAnUnknownTypeAfterIdAndName) {
    CAdrMemberAioServer source, target;
    source.SetId(9);
    source.m_strName = u"Share";
    source.m_nServerType = 2;
    source.m_strServer = u"host";
    source.m_nPort = 139;
    target.m_strServer = u"before";
    EXPECT_EQ(thrown([&] { target.CopyFrom(&source); }), 2);
    EXPECT_EQ(target.GetId(), 9);
    EXPECT_EQ(str(target.GetName()), u"Share");
    EXPECT_EQ(target.GetServerType(), 1);
    EXPECT_EQ(str(target.GetServer()), u"before");
    EXPECT_EQ(target.GetPort(), 0);
    EXPECT_EQ(thrown([&] { target.CopyFrom(nullptr); }), 2);
}

TEST(AdrEntries, AFaxEntryCopiesFromAPcFaxEntryWithinItsRange) {
    CAdrMemberPcFax p;
    p.SetId(150);
    p.m_strName = u"Desk";
    p.m_strNumber = u"0301";
    CAdrMemberAioFax f;
    f.CopyFrom(&p);
    EXPECT_EQ(f.GetId(), 150);
    EXPECT_EQ(str(f.GetNumber()), u"0301");
    EXPECT_TRUE(f.IsEqual(&p));
    p.SetId(201);
    EXPECT_EQ(thrown([&] { f.CopyFrom(&p); }), 2);
    CAdrMemberAioServer s;
    s.SetId(1);
    EXPECT_EQ(thrown([&] { f.CopyFrom(&s); }), 2);
    // A copy that cannot be made leaves a new object.
    CAdrMemberAioFax made(f);
    EXPECT_EQ(made.GetId(), 150);
}

TEST(AdrGroups, AFaxGroupCopyTakesMembersOfItsRangeOnly) {
    CAdrGroupAioFax source, target;
    source.SetId(3);
    source.m_strName = u"Sales";
    for (WORD id : {1, 200, 201}) source.m_mapMembers.SetAt(id, 1);
    target.CopyFrom(&source);
    EXPECT_TRUE(target.IsMember(1));
    EXPECT_TRUE(target.IsMember(200));
    EXPECT_FALSE(target.IsMember(201));
    EXPECT_EQ(target.GetMemberCount(), 2);
    EXPECT_TRUE(target.IsEqual(&source));  // compared over 1..200 only
    EXPECT_EQ(thrown([&] { target.IsEqual(nullptr); }), 2);
    CArray<WORD, WORD> diff;
    source.m_mapMembers.RemoveKey(1);
    source.m_mapMembers.SetAt(7, 1);
    target.DiffMembers(&source, diff);
    ASSERT_EQ(diff.GetSize(), 3);  // 1 in target only; 7 and 201 in source only
    EXPECT_EQ(diff[0], 1);
}

TEST(AdrSelection, CopyMixesOnlyDeviceFaxAndPcFax) {
    struct Case {
        const char* name;
        std::vector<DWORD> keys;
        BOOL result;
    };
    const Case cases[] = {
        {"nothing", {}, FALSE},
        {"one e-mail", {0x00020001}, TRUE},
        {"fax and PC-fax group", {0x00010003, 0x08000002}, TRUE},
        {"PC-fax then fax group", {0x00080001, 0x01000001}, TRUE},
        {"fax and e-mail", {0x00010003, 0x00020004}, FALSE},
        {"e-mail group and e-mail", {0x02000001, 0x00020004}, TRUE},
        {"fax, no kind, server", {0x00010001, 0x00000000, 0x00040001}, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AdrCanCopyKeys(c.keys.data(), int(c.keys.size())), c.result);
    }
    EXPECT_EQ(AdrKeyKind(0x01000005), ADR_KIND_FAX);
    EXPECT_EQ(AdrKeyKind(0x08000005), ADR_KIND_PCFAX);
}

TEST(AdrData, FreeIdsByMode) {
    CAdrData d;
    for (WORD id : {1, 2, 5}) {
        auto e = fax(id);
        d.PutAioFaxMember(&e);
    }
    EXPECT_EQ(d.GetFreeId(0, ADR_AIOFAX_MEMBER), 3);
    EXPECT_EQ(d.GetFreeId(1, ADR_AIOFAX_MEMBER), 6);
    EXPECT_EQ(d.CountFreeIds(0, ADR_AIOFAX_MEMBER), 197);
    EXPECT_EQ(d.CountFreeIds(1, ADR_AIOFAX_MEMBER), 195);
    auto last = fax(200);
    d.PutAioFaxMember(&last);
    EXPECT_EQ(d.GetFreeId(1, ADR_AIOFAX_MEMBER), -1);
    EXPECT_EQ(d.GetFreeId(0, ADR_AIOFAX_MEMBER), 3);
    CAdrData empty;
    for (WORD cat : {ADR_AIOFAX_MEMBER, ADR_AIOEMAIL_MEMBER, ADR_AIOSERVER_MEMBER, ADR_PCFAX_MEMBER, ADR_AIOFAX_GROUP,
                     ADR_AIOEMAIL_GROUP, ADR_PCFAX_GROUP}) {
        SCOPED_TRACE(cat);
        EXPECT_EQ(empty.GetFreeId(0, cat), 1);
        EXPECT_EQ(empty.GetFreeId(1, cat), 1);
    }
    EXPECT_EQ(empty.CountFreeIds(1, ADR_AIOEMAIL_MEMBER), 100);
    EXPECT_EQ(empty.GetFreeId(0, ADR_SUBCOMM), -1);
    EXPECT_EQ(empty.CountFreeIds(0, 0x0400), 0);
}

TEST(AdrData, PutsStoreCopiesAndServersCarryTheirShareRecord) {
    CAdrData d;
    auto e = fax(4, u"A");
    CAdrMemberAioFax* stored = d.PutAioFaxMember(&e);
    EXPECT_NE(stored, &e);
    e.m_strName = u"B";
    CAdrMemberAioFax out;
    EXPECT_EQ(d.CopyAioFaxMemberById(4, &out), 0);
    EXPECT_EQ(str(out.GetName()), u"A");
    EXPECT_EQ(d.CopyAioFaxMemberById(5, &out), 4);
    EXPECT_EQ(d.CopyAioFaxMemberById(4, nullptr), 2);
    EXPECT_EQ(thrown([&] { d.PutAioFaxMember(nullptr); }), 2);
    CAdrMemberAioFax bad;  // id 0
    EXPECT_EQ(thrown([&] { d.PutAioFaxMember(&bad); }), 2);
    EXPECT_EQ(d.Count(ADR_AIOFAX_MEMBER), 1);

    CAdrMemberAioServer s;
    s.SetId(5);
    CAdrShareData share;
    share.m_wServerId = 9;
    share.m_strShareName = u"scans";
    d.PutAioServerMember(&s, &share);
    ASSERT_NE(d.m_mapShare.Find(5), nullptr);
    EXPECT_EQ(d.m_mapShare.Find(5)->m_wServerId, 5);
    CAdrShareData ownerless;
    d.PutAioServerMember(&s, &ownerless);
    EXPECT_EQ(d.m_mapShare.Find(5), nullptr);
    d.PutAioServerMember(&s, &share);
    d.RemoveItem(ADR_SUBCOMM, 1);
    EXPECT_TRUE(d.Has(ADR_AIOSERVER_MEMBER, 5));
    d.RemoveItem(ADR_AIOSERVER_MEMBER, 5);
    EXPECT_FALSE(d.Has(ADR_AIOSERVER_MEMBER, 5));
    EXPECT_EQ(d.m_mapShare.Find(5), nullptr);
}

TEST(AdrData, CopyCategoriesTouchesOnlyTheMasksBooks) {
    CAdrData source, target;
    auto f = fax(1, u"Src");
    source.PutAioFaxMember(&f);
    CAdrMemberPcFax p;
    p.SetId(3);
    p.m_strName = u"PC";
    source.PutPcFaxMember(&p);
    CAdrSubComm sc;
    sc.m_strSubject = u"Source";
    source.SetSubComm(&sc);
    auto mine = fax(2, u"Mine");
    target.PutAioFaxMember(&mine);
    sc.m_strSubject = u"Target";
    target.SetSubComm(&sc);
    CAdrData::CopyCategories(&target, &source, ADR_MASK_PCFAX);
    EXPECT_TRUE(target.Has(ADR_PCFAX_MEMBER, 3));
    EXPECT_FALSE(target.Has(ADR_AIOFAX_MEMBER, 1));
    EXPECT_TRUE(target.Has(ADR_AIOFAX_MEMBER, 2));
    EXPECT_EQ(str(target.m_subComm.GetSubject()), u"Target");
    CAdrData::CopyCategories(&target, &source, ADR_MASK_ALL);
    EXPECT_TRUE(target.Has(ADR_AIOFAX_MEMBER, 1));
    EXPECT_TRUE(target.Has(ADR_AIOFAX_MEMBER, 2));  // kept: the source lacks it
    EXPECT_EQ(str(target.m_subComm.GetSubject()), u"Source");
    EXPECT_EQ(thrown([&] { CAdrData::CopyCategories(&target, nullptr, ADR_MASK_ALL); }), 2);
}

TEST(AdrData, MarkAndClearModified) {
    CAdrData before, now;
    auto same = fax(1), changed = fax(2);
    before.PutAioFaxMember(&same);
    before.PutAioFaxMember(&changed);
    now.PutAioFaxMember(&same);
    changed.m_strNumber = u"099";
    now.PutAioFaxMember(&changed);
    auto added = fax(3);
    now.PutAioFaxMember(&added);
    now.MarkModified(&before);
    EXPECT_FALSE(now.m_mapAioFax.Find(1)->m_bModified);
    EXPECT_TRUE(now.m_mapAioFax.Find(2)->m_bModified);
    EXPECT_TRUE(now.m_mapAioFax.Find(3)->m_bModified);
    now.ClearModified(ADR_BOOK_PCFAX);
    EXPECT_TRUE(now.m_mapAioFax.Find(2)->m_bModified);
    now.ClearModified(ADR_BOOK_DEVICE);
    EXPECT_FALSE(now.m_mapAioFax.Find(2)->m_bModified);
}

TEST(AdrData, BookComparisonsLeaveOutShareRecords) {
    CAdrData a, b;
    CAdrMemberAioServer s;
    s.SetId(1);
    CAdrShareData share;
    share.m_wServerId = 1;
    a.PutAioServerMember(&s, &share);
    b.PutAioServerMember(&s, nullptr);
    EXPECT_TRUE(a.IsAioServerBookEqual(&b));
    CAdrGroupAioEmail g;
    g.SetId(1);
    a.PutAioEmailGroup(&g);
    EXPECT_FALSE(a.IsAioEmailBookEqual(&b));
    EXPECT_TRUE(a.IsAioFaxBookEqual(&b));
    EXPECT_TRUE(a.IsPcFaxBookEqual(&b));
    EXPECT_TRUE(a.IsSubCommEqual(&b));
}

TEST(AdrData, PasteTargetsOfAPcFaxEntry) {
    CAdrData clip;
    CAdrMemberPcFax p;
    p.SetId(12);
    clip.PutPcFaxMember(&p);
    struct Case {
        int kind;
        BOOL loaded, result;
    };
    const Case cases[] = {{1, TRUE, TRUE},  {3, TRUE, TRUE},  {3, FALSE, FALSE}, {6, FALSE, TRUE},
                          {2, TRUE, FALSE}, {4, TRUE, FALSE}, {5, TRUE, FALSE},  {8, TRUE, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(AdrCanPasteKind(&clip, c.loaded, c.kind), c.result);
    }
    CAdrData empty;
    EXPECT_FALSE(AdrCanPasteKind(&empty, TRUE, 1));
}

TEST(AdrShareTables, TheExtraAreaCounts) {
    CTblMap a, b;
    EXPECT_EQ(a.GetCount(), 32);
    EXPECT_TRUE(a.IsEqual(&b));
    for (CTblMap* t : {&a, &b}) {
        t->SetAt(33, 4);
        t->m_wExtraCount = 1;
    }
    EXPECT_TRUE(a.IsEqual(&b));
    b.SetAt(33, 5);
    EXPECT_FALSE(a.IsEqual(&b));
    CTblMap c;
    c.CopyFrom(&b);
    EXPECT_TRUE(c.IsEqual(&b));
    EXPECT_EQ(c.Value(33), 5);
}

TEST(AdrShareRecords, EqualityModesAndMatching) {
    CAdrShareData a, b;
    a.m_strShareName = u"scans";
    a.m_nRecordNo = 1;
    a.m_wServerId = 2;
    b.CopyFrom(&a);
    b.m_nRecordNo = 3;
    EXPECT_FALSE(a.IsEqual(&b, 0));
    EXPECT_TRUE(a.IsEqual(&b, 2));
    CAdrMemberAioServer s;
    s.SetId(2);
    s.m_strShareName = u"scans";
    EXPECT_TRUE(a.Matches(&s));
    s.m_strPassword = u"x";
    EXPECT_FALSE(a.Matches(&s));
}

}  // namespace
