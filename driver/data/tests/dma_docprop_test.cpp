// Document-property files: written whole and read back, every stored size checked against the
// file's bytes, the empty name that touches nothing, and the one-time file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dma_docprop.h"
#include "dma_public.h"
#include "ddm_fixture.h"
#include "priv_blocks.h"

namespace {

std::vector<BYTE> block(const char16_t* tag, size_t size, BYTE fill) {
    std::vector<BYTE> b(size, fill);
    std::memset(b.data(), 0, 16);
    std::memcpy(b.data(), tag, 2 * 8);
    return b;
}

std::vector<BYTE> ndev(DWORD dataSize, DWORD version = kNdevVersion) {
    auto b = block(u"NDEV001", kNdevHeadBytes + dataSize, 0x11);
    std::memcpy(b.data() + 16, &version, 4);
    std::memcpy(b.data() + 20, &dataSize, 4);
    return b;
}
std::vector<BYTE> tmb(DWORD dataSize) {
    auto b = block(u"TMBINFO", kTmbHeadBytes + dataSize, 0x22);
    std::memcpy(b.data() + 16, &dataSize, 4);
    return b;
}
std::vector<BYTE> dfax(WORD count) {
    auto b = block(u"DFAX001", kDfaxHeadBytes + size_t(kDfaxEntryBytes) * count, 0x33);
    std::memcpy(b.data() + 16, &count, 2);
    return b;
}

std::vector<BYTE> cat(std::initializer_list<std::vector<BYTE>> parts) {
    std::vector<BYTE> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Fixture : ddmtest::Blocks {
    std::string dir;
    Fixture() {
        char tmp[MAX_PATH];
        DWORD n = GetTempPathA(MAX_PATH, tmp);
        dir.assign(tmp, n);
    }
    std::string path(const char* leaf) const { return dir + leaf; }
    void name(WORD id, const std::string& file) {
        ASSERT_EQ(DMA_SetStringData_StrLength(ctx.get(), id, file.c_str()), kPubOk);
    }
    void write(const std::string& file, const std::vector<BYTE>& bytes) {
        HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD w = 0;
        ASSERT_TRUE(bytes.empty() || WriteFile(h, bytes.data(), DWORD(bytes.size()), &w, nullptr));
        CloseHandle(h);
    }
    std::vector<BYTE> read(const std::string& file) {
        HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return {};
        std::vector<BYTE> b(1 << 16);
        DWORD r = 0;
        EXPECT_TRUE(ReadFile(h, b.data(), DWORD(b.size()), &r, nullptr));
        CloseHandle(h);
        b.resize(r);
        return b;
    }
    bool exists(const std::string& file) { return GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES; }
};

// The files these cases write and judge are the fuzz target's seeds (scripts/fuzz-docprop.sh
// names the folder).
void keepSeed(const std::string& name, const std::vector<BYTE>& bytes) {
    const char* dir = std::getenv("M714E_DOCPROP_SEEDS_OUT");
    if (!dir) return;
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

constexpr WORD kDocPropId = 0x176, kOneTimeId = 0x177;  // public IDs of settings 374 and 375

TEST(DmaDocProp, WritesTheBlocksWholeAndReadsThemBack) {
    Fixture f;
    auto n = ndev(40), t = tmb(12), d = dfax(2);
    DmaBlockSet out{{n.data(), DWORD(n.size())}, {t.data(), DWORD(t.size())}, {d.data(), DWORD(d.size())}};
    f.name(kDocPropId, f.path("props.bin"));
    f.write(f.path("props.bin"), {1, 2, 3});  // replaced, not appended to
    ASSERT_EQ(DMA_ExtractDocProp(f.ctx.get(), &out), kPubOk);
    EXPECT_EQ(f.read(f.path("props.bin")), cat({n, t, d}));
    keepSeed("written_three_blocks", f.read(f.path("props.bin")));
    EXPECT_FALSE(f.exists(f.path("props.bin.new")));

    std::vector<BYTE> n2(n.size()), t2(t.size()), d2(d.size());
    DmaBlockSet in{{n2.data(), DWORD(n2.size())}, {t2.data(), DWORD(t2.size())}, {d2.data(), DWORD(d2.size())}};
    ASSERT_EQ(DMA_ReplaceDocProp(f.ctx.get(), &in), kPubOk);
    EXPECT_EQ(n2, n);
    EXPECT_EQ(t2, t);
    EXPECT_EQ(d2, d);

    // A buffer one byte short: the three sizes come back and nothing is copied.
    std::vector<BYTE> shortT(t.size() - 1, 0);
    DmaBlockSet small{{n2.data(), DWORD(n2.size())}, {shortT.data(), DWORD(shortT.size())}, {nullptr, 0}};
    EXPECT_EQ(DMA_ReplaceDocProp(f.ctx.get(), &small), kPubBufferTooSmall);
    EXPECT_EQ(small.ndev.size, n.size());
    EXPECT_EQ(small.tmb.size, t.size());
    EXPECT_EQ(small.dfax.size, d.size());
    EXPECT_EQ(shortT, std::vector<BYTE>(t.size() - 1, 0));
    DeleteFileA(f.path("props.bin").c_str());
}

TEST(DmaDocProp, EmptyNameTouchesNoFile) {
    Fixture f;
    BYTE b[32] = {};
    DmaBlockSet set{{b, 32}, {b, 32}, {nullptr, 0}};
    EXPECT_EQ(DMA_ExtractDocProp(f.ctx.get(), &set), kPubOk);
    EXPECT_EQ(DMA_ReplaceDocProp(f.ctx.get(), &set), kPubOk);
    EXPECT_EQ(DMA_ExtractOneTime(f.ctx.get(), &set), kPubFailed) << "no third buffer";
    set.dfax = {b, 32};
    EXPECT_EQ(DMA_ExtractOneTime(f.ctx.get(), &set), kPubOk);
    EXPECT_EQ(DMA_ExtractDocProp(nullptr, &set), kPubFailed);
    set.tmb.data = nullptr;
    EXPECT_EQ(DMA_ExtractDocProp(f.ctx.get(), &set), kPubFailed);
}

TEST(DmaDocProp, MalformedAndShortFiles) {
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        int result;
    };
    auto overstated = cat({ndev(8), tmb(4), dfax(1)});
    WORD three = 3;
    std::memcpy(overstated.data() + ndev(8).size() + tmb(4).size() + 16, &three, 2);
    auto ndevTooLong = ndev(8);
    DWORD big = 0xFFFFFFF0u;
    std::memcpy(ndevTooLong.data() + 20, &big, 4);
    auto tmbTooLong = cat({ndev(8), tmb(4)});
    std::memcpy(tmbTooLong.data() + ndev(8).size() + 16, &big, 4);
    Case cases[] = {
        {"20 bytes: no block at all", std::vector<BYTE>(20, 0x55), kPubOk},
        {"empty file", {}, kPubOk},
        {"older NDEV001 version", ndev(8, kNdevVersion - 1), kPubMalformed},
        {"NDEV001 data past the end", ndevTooLong, kPubMalformed},
        {"TMBINFO data past the end", tmbTooLong, kPubMalformed},
        {"fax count past the end", overstated, kPubMalformed},
        {"not a TMBINFO after NDEV001", cat({ndev(8), std::vector<BYTE>(24, 0)}), kPubMalformed},
        {"20 bytes after NDEV001", cat({ndev(8), std::vector<BYTE>(20, 0)}), kPubOk},
        {"NDEV001 and TMBINFO only", cat({ndev(8), tmb(4)}), kPubOk},
    };
    int seed = 0;
    for (const Case& c : cases) {
        keepSeed("case_" + std::to_string(seed++), c.bytes);
        Fixture f;
        f.name(kDocPropId, f.path("case.bin"));
        f.write(f.path("case.bin"), c.bytes);
        std::vector<BYTE> n(64, 0xEE), t(64, 0xEE), d(4096, 0xEE);
        DmaBlockSet set{{n.data(), 64}, {t.data(), 64}, {d.data(), 4096}};
        EXPECT_EQ(DMA_ReplaceDocProp(f.ctx.get(), &set), c.result) << c.what;
        if (c.bytes.size() < kNdevHeadBytes) {
            EXPECT_EQ(n, std::vector<BYTE>(64, 0xEE)) << c.what;
        }
        DeleteFileA(f.path("case.bin").c_str());
    }
    Fixture f;
    f.name(kDocPropId, f.path("missing.bin"));
    BYTE b[8];
    DmaBlockSet set{{b, 8}, {b, 8}, {b, 8}};
    EXPECT_EQ(DMA_ReplaceDocProp(f.ctx.get(), &set), kPubNoFile);
}

// Every prefix and every one-byte damage of a valid file is judged without reading past it.
TEST(DmaDocProp, ParserSurvivesTruncationAndDamage) {
    auto good = cat({ndev(16), tmb(8), dfax(1)});
    DocPropLayout layout;
    ASSERT_EQ(DocProp_Parse(good.data(), good.size(), &layout), kPubOk);
    EXPECT_EQ(layout.dfaxSize, kDfaxHeadBytes + kDfaxEntryBytes);
    for (size_t n = 0; n <= good.size(); ++n) {
        std::vector<BYTE> cut(good.begin(), good.begin() + long(n));  // exact-size heap copy
        int r = DocProp_Parse(cut.data(), cut.size(), &layout);
        ASSERT_TRUE(r == kPubOk || r == kPubMalformed);
        if (r == kPubOk) {
            ASSERT_LE(layout.ndevSize + layout.tmbSize + layout.dfaxSize, n);
        }
    }
    for (size_t i = 0; i < 80; ++i)
        for (BYTE v : {BYTE(0), BYTE(0xFF), BYTE(0x7F)}) {
            std::vector<BYTE> bad = good;
            bad[i] = v;
            int r = DocProp_Parse(bad.data(), bad.size(), &layout);
            if (r == kPubOk) {
                ASSERT_LE(layout.ndevSize + layout.tmbSize + layout.dfaxSize, bad.size());
            }
        }
}

TEST(DmaDocProp, OneTimeFileHoldsTheThirdBuffer) {
    Fixture f;
    f.name(kOneTimeId, f.path("once.bin"));
    std::vector<BYTE> payload = {9, 8, 7, 6, 5};
    DmaBlockSet set{{nullptr, 0}, {nullptr, 0}, {payload.data(), DWORD(payload.size())}};
    ASSERT_EQ(DMA_ExtractOneTime(f.ctx.get(), &set), kPubOk);
    EXPECT_EQ(f.read(f.path("once.bin")), payload);
    f.name(kOneTimeId, f.path("no-such-dir/once.bin"));
    EXPECT_EQ(DMA_ExtractOneTime(f.ctx.get(), &set), kPubNoOneTimeFile);
    DeleteFileA(f.path("once.bin").c_str());
}

}  // namespace
