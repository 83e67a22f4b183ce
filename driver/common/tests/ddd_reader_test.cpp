// The description reader and the description access over the compiled M714e description and
// small purpose-made fixtures, including truncated and corrupted files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <winspool.h>

#include "ddd_access.h"
#include "module_paths.h"
#include "ddd_exercise.h"
#include "ddd_settings.h"
#include "model_fixture.h"
#include "drvmem.h"

namespace fs = std::filesystem;

namespace {

const WCHAR kDriverDir[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

fs::path hostDriverDir() {
    return fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/System32/spool/drivers/x64/3";
}

std::vector<BYTE> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::u16string driverPath(const char16_t* name) { return std::u16string(kDriverDir) + name; }

std::u16string text(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(u"<null>"); }

// The compiled model description installed in the simulated driver directory.
class ModelDescription : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(hostDriverDir());
        for (const char* name : {"M714E.DDD", "M714ERES.DDD"})
            fs::copy_file(fs::path(M714E_BIN_DIR) / name, hostDriverDir() / name, fs::copy_options::overwrite_existing);
        handle = Ddd_OpenPath(driverPath(u"M714E.DDD").c_str());
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override {
        if (handle) {
            EXPECT_EQ(Ddd_Close(handle), 1);
        }
    }
    DddValue* record(WORD kind, WORD id, WORD option = 0, int full = 1) {
        DddValue* v = nullptr;
        EXPECT_EQ(Ddd_GetRecord(full, handle->main, handle->secondary, kind, id, option, &v), kDddOk)
            << "kind " << kind << " id " << id;
        return v;
    }
    DddHandle* handle = nullptr;
};

TEST_F(ModelDescription, HeaderAndVersions) {
    int err = -1;
    WCHAR* name = Ddd_GetHeaderName(handle, &err);
    EXPECT_EQ(text(name), u"Corvane M714e PCL XL");
    EXPECT_EQ(err, 0);
    Mem_Free(name);
    EXPECT_EQ(handle->main->packedVersion, Version_Pack(3, 20, 1105));
    EXPECT_EQ(handle->main->formatVersion, 5632u);
    EXPECT_EQ(handle->main->role, kDddRoleMain);
    EXPECT_EQ(handle->secondary->role, kDddRoleSecondary);
    EXPECT_EQ(Ddd_CurrentFormatVersion(), 5632u);
}

TEST_F(ModelDescription, Entries) {
    DddReader* r = handle->main;
    EXPECT_EQ(Ddd_GetNumber(r, 4, 2, 0), 999u);
    EXPECT_EQ(Ddd_GetNumber(r, 26, 4, 0), 0x0464000Du);
    EXPECT_EQ(Ddd_GetNumber(r, 41, 2, 0), 10u);
    EXPECT_EQ(Ddd_GetColorKind(handle), 2);
    EXPECT_EQ(Ddd_GetEntry7(handle), 1);
    EXPECT_EQ(Ddd_GetEntryCount(r, 3), 3);
    EXPECT_EQ(Ddd_GetEntryCount(r, 36), 13);
    EXPECT_EQ(Ddd_FindEntry(r, 42), nullptr);

    struct { WORD n; const char16_t* want; } modules[] = {
        {0, u"m714eui.dll"}, {3, u"ownerstamp.dll"}, {4, u"m714eclr.dll"}, {6, u"devconfig.dll"},
        {14, u"bidiwatch.exe"}, {12, nullptr}, {13, nullptr}, {21, nullptr},
    };
    for (auto& m : modules) {
        WCHAR* s = nullptr;
        WORD res = Ddd_GetModuleName(r, m.n, &s);
        if (m.want) {
            EXPECT_EQ(res, kDddOk) << m.n;
            EXPECT_EQ(text(s), m.want);
        } else {
            EXPECT_EQ(res, kDddBad) << m.n;
            EXPECT_EQ(s, nullptr);
        }
        Mem_Free(s);
    }
    WCHAR* s = nullptr;
    EXPECT_EQ(Ddd_GetRegistryPath(r, 1, &s), kDddOk);
    EXPECT_EQ(text(s), u"SOFTWARE\\Corvane\\M714e\\Printers");
    Mem_Free(s);
    EXPECT_EQ(Ddd_GetString(r, 35, 2, &s), kDddBad);  // index equal to the count
    EXPECT_EQ(s, nullptr);
    WORD count = 0;
    void* caps = nullptr;
    ASSERT_EQ(Ddd_GetArray(r, 39, 4, &count, &caps), kDddOk);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(*static_cast<DWORD*>(caps), 0x8803u);
    Mem_Free(caps);
}

TEST_F(ModelDescription, EveryRecordOfEveryKindReads) {
    const WORD kinds[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    for (WORD kind : kinds) {
        WORD count = Ddd_GetCount(handle->main, kind);
        EXPECT_GT(count, 0) << "kind " << kind;
        for (WORD i = 1; i <= count; ++i) {
            DddValue* v = nullptr;
            ASSERT_EQ(Ddd_GetRecordById(1, handle->main, handle->secondary, kind, i, &v), kDddOk)
                << "kind " << kind << " row " << i;
            EXPECT_EQ(v->kind, kind);
            EXPECT_EQ(v->role, (kind == 12 || kind == 18) ? kDddRoleSecondary : kDddRoleMain);
            EXPECT_EQ(DddValue_Free(&v, -1), kDddOk);
            EXPECT_EQ(v, nullptr);
        }
        DddValue* v = nullptr;
        EXPECT_EQ(Ddd_GetRecordById(1, handle->main, handle->secondary, kind, WORD(count + 1), &v), kDddNotFound);
        EXPECT_EQ(Ddd_GetRecordById(1, handle->main, handle->secondary, kind, 0, &v), kDddNotFound);
    }
}

TEST_F(ModelDescription, SettingsAndOptions) {
    auto* paper = reinterpret_cast<DddSetting*>(record(4, 8));
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(text(paper->name), u"Paper Size");
    EXPECT_EQ(paper->controlKind, 2);
    EXPECT_EQ(paper->options.count, 9);
    EXPECT_EQ(paper->defaultOption, 1);
    EXPECT_EQ(paper->rules7.count, 1);
    DddValue* v = &paper->head;
    DddValue_Free(&v, 4);

    auto* a4 = reinterpret_cast<DddOption*>(record(4, 8, 1));
    ASSERT_NE(a4, nullptr);
    EXPECT_EQ(a4->head.kind, 14);
    EXPECT_EQ(text(a4->name), u"A4");
    EXPECT_EQ(a4->linkKind, 10);
    EXPECT_EQ(a4->linkId, 9);
    EXPECT_EQ(a4->value.kind, 2);
    SHORT code;
    std::memcpy(&code, a4->value.data, 2);
    EXPECT_EQ(code, 9);
    v = &a4->head;
    DddValue_Free(&v, -1);

    auto* tray = reinterpret_cast<DddOption*>(record(3, 4097, 2));
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->head.kind, 13);
    EXPECT_EQ(tray->value.kind, 1);
    EXPECT_EQ(tray->value.number, 1u);
    v = &tray->head;
    DddValue_Free(&v, -1);

    auto* folder = reinterpret_cast<DddOption*>(record(4, 1829, 1));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(text(static_cast<const WCHAR*>(folder->value.data)), u"C:\\Users\\Public\\Documents");
    v = &folder->head;
    DddValue_Free(&v, -1);

    DddValue* none = nullptr;
    EXPECT_EQ(Ddd_GetRecord(1, handle->main, handle->secondary, 4, 7, 3, &none), kDddNotFound);
    EXPECT_EQ(Ddd_GetRecord(1, handle->main, handle->secondary, 5, 1, 1, &none), kDddBad);
    EXPECT_EQ(Ddd_GetRecord(1, handle->main, handle->secondary, 4, 4242, 0, &none), kDddNotFound);
    EXPECT_EQ(Ddd_GetRecord(1, handle->main, handle->secondary, 2, 1, 0, &none), kDddBad);
    EXPECT_EQ(DddReader_SeekKindTable(handle->main, 24, 4), kDddNotFound);
    WCHAR* name = nullptr;
    EXPECT_EQ(Ddd_GetRecordText(handle->main, handle->secondary, 4, 16, 3, &name), kDddOk);
    EXPECT_EQ(text(name), u"Short Edge");
    Mem_Free(name);
}

TEST_F(ModelDescription, PapersRangesAndSources) {
    auto* a4 = reinterpret_cast<DddPaper*>(record(10, 9));
    ASSERT_NE(a4, nullptr);
    EXPECT_EQ(text(a4->name), u"A4");
    EXPECT_EQ(a4->slots[0][0].a, 2100);  // size
    EXPECT_EQ(a4->slots[0][0].b, 2970);
    EXPECT_EQ(a4->slots[0][1].a, 2016);  // second size pair
    EXPECT_EQ(a4->slots[1][0].a, 42);    // offsets (R3)
    EXPECT_EQ(a4->slots[2][0].a, 2100);  // minimum (R2)
    DddValue* v = &a4->head;
    DddValue_Free(&v, -1);

    auto* custom = reinterpret_cast<DddPaper*>(record(10, 256));
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->slots[2][0].a, 762);
    EXPECT_EQ(custom->slots[2][1].b, 3556);
    v = &custom->head;
    DddValue_Free(&v, -1);

