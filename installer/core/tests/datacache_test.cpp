// DataCache: stamped values below the per-user settings read back under the same identity only:
// a queue's cache forgets its values when the driver's version or date changes, an altered or
// cut value reads as absent.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <string>

#include "DataCache.h"
#include "ZantoException.h"

namespace {

WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }

const WCHAR* const kQueue = WTEXT("Cache Queue");
const WCHAR* const kDriver = WTEXT("Cache Queue Driver");

// Installs (or updates) the queue's driver at level 6 with that version and date.
void installDriver(DWORDLONG version, DWORD dateLow) {
    DRIVER_INFO_6W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<LPWSTR>(kDriver);
    driver.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
    driver.pDriverPath = const_cast<LPWSTR>(WTEXT("C:\\setup\\drvrender.dll"));
    driver.pDataFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\M714E.DDD"));
    driver.pConfigFile = const_cast<LPWSTR>(WTEXT("drvui.dll"));
    driver.pDefaultDataType = const_cast<LPWSTR>(WTEXT("RAW"));
    driver.ftDriverDate.dwLowDateTime = dateLow;
    driver.ftDriverDate.dwHighDateTime = 0x01D0;
    driver.dwlDriverVersion = version;
    driver.pszMfgName = const_cast<LPWSTR>(WTEXT("Corvane"));
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 6, reinterpret_cast<LPBYTE>(&driver), APD_COPY_NEW_FILES)) << GetLastError();
}

class QueueCache : public ::testing::Test {
protected:
    void SetUp() override {
        installDriver(0x0005002100000000ULL, 100);
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(kQueue);
        info.pPortName = const_cast<LPWSTR>(WTEXT("LPT1:"));
        info.pDriverName = const_cast<LPWSTR>(kDriver);
        m_queue = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(m_queue, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (!m_queue) return;
        DeletePrinter(m_queue);
        ClosePrinter(m_queue);
    }
    HANDLE m_queue = nullptr;
};

TEST_F(QueueCache, AValueReadsBackUntilTheDriverChanges) {
    {
        DataCache cache(m_queue, HKEY_CURRENT_USER, WTEXT("Sids"), 0xFFFFFFFF);
        EXPECT_TRUE(cache.SetCachedValue(WTEXT("Copies"), LONG(7), false));
        EXPECT_FALSE(cache.SetCachedValue(WTEXT("Empty"), CXString(), false)) << "an empty payload is not written";
    }
    DataCache again(CXString(kQueue), HKEY_CURRENT_USER, WTEXT("Sids\\"), 0xFFFFFFFF);
    FILETIME written{0, 0};
    EXPECT_EQ(again.GetCachedBytesValue(WTEXT("Copies"), &written).size(), 4u);
    EXPECT_NE(written.dwHighDateTime, 0u) << "the time it was written";
    EXPECT_EQ(again.GetCachedLongValue(WTEXT("Copies"), -1, nullptr), 7);

    struct Change {
        DWORDLONG version;
        DWORD date;
    } changes[] = {{0x0005002200000000ULL, 100}, {0x0005002100000000ULL, 101}};
    for (const Change& c : changes) {
        installDriver(c.version, c.date);
        DataCache updated(m_queue, HKEY_CURRENT_USER, WTEXT("Sids"), 0xFFFFFFFF);
        EXPECT_NE(updated.GetCurrentCRC(), again.GetCurrentCRC());
        EXPECT_EQ(updated.GetCachedLongValue(WTEXT("Copies"), -1, nullptr), -1) << "the old stamp is not this identity's";
        EXPECT_TRUE(updated.DoesCacheExist(WTEXT("Copies"))) << "though nobody deleted it";
    }
    installDriver(0x0005002100000000ULL, 100);
    EXPECT_EQ(DataCache(m_queue, HKEY_CURRENT_USER, WTEXT("Sids"), 0xFFFFFFFF)
                  .GetCachedLongValue(WTEXT("Copies"), -1, nullptr), 7) << "the first driver's facts again";
}

// The stored bytes of a named cache's value, read and written past the class.
const WCHAR* const kStoreKey = WTEXT("Software\\Zanto\\PrinterDriver\\V5.0\\Named");

std::basic_string<BYTE> storedBytes(const WCHAR* value) {
    BYTE data[256];
    DWORD size = sizeof data, type = 0;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kStoreKey, value, RRF_RT_REG_BINARY, &type, data, &size), ERROR_SUCCESS);
    return std::basic_string<BYTE>(data, size);
}

void store(const WCHAR* value, const std::basic_string<BYTE>& bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kStoreKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, value, 0, REG_BINARY, bytes.data(), DWORD(bytes.size())), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(NamedCache, AlteredOrCutValuesReadAsAbsentAndTheTrailingBackslashIsNoMatter) {
    DataCache cache(HKEY_CURRENT_USER, WTEXT("Named"), 0x1234);
    DataCache slashed(HKEY_CURRENT_USER, WTEXT("Named\\"), 0x1234);
    EXPECT_EQ(cache.GetCurrentCRC(), slashed.GetCurrentCRC());
    ASSERT_TRUE(cache.SetCachedValue(WTEXT("Name"), CXString(WTEXT("ADMINISTRATORS")), false));
    EXPECT_EQ(text(slashed.GetCachedStringValue(WTEXT("Name"), WTEXT("none"), nullptr)), WString(WTEXT("ADMINISTRATORS")));
    EXPECT_TRUE(DataCache(HKEY_CURRENT_USER, WTEXT("Named"), 0x1235).GetCachedBytesValue(WTEXT("Name"), nullptr).empty())
        << "another seed is another identity";

    const std::basic_string<BYTE> good = storedBytes(WTEXT("Name"));
    ASSERT_EQ(good.size(), 12u + 28u);
    std::basic_string<BYTE> altered = good;
    altered[12] ^= 0x01;
    store(WTEXT("Name"), altered);
    EXPECT_EQ(text(cache.GetCachedStringValue(WTEXT("Name"), WTEXT("none"), nullptr)), WString(WTEXT("none")));
    store(WTEXT("Name"), good.substr(0, 11));
    EXPECT_TRUE(cache.GetCachedBytesValue(WTEXT("Name"), nullptr).empty());
    store(WTEXT("Name"), good);
    EXPECT_FALSE(cache.GetCachedBytesValue(WTEXT("Name"), nullptr).empty());

    cache.DeleteCache(WTEXT("Name"), true);
    EXPECT_FALSE(cache.DoesCacheExist(WTEXT("Name")));
    EXPECT_THROW(DataCache(HKEY_CURRENT_USER, WTEXT(""), 0), ExceptionDataCacheFailure);
    EXPECT_THROW(DataCache(HKEY_CURRENT_USER, WTEXT("\\"), 0), ExceptionDataCacheFailure);
}

}  // namespace
