// MouseCursor: the cursor changed for a scope and put back after it; a thread that shows no
// cursor is left without one.
#pragma once

#include "SetupCoreApi.h"

class SETUPCORE_API MouseCursor {
public:
    // cursorName as LoadCursorW takes it (a name or a number), from module (null: the system's).
    MouseCursor(const WCHAR* cursorName, HINSTANCE module);
    ~MouseCursor();
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;

private:
    HCURSOR m_previous;
    bool m_restore;
};
