// ddmstore on the M714e printer of the spooler stand-in, in both builds, bound by name as a
// program outside the suite binds it: opening, the values passed to modeaccess, the device mode
// out and in, the context record, saving where the driver reads, the settings blob and the
// text encoding.
#include <gtest/gtest.h>
#include <windows.h>
#include <winreg.h>
#include <winspool.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ddm_printer.h"
#include "dma_public_ids.h"
#include "dmatable.h"
#include "paper_margins.h"
#include "printer_store.h"
#include "test_exports.h"
#include "textcodec.h"
#include "win/plat.h"

namespace fs = std::filesystem;

namespace {

using ddmtest::kPrinterA;

constexpr DWORD kPublicSize = 220;
// A word of the device mode's private area with no rule behind it (0x101 before it is the
// model code, which no test may change).
constexpr WORD kPlainNumber = 0x106;

class Ddm : public ::testing::TestWithParam<const char16_t*> {
protected:
    void SetUp() override {
        Module_Attach(GetModuleHandleW(nullptr));
        printer = ddmtest::installPrinter(u"Corvane M714e");
        ASSERT_NE(printer, nullptr) << GetLastError();
        ASSERT_TRUE(api.load(GetParam())) << GetLastError();
    }
    void TearDown() override {
        if (printer) ClosePrinter(printer);
        Module_Detach();
    }
    DdmContext* open(DWORD mode = 0) {
        DdmContext* c = api.InitializeEx(kPrinterA, mode);
        EXPECT_NE(c, nullptr);
        return c;
    }
    HANDLE printer = nullptr;
    ddmtest::DdmApi api;
};

WORD publicOf(WORD functionId) {
    WORD id = 0;
    EXPECT_TRUE(Dma_FunctionToPublic(functionId, &id)) << functionId;
    return id;
}

TEST(DdmstoreModule, ExportsExactlyTheThirtyFunctions) {
    std::set<std::string> expected;
#define DDM_FN(name) expected.insert("DdmDLL_" #name);
#include "ddm_api.def"
#undef DDM_FN
    ASSERT_EQ(expected.size(), 30u);
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    for (const char* file : {"ddmstore.so", "ddmstore32.so"})
        EXPECT_EQ(m714e::test::definedExports((bin / file).string()), expected) << file;
}

TEST_P(Ddm, OpensTheContextRecordOfTheBuild) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->contextSize, 904u);
    EXPECT_EQ(c->version, kDdmVersion);
    EXPECT_STREQ(c->printerName, kPrinterA);
    EXPECT_STREQ(c->driverName, "Corvane M714e PCL XL");
    EXPECT_EQ(c->driverKind, 3u);
    EXPECT_EQ(c->devmodeSize, DWORD(kDrvShortSize));
    EXPECT_EQ(c->printerDataSize, DWORD(kPrinterDataSize));
    EXPECT_EQ(c->devmodeModel, c->dataModel);
    EXPECT_NE(c->devmodeModel, 0);
    EXPECT_EQ(api.Termination(c), 1);
    EXPECT_EQ(api.Termination(nullptr), -10);
}

TEST_P(Ddm, VersionIdNeedsNoModeaccess) {
    // A record without any bound function: the version ID never reaches modeaccess.
    DdmContext bare{};
    INT32 v = 0;
    EXPECT_EQ(api.GetValue(&bare, 0xA003, &v, 0), 1);
    EXPECT_EQ(DWORD(v), 0x01000403u);
}