    auto* mp = reinterpret_cast<DddSizeRanges*>(record(5, 4));
    ASSERT_NE(mp, nullptr);
    EXPECT_EQ(text(mp->name), u"Multipurpose Tray");
    EXPECT_EQ(mp->range[0].a, 762);
    EXPECT_EQ(mp->range[1].b, 3556);
    EXPECT_EQ(mp->items.count, 9);
    EXPECT_EQ(text(mp->tip), u"Manual feed");
    v = &mp->head;
    DddValue_Free(&v, -1);
}

TEST_F(ModelDescription, RulesWithArrayReferences) {
    auto* rule = reinterpret_cast<DddRule*>(record(8, 1));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->trigger.functionId, 16);
    EXPECT_EQ(rule->trigger.op, 2);
    ASSERT_EQ(rule->conditions.count, 2);
    EXPECT_EQ(rule->conditions.items[0].connector, 4);
    DddTypedValue& ref = rule->conditions.items[1].item.value;
    EXPECT_EQ(ref.kind, 128);
    ASSERT_EQ(Ddd_ReadArrayRecord(handle->main, handle->secondary, &ref), kDddOk);
    EXPECT_EQ(ref.kind, 2);
    EXPECT_EQ(ref.count, 3);
    EXPECT_EQ(ref.length, 2);
    const BYTE* e = static_cast<const BYTE*>(ref.data);
    EXPECT_EQ(e[0] | (e[1] << 8), 9);
    EXPECT_EQ(e[4] | (e[5] << 8), 5);
    ASSERT_EQ(rule->actions.count, 1);
    DddValue* v = &rule->head;
    DddValue_Free(&v, -1);

    // Flags arrays are widened to 32-bit values the value owns.
    DddTypedValue flags{};
    flags.kind = 128;
    flags.count = 1;
    flags.number = 2;
    ASSERT_EQ(Ddd_ReadArrayRecord(handle->main, handle->secondary, &flags), kDddOk);
    EXPECT_EQ(flags.kind, 1);
    EXPECT_EQ(flags.length, 4);
    ASSERT_EQ(flags.count, 3);
    EXPECT_EQ(static_cast<const DWORD*>(flags.data)[2], 1u);
    EXPECT_TRUE(flags.owned);
    DddTypedValue_Release(&flags);
}

