// The contact readers over the simulated Extended MAPI and Windows Address Book: a table of
// fixture books and the records each import makes, the sources that fail or are cancelled,
// and after every case the simulation's interfaces all released, its buffers freed, MAPI
// uninitialised and the library unloaded; imported contacts go to the simulated device and are
// read back by another process.
#include "mapi_ctrl.h"

#include "bookport.h"
#include "plat_mapi_testing.h"
#include "record_text.h"
#include "sim_device.h"
#include "test_child.h"
#include "win/plat.h"
#include "win/plat_clock.h"

#include <gtest/gtest.h>

#include <winreg.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace mt = plat::mapi::testing;
using Records = std::vector<std::vector<std::u16string>>;

constexpr char16_t kWabKey[] = u"Software\\Microsoft\\WAB\\DLLPath";
constexpr char16_t kWabFile[] = u"C:\\Books\\contacts.wab";


Records recordsOf(const abif::CAbifData& d, int target) {
    Records out;
    if (target == abif::MapiToPcFax)
        for (const auto& r : d.myFax.all()) out.push_back({TEXT_OF(r, Name), TEXT_OF(r, FaxNumber), TEXT_OF(r, Company)});
    else if (target == abif::MapiToDeviceEMail)
        for (const auto& r : d.eMail.all()) out.push_back({TEXT_OF(r, Name), TEXT_OF(r, Address)});
    else
        for (const auto& r : d.fax.all()) out.push_back({TEXT_OF(r, Name), TEXT_OF(r, FaxNumber)});
    return out;
}

void writeFile(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

class MapiReaders : public ::testing::Test {
protected:
    void SetUp() override {
        mt::reset();
        ASSERT_TRUE(WriteProfileStringW(u"Mail", u"MAPIX", u"1"));
        clock = std::make_shared<plat::ManualClock>();
        plat::setClock(clock);
    }
    void TearDown() override {
        plat::setClock(nullptr);
        const mt::Counts c = mt::counts();
        EXPECT_EQ(c.obtained, c.released);
        EXPECT_EQ(c.buffers, 0);
        EXPECT_EQ(c.initialized, 0);
        EXPECT_EQ(c.logons, c.logoffs);
        EXPECT_EQ(GetModuleHandleW(u"mapi32"), nullptr);
        EXPECT_EQ(GetModuleHandleW(u"wab32"), nullptr);
        WriteProfileStringW(u"Mail", nullptr, nullptr);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, reinterpret_cast<LPCWSTR>(kWabKey));
        fs::remove(mt::profileBook());
        fs::remove_all(plat::hostPath(u"C:\\Books"));
        fs::remove_all(plat::hostPath(u"C:\\Program Files\\Common Files\\System"));
        mt::reset();
    }
    // Imports from the MAPI profile holding `book`, with `picked` chosen in the dialog.
    DWORD mapi(const std::string& book, const std::vector<std::string>& picked, int target, abif::CAbifData& d) {
        writeFile(mt::profileBook(), book);
        mt::setSelection(picked);
        abif::CMapiXCtrl reader;
        const DWORD rc = reader.Import(nullptr, nullptr, target, d, &total, &skipped, &added);
        return rc;
    }
    std::shared_ptr<plat::ManualClock> clock;
    LONG total = -1, skipped = -1, added = -1;
};

const std::string kFaxes = "contact Ann\n3001001F Ann\n3A24001F 044-1\n"
                           "contact Three\n3001001F Three\n3A23001F 111\n3A24001F 222-3\n3A25001F 333\n"
                           "3003001F fax@firm 222-3\n"
                           "contact Plus\n3001001F Plus\n3A23001F 111\n3A24001F +41 222\n3003001F x@+41 222\n"
                           "contact Long\n3001001F " + std::string(40, 'L') + "\n3A24001F 5\n"
                           "contact Subject\n0E1D001F Chosen\n3001001F Shown\n3A24001F 6\n3A16001F Firm\n";

