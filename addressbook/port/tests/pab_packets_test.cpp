// The packet codec: request sizes and heads, the scramble, and replies parsed without reading
// past them.
#include "pab_packets.h"

#include "record_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace abif;


WORD be16(const std::vector<BYTE>& v, size_t at) { return WORD((v[at] << 8) | v[at + 1]); }

// A book of E e-mail entries, G e-mail groups of m members, F fax entries, FG fax groups, S servers.
CAbifData book(int E, int G, int m, int F, int FG, int S, int subjects) {
    CAbifData d;
    for (int i = 1; i <= E; ++i) {
        CAbifEMailData r{};
        r.Id = WORD(i);
        setText(r.Name, "M\xC3\xBCller");  // UTF-16 of the bytes as Latin-1: ü stays ü below
        r.Name[1] = WCHAR(0xFC);
        r.Name[2] = 'l', r.Name[3] = 'l', r.Name[4] = 'e', r.Name[5] = 'r', r.Name[6] = 0;
        setText(r.Address, "m@example.org");
        EXPECT_EQ(d.eMail.Add(r), ABIF_OK);
    }
    for (int i = 1; i <= G; ++i) {
        CAbifEMailGroupData g{};
        g.Id = WORD(i);
        g.MemberCount = WORD(m);
        for (int k = 0; k < m; ++k) g.Members[k] = WORD(k + 1);
        setText(g.Name, "team");
        EXPECT_EQ(d.eMailGroup.Add(g), ABIF_OK);
    }
    for (int i = 1; i <= F; ++i) {
        CAbifFaxData r{};
        r.Id = WORD(i);
        setText(r.Name, "fax");
        setText(r.FaxNumber, "0123-45#");
        EXPECT_EQ(d.fax.Add(r), ABIF_OK);
    }
    for (int i = 1; i <= FG; ++i) {
        CAbifFaxGroupData g{};
        g.Id = WORD(i);
        g.MemberCount = WORD(F);
        for (int k = 0; k < F; ++k) g.Members[k] = WORD(k + 1);
        EXPECT_EQ(d.faxGroup.Add(g), ABIF_OK);
    }
    for (int i = 1; i <= S; ++i) {
        CAbifServerAddressData r{};
        r.Id = WORD(i);
        r.ServerType = 1;
        r.PortNumber = 139;
        setText(r.ServerName, "host");
        setText(r.LoginPassword, "secret");
        setText(r.ShareName, "scans");
        EXPECT_EQ(d.server.Add(r), ABIF_OK);
    }
    for (int i = 0; i < subjects; ++i) {
        CAbifEMailSubjectData s{};
        setText(s.Text, "Scan");
        EXPECT_EQ(d.subject.Add(s), ABIF_OK);
    }
    return d;
}

const PabDeviceLimits kSpec{100, 10, 32, 200, 6, 1, 1};

