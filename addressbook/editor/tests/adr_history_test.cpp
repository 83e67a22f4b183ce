// The edit history: transactions, the ten snapshots, undo and redo, the save rules of both
// books, deletions that keep groups consistent, ids and the shared-folder records.
#include "adr_history.h"

#include "plat_ui.h"

#include <winuser.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string str(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }

CAdrMemberAioFax fax(WORD id, const char16_t* name) {
    CAdrMemberAioFax e;
    e.SetId(id);
    e.m_strName = name;
    e.m_strNumber = u"044";
    return e;
}

CAdrMemberPcFax pcfax(WORD id, const char16_t* name) {
    CAdrMemberPcFax e;
    e.SetId(id);
    e.m_strName = name;
    return e;
}

// One committed transaction putting one fax entry.
void commitFax(CAdrHistory& h, WORD id, const char16_t* name) {
    ASSERT_TRUE(h.BeginEdit());
    auto e = fax(id, name);
    ASSERT_TRUE(h.PutAioFaxMember(&e));
    ASSERT_TRUE(h.EndEdit(nullptr));
}

std::u16string faxName(const CAdrHistory& h, WORD id) {
    CAdrMemberAioFax out;
    if (h.GetCurrent()->CopyAioFaxMemberById(id, &out) != 0) return u"-";
    return str(out.GetName());
}

TEST(AdrHistory, AnEmptyTransactionAddsNothing) {
    CAdrHistory h;
    EXPECT_FALSE(h.EndEdit(nullptr));
    ASSERT_TRUE(h.BeginEdit());
    EXPECT_FALSE(h.BeginEdit());  // no nesting
    EXPECT_FALSE(h.EndEdit(nullptr));
    EXPECT_EQ(h.GetCount(), 0);
    EXPECT_EQ(h.GetCurrentIndex(), -1);
    EXPECT_EQ(h.GetCurrent(), nullptr);
    CAdrData holder;
    EXPECT_FALSE(h.CopyCurrentInto(&holder));
    // A refused put is no change either, and puts need a transaction.
    auto e = fax(1, u"A");
    EXPECT_FALSE(h.PutAioFaxMember(&e));
    ASSERT_TRUE(h.BeginEdit());
    CAdrMemberAioFax bad;
    EXPECT_FALSE(h.PutAioFaxMember(&bad));
    EXPECT_FALSE(h.PutAioFaxMember(nullptr));
    EXPECT_FALSE(h.EndEdit(nullptr));
}

TEST(AdrHistory, ElevenCommitsKeepTenSnapshots) {
    CAdrHistory h;
    for (WORD i = 1; i <= 11; ++i) commitFax(h, i, u"E");
    EXPECT_EQ(h.GetCount(), 10);
    EXPECT_EQ(h.GetCurrentIndex(), 9);
    while (h.Undo()) {
    }
    EXPECT_EQ(h.GetCurrentIndex(), 0);
    // The oldest kept state is the second commit's: the first one's is gone.
    EXPECT_EQ(h.GetCurrent()->Count(ADR_AIOFAX_MEMBER), 2);
    EXPECT_TRUE(h.GetCurrent()->m_mapAioFax.Find(1)->m_bModified);
}

TEST(AdrHistory, ACommitAfterUndoDropsTheRedoStates) {
    CAdrHistory h;
    commitFax(h, 1, u"One");
    commitFax(h, 1, u"Two");
    commitFax(h, 1, u"Three");
    ASSERT_TRUE(h.Undo());
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(faxName(h, 1), u"One");
    EXPECT_TRUE(h.CanRedo());
    CAdrData before;
    ASSERT_TRUE(h.BeginEdit());
    auto e = fax(1, u"Four");
    ASSERT_TRUE(h.PutAioFaxMember(&e));
    ASSERT_TRUE(h.EndEdit(&before));
    CAdrMemberAioFax old;
    ASSERT_EQ(before.CopyAioFaxMemberById(1, &old), 0);
    EXPECT_EQ(str(old.GetName()), u"One");
    EXPECT_EQ(h.GetCount(), 2);
    EXPECT_FALSE(h.CanRedo());
    EXPECT_EQ(faxName(h, 1), u"Four");
}