TEST_F(MapiReaders, RecordsMadeFromContactsAndLists) {
    const std::string mails = "contact Multi\n3001001F Multi\n3A56101F a@x.org | x400:c=us | c@x.org\n"
                              "3A54101F SMTP | X400 | SMTP\n3A550003 2\n3003001F c@x.org\n3002001F SMTP\n"
                              "contact Single\n3001001F Single\n3003001F s@x.org\n3002001F SMTP\n"
                              "contact X400\n3001001F X400\n3003001F x@x.org\n3002001F X400\n"
                              "contact Errored\n3001001F Errored\n3003000A\n";
    const std::string lists = "contact Ann\n3001001F Ann\n3A24001F 1\ncontact Bob\n3001001F Bob\n3A24001F 2\n"
                              "contact Cid\n3001001F Cid\n3A24001F 3\n"
                              "list Outer\nmember Ann\nmember Inner\nlist Inner\nmember Bob\nmember Cid\n"
                              "list Loop\nmember Ann\nmember Loop\n"
                              "list A\nmember Bob\nmember B\nlist B\nmember Cid\nmember A\n";
    struct Case {
        const char* what;
        const std::string& book;
        std::vector<std::string> picked;
        int target;
        Records records;
        LONG total, skipped;
    };
    const Case cases[] = {
        {"a display name and a business fax number", kFaxes, {"Ann"}, abif::MapiToPcFax, {{u"Ann", u"044-1", u""}}, 1, 0},
        {"the number the e-mail address ends with", kFaxes, {"Three"}, abif::MapiToDeviceFax, {{u"Three", u"222-3"}}, 1, 0},
        {"that number holding a plus and a blank", kFaxes, {"Plus"}, abif::MapiToDeviceFax, {}, 1, 1},
        {"a 40-character name", kFaxes, {"Long"}, abif::MapiToDeviceFaxPlain, {{std::u16string(32, u'L'), u"5"}}, 1, 0},
        {"the subject before the display name", kFaxes, {"Subject"}, abif::MapiToPcFax, {{u"Chosen", u"6", u"Firm"}}, 1, 0},
        {"a recipient without properties", kFaxes, {"-", "Ann"}, abif::MapiToDeviceFax, {{u"Ann", u"044-1"}}, 2, 1},
        {"an unknown target", kFaxes, {"Ann"}, 3, {}, 1, 1},
        {"SMTP addresses of a contact's list, the default not again", mails, {"Multi"}, abif::MapiToDeviceEMail,
         {{u"Multi", u"a@x.org"}, {u"Multi", u"c@x.org"}}, 1, 0},
        {"the e-mail address by its type", mails, {"Single", "X400", "Errored"}, abif::MapiToDeviceEMail,
         {{u"Single", u"s@x.org"}}, 3, 2},
        {"a list holding a nested list", lists, {"Outer"}, abif::MapiToDeviceFax,
         {{u"Ann", u"1"}, {u"Bob", u"2"}, {u"Cid", u"3"}}, 3, 0},
        {"a list holding itself", lists, {"Loop"}, abif::MapiToDeviceFax, {{u"Ann", u"1"}}, 2, 1},
        {"two lists holding each other", lists, {"A"}, abif::MapiToDeviceFax, {{u"Bob", u"2"}, {u"Cid", u"3"}}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        abif::CAbifData d;
        EXPECT_EQ(mapi(c.book, c.picked, c.target, d), ABIF_OK);
        EXPECT_EQ(recordsOf(d, c.target), c.records);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(skipped, c.skipped);
        EXPECT_EQ(added, LONG(c.records.size()));
    }
    const mt::AddressCall dialog = mt::lastAddressCall();
    EXPECT_EQ(dialog.flags, 0x11u);
    EXPECT_EQ(dialog.caption, "Import to Address Book");
    EXPECT_EQ(dialog.destinationTitle, "Address to Import");
    EXPECT_EQ(dialog.fieldTitle, "Select");
    EXPECT_EQ(dialog.fields, 1u);
}

TEST_F(MapiReaders, APcFaxEntryTakesTheNextIdAndThePlatformClocksTime) {
    abif::CAbifData d;
    CAbifMyFaxData existing[2] = {};
    existing[0].Id = 1;
    existing[1].Id = 2;
    ASSERT_EQ(d.myFax.Add(existing[0]), ABIF_OK);
    ASSERT_EQ(d.myFax.Add(existing[1]), ABIF_OK);
    ASSERT_EQ(mapi(kFaxes, {"Ann"}, abif::MapiToPcFax, d), ABIF_OK);
    ASSERT_EQ(d.myFax.count(), 3);
    const CAbifMyFaxData r = d.myFax.at(2);
    EXPECT_EQ(int(r.Id), 3);
    EXPECT_EQ(int(r.CommMode), 0);
    EXPECT_EQ(int64_t(r.UpdatedOn), (clock->wallFileTime() - 116444736000000000LL) / 10000000);
}

TEST_F(MapiReaders, AFullCategoryStopsTheImport) {
    abif::CAbifData d;
    d.fax.limit = 1;
    const std::string book = "contact A\n3001001F A\n3A23001F 1\n3A24001F 2\n";
    EXPECT_EQ(mapi(book, {"A"}, abif::MapiToDeviceFax, d), ABIF_E_LIMIT);
    EXPECT_EQ(d.fax.count(), 1);
}

TEST_F(MapiReaders, SourcesThatFailOrAreCancelled) {
    struct Case {
        const char* what;
        const char16_t* mapix;  // null: no entry
        HRESULT logon, selection;
        DWORD result;
        long logons;
    };
    const Case cases[] = {
        {"no MAPIX entry", nullptr, 0, 0, ABIF_E_FAILED, 0},
        {"MAPIX 2", u"2", 0, 0, ABIF_E_FAILED, 0},
        {"a cancelled logon", u"1", HRESULT(0x80040113), 0, ABIF_E_CANCELLED, 0},
        {"a failed logon", u"1", HRESULT(0x80004005), 0, ABIF_E_FAILED, 0},
        {"a cancelled selection", u"1", 0, HRESULT(0x80040113), ABIF_E_CANCELLED, 1},
        {"a failed selection", u"1", 0, HRESULT(0x80004005), ABIF_E_FAILED, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mt::reset();
        ASSERT_TRUE(WriteProfileStringW(u"Mail", u"MAPIX", c.mapix));
        writeFile(mt::profileBook(), kFaxes);
        mt::setLogonResult(c.logon);
        mt::setSelection({"Ann"}, c.selection);
        abif::CAbifData d;
        abif::CMapiXCtrl reader;
        EXPECT_EQ(reader.Import(nullptr, nullptr, abif::MapiToDeviceFax, d, nullptr, nullptr, nullptr), c.result);
        EXPECT_EQ(d.fax.count(), 0);
        const mt::Counts n = mt::counts();
        EXPECT_EQ(n.logons, c.logons);
        EXPECT_EQ(n.logoffs, c.logons);
        EXPECT_EQ(n.initialized, 0);
        EXPECT_EQ(n.obtained, n.released);
        EXPECT_EQ(GetModuleHandleW(u"mapi32"), nullptr);
    }
}

void setWabPath(const std::u16string& value, DWORD type) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<LPCWSTR>(kWabKey), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                             DWORD(2 * (value.size() + 1))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

fs::path binDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

TEST_F(MapiReaders, TheWindowsAddressBookFromItsRegisteredLibrary) {
    writeFile(plat::hostPath(kWabFile), kFaxes);
    const fs::path system = plat::hostPath(u"C:\\Program Files\\Common Files\\System");
    fs::create_directories(system);
    fs::copy_file(binDir() / "wab32.so", system / "wab32.so", fs::copy_options::overwrite_existing);
    fs::copy_file(binDir() / "mapi32.so", system / "nowabopen.so", fs::copy_options::overwrite_existing);
    struct Case {
        const char* what;
        std::u16string dllPath;
        DWORD type;
        const char16_t* file;
        DWORD result;
        Records records;
    };
    const Case cases[] = {
        {"an expandable path", u"%ProgramFiles%\\Common Files\\System\\wab32.dll", REG_EXPAND_SZ, kWabFile, ABIF_OK,
         {{u"Ann", u"044-1"}}},
        {"a plain path", u"C:\\Program Files\\Common Files\\System\\wab32.dll", REG_SZ, kWabFile, ABIF_OK,
         {{u"Ann", u"044-1"}}},
        {"a library without WABOpen", u"%ProgramFiles%\\Common Files\\System\\nowabopen.dll", REG_EXPAND_SZ, kWabFile,
         ABIF_E_FAILED, {}},
        {"a library that is not there", u"C:\\Nowhere\\wab32.dll", REG_SZ, kWabFile, ABIF_E_FAILED, {}},
        {"a file that is not there", u"%ProgramFiles%\\Common Files\\System\\wab32.dll", REG_EXPAND_SZ,
         u"C:\\Books\\none.wab", ABIF_E_FAILED, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setWabPath(c.dllPath, c.type);
        mt::setSelection({"Ann"});
        abif::CAbifData d;
        abif::CWabCtrl reader;
        EXPECT_EQ(reader.Import(nullptr, reinterpret_cast<LPCWSTR>(c.file), abif::MapiToDeviceFax, d, nullptr, nullptr,
                                nullptr),
                  c.result);
        EXPECT_EQ(recordsOf(d, abif::MapiToDeviceFax), c.records);
        EXPECT_EQ(GetModuleHandleW(u"wab32"), nullptr);
        EXPECT_EQ(GetModuleHandleW(u"nowabopen"), nullptr);
        const mt::Counts n = mt::counts();
        EXPECT_EQ(n.obtained, n.released);
    }
}

// Contacts imported from MAPI as device fax entries are written to the simulated device through
// bookport's export; a second process reads the device's book back as the same entries.
constexpr DWORD kNoWindow = 0x800;

struct Library {
    HMODULE m = LoadLibraryW(u"bookport.dll");
    template <class F> F bind(const char* name) { return reinterpret_cast<F>(GetProcAddress(m, name)); }
    ~Library() {
        if (m) FreeLibrary(m);
    }
};

Records deviceFaxOf(Library& lib, HABIFDATA h) {
    auto count = lib.bind<LONG(WINAPI*)(HABIFDATA)>("ABIFData_GetCount_Fax");
    auto getAt = lib.bind<DWORD(WINAPI*)(HABIFDATA, LONG, CAbifFaxData*)>("ABIFData_GetAt_Fax");
    Records out;
    for (LONG i = 0; i < count(h); ++i) {
        CAbifFaxData r{};
        EXPECT_EQ(getAt(h, i, &r), ABIF_OK);
        out.push_back({std::u16string(1, char16_t(u'0' + r.Id)), TEXT_OF(r, Name), TEXT_OF(r, FaxNumber)});
    }
    return out;
}

const Records kImported = {{u"1", u"Ann", u"044-1"}, {u"2", u"Three", u"222-3"}, {u"3", u"Chosen", u"6"}};

TEST(MapiChild, ReadsTheDevice) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by MapiDevice.ImportedContactsWrittenByOneProcessReadInAnother";
    Library lib;
    ASSERT_NE(lib.m, nullptr);
    auto create = lib.bind<HABIFDATA(WINAPI*)()>("ABIFData_Create");
    auto destroy = lib.bind<void(WINAPI*)(HABIFDATA)>("ABIFData_Delete");
    auto read = lib.bind<DWORD(WINAPI*)(LPWSTR, HABIFDATA, DWORD, LPCWSTR)>("AbifDevice_ReadData");
    WCHAR name[64] = {};
    HABIFDATA book = create();
    EXPECT_EQ(read(name, book, kNoWindow, nullptr), ABIF_OK);
    EXPECT_EQ(deviceFaxOf(lib, book), kImported);
    destroy(book);
}

TEST(MapiDevice, ImportedContactsWrittenByOneProcessReadInAnother) {
    mt::reset();
    ASSERT_TRUE(WriteProfileStringW(u"Mail", u"MAPIX", u"1"));
    writeFile(mt::profileBook(), kFaxes);
    mt::setSelection({"Ann", "Three", "Plus", "Subject"});
    abif::CAbifData imported;
    {
        abif::CMapiXCtrl reader;
        ASSERT_EQ(reader.Import(nullptr, nullptr, abif::MapiToDeviceFaxPlain, imported, nullptr, nullptr, nullptr), ABIF_OK);
    }
    m714e::test::installDevtunnel();
    m714e::test::SimDevice device;
    device.start();
    Library lib;
    ASSERT_NE(lib.m, nullptr);
    auto create = lib.bind<HABIFDATA(WINAPI*)()>("ABIFData_Create");
    auto destroy = lib.bind<void(WINAPI*)(HABIFDATA)>("ABIFData_Delete");
    auto addFax = lib.bind<DWORD(WINAPI*)(HABIFDATA, LONG, const CAbifFaxData*)>("ABIFData_Add_Fax");
    auto update = lib.bind<DWORD(WINAPI*)(LPWSTR, HABIFDATA, HABIFDATA, HABIFDATA, DWORD, LPCWSTR)>("AbifDevice_UpdateData");
    HABIFDATA empty = create(), edited = create(), result = create();
    ASSERT_EQ(addFax(edited, imported.fax.count(), imported.fax.all().data()), ABIF_OK);
    EXPECT_EQ(deviceFaxOf(lib, edited), kImported);
    WCHAR name[64] = {};
    EXPECT_EQ(update(name, empty, edited, result, kNoWindow, nullptr), ABIF_OK);
    for (HABIFDATA h : {empty, edited, result}) destroy(h);
    const pid_t child = m714e::test::spawnChild("MapiChild.ReadsTheDevice");
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child, 60000), 0);
    device.stop();
    m714e::test::removeDevtunnel();
    WriteProfileStringW(u"Mail", nullptr, nullptr);
    fs::remove(mt::profileBook());
    const mt::Counts c = mt::counts();
    EXPECT_EQ(c.obtained, c.released);
    mt::reset();
}

}  // namespace
