// One button event on one thread: the dialog maps the event to its output, finds the source,
// and chains the steps by posted messages (start scan, scan done); the source's events reach
// the session through the loop's message filter. Every path ends with scan done, the close
// request of the source included, so the program never waits for ever.
#include "scandock_dialog.h"

#include <commctrl.h>
#include <objbase.h>
#include <sti.h>
#include <winuser.h>

#include <cstring>
#include <vector>

#include "locale_strings.h"
#include "scandock_strings.h"

namespace scandock {

namespace {

// The named object whose existence says another scandock handles an event. It lives as long
// as the process that made it, so one that was killed blocks no later event.
class SingleInstanceMutex {
public:
    explicit SingleInstanceMutex(const char* name) {
        handle_ = CreateMutexA(nullptr, FALSE, name);
        alreadyExists = handle_ && GetLastError() == ERROR_ALREADY_EXISTS;
    }
    virtual ~SingleInstanceMutex() {
        if (handle_) CloseHandle(handle_);
    }
    SingleInstanceMutex(const SingleInstanceMutex&) = delete;
    SingleInstanceMutex& operator=(const SingleInstanceMutex&) = delete;
    bool alreadyExists = false;

private:
    HANDLE handle_ = nullptr;
};

std::vector<WCHAR> wideOf(const std::string& text) {
    std::vector<WCHAR> wide(MAX_PATH + 1, 0);
    if (!MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), int(wide.size()))) wide[0] = 0;
    wide.back() = 0;
    return wide;
}

// The program's own path as the launch application of its display name.
void RegisterWithStillImage(HINSTANCE instance) {
    char path[MAX_PATH] = {};
    if (!GetModuleFileNameA(nullptr, path, MAX_PATH)) return;
    std::vector<WCHAR> commandLine = wideOf(path);
    std::vector<WCHAR> name = wideOf(LoadLocalString(instance, IDS_DISPLAY_NAME));
    PSTIW sti = nullptr;
    if (FAILED(StiCreateInstanceW(instance, STI_VERSION_REAL, &sti, nullptr)) || !sti) return;
    (void)sti->UnregisterLaunchApplication(name.data());
    (void)sti->RegisterLaunchApplication(name.data(), commandLine.data());
    sti->Release();
}

}  // namespace

ScanEventDialog::ScanEventDialog(HINSTANCE instance, const StiSwitches& switches)
    : ScanSession(instance, MenuSettingsRecord{}), instance_(instance), switches_(switches) {}

ScanEventDialog::~ScanEventDialog() {
    if (window_) DestroyWindow(window_);
}

int ScanEventDialog::Run() {
    window_ = CreateDialogParamW(instance_, MAKEINTRESOURCEW(IDD_EVENT_MONITOR), nullptr, DialogProc,
                                 reinterpret_cast<LPARAM>(this));
    if (!window_) return 0;
    ShowWindow(window_, SW_HIDE);
    MSG msg{};
    for (;;) {
        while (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle()) break;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        if (PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return msg.message == WM_QUIT ? int(msg.wParam) : 0;
}

INT_PTR CALLBACK ScanEventDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        auto* self = reinterpret_cast<ScanEventDialog*>(lParam);
        self->window_ = window;
        self->OnInitDialog();
        return TRUE;
    }
    auto* self = reinterpret_cast<ScanEventDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR ScanEventDialog::OnMessage(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case kStartScanMessage: OnStartScan(); return TRUE;
    case kScanDoneMessage: OnScanDone(UINT(wParam)); return TRUE;
    case kTransfersDoneMessage: PostMessageW(window_, kScanDoneMessage, 0, 0); return TRUE;
    case WM_COMMAND:
        // Neither Esc nor the close command ends the event.
        return LOWORD(wParam) == IDCANCEL ? TRUE : FALSE;
    case WM_DESTROY:
        eventOutput_.reset();
        SetWindowLongPtrW(window_, DWLP_USER, 0);
        window_ = nullptr;
        return TRUE;
    default: return FALSE;
    }
}