TEST_P(Ddm, RefusesLongNamesOtherModesAndUnknownPrinters) {
    const std::string name260(260, 'P'), name259(259, 'P');
    // Each refusal names its reason in the last error.
    EXPECT_EQ(api.Initialize(name260.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(api.Initialize(name259.c_str()), nullptr);  // no such printer
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(api.InitializeEx(kPrinterA, 2), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(api.Initialize(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_P(Ddm, ModeSetsThePerUserBlocksSetting) {
    for (DWORD mode : {1u, 0u}) {
        DdmContext* c = open(mode);
        ASSERT_NE(c, nullptr);
        INT32 v = -1;
        EXPECT_EQ(api.GetValue(c, 439, &v, 0), 1);
        EXPECT_EQ(v, INT32(mode)) << mode;
        EXPECT_EQ(c->mode, mode);
        EXPECT_EQ(api.Termination(c), 1);
    }
}

TEST_P(Ddm, ValuesPassThroughModeaccess) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(api.SetValue(c, kPlainNumber, 3, 0), 1);
    INT32 v = 0;
    EXPECT_EQ(api.GetValue(c, kPlainNumber, &v, 0), 1);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(api.GetValue(c, 0xFFFF, &v, 0), -1);  // unmapped
    const WORD text = publicOf(0x1409);
    EXPECT_EQ(api.SetStringData(c, text, "Accounts", 9), 1);
    char back[80] = {};
    DWORD size = sizeof back;
    EXPECT_EQ(api.GetStringData(c, text, back, &size), 1);
    EXPECT_STREQ(back, "Accounts");
    EXPECT_EQ(api.Termination(c), 1);
}

TEST_P(Ddm, AnsiDevmodeIsShorterAndComesBack) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    DWORD size = 0;
    EXPECT_EQ(api.ExtractDevmodeEx(c, &size, nullptr, 1), -5);
    EXPECT_EQ(size, c->devmodeSize - 64);
    DWORD wideSize = 0;
    EXPECT_EQ(api.ExtractDevmodeEx(c, &wideSize, nullptr, 0), -5);
    EXPECT_EQ(wideSize, c->devmodeSize);
    size = 5;
    EXPECT_EQ(api.ExtractDevmodeEx(c, &size, nullptr, 1), -10);
    std::vector<BYTE> ansi(c->devmodeSize - 64);
    size = DWORD(ansi.size()) - 1;
    EXPECT_EQ(api.ExtractDevmodeEx(c, &size, ansi.data(), 1), -5);
    size = DWORD(ansi.size());
    ASSERT_EQ(api.ExtractDevmodeEx(c, &size, ansi.data(), 1), 1);
    WORD dmSize = 0, model = 0;
    std::memcpy(&dmSize, ansi.data() + 36, 2);
    std::memcpy(&model, ansi.data() + 156, 2);
    EXPECT_EQ(dmSize, 156);
    EXPECT_EQ(model, c->devmodeModel);
    EXPECT_STREQ(reinterpret_cast<char*>(ansi.data()), kPrinterA);
    // The private part travels unchanged behind the shorter public one.
    const BYTE* wide = reinterpret_cast<const BYTE*>(c->devmode);
    EXPECT_EQ(std::memcmp(ansi.data() + 156, wide + kPublicSize, c->devmodeSize - kPublicSize), 0);
    std::vector<BYTE> before(wide, wide + c->devmodeSize);
    EXPECT_EQ(api.ReplaceDevmodeEx(c, DWORD(ansi.size()), ansi.data(), 1), 1);
    EXPECT_EQ(std::memcmp(before.data() + kPublicSize, wide + kPublicSize, c->devmodeSize - kPublicSize), 0);
    WORD wideSizeField = 0;
    std::memcpy(&wideSizeField, wide + 68, 2);
    EXPECT_EQ(wideSizeField, kPublicSize);
    // Wrong sizes and another model are refused.
    EXPECT_EQ(api.ReplaceDevmodeEx(c, DWORD(ansi.size()) + 1, ansi.data(), 1), -8);
    ansi[156] ^= 0x55;
    EXPECT_EQ(api.ReplaceDevmodeEx(c, DWORD(ansi.size()), ansi.data(), 1), -9);
    EXPECT_EQ(api.Termination(c), 1);
}

TEST_P(Ddm, ContextRecordComesBackOnlyFromItself) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    DWORD size = 0;
    EXPECT_EQ(api.ExtractData(c, &size, nullptr), -5);
    EXPECT_EQ(size, 904u);
    DdmContext record{};
    size = sizeof record;
    ASSERT_EQ(api.ExtractData(c, &size, &record), 1);
    EXPECT_EQ(api.ReplaceData(c, 903, &record), -8);
    EXPECT_EQ(api.ReplaceData(c, 904, nullptr), -10);
    EXPECT_EQ(api.ReplaceData(c, 904, &record), 1);
    DdmContext foreign = record;
    std::strcpy(foreign.driverName, "Another Driver");
    EXPECT_EQ(api.ReplaceData(c, 904, &foreign), -9);
    // A record whose pointers are not the context's own is never taken in.
    foreign = record;
    foreign.devmode = nullptr;
    EXPECT_EQ(api.ReplaceData(c, 904, &foreign), -9);
    // The record of another context of the same driver is no record of this one.
    HANDLE second = ddmtest::installPrinter(u"Corvane M714e (2)");
    ASSERT_NE(second, nullptr);
    DdmContext* other = api.Initialize("Corvane M714e (2)");
    ASSERT_NE(other, nullptr);
    DdmContext otherRecord{};
    size = sizeof otherRecord;
    ASSERT_EQ(api.ExtractData(other, &size, &otherRecord), 1);
    EXPECT_EQ(api.ReplaceData(c, 904, &otherRecord), -9);
    // After a buffer of the context was replaced, an older record is refused too.
    const char table[] = "Arial\0Helvetica\0";
    ASSERT_EQ(api.SetFontTable(c, sizeof table, table), 1);
    EXPECT_EQ(api.ReplaceData(c, 904, &record), -9);
    EXPECT_EQ(api.Termination(other), 1);
    EXPECT_EQ(api.Termination(c), 1);
    ClosePrinter(second);
}

// The chunks of the set the size value names, by number; the size value's blob size.
struct StoredChunks {
    DWORD size = 0;
    std::vector<DWORD> chunkBytes;
};
StoredChunks storedChunks(HANDLE printer, const std::u16string& name) {
    StoredChunks out;
    BYTE value[16] = {};
    DWORD type = 0, needed = 0;
    std::u16string sizeName = name + u"Size";
    EXPECT_EQ(GetPrinterDataW(printer, sizeName.data(), &type, value, sizeof value, &needed), DWORD(ERROR_SUCCESS));
    DWORD generation = 0;
    if (needed == 4) {
        std::memcpy(&out.size, value, 4);
    } else {
        EXPECT_EQ(needed, 16u);
        std::memcpy(&out.size, value + 4, 4);
        std::memcpy(&generation, value + 8, 4);
    }
    const std::u16string base = name + ((generation & 1) ? u"#" : u"");
    for (int i = 1; i <= 100; ++i) {
        std::string digits = std::to_string(i);
        std::u16string chunk = base + std::u16string(digits.begin(), digits.end());
        BYTE probe[800];
        if (GetPrinterDataW(printer, chunk.data(), &type, probe, sizeof probe, &needed) != ERROR_SUCCESS) break;
        out.chunkBytes.push_back(needed);
    }
    return out;
}

// The block with every field of the user's own settings blanked: what a save keeps of the
// context's block beyond them (those go to the user's store, the printer's data keeps defaults).
std::vector<BYTE> withoutUserFields(const BYTE* block, size_t size) {
    // check-driver-numbers: table begin (the user's own settings of the printer data block)
    constexpr WORD kUserFields[] = {0x1409, 0x140A, 0x141A, 0x141B, 0x1427, 0x141E, 0x141C, 0x1429,
                                    0x142F, 0x142D, 0x1431, 0x1433, 0x1435, 0x143A, 0x1436, 0x1437,
                                    0x1438, 0x143C, 0x143E, 0x143F, 0x1440, 0x1441};
    // check-driver-numbers: table end
    std::vector<BYTE> out(block, block + size);
    for (WORD id : kUserFields)
        for (const DmaIdRange* row = kDmaIdRanges; row->entries; ++row)
            for (const DmaIdEntry* e = row->entries; row->area == kDmaAreaPrinterData && e->functionId; ++e)
                if (e->functionId == id) {
                    const size_t bytes = e->kind == kDmaKindText ? e->capacity : size_t(Dma_KindWidth(e->kind));
                    std::memset(out.data() + e->offset, 0, std::min(bytes, size - size_t(e->offset)));
                }
    return out;
}

TEST_P(Ddm, SavesThePrinterDataBlockInSevenChunks) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    const WORD tray2 = publicOf(0x1C0);
    EXPECT_EQ(tray2, 0x1001);
    ASSERT_EQ(api.SetValue(c, tray2, 1, 0), 1);
    std::vector<BYTE> block(reinterpret_cast<BYTE*>(c->printerData), reinterpret_cast<BYTE*>(c->printerData) + 4736);
    ASSERT_EQ(api.SaveData(c), 1);
    // Saved twice, the writer takes each of its two sets of names in turn.
    ASSERT_EQ(api.SaveData(c), 1);
    for (int pass = 0; pass < 2; ++pass) {
        const StoredChunks chunks = storedChunks(printer, u"PrinterData");
        EXPECT_EQ(chunks.size, 4736u);
        EXPECT_EQ(chunks.chunkBytes, (std::vector<DWORD>{768, 768, 768, 768, 768, 768, 128}));
        if (pass == 0) {
            ASSERT_EQ(api.SaveData(c), 1);
        }
    }
    void* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(PrinterData_ReadChunked(printer, &data, &size, u"PrinterData", u"PrinterDataSize"), 1);
    ASSERT_EQ(size, 4736u);
    EXPECT_EQ(withoutUserFields(static_cast<BYTE*>(data), size), withoutUserFields(block.data(), block.size()));
    Mem_Free(data);
    EXPECT_EQ(api.Termination(c), 1);
}

TEST_P(Ddm, DeletedSenderLeavesTheOthersNumberedFromOne) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    for (const char* name : {"Alice", "Bob", "Carol"}) ASSERT_EQ(api.ApplyData(c, 3, name), 1) << name;
    ASSERT_EQ(c->faxSenders.count, 3u);
    ASSERT_EQ(api.DeleteData(c, 3, "Bob"), 1);
    ASSERT_EQ(api.SaveData(c), 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Tarn Zanto\\TZ Orvik Printer Driver\\DirectFax\\SenderInfo",
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    std::set<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[257];
        DWORD units = 257, bytes = 0;
        if (RegEnumValueW(key, i, name, &units, nullptr, nullptr, nullptr, &bytes) != ERROR_SUCCESS) break;
        names.insert(std::u16string(name, units));
        EXPECT_EQ(bytes, 706u);
    }
    RegCloseKey(key);
    EXPECT_EQ(names, (std::set<std::u16string>{u"ORVIK_FAX_SENDER1", u"ORVIK_FAX_SENDER2"}));
    EXPECT_EQ(api.Termination(c), 1);
    // Read again, the two senders come back in their order.
    c = open();
    ASSERT_NE(c, nullptr);
    DWORD size = 0;
    EXPECT_EQ(api.GetSupportNameList(c, 3, &size, nullptr), -5);
    std::vector<char> list(size);
    ASSERT_EQ(api.GetSupportNameList(c, 3, &size, list.data()), 1);
    EXPECT_EQ(std::string(list.data(), list.size()), std::string("Alice\0Carol\0\0", 13));
    EXPECT_EQ(api.Termination(c), 1);
}

TEST_P(Ddm, NameListOfFaxAddressesIsAlwaysEmpty) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    char list[8];
    std::memset(list, 'x', sizeof list);
    DWORD size = sizeof list;
    ASSERT_EQ(api.GetSupportNameList(c, 5, &size, list), 1);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 0);
    EXPECT_EQ(api.GetSupportNameList(c, 7, &size, list), -19);
    EXPECT_EQ(api.Termination(c), 1);
}

