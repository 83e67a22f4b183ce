// What the shell was asked to do, for tests and host programs: its requests to execute, the
// help calls, the restart dialogs and the change notifications. Platform-internal: system code
// only calls shellapi.h, shlobj.h, htmlhelp.h and winuser.h.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace plat::shell {

struct ExecuteCall {
    std::u16string verb;  // as given; empty for none
    std::u16string file;
    std::u16string parameters;
    std::u16string directory;
    int show;
    bool started;  // a program of the suite's own folder was started
    INT_PTR answer;
};
WINBASEAPI std::vector<ExecuteCall> executeCalls();
WINBASEAPI void clearExecuteCalls();

enum class HelpViewer { Html, Win };
struct HelpCall {
    HelpViewer viewer;
    HWND window;
    std::u16string file;
    UINT command;
    ULONG_PTR data;
};
WINBASEAPI std::vector<HelpCall> helpCalls();
// HtmlHelpW's work, which the HTML Help control (hhctrl.ocx) answers its ordinal 15 with too.
WINBASEAPI HWND htmlHelp(HWND window, LPCWSTR file, UINT command, DWORD_PTR data);
WINBASEAPI void clearHelpCalls();

// The shell's restart dialog (shell32's ordinal 59): each call recorded, nothing restarted; it
// answers IDNO, the user keeping the machine running.
struct RestartDialogCall {
    HWND owner;
    std::u16string prompt;
    DWORD flags;
};
WINBASEAPI void recordRestartDialog(const RestartDialogCall& call);
WINBASEAPI std::vector<RestartDialogCall> restartDialogCalls();
WINBASEAPI void clearRestartDialogCalls();

// The change notifications the shell was told, in order.
struct ChangeNotice {
    LONG event;
    UINT flags;
    std::u16string item1, item2;  // as paths; empty for none
};
WINBASEAPI std::vector<ChangeNotice> changeNotices();
WINBASEAPI void clearChangeNotices();

}  // namespace plat::shell