TEST(Packets, RequestSizesAndReplyCapacities) {
    const PabCredentials cred{1234, PabLockScanFax};
    std::vector<BYTE> p;
    ASSERT_EQ(CPabData::MakeLockQuery(p), ABIF_OK);
    EXPECT_EQ(p.size(), 16u);
    ASSERT_EQ(CPabData::MakePasscodeCheck(cred, p), ABIF_OK);
    EXPECT_EQ(p.size(), 16u);
    ASSERT_EQ(CPabData::MakeLimitsQuery(cred, p), ABIF_OK);
    EXPECT_EQ(p.size(), 40u);
    EXPECT_EQ(be16(p, 0), 5);
    struct Read { PabBook book; size_t request, reply; };
    for (Read r : {Read{PabBook::EMail, 22, 12602}, Read{PabBook::Fax, 22, 20250}, Read{PabBook::Server, 16, 11856},
                   Read{PabBook::Subject, 16, 68}, Read{PabBook::Body, 16, 218}}) {
        ASSERT_EQ(CPabData::MakeReadRequest(r.book, kSpec, cred, p), ABIF_OK);
        EXPECT_EQ(p.size(), r.request);
        EXPECT_EQ(CPabData::ReadReplyCapacity(r.book, kSpec), r.reply);
    }
    // Writes and deletes, sized from the book: E=3, G=2 (3 members each), F=4, FG=1, S=2, n=1.
    const CAbifData d = book(3, 2, 3, 4, 1, 2, 1);
    struct Sized { PabBook book; bool write; size_t bytes; };
    for (Sized s : {Sized{PabBook::EMail, true, 22 + 102 * 3 + (38 + 2 * 3) * 2},
                    Sized{PabBook::Fax, true, 22 + 88 * 4 + (38 + 2 * 4) * 1}, Sized{PabBook::Server, true, 16 + 370 * 2},
                    Sized{PabBook::Subject, true, 16 + 52}, Sized{PabBook::Body, true, 16},
                    Sized{PabBook::EMail, false, 22 + 2 * (100 - 3 + 10 - 2)},
                    Sized{PabBook::Fax, false, 22 + 2 * (200 - 4 + 6 - 1)},
                    Sized{PabBook::Server, false, 16 + 2 * (32 - 2)}}) {
        ASSERT_EQ(s.write ? CPabData::MakeWriteRequest(s.book, d, cred, p)
                          : CPabData::MakeDeleteRequest(s.book, kSpec, d, cred, p),
                  ABIF_OK);
        EXPECT_EQ(p.size(), s.bytes) << int(s.book) << s.write;
    }
    ASSERT_EQ(CPabData::MakeWriteRequest(PabBook::EMail, CAbifData{}, cred, p), ABIF_OK);
    EXPECT_EQ(p.size(), 22u);
    EXPECT_EQ(be16(p, 10 + 4), 0);
    EXPECT_EQ(be16(p, 16 + 4), 0);
}

TEST(Packets, HeadCarriesLockKindAndScrambledPasscode) {
    std::vector<BYTE> p;
    ASSERT_EQ(CPabData::MakePasscodeCheck(PabCredentials{1234, PabLockScanFax}, p), ABIF_OK);
    EXPECT_EQ(be16(p, 4), 2);
    const BYTE plain[4] = {0, 0, 0x04, 0xD2};  // 1234 as a big-endian word
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[6 + i] ^ kPabDefaultScrambleKey[i], plain[i]);
    ASSERT_EQ(CPabData::MakeLockQuery(p), ABIF_OK);  // the query carries zeros
    EXPECT_EQ(be16(p, 4), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[6 + i], kPabDefaultScrambleKey[i]);
}

TEST(Packets, ScrambleAnswers) {
    BYTE in[6] = {1, 2, 3, 4, 5, 6}, out[6] = {};
    LONG n = -7;
    struct Case { const BYTE* in; LONG len; BYTE* out; LONG* n; LONG cap; int result; LONG written; };
    for (Case c : {Case{nullptr, 4, out, &n, 4, -1, -7}, Case{in, 4, out, nullptr, 4, -1, -7},
                   Case{in, 0, out, &n, 4, -2, 0}, Case{in, 4, out, &n, 0, -2, 0}, Case{in, 6, out, &n, 5, -3, 4},
                   Case{in, 4, out, &n, 3, -3, 0}, Case{in, 6, out, &n, 6, 0, 6}}) {
        n = -7;
        EXPECT_EQ(ScrambleHeaderWord(c.in, c.len, c.out, c.n, c.cap), c.result);
        EXPECT_EQ(n, c.written);
    }
    EXPECT_EQ(out[5], BYTE(6 ^ kPabDefaultScrambleKey[1]));  // leftovers take the first key bytes
}

TEST(Packets, DeleteListsTheUnusedNumbersAndRefusesAnOverfullBook) {
    CAbifData d;
    for (WORD id : {2, 5}) {
        CAbifEMailData r{};
        r.Id = id;
        ASSERT_EQ(d.eMail.Add(r), ABIF_OK);
    }
    PabDeviceLimits device{6, 1, 1, 1, 1, 1, 1};
    std::vector<BYTE> p;
    ASSERT_EQ(CPabData::MakeDeleteRequest(PabBook::EMail, device, d, {}, p), ABIF_OK);
    ASSERT_EQ(be16(p, 10 + 4), 4);
    EXPECT_EQ(p[10], PabKindDelete);
    const WORD expect[] = {1, 3, 4, 6};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(be16(p, 16 + 2 * i), expect[i]);
    device.maxEMail = 1;
    EXPECT_EQ(CPabData::MakeDeleteRequest(PabBook::EMail, device, d, {}, p), ABIF_E_LIMIT);
}