TEST_P(Ddm, BlobSizeAndFetchAgreeWithItsHeader) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(api.ApplyData(c, 2, "Draft"), 1);
    DWORD size = 0;
    ASSERT_EQ(api.GetDDMSetting(c, &size, nullptr), -5);
    ASSERT_GT(size, 280u);
    std::vector<BYTE> blob(size);
    DWORD small = size - 1;
    EXPECT_EQ(api.GetDDMSetting(c, &small, blob.data()), -5);
    EXPECT_EQ(small, size);
    ASSERT_EQ(api.GetDDMSetting(c, &size, blob.data()), 1);
    WORD headerSize = 0, items = 0;
    DWORD total = 0;
    std::memcpy(&headerSize, blob.data(), 2);
    std::memcpy(&items, blob.data() + 272, 2);
    std::memcpy(&total, blob.data() + 276, 4);
    EXPECT_EQ(headerSize, 280);
    EXPECT_EQ(total, size);
    EXPECT_GE(items, 2);  // the stamp and the device mode's own settings
    EXPECT_STREQ(reinterpret_cast<char*>(blob.data() + 2), "Corvane M714e PCL XL");
    EXPECT_EQ(api.Termination(c), 1);
    // The blob is a seed of the settings check's fuzz target (scripts/fuzz-docprop.sh).
    if (const char* dir = std::getenv("M714E_DOCPROP_SEEDS_OUT")) {
        std::ofstream seed(std::string(dir) + "/settings_blob_" + std::to_string(size), std::ios::binary);
        seed.write(reinterpret_cast<const char*>(blob.data()), std::streamsize(blob.size()));
    }
}

