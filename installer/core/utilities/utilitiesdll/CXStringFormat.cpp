// CXString members that format text, load string resources and talk to windows.
#include <windows.h>

#include <winuser.h>

#include "CXString.h"

void CXString::FormatV(const WCHAR* format, va_list args) {
    if (format == nullptr) {
        Empty();
        return;
    }
    // The output is measured exactly rather than estimated from the format, so no conversion
    // whose estimate falls short is ever cut.
    va_list measure;
    va_copy(measure, args);
    const int length = _vscwprintf(format, measure);
    va_end(measure);
    if (length <= 0) {
        Empty();
        return;
    }
    CXString result;
    WCHAR* buffer = result.GetBuffer(length);
    va_list write;
    va_copy(write, args);
    const int written = _vsnwprintf(buffer, size_t(length) + 1, format, write);
    va_end(write);
    result.ReleaseBuffer(written < 0 ? 0 : written);
    *this = result;
}

void CXString::Format(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CXString::Format(HINSTANCE module, UINT id, ...) {
    CXString format;
    (void)format.LoadStringW(module, id);  // a missing text formats as empty
    va_list args;
    va_start(args, id);
    FormatV(format, args);
    va_end(args);
}

namespace {

// The system's insert formatting of format into text; false when the system refuses.
bool formatMessageInto(CXString& text, const WCHAR* format, va_list* args) {
    WCHAR* buffer = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, format, 0, 0,
                                     reinterpret_cast<LPWSTR>(&buffer), 0, args);
    if (n == 0 || buffer == nullptr) return false;
    text = buffer;
    LocalFree(buffer);
    return true;
}

}  // namespace

void CXString::FormatMessageW(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const bool ok = formatMessageInto(*this, format, &args);
    va_end(args);
    if (!ok) throw "CXString::FormatMessage(LPCTSTR...): Failed call to FormatMessage() API!\r\n";
}

void CXString::FormatMessageW(HINSTANCE module, UINT id, ...) {
    CXString format;
    (void)format.LoadStringW(module, id);
    va_list args;
    va_start(args, id);
    const bool ok = formatMessageInto(*this, format, &args);
    va_end(args);
    if (!ok) throw "CXString::FormatMessage(HINSTANCE,UINT,...): Failed call to FormatMessage() API!\r\n";
}

BOOL CXString::LoadStringW(HINSTANCE module, UINT id) {
    // A text of 255 or 256 characters may have been cut by the first buffer: the retries grow
    // the buffer until the text leaves at least two characters of it unused.
    const int kStep = 256;
    WCHAR first[kStep];
    int length = ::LoadStringW(module, id, first, kStep);
    if (length < 0) length = 0;
    if (kStep - length > 1) {
        AssignCopy(length, first);
        return length > 0;
    }
    int size = kStep;
    do {
        size += kStep;
        length = ::LoadStringW(module, id, GetBuffer(size - 1), size);
    } while (size - length <= 1);
    ReleaseBuffer(length < 0 ? 0 : length);
    return GetLength() > 0;
}

void CXString::SetWindowTextW(HWND window) const { (void)::SetWindowTextW(window, m_pchData); }

int CXString::GetWindowTextW(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    if (length <= 0) {
        WCHAR none[1] = {0};
        const int result = ::GetWindowTextW(window, none, 1);
        Empty();
        return result;
    }
    const int result = ::GetWindowTextW(window, GetBufferSetLength(length), length + 1);
    ReleaseBuffer(-1);
    return result;
}
