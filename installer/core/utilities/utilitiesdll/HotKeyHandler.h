// HotKeyHandler: brings a window of this process to the foreground from behind another
// program's, by registering a global hot key for it and pressing that key through synthetic
// input, a foreground change Windows allows the process that took the input.
#pragma once

#include "SetupCoreApi.h"

class SETUPCORE_API HotKeyHandler {
public:
    // Registers the hot key for window and presses it; answers the hot key's identifier, which
    // the window's procedure hands to HandleSetForegroundHotKey when WM_HOTKEY brings it.
    static unsigned short RegisterSetForegroundWindowHotKey(HWND window);
    // Ends the hot key and its atom, and puts window at the front and on top.
    static void HandleSetForegroundHotKey(HWND window, unsigned short identifier);
    static unsigned short GetForegroundWindowHotKey();

private:
    // The global atom of the hot key's name, made when the library loads; also its identifier.
    static unsigned short m_foregroundWindowHotKey;
};
