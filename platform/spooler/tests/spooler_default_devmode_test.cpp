// The printer's global default device mode (level 8) and each user's own (level 9): round trips,
// size queries, clearing, the users kept apart, the rights asked, and device modes whose sizes
// disagree with their bytes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "spool_test_util.h"

using namespace spooltest;

namespace {

std::vector<BYTE> devmode(WORD extra, BYTE fill, WORD size = 220) {
    // Room for the size fields even when dmSize claims less than they need.
    std::vector<BYTE> dm(std::max<size_t>(size, 76) + extra, fill);
    std::memset(dm.data(), 0, 64);
    std::memcpy(dm.data(), kPrinter, std::char_traits<char16_t>::length(kPrinter) * 2);
    std::memcpy(dm.data() + 68, &size, 2);
    std::memcpy(dm.data() + 70, &extra, 2);
    return dm;
}

// The device mode of a level, empty when the answer's pointer is null.
std::vector<BYTE> stored(HANDLE h, DWORD level) {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(h, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(needed);
    EXPECT_TRUE(GetPrinterW(h, level, buf.data(), needed, &needed)) << GetLastError();
    const auto* info = reinterpret_cast<const PRINTER_INFO_9W*>(buf.data());
    if (!info->pDevMode) {
        EXPECT_EQ(needed, DWORD(sizeof(PRINTER_INFO_9W)));
        return {};
    }
    const BYTE* dm = reinterpret_cast<const BYTE*>(info->pDevMode);
    EXPECT_GE(dm, buf.data() + sizeof(PRINTER_INFO_9W));
    return std::vector<BYTE>(dm, static_cast<const BYTE*>(buf.data()) + needed);
}

BOOL setDevmode(HANDLE h, DWORD level, std::vector<BYTE>* dm) {
    PRINTER_INFO_9W info{dm ? reinterpret_cast<LPDEVMODEW>(dm->data()) : nullptr};
    return SetPrinterW(h, level, reinterpret_cast<LPBYTE>(&info), 0);
}

// Switches the host's user for one scope.
class AsUser {
public:
    explicit AsUser(const char* name) {
        const char* was = std::getenv("M714E_USER");
        if (was) before_ = was;
        hadOne_ = was != nullptr;
        setenv("M714E_USER", name, 1);
    }
    ~AsUser() {
        if (hadOne_)
            setenv("M714E_USER", before_.c_str(), 1);
        else
            unsetenv("M714E_USER");
    }

private:
    std::string before_;
    bool hadOne_ = false;
};

// The users' own device modes outlive the printer, as in each user's hive: every case starts
// without any, whatever case ran before it in the process.
class DefaultDevmodes : public InstalledPrinter {
protected:
    void SetUp() override {
        InstalledPrinter::SetUp();
        forget();
    }
    void TearDown() override {
        forget();
        InstalledPrinter::TearDown();
    }
    static void forget() {
        for (const char* user : {"", "other"}) {
            std::unique_ptr<AsUser> as = *user ? std::make_unique<AsUser>(user) : nullptr;
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Printers\\DevModePerUser", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
                continue;
            (void)RegDeleteValueW(key, kPrinter);  // absent already is as good
            RegCloseKey(key);
        }
    }
};

}  // namespace

TEST_F(DefaultDevmodes, DefaultDeviceModesRoundTripAndClear) {
    for (DWORD level : {8u, 9u}) {
        SCOPED_TRACE(level);
        EXPECT_TRUE(stored(added, level).empty());
        std::vector<BYTE> dm = devmode(1328, BYTE(0x30 + level));
        ASSERT_TRUE(setDevmode(added, level, &dm)) << GetLastError();
        EXPECT_EQ(stored(added, level), dm);

        // The size query answers the whole; one byte less is refused and writes nothing.
        DWORD needed = 0;
        EXPECT_FALSE(GetPrinterW(added, level, nullptr, 0, &needed));
        EXPECT_EQ(needed, DWORD(8 + dm.size()));
        std::vector<BYTE> shortBuf(needed - 1, 0xEE);
        EXPECT_FALSE(GetPrinterW(added, level, shortBuf.data(), needed - 1, &needed));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(needed, DWORD(8 + dm.size()));
        EXPECT_EQ(shortBuf, std::vector<BYTE>(shortBuf.size(), 0xEE));

        ASSERT_TRUE(setDevmode(added, level, nullptr));
        EXPECT_TRUE(stored(added, level).empty());
        EXPECT_TRUE(setDevmode(added, level, nullptr));  // clearing nothing is no fault
    }
}

TEST_F(DefaultDevmodes, GlobalIsLevelTwosAndTheUsersIsDocumentPropertiesOwn) {
    std::vector<BYTE> global = devmode(16, 0x11);
    ASSERT_TRUE(setDevmode(added, 8, &global));
    DWORD needed = 0;
    GetPrinterW(added, 2, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetPrinterW(added, 2, buf.data(), needed, &needed));
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
    ASSERT_NE(info->pDevMode, nullptr);
    EXPECT_EQ(std::memcmp(info->pDevMode, global.data(), global.size()), 0);
    EXPECT_TRUE(stored(added, 9).empty());  // the printer's default is nobody's own

    std::vector<BYTE> mine = devmode(16, 0x22);
    ASSERT_EQ(DocumentPropertiesW(nullptr, added, nullptr, nullptr, reinterpret_cast<PDEVMODEW>(mine.data()),
                                  DM_IN_BUFFER | DM_OUT_DEFAULT),
              IDOK);
    EXPECT_EQ(stored(added, 9), mine);
    std::vector<BYTE> next = devmode(16, 0x33);
    ASSERT_TRUE(setDevmode(added, 9, &next));
    std::vector<BYTE> current(next.size());
    ASSERT_EQ(DocumentPropertiesW(nullptr, added, nullptr, reinterpret_cast<PDEVMODEW>(current.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(current, next);
    EXPECT_EQ(stored(added, 8), global);
}

TEST_F(DefaultDevmodes, EachUserHasTheirOwnDeviceMode) {
    std::vector<BYTE> global = devmode(0, 0x11), mine = devmode(8, 0x22), theirs = devmode(4, 0x44);
    ASSERT_TRUE(setDevmode(added, 8, &global));
    ASSERT_TRUE(setDevmode(added, 9, &mine));
    {
        AsUser other("other");
        HANDLE h = nullptr;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, nullptr));
        EXPECT_TRUE(stored(h, 9).empty());
        EXPECT_EQ(stored(h, 8), global);
        EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, 0), LONG(global.size()));
        ASSERT_TRUE(setDevmode(h, 9, &theirs));
        EXPECT_EQ(stored(h, 9), theirs);
        ClosePrinter(h);
    }
    EXPECT_EQ(stored(added, 9), mine);
    ASSERT_TRUE(setDevmode(added, 9, nullptr));  // clearing one's own leaves the other's
    AsUser other("other");
    EXPECT_EQ(stored(added, 9), theirs);
}

