// DataCache over User's per-user settings: a stored value is its stamp, the time written and the
// payload.
#include "DataCache.h"

#include <winspool.h>

#include "Checksums.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

const DWORD kHeaderSize = 12;  // the stamp and the time written
const bool kWithVersion = true;

CXString withoutTrailingBackslash(CXString text) {
    while (!text.IsEmpty() && text[text.GetLength() - 1] == WCHAR('\\')) text = text.Left(text.GetLength() - 1);
    return text;
}

CXString reduced(const WCHAR* path) {
    CXString file = ZantoUtilities::getFileNameFromFullPath(CXString(path));
    file.MakeLower();
    return file;
}

[[noreturn]] void cacheFailure(const char* function) { ZANTO_THROW(ExceptionDataCacheFailure, function, CXString()); }

}  // namespace

DataCache::DataCache(const CXString& name, unsigned long seed)
    : m_crc(seed), m_hive(ZantoUtilities::GetRegistryHiveByContext()) {
    InitFromName(name, seed);
}

DataCache::DataCache(HKEY hive, const CXString& name, unsigned long seed) : m_crc(seed), m_user(hive), m_hive(hive) {
    InitFromName(name, seed);
}

DataCache::DataCache(HANDLE printer, unsigned long seed) : m_crc(seed), m_hive(ZantoUtilities::GetRegistryHiveByContext()) {
    (void)GenerateNewCRC(printer, seed);
}

DataCache::DataCache(HANDLE printer, HKEY hive, unsigned long seed) : m_crc(seed), m_user(hive), m_hive(hive) {
    (void)GenerateNewCRC(printer, seed);
}

DataCache::DataCache(const CXString& printerName, HKEY hive, unsigned long seed) : m_crc(seed), m_user(hive), m_hive(hive) {
    if (printerName.IsEmpty()) cacheFailure("DataCache::DataCache");
    m_printerKey = ZantoUtilities::ConvertPrinterNameToRegistryKey(printerName);
    Printer queue(printerName, false);
    (void)GenerateNewCRC(queue.GetPrinterHandle(false), seed);
}

DataCache::DataCache(HANDLE printer, const CXString& subName, unsigned long seed)
    : m_crc(seed), m_hive(ZantoUtilities::GetRegistryHiveByContext()) {
    DataCacheInit(printer, subName, seed);
}

DataCache::DataCache(HANDLE printer, HKEY hive, const CXString& subName, unsigned long seed)
    : m_crc(seed), m_user(hive), m_hive(hive) {
    DataCacheInit(printer, subName, seed);
}

DataCache::DataCache(const CXString& printerName, const CXString& subName, unsigned long seed)
    : m_crc(seed), m_hive(ZantoUtilities::GetRegistryHiveByContext()) {
    if (printerName.IsEmpty()) cacheFailure("DataCache::DataCache");
    m_printerKey = ZantoUtilities::ConvertPrinterNameToRegistryKey(printerName);
    Printer queue(printerName, false);
    DataCacheInit(queue.GetPrinterHandle(false), subName, seed);
}

DataCache::DataCache(const CXString& printerName, HKEY hive, const CXString& subName, unsigned long seed)
    : m_crc(seed), m_user(hive), m_hive(hive) {
    if (printerName.IsEmpty()) cacheFailure("DataCache::DataCache");
    m_printerKey = ZantoUtilities::ConvertPrinterNameToRegistryKey(printerName);
    Printer queue(printerName, false);
    DataCacheInit(queue.GetPrinterHandle(false), subName, seed);
}

DataCache::~DataCache() = default;
void DataCache::Dump() const {}

void DataCache::InitFromName(const CXString& name, unsigned long seed) {
    m_path = withoutTrailingBackslash(name);
    if (m_path.IsEmpty()) cacheFailure("DataCache::DataCache");
    m_crc = seed;
    ContinueText(m_path);
}

void DataCache::Continue(const void* bytes, size_t length) {
    if (bytes == nullptr) return;
    m_crc = Crc32::GetCrc(static_cast<unsigned char*>(const_cast<void*>(bytes)), DWORD(length), DWORD(m_crc));
}

