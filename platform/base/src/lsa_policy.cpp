// The local security policy's one question the suite asks: which domain this computer belongs to.
#include <cstdlib>
#include <cstring>

#include "ntsecapi.h"
#include "security_internal.h"
#include "win/errors.h"
#include "win/plat.h"
#include "win/plat_accounts.h"

namespace {

class PolicyObject : public plat::KernelObject {};

bool isPolicy(LSA_HANDLE h) { return plat::lookupHandleAs<PolicyObject>(h) != nullptr; }

}  // namespace

extern "C" {

WINBASEAPI NTSTATUS WINAPI LsaOpenPolicy(PLSA_UNICODE_STRING SystemName, PLSA_OBJECT_ATTRIBUTES ObjectAttributes,
                                         ACCESS_MASK, PLSA_HANDLE PolicyHandle) {
    if (!ObjectAttributes || !PolicyHandle) return STATUS_INVALID_PARAMETER;
    if (SystemName && SystemName->Length) {
        if (!SystemName->Buffer) return STATUS_INVALID_PARAMETER;
        const std::u16string name(SystemName->Buffer, SystemName->Length / sizeof(WCHAR));
        if (!plat::security::isThisComputer(name.c_str())) return STATUS_INVALID_PARAMETER;
    }
    *PolicyHandle = plat::registerHandle(std::make_shared<PolicyObject>());
    return STATUS_SUCCESS;
}

WINBASEAPI NTSTATUS WINAPI LsaQueryInformationPolicy(LSA_HANDLE PolicyHandle,
                                                     POLICY_INFORMATION_CLASS InformationClass, PVOID* Buffer) {
    if (!isPolicy(PolicyHandle)) return STATUS_INVALID_HANDLE;
    if (!Buffer) return STATUS_INVALID_PARAMETER;
    if (InformationClass != PolicyPrimaryDomainInformation) return STATUS_NOT_IMPLEMENTED;
    std::u16string name = plat::accounts::memberDomain();
    const std::vector<BYTE> sid = plat::accounts::memberDomainSid();
    if (name.empty()) name = u"WORKGROUP";
    // One block: the record, the name (with a terminator), the SID.
    const size_t nameAt = sizeof(POLICY_PRIMARY_DOMAIN_INFO);
    const size_t sidAt = (nameAt + (name.size() + 1) * sizeof(WCHAR) + 7) & ~size_t(7);
    auto* block = static_cast<BYTE*>(std::calloc(1, sidAt + sid.size()));
    if (!block) return STATUS_NO_MEMORY;
    auto* info = reinterpret_cast<POLICY_PRIMARY_DOMAIN_INFO*>(block);
    info->Name.Buffer = reinterpret_cast<PWSTR>(block + nameAt);
    std::memcpy(info->Name.Buffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    info->Name.Length = USHORT(name.size() * sizeof(WCHAR));
    info->Name.MaximumLength = USHORT((name.size() + 1) * sizeof(WCHAR));
    if (!sid.empty()) {
        std::memcpy(block + sidAt, sid.data(), sid.size());
        info->Sid = block + sidAt;
    }
    *Buffer = block;
    return STATUS_SUCCESS;
}

WINBASEAPI NTSTATUS WINAPI LsaFreeMemory(PVOID Buffer) {
    std::free(Buffer);
    return STATUS_SUCCESS;
}

WINBASEAPI NTSTATUS WINAPI LsaClose(LSA_HANDLE ObjectHandle) {
    if (!isPolicy(ObjectHandle)) return STATUS_INVALID_HANDLE;
    plat::unregisterHandle(ObjectHandle);
    return STATUS_SUCCESS;
}

WINBASEAPI ULONG WINAPI LsaNtStatusToWinError(NTSTATUS Status) {
    switch (Status) {
        case STATUS_SUCCESS: return ERROR_SUCCESS;
        case STATUS_INVALID_HANDLE: return ERROR_INVALID_HANDLE;
        case STATUS_NO_MEMORY: return ERROR_NOT_ENOUGH_MEMORY;
        case STATUS_NOT_IMPLEMENTED: return ERROR_CALL_NOT_IMPLEMENTED;
        default: return ERROR_INVALID_PARAMETER;
    }
}

}  // extern "C"
