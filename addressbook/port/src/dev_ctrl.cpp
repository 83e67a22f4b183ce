// The session's operations. Each packet operation owns its request and reply buffers for the
// length of the call, whatever its outcome.
#include "dev_ctrl.h"

#include "abif_log.h"

#include <new>
#include <vector>

namespace abif {
namespace {

const char* readName(PabBook b) {
    switch (b) {
    case PabBook::EMail: return "ReadEMail";
    case PabBook::Fax: return "ReadFax";
    case PabBook::Server: return "ReadServerAddress";
    case PabBook::Subject: return "ReadEMailSubject";
    case PabBook::Body: return "ReadEMailBody";
    }
    return "Read";
}

const char* writeName(PabBook b) {
    switch (b) {
    case PabBook::EMail: return "WriteEMail";
    case PabBook::Fax: return "WriteFax";
    case PabBook::Server: return "WriteServerAddress";
    case PabBook::Subject: return "WriteEMailSubject";
    case PabBook::Body: return "WriteEMailBody";
    }
    return "Write";
}

const char* deleteName(PabBook b) {
    switch (b) {
    case PabBook::EMail: return "DeleteEMail";
    case PabBook::Fax: return "DeleteFax";
    case PabBook::Server: return "DeleteServerAddress";
    default: return "Delete";
    }
}

// Runs one operation between its Start and End lines; a buffer that cannot be had is
// ABIF_E_MEMORY.
template <class F> DWORD logged(const char* name, DWORD success, F&& body) {
    DebugLog::Info(LogDevice, "    %s: Start\n", name);
    DWORD rc;
    try {
        rc = body();
    } catch (const std::bad_alloc&) {
        rc = ABIF_E_MEMORY;
    }
    DebugLog::Result(rc == success, LogDevice, "    %s: End(0x%x)\n", name, unsigned(rc));
    return rc;
}

}  // namespace

CDevCtrl::CDevCtrl() = default;

CDevCtrl::~CDevCtrl() {
    if (initialized && locked) (void)Unlock();
    if (initialized) (void)Dispose();
    lib.Unload();
}

DWORD CDevCtrl::Initialize(const WString& deviceName) {
    return logged("Initialize", ABIF_OK, [&]() -> DWORD {
        if (!lib.EnsureLoaded()) return ABIF_E_NODEVLIB;
        const int bytes =
            WideCharToMultiByte(CP_ACP, 0, deviceName.c_str(), int(deviceName.size()), nullptr, 0, nullptr, nullptr);
        std::vector<char> name(size_t(bytes > 0 ? bytes : 0) + 1, 0);
        if (bytes > 0)
            WideCharToMultiByte(CP_ACP, 0, deviceName.c_str(), int(deviceName.size()), name.data(), bytes, nullptr,
                                nullptr);
        const DWORD rc = lib.command(StiOpOpen, name.data());
        if (rc == 0) initialized = true;
        return rc;
    });
}

DWORD CDevCtrl::Lock() {
    return logged("Lock", ABIF_OK, [&]() -> DWORD {
        const DWORD rc = lib.command(StiOpLock, nullptr);
        if (rc == 0) locked = true;
        return rc;
    });
}

DWORD CDevCtrl::CheckPasswordLock(bool panel, WORD& lockKind) {
    return logged("CheckPasswordLock", ABIF_OK, [&]() -> DWORD {
        std::vector<BYTE> request, reply(CPabData::kLockReplyCapacity);
        if (DWORD rc = CPabData::MakeLockQuery(request)) return rc;
        size_t length = 0;
        if (DWORD rc = ExecuteCommand(request.data(), request.size(), reply.data(), reply.size(), length)) return rc;
        return CPabData::ParseLockReply(reply.data(), length, panel, lockKind);
    });
}

DWORD CDevCtrl::CheckPassword(const PabCredentials& cred) {
    return logged("CheckPassword", ABIF_OK, [&]() -> DWORD {
        std::vector<BYTE> request, reply(CPabData::kLockReplyCapacity);
        if (DWORD rc = CPabData::MakePasscodeCheck(cred, request)) return rc;
        size_t length = 0;
        return ExecuteCommand(request.data(), request.size(), reply.data(), reply.size(), length);
    });
}

DWORD CDevCtrl::ReadSpec(const PabCredentials& cred, PabDeviceLimits& limits) {
    return logged("ReadSpec", ABIF_OK, [&]() -> DWORD {
        std::vector<BYTE> request, reply(CPabData::kLimitsReplyCapacity);
        if (DWORD rc = CPabData::MakeLimitsQuery(cred, request)) return rc;
        size_t length = 0;
        if (DWORD rc = ExecuteCommand(request.data(), request.size(), reply.data(), reply.size(), length)) return rc;
        return CPabData::ParseLimitsReply(reply.data(), length, limits);
    });
}

DWORD CDevCtrl::Read(PabBook book, const PabDeviceLimits& limits, CAbifData& target, const PabCredentials& cred) {
    return logged(readName(book), ABIF_OK, [&]() -> DWORD {
        std::vector<BYTE> request, reply(CPabData::ReadReplyCapacity(book, limits));
        if (DWORD rc = CPabData::MakeReadRequest(book, limits, cred, request)) return rc;
        size_t length = 0;
        if (DWORD rc = ExecuteCommand(request.data(), request.size(), reply.data(), reply.size(), length)) return rc;
        return CPabData::ParseBookReply(book, target, reply.data(), length);
    });
}

DWORD CDevCtrl::Write(PabBook book, const std::vector<BYTE>& request) {
    return logged(writeName(book), ABIF_OK, [&]() -> DWORD { return SendCommand(request.data(), request.size()); });
}

DWORD CDevCtrl::Delete(PabBook book, const std::vector<BYTE>& request) {
    return logged(deleteName(book), ABIF_OK, [&]() -> DWORD { return SendCommand(request.data(), request.size()); });
}

DWORD CDevCtrl::GetStatus() {
    return logged("GetStatus", ABIF_S_STATUS | 1, [&]() -> DWORD {
        if (!lib.EnsureLoaded() || !lib.getStatus) return ABIF_E_NODEVLIB;
        AbifDeviceStatusBlock status{};
        status.Size = sizeof status;
        status.Version = 1;
        const DWORD rc = lib.getStatus(&status);
        return rc == 0 ? ABIF_S_STATUS | (status.Status & 0xFFFFFF) : rc;
    });
}

DWORD CDevCtrl::Unlock() {
    return logged("Unlock", ABIF_OK, [&]() -> DWORD {
        if (!initialized || !locked) return ABIF_OK;
        locked = false;
        return lib.command(StiOpUnlock, nullptr);
    });
}

DWORD CDevCtrl::Dispose() {
    return logged("Dispose", ABIF_OK, [&]() -> DWORD {
        if (!initialized) return ABIF_OK;
        initialized = false;
        return lib.command(StiOpClose, nullptr);
    });
}

}  // namespace abif
