// A second data source for the source manager's tests: it answers its identity, opens and
// closes, and from MSG_ENABLEDS sends MSG_XFERREADY through a TWAIN_32 it loads itself, as
// every source does.
#include <twain.h>
#include <windows.h>

#include <cstring>

namespace {

TW_IDENTITY self{};
TW_IDENTITY owner{};
TW_UINT16 condition = TWCC_SUCCESS;

void fillIdentity() {
    self.Version.MajorNum = 2;
    self.Version.MinorNum = 5;
    std::strcpy(self.Version.Info, "2.5 test");
    self.ProtocolMajor = 1;
    self.ProtocolMinor = 8;
    self.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(self.Manufacturer, "M714e tests");
    std::strcpy(self.ProductFamily, "M714e tests");
    std::strcpy(self.ProductName, "M714e Test Source");
}

TW_UINT16 notifyReady() {
    HMODULE manager = LoadLibraryA("TWAIN_32.DLL");
    if (!manager) return TWRC_FAILURE;
    auto entry = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(manager, "DSM_Entry"));
    const TW_UINT16 rc = entry ? entry(&self, &owner, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr) : TWRC_FAILURE;
    FreeLibrary(manager);
    return rc;
}

}  // namespace

extern "C" __declspec(dllexport) TW_UINT16 WINAPI DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT,
                                                           TW_UINT16 MSG, TW_MEMREF pData) {
    if (self.ProductName[0] == 0) fillIdentity();
    if (DG != DG_CONTROL) return condition = TWCC_BADPROTOCOL, TWRC_FAILURE;
    if (MSG == MSG_PROCESSEVENT) return TWRC_NOTDSEVENT;
    switch (DAT) {
    case DAT_IDENTITY:
        if (MSG == MSG_GET) return *static_cast<pTW_IDENTITY>(pData) = self, TWRC_SUCCESS;
        if (MSG == MSG_OPENDS) {
            owner = *pOrigin;
            self.Id = static_cast<pTW_IDENTITY>(pData)->Id;
            return TWRC_SUCCESS;
        }
        if (MSG == MSG_CLOSEDS) return owner = TW_IDENTITY{}, TWRC_SUCCESS;
        break;
    case DAT_USERINTERFACE:
        if (MSG == MSG_ENABLEDS) return notifyReady();
        if (MSG == MSG_DISABLEDS) return TWRC_SUCCESS;
        break;
    case DAT_STATUS:
        *static_cast<pTW_STATUS>(pData) = TW_STATUS{condition, 0};
        condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    default: break;
    }
    condition = TWCC_BADPROTOCOL;
    return TWRC_FAILURE;
}
