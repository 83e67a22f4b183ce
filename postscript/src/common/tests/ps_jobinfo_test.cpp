// The job information block: its items' capacities, the serialised form byte for byte, and the
// reader the rendering plug-in uses on that form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ps_core_fixture.h"
#include "ps_devmode.h"
#include "ps_jobinfo.h"
#include "ps_pdvalue.h"

namespace {

using pstest::DriverFiles;
using pstest::PsCore;

using WString = std::basic_string<WCHAR>;

WString repeat(WCHAR c, size_t n) { return WString(n, c); }

DWORD u32(const std::vector<BYTE>& v, size_t at) {
    DWORD x;
    std::memcpy(&x, v.data() + at, 4);
    return x;
}

std::vector<BYTE> serialise(const JobInfoBlock& block) {
    std::vector<BYTE> out(block.GetSerialisedSize());
    EXPECT_EQ(block.Serialise(out.data(), DWORD(out.size())), out.size());
    return out;
}

struct Entry {
    DWORD id, type, length;
    std::vector<BYTE> data;
};

std::vector<Entry> entries(const std::vector<BYTE>& s) {
    std::vector<Entry> out;
    for (size_t at = 16; at + 12 <= s.size();) {
        Entry e{u32(s, at), u32(s, at + 4), u32(s, at + 8), {}};
        e.data.assign(s.begin() + long(at + 12), s.begin() + long(at + 12 + e.length));
        out.push_back(e);
        at += 12 + e.length;
    }
    return out;
}

class JobInfo : public PsCore {
protected:
    void SetUp() override { start(); }
};

TEST_F(JobInfo, FreshBlockSerialisesUserHostAndAccountWithAnExactHeader) {
    JobInfoBlock block;
    const std::vector<BYTE> s = serialise(block);
    ASSERT_GE(s.size(), 16u);
    EXPECT_EQ(std::memcmp(s.data(), "IJzT", 4), 0);
    EXPECT_EQ(u32(s, 4), 1u);
    EXPECT_EQ(u32(s, 8), 3u);
    EXPECT_EQ(u32(s, 12), s.size() - 16);
    const auto e = entries(s);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].id, 3u);
    EXPECT_EQ(e[1].id, 5u);
    EXPECT_EQ(e[2].id, 15u);
    EXPECT_EQ(e[2].type, 3u);
    EXPECT_EQ(e[2].length, 536u);
    // The Windows names replaced the start values.
    WCHAR user[130] = {};
    ASSERT_TRUE(block.GetTextW(kJobInfoUserName, user, sizeof user));
    EXPECT_NE(WString(user), WString(WTEXT("UnknownUser")));
    EXPECT_EQ(e[0].length, 2 * WString(user).size() + 1);
    JobInfoBlock empty(nullptr, FALSE);
    ASSERT_TRUE(empty.GetTextW(kJobInfoMachineName, user, sizeof user));
    EXPECT_EQ(WString(user), WString(WTEXT("UnknownHost")));
}

