// MouseCursor over the window layer's cursor calls.
#include "MouseCursor.h"

#include <winuser.h>

MouseCursor::MouseCursor(const WCHAR* cursorName, HINSTANCE module) : m_previous(GetCursor()), m_restore(true) {
    if (m_previous == nullptr) {
        m_restore = false;
        return;
    }
    HCURSOR cursor = LoadCursorW(module, cursorName);
    if (cursor != nullptr) m_previous = SetCursor(cursor);
}

MouseCursor::~MouseCursor() {
    if (m_restore && m_previous != nullptr) (void)SetCursor(m_previous);
}
