// The application side of one TWAIN session: the source manager loaded by name, one source
// opened, enabled without its user interface and drained by native transfers, each page handed
// to OnNativeImage; and scandock's own session, which finds the scanner's source by name and
// sets the menu settings' capabilities before it asks for the pages.
#pragma once

#include <twain.h>
#include <windows.h>
#include <winuser.h>

#include <string>

#include "menu_settings.h"

namespace scandock {

class ScanOutputFile;

// Sent (not posted) to the parent window when a batch's transfers have ended; lParam points to
// a TransfersDone.
constexpr UINT kTransfersDoneMessage = WM_APP + 5;
struct TransfersDone {
    HWND window;
    WPARAM reserved0;
    LPARAM reserved1;
};

// Passes in a row in which the source gives no image information before the loop gives up.
constexpr int kImageInfoAttempts = 10;

class TwainSession {
public:
    explicit TwainSession(HWND parent = nullptr);
    virtual ~TwainSession();
    TwainSession(const TwainSession&) = delete;
    TwainSession& operator=(const TwainSession&) = delete;

    bool CallDSM(pTW_IDENTITY destination, TW_UINT32 group, TW_UINT16 dataType, TW_UINT16 message, TW_MEMREF data);
    bool OpenDSM(HWND parent);
    void CloseDSM();
    bool GetDefaultSource();
    virtual bool SelectSource();
    virtual bool OpenSource(const TW_IDENTITY* identity);
    void CloseSource();
    virtual bool DisableSource();
    bool EnableSource(bool showUI);
    bool GetCapability(TW_UINT16 capability, TW_UINT16 containerType, TW_CAPABILITY& result);
    bool GetCapabilityValue(TW_UINT16 capability, TW_UINT32& value);
    bool SetCapabilityOneValue(TW_UINT16 capability, TW_UINT32 value, bool isSigned);
    bool SetCapability(TW_CAPABILITY& capability);
    bool SetXferCount(TW_INT16 count);
    virtual bool Acquire(TW_INT16 count);
    // For every message of the thread: true when it was the source's.
    bool ProcessEvent(MSG* message);

    bool IsDSMLoaded() const { return dsmModule_ && dsmEntry_; }
    bool IsDSMOpen() const { return IsDSMLoaded() && dsmOpen_; }
    bool IsSourceOpen() const { return IsDSMOpen() && sourceOpen_; }
    bool IsSourceEnabled() const { return sourceEnabled_; }
    TW_UINT16 LastResult() const { return lastResult_; }
    TW_INT32 TransferCount() const { return transferCount_; }
    // The loop gave up because the source never gave its image information.
    bool ImageInfoFailed() const { return imageInfoFailed_; }

protected:
    virtual void SetAppIdentity();
    virtual int OnImageInfo(const TW_IMAGEINFO&) { return 0; }
    virtual bool OnCloseRequest() { return true; }
    virtual void OnNativeImage(HGLOBAL dib, const TW_IMAGEINFO& imageInfo) = 0;

    void OnSourceMessage(const TW_EVENT& event);
    void TransferLoop();
    bool GetImageInfo(TW_IMAGEINFO& imageInfo);
    bool NativeTransfer(const TW_IMAGEINFO& imageInfo);
    bool EndTransfer();
    void ResetTransfers();

    HMODULE dsmModule_ = nullptr;
    DSMENTRYPROC dsmEntry_ = nullptr;
    TW_IDENTITY appIdentity_{};
    TW_IDENTITY sourceIdentity_{};
    TW_STATUS status_{};
    TW_UINT16 lastResult_ = TWRC_SUCCESS;
    HWND parentWindow_ = nullptr;
    TransfersDone transfersDone_{};
    bool haveSourceIdentity_ = false, dsmOpen_ = false, sourceOpen_ = false, sourceEnabled_ = false;
    TW_BOOL modalUI_ = 1;
    bool loopActive_ = true;
    TW_INT32 transferCount_ = -1;
    bool imageInfoFailed_ = false;
    bool transfersPending_ = false;  // the source still holds pages of the batch
};

// scandock's session: its identity from its strings, the source found by product name, the
// menu settings as capabilities, and every page to the event's output.
class ScanSession : public TwainSession {
public:
    ScanSession(HINSTANCE instance, const MenuSettingsRecord& settings) : instance_(instance), settings_(settings) {}

    bool OpenSourceByName(const char* productName);
    bool Acquire(TW_INT16 count) override;
    bool SetCapBool(TW_UINT16 capability, BOOL value);
    bool SetCapUInt16(TW_UINT16 capability, TW_UINT16 value);
    bool SetCapFix32(TW_UINT16 capability, double value);
    void SetOutput(ScanOutputFile* output) { output_ = output; }
    void SetSettings(const MenuSettingsRecord& settings) { settings_ = settings; }
    // The product name of the source found.
    std::string SourceName() const;
    // A page the output could not write: the loop stops after it.
    bool PageFailed() const { return pageFailed_; }
    bool CloseRequested() const { return closeRequested_; }

protected:
    void SetAppIdentity() override;
    void OnNativeImage(HGLOBAL dib, const TW_IMAGEINFO& imageInfo) override;
    bool OnCloseRequest() override;

private:
    bool setOneValue(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT32 item);

    HINSTANCE instance_;
    MenuSettingsRecord settings_;
    ScanOutputFile* output_ = nullptr;
    bool pageFailed_ = false, closeRequested_ = false;
};

}  // namespace scandock
