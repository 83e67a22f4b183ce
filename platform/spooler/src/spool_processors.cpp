// Print processors: the spooler's own, which turns RAW jobs into the port's bytes, is the only
// one this machine has.
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "spool_store.h"

namespace {

inline constexpr const char16_t* kOwnProcessor = u"winprint";

}  // namespace

using namespace plat::spool;

extern "C" {

WINBASEAPI BOOL WINAPI EnumPrintProcessorsW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                            DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
    if (!pcbNeeded || !pcReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcReturned = 0;
    if (!machineLevelOneRequest(pName, pEnvironment, Level)) return FALSE;
    const std::u16string name = kOwnProcessor;
    Packer packer(sizeof(PRINTPROCESSOR_INFO_1W));
    packer.add(&name);
    if (!fitsOrFail(packer.needed(), pPrintProcessorInfo, cbBuf, pcbNeeded)) return FALSE;
    std::vector<LPWSTR> at = packer.write(pPrintProcessorInfo);
    const PRINTPROCESSOR_INFO_1W info{at[0]};
    std::memcpy(pPrintProcessorInfo, &info, sizeof(info));
    *pcReturned = 1;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // extern "C"
