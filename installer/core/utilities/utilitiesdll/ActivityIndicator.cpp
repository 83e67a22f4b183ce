// CActivityIndicator: the dialog thread, the stepping bar and the hand-shake that closes it.
#include "ActivityIndicator.h"

#include <commctrl.h>
#include <winuser.h>

#include "ActivationContext.h"
#include "ActivityIndicatorIds.h"
#include "ZantoUtilities.h"

namespace {

const UINT_PTR kTimerId = 7;
const DWORD kShownWaitMs = 500;
const DWORD kWrapPauseMs = 100;

}  // namespace

CActivityIndicator::CActivityIndicator(HWND parent)
    : m_stepCount(0),
      m_lastPosition(0),
      m_thread(nullptr),
      // IDC_WAIT is a resource number in either text width's spelling.
      m_cursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT))),
      m_shown(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_dialog(nullptr),
      m_interval(0),
      m_range(0),
      m_parent(parent) {}

CActivityIndicator::CActivityIndicator(HWND parent, CXString title, CXString message, unsigned interval,
                                       unsigned range)
    : CActivityIndicator(parent) {
    StartActivity(title, message, interval, range);
}

CActivityIndicator::~CActivityIndicator() {
    StopActivity();
    if (m_shown != nullptr) (void)CloseHandle(m_shown);
}

HWND CActivityIndicator::GetWindow() const { return m_dialog; }

void CActivityIndicator::StartActivity(CXString title, CXString message, unsigned interval, unsigned range) {
    StopActivity();
    m_title = title;
    m_message = message;
    m_interval = interval;
    m_range = range;
    m_thread = CreateThread(nullptr, 0, threadMain, this, 0, nullptr);
}

DWORD WINAPI CActivityIndicator::threadMain(LPVOID self) {
    auto* indicator = static_cast<CActivityIndicator*>(self);
    const int dialog = indicator->m_message.IsEmpty() ? IDD_ACTIVITY_BAR_ONLY : IDD_ACTIVITY_WITH_MESSAGE;
    // Inside setupcore's context, so that the bar is the version-6 common controls' one.
    ZantoUtilities::SetupCoreActivationScope context;
    (void)DialogBoxParamW(ZantoUtilities::GetSetupCoreModule(), MAKEINTRESOURCEW(dialog), nullptr, WndProc, reinterpret_cast<LPARAM>(self));
    return 0;
}

void CActivityIndicator::NextActivity() {
    if (m_dialog != nullptr) (void)SendMessageW(m_dialog, WM_TIMER, kTimerId, 0);
}

void CActivityIndicator::StopActivity() {
    if (m_shown == nullptr) return;
    // A window still starting is waited for, so it is closed too. Only a window this object
    // started: with none (a first start, a second stop) the event is never set, and the wait
    // would be half a second for nothing.
    if (m_thread != nullptr) (void)WaitForSingleObject(m_shown, kShownWaitMs);
    if (m_dialog != nullptr) (void)SendMessageW(m_dialog, WM_CLOSE, 0, 0);
    if (m_parent != nullptr) (void)SetForegroundWindow(m_parent);
    if (m_thread != nullptr) {
        (void)WaitForSingleObject(m_thread, INFINITE);
        (void)CloseHandle(m_thread);
    }
    m_thread = nullptr;
    m_dialog = nullptr;
}

INT_PTR CALLBACK CActivityIndicator::WndProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<CActivityIndicator*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return self != nullptr ? self->WndProcHandler(dialog, message, wParam, lParam) : FALSE;
}

void CActivityIndicator::step() {
    HWND bar = GetDlgItem(m_dialog, IDC_ACTIVITY_BAR);
    // Without a timer each step is one; with one the steps grow, so the bar moves ever faster.
    const int delta = m_interval == 0 ? 1 : ++m_stepCount;
    m_lastPosition = int(SendMessageW(bar, PBM_DELTAPOS, WPARAM(delta), 0));
    if (m_lastPosition >= int(m_range)) {
        (void)SendMessageW(bar, PBM_SETPOS, WPARAM(m_range > 0 ? m_range - 1 : 0), 0);
        Sleep(kWrapPauseMs);
        (void)SendMessageW(bar, PBM_SETPOS, 0, 0);
        m_stepCount = 0;
    }
}

INT_PTR CActivityIndicator::WndProcHandler(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            RECT own, over;
            (void)GetWindowRect(dialog, &own);
            if (m_parent == nullptr || !GetWindowRect(m_parent, &over)) {
                over.left = over.top = 0;
                over.right = GetSystemMetrics(SM_CXSCREEN);
                over.bottom = GetSystemMetrics(SM_CYSCREEN);
            }
            const int width = own.right - own.left, height = own.bottom - own.top;
            const int x = width < over.right - over.left ? over.left + (over.right - over.left - width) / 2 : over.left;
            const int y = height < over.bottom - over.top ? over.top + (over.bottom - over.top - height) / 2 : over.top;
            (void)SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            HWND bar = GetDlgItem(dialog, IDC_ACTIVITY_BAR);
            (void)SendMessageW(bar, PBM_SETRANGE32, 0, LPARAM(m_range));
            (void)SendMessageW(bar, PBM_SETPOS, 0, 0);
            if (m_interval != 0) (void)SetTimer(dialog, kTimerId, m_interval, nullptr);
            m_title.SetWindowTextW(dialog);
            if (!m_message.IsEmpty()) m_message.SetWindowTextW(GetDlgItem(dialog, IDC_ACTIVITY_MESSAGE));
            // Published only now: the caller's thread may drive a window that is ready.
            m_dialog = dialog;
            (void)SetEvent(m_shown);
            return TRUE;
        }
        case WM_TIMER:
            step();
            return TRUE;
        case WM_SETCURSOR:
            (void)SetCursor(m_cursor);
            return TRUE;
        case WM_CLOSE:
            if (m_interval != 0) (void)KillTimer(dialog, kTimerId);
            (void)EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}
