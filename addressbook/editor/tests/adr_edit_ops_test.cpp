// The document's content changes over the edit history (stores after the editors, delete,
// copy, paste, drops on groups) and the entry list's row order and matching.
#include "adr_edit_ops.h"
#include "adr_list_drop.h"
#include "adr_list_order.h"

#include "contactbook_edit_resource.h"
#include "plat_ui.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string str(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }

CAdrMemberAioFax fax(WORD id, const char16_t* name, const char16_t* number = u"044") {
    CAdrMemberAioFax e;
    e.SetId(id);
    e.m_strName = name;
    e.m_strNumber = number;
    return e;
}
CAdrMemberAioEmail email(WORD id, const char16_t* name) {
    CAdrMemberAioEmail e;
    e.SetId(id);
    e.m_strName = name;
    e.m_strAddress = u"a@b.c";
    return e;
}
CAdrMemberPcFax pcfax(WORD id, const char16_t* name) {
    CAdrMemberPcFax e;
    e.SetId(id);
    e.m_strName = name;
    e.m_strNumber = u"123";
    return e;
}
template <class G> G group(WORD id, const char16_t* name, std::initializer_list<WORD> members) {
    G g;
    g.SetId(id);
    g.m_strName = name;
    for (WORD m : members) g.AddMember(m);
    return g;
}

// A history with one committed state made by the function.
template <class F> void seed(CAdrHistory& h, F&& put) {
    ASSERT_TRUE(h.BeginEdit());
    put(h);
    ASSERT_TRUE(h.EndEdit(nullptr));
}

// The group ids an editor hands back.
struct ids {
    CArray<WORD, WORD> a;
    ids(std::initializer_list<WORD> list) {
        for (WORD w : list) (void)a.Add(w);
    }
    operator const CArray<WORD, WORD>&() const { return a; }
};