TEST_F(ModelDescription, FontsPicturesAndCommands) {
    auto* font = reinterpret_cast<DddFont*>(record(11, 1));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(text(font->name), u"CG Times");
    ASSERT_EQ(font->stringsA.count, 2);
    EXPECT_EQ(text(font->stringsA.items[0]), u"Times New Roman");
    ASSERT_NE(font->data, nullptr);
    // The metrics block follows a 6-byte head (u16 version, u32 size).
    EXPECT_EQ(font->data[6 + 29], 32);   // first single-byte code of the metrics block
    EXPECT_EQ(font->data[6 + 30], 126);
    ASSERT_EQ(font->values.count, 2);  // the PCL XL font name and its symbol set
    DddValue* v = &font->head;
    DddValue_Free(&v, -1);
    auto* partial = reinterpret_cast<DddFont*>(record(11, 1, 0, 0));
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->data, nullptr);  // the metrics come only with a full read
    v = &partial->head;
    DddValue_Free(&v, -1);

    WORD w = 0, h = 0;
    BYTE* dib = Ddd_GetPicture(handle->main, handle->secondary, 1, &w, &h);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 64);
    LONG biWidth;
    std::memcpy(&biWidth, dib + 4, 4);
    EXPECT_EQ(biWidth, 96);
    Mem_Free(dib);

    auto* cmd = reinterpret_cast<DddCommand*>(record(15, 1));
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(text(cmd->command), u"@PJL JOB MODE=");
    EXPECT_EQ(text(cmd->fixed), u"PRINTER");
    EXPECT_EQ(cmd->flags, 1);
    v = &cmd->head;
    DddValue_Free(&v, -1);

    auto* preset = reinterpret_cast<DddPreset*>(record(21, 2));
    ASSERT_NE(preset, nullptr);
    ASSERT_EQ(preset->count, 2);
    EXPECT_EQ(preset->items[1].functionId, 16);
    v = &preset->head;
    DddValue_Free(&v, -1);

    auto* list = reinterpret_cast<DddStringList*>(record(22, 1));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->strings.count, 3);
    EXPECT_EQ(text(list->strings.items[2]), u"PrinterRomVersionBuild");
    v = &list->head;
    DddValue_Free(&v, -1);
}

