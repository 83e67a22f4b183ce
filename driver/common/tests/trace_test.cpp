// The trace log driven by small configuration files: line layout, the debugger mode, the ID
// filter, the setting dump and the secret settings it never shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <win/plat.h>
#include <win/plat_clock.h>
#include <win/plat_debug.h>

#include "dmatable.h"
#include "drvdma.h"
#include "module_paths.h"
#include "drvtrace.h"
#include "trace_dump.h"

namespace fs = std::filesystem;

namespace {

fs::path root() { return fs::path(std::getenv("M714E_HOST_ROOT")); }
fs::path logFile() { return root() / "drive_c/DEBUG_LOG/WIN2000/DDI_FAXUI_TRACE_LOG.txt"; }

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string hex8(DWORD v) {
    char b[16];
    std::snprintf(b, sizeof b, "%08x", v);
    return b;
}

// The driver's folder is C:\drv, where the configuration lives; the clock stands at
// 2024-01-01 00:00:00 local time.
class Trace : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        plat::setClock(std::make_shared<plat::ManualClock>());
        fs::create_directories(root() / "drive_c/drv");
        // A handle no module has: the folder comes from the fallback path.
        Module_InitPaths(reinterpret_cast<HINSTANCE>(uintptr_t(0x10)), u"C:\\drv\\m714eui.dll");
        WCHAR dir[MAX_PATH];
        ASSERT_EQ(Module_GetDirectory(dir, sizeof dir), 1);
        ASSERT_EQ(std::u16string(dir), u"C:\\drv\\");
        // The configuration is read once per process: each case starts from its own folder's.
        Trace_Reload();
    }
    void TearDown() override {
        if (loaded) DmaLib_Release();
        plat::setClock(nullptr);
    }
    void config(const std::string& text) {
        std::ofstream(root() / "drive_c/drv/pelmor.cfg") << text;
        Trace_Reload();
    }
    void bind() {
        // modeaccess is found beside the driver.
        fs::copy_file(fs::path(M714E_BIN_DIR) / "modeaccess.so", root() / "drive_c/drv/modeaccess.so");
        ASSERT_EQ(DmaLib_Load(GetModuleHandleW(nullptr)), 1);
        loaded = true;
    }
    std::string prefix() const {
        return "01-01-2024 00:00:00 P[" + hex8(GetCurrentProcessId()) + "] T[" + hex8(GetCurrentThreadId()) + "] ";
    }
    bool loaded = false;
};

TEST_F(Trace, SilentWithoutConfiguration) {
    EXPECT_EQ(Trace_IsOn(), 0);
    EXPECT_EQ(Trace_Enter(u"DevQueryPrintEx"), 1);
    EXPECT_EQ(Trace_Leave(u"DevQueryPrintEx RetValue = %d", 1), 1);
    EXPECT_EQ(Trace_Printf(u"x"), 1);
    EXPECT_FALSE(fs::exists(root() / "drive_c/DEBUG_LOG"));
}

TEST_F(Trace, MalformedFlagsTurnTracingOff) {
    for (const char* value : {"0x", "12345678901", "3a", "-3", ""}) {
        config(std::string("[LOG]\nLog=") + value + "\n");
        EXPECT_EQ(Trace_Flags(), 0u) << value;
    }
    EXPECT_FALSE(fs::exists(logFile()));
}

TEST_F(Trace, EntryAndExitLinesInTheFile) {
    for (const char* value : {"0x3", "3"}) {
        fs::remove(logFile());
        config(std::string("[LOG]\nLog=") + value + "\n");
        EXPECT_EQ(Trace_Flags(), 3u) << value;
        EXPECT_EQ(Trace_Enter(u"DevQueryPrintEx"), 1);
        EXPECT_EQ(Trace_Leave(u"DevQueryPrintEx RetValue = %d", 1), 1);
        EXPECT_EQ(readAll(logFile()), prefix() + "IN <<DevQueryPrintEx\r\n" + prefix() +
                                          "OUT>>DevQueryPrintEx RetValue = 1\r\n\r\n")
            << value;
    }
    // Lines are appended, converted to the ANSI code page.
    EXPECT_EQ(Trace_Printf(u"caf\u00e9 %d", 7), 1);
    std::string all = readAll(logFile());
    EXPECT_EQ(all.substr(all.size() - 8), std::string("caf\xe9 7\r\n"));
    // Only its owner may read what the driver logged.
    EXPECT_EQ(fs::status(logFile()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Trace, OverlongLinesAreDropped) {
    config("[LOG]\nLog=0x3\n");
    std::u16string name(600, u'n');
    EXPECT_EQ(Trace_Enter(name.c_str()), 0);
    std::u16string text(520, u't');
    EXPECT_EQ(Trace_Printf(u"%s", text.c_str()), 0);
    EXPECT_EQ(Trace_Leave(u"%s", text.c_str()), 0);
    EXPECT_TRUE(!fs::exists(logFile()) || readAll(logFile()).empty());
}

TEST_F(Trace, DebuggerModeTouchesNoFile) {
    std::vector<std::u16string> seen;
    plat::setDebugSink([&](std::u16string_view s) { seen.emplace_back(s); });
    config("[LOG]\nLog=0x80000003\n");
    EXPECT_EQ(Trace_Enter(u"DrvEnablePDEV"), 1);
    plat::setDebugSink({});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].substr(seen[0].size() - 20), u"IN <<DrvEnablePDEV\r\n");
    EXPECT_FALSE(fs::exists(root() / "drive_c/DEBUG_LOG"));
}