TEST_P(Ddm, ForeignOrShortBlobLeavesTheContextUnchanged) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    DWORD size = 0;
    ASSERT_EQ(api.GetDDMSetting(c, &size, nullptr), -5);
    std::vector<BYTE> blob(size);
    ASSERT_EQ(api.GetDDMSetting(c, &size, blob.data()), 1);
    ASSERT_EQ(api.SetValue(c, kPlainNumber, 3, 0), 1);
    const BYTE* dm = reinterpret_cast<const BYTE*>(c->devmode);
    const std::vector<BYTE> before(dm, dm + c->devmodeSize + kDrvNdevSize);
    struct Case {
        const char* what;
        size_t at;
        BYTE flip;
        DWORD cut;
        int result;
    } const cases[] = {
        {"another model", 264, 0x40, 0, -24},
        {"another driver", 2, 0x20, 0, -24},
        {"header size", 0, 0x01, 0, -24},
        {"one byte short", 0, 0, 1, -10},
        {"only the header", 0, 0, size - 280, -10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<BYTE> bad = blob;
        if (k.flip) bad[k.at] ^= k.flip;
        EXPECT_EQ(api.SetDDMSetting(c, size - k.cut, bad.data()), k.result);
        EXPECT_EQ(std::memcmp(before.data(), dm, before.size()), 0);
    }
    // The blob taken back whole restores what it carried.
    ASSERT_EQ(api.SetDDMSetting(c, size, blob.data()), 1);
    INT32 v = 0;
    ASSERT_EQ(api.GetValue(c, kPlainNumber, &v, 0), 1);
    EXPECT_NE(v, 3);
    EXPECT_EQ(api.Termination(c), 1);
}

