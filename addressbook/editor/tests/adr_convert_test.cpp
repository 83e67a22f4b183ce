// Record conversion against bookport's own data sets, the module loaded by name as the program
// loads it: field offsets byte for byte, category order, renumbering and refused records.
#include "adr_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::u16string str(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }

class AdrConvert : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bp.Load()); }
    void TearDown() override {
        for (HADRBOOK h : sets) bp.destroy(h);
    }
    HADRBOOK set() {
        sets.push_back(bp.create());
        return sets.back();
    }
    CAdrBookport bp;
    std::vector<HADRBOOK> sets;
};

template <class T> WORD word(const T& record, size_t offset) {
    WORD v;
    std::memcpy(&v, reinterpret_cast<const BYTE*>(&record) + offset, 2);
    return v;
}

TEST_F(AdrConvert, AnEmailGroupRecordHasItsCountBeforeItsName) {
    CAdrGroupAioEmail g;
    g.SetId(4);
    g.m_strName = u"Team";
    for (WORD id = 1; id <= 10; ++id) g.AddMember(WORD(id * 3));
    CAbifEMailGroupData r;
    std::memset(&r, 0, sizeof r);
    ASSERT_TRUE(AdrToRecord(g, r));
    static_assert(sizeof r == 90);
    EXPECT_EQ(word(r, 0), 4);
    EXPECT_EQ(word(r, 2), 10);
    EXPECT_EQ(word(r, 4), u'T');
    EXPECT_EQ(word(r, 10), u'm');
    EXPECT_EQ(word(r, 12), 0);
    // Back through a data set, the members as they were.
    CAdrData model;
    model.PutAioEmailGroup(&g);
    HADRBOOK h = set();
    ASSERT_EQ(StoreEmailGroups(bp, h, model), ADR_IO_OK);
    ASSERT_EQ(bp.eMailGroup.getCount(h), 1);
    CAdrData back;
    ASSERT_EQ(LoadEmailGroups(bp, back, h), ADR_IO_OK);
    EXPECT_TRUE(back.m_mapAioEmailGroup.Find(4)->IsEqual(&g));
}

TEST_F(AdrConvert, AServerTypeOtherThanZeroOrOneIsRefused) {
    CAbifServerAddressData r;
    std::memset(&r, 0, sizeof r);
    r.Id = 3;
    r.ServerType = 2;
    CAdrMemberAioServer s;
    EXPECT_FALSE(AdrFromRecord(r, s));
    HADRBOOK h = set();
    ASSERT_EQ(bp.server.add(h, 1, &r), ABIF_OK);
    CAdrData model;
    EXPECT_EQ(LoadServerEntries(bp, model, h), ADR_IO_CONVERT);
    EXPECT_EQ(model.Count(ADR_AIOSERVER_MEMBER), 0);
    // The fields of a sound one, port widened.
    r.ServerType = 0;
    r.PortNumber = 60000;
    const char16_t path[] = u"in/scans";
    std::memcpy(r.Path, path, sizeof path);
    ASSERT_TRUE(AdrFromRecord(r, s));
    EXPECT_EQ(s.GetServerType(), 0);
    EXPECT_EQ(s.GetPort(), 60000);
    EXPECT_EQ(str(s.GetPath()), u"in/scans");
}

TEST_F(AdrConvert, APcFaxEntryKeepsItsCommunicationModeAndTime) {
    CAdrMemberPcFax p;
    p.SetId(9);
    p.m_strName = u"Desk";
    p.m_strNote = u"note";
    p.m_nCommMode = 0xA5;
    p.m_tUpdated = 1700000123;
    CAdrData model;
    model.PutPcFaxMember(&p);
    HADRBOOK h = set();
    ASSERT_EQ(StorePcFaxEntries(bp, h, model), ADR_IO_OK);
    CAbifMyFaxData r;
    ASSERT_EQ(bp.myFax.getAt(h, 0, &r), ABIF_OK);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(&r)[810], 0xA5);
    int64_t t;
    std::memcpy(&t, reinterpret_cast<const BYTE*>(&r) + 811, 8);
    EXPECT_EQ(t, 1700000123);
    CAdrData back;
    ASSERT_EQ(LoadPcFaxEntries(bp, back, h, FALSE), ADR_IO_OK);
    const CAdrMemberPcFax* loaded = back.m_mapPcFax.Find(9);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetCommMode(), 0xA5);
    EXPECT_EQ(loaded->GetUpdated(), 1700000123);
    EXPECT_TRUE(loaded->IsEqual(&p));
}

TEST_F(AdrConvert, RenumberingIntoAFullBookFindsNoId) {
    CAdrData full;
    for (WORD id = 1; id <= 500; ++id) {
        CAdrMemberPcFax p;
        p.SetId(id);
        full.PutPcFaxMember(&p);
    }
    HADRBOOK h = set();
    CAbifMyFaxData r;
    std::memset(&r, 0, sizeof r);
    r.Id = 1;
    ASSERT_EQ(bp.myFax.add(h, 1, &r), ABIF_OK);
    EXPECT_EQ(LoadPcFaxEntries(bp, full, h, TRUE), ADR_IO_NO_FREE_ID);
    // Into a book with a gap: the lowest free id, stamped now.
    full.RemoveItem(ADR_PCFAX_MEMBER, 77);
    r.Id = 1;
    ASSERT_EQ(LoadPcFaxEntries(bp, full, h, TRUE), ADR_IO_OK);
    ASSERT_NE(full.m_mapPcFax.Find(77), nullptr);
    EXPECT_GT(full.m_mapPcFax.Find(77)->GetUpdated(), 0);
    // Device entries by the id mode: one above the highest.
    CAdrData faxes;
    CAdrMemberAioFax f;
    f.SetId(10);
    faxes.PutAioFaxMember(&f);
    HADRBOOK hf = set();
    CAbifFaxData fr;
    std::memset(&fr, 0, sizeof fr);
    fr.Id = 10;
    ASSERT_EQ(bp.fax.add(hf, 1, &fr), ABIF_OK);
    ASSERT_EQ(LoadFaxEntries(bp, faxes, hf, TRUE, 1), ADR_IO_OK);
    EXPECT_TRUE(faxes.Has(ADR_AIOFAX_MEMBER, 11));
}