TEST_F(Trace, FilterKeepsTheFirst256DistinctIds) {
    std::string text = "[LOG]\nLog=0x1\nLOGOUT.DDMID=0x1C8\nlogout.ddmid=456\nLOGOUT.DDMID=\nLOGOUT.DDMID=zz\n";
    for (int i = 0; i < 300; ++i) text += "LOGOUT.DDMID=" + std::to_string(1000 + i) + "\n";
    config(text);
    const WORD* ids = nullptr;
    ASSERT_EQ(Trace_FilterIds(&ids), 256);
    EXPECT_EQ(ids[0], 0x1C8);  // 456 is the same ID: counted once
    EXPECT_EQ(ids[1], 1000);
    EXPECT_EQ(ids[255], 1000 + 254);
}

TEST_F(Trace, SettingDumpOrderAndSecrets) {
    bind();
    config("[LOG]\nLog=0x35\nLOGOUT.DDMID=0x1C8\n");
    auto dm = std::make_unique<DrvDevmode>();
    auto pd = std::make_unique<PrinterDataBlock>();
    SHORT landscape = 2;
    ASSERT_EQ(DrvDmaSetValue(7, dm.get(), pd.get(), kDmaKindShort, 2, &landscape), kDmaOk);
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    ASSERT_EQ(DrvDmaGetValue(0x152, dm.get(), pd.get(), &kind, &size, &value), kDmaOk);
    if (kind == kDmaKindText) {
        const WCHAR* account = u"hunter2";
        ASSERT_EQ(DrvDmaSetValue(0x152, dm.get(), pd.get(), kDmaKindText, 18, &account), kDmaOk);
    }
    EXPECT_EQ(Trace_DumpSeparator(0, u"<INPUT  DEVMODE>", dm.get(), pd.get()), 1);
    std::string log = readAll(logFile());
    const std::string sep = "---------------------------------------------------------------------\r\n";
    EXPECT_EQ(log.rfind("<INPUT  DEVMODE>\r\n" + sep, 0), 0u);
    EXPECT_NE(log.find("[0x0007] = [2]\r\n"), std::string::npos);
    size_t first = log.find("[0x0001]"), privateFirst = log.find("[0x0101]"), filtered = log.rfind("[0x01c8]");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(privateFirst, std::string::npos);
    EXPECT_LT(first, privateFirst);
    EXPECT_LT(log.find("[0x01c8]"), filtered);  // once in the private run, once from the filter
    EXPECT_EQ(log.substr(log.size() - sep.size()), sep);
    EXPECT_NE(log.find("[0x0152] = ["), std::string::npos);
    EXPECT_EQ(Trace_DumpSetting(nullptr, dm.get(), 0x152), 1);
    EXPECT_EQ(Trace_DumpSetting(nullptr, dm.get(), 7), 1);
    log = readAll(logFile());
    EXPECT_NE(log.find("\r\n<PrivateDevmode>\r\nFunctionID:338(0x152)       = (set)\r\n"), std::string::npos);
    EXPECT_NE(log.find("FunctionID:7(0x7)       = 2\r\n"), std::string::npos);
    EXPECT_EQ(log.find("hunter2"), std::string::npos);

    // A category the flags do not name dumps nothing.
    config("[LOG]\nLog=0x10031\n");
    size_t before = readAll(logFile()).size();
    EXPECT_EQ(Trace_DumpSeparator(0x40000, u"<X>", dm.get(), pd.get()), 1);
    EXPECT_EQ(readAll(logFile()).size(), before);
}

