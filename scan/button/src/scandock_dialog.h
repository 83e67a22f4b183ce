// scandock's main window: a dialog never shown that carries one button event from its start to
// the program's end, and the program's entry that decides between registering the program
// with the still-image service and handling an event.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "scan_events.h"
#include "twain_session.h"

namespace scandock {

constexpr UINT kStartScanMessage = WM_APP;
constexpr UINT kScanDoneMessage = WM_APP + 1;
// The exit code of every event handled, whatever it showed.
constexpr int kEventHandled = 2;
constexpr int kAlreadyRunning = 255;
constexpr char kSingleInstanceName[] = "{0A8C1BC2-E84D-41bf-83F8-D0F6D047B67F}";

class ScanEventDialog : public ScanSession {
public:
    ScanEventDialog(HINSTANCE instance, const StiSwitches& switches);
    ~ScanEventDialog() override;
    // Creates the hidden dialog and runs the thread's loop until the program quits; the quit's
    // exit code, 0 when the dialog could not be made.
    int Run();
    HWND Window() const { return window_; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void OnStartScan();
    void OnScanDone(UINT id);
    bool PreTranslateMessage(MSG* message);
    bool OnIdle() { return false; }
    int ShowMessage(UINT id, UINT icon);
    void Finish(int exitCode);

    void OnNativeImage(HGLOBAL dib, const TW_IMAGEINFO& imageInfo) override;
    bool OnCloseRequest() override;

    HINSTANCE instance_;
    StiSwitches switches_;
    HWND window_ = nullptr;
    MenuSettingsRecord menu_{};
    int destinationIndex_ = -1;
    std::unique_ptr<ScanOutputFile> eventOutput_;
    bool ended_ = false;
};

// The program: registration with fewer than two arguments, else the event of the switches.
int ScanDockMain(HINSTANCE instance, int argc, const char* const* argv);

}  // namespace scandock
