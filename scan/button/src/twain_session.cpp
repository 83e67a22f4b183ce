// The TWAIN session of a button scan. Every call goes through CallDSM, which keeps the last
// return code and fetches the condition code of a failing call. A batch ends with the source
// holding no pages: a loop that stops early (a failed page, a source that gives no image
// information) resets the transfers still pending, so the source can be disabled and closed.
#include "twain_session.h"

#include <cstring>

#include "locale_strings.h"
#include "scan_output.h"
#include "scandock_strings.h"

namespace scandock {

namespace {

// The language and country of the application's identity, as the protocol numbers them.
constexpr TW_UINT16 kLanguageJapanese = 68;
constexpr TW_UINT16 kCountryJapan = 81;

void copyText(TW_STR32 field, const std::string& text) {
    std::memset(field, 0, sizeof(TW_STR32));
    std::strncpy(field, text.c_str(), sizeof(TW_STR32) - 1);
}

}  // namespace

TwainSession::TwainSession(HWND parent) {
    transfersDone_.window = parent;
    if (parent) (void)OpenDSM(parent);
}

TwainSession::~TwainSession() {
    if (!IsDSMLoaded()) return;
    CloseDSM();
    FreeLibrary(dsmModule_);
    dsmModule_ = nullptr;
    dsmEntry_ = nullptr;
}

bool TwainSession::CallDSM(pTW_IDENTITY destination, TW_UINT32 group, TW_UINT16 dataType, TW_UINT16 message,
                           TW_MEMREF data) {
    if (!IsDSMLoaded()) {
        lastResult_ = TWRC_FAILURE;
        return false;
    }
    lastResult_ = dsmEntry_(&appIdentity_, destination, group, dataType, message, data);
    if (lastResult_ != TWRC_SUCCESS)
        (void)dsmEntry_(&appIdentity_, destination, DG_CONTROL, DAT_STATUS, MSG_GET, &status_);
    return lastResult_ == TWRC_SUCCESS;
}

bool TwainSession::OpenDSM(HWND parent) {
    if (IsDSMLoaded()) return true;
    appIdentity_ = TW_IDENTITY{};
    if (!IsWindow(parent)) return false;
    parentWindow_ = parent;
    transfersDone_.window = parent;
    dsmModule_ = LoadLibraryA("TWAIN_32.DLL");
    if (!dsmModule_) return false;
    dsmEntry_ = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(dsmModule_, MAKEINTRESOURCEA(1))));
    if (!dsmEntry_) {
        FreeLibrary(dsmModule_);
        dsmModule_ = nullptr;
        return false;
    }
    SetAppIdentity();
    dsmOpen_ = CallDSM(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parentWindow_);
    return true;
}

void TwainSession::CloseDSM() {
    if (!dsmOpen_) return;
    CloseSource();
    (void)CallDSM(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parentWindow_);
    dsmOpen_ = false;
}

void TwainSession::SetAppIdentity() {
    appIdentity_ = TW_IDENTITY{};
    appIdentity_.Id = 0;
    appIdentity_.Version.MajorNum = 1;
    appIdentity_.Version.MinorNum = 0;
    appIdentity_.Version.Language = kLanguageJapanese;
    appIdentity_.Version.Country = kCountryJapan;
    std::strcpy(appIdentity_.Version.Info, "1.0");
    appIdentity_.ProtocolMajor = 1;
    appIdentity_.ProtocolMinor = 8;
    appIdentity_.SupportedGroups = DG_CONTROL | DG_IMAGE;
}

bool TwainSession::GetDefaultSource() {
    haveSourceIdentity_ = CallDSM(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &sourceIdentity_);
    return haveSourceIdentity_;
}

bool TwainSession::SelectSource() {
    sourceIdentity_ = TW_IDENTITY{};
    if (!haveSourceIdentity_) (void)GetDefaultSource();
    if (CallDSM(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &sourceIdentity_)) haveSourceIdentity_ = true;
    return haveSourceIdentity_;
}

bool TwainSession::OpenSource(const TW_IDENTITY* identity) {
    if (identity) {
        sourceIdentity_ = *identity;
        haveSourceIdentity_ = true;
    }
    if (dsmOpen_) {
        if (!haveSourceIdentity_) (void)GetDefaultSource();
        sourceOpen_ = CallDSM(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sourceIdentity_);
    }
    return IsSourceOpen();
}

void TwainSession::CloseSource() {
    if (!IsSourceOpen()) return;
    if (transfersPending_) ResetTransfers();
    (void)DisableSource();
    (void)CallDSM(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &sourceIdentity_);
    sourceOpen_ = false;
}

bool TwainSession::DisableSource() {
    if (!sourceEnabled_) return false;
    TW_USERINTERFACE ui{};
    ui.hParent = parentWindow_;
    if (!CallDSM(&sourceIdentity_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui)) return false;
    sourceEnabled_ = false;
    return true;
}

