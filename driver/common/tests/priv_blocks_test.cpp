// The private blocks: the same blocks come back from every store, older NDEV001 blocks are laid
// over the printer's defaults, and damaged or short blocks are refused without reading past
// their bytes.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drvmem.h"
#include "printer_fixture.h"
#include "printer_store.h"
#include "priv_blocks.h"
#include "test_files.h"
#include "win/plat.h"

using namespace printer_fixture;

namespace {

std::vector<BYTE> pattern(size_t n, BYTE seed) {
    std::vector<BYTE> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = BYTE(seed + i * 31 + i / 7);
    return v;
}

void putTag(std::vector<BYTE>& b, size_t at, const char16_t* tag) {
    std::memset(b.data() + at, 0, 16);
    std::memcpy(b.data() + at, tag, std::char_traits<char16_t>::length(tag) * 2);
}
void put32(std::vector<BYTE>& b, size_t at, DWORD v) { std::memcpy(b.data() + at, &v, 4); }

std::vector<BYTE> ndevBlock(DWORD version, DWORD size, DWORD bytesPresent, BYTE seed = 5) {
    std::vector<BYTE> b = pattern(24 + bytesPresent, seed);
    putTag(b, 0, u"NDEV001");
    put32(b, 16, version);
    put32(b, 20, size);
    return b;
}

std::vector<BYTE> faxBlock(WORD count, int extra = 0) {
    std::vector<BYTE> b = pattern(size_t(1442 + 742 * count + extra), 77);
    putTag(b, 0, u"DFAX001");
    std::memcpy(b.data() + 16, &count, 2);
    return b;
}

const std::u16string kFile = u"C:\\Users\\Public\\blocks.dat";

}  // namespace

class PrivateBlocks : public ModelPrinter {
protected:
    std::vector<BYTE> ndev = pattern(kDrvNdevSize, 1);
    std::vector<BYTE> tmb = pattern(100, 2);
    std::vector<BYTE> fax = faxBlock(2);
};

TEST_F(PrivateBlocks, EveryStoreGivesBackTheSameBlocks) {
    m714e::test::put(plat::hostPath(kFile), "old contents, longer than nothing");
    struct Store {
        const char* what;
        const WCHAR* path;
        int kind;
    };
    const Store stores[] = {{"printer data", nullptr, kStorePrinterData},
                            {"user key", nullptr, kStoreUserKey},
                            {"file", kFile.c_str(), 0}};
    for (const Store& s : stores) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(PrivBlocks_Save(printer, description, s.path, s.kind, fax.data(), WORD(fax.size()), ndev.data(),
                                  tmb.data(), DWORD(tmb.size())),
                  1);
        std::vector<BYTE> back(kDrvNdevSize);
        void* faxBack = nullptr;
        void* tmbBack = nullptr;
        DWORD tmbSize = 0;
        ASSERT_EQ(PrivBlocks_Load(printer, description, s.path, s.kind, &faxBack, back.data(), &tmbBack, &tmbSize), 1);
        std::vector<BYTE> expected = ndev;
        expected[0] = BYTE(20752 & 0xFF);
        expected[1] = BYTE(20752 >> 8);
        EXPECT_EQ(back, expected);
        ASSERT_EQ(tmbSize, tmb.size());
        EXPECT_EQ(std::memcmp(tmbBack, tmb.data(), tmbSize), 0);
        ASSERT_NE(faxBack, nullptr);
        EXPECT_EQ(std::memcmp(faxBack, fax.data(), fax.size()), 0);
        Mem_Free(faxBack);
        Mem_Free(tmbBack);
    }
    // The file holds the three blocks back to back.
    EXPECT_EQ(m714e::test::slurp(plat::hostPath(kFile)).size(), 24 + kDrvNdevSize + 20 + tmb.size() + fax.size());
    // Another kind, a missing file or missing arguments fail.
    std::vector<BYTE> back(kDrvNdevSize);
    EXPECT_EQ(PrivBlocks_Save(printer, description, nullptr, 4, nullptr, 0, ndev.data(), nullptr, 0), 0);
    EXPECT_EQ(PrivBlocks_Save(printer, description, u"C:\\absent\\blocks.dat", 0, nullptr, 0, ndev.data(), nullptr, 0),
              0);
    EXPECT_EQ(PrivBlocks_Save(printer, description, nullptr, 2, fax.data(), 0, ndev.data(), nullptr, 0), 0);
    EXPECT_EQ(PrivBlocks_Save(printer, description, nullptr, 2, nullptr, 0, ndev.data(), tmb.data(), 0), 0);
    EXPECT_EQ(PrivBlocks_Load(printer, description, nullptr, 4, nullptr, back.data(), nullptr, nullptr), 0);
    void* tmbOut = nullptr;
    EXPECT_EQ(PrivBlocks_Load(printer, description, nullptr, 2, nullptr, back.data(), &tmbOut, nullptr), 0);
}