TEST_P(Ddm, EveryCutOfABlobIsRefusedWithoutAReadPastIt) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(api.ApplyData(c, 2, "Draft"), 1);
    ASSERT_EQ(api.ApplyData(c, 5, nullptr), 1);
    DWORD size = 0;
    ASSERT_EQ(api.GetDDMSetting(c, &size, nullptr), -5);
    std::vector<BYTE> blob(size);
    ASSERT_EQ(api.GetDDMSetting(c, &size, blob.data()), 1);
    const BYTE* dm = reinterpret_cast<const BYTE*>(c->devmode);
    const std::vector<BYTE> before(dm, dm + c->devmodeSize + kDrvNdevSize);
    // Each cut claims to be whole: the items it lacks must be found missing, not read.
    for (DWORD n = 280; n < size; ++n) {
        std::vector<BYTE> cut(blob.begin(), blob.begin() + n);
        std::memcpy(cut.data() + 276, &n, 4);
        ASSERT_EQ(api.SetDDMSetting(c, n, cut.data()), -10) << n;
    }
    EXPECT_EQ(std::memcmp(before.data(), dm, before.size()), 0);
    EXPECT_EQ(api.Termination(c), 1);
}

TEST_P(Ddm, BlobFromOnePrinterMakesAnotherAlike) {
    HANDLE second = ddmtest::installPrinter(u"Corvane M714e (2)");
    ASSERT_NE(second, nullptr);
    DdmContext* a = open();
    DdmContext* b = api.Initialize("Corvane M714e (2)");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(api.SetValue(a, kPlainNumber, 3, 0), 1);
    ASSERT_EQ(api.SetValue(a, 0x1001, 1, 0), 1);
    ASSERT_EQ(api.ApplyData(a, 2, "Draft"), 1);
    ASSERT_EQ(api.ApplyData(a, 3, "Alice"), 1);
    auto blobOf = [&](DdmContext* c) {
        DWORD size = 0;
        EXPECT_EQ(api.GetDDMSetting(c, &size, nullptr), -5);
        std::vector<BYTE> blob(size);
        EXPECT_EQ(api.GetDDMSetting(c, &size, blob.data()), 1);
        return blob;
    };
    const std::vector<BYTE> fromA = blobOf(a);
    EXPECT_NE(blobOf(b), fromA);
    ASSERT_EQ(api.SetDDMSetting(b, DWORD(fromA.size()), fromA.data()), 1);
    EXPECT_EQ(blobOf(b), fromA);
    INT32 v = 0;
    ASSERT_EQ(api.GetValue(b, kPlainNumber, &v, 0), 1);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(api.Termination(a), 1);
    EXPECT_EQ(api.Termination(b), 1);
    ClosePrinter(second);
}

TEST_P(Ddm, EncodesTextAsTheDriverStoresIt) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    DWORD size = 0;
    EXPECT_EQ(api.EncryptString(c, 0, 0, "abc", 4, nullptr, &size), -5);
    EXPECT_EQ(size, 5u);
    char out[16];
    std::memset(out, 'x', sizeof out);
    size = 4;
    EXPECT_EQ(api.EncryptString(c, 0, 0, "abc", 4, out, &size), -5);
    size = 5;
    ASSERT_EQ(api.EncryptString(c, 0, 0, "abc", 4, out, &size), 1);
    EXPECT_EQ(std::strlen(out), 4u);
    // Back through Base64 and the driver's scramble key, the text itself.
    BYTE decoded[8] = {};
    int n = 0;
    ASSERT_EQ(Base64_Decode(out, 4, decoded, &n, sizeof decoded), 0);
    ASSERT_EQ(n, 3);
    BYTE key[4];
    TextScramble_GetKey(key);
    for (int i = 0; i < 3; ++i) decoded[i] ^= key[i];
    EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), 3), "abc");
    struct Case {
        DWORD flag;
        const char* text;
        WORD room;
        int result;
    } const refused[] = {{1, "abc", 4, -10}, {0, "abc", 3, -10}, {0, nullptr, 4, -10}};
    for (const Case& k : refused) {
        size = sizeof out;
        EXPECT_EQ(api.EncryptString(c, k.flag, 0, k.text, k.room, out, &size), k.result);
    }
    size = sizeof out;
    EXPECT_EQ(api.EncryptString(c, 0, 0, "", 1, out, &size), 1);
    EXPECT_EQ(out[0], 0);
    size = 3;
    EXPECT_EQ(api.EncryptString(c, 0, 0, "abc", 4, nullptr, &size), -10);
    EXPECT_EQ(api.EncryptString(nullptr, 0, 0, "abc", 4, out, &size), -10);
    EXPECT_EQ(api.Termination(c), 1);
}

// The N_Dev value with a DFAX001 block whose header counts `count` addresses and holds `held`.
void storeFaxBlock(HANDLE printer, WORD count, WORD held) {
    DddHandle* description = Ddd_Open(printer);
    ASSERT_NE(description, nullptr);
    std::vector<BYTE> dfax(kDfaxHeadBytes + size_t(held) * kDfaxEntryBytes, 0);
    const char16_t tag[8] = u"DFAX001";
    std::memcpy(dfax.data(), tag, 16);
    std::memcpy(dfax.data() + 16, &count, 2);
    std::vector<BYTE> ndev(kDrvNdevSize, 0);
    ASSERT_EQ(NdevBlock_Store(printer, description, kStorePrinterData, dfax.data(), WORD(dfax.size()), ndev.data(),
                              kDrvNdevSize),
              1);
    (void)Ddd_Close(description);
}