bool TwainSession::EnableSource(bool showUI) {
    if (!IsSourceOpen() || sourceEnabled_) return false;
    TW_USERINTERFACE ui{};
    ui.ShowUI = showUI ? TRUE : FALSE;
    ui.hParent = parentWindow_;
    if (CallDSM(&sourceIdentity_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui)) {
        sourceEnabled_ = true;
        modalUI_ = ui.ModalUI;
    } else {
        sourceEnabled_ = false;
        modalUI_ = 1;
    }
    return sourceEnabled_;
}

bool TwainSession::GetCapability(TW_UINT16 capability, TW_UINT16 containerType, TW_CAPABILITY& result) {
    result = TW_CAPABILITY{capability, containerType, nullptr};
    if (!IsSourceOpen()) return false;
    return CallDSM(&sourceIdentity_, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &result);
}

bool TwainSession::GetCapabilityValue(TW_UINT16 capability, TW_UINT32& value) {
    TW_CAPABILITY cap{};
    if (!GetCapability(capability, TWON_DONTCARE16, cap)) return false;
    bool ok = false;
    if (cap.hContainer) {
        if (cap.ConType == TWON_ONEVALUE && GlobalSize(cap.hContainer) >= sizeof(TW_ONEVALUE)) {
            if (auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(cap.hContainer))) {
                value = one->Item;
                ok = true;
                GlobalUnlock(cap.hContainer);
            }
        }
        GlobalFree(cap.hContainer);
    }
    return ok;
}

bool TwainSession::SetCapabilityOneValue(TW_UINT16 capability, TW_UINT32 value, bool isSigned) {
    if (!IsSourceOpen()) return false;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    if (!block) return false;
    auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(block));
    one->ItemType = isSigned ? TWTY_INT16 : TWTY_UINT16;
    one->Item = value & 0xFFFF;
    GlobalUnlock(block);
    TW_CAPABILITY cap{capability, TWON_ONEVALUE, block};
    const bool ok = SetCapability(cap);
    GlobalFree(block);
    return ok;
}

