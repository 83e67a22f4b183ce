// ZantoUtilities: formatting, names and debug texts shared by the whole installer library.
#include "ZantoUtilities.h"

#include <wingdi.h>

namespace ZantoUtilities {

namespace {

const int kFormatBuffer = 2048;

}  // namespace

CXString formatStringV(const WCHAR* format, va_list args) {
    if (format == nullptr) return CXString();
    WCHAR buffer[kFormatBuffer];
    va_list first;
    va_copy(first, args);
    const int n = _vsnwprintf(buffer, kFormatBuffer - 1, format, first);
    va_end(first);
    if (n >= 0) {
        buffer[n] = 0;
        return CXString(buffer, n);
    }
    // Too long for the buffer: formatted again at its own length, so the result is never cut.
    CXString whole;
    va_list second;
    va_copy(second, args);
    whole.FormatV(format, second);
    va_end(second);
    return whole;
}

CXString formatString(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    CXString result = formatStringV(format, args);
    va_end(args);
    return result;
}

CXString formatString(const char* format, ...) {
    const CXString wideFormat(format);
    va_list args;
    va_start(args, format);
    CXString result = formatStringV(wideFormat, args);
    va_end(args);
    return result;
}

CXString FormatLastErrorDisplayString(unsigned long code) {
    WCHAR* text = nullptr;
    CXString systemText;
    if (::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, DWORD(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                         reinterpret_cast<LPWSTR>(&text), 0, nullptr) != 0 &&
        text != nullptr) {
        systemText = text;
        LocalFree(text);
    } else {
        SetLastError(DWORD(code));
        systemText = WTEXT("Unknown value");
    }
    if (code == 0) return formatString(WTEXT("GetLastError(): %s"), static_cast<const WCHAR*>(systemText));
    return formatString(WTEXT("GetLastError() = %lu/0x%lx: %s"), code, code, static_cast<const WCHAR*>(systemText));
}

CXString GetDisplayableFileVersion(unsigned long long version) {
    return formatString(WTEXT("%ld.%ld.%ld.%ld"), long((version >> 48) & 0xFFFF), long((version >> 32) & 0xFFFF),
                        long((version >> 16) & 0xFFFF), long(version & 0xFFFF));
}

WCHAR* getCharPtr(const CXString& text) { return const_cast<CXString&>(text).GetBuffer(-1); }

CXString getFileNameFromFullPath(const CXString& path) {
    const int slash = path.ReverseFind(WCHAR('\\'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

CXString getPathFromFileName(const CXString& path) {
    const int slash = path.ReverseFind(WCHAR('\\'));
    return slash < 0 ? CXString() : path.Left(slash + 1);
}

CXString GetNameWithoutExtension(const CXString& name) {
    const int dot = name.ReverseFind(WCHAR('.'));
    return dot < 0 ? name : name.Left(dot);
}

CXString GetNameWithoutExtensionOrSpaces(const CXString& name) {
    CXString result = GetNameWithoutExtension(name);
    (void)result.Remove(WCHAR(' '));  // the count is not needed
    return result;
}

CXString GetExtensionFromFileName(const CXString& name) {
    const int dot = name.ReverseFind(WCHAR('.'));
    return dot < 0 ? CXString() : name.Mid(dot);
}

CXString getModuleName(HINSTANCE module) {
    WCHAR path[MAX_PATH + 1] = {0};
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH + 1);
    return CXString(path, int(n < MAX_PATH + 1 ? n : MAX_PATH));
}

HINSTANCE GetSetupCoreModule() {
    HMODULE self = nullptr;
    (void)GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<LPCWSTR>(&kFormatBuffer), &self);
    return self;
}

CXString getModuleName() {
    HINSTANCE self = GetSetupCoreModule();
    return self != nullptr ? getModuleName(self) : CXString();
}

CXString getModulePath(HINSTANCE module) { return getPathFromFileName(getModuleName(module)); }
CXString getModulePath() { return getPathFromFileName(getModuleName()); }

CXString replaceSubString(const CXString& source, const CXString& find, const CXString& replacement) {
    if (find.IsEmpty() || replacement.Find(find) >= 0) return source;
    CXString copy = source;
    for (int p = copy.Find(find); p >= 0; p = copy.Find(find))
        copy = copy.Left(p) + replacement + copy.Mid(p + find.GetLength());
    return copy;
}

namespace {

// Cut at the first comma, backslashes made slashes: a name a registry key can carry.
CXString keyText(const CXString& name) {
    const int comma = name.Find(WCHAR(','));
    CXString key = comma < 0 ? name : name.Left(comma);
    (void)key.Replace(WCHAR('\\'), WCHAR('/'));  // the count is not needed
    return key;
}

}  // namespace

CXString ConvertPrinterNameToRegistryKey(const CXString& name) { return keyText(name); }

CXString ConvertPortNameToRegistryKey(const CXString& port) {
    const CXString key = keyText(port);
    CXString result(WTEXT("PrinterPorts"));
    if (!key.IsEmpty()) result += WTEXT("\\") + key;
    return result;
}

CXString CombinePrinterNameAndPortIntoRegistryKey(const CXString& printer, const CXString& port) {
    const CXString printerKey = ConvertPrinterNameToRegistryKey(printer);
    const CXString portKey = ConvertPortNameToRegistryKey(port);
    return printerKey.IsEmpty() ? portKey : printerKey + WTEXT("\\") + portKey;
}

CXString ConvertPrinterNameToFilenameCompatible(const CXString& name) {
    CXString result = ConvertPrinterNameToRegistryKey(name);
    if (result.IsEmpty()) return result;
    result.MakeLower();
    (void)result.Replace(WTEXT("http://"), WTEXT("http_"));
    for (WCHAR ch : {WCHAR('\\'), WCHAR('/'), WCHAR(':'), WCHAR('?'), WCHAR('"'), WCHAR('<'), WCHAR('>'), WCHAR('|')})
        (void)result.Replace(ch, WCHAR('_'));
    return result;
}

const WCHAR* HkeyString(HKEY) { return WTEXT(""); }
const WCHAR* DevmodeModeString(unsigned long) { return WTEXT(""); }

const WCHAR* DeviceCapabilitiesString(unsigned long index) {
    struct Name {
        unsigned long index;
        const WCHAR* name;
    };
    static const Name kNames[] = {
        {1, WTEXT("DC_FIELDS")},          {2, WTEXT("DC_PAPERS")},
        {3, WTEXT("DC_PAPERSIZE")},       {4, WTEXT("DC_MINEXTENT")},
        {5, WTEXT("DC_MAXEXTENT")},       {6, WTEXT("DC_BINS")},
        {7, WTEXT("DC_DUPLEX")},          {12, WTEXT("DC_BINNAMES")},
        {13, WTEXT("DC_ENUMRESOLUTIONS")}, {14, WTEXT("DC_FILEDEPENDENCIES")},
        {16, WTEXT("DC_PAPERNAMES")},     {18, WTEXT("DC_COPIES")},
        {22, WTEXT("DC_COLLATE")},        {26, WTEXT("DC_PRINTRATE")},
        {27, WTEXT("DC_PRINTRATEUNIT")},  {28, WTEXT("DC_PRINTERMEM")},
        {29, WTEXT("DC_MEDIAREADY")},     {30, WTEXT("DC_STAPLE")},
        {31, WTEXT("DC_PRINTRATEPPM")},   {32, WTEXT("DC_COLORDEVICE")},
        {34, WTEXT("DC_MEDIATYPENAMES")}, {35, WTEXT("DC_MEDIATYPES")},
        {0xFFF7, WTEXT("ZTO_DC_ENUMRESOLUTIONS")},
        {0xFFF8, WTEXT("ZTO_DC_MEDIAREADY_MULTI_SZ")},
        {0xFFF9, WTEXT("ZTO_DC_PAPERNAMES_MULTI_SZ")},
        {0xFFFA, WTEXT("ZTO_DC_COLORDEVICE")},
        {0xFFFB, WTEXT("ZTO_DC_BINVALUEENUMPAIRS")},
        {0xFFFC, WTEXT("ZTO_DC_BINVALUEENUMS")},
        {0xFFFD, WTEXT("ZTO_DC_DEVICECOLLATE")},
        {0xFFFE, WTEXT("ZTO_DC_OPTIONS")},
    };
    for (const Name& n : kNames)
        if (n.index == index) return n.name;
    return WTEXT("Unknown capability");
}

CXString DevmodeDmFieldString(const _devicemodeW* devmode) {
    if (devmode == nullptr) return CXString(WTEXT("Undefined"));
    // The device-mode field flags by bit, from DM_ORIENTATION (bit 0) to DM_DISPLAYFIXEDOUTPUT.
    static const WCHAR* const kFields[30] = {
        WTEXT("DM_ORIENTATION"),   WTEXT("DM_PAPERSIZE"),       WTEXT("DM_PAPERLENGTH"),
        WTEXT("DM_PAPERWIDTH"),    WTEXT("DM_SCALE"),           WTEXT("DM_POSITION"),
        WTEXT("DM_NUP"),           WTEXT("DM_DISPLAYORIENTATION"), WTEXT("DM_COPIES"),
        WTEXT("DM_DEFAULTSOURCE"), WTEXT("DM_PRINTQUALITY"),    WTEXT("DM_COLOR"),
        WTEXT("DM_DUPLEX"),        WTEXT("DM_YRESOLUTION"),     WTEXT("DM_TTOPTION"),
        WTEXT("DM_COLLATE"),       WTEXT("DM_FORMNAME"),        WTEXT("DM_LOGPIXELS"),
        WTEXT("DM_BITSPERPEL"),    WTEXT("DM_PELSWIDTH"),       WTEXT("DM_PELSHEIGHT"),
        WTEXT("DM_DISPLAYFLAGS"),  WTEXT("DM_DISPLAYFREQUENCY"), WTEXT("DM_ICMMETHOD"),
        WTEXT("DM_ICMINTENT"),     WTEXT("DM_MEDIATYPE"),       WTEXT("DM_DITHERTYPE"),
        WTEXT("DM_PANNINGWIDTH"),  WTEXT("DM_PANNINGHEIGHT"),   WTEXT("DM_DISPLAYFIXEDOUTPUT"),
    };
    CXString result;
    int named = 0;
    for (int bit = 0; bit < 30; ++bit) {
        if (!(devmode->dmFields & (DWORD(1) << bit))) continue;
        if (named > 0) result += WCHAR('|');
        result += kFields[bit];
        if (++named % 8 == 0) result += WCHAR('\n');
    }
    return result;
}

std::vector<CXString> parseCharacterSeparatedStrings(const CXString& text, WCHAR separator, bool keepOrder, bool trim) {
    std::vector<CXString> pieces;
    CXString remaining = text;
    for (;;) {
        const int last = remaining.ReverseFind(separator);
        CXString piece = last < 0 ? remaining : remaining.Mid(last + 1);
        if (trim) {
            piece.TrimLeft();
            piece.TrimRight();
        }
        if (!piece.IsEmpty()) {
            if (keepOrder)
                pieces.insert(pieces.begin(), piece);
            else
                pieces.push_back(piece);
        }
        if (last < 0) break;
        remaining = remaining.Left(last);
    }
    return pieces;
}

void debugDisplayExceptionMessage(HWND, const std::exception*, const CXString&, const CXString&) {}
void debugDisplayExceptionMessage(HWND, const std::exception*, const char*, const char*) {}

}  // namespace ZantoUtilities