TEST_F(DefaultDevmodes, UseAccessSetsOnlyTheUsersOwn) {
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, nullptr));  // use access
    std::vector<BYTE> dm = devmode(32, 0x55);
    EXPECT_FALSE(setDevmode(h, 8, &dm));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(setDevmode(h, 8, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(stored(added, 8).empty());
    EXPECT_TRUE(setDevmode(h, 9, &dm)) << GetLastError();
    EXPECT_EQ(stored(h, 9), dm);
    EXPECT_EQ(stored(h, 8).size(), 0u);  // reading the printer's default needs no more than use
    ClosePrinter(h);
}

TEST_F(DefaultDevmodes, DefaultDeviceModeRequestsRefused) {
    std::vector<BYTE> good = devmode(0, 0x11);
    ASSERT_TRUE(setDevmode(added, 9, &good));
    struct Case {
        const char* what;
        DWORD level;
        std::vector<BYTE> dm;
        bool nullInfo;
        DWORD command;
        DWORD error;
    };
    std::vector<Case> cases = {
        {"dmSize past the whole public part", 9, devmode(0, 0x66, 300), false, 0, ERROR_INVALID_PARAMETER},
        {"dmSize short of dmFields", 8, devmode(0, 0x66, 60), false, 0, ERROR_INVALID_PARAMETER},
        {"no structure", 9, {}, true, 0, ERROR_INVALID_PARAMETER},
        {"a command", 9, devmode(0, 0x66), false, 1, ERROR_INVALID_PARAMETER},
        {"an unknown level", 6, devmode(0, 0x66), false, 0, ERROR_INVALID_LEVEL},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        PRINTER_INFO_9W info{reinterpret_cast<LPDEVMODEW>(c.dm.data())};
        EXPECT_FALSE(SetPrinterW(added, c.level, c.nullInfo ? nullptr : reinterpret_cast<LPBYTE>(&info), c.command));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(stored(added, 9), good);
    EXPECT_TRUE(stored(added, 8).empty());
}

TEST_F(DefaultDevmodes, StoredDeviceModeLongerThanItsBytesIsNotHandedOut) {
    // dmDriverExtra says 64 driver bytes; the store holds 8 of them.
    std::vector<BYTE> claimed = devmode(64, 0x77);
    claimed.resize(220 + 8);
    HKEY user = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Printers\\DevModePerUser", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &user, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(user, kPrinter, 0, REG_BINARY, claimed.data(), DWORD(claimed.size())), ERROR_SUCCESS);
    RegCloseKey(user);
    EXPECT_TRUE(stored(added, 9).empty());
}