// Every password, passcode and PIN of the settings, each given a value, shows in a dump only as
// set; a text that is none of them shows as it is.
TEST_F(Trace, EveryPasswordPasscodeAndPinIsMaskedWhenSet) {
    bind();
    // The job password and box passcode as typed, the owner PINs, the account text, the device
    // passcode, and the texts kept scrambled.
    constexpr WORD kSecrets[] = {0x140A, 0x1B4, 0x141C, 0x1420, 0x152, 0x749, 0x1427, 0x1428,
                                 0x1429, 0x1437, 0x742,  0x143D, 0x143E, 0x1441};
    std::string cfg = "[LOG]\nLog=0x25\nLOGOUT.DDMID=0x1409\n";
    for (WORD id : kSecrets) cfg += "LOGOUT.DDMID=" + std::to_string(id) + "\n";
    config(cfg);
    auto dm = std::make_unique<DrvDevmode>();
    auto pd = std::make_unique<PrinterDataBlock>();
    auto setText = [&](WORD id, const std::u16string& text) {
        const WCHAR* p = text.c_str();
        ASSERT_EQ(DrvDmaSetValue(id, dm.get(), pd.get(), kDmaKindText, INT32((text.size() + 1) * 2), &p), kDmaOk)
            << std::hex << id;
    };
    std::vector<std::string> values;
    for (WORD id : kSecrets) {
        char v[8];
        std::snprintf(v, sizeof v, "q%03x", unsigned(id) & 0xFFF);  // four characters fit every field
        values.push_back(v);
        setText(id, plat::fromUtf8(v));
    }
    setText(0x1409, u"Accounts");
    EXPECT_EQ(Trace_DumpSeparator(0, u"<OUTPUT DEVMODE>", dm.get(), pd.get()), 1);
    for (WORD id : {WORD(0x1B4), WORD(0x152)}) EXPECT_EQ(Trace_DumpSetting(nullptr, dm.get(), id), 1);
    const std::string log = readAll(logFile());
    for (size_t i = 0; i < std::size(kSecrets); ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "[0x%04x] = [set]\r\n", unsigned(kSecrets[i]));
        EXPECT_NE(log.find(line), std::string::npos) << line;
        EXPECT_EQ(log.find(values[i]), std::string::npos) << "the value of " << line;
    }
    EXPECT_NE(log.find("FunctionID:436(0x1B4)       = (set)\r\n"), std::string::npos);
    EXPECT_NE(log.find("[0x1409] = [Accounts]\r\n"), std::string::npos);
}

TEST_F(Trace, PublicAndFieldDumps) {
    bind();
    config("[LOG]\nLog=0xF\n");
    auto dm = std::make_unique<DrvDevmode>();
    dm->pub.dmSpecVersion = 1025;
    dm->pub.dmFields = 0x3;
    dm->pub.dmPaperSize = -1;
    EXPECT_EQ(Trace_DumpPublic(nullptr, dm.get()), 1);
    EXPECT_EQ(Trace_DumpFields(nullptr, dm.get()), 1);
    EXPECT_EQ(Trace_DumpPublic(nullptr, nullptr), 0);
    std::string log = readAll(logFile());
    EXPECT_NE(log.find("\r\n<PublicDevmode>\r\ndmDeviceName       =\r\ndmSpecVersion      =1025\r\n"), std::string::npos);
    EXPECT_NE(log.find("dmPaperSize        =65535\r\n"), std::string::npos);
    EXPECT_NE(log.find("dmFields           =3\r\n"), std::string::npos);
    EXPECT_NE(log.find("dmOrientation = ON\r\ndmPaperSize = ON\r\ndmPaperLength = OFF\r\n"), std::string::npos);
    EXPECT_NE(log.find("dmPanningHeight = OFF\r\n"), std::string::npos);
    EXPECT_NE(log.find("lpdevmode = NULL\r\n"), std::string::npos);

    // A caller's title is text, never a format: its % signs stand as they are.
    EXPECT_EQ(Trace_DumpPublic(u"<100%s %d%n public>", dm.get()), 1);
    EXPECT_EQ(Trace_DumpFields(u"<%s%s fields>", dm.get()), 1);
    EXPECT_EQ(Trace_DumpSetting(u"<%x%s setting>", dm.get(), 7), 1);
    log = readAll(logFile());
    EXPECT_NE(log.find("<100%s %d%n public>\r\ndmDeviceName       ="), std::string::npos);
    EXPECT_NE(log.find("<%s%s fields>\r\ndmOrientation = ON"), std::string::npos);
    EXPECT_NE(log.find("<%x%s setting>\r\nFunctionID:7(0x7)"), std::string::npos);
}

}  // namespace
