// One process-wide error map under one critical section; the per-thread entries keep one
// thread's failure out of another's answer.
#include "ErrorMap.h"

namespace {

struct MessageText {
    int code;
    const WCHAR* text;
};
const MessageText kMessages[] = {
    {kNetCommSuccess, WTEXT("Success")},
    {kSnmpParseFailed, WTEXT("Parse method failed to recognize SNMP response stream")},
    {kSnmpDataParseFailed, WTEXT("Parse method failed to recognize data in the SNMP response stream")},
    {kSnmpFormatFailed, WTEXT("Format method failed on SNMP data")},
    {kInvalidIPAddress, WTEXT("Invalid IP address passed to socket")},
    {kInvalidSocket, WTEXT("Socket has invalid address, invalid socket")},
    {kNoResponse, WTEXT("No data available on the receive socket, printer did not respond or packet got lost on "
                        "the network")},
};

}  // namespace

CErrorMap* CErrorMap::m_pErrorMap = nullptr;
CZantoCriticalSection CErrorMap::m_ZantoCriticalSection;

CErrorMap::CErrorMap() {
    for (const MessageText& m : kMessages) {
        auto* record = new SXError;
        record->Code = uint32_t(m.code);
        CopyField(record->Text, m.text);
        if (!m_messages.InsertItem(m.code, record)) delete record;
    }
}

CErrorMap::~CErrorMap() {
    CZantoLock hold(m_ZantoCriticalSection);
    m_messages.RemoveAll();
    m_threadCodes.clear();
    if (m_pErrorMap == this) m_pErrorMap = nullptr;
}

CErrorMap* CErrorMap::GetInstance() {
    CZantoLock hold(m_ZantoCriticalSection);
    if (!m_pErrorMap) m_pErrorMap = new CErrorMap;
    return m_pErrorMap;
}

int CErrorMap::Initialize() { return 1; }

void CErrorMap::SetErrorCode(uint32_t code) {
    CZantoLock hold(m_ZantoCriticalSection);
    m_threadCodes[GetCurrentThreadId()] = code;
}

bool CErrorMap::GetErrorCode(uint32_t& code) {
    code = 0;
    auto it = m_threadCodes.find(GetCurrentThreadId());
    if (it == m_threadCodes.end() || it->second == 0) return false;
    code = it->second;
    it->second = 0;
    return true;
}

void CErrorMap::GetErrorObj(SXError& error) {
    CZantoLock hold(m_ZantoCriticalSection);
    error.Code = 0;
    error.Text[0] = 0;
    uint32_t code = 0;
    const bool pending = GetErrorCode(code);
    if (pending) {
        if (const SXError* known = m_messages.GetItem(int(code))) {
            error = *known;
            return;
        }
    }
    error.Code = code;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                   error.Text, DWORD(kErrorTextUnits), nullptr);
    if (n == 0) error.Text[0] = 0;
}

CErrorBase::~CErrorBase() = default;

uint32_t CErrorBase::SetCode() {
    const uint32_t code = GetLastError();
    CErrorMap::GetInstance()->SetErrorCode(code);
    return code;
}
