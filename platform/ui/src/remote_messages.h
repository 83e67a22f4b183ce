// Messages to windows of another process of the host root: each process with top-level windows
// serves an owner-only Unix socket beside its window table entry (<pid>.socket), refuses a peer
// of another user, and delivers what comes into the owning thread's queue as its own post or
// send would. Only messages whose parameters are values cross.
#pragma once

#include <windows.h>
#include <winuser.h>

#include "host_windows.h"

namespace plat::ui::detail {

enum class RemoteKind : uint32_t { post = 1, send = 2, notify = 3, show = 4, foreground = 5 };
enum class RemoteStatus : uint32_t { done = 0, noWindow = 1, refused = 2, timedOut = 3, hung = 4, gone = 5 };

// Serves this process's socket in the current host root, once; called when it makes its first
// top-level window there.
void serveRemoteMessages();

// Whether the message may go to another process: the private ranges (WM_USER up, WM_APP up,
// registered messages), WM_CLOSE, WM_COMMAND and WM_SYSCOMMAND, and WM_SETTINGCHANGE without a
// text. Anything else may carry a pointer, which means nothing in another process.
bool crossesProcesses(UINT msg, WPARAM wParam, LPARAM lParam);

// The request made of the process that owns the window, and its answer in `result`. Waits up to
// timeoutMs of the platform clock (INFINITE: until the answer comes or the process goes),
// meanwhile answering what other threads send to the calling thread unless `block`.
RemoteStatus remoteRequest(const PublishedWindow& w, RemoteKind kind, UINT msg, WPARAM wParam, LPARAM lParam,
                           DWORD timeoutMs, bool block, bool abortIfHung, LRESULT& result);

// The Windows error a request's status gives.
DWORD remoteError(RemoteStatus status);

}  // namespace plat::ui::detail