TEST_F(JobInfo, TextsAreCutOrRefusedByTheirCapacity) {
    JobInfoBlock block(nullptr, FALSE);
    ASSERT_TRUE(block.SetText(kJobInfoDocumentName, repeat('d', 300).c_str()));
    ASSERT_TRUE(block.SetText(kJobInfoUserName, repeat('u', 128).c_str()));
    // 40 ANSI bytes do not fit 33: the item stays unset, the call still answers true.
    EXPECT_TRUE(block.SetText(kJobInfoPrinterName, repeat('p', 40).c_str()));
    EXPECT_FALSE(block.IsSet(kJobInfoPrinterName));
    ASSERT_TRUE(block.SetText(kJobInfoPortName, WTEXT("USB001")));
    ASSERT_TRUE(block.SetText(kJobInfoMachineName, WTEXT("ab")));
    EXPECT_FALSE(block.SetText(kJobInfoPagesPerSheet, WTEXT("2")));
    EXPECT_FALSE(block.SetAnsiText(kJobInfoDocumentName, "a"));

    std::vector<WCHAR> text(600);
    ASSERT_TRUE(block.GetTextW(kJobInfoDocumentName, text.data(), 1200));
    EXPECT_EQ(WString(text.data()), repeat('d', 260));
    ASSERT_TRUE(block.GetTextW(kJobInfoUserName, text.data(), 1200));
    EXPECT_EQ(WString(text.data()), repeat('u', 127));
    // The slot reader refuses a text its buffer cannot hold: (bytes - 2) / 4 characters.
    EXPECT_FALSE(block.GetTextW(kJobInfoUserName, text.data(), 2 + 4 * 126));
    EXPECT_TRUE(block.GetTextW(kJobInfoUserName, text.data(), 2 + 4 * 127));
    char ansi[32] = {};
    EXPECT_FALSE(block.GetTextA(kJobInfoPortName, ansi, 12));  // 6 > 12 / 2 - 1
    ASSERT_TRUE(block.GetTextA(kJobInfoPortName, ansi, 14));
    EXPECT_STREQ(ansi, "USB001");

    const auto e = entries(serialise(block));
    std::vector<DWORD> ids, lengths;
    for (const Entry& x : e) ids.push_back(x.id), lengths.push_back(x.length);
    EXPECT_EQ(ids, (std::vector<DWORD>{2, 3, 5, 6, 15}));
    EXPECT_EQ(lengths, (std::vector<DWORD>{521, 255, 5, 7, 536}));
    EXPECT_EQ(e[2].data, (std::vector<BYTE>{'a', 0, 'b', 0, 0}));
}

TEST_F(JobInfo, SerialisedFormReadsBackIntoAnotherBlock) {
    JobInfoBlock from(nullptr, FALSE);
    ASSERT_TRUE(from.SetDword(kJobInfoJobId, 42));
    ASSERT_TRUE(from.SetWord(kJobInfoPagesPerSheet, 4));
    ASSERT_TRUE(from.SetText(kJobInfoDocumentName, WTEXT("Quarterly report")));
    ASSERT_TRUE(from.SetAnsiText(kJobInfoHostAddressItem, "@HOAD=IC0A80001"));
    const std::vector<BYTE> s = serialise(from);

    JobInfoBlock to(nullptr, FALSE);
    ASSERT_TRUE(to.LoadSerialised(s.data(), DWORD(s.size())));
    EXPECT_EQ(to.GetDword(kJobInfoJobId), 42u);
    EXPECT_EQ(to.GetWord(kJobInfoPagesPerSheet), 4);
    WCHAR doc[64] = {};
    ASSERT_TRUE(to.GetTextW(kJobInfoDocumentName, doc, sizeof doc));
    EXPECT_EQ(WString(doc), WString(WTEXT("Quarterly report")));
    char item[64] = {};
    ASSERT_TRUE(to.GetTextA(kJobInfoHostAddressItem, item, sizeof item));
    EXPECT_STREQ(item, "@HOAD=IC0A80001");
    EXPECT_EQ(serialise(to), s);

    // A copy of the block itself carries the same items.
    JobInfoBlock copy(from.Block());
    EXPECT_EQ(serialise(copy), s);
}