void ScanEventDialog::OnInitDialog() {
    RECT work{}, box{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) && GetWindowRect(window_, &box))
        SetWindowPos(window_, nullptr, work.left + (work.right - work.left - (box.right - box.left)) / 2,
                     work.top + (work.bottom - work.top - (box.bottom - box.top)) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const auto& [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        const int size = GetSystemMetrics(metric);
        if (HANDLE icon = LoadImageW(instance_, MAKEINTRESOURCEW(IDI_SCANDOCK), IMAGE_ICON, size, size, LR_DEFAULTCOLOR))
            SendMessageW(window_, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
    (void)ReadMenuSettings(instance_, menu_);
    SetSettings(menu_);
    const UINT failed = PrepareEvent(instance_, menu_, switches_.event, eventOutput_, destinationIndex_);
    if (failed) {
        PostMessageW(window_, kScanDoneMessage, failed, 0);
        return;
    }
    SetOutput(eventOutput_.get());
    (void)OpenDSM(window_);
    if (!OpenSourceByName(LoadLocalString(instance_, IDS_TWAIN_PRODUCT).c_str())) {
        PostMessageW(window_, kScanDoneMessage, IDS_NO_SCAN_DRIVER, 0);
        return;
    }
    SetDlgItemTextA(window_, IDC_STI_DEVICE, switches_.device.c_str());
    SetDlgItemTextA(window_, IDC_STI_EVENT, switches_.event.c_str());
    SetDlgItemTextA(window_, IDC_TWAIN_DS, SourceName().c_str());
    SetDlgItemTextA(window_, IDC_IMAGE_FOLDER, menu_.outputFolder);
    PostMessageW(window_, kStartScanMessage, 0, 0);
}

void ScanEventDialog::OnStartScan() {
    const int type = UINT32(menu_.scanType) < 2 ? menu_.scanType : 0;
    if (!Acquire(TW_INT16(kTransferCount[type]))) PostMessageW(window_, kScanDoneMessage, IDS_IMPORT_FAILED, 0);
}

void ScanEventDialog::OnScanDone(UINT id) {
    if (ended_) return;
    ended_ = true;
    if (id == 0 && ImageInfoFailed()) id = IDS_IMPORT_FAILED;
    if (id != 0) {
        ShowMessage(id, MB_ICONHAND);
        loopActive_ = false;
    }
    // The pages written before a failure stay, and are opened as the settings ask.
    if (id == 0 && eventOutput_ && !eventOutput_->Finish(window_))
        ShowMessage(IDS_EXECUTION_FAILED, MB_ICONASTERISK);
    Finish(kEventHandled);
}

bool ScanEventDialog::PreTranslateMessage(MSG* message) {
    if (ProcessEvent(message)) return true;
    return window_ && IsDialogMessageW(window_, message);
}

int ScanEventDialog::ShowMessage(UINT id, UINT icon) {
    return MessageBoxA(window_, LoadLocalString(instance_, id).c_str(),
                       LoadLocalString(instance_, IDS_DISPLAY_NAME).c_str(), icon);
}

void ScanEventDialog::Finish(int exitCode) {
    if (window_) DestroyWindow(window_);
    PostQuitMessage(exitCode);
}

void ScanEventDialog::OnNativeImage(HGLOBAL dib, const TW_IMAGEINFO& imageInfo) {
    ScanSession::OnNativeImage(dib, imageInfo);
    if (PageFailed()) ShowMessage(IDS_EXPORT_FAILED, MB_ICONHAND);
}

bool ScanEventDialog::OnCloseRequest() {
    // The source wants to be closed: the transfers end here, and so does the event, with the
    // pages written so far completed.
    (void)ScanSession::OnCloseRequest();
    PostMessageW(window_, kScanDoneMessage, 0, 0);
    return true;
}

int ScanDockMain(HINSTANCE instance, int argc, const char* const* argv) {
    (void)CoInitialize(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_COOL_CLASSES};
    (void)InitCommonControlsEx(&controls);
    (void)LocaleStrings::Init(instance);
    int exitCode = 0;
    {
        SingleInstanceMutex single(kSingleInstanceName);
        if (single.alreadyExists) {
            LocaleStrings::DeleteExtractedFile();
            CoUninitialize();
            return kAlreadyRunning;
        }
        if (argc <= 2) {
            RegisterWithStillImage(instance);
        } else {
            const StiSwitches switches = ParseStiSwitches(argc, argv);
            if (!switches.device.empty() && !switches.event.empty()) {
                ScanEventDialog dialog(instance, switches);
                exitCode = dialog.Run();
            }
        }
        LocaleStrings::DeleteExtractedFile();
        CoUninitialize();
    }
    return exitCode;
}

}  // namespace scandock
