// The source's spine: the library's load and unload, DS_Entry, the two dispatch tables, the
// state each operation is accepted in, the one-application rule, MSG_PROCESSEVENT for the
// source's windows and the notifications sent back through the source manager.
#include <twain.h>
#include <windows.h>
#include <winuser.h>

#include <cstring>
#include <initializer_list>

#include "capabilities.h"
#include "device_link.h"
#include "image_filter_binding.h"
#include "localisation.h"
#include "memory_transfer.h"
#include "native_transfer.h"
#include "transfer_setup.h"
#include "colour_matching.h"
#include "frame_animation.h"
#include "scan_dialog.h"
#include "scan_transport.h"
#include "source_session.h"
#include "transfer_ready.h"
#include "transfer_settings.h"

namespace twainsource {

namespace {

struct TwainTriplet {
    pTW_IDENTITY origin;
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    TW_MEMREF data;
};

using Handler = TW_UINT16 (*)(SourceSession&, const TwainTriplet&);

TW_UINT16 fail(SourceSession& s, TW_UINT16 code) {
    s.conditionCode = code;
    return TWRC_FAILURE;
}

bool inStates(const SourceSession& s, LONG low, LONG high) { return s.state >= low && s.state <= high; }

// A listed message outside its states.
TW_UINT16 sequenceError(SourceSession& s) { return fail(s, TWCC_SEQERROR); }

TW_UINT16 openSource(SourceSession& s, const TwainTriplet& t) {
    if (s.appIdentity.Id != 0) return fail(s, TWCC_MAXCONNECTIONS);
    if (!t.data) return fail(s, TWCC_BADVALUE);
    s.appIdentity = *t.origin;
    s.sourceIdentity = *static_cast<pTW_IDENTITY>(t.data);
    SelectLocale(s.instance);
    const bool reachable = OpenDevice();
    CloseDevice();  // opened for real only when a scan begins
    if (!reachable) {
        // Forgotten, so that the next open is tried again instead of refused as a second one.
        s.appIdentity.Id = 0;
        return fail(s, TWCC_NODS);
    }
    return TWRC_SUCCESS;
}

TW_UINT16 OnIdentity(SourceSession& s, const TwainTriplet& t) {
    s.conditionCode = TWCC_SUCCESS;
    switch (t.msg) {
    case MSG_GET:
        if (!t.data) return fail(s, TWCC_BADVALUE);
        std::memcpy(t.data, &s.sourceIdentity, sizeof(TW_IDENTITY));
        return TWRC_SUCCESS;
    case MSG_OPENDS: {
        if (s.state != kStateOpenable) return sequenceError(s);
        const TW_UINT16 rc = openSource(s, t);
        if (rc != TWRC_SUCCESS) {
            s.settings.sessionOpen = 0;
            return rc;
        }
        ResetTransferSettings(s.settings, s.instance);
        s.settings.sessionOpen = 1;
        s.state = kStateOpen;
        return TWRC_SUCCESS;
    }
    case MSG_CLOSEDS:
        if (!inStates(s, kStateOpen, kStateTransferring)) return sequenceError(s);
        s.appIdentity.Id = 0;
        s.state = kStateOpenable;
        s.settings.sessionOpen = 0;
        return TWRC_SUCCESS;
    default: return fail(s, TWCC_BADPROTOCOL);
    }
}

TW_UINT16 OnUserInterface(SourceSession& s, const TwainTriplet& t) {
    s.conditionCode = TWCC_SUCCESS;
    auto* ui = static_cast<pTW_USERINTERFACE>(t.data);
    switch (t.msg) {
    case MSG_ENABLEDS:
        if (s.state != kStateOpen) return sequenceError(s);
        if (!ui) return fail(s, TWCC_BADVALUE);
        s.parentWindow = static_cast<HWND>(ui->hParent);
        if (ui->ShowUI) {
            ui->ModalUI = FALSE;
            if (!CreateScanDialog(s, s.parentWindow)) return fail(s, TWCC_BUMMER);
            s.state = kStateEnabled;
            return TWRC_SUCCESS;
        }
        PostXferReady(s, nullptr, nullptr, s.settings.indicators != 0);
        s.state = kStateReady;
        return TWRC_SUCCESS;
    case MSG_DISABLEDS:
        if (!inStates(s, kStateEnabled, kStateTransferring)) return sequenceError(s);
        DestroyScanDialog(s);
        CloseDevice();
        s.state = kStateOpen;
        return TWRC_SUCCESS;
    default: return fail(s, TWCC_BADPROTOCOL);
    }
}

TW_UINT16 OnCapability(SourceSession& s, const TwainTriplet& t) {
    s.conditionCode = TWCC_SUCCESS;
    switch (t.msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT:
    case MSG_QUERYSUPPORT:
        if (!inStates(s, kStateOpen, kStateTransferring)) return sequenceError(s);
        break;
    case MSG_SET:
    case MSG_RESET:
        if (s.state != kStateOpen) return sequenceError(s);
        break;
    default: return fail(s, TWCC_BADPROTOCOL);
    }
    TW_UINT16 condition = TWCC_SUCCESS;
    const TW_UINT16 rc =
        NegotiateCapability(static_cast<pTW_CAPABILITY>(t.data), t.msg, s.settings, condition, &QueryFeederLoaded);
    s.conditionCode = condition;
    return rc;
}

TW_UINT16 OnStatus(SourceSession& s, const TwainTriplet& t) {
    if (t.msg != MSG_GET) return fail(s, TWCC_BADPROTOCOL);
    if (!t.data) return fail(s, TWCC_BADVALUE);
    *static_cast<pTW_STATUS>(t.data) = TW_STATUS{s.conditionCode, 0};
    s.conditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

TW_UINT16 OnPendingXfers(SourceSession& s, const TwainTriplet& t) {
    s.conditionCode = TWCC_SUCCESS;
    auto* pending = static_cast<pTW_PENDINGXFERS>(t.data);
    switch (t.msg) {
    case MSG_GET:
        if (!inStates(s, kStateOpen, kStateTransferring)) return sequenceError(s);
        if (!pending) return fail(s, TWCC_BADVALUE);
        if (s.state <= kStateEnabled) {
            s.settings.pendingXfers = -1;
            pending->Count = TW_UINT16(-1);
        } else {
            if (s.state == kStateReady) s.settings.pendingXfers = 0;
            pending->Count = CheckOriginalsLoaded(false) ? TW_UINT16(-1) : 0;
        }
        return TWRC_SUCCESS;
    case MSG_ENDXFER:
        if (!inStates(s, kStateReady, kStateTransferring)) return sequenceError(s);
        if (!pending) return fail(s, TWCC_BADVALUE);
        if (s.state == kStateReady) {
            s.settings.pendingXfers = 0;
            pending->Count = 0;
            s.state = kStateEnabled;
            return TWRC_SUCCESS;
        }
        pending->Count = TW_UINT16(s.settings.pendingXfers);
        if (s.settings.pendingXfers == 0) {
            CloseDevice();
            s.state = kStateEnabled;
        } else {
            s.state = kStateReady;
        }
        return TWRC_SUCCESS;
    case MSG_RESET:
        if (s.state != kStateReady) return sequenceError(s);
        if (!pending) return fail(s, TWCC_BADVALUE);
        s.settings.pendingXfers = 0;
        pending->Count = 0;
        s.state = kStateEnabled;
        return TWRC_SUCCESS;
    default: return fail(s, TWCC_BADPROTOCOL);
    }
}

TW_UINT16 OnXferGroup(SourceSession& s, const TwainTriplet& t) {
    s.conditionCode = TWCC_SUCCESS;
    switch (t.msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT:
    case MSG_RESET:
        if (!inStates(s, kStateOpen, kStateReady)) return sequenceError(s);
        if (!t.data) return fail(s, TWCC_BADVALUE);
        *static_cast<TW_UINT32*>(t.data) = DG_IMAGE;
        return TWRC_SUCCESS;
    default: return fail(s, TWCC_BADPROTOCOL);
    }
}

// The set-up, image-describing and transfer operations with the messages each takes and the
// states it is taken in; each runs only there.
struct TransferOperation {
    TW_UINT16 dat;
    TW_UINT16 messages[4];
    LONG low, high;
    TW_UINT16 outsideCode;
};
constexpr TransferOperation kTransferOperations[] = {
    {DAT_SETUPMEMXFER, {MSG_GET}, kStateOpen, kStateReady, TWCC_SEQERROR},
    {DAT_SETUPFILEXFER, {MSG_GET, MSG_GETDEFAULT, MSG_SET, MSG_RESET}, kStateOpen, kStateReady, TWCC_SEQERROR},
    {DAT_PALETTE8, {MSG_GET}, kStateOpen, kStateReady, TWCC_SEQERROR},
    {DAT_IMAGEINFO, {MSG_GET}, kStateReady, kStateReady, TWCC_SEQERROR},
    {DAT_IMAGELAYOUT, {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET}, kStateOpen, kStateReady, TWCC_SEQERROR},
    {DAT_IMAGENATIVEXFER, {MSG_GET}, kStateReady, kStateReady, TWCC_SEQERROR},
    {DAT_IMAGEFILEXFER, {MSG_GET}, kStateReady, kStateReady, TWCC_SEQERROR},
    // A memory transfer asked for outside its states is a protocol error, not a sequence one.
    {DAT_IMAGEMEMXFER, {MSG_GET}, kStateReady, kStateTransferring, TWCC_BADPROTOCOL},
};

TW_UINT16 OnTransferOperation(SourceSession& s, const TwainTriplet& t) {
    if (t.dg == DG_CONTROL) s.conditionCode = TWCC_SUCCESS;
    for (const TransferOperation& op : kTransferOperations) {
        if (op.dat != t.dat) continue;
        bool listed = false;
        for (TW_UINT16 m : op.messages) listed = listed || (m != 0 && m == t.msg);
        if (!listed) return fail(s, TWCC_BADPROTOCOL);
        if (!inStates(s, op.low, op.high)) return fail(s, op.outsideCode);
        if (t.dat == DAT_IMAGENATIVEXFER) return NativeTransfer(s, t.data);
        if (t.dat == DAT_IMAGEFILEXFER) return FileTransfer(s);
        if (t.dat == DAT_SETUPFILEXFER) return OnSetupFileXfer(s, t.msg, static_cast<pTW_SETUPFILEXFER>(t.data));
        if (t.dat == DAT_IMAGEMEMXFER) return MemoryTransfer(s, static_cast<pTW_IMAGEMEMXFER>(t.data));
        if (t.dat == DAT_IMAGEINFO) return OnImageInfo(s, static_cast<pTW_IMAGEINFO>(t.data));
        if (t.dat == DAT_IMAGELAYOUT) return OnImageLayout(s, t.msg, static_cast<pTW_IMAGELAYOUT>(t.data));
        if (t.dat == DAT_SETUPMEMXFER) return OnSetupMemXfer(s, static_cast<pTW_SETUPMEMXFER>(t.data));
        if (t.dat == DAT_PALETTE8) return OnPalette8(s, static_cast<pTW_PALETTE8>(t.data));
        return fail(s, TWCC_BUMMER);
    }
    return fail(s, TWCC_BADPROTOCOL);
}

struct DispatchEntry {
    TW_UINT16 dat;
    Handler handler;
};
constexpr DispatchEntry kControlTable[] = {
    {DAT_IDENTITY, OnIdentity},
    {DAT_USERINTERFACE, OnUserInterface},
    {DAT_CAPABILITY, OnCapability},
    {DAT_STATUS, OnStatus},
    {DAT_PENDINGXFERS, OnPendingXfers},
    {DAT_SETUPMEMXFER, OnTransferOperation},
    {DAT_SETUPFILEXFER, OnTransferOperation},
    {DAT_XFERGROUP, OnXferGroup},
    {0, nullptr},
};
constexpr DispatchEntry kImageTable[] = {
    {DAT_IMAGEINFO, OnTransferOperation},     {DAT_IMAGELAYOUT, OnTransferOperation},
    {DAT_IMAGEMEMXFER, OnTransferOperation},  {DAT_IMAGENATIVEXFER, OnTransferOperation},
    {DAT_IMAGEFILEXFER, OnTransferOperation}, {DAT_PALETTE8, OnTransferOperation},
    {0, nullptr},
};

TW_UINT16 DispatchTriplet(SourceSession& s, const TwainTriplet& t) {
    const DispatchEntry* table = t.dg == DG_CONTROL ? kControlTable : t.dg == DG_IMAGE ? kImageTable : nullptr;
    for (const DispatchEntry* e = table; e && e->handler; ++e)
        if (e->dat == t.dat) return e->handler(s, t);
    return fail(s, TWCC_BADPROTOCOL);
}

TW_UINT16 processEvent(SourceSession& s, TW_MEMREF data) {
    auto* event = static_cast<pTW_EVENT>(data);
    if (!event || !event->pEvent) return TWRC_NOTDSEVENT;
    auto* msg = static_cast<LPMSG>(event->pEvent);
    for (HWND window : {s.scanDialog, s.progressDialog}) {
        if (window && IsDialogMessageA(window, msg)) {
            event->TWMessage = MSG_NULL;
            return TWRC_DSEVENT;
        }
    }
    return TWRC_NOTDSEVENT;
}

}  // namespace

TW_UINT16 SourceEntry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    SourceSession& s = Session();
    if (!origin) return fail(s, TWCC_BADPROTOCOL);
    if (s.appIdentity.Id != 0 && origin->Id != s.appIdentity.Id) return fail(s, TWCC_BADPROTOCOL);
    if (msg == MSG_PROCESSEVENT) return processEvent(s, data);
    if (dg != DG_CONTROL && dat != DAT_STATUS) s.conditionCode = TWCC_SUCCESS;
    return DispatchTriplet(s, TwainTriplet{origin, dg, dat, msg, data});
}

bool AttachLibrary(HMODULE module) {
    SourceSession& s = Session();
    s.instance = module;
    s.appIdentity.Id = 0;
    SelectLocale(module);
    SetUpSourceIdentity(s);
    ResetTransferSettings(s.settings, module);
    (void)BindImageFilter(module);  // without it the device cannot be opened, which MSG_OPENDS reports
    return true;
}

void DetachLibrary() {
    UnbindImageFilter();
    Scan().readBuffer = {};
    Scan().lineBuffer = {};
    ReleaseColorTransform();
    CloseLocale();
}

}  // namespace twainsource

extern "C" __declspec(dllexport) TW_UINT16 WINAPI DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT,
                                                           TW_UINT16 MSG, TW_MEMREF pData) {
    try {
        return twainsource::SourceEntry(pOrigin, DG, DAT, MSG, pData);
    } catch (...) {
        twainsource::Session().conditionCode = TWCC_LOWMEMORY;
        return TWRC_FAILURE;
    }
}

// The preview frame's timer callback.
extern "C" __declspec(dllexport) void CALLBACK MovieDashedLineTimer(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR dw1,
                                                                    DWORD_PTR dw2) {
    twainsource::MovieDashedLineTimer(id, msg, user, dw1, dw2);
}

extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (!instance) return FALSE;
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        twainsource::AttachLibrary(instance);
        DisableThreadLibraryCalls(instance);
        return TRUE;
    case DLL_PROCESS_DETACH: twainsource::DetachLibrary(); return TRUE;
    default: return TRUE;
    }
}