TEST(Packets, GroupsAreSizedFromTheirRealMembersAndOversizedCountsRefused) {
    // Two entries, a group of five: the table's length would not hold it.
    CAbifData d = book(2, 1, 5, 0, 0, 0, 0);
    std::vector<BYTE> p;
    ASSERT_EQ(CPabData::MakeWriteRequest(PabBook::EMail, d, {}, p), ABIF_OK);
    EXPECT_EQ(p.size(), 22u + 2 * 102 + 38 + 2 * 5);
    CAbifData back;
    ASSERT_EQ(CPabData::ParseReadReply(back, p.data(), p.size()), ABIF_OK);
    EXPECT_EQ(back.eMailGroup.at(0).MemberCount, 5);

    CAbifEMailGroupData bad{};
    bad.Id = 2;
    bad.MemberCount = 11;
    ASSERT_EQ(d.eMailGroup.Add(bad), ABIF_OK);
    EXPECT_EQ(CPabData::MakeWriteRequest(PabBook::EMail, d, {}, p), ABIF_E_FAILED);
}

TEST(Packets, WriteRequestsParseBackToTheSameBook) {
    const CAbifData d = book(3, 2, 3, 4, 2, 2, 1);
    CAbifData back;
    for (PabBook b : {PabBook::EMail, PabBook::Fax, PabBook::Server, PabBook::Subject}) {
        std::vector<BYTE> p;
        ASSERT_EQ(CPabData::MakeWriteRequest(b, d, {}, p), ABIF_OK);
        ASSERT_EQ(CPabData::ParseReadReply(back, p.data(), p.size()), ABIF_OK);
    }
    EXPECT_TRUE(CAbifData::IsEqualCategory(d, back, AbifCategoryEMail | AbifCategoryFax | AbifCategoryServer |
                                                         AbifCategorySubject | AbifCategoryBody));
    EXPECT_EQ(back.eMail.at(0).Name[1], WCHAR(0xFC));
}

