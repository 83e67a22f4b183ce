// DataCache: small values that are costly to work out, kept in the registry below the suite's
// per-user settings, each stamped with a CRC continued from the cache's identity (its name, or a
// queue's name and its driver's facts), so that a renamed queue or an updated driver leaves its
// old values unreadable without anyone deleting them.
#pragma once

#include "ByteBuffer.h"
#include "User.h"

class SETUPCORE_API DataCache {
public:
    // ExceptionDataCacheFailure for an empty name; ExceptionPrinterFailure for a queue that
    // cannot be opened by name.
    DataCache(const CXString& name, unsigned long seed);
    DataCache(HKEY hive, const CXString& name, unsigned long seed);
    DataCache(HANDLE printer, unsigned long seed);
    DataCache(HANDLE printer, HKEY hive, unsigned long seed);
    DataCache(const CXString& printerName, HKEY hive, unsigned long seed);
    DataCache(HANDLE printer, const CXString& subName, unsigned long seed);
    DataCache(HANDLE printer, HKEY hive, const CXString& subName, unsigned long seed);
    DataCache(const CXString& printerName, const CXString& subName, unsigned long seed);
    DataCache(const CXString& printerName, HKEY hive, const CXString& subName, unsigned long seed);
    virtual ~DataCache();
    virtual void Dump() const;

    // The identity from the queue and its driver; ExceptionDataCacheFailure when they cannot
    // be read.
    unsigned long GenerateNewCRC(HANDLE printer, unsigned long seed);
    void SetRegKeyFromPrinterName(HANDLE printer);
    void SetHKEY(HKEY hive);
    unsigned long GetCurrentCRC() const;

    // False when nothing was written (no path, no name, an empty payload, a registry refusal).
    bool SetCachedValue(const WCHAR* name, const ByteBuffer& payload, bool isVolatile);
    bool SetCachedValue(const WCHAR* name, bool value, bool isVolatile);
    bool SetCachedValue(const WCHAR* name, LONG value, bool isVolatile);
    bool SetCachedValue(const WCHAR* name, const CXString& value, bool isVolatile);
    // The payload when its stamp is this identity's, else empty; written receives the time the
    // value was stored.
    ByteBuffer GetCachedBytesValue(const WCHAR* name, FILETIME* written);
    // The typed readers leave their time pointer untouched.
    bool GetCachedBoolValue(const WCHAR* name, bool defaultValue, FILETIME* written);
    LONG GetCachedLongValue(const WCHAR* name, LONG defaultValue, FILETIME* written);
    CXString GetCachedStringValue(const WCHAR* name, const CXString& defaultValue, FILETIME* written);
    bool DoesCacheExist(const WCHAR* name);
    void DeleteCache(const WCHAR* name, bool withKey);

private:
    void DataCacheInit(HANDLE printer, const CXString& subName, unsigned long seed);
    void InitFromName(const CXString& name, unsigned long seed);
    void Continue(const void* bytes, size_t length);
    void ContinueText(const WCHAR* text);
    DWORD stampOf(const ByteBuffer& payload) const;

    unsigned long m_crc;
    CXString m_path;
    User m_user;
    CXString m_printerKey;
    HKEY m_hive;
};