TEST_F(ModelDescription, TheEntriesNameTheirPictureRecords) {
    struct Case {
        const char* what;
        WORD entry;
        bool present;
        WORD width, height;
    } cases[] = {
        {"entry 1: the sheets' picture", 1, true, 96, 64},
        {"entry 40: the picture a control is sized to", 40, true, 32, 24},
        {"an entry of 0 names no picture", 8, false, 0, 0},
        {"an entry naming a record that does not exist", 41, false, 0, 0},
        {"an entry the description lacks", 0x7FFF, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WORD w = 0xFFFF, h = 0xFFFF;
        DddPicture* picture = Ddd_GetTextRecord(handle->main, handle->secondary, c.entry, &w, &h);
        ASSERT_EQ(picture != nullptr, c.present);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        if (!picture) continue;
        EXPECT_EQ(picture->head.kind, kDddKindPicture);
        ASSERT_NE(picture->data, nullptr);
        // The packed DIB's own header agrees with the record's two numbers.
        ASSERT_GE(picture->dataSize, 40u);
        LONG biWidth = 0, biHeight = 0;
        std::memcpy(&biWidth, picture->data + 4, 4);
        std::memcpy(&biHeight, picture->data + 8, 4);
        EXPECT_EQ(biWidth, LONG(c.width));
        EXPECT_EQ(biHeight, LONG(c.height));
        DddValue* v = &picture->head;
        EXPECT_EQ(DddValue_Free(&v, kDddKindPicture), 0);
        EXPECT_EQ(v, nullptr);
    }
    WORD w = 0;
    EXPECT_EQ(Ddd_GetTextRecord(handle->main, handle->secondary, 1, &w, nullptr), nullptr);
    EXPECT_EQ(w, 0);
}

TEST(DddOpen, ExtensionAndMissingFiles) {
    fs::create_directories(hostDriverDir());
    auto bytes = readFile(fs::path(M714E_BIN_DIR) / "M714E.DDD");
    auto sec = readFile(fs::path(M714E_BIN_DIR) / "M714ERES.DDD");
    struct { const char* name; bool opens; } cases[] = {
        {"lower.ddd", true}, {"Mixed.DdD", true}, {"other.dat", false}, {"noext", false}, {"dir.ddd.x", false},
    };
    for (auto& c : cases) {
        std::ofstream(hostDriverDir() / c.name, std::ios::binary).write(reinterpret_cast<char*>(bytes.data()), bytes.size());
    }
    std::ofstream(hostDriverDir() / "M714ERES.DDD", std::ios::binary).write(reinterpret_cast<char*>(sec.data()), sec.size());
    for (auto& c : cases) {
        std::u16string path(kDriverDir);
        for (const char* p = c.name; *p; ++p) path += char16_t(*p);
        DddHandle* h = Ddd_OpenPath(path.c_str());
        EXPECT_EQ(h != nullptr, c.opens) << c.name;
        if (h) Ddd_Close(h);
    }
    // A secondary file named by the header but missing makes the open fail.
    fs::remove(hostDriverDir() / "M714ERES.DDD");
    EXPECT_EQ(Ddd_OpenPath(driverPath(u"lower.ddd").c_str()), nullptr);
    EXPECT_EQ(Ddd_OpenPath(driverPath(u"absent.ddd").c_str()), nullptr);
}

// Opening by printer handle: the spooler names the driver's data file.
class DddOpenByPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(hostDriverDir());
        for (const char* name : {"M714E.DDD", "M714ERES.DDD"})
            fs::copy_file(fs::path(M714E_BIN_DIR) / name, hostDriverDir() / name, fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        for (HANDLE h : printers) {
            DeletePrinter(h);
            ClosePrinter(h);
        }
    }
    // A printer whose driver names `dataFile` as its data file.
    HANDLE printerWith(const char16_t* printerName, const char16_t* dataFile) {
        HANDLE h = model_fixture::addPrinterFor(printerName, dataFile);
        printers.push_back(h);
        return h;
    }
    std::vector<HANDLE> printers;
};

