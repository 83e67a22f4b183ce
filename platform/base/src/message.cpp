// FormatMessageW: the insert language of message texts, and the system's texts of the error
// codes the suite reports to people.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Text = std::u16string;

struct SystemText {
    DWORD code;
    const char* text;
};

// The texts of the codes callers show; each ends with the line break the system's own texts
// carry.
const SystemText kSystemTexts[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {13, "The data is invalid."},
    {14, "Not enough memory resources are available to complete this operation."},
    {18, "There are no more files."},
    {29, "The system cannot write to the specified device."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion of the file."},
    {38, "Reached the end of the file."},
    {50, "The request is not supported."},
    {53, "The network path was not found."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {109, "The pipe has been ended."},
    {112, "There is not enough space on the disk."},
    {120, "This function is not supported on this system."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {161, "The specified path is invalid."},
    {183, "Cannot create a file when that file already exists."},
    {234, "More data is available."},
    {259, "No more data is available."},
    {267, "The directory name is invalid."},
    {288, "Attempt to release mutex not owned by caller."},
    {1008, "An attempt was made to reference a token that does not exist."},
    {1168, "Element not found."},
    {1223, "The operation was canceled by the user."},
    {1314, "A required privilege is not held by the client."},
    {1332, "No mapping between account names and security IDs was done."},
    {1460, "This operation returned because the timeout period expired."},
    {1801, "The printer name is invalid."},
    {1804, "The specified datatype is invalid."},
};

const char* systemText(DWORD code) {
    for (const SystemText& t : kSystemTexts)
        if (t.code == code) return t.text;
    return nullptr;
}

Text widen(const char* s) {
    Text out;
    for (; *s != 0; ++s) out.push_back(char16_t(static_cast<unsigned char>(*s)));
    return out;
}

// One insert's argument formatted with its printf form (without the %).
Text formatInsert(const Text& form, bool arrayArgs, const DWORD_PTR* array, va_list* args, int number,
                  std::vector<DWORD_PTR>& taken) {
    DWORD_PTR value = 0;
    if (arrayArgs) {
        value = array[number - 1];
    } else {
        while (int(taken.size()) < number) taken.push_back(va_arg(*args, DWORD_PTR));
        value = taken[size_t(number - 1)];
    }
    const Text pattern = u"%" + (form.empty() ? Text(u"s") : form);
    const char16_t conversion = pattern.back();
    const bool wide64 = form.find(u"I64") != Text::npos || form.find(u"ll") != Text::npos;
    std::vector<char16_t> out(64);
    for (;;) {
        int n;
        if (conversion == u's' || conversion == u'S' || conversion == u'p')
            n = _snwprintf(out.data(), out.size(), pattern.c_str(), reinterpret_cast<const void*>(value));
        else if (wide64)
            n = _snwprintf(out.data(), out.size(), pattern.c_str(), static_cast<unsigned long long>(value));
        else
            n = _snwprintf(out.data(), out.size(), pattern.c_str(), static_cast<unsigned>(value));
        if (n >= 0 && size_t(n) < out.size()) return Text(out.data(), size_t(n));
        // A form the runtime refuses fails at any size: it is copied as written.
        if (out.size() >= (size_t(1) << 20)) return pattern;
        out.resize(out.size() * 2);
    }
}

// Expands the inserts and escapes of text; false with the error set when it cannot.
bool expand(const char16_t* text, DWORD flags, va_list* args, Text& out) {
    const bool ignoreInserts = flags & FORMAT_MESSAGE_IGNORE_INSERTS;
    const bool arrayArgs = flags & FORMAT_MESSAGE_ARGUMENT_ARRAY;
    const bool joinLines = (flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == FORMAT_MESSAGE_MAX_WIDTH_MASK;
    const DWORD_PTR* array = reinterpret_cast<const DWORD_PTR*>(args);
    std::vector<DWORD_PTR> taken;
    for (const char16_t* p = text; *p != 0;) {
        if (joinLines && (*p == u'\r' || *p == u'\n')) {
            if (p[0] == u'\r' && p[1] == u'\n') ++p;
            ++p;
            out.push_back(u' ');
            continue;
        }
        if (*p != u'%') {
            out.push_back(*p++);
            continue;
        }
        const char16_t* start = p++;
        if (*p >= u'1' && *p <= u'9') {
            int number = *p++ - u'0';
            if (*p >= u'0' && *p <= u'9') number = number * 10 + (*p++ - u'0');
            if (*p >= u'0' && *p <= u'9') {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            Text form;
            if (*p == u'!') {
                const char16_t* end = p + 1;
                while (*end != 0 && *end != u'!') ++end;
                if (*end == 0) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return false;
                }
                form.assign(p + 1, end);
                p = end + 1;
            }
            if (ignoreInserts) {
                out.append(start, p);
                continue;
            }
            if (args == nullptr) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            out += formatInsert(form, arrayArgs, array, args, number, taken);
            continue;
        }
        switch (*p) {
            case 0: out.push_back(u'%'); continue;
            case u'0': return true;  // the text ends here, without the line break that follows
            case u'n': out += u"\r\n"; break;
            case u'r': out.push_back(u'\r'); break;
            case u't': out.push_back(u'\t'); break;
            default: out.push_back(*p); break;  // %% %. %! and a space stand for themselves
        }
        ++p;
    }
    return true;
}

}  // namespace

extern "C" DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD /*dwLanguageId*/,
                                       LPWSTR lpBuffer, DWORD nSize, va_list* Arguments) {
    Text source;
    if (dwFlags & FORMAT_MESSAGE_FROM_STRING) {
        if (lpSource == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        source = static_cast<const char16_t*>(lpSource);
    } else if (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) {
        const char* text = systemText(dwMessageId);
        if (text == nullptr) {
            SetLastError(ERROR_MR_MID_NOT_FOUND);
            return 0;
        }
        source = widen(text) + u"\r\n";
    } else {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    Text out;
    if (!expand(source.c_str(), dwFlags, Arguments, out)) return 0;
    if (lpBuffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        const size_t chars = out.size() + 1 > nSize ? out.size() + 1 : nSize;
        auto* buffer = static_cast<char16_t*>(LocalAlloc(LMEM_FIXED, chars * sizeof(char16_t)));
        if (buffer == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(buffer, out.c_str(), (out.size() + 1) * sizeof(char16_t));
        *reinterpret_cast<char16_t**>(lpBuffer) = buffer;
        return DWORD(out.size());
    }
    if (out.size() + 1 > nSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpBuffer, out.c_str(), (out.size() + 1) * sizeof(char16_t));
    return DWORD(out.size());
}