void DataCache::ContinueText(const WCHAR* text) {
    if (text == nullptr) return;
    Continue(text, (CXString(text).GetLength() + 1) * sizeof(WCHAR));
}

void DataCache::SetRegKeyFromPrinterName(HANDLE printer) {
    if (!Printer::IsValidHandle(printer)) return;
    Printer queue;
    CXString name;
    if (queue.GetPrinterName(printer, name)) m_printerKey = ZantoUtilities::ConvertPrinterNameToRegistryKey(name);
}

void DataCache::SetHKEY(HKEY hive) {
    m_hive = hive;
    m_user.SetHKEY(hive);
}

unsigned long DataCache::GetCurrentCRC() const { return m_crc; }

DWORD DataCache::stampOf(const ByteBuffer& payload) const {
    // The identity continued over the payload, the identity itself left as it is.
    return Crc32::GetCrc(const_cast<unsigned char*>(payload.data()), DWORD(payload.size()), DWORD(m_crc));
}

unsigned long DataCache::GenerateNewCRC(HANDLE printer, unsigned long seed) {
    m_crc = seed;
    if (!Printer::IsValidHandle(printer)) cacheFailure("DataCache::GenerateNewCRC");
    try {
        if (m_printerKey.IsEmpty()) SetRegKeyFromPrinterName(printer);
        if (!m_path.IsEmpty()) {
            ContinueText(m_path);
        } else {
            m_path = m_printerKey;
            ContinueText(ZantoUtilities::getFileNameFromFullPath(m_printerKey));
        }
        PrintDriver driver;
        const auto* info = reinterpret_cast<const DRIVER_INFO_6W*>(driver.GetDriverInfo(printer, 6));
        ContinueText(info->pName);
        ContinueText(info->pEnvironment);
        for (const WCHAR* path : {info->pDriverPath, info->pDataFile, info->pConfigFile, info->pHelpFile, info->pMonitorName})
            if (path != nullptr) ContinueText(reduced(path));
        ContinueText(info->pDefaultDataType);
        for (const WCHAR* text : {info->pszMfgName, info->pszOEMUrl, info->pszHardwareID, info->pszProvider}) ContinueText(text);
        Continue(&info->ftDriverDate, sizeof info->ftDriverDate);
        Continue(&info->dwlDriverVersion, sizeof info->dwlDriverVersion);
        for (const WCHAR* p = info->pDependentFiles; p != nullptr && *p != 0; p += CXString(p).GetLength() + 1)
            ContinueText(reduced(p));
        for (const WCHAR* p = info->pszzPreviousNames; p != nullptr && *p != 0; p += CXString(p).GetLength() + 1) {
            CXString previous(p);
            previous.MakeLower();
            ContinueText(previous);
        }
        if (m_path.IsEmpty()) {
            SYSTEMTIME date;
            ZeroMemory(&date, sizeof date);
            (void)FileTimeToSystemTime(&info->ftDriverDate, &date);
            const CXString version = ZantoUtilities::GetDisplayableFileVersion(info->dwlDriverVersion);
            m_path = ZantoUtilities::formatString(WTEXT("%s_%d_%d_%d_V%s"), info->pName, int(date.wMonth), int(date.wDay),
                                                  int(date.wYear), static_cast<const WCHAR*>(version));
        }
    } catch (const ExceptionPrinterFailure&) {
        cacheFailure("DataCache::GenerateNewCRC");
    } catch (const ExceptionPrintDriverFailure&) {
        cacheFailure("DataCache::GenerateNewCRC");
    }
    return m_crc;
}

void DataCache::DataCacheInit(HANDLE printer, const CXString& subName, unsigned long seed) {
    if (!Printer::IsValidHandle(printer)) cacheFailure("DataCache::DataCacheInit");
    try {
        if (m_printerKey.IsEmpty()) SetRegKeyFromPrinterName(printer);
        if (m_printerKey.IsEmpty()) cacheFailure("DataCache::DataCacheInit");
        const CXString sub = withoutTrailingBackslash(subName);
        if (sub.IsEmpty()) cacheFailure("DataCache::DataCacheInit");
        m_path = ZantoUtilities::formatString(WTEXT("%s\\%s"), static_cast<const WCHAR*>(m_printerKey),
                                              static_cast<const WCHAR*>(sub));
        (void)GenerateNewCRC(printer, seed);
    } catch (const ExceptionPrinterFailure&) {
        cacheFailure("DataCache::DataCacheInit");
    } catch (const ExceptionPrintDriverFailure&) {
        cacheFailure("DataCache::DataCacheInit");
    }
}