TEST_F(DddOpenByPrinter, OpensTheDriversDataFile) {
    HANDLE printer = printerWith(u"M714e", u"M714E.DDD");
    WCHAR* path = Ddd_GetDataFilePath(printer);
    EXPECT_EQ(text(path), driverPath(u"M714E.DDD"));
    Mem_Free(path);
    DddHandle* h = Ddd_Open(printer);
    ASSERT_NE(h, nullptr);
    int err = -1;
    WCHAR* model = Ddd_GetHeaderName(h, &err);
    EXPECT_EQ(text(model), u"Corvane M714e PCL XL");
    Mem_Free(model);
    EXPECT_NE(h->secondary->data, nullptr);  // M714ERES.DDD beside it
    EXPECT_EQ(h->cfgProfile, nullptr);
    EXPECT_EQ(h->dmeProfile, nullptr);
    EXPECT_EQ(h->paperList, nullptr);
    EXPECT_EQ(Ddd_Close(h), 1);
}

TEST_F(DddOpenByPrinter, RefusesWhatCannotBeOpened) {
    fs::copy_file(hostDriverDir() / "M714E.DDD", hostDriverDir() / "M714E.DAT");
    HANDLE wrongExtension = printerWith(u"Dat Printer", u"M714E.DAT");
    HANDLE missing = printerWith(u"Missing Printer", u"GONE.DDD");
    HANDLE closed = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Missing Printer"), &closed, nullptr));
    ClosePrinter(closed);
    for (HANDLE h : {wrongExtension, missing, closed, static_cast<HANDLE>(nullptr)})
        EXPECT_EQ(Ddd_Open(h), nullptr);
    // The secondary file the header names is part of the description.
    HANDLE ok = printerWith(u"Good Printer", u"M714E.DDD");
    fs::remove(hostDriverDir() / "M714ERES.DDD");
    EXPECT_EQ(Ddd_Open(ok), nullptr);
}

TEST_F(DddOpenByPrinter, ConfigurationFileIsBesideTheModule) {
    Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
    WCHAR dir[MAX_PATH];
    ASSERT_EQ(Module_GetDirectory(dir, sizeof(dir)), 1);
    DddHandle* h = Ddd_Open(printerWith(u"M714e", u"M714E.DDD"));
    ASSERT_NE(h, nullptr);
    WCHAR* cfg = Ddd_GetCfgPath(h);
    EXPECT_EQ(text(cfg), std::u16string(dir) + u"M714E.cfg");  // named after the description, not its secondary file
    Mem_Free(cfg);
    EXPECT_EQ(Ddd_GetCfgPath(nullptr), nullptr);
    Ddd_Close(h);
    Module_ReleaseAll();
}

TEST(DddVersion, ParseVersionText) {
    struct { const char* text; WORD result; DWORD major, minor, build; } cases[] = {
        {"Version:1.2.3", kDddOk, 1, 2, 3},     {"V:255.255.65535", kDddOk, 255, 255, 65535},
        {"V:300.1.1", kDddBad, 0, 0, 0},        {"V:1.256.1", kDddBad, 0, 0, 0},
        {"V:1.2.65536", kDddBad, 0, 0, 0},      {"V:1.2", kDddBad, 0, 0, 0},
        {"V:1.2.", kDddBad, 0, 0, 0},           {"1.2.3", kDddBad, 0, 0, 0},
        {"Ver:3-20-1105", kDddOk, 3, 20, 1105},
    };
    for (auto& c : cases) {
        DWORD a = 0, b = 0, d = 0;
        EXPECT_EQ(Ddd_ParseVersionText(c.text, DWORD(std::strlen(c.text)), &a, &b, &d), c.result) << c.text;
        if (c.result == kDddOk) {
            EXPECT_EQ(a, c.major);
            EXPECT_EQ(b, c.minor);
            EXPECT_EQ(d, c.build);
        }
    }
    EXPECT_EQ(Version_Pack(1, 2, 3), 0x01020003u);
}