TEST(AdrHistory, SavingBothBooksLeavesOneSnapshot) {
    CAdrHistory h;
    commitFax(h, 1, u"One");
    commitFax(h, 2, u"Two");
    ASSERT_TRUE(h.BeginEdit());
    CAdrData saved;
    ASSERT_TRUE(h.CopyCurrentInto(&saved));
    ASSERT_TRUE(h.ReplaceBook(ADR_BOOK_ALL, &saved, 2));
    h.SetSaveKind(ADR_BOOK_ALL);
    ASSERT_TRUE(h.EndEdit(nullptr));
    EXPECT_EQ(h.GetCount(), 1);
    EXPECT_EQ(h.GetCurrentIndex(), 0);
    EXPECT_FALSE(h.CanUndo());
    EXPECT_FALSE(h.GetCurrent()->m_mapAioFax.Find(2)->m_bModified);
}

TEST(AdrHistory, SavingThePcFaxBookKeepsTheDeviceStepsWithTheSavedBook) {
    CAdrHistory h;
    commitFax(h, 1, u"Start");
    commitFax(h, 1, u"EditA");
    commitFax(h, 1, u"EditB");
    ASSERT_TRUE(h.BeginEdit());
    auto p = pcfax(1, u"Desk");
    ASSERT_TRUE(h.PutPcFaxMember(&p));
    ASSERT_TRUE(h.EndEdit(nullptr));
    ASSERT_EQ(h.GetCount(), 4);
    // The save: the book as written goes in, its flags cleared.
    ASSERT_TRUE(h.BeginEdit());
    CAdrData written;
    auto savedEntry = pcfax(1, u"Desk");
    written.PutPcFaxMember(&savedEntry);
    ASSERT_TRUE(h.ReplaceBook(ADR_BOOK_PCFAX, &written, 2));
    h.SetSaveKind(ADR_BOOK_PCFAX);
    ASSERT_TRUE(h.EndEdit(nullptr));
    // EditB's snapshot differed from the PC-fax step only in the saved book: gone.
    EXPECT_EQ(h.GetCount(), 3);
    EXPECT_EQ(h.GetCurrentIndex(), 2);
    EXPECT_EQ(faxName(h, 1), u"EditB");
    const std::u16string expected[] = {u"EditA", u"Start"};
    for (const std::u16string& name : expected) {
        ASSERT_TRUE(h.Undo());
        EXPECT_EQ(faxName(h, 1), name);
        const CAdrMemberPcFax* kept = h.GetCurrent()->m_mapPcFax.Find(1);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(str(kept->GetName()), u"Desk");
        EXPECT_FALSE(kept->m_bModified);
    }
}

TEST(AdrHistory, SavingTheDeviceBookCarriesItIntoTheOlderSteps) {
    CAdrHistory h;
    ASSERT_TRUE(h.BeginEdit());
    auto p1 = pcfax(1, u"P1");
    ASSERT_TRUE(h.PutPcFaxMember(&p1));
    ASSERT_TRUE(h.EndEdit(nullptr));
    ASSERT_TRUE(h.BeginEdit());
    auto p2 = pcfax(2, u"P2");
    ASSERT_TRUE(h.PutPcFaxMember(&p2));
    ASSERT_TRUE(h.EndEdit(nullptr));
    commitFax(h, 5, u"Device");
    ASSERT_TRUE(h.BeginEdit());
    CAdrData written;
    auto d = fax(5, u"Device");
    written.PutAioFaxMember(&d);
    ASSERT_TRUE(h.ReplaceBook(ADR_BOOK_DEVICE, &written, 2));
    h.SetSaveKind(ADR_BOOK_DEVICE);
    ASSERT_TRUE(h.EndEdit(nullptr));
    EXPECT_EQ(h.GetCount(), 2);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(faxName(h, 5), u"Device");
    EXPECT_EQ(h.GetCurrent()->Count(ADR_PCFAX_MEMBER), 1);
}