bool DataCache::SetCachedValue(const WCHAR* name, const ByteBuffer& payload, bool isVolatile) {
    if (m_path.IsEmpty() || name == nullptr || payload.empty()) return false;
    ByteBuffer stored;
    stored.append(ByteBuffer::createFromLongValue(LONG(stampOf(payload))));
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    stored.append(ByteBuffer::createFromLongValue(LONG(now.dwLowDateTime)));
    stored.append(ByteBuffer::createFromLongValue(LONG(now.dwHighDateTime)));
    stored.append(payload);
    try {
        m_user.StoreUserDataBytesInRegistry(m_path, name, isVolatile, stored, kWithVersion);
        return true;
    } catch (const ExceptionUserFailure&) {
        return false;
    }
}

bool DataCache::SetCachedValue(const WCHAR* name, bool value, bool isVolatile) {
    return SetCachedValue(name, ByteBuffer::createFromBoolValue(value), isVolatile);
}

bool DataCache::SetCachedValue(const WCHAR* name, LONG value, bool isVolatile) {
    return SetCachedValue(name, ByteBuffer::createFromLongValue(value), isVolatile);
}

bool DataCache::SetCachedValue(const WCHAR* name, const CXString& value, bool isVolatile) {
    return SetCachedValue(name, ByteBuffer(value), isVolatile);
}

ByteBuffer DataCache::GetCachedBytesValue(const WCHAR* name, FILETIME* written) {
    if (m_path.IsEmpty() || name == nullptr || !DoesCacheExist(name)) return ByteBuffer();
    try {
        const ByteBuffer stored = m_user.GetUserDataBytesFromRegistry(m_path, name, ByteBuffer(), kWithVersion);
        if (stored.size() < kHeaderSize) return ByteBuffer();
        if (written != nullptr) memcpy(written, stored.data() + 4, sizeof(FILETIME));
        DWORD stamp = 0;
        memcpy(&stamp, stored.data(), sizeof stamp);
        const ByteBuffer payload(stored.data() + kHeaderSize, DWORD(stored.size() - kHeaderSize));
        return stampOf(payload) == stamp ? payload : ByteBuffer();
    } catch (const ExceptionUserFailure&) {
        return ByteBuffer();
    }
}

bool DataCache::GetCachedBoolValue(const WCHAR* name, bool defaultValue, FILETIME*) {
    const ByteBuffer payload = GetCachedBytesValue(name, nullptr);
    return payload.empty() ? defaultValue : payload[0] != 0;
}

LONG DataCache::GetCachedLongValue(const WCHAR* name, LONG defaultValue, FILETIME*) {
    const ByteBuffer payload = GetCachedBytesValue(name, nullptr);
    return payload.empty() ? defaultValue : payload.getAsLongValue();
}

CXString DataCache::GetCachedStringValue(const WCHAR* name, const CXString& defaultValue, FILETIME*) {
    const ByteBuffer payload = GetCachedBytesValue(name, nullptr);
    return payload.empty() ? defaultValue : payload.getAsStringValue();
}

bool DataCache::DoesCacheExist(const WCHAR* name) {
    if (m_path.IsEmpty() || name == nullptr) return false;
    try {
        return m_user.DoesUserDataExistInRegistry(m_path, name, kWithVersion);
    } catch (const ExceptionUserFailure&) {
        return false;
    }
}

void DataCache::DeleteCache(const WCHAR* name, bool withKey) {
    if (m_path.IsEmpty() || name == nullptr) return;
    try {
        m_user.DeleteUserDataInRegistry(m_path, name, kWithVersion);
        if (withKey) m_user.DeleteUserKeyInRegistry(m_path, kWithVersion);
    } catch (const ExceptionUserFailure&) {
    }
}
