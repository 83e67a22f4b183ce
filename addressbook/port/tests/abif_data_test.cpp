// The container: limits, record order and equality, free numbers and renumbering appends.
#include "abif_data.h"

#include "record_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace abif;


CAbifEMailData email(WORD id, const char* name) {
    CAbifEMailData r{};
    r.Id = id;
    setText(r.Name, name);
    setText(r.Address, "a@b");
    return r;
}

TEST(Container, DefaultLimitsAndLimitRule) {
    CAbifData d;
    const LONG limits[] = {d.myFax.limit, d.myFaxGroup.limit, d.fax.limit, d.faxGroup.limit, d.eMail.limit,
                           d.eMailGroup.limit, d.server.limit, d.subject.limit, d.body.limit};
    const LONG expect[] = {500, 500, 200, 6, 100, 10, 32, 1, 1};
    EXPECT_TRUE(std::equal(std::begin(limits), std::end(limits), std::begin(expect)));
    EXPECT_TRUE(CAbifData::IsEqualCategory(d, d, 0x3F000));

    CAbifEMailSubjectData s{};
    EXPECT_EQ(d.subject.Add(s), ABIF_OK);
    EXPECT_EQ(d.subject.Add(s), ABIF_E_LIMIT);
    EXPECT_EQ(d.subject.count(), 1);
    EXPECT_EQ(d.subject.sorted, 0);

    // A lowered limit keeps what is held and refuses more.
    ASSERT_EQ(d.eMail.Add(email(1, "a")), ABIF_OK);
    ASSERT_EQ(d.eMail.Add(email(2, "b")), ABIF_OK);
    d.eMail.limit = 1;
    EXPECT_EQ(d.eMail.Add(email(3, "c")), ABIF_E_LIMIT);
    EXPECT_EQ(d.eMail.count(), 2);
    d.RemoveAll();
    EXPECT_EQ(d.eMail.count(), 0);
    EXPECT_EQ(d.eMail.sorted, 1);
    EXPECT_EQ(d.eMail.limit, 1);
}

TEST(Container, FreeIdsAndAppendWithNewIds) {
    CArray2<CAbifEMailData> a(6);
    for (WORD id : {1, 2, 4}) ASSERT_EQ(a.Add(email(id, "x")), ABIF_OK);
    std::vector<WORD> free;
    a.FindFreeIds(free, 3, 6);
    EXPECT_EQ(free, (std::vector<WORD>{3, 5, 6}));

    CArray2<CAbifEMailData> src(100);
    for (WORD id : {9, 9, 9, 9}) ASSERT_EQ(src.Add(email(id, "n")), ABIF_OK);
    a.Sort();
    EXPECT_EQ(a.AppendWithNewIds(src), ABIF_E_LIMIT);  // three fit, the fourth does not
    ASSERT_EQ(a.count(), 6);
    EXPECT_EQ(a.at(3).Id, 3);
    EXPECT_EQ(a.at(4).Id, 5);
    EXPECT_EQ(a.at(5).Id, 6);

    CArray2<CAbifEMailData> empty(100);
    EXPECT_EQ(a.AppendWithNewIds(empty), ABIF_E_LIMIT);  // full, even for an empty source
}

TEST(Container, RecordOrderAndEquality) {
    // Text after the terminator carries no meaning.
    CAbifEMailData a = email(1, "ann"), b = email(1, "ann");
    b.Name[10] = 'Z';
    EXPECT_EQ(compareRecords(a, b), 0);
    // A prefix sorts first.
    EXPECT_LT(compareRecords(email(1, "an"), a), 0);
    // Differing only in UpdatedOn is different.
    CAbifMyFaxGroupData g1{}, g2{};
    g2.UpdatedOn = -1;
    EXPECT_GT(compareRecords(g1, g2), 0);

    // Same members in another order: unequal as stored, equal once members are sorted.
    CAbifData x, y;
    CAbifFaxGroupData f{};
    f.Id = 1;
    f.MemberCount = 3;
    f.Members[0] = 3, f.Members[1] = 1, f.Members[2] = 2;
    ASSERT_EQ(x.faxGroup.Add(f), ABIF_OK);
    std::swap(f.Members[0], f.Members[2]);
    ASSERT_EQ(y.faxGroup.Add(f), ABIF_OK);
    x.faxGroup.sorted = y.faxGroup.sorted = 1;
    EXPECT_FALSE(x.faxGroup.IsEqual(y.faxGroup));
    x.faxGroup.sorted = y.faxGroup.sorted = 0;
    EXPECT_TRUE(CAbifData::IsEqualCategory(x, y, AbifCategoryFax));
    // The comparison worked on copies: the callers' containers are untouched.
    EXPECT_EQ(x.faxGroup.sorted, 0);
    EXPECT_EQ(x.faxGroup.at(0).Members[0], 3);

    x.SortAll();
    EXPECT_EQ(x.faxGroup.at(0).Members[0], 1);
    EXPECT_EQ(x.faxGroup.sorted, 1);
}

TEST(Container, OversizedMemberCountIsNeverReadPast) {
    CAbifData d;
    CAbifEMailGroupData g{};
    g.Id = 1;
    g.MemberCount = 0xFFFF;  // far beyond the ten slots
    for (WORD i = 0; i < 10; ++i) g.Members[i] = WORD(10 - i);
    ASSERT_EQ(d.eMailGroup.Add(g), ABIF_OK);
    EXPECT_FALSE(memberCountFits(g));
    d.SortAll();  // sorts the ten slots it has, nothing beyond (the sanitizer watches)
    EXPECT_EQ(d.eMailGroup.at(0).Members[0], 1);
    EXPECT_EQ(d.eMailGroup.at(0).Members[9], 10);
    EXPECT_TRUE(CAbifData::IsEqualCategory(d, d, AbifCategoryEMail));
}

TEST(Container, AppendTriesEveryCategoryAndReportsTheLastFailure) {
    CAbifData src, dst;
    ASSERT_EQ(src.eMail.Add(email(1, "a")), ABIF_OK);
    ASSERT_EQ(src.eMail.Add(email(2, "b")), ABIF_OK);
    CAbifEMailBodyData body{};
    ASSERT_EQ(src.body.Add(body), ABIF_OK);
    dst.eMail.limit = 1;
    EXPECT_EQ(dst.Append(src), ABIF_E_LIMIT);
    EXPECT_EQ(dst.eMail.count(), 1);
    EXPECT_EQ(dst.body.count(), 1);  // attempted after the failing category
}

}  // namespace