TEST(AdrHistory, DeletingAFaxEntryTakesItOutOfItsGroups) {
    CAdrHistory h;
    ASSERT_TRUE(h.BeginEdit());
    for (WORD id : {3, 4}) {
        auto e = fax(id, u"E");
        ASSERT_TRUE(h.PutAioFaxMember(&e));
    }
    for (WORD g : {2, 5, 6}) {
        CAdrGroupAioFax group;
        group.SetId(g);
        group.AddMember(g == 6 ? 4 : 3);
        group.AddMember(4);
        ASSERT_TRUE(h.PutAioFaxGroup(&group));
    }
    ASSERT_TRUE(h.EndEdit(nullptr));
    h.GetCurrent()->ClearModified(ADR_BOOK_ALL);
    ASSERT_TRUE(h.BeginEdit());
    ASSERT_TRUE(h.RemoveItem(ADR_AIOFAX_MEMBER, 3));
    ASSERT_TRUE(h.EndEdit(nullptr));
    const CAdrData* now = h.GetCurrent();
    EXPECT_FALSE(now->Has(ADR_AIOFAX_MEMBER, 3));
    for (WORD g : {2, 5}) {
        SCOPED_TRACE(g);
        const CAdrGroupAioFax* group = now->m_mapAioFaxGroup.Find(g);
        EXPECT_FALSE(group->IsMember(3));
        EXPECT_TRUE(group->IsMember(4));
        EXPECT_TRUE(group->m_bModified);
    }
    EXPECT_FALSE(now->m_mapAioFaxGroup.Find(6)->m_bModified);
    // Deleting a group flags its members.
    ASSERT_TRUE(h.BeginEdit());
    ASSERT_TRUE(h.RemoveItem(ADR_AIOFAX_GROUP, 6));
    ASSERT_TRUE(h.EndEdit(nullptr));
    EXPECT_TRUE(h.GetCurrent()->m_mapAioFax.Find(4)->m_bModified);
    EXPECT_FALSE(h.GetCurrent()->Has(ADR_AIOFAX_GROUP, 6));
}

TEST(AdrHistory, DeletingASharedServerAsksFirst) {
    struct Case {
        int answer;
        BOOL result;
        bool deleted;
        WORD extraCount;
    };
    for (const Case& c : {Case{IDCANCEL, FALSE, false, 0}, Case{IDNO, TRUE, true, 1}, Case{IDYES, TRUE, true, 0}}) {
        SCOPED_TRACE(c.answer);
        CAdrHistory h;
        ASSERT_TRUE(h.BeginEdit());
        CAdrMemberAioServer s;
        s.SetId(4);
        CAdrShareData share;
        share.m_wServerId = 4;
        share.m_bShared = 1;
        share.m_nRecordNo = 2;
        share.m_strFolder = u"C:\\Scans";
        share.m_strShareName = u"scans";
        ASSERT_TRUE(h.PutAioServerMember(&s, &share));
        ASSERT_TRUE(h.EndEdit(nullptr));
        plat::ui::ScriptedMessageBoxes boxes({c.answer});
        ASSERT_TRUE(h.BeginEdit());
        EXPECT_EQ(h.RemoveItem(ADR_AIOSERVER_MEMBER, 4), c.result);
        const auto asked = plat::ui::messageBoxCalls();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, u"C:\\Scans is shared as scans. File(s) in this folder may be in use. Deleting the "
                                 u"data will cancel folder sharing. Do you still want to disable folder sharing?");
        EXPECT_EQ(h.GetWork()->Has(ADR_AIOSERVER_MEMBER, 4), !c.deleted);
        EXPECT_EQ(h.GetWorkTable()->m_wExtraCount, c.extraCount);
        if (c.extraCount) {
            EXPECT_EQ(h.GetWorkTable()->Value(33), 2);
        }
        EXPECT_EQ(h.EndEdit(nullptr), c.result);
    }
}