// The small fixture: no secondary file, names held as string references, stored counts.
class SmallDescription : public ::testing::Test {
protected:
    void install(const char* fixture, bool withStrings) {
        fs::create_directories(hostDriverDir());
        fs::copy_file(fs::path(M714E_FIXTURE_DIR) / fixture, hostDriverDir() / "SMALL.DDD",
                      fs::copy_options::overwrite_existing);
        fs::remove(hostDriverDir() / "m714estr.so");
        if (withStrings) installStrings();
        handle = Ddd_OpenPath(driverPath(u"SMALL.DDD").c_str());
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override {
        if (handle) {
            EXPECT_EQ(Ddd_Close(handle), 0);  // the secondary reader was empty
        }
    }
    static void installStrings() {
        fs::copy_file(fs::path(M714E_BIN_DIR) / "ddd_test_strings.so", hostDriverDir() / "m714estr.so",
                      fs::copy_options::overwrite_existing);
    }
    std::u16string settingName(WORD id) {
        DddValue* v = nullptr;
        EXPECT_EQ(Ddd_GetRecord(0, handle->main, handle->secondary, 4, id, 0, &v), kDddOk);
        std::u16string name = v ? text(reinterpret_cast<DddSetting*>(v)->name) : u"";
        DddValue_Free(&v, -1);
        return name;
    }
    DddHandle* handle = nullptr;
};

TEST_F(SmallDescription, StoredCountsAndNoSecondary) {
    install("SMALL1280.DDD", false);
    EXPECT_EQ(handle->secondary->data, nullptr);
    EXPECT_EQ(Ddd_GetEntryCount(handle->main, 3), 5);
    EXPECT_EQ(Ddd_GetNumber(handle->main, 3, 2, 4), 50u);
    EXPECT_EQ(Ddd_GetNumber(handle->main, 26, 4, 0), 0x12345678u);  // found past entry 3's stored count
    EXPECT_EQ(Ddd_GetNumber(handle->main, 41, 2, 0), 1u);
    // A description without a secondary file has its configuration file all the same.
    Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
    WCHAR dir[MAX_PATH];
    ASSERT_EQ(Module_GetDirectory(dir, sizeof(dir)), 1);
    WCHAR* cfg = Ddd_GetCfgPath(handle);
    EXPECT_EQ(text(cfg), std::u16string(dir) + u"SMALL.cfg");
    Mem_Free(cfg);
    Module_ReleaseAll();
}

TEST_F(SmallDescription, ReferencesResolveThroughTheStringModule) {
    install("SMALL1280.DDD", true);
    EXPECT_EQ(settingName(7), u"Orientation from resources");
    // Selector 2 names string module 1 of entry 35, which does not exist: the blob is plain.
    EXPECT_EQ(settingName(8).substr(0, 11), u"Paper plain");
    DddValue* v = nullptr;
    ASSERT_EQ(Ddd_GetRecord(1, handle->main, handle->secondary, 10, 9, 0, &v), kDddOk);
    EXPECT_EQ(text(reinterpret_cast<DddPaper*>(v)->name), u"A4 from resources");
    DddValue_Free(&v, -1);
}

TEST_F(SmallDescription, MissingDefaultModuleTurnsReferencesOff) {
    install("SMALL1280.DDD", false);
    EXPECT_EQ(settingName(7).substr(0, 17), u"Orientation plain");
    EXPECT_EQ(handle->main->cache->referencesAllowed, 0u);
    // Installing the module now changes nothing: later blobs are no longer tested.
    installStrings();
    EXPECT_EQ(settingName(7).substr(0, 17), u"Orientation plain");
}

TEST_F(SmallDescription, PaperTrailingFieldByFormat) {
    struct { const char* file; WORD attribute; } cases[] = {{"SMALL1280.DDD", 77}, {"SMALL1024.DDD", 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (handle) Ddd_Close(handle);
        handle = nullptr;
        fs::remove(hostDriverDir() / "SMALL.DDD");
        install(c.file, false);
        DddValue* v = nullptr;
        ASSERT_EQ(Ddd_GetRecord(1, handle->main, handle->secondary, 10, 9, 0, &v), kDddOk);
        auto* paper = reinterpret_cast<DddPaper*>(v);
        EXPECT_EQ(paper->attribute, c.attribute);
        EXPECT_EQ(paper->slots[1][1].b, 45);  // the offsets still line up
        DddValue_Free(&v, -1);
    }
}

// Option tables name option records by identifier, whatever their rows in the record index.
TEST_F(SmallDescription, OptionTablesNameRecordIdentifiers) {
    install("OPTIONIDS.DDD", false);
    const struct {
        WORD id;
        UINT64 value;
        const char16_t* name;  // null: no option holds the value
        WORD paper;            // the linked paper's code, 0 for none
    } cases[] = {
        {7, 1, u"Portrait", 0}, {7, 2, u"Landscape", 0}, {7, 9, nullptr, 0},
        {8, 9, u"A4", 9},       {8, 1, u"Letter", 1},    {8, 2, nullptr, 0},
        {4100, 0, u"Off", 0},   {4100, 1, u"On", 0},     {4100, 2, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " = " << c.value);
        WORD kind = 0;
        DddValue* option = nullptr;
        WORD r = Ddd_QuerySetting(0, handle->main, handle->secondary, c.id, &c.value, &kind, &option);
        WCHAR* name = nullptr;
        WORD textResult = Ddd_GetSettingText(handle->main, handle->secondary, c.id, &c.value, &name);
        int err = -1;
        WORD linkKind = 0;
        DddValue* linked = Feature_GetLinkedRecord(handle, c.id, &c.value, &linkKind, &err);
        if (c.name) {
            ASSERT_EQ(r, kDddOk);
            EXPECT_EQ(kind, c.id == 4100 ? 13 : 14);
            EXPECT_EQ(text(DddValue_GetText(option)), c.name);
            ASSERT_EQ(textResult, kDddOk);
            EXPECT_EQ(text(name), c.name);
            EXPECT_EQ(Feature_IsChoice(handle, c.id, &c.value), 1);
        } else {
            EXPECT_EQ(r, kDddNotFound);
            EXPECT_EQ(option, nullptr);
            EXPECT_EQ(textResult, kDddNotFound);
            EXPECT_EQ(Feature_IsChoice(handle, c.id, &c.value), 0);
        }
        if (c.paper) {
            ASSERT_NE(linked, nullptr);
            EXPECT_EQ(linkKind, 10);
            EXPECT_EQ(linked->id, c.paper);
        } else {
            EXPECT_EQ(linked, nullptr);
            EXPECT_EQ(err, 2);  // no link, or no option with the value
        }
        DddValue_Free(&option, -1);
        DddValue_Free(&linked, -1);
        Mem_Free(name);
    }
    // Options by number and the default follow the same table.
    const struct {
        WORD id, n;
        const char16_t* name;
    } numbered[] = {{7, 1, u"Portrait"}, {7, 2, u"Landscape"}, {8, 1, u"A4"}, {8, 2, u"Letter"}, {4100, 2, u"On"}};
    for (const auto& c : numbered) {
        DddValue* option = nullptr;
        ASSERT_EQ(Ddd_QuerySettingOption(0, handle->main, handle->secondary, c.id, c.n, nullptr, &option), kDddOk)
            << c.id << " " << c.n;
        EXPECT_EQ(text(DddValue_GetText(option)), c.name) << c.id << " " << c.n;
        DddValue_Free(&option, -1);
    }
    UINT64 value = 0;
    BYTE type = 0;
    int err = 0;
    ASSERT_EQ(Feature_GetValue(handle, 7, &value, &type, &err), 1);
    EXPECT_EQ(value, 2u);  // the second option, Landscape
}

// --- corrupt and truncated descriptions, read from memory ---

struct Images {
    std::vector<BYTE> main = readFile(fs::path(M714E_BIN_DIR) / "M714E.DDD");
    std::vector<BYTE> sec = readFile(fs::path(M714E_BIN_DIR) / "M714ERES.DDD");
};

WORD openAndExercise(const std::vector<BYTE>& main, const std::vector<BYTE>& sec) {
    DddReader m{}, s{};
    WORD r = Ddd_OpenImages(main.data(), DWORD(main.size()), sec.data(), DWORD(sec.size()), &m, &s);
    if (r == kDddOk) {
        Ddd_ExerciseAll(&m, &s);
        DddReader_Close(&s);
        DddReader_Close(&m);
    }
    return r;
}

// The fuzz target's seeds and the crashers it found, split as the target splits its input.
TEST(DddCorrupt, FuzzSeedsAndKeptCrashersAreSafe) {
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(M714E_DDD_FUZZ_CORPUS)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<BYTE> input = readFile(entry.path());
        if (input.size() < 2) continue;
        size_t split = (size_t(input[0]) | (size_t(input[1]) << 8)) % (input.size() - 1);
        split = std::min(split, input.size() - 2);
        const std::vector<BYTE> main(input.begin() + 2, input.begin() + 2 + std::ptrdiff_t(split));
        const std::vector<BYTE> sec(input.begin() + 2 + std::ptrdiff_t(split), input.end());
        (void)openAndExercise(main, sec);
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

TEST(DddCorrupt, EveryTruncationIsSafe) {
    Images img;
    ASSERT_GT(img.main.size(), kDddHeaderSize);
    for (size_t n = 0; n < img.main.size(); n += (n < 400 ? 1 : 13)) {
        std::vector<BYTE> cut(img.main.begin(), img.main.begin() + n);
        WORD r = openAndExercise(cut, img.sec);
        if (n < kDddHeaderSize) {
            EXPECT_EQ(r, kDddBad) << n;
        }
    }
    for (size_t n = 0; n < img.sec.size(); n += 197) {
        std::vector<BYTE> cut(img.sec.begin(), img.sec.begin() + n);
        (void)openAndExercise(img.main, cut);
    }
}

TEST(DddCorrupt, RandomDamageIsSafe) {
    Images img;
    std::mt19937 rng(714);
    for (int round = 0; round < 300; ++round) {
        auto main = img.main;
        auto sec = img.sec;
        int flips = 1 + int(rng() % 8);
        for (int i = 0; i < flips; ++i) {
            auto& target = (rng() % 4) ? main : sec;
            size_t at = rng() % target.size();
            target[at] = BYTE(rng() % 3 == 0 ? 0xFF : rng());
        }
        (void)openAndExercise(main, sec);
    }
}

TEST(DddCorrupt, SpecificDamageGivesTheFormatsCodes) {
    Images img;
    DddReader m{}, s{};
    ASSERT_EQ(Ddd_OpenImages(img.main.data(), DWORD(img.main.size()), img.sec.data(), DWORD(img.sec.size()), &m, &s), kDddOk);
    // A picture of form 3 is refused.
    BYTE file;
    ASSERT_EQ(DddReader_SeekRecord(0, &m, &s, kDddRoleMain, 12, 1, &file), kDddOk);
    s.data[s.pos + 6] = 3;
    DddValue* v = nullptr;
    EXPECT_EQ(Ddd_GetRecord(1, &m, &s, 12, 1, 0, &v), kDddBad);
    EXPECT_EQ(Ddd_GetRecord(0, &m, &s, 12, 1, 0, &v), kDddOk);  // the form is tested on full reads
    DddValue_Free(&v, -1);
    // A kind-19 record in a description older than format 512 is refused.
    m.formatVersion = 256;
    EXPECT_EQ(Ddd_GetRecord(1, &m, &s, 19, 1, 0, &v), kDddBad);
    m.formatVersion = 5632;
    EXPECT_EQ(Ddd_GetRecord(1, &m, &s, 19, 1, 0, &v), kDddOk);
    DddValue_Free(&v, -1);
    // A record offset past the end of the file.
    ASSERT_EQ(DddReader_SeekRecordById(&m, 17, 1), kDddOk);
    DWORD far = 0x7FFFFFF0;
    std::memcpy(m.data + m.pos + 3, &far, 4);
    EXPECT_EQ(Ddd_GetRecord(1, &m, &s, 17, 1, 0, &v), kDddBad);
    EXPECT_EQ(v, nullptr);
    // Seeks and reads refuse to pass the end.
    EXPECT_EQ(DddReader_Seek(&m, 0, LONG(m.size)), kDddOk);
    BYTE b;
    EXPECT_EQ(DddReader_Read(&m, &b, 1), kDddBad);
    EXPECT_EQ(DddReader_Seek(&m, 1, 1), kDddBad);
    EXPECT_EQ(DddReader_Seek(&m, 0, -1), kDddBad);
    DddReader_Close(&s);
    DddReader_Close(&m);
    EXPECT_EQ(DddReader_Read(&m, &b, 1), kDddBad);  // closed
    EXPECT_EQ(DddReader_Close(&m), kDddBad);
}

}  // namespace
