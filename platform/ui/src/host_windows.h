// What the processes of one host root share of their windows, kept in owner-only files under
// <host root>/ui: the blocks of window handles each process takes (so a handle is unique in the
// host root), each process's table of its top-level windows, the registered window messages and
// the foreground window. A file or entry that is malformed, not the user's own or of a process
// that has died is ignored, never trusted, so a killed program blocks nothing.
#pragma once

#include <windows.h>
#include <winuser.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plat::ui::detail {

// --- Handles ---
// Handles of a block count up by 4 from its base; a block holds this many.
inline constexpr uintptr_t kHandleBlockSpan = 0x10000;
inline constexpr uintptr_t kFirstHandleBase = 0x00100000;
// A new block of handles of the host root for this process: its first handle. Blocks are
// handed out in turn, under a lock a killed process cannot keep.
uintptr_t takeHandleBlock();
// Whether a handle lies in a block this process took: it is this process's or no window at all.
bool ownHandle(uintptr_t h);

// --- The top-level window table ---
struct PublishedWindow {
    HWND handle = nullptr;
    DWORD process = 0;
    DWORD thread = 0;
    bool visible = false;
    bool iconic = false;
    std::u16string className;
    std::u16string title;
};
// This process's top-level windows written as its entry of the table, when they differ from
// what it wrote last (windows.cpp calls it whenever one is made, goes, is shown or hidden,
// minimised or restored, or retitled).
void publishTopLevels();
// Every live process's entries but this process's own, in no particular order.
std::vector<PublishedWindow> otherProcessesWindows();
// The entry of a window of another live process; false when none has it.
bool findPublished(HWND h, PublishedWindow& out);
// The same for a message to deliver: the process and thread that own the window, from an entry
// found before while that process lives (its visible and title fields may be old).
bool findOwner(HWND h, PublishedWindow& out);

// --- The foreground window of the host root ---
// The window the host root's foreground record names, or null; it may be this process's.
HWND recordedForeground();
// This process's window made the host root's foreground window.
void recordForeground(HWND h);

// --- Registered messages ---
// The host root's number for the name (0xC000 up, one per name without regard to case), made
// when no process has registered it yet; 0 when the table cannot be used.
UINT hostRegisteredMessage(const std::u16string& name);

// --- Paths ---
// <host root>/ui/windows, made owner-only.
std::string windowsFolder();
// Whether the process is alive and started when its entry says (a process id used again by
// another process is not the one that wrote it).
bool processLives(DWORD pid, uint64_t started);
// The start time of a process (its clock ticks since boot, from /proc), 0 when there is none.
uint64_t processStart(DWORD pid);

}  // namespace plat::ui::detail