TEST_F(PrivateBlocks, FaxBlockAndEmptyTrayBlock) {
    // Without a fax block nothing is handed out even when one is asked for; no tray data is
    // success with no buffer.
    ASSERT_EQ(PrivBlocks_Save(printer, description, nullptr, 2, nullptr, 0, ndev.data(), nullptr, 0), 1);
    std::vector<BYTE> back(kDrvNdevSize);
    void* faxBack = reinterpret_cast<void*>(1);
    void* tmbBack = reinterpret_cast<void*>(1);
    DWORD tmbSize = 9;
    ASSERT_EQ(PrivBlocks_Load(printer, description, nullptr, 2, &faxBack, back.data(), &tmbBack, &tmbSize), 1);
    EXPECT_EQ(faxBack, nullptr);
    EXPECT_EQ(tmbBack, nullptr);
    EXPECT_EQ(tmbSize, 0u);
    // A fax block one byte off its count's length makes the whole load fail.
    std::vector<BYTE> stored = ndevBlock(20752, kDrvNdevSize, kDrvNdevSize);
    std::vector<BYTE> longFax = faxBlock(2, 1);
    stored.insert(stored.end(), longFax.begin(), longFax.end());
    ASSERT_EQ(PrinterData_WriteChunked(printer, stored.data(), DWORD(stored.size()), u"N_Dev", u"N_DevSize"), 1);
    EXPECT_EQ(NdevBlock_Load(printer, description, 2, &faxBack, back.data()), 0);
    EXPECT_EQ(faxBack, nullptr);
    EXPECT_EQ(NdevBlock_Load(printer, description, 2, nullptr, back.data()), 1);  // not asked for: not read
}

TEST_F(PrivateBlocks, OlderDeviceBlocksLoadOverTheDefaultsOnlyWithAPrinter) {
    std::vector<BYTE> defaults(kDrvNdevSize);
    ASSERT_EQ(Ndev_LoadDefaults(printer, defaults.data()), 1);
    std::vector<BYTE> older = ndevBlock(20751, 100, 100);
    ASSERT_EQ(PrinterData_WriteChunked(printer, older.data(), DWORD(older.size()), u"N_Dev", u"N_DevSize"), 1);
    std::vector<BYTE> back(kDrvNdevSize, 0xEE);
    ASSERT_EQ(NdevBlock_Load(printer, description, 2, nullptr, back.data()), 1);
    WORD version = 0;
    std::memcpy(&version, back.data(), 2);
    EXPECT_EQ(version, 20752);
    EXPECT_EQ(std::memcmp(back.data() + 2, older.data() + 26, 98), 0);
    EXPECT_EQ(std::memcmp(back.data() + 100, defaults.data() + 100, kDrvNdevSize - 100), 0);

    // The same block in a file has no printer to take defaults from.
    std::vector<BYTE> file = older;
    std::vector<BYTE> tmbHead(20, 0);
    putTag(tmbHead, 0, u"TMBINFO");
    file.insert(file.end(), tmbHead.begin(), tmbHead.end());
    m714e::test::put(plat::hostPath(kFile), std::string(file.begin(), file.end()));
    EXPECT_EQ(PrivBlocks_ReadFile(kFile.c_str(), nullptr, back.data(), nullptr, nullptr), 0);
    file = ndevBlock(20752, 100, 100);
    file.insert(file.end(), tmbHead.begin(), tmbHead.end());
    m714e::test::put(plat::hostPath(kFile), std::string(file.begin(), file.end()));
    EXPECT_EQ(PrivBlocks_ReadFile(kFile.c_str(), nullptr, back.data(), nullptr, nullptr), 1);
}

