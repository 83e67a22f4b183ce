// CErrorMap: the process's one record of the last error of each thread, and the texts of
// netcomm's own error codes. netcomm's operations report failure as a 0, false or -1 result and
// leave the reason here for the caller's thread.
#pragma once

#include "CommRecords.h"
#include "ZantoContainers.h"
#include "ZantoSync.h"

// netcomm's own codes; every other code is a socket or system error number.
enum NetCommError : uint32_t {
    kNetCommSuccess = 0,
    kSnmpParseFailed = 14000,
    kSnmpDataParseFailed = 14001,
    kSnmpFormatFailed = 14002,
    kInvalidIPAddress = 14003,
    kInvalidSocket = 14004,
    kNoResponse = 14005,
};

class NETCOMM_API CErrorMap {
public:
    static CErrorMap* GetInstance();
    ~CErrorMap();
    CErrorMap(const CErrorMap&) = delete;
    CErrorMap& operator=(const CErrorMap&) = delete;

    // Sets the calling thread's code (0 clears it).
    void SetErrorCode(uint32_t code);
    // Reads and clears the calling thread's code: the library's text for its own codes, else
    // the system's message for the number (empty when the system has none).
    void GetErrorObj(SXError& error);
    int Initialize();

private:
    CErrorMap();
    bool GetErrorCode(uint32_t& code);

    CZantoMap<int, SXError, CompareObj<int>> m_messages;
    std::map<DWORD, uint32_t> m_threadCodes;
    static CErrorMap* m_pErrorMap;
    static CZantoCriticalSection m_ZantoCriticalSection;
};

// The base of objects that report errors.
class NETCOMM_API CErrorBase {
public:
    virtual ~CErrorBase();
    // Stores the thread's last system error as its error-map code and returns it.
    static uint32_t SetCode();
};

// Shorthand for the library's own reports.
inline void SetNetCommError(uint32_t code) { CErrorMap::GetInstance()->SetErrorCode(code); }
