// MSG_XFERREADY and MSG_CLOSEDSREQ, sent through TWAIN_32 with the source as origin.
#include "transfer_ready.h"

#include "module_paths.h"
#include "registry_settings.h"
#include "tone_fix.h"

namespace twainsource {

namespace {

// The source manager's entry, called with the source as origin; nothing is sent when
// TWAIN_32 or its entry is missing.
void notifyApplication(SourceSession& s, TW_UINT16 msg) {
    HMODULE manager = LoadLibraryA("TWAIN_32.DLL");
    if (!manager) return;
    if (auto entry = BindExport<DSMENTRYPROC>(manager, "DSM_Entry"))
        (void)entry(&s.sourceIdentity, &s.appIdentity, DG_CONTROL, DAT_NULL, msg, nullptr);  // a lost one has no remedy here
    FreeLibrary(manager);
}

}  // namespace

void PostXferReady(SourceSession& s, const ScanSettings* dialogState, HGLOBAL previewImage, bool progress) {
    s.showProgress = progress;
    TransferSettings& t = s.settings;
    if (t.colourCorrection) ReleaseToneFix(t.colourCorrection);
    t.colourCorrection = nullptr;
    if (dialogState) {
        (void)SaveDefaultScanMode(*dialogState);  // the scan goes on without the stored copy
        (void)ApplyDialogSettings(*dialogState, t);  // an unknown type keeps what came before it
        if (dialogState->autoCorrection && previewImage) t.colourCorrection = BindToneFix(previewImage);
    }
    if (t.pendingXfers == 0) t.pendingXfers = -1;
    s.state = kStateReady;
    notifyApplication(s, MSG_XFERREADY);
}

void PostCloseDsRequest(SourceSession& s) { notifyApplication(s, MSG_CLOSEDSREQ); }

}  // namespace twainsource