TEST_F(PrivateBlocks, DamagedOrShortBlocksAreRefused) {
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        DWORD remaining;  // what the caller says is there
        int (*parse)(const BYTE**, DWORD*, HANDLE);
    };
    auto ndevParse = [](const BYTE** c, DWORD* r, HANDLE p) {
        std::vector<BYTE> out(kDrvNdevSize);
        return NdevBlock_Parse(c, r, out.data(), p);
    };
    auto tmbParse = [](const BYTE** c, DWORD* r, HANDLE) {
        void* out = nullptr;
        DWORD size = 0;
        int ok = TmbBlock_Parse(c, r, &out, &size);
        Mem_Free(out);
        return ok;
    };
    auto faxParse = [](const BYTE** c, DWORD* r, HANDLE) {
        void* out = nullptr;
        int ok = DfaxBlock_Parse(c, r, &out);
        Mem_Free(out);
        return ok;
    };
    std::vector<BYTE> wrongTag = ndevBlock(20752, 10, 10);
    wrongTag[14] = 'X';
    std::vector<BYTE> tmbShort(20, 0);
    putTag(tmbShort, 0, u"TMBINFO");
    put32(tmbShort, 16, 1);
    std::vector<BYTE> tmbHead(20, 0);
    putTag(tmbHead, 0, u"TMBINFO");
    put32(tmbHead, 16, 5);
    std::vector<BYTE> faxShort = faxBlock(2);
    const Case cases[] = {
        {"ndev: wrong tag", wrongTag, 34, ndevParse},
        {"ndev: newer version", ndevBlock(20753, 10, 10), 34, ndevParse},
        {"ndev: size past the bytes", ndevBlock(20752, 11, 10), 34, ndevParse},
        {"ndev: larger than its room", ndevBlock(20752, kDrvNdevSize + 1, kDrvNdevSize + 1), 24 + kDrvNdevSize + 1,
         ndevParse},
        {"ndev: fewer bytes than a head", ndevBlock(20752, 0, 0), 20, ndevParse},
        {"tmb: size past the bytes", tmbShort, 20, tmbParse},
        {"tmb: fewer bytes than a head", tmbHead, 12, tmbParse},
        {"fax: one byte short", faxShort, DWORD(faxShort.size() - 1), faxParse},
        {"fax: fewer bytes than its count", faxShort, 17, faxParse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BYTE* cursor = c.bytes.data();
        DWORD remaining = c.remaining;
        EXPECT_EQ(c.parse(&cursor, &remaining, printer), 0);
        EXPECT_EQ(cursor, c.bytes.data());
        EXPECT_EQ(remaining, c.remaining);
    }
    // A good pair advances exactly past itself.
    std::vector<BYTE> two = ndevBlock(20752, 10, 10);
    two.insert(two.end(), tmbHead.begin(), tmbHead.end());
    two.resize(two.size() + 5, 0x42);
    const BYTE* cursor = two.data();
    DWORD remaining = DWORD(two.size());
    EXPECT_EQ(ndevParse(&cursor, &remaining, printer), 1);
    EXPECT_EQ(remaining, 25u);
    EXPECT_EQ(tmbParse(&cursor, &remaining, printer), 1);
    EXPECT_EQ(remaining, 0u);

    // A per-user blob of another length than its size value is not copied.
    const DWORD stated = 10;
    ASSERT_EQ(UserReg_SetValue(printer, description, &stated, 4, REG_DWORD, nullptr, u"N_DevSize"), 1);
    std::vector<BYTE> blob(20, 1);
    ASSERT_EQ(UserReg_SetValue(printer, description, blob.data(), 20, REG_BINARY, nullptr, u"N_Dev"), 1);
    void* data = nullptr;
    DWORD size = 0;
    EXPECT_EQ(UserReg_ReadSized(printer, description, &data, &size, u"N_Dev", u"N_DevSize"), 0);
    EXPECT_EQ(data, nullptr);
}