TEST_F(JobInfo, ReaderRefusesBadHeadersAndSkipsEntriesThatDoNotFit) {
    JobInfoBlock from(nullptr, FALSE);
    ASSERT_TRUE(from.SetText(kJobInfoDocumentName, WTEXT("kept")));
    const std::vector<BYTE> good = serialise(from);

    struct Case {
        const char* what;
        size_t at;
        DWORD value;
    } cases[] = {{"magic", 0, 0x547A4A48}, {"version", 4, 2}};
    for (const Case& c : cases) {
        std::vector<BYTE> bad = good;
        std::memcpy(bad.data() + c.at, &c.value, 4);
        JobInfoBlock to(nullptr, FALSE);
        const std::vector<BYTE> before = serialise(to);
        EXPECT_FALSE(to.LoadSerialised(bad.data(), DWORD(bad.size()))) << c.what;
        EXPECT_EQ(serialise(to), before) << c.what;
    }

    // An entry larger than its item (a host name of 40 bytes in a 32-byte item) is skipped, the
    // next one still read; a type that differs from the item's is skipped as well.
    std::vector<BYTE> s(16);
    auto add = [&](DWORD id, DWORD type, std::vector<BYTE> data) {
        const DWORD length = DWORD(data.size());
        for (DWORD v : {id, type, length})
            for (int i = 0; i < 4; ++i) s.push_back(BYTE(v >> (8 * i)));
        s.insert(s.end(), data.begin(), data.end());
    };
    add(5, 4, std::vector<BYTE>(40, 'h'));
    add(1, 1, {7, 0, 0, 0});
    add(7, 1, {2, 0});
    std::memcpy(s.data(), "IJzT", 4);
    const DWORD header[3] = {1, 3, DWORD(s.size() - 16)};
    std::memcpy(s.data() + 4, header, 12);
    JobInfoBlock to(nullptr, FALSE);
    ASSERT_TRUE(to.LoadSerialised(s.data(), DWORD(s.size())));
    WCHAR host[32] = {};
    ASSERT_TRUE(to.GetTextW(kJobInfoMachineName, host, sizeof host));
    EXPECT_EQ(WString(host), WString(WTEXT("UnknownHost")));
    EXPECT_FALSE(to.IsSet(kJobInfoJobId));
    EXPECT_EQ(to.GetWord(kJobInfoPagesPerSheet), 2);

    // Cut short anywhere, nothing past the given size is read and what is whole is kept.
    const size_t docEnd = 16 + 12 + entries(good)[0].length;
    for (size_t n = 0; n <= good.size(); ++n) {
        std::vector<BYTE> cut(good.begin(), good.begin() + long(n));
        JobInfoBlock part(nullptr, FALSE);
        part.LoadSerialised(cut.data(), DWORD(cut.size()));
        EXPECT_EQ(part.IsSet(kJobInfoDocumentName), n >= docEnd) << n;
    }
}

TEST_F(DriverFiles, OwnerKindTwoGivesAnEmptyOwnerItem) {
    PrinterDataValue values(printer);
    ASSERT_TRUE(values.SetDword(WTEXT("OEMSpecifyJobOwner"), 2, kPdPrinter));
    std::vector<BYTE> dm(sizeof(DEVMODEW) + kPrivateDevmodeSize);
    auto* pub = reinterpret_cast<DEVMODEW*>(dm.data());
    pub->dmSize = sizeof(DEVMODEW);
    pub->dmDriverExtra = WORD(kPrivateDevmodeSize);
    ASSERT_TRUE(SetDefaultPrivateDevmode(dm.data() + sizeof(DEVMODEW)));

    JobInfoBlock block(nullptr, FALSE);
    ASSERT_TRUE(block.FillJobControlItems(&values, pub));
    ASSERT_TRUE(block.IsSet(kJobInfoOwnerItem));
    bool found = false;
    for (const Entry& e : entries(serialise(block)))
        if (e.id == kJobInfoOwnerItem) {
            found = true;
            EXPECT_EQ(e.length, 1u);
        }
    EXPECT_TRUE(found);

    // Kind 1 names the printer's owner; the item is ownerstamp's.
    ASSERT_TRUE(values.SetDword(WTEXT("OEMSpecifyJobOwner"), 1, kPdPrinter));
    ASSERT_TRUE(values.SetText(WTEXT("OEMJobOwnerName"), WTEXT("alice"), kPdPrinter));
    ASSERT_TRUE(block.FillJobControlItems(&values, pub));
    char item[64] = {};
    ASSERT_TRUE(block.GetTextA(kJobInfoOwnerItem, item, sizeof item));
    EXPECT_STREQ(item, "@JOAU=@alice");
    EXPECT_FALSE(block.FillJobControlItems(&values, nullptr));
}

}  // namespace