TEST_P(Ddm, FaxAddressCountIsCheckedAgainstItsBytes) {
    struct Case {
        WORD count, held;
        bool opens;
    } const cases[] = {{2, 2, true}, {0, 0, true}, {3, 1, false}, {1, 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.count << " of " << k.held);
        storeFaxBlock(printer, k.count, k.held);
        DdmContext* c = api.Initialize(kPrinterA);
        EXPECT_EQ(c != nullptr, k.opens);
        if (!c) continue;
        EXPECT_EQ(c->faxAddresses.count, k.count);
        EXPECT_EQ(api.Termination(c), 1);
    }
}

TEST_P(Ddm, UnstoredDeviceSettingsAreTheDriversDefaults) {
    DrvDevmode defaults{};
    HANDLE second = ddmtest::installPrinter(u"Corvane M714e (2)", &defaults);
    ASSERT_NE(second, nullptr);
    // Never stored: the driver's defaults, as the driver itself reads the printer.
    ASSERT_EQ(DeletePrinterDataW(second, const_cast<LPWSTR>(u"N_DevSize")), DWORD(ERROR_SUCCESS));
    DdmContext* c = api.Initialize("Corvane M714e (2)");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE*>(c->devmode) + kDrvShortSize, defaults.ndev, kDrvNdevSize), 0);
    EXPECT_EQ(api.Termination(c), 1);
    // Stored but unreadable is no such case: nothing is opened over it.
    DWORD claimed = 5000;
    ASSERT_EQ(SetPrinterDataW(second, const_cast<LPWSTR>(u"N_DevSize"), REG_DWORD, reinterpret_cast<BYTE*>(&claimed), 4),
              DWORD(ERROR_SUCCESS));
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(api.Initialize("Corvane M714e (2)"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA)) << "the failure names its reason";
    ClosePrinter(second);
}

TEST_P(Ddm, AddedFaxAddressIsSavedWhereTheDriverReadsIt) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->faxAddresses.count, 0u);
    ASSERT_EQ(api.ApplyData(c, 5, nullptr), 1);
    ASSERT_EQ(api.ApplyData(c, 5, nullptr), 1);
    EXPECT_EQ(c->faxAddresses.count, 2u);
    ASSERT_EQ(api.SaveData(c), 1);
    EXPECT_EQ(api.DeleteAllData(c, 2), -19);
    ASSERT_EQ(api.DeleteAllData(c, 5), 1);
    EXPECT_EQ(c->faxAddresses.count, 0u);
    EXPECT_EQ(api.Termination(c), 1);
    // The driver's reader takes the N_Dev value with its two addresses.
    DddHandle* description = Ddd_Open(printer);
    ASSERT_NE(description, nullptr);
    void* dfax = nullptr;
    std::vector<BYTE> ndev(kDrvNdevSize);
    ASSERT_EQ(NdevBlock_Load(printer, description, kStorePrinterData, &dfax, ndev.data()), 1);
    ASSERT_NE(dfax, nullptr);
    WORD count = 0;
    std::memcpy(&count, static_cast<BYTE*>(dfax) + 16, 2);
    EXPECT_EQ(count, 2);
    Mem_Free(dfax);
    (void)Ddd_Close(description);
    c = open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->faxAddresses.count, 2u);
    EXPECT_EQ(api.AccessibleData(c, 5, reinterpret_cast<const char*>(UINT_PTR(2))), 1);
    EXPECT_EQ(api.AccessibleData(c, 5, reinterpret_cast<const char*>(UINT_PTR(3))), -20);
    EXPECT_EQ(api.Termination(c), 1);
}

TEST_P(Ddm, PaperMarginGoesIntoThePrinterWideArray) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(api.ApplyData(c, 4, "210"), 1);
    ASSERT_EQ(c->paperMargins.count, 1u);
    ASSERT_EQ(api.SaveData(c), 1);
    EXPECT_EQ(api.Termination(c), 1);
    MarginTable* table = PaperMargin_Load(printer);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, 1u);
    PaperMargin stored{};
    EXPECT_EQ(PaperMargin_Find(printer, table, 210, &stored), kMarginOk);
    (void)PaperMargin_Free(table);  // released; nothing to report
}