bool TwainSession::SetCapability(TW_CAPABILITY& capability) {
    if (!IsSourceOpen()) return false;
    return CallDSM(&sourceIdentity_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
}

bool TwainSession::SetXferCount(TW_INT16 count) {
    if (SetCapabilityOneValue(CAP_XFERCOUNT, TW_UINT16(count), true)) {
        transferCount_ = count;
        return true;
    }
    if (lastResult_ != TWRC_CHECKSTATUS) return false;
    // The source chose another count: it is set again as the signed number it is.
    TW_UINT32 chosen = 0;
    if (!GetCapabilityValue(CAP_XFERCOUNT, chosen)) return false;
    const TW_INT16 value = TW_INT16(TW_UINT16(chosen));
    if (!SetCapabilityOneValue(CAP_XFERCOUNT, TW_UINT16(value), true)) return false;
    transferCount_ = value;
    return true;
}

bool TwainSession::Acquire(TW_INT16 count) {
    if (!IsSourceOpen() && !OpenSource(nullptr)) return false;
    return SetXferCount(count) && EnableSource(false);
}

bool TwainSession::ProcessEvent(MSG* message) {
    if (!sourceEnabled_) return false;
    MSG copy = *message;
    TW_EVENT event{&copy, MSG_NULL};
    (void)CallDSM(&sourceIdentity_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    if (lastResult_ == TWRC_NOTDSEVENT) return false;
    OnSourceMessage(event);
    return true;
}

void TwainSession::OnSourceMessage(const TW_EVENT& event) {
    switch (event.TWMessage) {
    case MSG_XFERREADY: TransferLoop(); break;
    case MSG_CLOSEDSREQ:
        if (OnCloseRequest()) CloseSource();
        break;
    default: break;
    }
}

void TwainSession::TransferLoop() {
    transfersPending_ = true;
    int failedInfo = 0;
    while (loopActive_) {
        TW_IMAGEINFO info{};
        if (!GetImageInfo(info)) {
            // A source that never answers would hold the program for ever.
            if (++failedInfo < kImageInfoAttempts) continue;
            imageInfoFailed_ = true;
            ResetTransfers();
            loopActive_ = false;
            break;
        }
        failedInfo = 0;
        switch (OnImageInfo(info)) {
        case 0:
            if (!NativeTransfer(info)) loopActive_ = false;
            break;
        case 1: loopActive_ = EndTransfer(); break;
        case 2:
            ResetTransfers();
            loopActive_ = false;
            break;
        default: break;
        }
    }
    if (transfersPending_) ResetTransfers();
    transfersDone_ = TransfersDone{parentWindow_, 0, 0};
    SendMessageW(parentWindow_, kTransfersDoneMessage, 0, reinterpret_cast<LPARAM>(&transfersDone_));
}

bool TwainSession::GetImageInfo(TW_IMAGEINFO& imageInfo) {
    if (!sourceEnabled_) return false;
    return CallDSM(&sourceIdentity_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &imageInfo);
}

bool TwainSession::NativeTransfer(const TW_IMAGEINFO& imageInfo) {
    HGLOBAL dib = nullptr;
    (void)CallDSM(&sourceIdentity_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    if (lastResult_ == TWRC_FAILURE) {
        ResetTransfers();
        return false;
    }
    if (lastResult_ == TWRC_XFERDONE && dib) {
        OnNativeImage(dib, imageInfo);
        GlobalFree(dib);
    }
    return EndTransfer();
}

bool TwainSession::EndTransfer() {
    TW_PENDINGXFERS pending{};
    if (!CallDSM(&sourceIdentity_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending)) return false;
    transfersPending_ = pending.Count != 0;
    return pending.Count != 0;
}

void TwainSession::ResetTransfers() {
    TW_PENDINGXFERS pending{};
    if (CallDSM(&sourceIdentity_, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending)) transfersPending_ = false;
}

void ScanSession::SetAppIdentity() {
    TwainSession::SetAppIdentity();
    copyText(appIdentity_.Manufacturer, LoadLocalString(instance_, IDS_TWAIN_MAKER));
    const std::string product = LoadLocalString(instance_, IDS_TWAIN_PRODUCT);
    copyText(appIdentity_.ProductFamily, product);
    copyText(appIdentity_.ProductName, product);
}

bool ScanSession::OpenSourceByName(const char* productName) {
    if (haveSourceIdentity_) return false;
    sourceIdentity_ = TW_IDENTITY{};
    haveSourceIdentity_ = CallDSM(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &sourceIdentity_);
    while (haveSourceIdentity_) {
        char name[sizeof(TW_STR32) + 1] = {};
        std::memcpy(name, sourceIdentity_.ProductName, sizeof(TW_STR32));
        if (_stricmp(name, productName) == 0) return true;
        sourceIdentity_ = TW_IDENTITY{};
        haveSourceIdentity_ = CallDSM(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &sourceIdentity_);
    }
    return false;
}

std::string ScanSession::SourceName() const {
    char name[sizeof(TW_STR32) + 1] = {};
    std::memcpy(name, sourceIdentity_.ProductName, sizeof(TW_STR32));
    return name;
}

bool ScanSession::setOneValue(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT32 item) {
    if (!IsSourceOpen()) return false;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    if (!block) return false;
    auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(block));
    one->ItemType = itemType;
    one->Item = item;
    GlobalUnlock(block);
    TW_CAPABILITY cap{capability, TWON_ONEVALUE, block};
    const bool ok = SetCapability(cap);
    GlobalFree(block);
    return ok;
}

bool ScanSession::SetCapBool(TW_UINT16 capability, BOOL value) {
    return setOneValue(capability, TWTY_BOOL, TW_UINT32(value));
}

bool ScanSession::SetCapUInt16(TW_UINT16 capability, TW_UINT16 value) {
    return setOneValue(capability, TWTY_UINT16, value);
}

bool ScanSession::SetCapFix32(TW_UINT16 capability, double value) {
    const TW_FIX32 fix = FloatToFix32(value);
    TW_UINT32 item = 0;
    static_assert(sizeof fix == sizeof item);
    std::memcpy(&item, &fix, sizeof item);
    return setOneValue(capability, TWTY_FIX32, item);
}

bool ScanSession::Acquire(TW_INT16 count) {
    if (!IsSourceOpen() && !OpenSource(nullptr)) return false;
    bool feederLoaded = false;
    TW_CAPABILITY cap{};
    if (GetCapability(CAP_FEEDERLOADED, TWON_ONEVALUE, cap) && cap.hContainer) {
        if (cap.ConType == TWON_ONEVALUE && GlobalSize(cap.hContainer) >= sizeof(TW_ONEVALUE)) {
            if (auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(cap.hContainer))) {
                feederLoaded = (one->Item & 0xFFFF) != 0;
                GlobalUnlock(cap.hContainer);
            }
        }
        GlobalFree(cap.hContainer);
    }
    const FeederChoice choice = ChooseFeeder(feederLoaded, count, settings_.paperSize);
    const int mode = settings_.colorMode;
    const bool set = SetCapBool(CAP_FEEDERENABLED, kFeederEnabled[choice.feederUse]) &&
                     SetCapUInt16(ICAP_SUPPORTEDSIZES, kSupportedSizes[choice.paperSize]) &&
                     SetCapUInt16(ICAP_PIXELTYPE, kPixelType[mode]) && SetCapUInt16(ICAP_BITDEPTH, kBitDepth[mode]) &&
                     SetCapFix32(ICAP_XRESOLUTION, settings_.resolution) &&
                     SetCapFix32(ICAP_YRESOLUTION, settings_.resolution) &&
                     SetCapUInt16(ICAP_BITDEPTHREDUCTION, kBitDepthReduction[mode]);
    if (!set) return false;
    return TwainSession::Acquire(TW_INT16(choice.transferCount));
}

void ScanSession::OnNativeImage(HGLOBAL dib, const TW_IMAGEINFO& imageInfo) {
    if (output_ && output_->AddPage(dib, imageInfo)) return;
    pageFailed_ = true;
    loopActive_ = false;
}

bool ScanSession::OnCloseRequest() {
    closeRequested_ = true;
    loopActive_ = false;
    return true;
}

}  // namespace scandock