// A text field holds its text and zero within its limit L (the wire field is one byte longer):
// a character that would end past L - 1 is left out on the way out, and one that reaches into
// the field's last byte is not read on the way in.
TEST(Packets, TextFieldsStopAtTheirLimit) {
    struct Case {
        const char* what;
        PabBook book;
        size_t field;  // offset of the text in the request (head, item, record)
        size_t limit;
    };
    const Case cases[] = {
        {"e-mail name", PabBook::EMail, 16 + 2, 33},
        {"fax number", PabBook::Fax, 16 + 36, 51},
        {"server login name", PabBook::Server, 16 + 106, 98},
        {"server share name", PabBook::Server, 16 + 336, 33},
        {"subject", PabBook::Subject, 16, 51},
    };
    auto set = [](CAbifData& d, PabBook b, const std::u16string& text) {
        // Record fields may lie at odd offsets: their units go through bytes.
        auto put = [&](void* f, size_t units) {
            std::memset(f, 0, units * sizeof(WCHAR));
            for (size_t i = 0; i < text.size() && i + 1 < units; ++i) {
                const WCHAR u = WCHAR(text[i]);
                std::memcpy(static_cast<BYTE*>(f) + i * sizeof(WCHAR), &u, sizeof u);
            }
        };
        if (b == PabBook::EMail) {
            CAbifEMailData r{};
            r.Id = 1;
            put(r.Name, 33);
            ASSERT_EQ(d.eMail.Add(r), ABIF_OK);
        } else if (b == PabBook::Fax) {
            CAbifFaxData r{};
            r.Id = 1;
            put(r.FaxNumber, 51);
            ASSERT_EQ(d.fax.Add(r), ABIF_OK);
        } else if (b == PabBook::Server) {
            CAbifServerAddressData r{};
            r.Id = 1;
            put(r.LoginName, 98);
            put(r.ShareName, 33);
            ASSERT_EQ(d.server.Add(r), ABIF_OK);
        } else {
            CAbifEMailSubjectData r{};
            put(r.Text, 51);
            ASSERT_EQ(d.subject.Add(r), ABIF_OK);
        }
    };
    auto text = [](const CAbifData& d, const Case& c) -> std::u16string {
        const void* f = c.book == PabBook::EMail ? static_cast<const void*>(d.eMail.at(0).Name)
                        : c.book == PabBook::Fax ? static_cast<const void*>(d.fax.at(0).FaxNumber)
                        : c.book == PabBook::Subject ? static_cast<const void*>(d.subject.at(0).Text)
                        : c.limit == 98 ? static_cast<const void*>(d.server.at(0).LoginName)
                                        : static_cast<const void*>(d.server.at(0).ShareName);
        std::u16string s;
        for (size_t i = 0;; ++i) {
            WCHAR u;
            std::memcpy(&u, static_cast<const BYTE*>(f) + i * sizeof(WCHAR), sizeof u);
            if (!u) return s;
            s += char16_t(u);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t L = c.limit;
        struct Out { std::u16string text; std::string wire; std::u16string back; };
        const Out outs[] = {
            // L - 1 bytes of text and the zero fill the limit.
            {std::u16string(L - 1, u'a'), std::string(L - 1, 'a'), std::u16string(L - 1, u'a')},
            // A two-byte character whose zero would fall on byte L is left out.
            {std::u16string(L - 2, u'a') + u'\u00E9', std::string(L - 2, 'a'), std::u16string(L - 2, u'a')},
            {std::u16string(L - 3, u'a') + u'\u00E9', std::string(L - 3, 'a') + "\xC3\xA9",
             std::u16string(L - 3, u'a') + u'\u00E9'},
        };
        for (const Out& o : outs) {
            CAbifData d;
            set(d, c.book, o.text);
            std::vector<BYTE> p;
            ASSERT_EQ(CPabData::MakeWriteRequest(c.book, d, {}, p), ABIF_OK);
            ASSERT_GE(p.size(), c.field + L + 1);
            const auto at = p.begin() + std::ptrdiff_t(c.field);
            EXPECT_EQ(std::string(at, at + std::ptrdiff_t(o.wire.size())), o.wire);
            for (size_t i = o.wire.size(); i <= L; ++i) EXPECT_EQ(p[c.field + i], 0) << i;
            CAbifData back;
            ASSERT_EQ(CPabData::ParseReadReply(back, p.data(), p.size()), ABIF_OK);
            EXPECT_EQ(text(back, c), o.back);
        }
        // A three-byte character ending on the field's last byte (past L) is not read.
        CAbifData d;
        set(d, c.book, u"");
        std::vector<BYTE> p;
        ASSERT_EQ(CPabData::MakeWriteRequest(c.book, d, {}, p), ABIF_OK);
        std::memset(&p[c.field], 'a', L - 2);
        p[c.field + L - 2] = 0xE2, p[c.field + L - 1] = 0x82, p[c.field + L] = 0xAC;
        CAbifData back;
        ASSERT_EQ(CPabData::ParseReadReply(back, p.data(), p.size()), ABIF_OK);
        EXPECT_EQ(text(back, c), std::u16string(L - 2, u'a') + u'\uFFFD');
    }
}

// Replies built by hand.
std::vector<BYTE> reply(std::initializer_list<BYTE> head, std::initializer_list<BYTE> rest = {}) {
    std::vector<BYTE> v(head);
    v.resize(10, 0);
    v.insert(v.end(), rest);
    return v;
}

TEST(Packets, LockAndLimitsReplies) {
    struct Case { BYTE d0, d1; bool panel; WORD kind; };
    for (Case c : {Case{1, 0, true, 1}, Case{1, 0, false, 0}, Case{0, 1, true, 0}, Case{0, 1, false, 2}}) {
        auto r = reply({0, 1}, {1, 7, 0, 0, 0, 0, c.d0, c.d1});
        WORD kind = 9;
        ASSERT_EQ(CPabData::ParseLockReply(r.data(), r.size(), c.panel, kind), ABIF_OK);
        EXPECT_EQ(kind, c.kind);
    }
    WORD kind;
    auto shortReply = reply({0, 1}, {1, 7, 0, 0, 0, 0, 1});
    EXPECT_EQ(CPabData::ParseLockReply(shortReply.data(), shortReply.size(), true, kind), ABIF_E_REPLY);

    std::vector<BYTE> lim = reply({0, 5});
    for (BYTE t : {0, 1, 2, 3, 4}) lim.insert(lim.end(), {0, t, 0, 0, 0, 0, 0, BYTE(10 + t), 0xFF, 0xFF});
    PabDeviceLimits device;
    ASSERT_EQ(CPabData::ParseLimitsReply(lim.data(), lim.size(), device), ABIF_OK);
    EXPECT_EQ(device.maxEMail, 10);
    EXPECT_EQ(device.maxFaxGroup, 14);
    EXPECT_EQ(device.maxEMailBody, 1);
    std::swap(lim[10 + 1], lim[20 + 1]);  // types out of order
    EXPECT_EQ(CPabData::ParseLimitsReply(lim.data(), lim.size(), device), ABIF_E_REPLY);
}

TEST(Packets, BookRepliesAreCheckedAgainstTheirRoom) {
    // A subject item announcing no records still yields one.
    auto subj = reply({0, 1}, {1, 5, 0, 0, 0, 0});
    subj.resize(16 + 52, 0);
    subj[16] = 'H';
    CAbifData d;
    ASSERT_EQ(CPabData::ParseBookReply(PabBook::Subject, d, subj.data(), subj.size()), ABIF_OK);
    EXPECT_EQ(d.subject.count(), 1);
    EXPECT_EQ(d.subject.at(0).Text[0], 'H');

    // One fax entry, then a group announcing 201 members: refused, the entry stays.
    std::vector<BYTE> fax = reply({0, 2}, {1, 3, 0, 1, 0, 1});
    fax.resize(fax.size() + 88, 0);
    fax[17] = 7;
    fax.insert(fax.end(), {1, 4, 0, 1, 0, 1});
    std::vector<BYTE> group(38 + 2 * 201, 0);
    group[36] = 0, group[37] = 201;
    fax.insert(fax.end(), group.begin(), group.end());
    CAbifData f;
    EXPECT_EQ(CPabData::ParseBookReply(PabBook::Fax, f, fax.data(), fax.size()), ABIF_E_REPLY);
    EXPECT_EQ(f.fax.count(), 1);
    EXPECT_EQ(f.fax.at(0).Id, 7);

    // Items announcing more than the reply holds, for every category parser.
    for (PabBook b : {PabBook::EMail, PabBook::Fax, PabBook::Server, PabBook::Subject, PabBook::Body}) {
        std::vector<BYTE> req;
        ASSERT_EQ(CPabData::MakeReadRequest(b, kSpec, {}, req), ABIF_OK);
        CAbifData x;
        EXPECT_EQ(CPabData::ParseBookReply(b, x, req.data(), req.size() - 1), ABIF_E_REPLY);
        // The request itself announces records it does not carry.
        EXPECT_EQ(CPabData::ParseBookReply(b, x, req.data(), req.size()), ABIF_E_REPLY);
    }
}

TEST(Packets, GenericParserCodes) {
    struct Case { std::vector<BYTE> packet; DWORD result; };
    const Case cases[] = {
        {reply({0, 1}, {1, 9, 0, 0, 0, 0}), ABIF_E_FAILED},           // record type outside the table
        {reply({0, 1}, {2, 5, 0, 0, 0, 0}), ABIF_E_FAILED},           // delete list of a text type
        {reply({0, 1}, {2, 0, 0, 0, 0, 3, 0, 1}), ABIF_E_FORMAT},     // numbers run past the end
        {reply({0, 2}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}), ABIF_E_FORMAT},  // second header missing
        {reply({0, 2}, {9, 0, 0, 0, 0, 0, 1, 7, 0, 0, 0, 0, 0, 0}), ABIF_OK},  // unknown kind skips nothing
        {{0, 1, 0}, ABIF_E_FORMAT},
    };
    for (const Case& c : cases) {
        CAbifData d;
        EXPECT_EQ(CPabData::ParseReadReply(d, c.packet.data(), c.packet.size()), c.result);
    }
}

}  // namespace