TEST_P(Ddm, BlocksInAFileGoToATemporaryFileRemovedAtTheEnd) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(api.SetStringData(c, 0x176, "", 1), 1);
    std::vector<BYTE> dm(c->devmodeSize);
    DWORD size = DWORD(dm.size());
    ASSERT_EQ(api.ExtractDevmodeEx(c, &size, dm.data(), 2), 1);
    ASSERT_NE(c->tempFile, nullptr);
    const std::string name = c->tempFile;
    const fs::path file = plat::hostPath(plat::fromUtf8(name));
    EXPECT_GT(fs::file_size(file), kNdevHeadBytes + kDrvNdevSize);
    // The setting that named the file has its own text again.
    char text[300] = {};
    DWORD room = sizeof text;
    ASSERT_EQ(api.GetStringData(c, 0x176, text, &room), 1);
    EXPECT_STREQ(text, "");
    // A second extraction uses the same file.
    ASSERT_EQ(api.ExtractDevmodeEx(c, &size, dm.data(), 2), 1);
    EXPECT_EQ(std::string(c->tempFile), name);
    EXPECT_EQ(api.Termination(c), 1);
    EXPECT_FALSE(fs::exists(file));
}

TEST_P(Ddm, PerUserSaveKeepsTheUsersOwnBlocks) {
    DdmContext* shared = open(0);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(api.SaveDataForUser(shared), -10);  // the shared data of this driver is saved whole only
    EXPECT_EQ(api.Termination(shared), 1);
    // The printer's identity, which the driver gives a printer when it first stores user data,
    // names the user's key; the user's own save may not write the printer's data to make one.
    BYTE id[kPrnIdBytes];
    ASSERT_EQ(PrnId_Create(printer, id), 1);
    ASSERT_EQ(PrnId_Write(printer, id), 1);
    DdmContext* c = open(1);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(api.SetValue(c, kPlainNumber, 3, 0), 1);
    ASSERT_EQ(api.SaveDataForUser(c), 1);
    EXPECT_EQ(api.Termination(c), 1);
    // The user's own device mode and N_Dev value; the printer's default stays as it was.
    DWORD needed = 0;
    GetPrinterW(printer, 9, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    ASSERT_TRUE(GetPrinterW(printer, 9, info.data(), needed, &needed));
    const auto* user = reinterpret_cast<const BYTE*>(reinterpret_cast<PRINTER_INFO_9W*>(info.data())->pDevMode);
    ASSERT_NE(user, nullptr);
    DddHandle* description = Ddd_Open(printer);
    void* value = nullptr;
    DWORD bytes = 0;
    EXPECT_EQ(UserReg_ReadSized(printer, description, &value, &bytes, u"N_Dev", u"N_DevSize"), 1);
    EXPECT_EQ(bytes, kNdevHeadBytes + kDrvNdevSize);
    Mem_Free(value);
    (void)Ddd_Close(description);
    // Opened again per user, the change is there.
    c = open(1);
    ASSERT_NE(c, nullptr);
    INT32 v = 0;
    ASSERT_EQ(api.GetValue(c, kPlainNumber, &v, 0), 1);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(api.Termination(c), 1);
}

TEST_P(Ddm, StoredUserRecordShorterThanItsVersionIsRefused) {
    DddHandle* description = Ddd_Open(printer);
    ASSERT_NE(description, nullptr);
    struct Case {
        WORD version;
        DWORD bytes;
        bool opens;
    } const cases[] = {{3, 980, true}, {3, 979, false}, {2, 556, true}, {2, 555, false}, {1, 483, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "version " << k.version << ", " << k.bytes << " bytes");
        std::vector<BYTE> record(k.bytes, 0);
        std::memcpy(record.data(), &k.version, 2);
        ASSERT_EQ(UserReg_SetValue(printer, description, record.data(), k.bytes, REG_BINARY, nullptr,
                                   u"UserSettingInfo"),
                  1);
        DdmContext* c = api.Initialize(kPrinterA);
        EXPECT_EQ(c != nullptr, k.opens);
        if (c) {
            EXPECT_EQ(api.Termination(c), 1);
        }
    }
    (void)Ddd_Close(description);  // read only
}

TEST_P(Ddm, BlobTmbBlockMustHoldWhatItStates) {
    DddHandle* description = Ddd_Open(printer);
    ASSERT_NE(description, nullptr);
    const BYTE tray[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(TmbBlock_Store(printer, description, kStorePrinterData, tray, sizeof tray), 1);
    (void)Ddd_Close(description);
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    DWORD size = 0;
    ASSERT_EQ(api.GetDDMSetting(c, &size, nullptr), -5);
    std::vector<BYTE> blob(size);
    ASSERT_EQ(api.GetDDMSetting(c, &size, blob.data()), 1);
    // The TMBInfo item comes last: its block's header, then the six bytes.
    ASSERT_EQ(std::memcmp(blob.data() + size - 6, tray, 6), 0);
    const DWORD claimed = 7;
    std::memcpy(blob.data() + size - 10, &claimed, 4);
    EXPECT_EQ(api.SetDDMSetting(c, size, blob.data()), -10);
    BYTE out[16] = {};
    DWORD room = sizeof out;
    ASSERT_EQ(api.GetTMBData(c, &room, out), 1);
    EXPECT_EQ(room, 6u);
    EXPECT_EQ(api.Termination(c), 1);
}

TEST_P(Ddm, TmbDataAccessors) {
    DddHandle* description = Ddd_Open(printer);
    ASSERT_NE(description, nullptr);
    const BYTE tray[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(TmbBlock_Store(printer, description, kStorePrinterData, tray, sizeof tray), 1);
    (void)Ddd_Close(description);
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    BYTE out[16] = {};
    DWORD size = 2;
    EXPECT_EQ(api.GetTMBData(c, &size, out), -5);
    EXPECT_EQ(size, 6u);
    size = sizeof out;
    ASSERT_EQ(api.GetTMBData(c, &size, out), 1);
    EXPECT_EQ(std::memcmp(out, tray, 6), 0);
    EXPECT_EQ(api.GetTMBData(c, &size, nullptr), -10);
    const BYTE longer[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    ASSERT_EQ(api.SetTMBData(c, sizeof longer, longer), 1);
    EXPECT_EQ(api.SetTMBData(c, 0, longer), -10);
    ASSERT_EQ(api.SaveData(c), 1);
    EXPECT_EQ(api.Termination(c), 1);
    description = Ddd_Open(printer);
    void* tmb = nullptr;
    DWORD tmbSize = 0;
    ASSERT_EQ(TmbBlock_Load(printer, description, kStorePrinterData, &tmb, &tmbSize), 1);
    ASSERT_EQ(tmbSize, sizeof longer);
    EXPECT_EQ(std::memcmp(tmb, longer, sizeof longer), 0);
    Mem_Free(tmb);
    (void)Ddd_Close(description);
}

TEST_P(Ddm, FontTableInAnsiBothWays) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    const char table[] = "Arial\0Helvetica\0";
    EXPECT_EQ(api.SetFontTable(c, sizeof table - 1, table), -10);  // ends past its bytes
    ASSERT_EQ(api.SetFontTable(c, sizeof table, table), 1);
    EXPECT_EQ(c->fontTableSize, 2 * (sizeof table));  // stored wide
    DWORD size = 0;
    EXPECT_EQ(api.GetFontTable(c, &size, nullptr), -5);
    EXPECT_EQ(size, sizeof table);
    std::vector<char> back(size);
    ASSERT_EQ(api.GetFontTable(c, &size, back.data()), 1);
    EXPECT_EQ(std::string(back.data(), size), std::string(table, sizeof table));
    ASSERT_EQ(api.SaveData(c), 1);
    EXPECT_EQ(api.Termination(c), 1);
    WCHAR* stored = FontSub_Load(printer);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::u16string(stored), u"Arial");
    EXPECT_EQ(std::u16string(stored + 6), u"Helvetica");
    Mem_Free(stored);
}

TEST_P(Ddm, SupportedIdsAscending) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    DWORD size = 0, count = 0;
    EXPECT_EQ(api.GetSupportIDList(c, 2, &size, &count, nullptr), -19);
    ASSERT_EQ(api.GetSupportIDList(c, 1, &size, &count, nullptr), -5);
    ASSERT_GT(count, 100u);
    EXPECT_EQ(size, 2 * count);
    std::vector<WORD> ids(count);
    ASSERT_EQ(api.GetSupportIDList(c, 1, &size, &count, ids.data()), 1);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_NE(std::find(ids.begin(), ids.end(), WORD(0x121)), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), WORD(0x1001)), ids.end());
    EXPECT_EQ(api.Termination(c), 1);
}