TEST(AdrEditOps, AnEntryMovedBetweenGroupsAloneIsStoredAndAFullGroupLeavesItOut) {
    CAdrHistory h;
    seed(h, [](CAdrHistory& x) {
        auto e = fax(5, u"Smith");
        (void)x.PutAioFaxMember(&e);
        auto g1 = group<CAdrGroupAioFax>(1, u"One", {5});
        auto g2 = group<CAdrGroupAioFax>(2, u"Two", {});
        (void)x.PutAioFaxGroup(&g1);
        (void)x.PutAioFaxGroup(&g2);
        auto m = email(11, u"Mail");
        (void)x.PutAioEmailMember(&m);
        auto full = group<CAdrGroupAioEmail>(1, u"Full", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        auto open = group<CAdrGroupAioEmail>(2, u"Open", {});
        (void)x.PutAioEmailGroup(&full);
        (void)x.PutAioEmailGroup(&open);
    });
    // Nothing changed: no step.
    const auto e = fax(5, u"Smith");
    EXPECT_FALSE(AdrStoreAioFaxEntry(h, e, e, ids({1})).stored);
    EXPECT_EQ(h.GetCount(), 1);
    const AdrEditResult r = AdrStoreAioFaxEntry(h, e, e, ids({2}));
    EXPECT_TRUE(r.stored);
    EXPECT_TRUE(r.device);
    EXPECT_FALSE(r.pcfax);
    const CAdrData* now = h.GetCurrent();
    EXPECT_FALSE(now->m_mapAioFaxGroup.Find(1)->IsMember(5));
    EXPECT_TRUE(now->m_mapAioFaxGroup.Find(2)->IsMember(5));
    // A full group cannot take the entry; the other chosen group does.
    const auto m = email(11, u"Mail");
    EXPECT_TRUE(AdrStoreAioEmailEntry(h, m, m, ids({1, 2})).stored);
    EXPECT_FALSE(h.GetCurrent()->m_mapAioEmailGroup.Find(1)->IsMember(11));
    EXPECT_EQ(h.GetCurrent()->m_mapAioEmailGroup.Find(1)->GetMemberCount(), 10);
    EXPECT_TRUE(h.GetCurrent()->m_mapAioEmailGroup.Find(2)->IsMember(11));
}

TEST(AdrEditOps, AnIdChangeMovesTheEntryInOneStepAndUndoBringsBothBack) {
    CAdrHistory h;
    seed(h, [](CAdrHistory& x) {
        auto a = fax(5, u"Smith"), b = fax(9, u"Other");
        (void)x.PutAioFaxMember(&a);
        (void)x.PutAioFaxMember(&b);
        auto g = group<CAdrGroupAioFax>(1, u"One", {5});
        (void)x.PutAioFaxGroup(&g);
    });
    const int steps = h.GetCount();
    const auto before = fax(5, u"Smith");
    auto after = fax(9, u"Smith");  // overwriting entry 9, the question answered OK
    EXPECT_TRUE(AdrStoreAioFaxEntry(h, before, after, ids({1})).stored);
    EXPECT_EQ(h.GetCount(), steps + 1);
    const CAdrData* now = h.GetCurrent();
    EXPECT_EQ(now->m_mapAioFax.Find(5), nullptr);
    ASSERT_NE(now->m_mapAioFax.Find(9), nullptr);
    EXPECT_EQ(str(now->m_mapAioFax.Find(9)->GetName()), u"Smith");
    EXPECT_TRUE(now->m_mapAioFaxGroup.Find(1)->IsMember(9));
    EXPECT_FALSE(now->m_mapAioFaxGroup.Find(1)->IsMember(5));
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(str(h.GetCurrent()->m_mapAioFax.Find(9)->GetName()), u"Other");
    EXPECT_EQ(str(h.GetCurrent()->m_mapAioFax.Find(5)->GetName()), u"Smith");
}

TEST(AdrEditOps, APcFaxEntryStampsOnlyTheGroupsItJoinedOrLeft) {
    CAdrHistory h;
    seed(h, [](CAdrHistory& x) {
        auto p = pcfax(1, u"Ann");
        (void)x.PutPcFaxMember(&p);
        auto a = group<CAdrGroupPcFax>(1, u"A", {1}), b = group<CAdrGroupPcFax>(2, u"B", {}), c = group<CAdrGroupPcFax>(3, u"C", {});
        (void)x.PutPcFaxGroup(&a);
        (void)x.PutPcFaxGroup(&b);
        (void)x.PutPcFaxGroup(&c);
    });
    const auto p = pcfax(1, u"Ann");
    const AdrEditResult r = AdrStorePcFaxEntry(h, p, p, ids({2}), 777);
    EXPECT_TRUE(r.stored && r.pcfax && !r.device);
    const CAdrData* now = h.GetCurrent();
    EXPECT_EQ(now->m_mapPcFaxGroup.Find(1)->m_tUpdated, 777);
    EXPECT_EQ(now->m_mapPcFaxGroup.Find(2)->m_tUpdated, 777);
    EXPECT_EQ(now->m_mapPcFaxGroup.Find(3)->m_tUpdated, 0);
    EXPECT_TRUE(now->m_mapPcFaxGroup.Find(2)->IsMember(1));
}

TEST(AdrEditOps, NewIdsFollowTheIdMode) {
    CAdrData d;
    auto a = fax(1, u"A"), b = fax(150, u"B");
    (void)d.PutAioFaxMember(&a);
    (void)d.PutAioFaxMember(&b);
    EXPECT_EQ(AdrNewObjectId(d, ADR_AIOFAX_MEMBER, 1), 2);
    EXPECT_EQ(AdrNewObjectId(d, ADR_AIOFAX_MEMBER, 2), 151);
    auto c = fax(200, u"C");
    (void)d.PutAioFaxMember(&c);
    EXPECT_EQ(AdrNewObjectId(d, ADR_AIOFAX_MEMBER, 2), -1);
    auto p = pcfax(3, u"P");
    (void)d.PutPcFaxMember(&p);
    EXPECT_EQ(AdrNewObjectId(d, ADR_PCFAX_MEMBER, 2), 1);
}

TEST(AdrEditOps, GroupEditsRestoreTheEntriesThatJoinedOrLeft) {
    CAdrHistory h;
    seed(h, [](CAdrHistory& x) {
        for (WORD id : {3, 4}) {
            auto e = email(id, u"E");
            (void)x.PutAioEmailMember(&e);
        }
        auto g = group<CAdrGroupAioEmail>(2, u"Sales", {3});
        (void)x.PutAioEmailGroup(&g);
    });
    h.GetCurrent()->ClearModified(ADR_BOOK_ALL);
    const auto before = group<CAdrGroupAioEmail>(2, u"Sales", {3});
    const auto after = group<CAdrGroupAioEmail>(5, u"Sales", {4});
    EXPECT_TRUE(AdrStoreAioEmailGroup(h, before, after).stored);
    const CAdrData* now = h.GetCurrent();
    EXPECT_EQ(now->m_mapAioEmailGroup.Find(2), nullptr);
    ASSERT_NE(now->m_mapAioEmailGroup.Find(5), nullptr);
    EXPECT_TRUE(now->m_mapAioEmail.Find(3)->m_bModified);
    EXPECT_TRUE(now->m_mapAioEmail.Find(4)->m_bModified);
    EXPECT_FALSE(AdrStoreAioEmailGroup(h, after, after).stored);
}

TEST(AdrEditOps, DeletingRowsIsOneStepAndFlagsOnlyTheBooksThatLostObjects) {
    CAdrHistory h;
    seed(h, [](CAdrHistory& x) {
        auto e = fax(1, u"F");
        auto g = group<CAdrGroupAioFax>(1, u"G", {1});
        auto p = pcfax(1, u"P");
        (void)x.PutAioFaxMember(&e);
        (void)x.PutAioFaxGroup(&g);
        (void)x.PutPcFaxMember(&p);
    });
    const int steps = h.GetCount();
    const DWORD pcOnly[] = {AdrRowKey(ADR_PCFAX_MEMBER, 1)};
    const AdrEditResult r = AdrDeleteRows(h, pcOnly, 1);
    EXPECT_TRUE(r.stored && r.pcfax && !r.device);
    const DWORD both[] = {AdrRowKey(ADR_AIOFAX_GROUP, 1), AdrRowKey(ADR_AIOFAX_MEMBER, 1)};
    EXPECT_TRUE(AdrDeleteRows(h, both, 2).device);
    EXPECT_EQ(h.GetCount(), steps + 2);
    EXPECT_EQ(h.GetCurrent()->Count(ADR_AIOFAX_MEMBER) + h.GetCurrent()->Count(ADR_AIOFAX_GROUP), 0);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(h.GetCurrent()->Count(ADR_AIOFAX_MEMBER), 1);
    EXPECT_EQ(h.GetCurrent()->Count(ADR_AIOFAX_GROUP), 1);
    // Rows whose objects are gone store nothing.
    const DWORD gone[] = {AdrRowKey(ADR_PCFAX_MEMBER, 7)};
    EXPECT_FALSE(AdrDeleteRows(h, gone, 1).stored);
}

TEST(AdrEditOps, PastingAcrossBooksNamesCopiesAndRespectsTheFreeIds) {
    CAdrHistory h;
    seed(h, [](CAdrHistory& x) {
        auto p = pcfax(1, u"Smith");
        (void)x.PutPcFaxMember(&p);
        auto longName = pcfax(2, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");  // 31 characters
        (void)x.PutPcFaxMember(&longName);
    });
    AdrClipboard clip;
    const DWORD smith[] = {AdrRowKey(ADR_PCFAX_MEMBER, 1)};
    ASSERT_TRUE(AdrCopyRows(h, smith, 1, clip));
    AdrEditResult r = AdrPaste(h, clip, ADR_VIEW_PCFAX, 1, 1000);
    EXPECT_TRUE(r.stored && r.pcfax && !r.device);
    r = AdrPaste(h, clip, ADR_VIEW_PCFAX, 1, 1000);
    EXPECT_TRUE(r.stored);
    EXPECT_EQ(str(h.GetCurrent()->m_mapPcFax.Find(3)->GetName()), u"Copy - Smith");
    EXPECT_EQ(str(h.GetCurrent()->m_mapPcFax.Find(4)->GetName()), u"Copy (1) - Smith");
    EXPECT_EQ(h.GetCurrent()->m_mapPcFax.Find(4)->m_tUpdated, 1000);
    const DWORD longKey[] = {AdrRowKey(ADR_PCFAX_MEMBER, 2)};
    ASSERT_TRUE(AdrCopyRows(h, longKey, 1, clip));
    (void)AdrPaste(h, clip, ADR_VIEW_PCFAX, 1, 1000);
    EXPECT_EQ(str(h.GetCurrent()->m_mapPcFax.Find(5)->GetName()), u"Copy - ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(h.GetCurrent()->m_mapPcFax.Find(5)->GetName().GetLength(), 32);
    // PC-fax entries on the fax node become fax entries of the printer book.
    ASSERT_TRUE(AdrCopyRows(h, smith, 1, clip));
    r = AdrPaste(h, clip, ADR_VIEW_FAX, 1, 1000);
    EXPECT_TRUE(r.stored && r.device && !r.pcfax);
    ASSERT_NE(h.GetCurrent()->m_mapAioFax.Find(1), nullptr);
    EXPECT_EQ(str(h.GetCurrent()->m_mapAioFax.Find(1)->GetName()), u"Smith");
    // Nothing of the kind the node takes: nothing.
    EXPECT_FALSE(AdrPaste(h, clip, ADR_VIEW_EMAIL, 1, 0).stored);
}

TEST(AdrEditOps, APasteBeyondTheFreeIdsStoresNone) {
    CAdrHistory h;
    seed(h, [](CAdrHistory& x) {
        for (WORD id = 1; id <= 196; ++id) {
            auto e = fax(id, u"F");
            (void)x.PutAioFaxMember(&e);
        }
    });
    AdrClipboard clip;
    const DWORD five[] = {AdrRowKey(ADR_AIOFAX_MEMBER, 1), AdrRowKey(ADR_AIOFAX_MEMBER, 2), AdrRowKey(ADR_AIOFAX_MEMBER, 3),
                          AdrRowKey(ADR_AIOFAX_MEMBER, 4), AdrRowKey(ADR_AIOFAX_MEMBER, 5)};
    ASSERT_TRUE(AdrCopyRows(h, five, 5, clip));
    const int steps = h.GetCount();
    const AdrEditResult r = AdrPaste(h, clip, ADR_VIEW_FAX, 1, 0);
    EXPECT_EQ(r.message, UINT(IDS_DATA_LIMIT));
    EXPECT_FALSE(r.stored);
    EXPECT_EQ(h.GetCount(), steps);
    EXPECT_EQ(h.GetCurrent()->Count(ADR_AIOFAX_MEMBER), 196);
    EXPECT_TRUE(AdrPaste(h, clip, ADR_VIEW_FAX, 1, 0).message == UINT(IDS_DATA_LIMIT));
    ASSERT_TRUE(AdrCopyRows(h, five, 4, clip));
    EXPECT_TRUE(AdrPaste(h, clip, ADR_VIEW_FAX, 1, 0).stored);
    EXPECT_EQ(h.GetCurrent()->Count(ADR_AIOFAX_MEMBER), 200);
}

TEST(AdrEditOps, APastedGroupKeepsOnlyMembersUnchangedSinceTheCopy) {
    CAdrHistory h;
    seed(h, [](CAdrHistory& x) {
        for (WORD id : {1, 2}) {
            auto p = pcfax(id, id == 1 ? u"Ann" : u"Bob");
            (void)x.PutPcFaxMember(&p);
        }
        auto g = group<CAdrGroupPcFax>(1, u"Team", {1, 2});
        (void)x.PutPcFaxGroup(&g);
    });
    AdrClipboard clip;
    const DWORD team[] = {AdrRowKey(ADR_PCFAX_GROUP, 1)};
    ASSERT_TRUE(AdrCopyRows(h, team, 1, clip));
    seed(h, [](CAdrHistory& x) {
        auto bob = pcfax(2, u"Robert");
        (void)x.PutPcFaxMember(&bob);
    });
    EXPECT_TRUE(AdrPaste(h, clip, ADR_VIEW_PCFAX, 1, 5).stored);
    const CAdrGroupPcFax* copy = h.GetCurrent()->m_mapPcFaxGroup.Find(2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(str(copy->GetName()), u"Copy - Team");
    EXPECT_TRUE(copy->IsMember(1));
    EXPECT_FALSE(copy->IsMember(2));
}

TEST(AdrEditOps, DroppedEntriesJoinAGroupOnlyWhenAllFit) {
    CAdrHistory h;
    seed(h, [](CAdrHistory& x) {
        for (WORD id = 1; id <= 12; ++id) {
            auto e = email(id, u"E");
            (void)x.PutAioEmailMember(&e);
        }
        auto eight = group<CAdrGroupAioEmail>(1, u"Eight", {1, 2, 3, 4, 5, 6, 7, 8});
        auto full = group<CAdrGroupAioEmail>(2, u"Full", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        auto two = group<CAdrGroupAioEmail>(3, u"Two", {1, 2});
        (void)x.PutAioEmailGroup(&eight);
        (void)x.PutAioEmailGroup(&full);
        (void)x.PutAioEmailGroup(&two);
    });
    AdrClipboard three, one;
    const DWORD keys3[] = {AdrRowKey(ADR_AIOEMAIL_MEMBER, 9), AdrRowKey(ADR_AIOEMAIL_MEMBER, 10),
                           AdrRowKey(ADR_AIOEMAIL_MEMBER, 11)};
    const DWORD keys1[] = {AdrRowKey(ADR_AIOEMAIL_MEMBER, 12)};
    ASSERT_TRUE(AdrCopyRows(h, keys3, 3, three));
    ASSERT_TRUE(AdrCopyRows(h, keys1, 1, one));
    const int steps = h.GetCount();
    EXPECT_EQ(AdrAddMembers(h, three, AdrRowKey(ADR_AIOEMAIL_GROUP, 1)).message, UINT(IDS_DATA_LIMIT));
    EXPECT_EQ(AdrAddMembers(h, one, AdrRowKey(ADR_AIOEMAIL_GROUP, 2)).message, UINT(IDS_MEMBER_LIMIT_ONE));
    EXPECT_EQ(h.GetCount(), steps);
    const AdrEditResult r = AdrAddMembers(h, three, AdrRowKey(ADR_AIOEMAIL_GROUP, 3));
    EXPECT_TRUE(r.stored && r.device);
    EXPECT_EQ(h.GetCurrent()->m_mapAioEmailGroup.Find(3)->GetMemberCount(), 5);
}

TEST(AdrEditOps, CopyNamesAreCutWithoutSplittingASurrogatePair) {
    CString name;
    for (int i = 0; i < 24; ++i) name += WCHAR('a');
    name += WCHAR(0xD83D);
    name += WCHAR(0xDE00);
    const CString cut = AdrCopyNameCandidate(name, 0);  // "Copy - " + 24 + the pair = 33
    EXPECT_EQ(cut.GetLength(), 31);
    EXPECT_EQ(str(AdrCutName(WTEXT("short"), 32)), u"short");
}

// --- Row order and matching ---

struct RowBook {
    CAdrData data;
    RowBook() {
        auto f = fax(7, u"Name");
        auto e = email(3, u"name");
        auto p = pcfax(2, u"Ｎａｍｅ");  // full-width
        CAdrMemberAioServer s21, s139, s5000;
        s21.SetId(1);
        s21.m_nPort = 21;
        s139.SetId(2);
        s139.m_nPort = 139;
        s5000.SetId(3);
        s5000.m_nPort = 5000;
        (void)data.PutAioFaxMember(&f);
        (void)data.PutAioEmailMember(&e);
        (void)data.PutPcFaxMember(&p);
        (void)data.PutAioServerMember(&s5000, nullptr);
        (void)data.PutAioServerMember(&s21, nullptr);
        (void)data.PutAioServerMember(&s139, nullptr);
        auto g = group<CAdrGroupAioFax>(1, u"G", {});
        (void)data.PutAioFaxGroup(&g);
    }
    int cmp(DWORD a, DWORD b, WORD column, int ascending = 1) const {
        return AdrCompareRows(a, b, AdrRowSortContext{&data, column, ascending});
    }
};

TEST(AdrListOrder, ColumnsCompareAsTheirFamiliesSay) {
    RowBook b;
    const DWORD fax7 = AdrRowKey(ADR_AIOFAX_MEMBER, 7), mail3 = AdrRowKey(ADR_AIOEMAIL_MEMBER, 3),
                srv21 = AdrRowKey(ADR_AIOSERVER_MEMBER, 1), srv139 = AdrRowKey(ADR_AIOSERVER_MEMBER, 2),
                srv5000 = AdrRowKey(ADR_AIOSERVER_MEMBER, 3), pc2 = AdrRowKey(ADR_PCFAX_MEMBER, 2),
                grp1 = AdrRowKey(ADR_AIOFAX_GROUP, 1);
    struct Case {
        DWORD a, b;
        WORD column;
        int sign;
    };
    const Case cases[] = {
        {fax7, mail3, 0, -1}, {mail3, srv21, 0, -1}, {srv21, pc2, 0, -1},  // fax, e-mail, server, PC-fax
        {grp1, fax7, 1, 1},                                                // entries before groups
        {pc2, mail3, 2, -1},                                               // PC-fax rows sort as id 0
        {srv21, srv139, 13, -1}, {srv139, srv5000, 13, -1}, {fax7, srv21, 13, -1},
        {fax7, pc2, 3, 0},    // width alone: equal
        {fax7, mail3, 3, 1},  // case counts
        {fax7, mail3, 16, 0}, // no such column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column));
        const int r = b.cmp(c.a, c.b, c.column);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        const int d = b.cmp(c.a, c.b, c.column, 0);
        EXPECT_EQ((d > 0) - (d < 0), -c.sign);
    }
}

std::vector<CString> texts(std::initializer_list<const char16_t*> list) {
    std::vector<CString> v;
    for (const char16_t* t : list) v.emplace_back(t);
    return v;
}

TEST(AdrListOrder, WordsMatchByTheKindOfSearch) {
    const auto row = texts({u"xab", u"cdx"});
    const auto words = AdrSplitWords(WTEXT("  ab   cd "));
    ASSERT_EQ(words.size(), 2u);
    EXPECT_TRUE(AdrMatchRowTexts(row, words, ADR_SEARCH_ALL, FALSE));
    EXPECT_FALSE(AdrMatchRowTexts(row, words, ADR_SEARCH_NONE, FALSE));
    EXPECT_TRUE(AdrMatchRowTexts(row, words, ADR_SEARCH_ANY, FALSE));
    EXPECT_TRUE(AdrMatchRowTexts(texts({u"Johnson"}), AdrSplitWords(WTEXT("son")), ADR_SEARCH_END, FALSE));
    EXPECT_FALSE(AdrMatchRowTexts(texts({u"Johnson"}), AdrSplitWords(WTEXT("son")), ADR_SEARCH_START, FALSE));
    EXPECT_TRUE(AdrMatchRowTexts(texts({u"Johnson"}), AdrSplitWords(WTEXT("JOH")), ADR_SEARCH_START, FALSE));
    EXPECT_FALSE(AdrMatchRowTexts(texts({u"Johnson"}), AdrSplitWords(WTEXT("JOH")), ADR_SEARCH_START, TRUE));
    // Blanks only: no words; modes 1 and 2 take the row.
    const auto none = AdrSplitWords(WTEXT("   "));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(AdrMatchRowTexts(row, none, ADR_SEARCH_ANY, FALSE));
    EXPECT_TRUE(AdrMatchRowTexts(row, none, ADR_SEARCH_ALL, FALSE));
}

TEST(AdrListOrder, TheSearchWalksFromBesideTheSelection) {
    std::vector<int> tested;
    auto every = [&](int row) {
        tested.push_back(row);
        return texts({u"hit"});
    };
    SearchRequest r;
    r.text = WTEXT("hit");
    r.down = FALSE;
    EXPECT_EQ(AdrSearchRows(10, 5, r, every), 4);
    r.down = TRUE;
    EXPECT_EQ(AdrSearchRows(10, 5, r, every), 6);
    r.down = FALSE;
    r.fromStart = TRUE;
    EXPECT_EQ(AdrSearchRows(10, 5, r, every), 9);
    auto never = [](int) { return texts({u"miss"}); };
    EXPECT_EQ(AdrSearchRows(10, 5, r, never), -1);
    EXPECT_EQ(AdrTypeAheadFind(3, WTEXT("jo"), [](int row) { return CString(row == 2 ? u"JOnes" : u"ann"); }), 2);
}

// --- Drag, drop and the context menu ---

constexpr DWORD kFax1 = AdrRowKey(ADR_AIOFAX_MEMBER, 1), kFax2 = AdrRowKey(ADR_AIOFAX_MEMBER, 2),
                kMail1 = AdrRowKey(ADR_AIOEMAIL_MEMBER, 1), kPc1 = AdrRowKey(ADR_PCFAX_MEMBER, 1),
                kPc2 = AdrRowKey(ADR_PCFAX_MEMBER, 2), kServer1 = AdrRowKey(ADR_AIOSERVER_MEMBER, 1),
                kFaxGroup1 = AdrRowKey(ADR_AIOFAX_GROUP, 1), kMailGroup1 = AdrRowKey(ADR_AIOEMAIL_GROUP, 1),
                kPcGroup1 = AdrRowKey(ADR_PCFAX_GROUP, 1);

TEST(AdrListDrop, DragsAndDropsFollowTheFamilies) {
    const DWORD pcPair[] = {kPc1, kPc2}, faxAndMail[] = {kFax1, kMail1}, faxAndGroup[] = {kFax1, kFaxGroup1},
                faxAndPc[] = {kFax1, kPc1}, server[] = {kServer1};
    EXPECT_TRUE(AdrCanStartDrag(pcPair, 2));
    EXPECT_TRUE(AdrCanStartDrag(faxAndGroup, 2));
    EXPECT_FALSE(AdrCanStartDrag(faxAndMail, 2));
    EXPECT_FALSE(AdrCanStartDrag(faxAndPc, 2));
    EXPECT_TRUE(AdrCanDropOnRow(pcPair, 2, kFaxGroup1));
    EXPECT_TRUE(AdrCanDropOnRow(pcPair, 2, kPcGroup1));
    EXPECT_FALSE(AdrCanDropOnRow(pcPair, 2, kMailGroup1));
    EXPECT_FALSE(AdrCanDropOnRow(pcPair, 2, kFax1));
    EXPECT_FALSE(AdrCanDropOnRow(faxAndGroup, 2, kFaxGroup1));
    struct Case {
        const DWORD* keys;
        int count, node;
        BOOL device, accepted;
    };
    const Case cases[] = {
        {pcPair, 2, ADR_VIEW_PCFAX, FALSE, TRUE}, {pcPair, 2, ADR_VIEW_FAX, TRUE, TRUE},
        {pcPair, 2, ADR_VIEW_FAX, FALSE, FALSE},  {server, 1, ADR_VIEW_SERVER, FALSE, FALSE},
        {server, 1, ADR_VIEW_SERVER, TRUE, TRUE}, {server, 1, ADR_VIEW_PCFAX, TRUE, FALSE},
        {faxAndGroup, 2, ADR_VIEW_PCFAX, TRUE, FALSE}, {faxAndGroup, 2, ADR_VIEW_DEVICE, TRUE, TRUE},
        {pcPair, 2, ADR_VIEW_SELECTED, TRUE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        EXPECT_EQ(AdrCanDropOnNode(c.keys, c.count, c.node, c.device), c.accepted);
    }
    EXPECT_EQ(AdrNodeAfterDrop(pcPair, 2, ADR_VIEW_FAX, ADR_VIEW_PCFAX), ADR_VIEW_FAX);
    const DWORD fax[] = {kFax1};
    EXPECT_EQ(AdrNodeAfterDrop(fax, 1, ADR_VIEW_PCFAX, ADR_VIEW_FAX), ADR_VIEW_PCFAX);
    EXPECT_EQ(AdrNodeAfterDrop(fax, 1, ADR_VIEW_PCFAX, ADR_VIEW_BOOKS), 0);
    // Held over the last visible row (rows 10..19 of 40 shown): one row down; over the top: up.
    EXPECT_EQ(AdrDragScrollStep(19, 10, 10, 40), 1);
    EXPECT_EQ(AdrDragScrollStep(39, 30, 10, 40), 0);
    EXPECT_EQ(AdrDragScrollStep(10, 10, 10, 40), -1);
    EXPECT_EQ(AdrDragScrollStep(0, 0, 10, 40), 0);
    EXPECT_EQ(AdrDragScrollStep(-1, 10, 10, 40), 0);
}

TEST(AdrListDrop, TheMenuListsTheGroupsOfTheSelectedEntries) {
    CAdrData d;
    auto f1 = fax(1, u"F"), f2 = fax(2, u"G");
    (void)d.PutAioFaxMember(&f1);
    (void)d.PutAioFaxMember(&f2);
    auto m = email(1, u"M");
    (void)d.PutAioEmailMember(&m);
    auto g2 = group<CAdrGroupAioFax>(2, u"Two", {}), g4 = group<CAdrGroupAioFax>(4, u"Four", {});
    (void)d.PutAioFaxGroup(&g2);
    (void)d.PutAioFaxGroup(&g4);
    AdrSelectionMenu menu;
    const DWORD one[] = {kFax1};
    AdrBuildSelectionMenu(d, one, 1, menu);
    EXPECT_TRUE(menu.show && menu.editEnabled && menu.copyEnabled);
    EXPECT_EQ(menu.category, 0x10000u);
    ASSERT_EQ(menu.groupNames.GetSize(), 2);
    EXPECT_EQ(str(menu.groupNames[1]), u"Four");
    EXPECT_EQ(menu.groupIds[1], 4);
    const DWORD group[] = {kFaxGroup1};
    AdrBuildSelectionMenu(d, group, 1, menu);
    EXPECT_TRUE(menu.editEnabled);
    EXPECT_EQ(menu.groupNames.GetSize(), 0);
    const DWORD mixed[] = {kFax1, kMail1};
    AdrBuildSelectionMenu(d, mixed, 2, menu);
    EXPECT_FALSE(menu.editEnabled);
    EXPECT_FALSE(menu.copyEnabled);
    EXPECT_EQ(menu.groupNames.GetSize(), 0);
    const DWORD entryAndGroup[] = {kFaxGroup1, kFax2};
    AdrBuildSelectionMenu(d, entryAndGroup, 2, menu);
    EXPECT_FALSE(menu.copyEnabled);
    EXPECT_EQ(menu.groupNames.GetSize(), 0);
    const DWORD two[] = {kFax1, kFax2};
    AdrBuildSelectionMenu(d, two, 2, menu);
    EXPECT_TRUE(menu.copyEnabled);
    EXPECT_EQ(menu.entryIds.GetSize(), 2);
    EXPECT_EQ(menu.groupNames.GetSize(), 2);
    const DWORD gone[] = {AdrRowKey(ADR_AIOFAX_MEMBER, 9)};
    AdrBuildSelectionMenu(d, gone, 1, menu);
    EXPECT_FALSE(menu.show);
}

}  // namespace