TEST(AdrHistory, IdsForNewObjects) {
    CAdrHistory h;
    ASSERT_TRUE(h.BeginEdit());
    CAdrMemberAioFax next;
    EXPECT_TRUE(h.AssignAioFaxId(&next, 0));
    EXPECT_EQ(next.GetId(), 1);
    for (WORD id = 1; id <= 200; ++id) {
        auto e = fax(id, u"F");
        ASSERT_TRUE(h.PutAioFaxMember(&e));
    }
    EXPECT_FALSE(h.AssignAioFaxId(&next, 0));
    EXPECT_FALSE(h.AssignAioFaxId(&next, 1));
    CAdrGroupPcFax g;
    EXPECT_TRUE(h.AssignPcFaxGroupId(&g));
    EXPECT_EQ(g.GetId(), 1);
    EXPECT_TRUE(h.EndEdit(nullptr));
}

TEST(AdrHistory, ShareRecordsTieTheFirstMatch) {
    CAdrHistory h;
    CAdrShareData first, second, other;
    for (CAdrShareData* r : {&first, &second}) {
        r->m_wServerId = 3;
        r->m_strShareName = u"scans";
        r->m_strPath = u"in";
    }
    first.m_strFolder = u"first";
    second.m_strFolder = u"second";
    other.m_wServerId = 9;
    h.AppendShareRecord(&other);
    h.AppendShareRecord(nullptr);
    h.AppendShareRecord(&first);
    h.AppendShareRecord(&second);
    CAdrData holder;
    CAdrMemberAioServer s3, s5;
    s3.SetId(3);
    s3.m_strShareName = u"scans";
    s3.m_strPath = u"in";
    s5.SetId(5);
    holder.PutAioServerMember(&s3, nullptr);
    holder.PutAioServerMember(&s5, &other);
    EXPECT_FALSE(h.AttachShareRecords(&holder));  // only inside a transaction
    ASSERT_TRUE(h.BeginEdit());
    ASSERT_TRUE(h.AttachShareRecords(&holder));
    const CAdrShareData* tied = holder.m_mapShare.Find(3);
    ASSERT_NE(tied, nullptr);
    EXPECT_EQ(str(tied->m_strFolder), u"first");
    EXPECT_EQ(tied->m_nRecordNo, 2);  // the null slot takes no number
    EXPECT_EQ(h.GetWorkTable()->Value(3), 2);
    EXPECT_EQ(holder.m_mapShare.Find(5), nullptr);
    CAdrArray<CAdrShareData*, CAdrShareData*> copies;
    ASSERT_TRUE(h.CopyShareRecords(&copies));
    ASSERT_EQ(copies.GetSize(), 4);
    EXPECT_EQ(copies[1], nullptr);
    EXPECT_EQ(copies[3]->m_nRecordNo, 3);
    h.EndEdit(nullptr);
}

TEST(AdrHistory, AServerMoveCarriesItsShareTableValue) {
    CAdrHistory h;
    ASSERT_TRUE(h.BeginEdit());
    CAdrMemberAioServer old;
    old.SetId(2);
    ASSERT_TRUE(h.PutAioServerMember(&old, nullptr));
    ASSERT_TRUE(h.EndEdit(nullptr));
    ASSERT_TRUE(h.BeginEdit());
    const_cast<CTblMap*>(h.GetWorkTable())->SetAt(2, 7);
    CAdrMemberAioServer moved;
    moved.SetId(9);
    ASSERT_TRUE(h.MoveAioServerMember(&moved, &old, nullptr));
    EXPECT_FALSE(h.GetWork()->Has(ADR_AIOSERVER_MEMBER, 2));
    EXPECT_TRUE(h.GetWork()->Has(ADR_AIOSERVER_MEMBER, 9));
    EXPECT_EQ(h.GetWorkTable()->Value(9), 7);
    EXPECT_EQ(h.GetWorkTable()->Value(2), 0);
    ASSERT_TRUE(h.EndEdit(nullptr));
}

}  // namespace