// The 32-bit build on this 64-bit driver binds the modeaccess the driver's profile file names.
TEST_P(Ddm, BindsTheModeaccessOfItsBuild) {
    DdmContext* c = open();
    ASSERT_NE(c, nullptr);
    char file[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(c->modeAccess, file, MAX_PATH), 0u);
    const bool is32 = std::u16string(GetParam()) == u"ddmstore32.dll";
    EXPECT_NE(std::string(file).find(is32 ? "modeaccess32" : "modeaccess."), std::string::npos) << file;
    EXPECT_EQ(api.Termination(c), 1);
}

TEST_P(Ddm, ProfileWithoutTheDriverNamesNoModeaccessForThe32BitBuild) {
    const fs::path profile = plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\M714E.TBL");
    ASSERT_TRUE(fs::exists(profile));
    {
        std::ofstream out(profile, std::ios::trunc);
        out << "[DMAccessDLL]\nAnother_Driver=modeaccess32.dll\n";
    }
    DdmContext* c = api.Initialize(kPrinterA);
    const bool is32 = std::u16string(GetParam()) == u"ddmstore32.dll";
    // The 64-bit build takes its modeaccess from the configuration module's strings instead.
    EXPECT_EQ(c == nullptr, is32);
    if (c) {
        EXPECT_EQ(api.Termination(c), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, Ddm, ::testing::Values(u"ddmstore.dll", u"ddmstore32.dll"),
                         [](const auto& info) { return std::u16string(info.param) == u"ddmstore.dll" ? "ddmstore" : "ddmstore32"; });

}  // namespace