TEST_F(AdrConvert, RecordsComeInAscendingIdOrder) {
    CAdrData model;
    for (WORD id : {150, 3, 7}) {
        CAdrMemberAioFax f;
        f.SetId(id);
        f.m_strName = u"F";
        model.PutAioFaxMember(&f);
    }
    HADRBOOK h = set();
    ASSERT_EQ(StoreFaxEntries(bp, h, model), ADR_IO_OK);
    ASSERT_EQ(bp.fax.getCount(h), 3);
    std::vector<WORD> ids;
    for (LONG i = 0; i < 3; ++i) {
        CAbifFaxData r;
        ASSERT_EQ(bp.fax.getAt(h, i, &r), ABIF_OK);
        ids.push_back(r.Id);
    }
    EXPECT_EQ(ids, (std::vector<WORD>{3, 7, 150}));
    // An empty category adds nothing.
    EXPECT_EQ(StoreEmailEntries(bp, h, model), ADR_IO_OK);
    EXPECT_EQ(bp.eMail.getCount(h), 0);
}

TEST_F(AdrConvert, AMemberCountAboveTheRecordIsRefused) {
    CAbifFaxGroupData r;
    std::memset(&r, 0, sizeof r);
    r.Id = 1;
    r.MemberCount = 250;
    CAdrGroupAioFax g;
    EXPECT_FALSE(AdrFromRecord(r, g));
    EXPECT_EQ(g.GetId(), 0);  // refused before anything was taken
    CAbifEMailGroupData e;
    std::memset(&e, 0, sizeof e);
    e.Id = 1;
    e.MemberCount = 11;
    CAdrGroupAioEmail eg;
    EXPECT_FALSE(AdrFromRecord(e, eg));
    CAbifMyFaxGroupData p;
    std::memset(&p, 0, sizeof p);
    p.Id = 1;
    p.MemberCount = 31;
    CAdrGroupPcFax pg;
    EXPECT_FALSE(AdrFromRecord(p, pg));
    p.MemberCount = 30;
    for (WORD i = 0; i < 30; ++i) p.Members[i] = WORD(i + 1);
    EXPECT_TRUE(AdrFromRecord(p, pg));
    EXPECT_EQ(pg.GetMemberCount(), 30);
    // Through a data set, when bookport holds such a record: the category load refuses it.
    HADRBOOK h = set();
    if (bp.faxGroup.add(h, 1, &r) == ABIF_OK) {
        CAdrData model;
        EXPECT_EQ(LoadFaxGroups(bp, model, h), ADR_IO_CONVERT);
        EXPECT_EQ(model.Count(ADR_AIOFAX_GROUP), 0);
    }
}

TEST_F(AdrConvert, TextsEndAtTheirFields) {
    // A name without its terminator is read up to its field.
    CAbifFaxData r;
    std::memset(&r, 0, sizeof r);
    r.Id = 1;
    for (WCHAR& c : r.Name) c = 'N';
    r.FaxNumber[0] = '1';
    CAdrMemberAioFax f;
    ASSERT_TRUE(AdrFromRecord(r, f));
    EXPECT_EQ(f.GetName().GetLength(), 33);
    EXPECT_EQ(str(f.GetNumber()), u"1");
    // A longer text is cut at the field less its terminator, and not inside a pair.
    CAbifFaxData out;
    std::memset(&out, 0, sizeof out);
    ASSERT_TRUE(AdrToRecord(f, out));
    EXPECT_EQ(std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(out.Name)), 32u);
    std::u16string pairs = std::u16string(31, u'a') + u"\U0001F600";  // 33 units, the pair at 31..32
    f.m_strName = CString(reinterpret_cast<LPCWSTR>(pairs.c_str()), int(pairs.size()));
    std::memset(&out, 0, sizeof out);
    ASSERT_TRUE(AdrToRecord(f, out));
    EXPECT_EQ(std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(out.Name)), 31u);
}

TEST_F(AdrConvert, TheEmailMessageTravelsWhenBothRecordsAreThere) {
    CAdrData model;
    CAdrSubComm texts;
    texts.m_strSubject = u"Scan";
    texts.m_strBody = u"Line one\nLine two";
    model.SetSubComm(&texts);
    HADRBOOK h = set();
    ASSERT_EQ(StoreEmailMessage(bp, h, model), ADR_IO_OK);
    CAdrData back;
    ASSERT_EQ(LoadEmailMessage(bp, back, h), ADR_IO_OK);
    EXPECT_TRUE(back.IsSubCommEqual(&model));
    // Without a body the model's texts stay.
    HADRBOOK half = set();
    CAbifEMailSubjectData s;
    std::memset(&s, 0, sizeof s);
    s.Text[0] = 'X';
    ASSERT_EQ(bp.subject.add(half, 1, &s), ABIF_OK);
    ASSERT_EQ(LoadEmailMessage(bp, back, half), ADR_IO_OK);
    EXPECT_EQ(str(back.m_subComm.GetSubject()), u"Scan");
}

}  // namespace
