// ZantoUtilities: the installer library's shared free functions that need nothing but CXString:
// formatting, error texts, file versions, name and path splitting, printer and port key names,
// debug names and separated lists.
#pragma once

#include <cstdarg>
#include <exception>
#include <vector>

#include "AnsiConversion.h"
#include "CXString.h"

struct _devicemodeW;

namespace ZantoUtilities {

// printf-style with the wide conventions ("%s" takes a wide string); never cut.
SETUPCORE_API CXString formatString(const char* format, ...);
SETUPCORE_API CXString formatString(const WCHAR* format, ...);
// The argument-list form of both.
SETUPCORE_API CXString formatStringV(const WCHAR* format, va_list args);

// "GetLastError() = <code>/0x<code>: <system text>", or "GetLastError(): <text>" for code 0.
SETUPCORE_API CXString FormatLastErrorDisplayString(unsigned long code);
// "a.b.c.d" of the four 16-bit parts from the most significant.
SETUPCORE_API CXString GetDisplayableFileVersion(unsigned long long version);

// The string's own characters, made private to it.
SETUPCORE_API WCHAR* getCharPtr(const CXString& text);

SETUPCORE_API CXString getFileNameFromFullPath(const CXString& path);
SETUPCORE_API CXString getPathFromFileName(const CXString& path);
SETUPCORE_API CXString GetNameWithoutExtension(const CXString& name);
SETUPCORE_API CXString GetNameWithoutExtensionOrSpaces(const CXString& name);
SETUPCORE_API CXString GetExtensionFromFileName(const CXString& name);
SETUPCORE_API CXString getModuleName(HINSTANCE module);
SETUPCORE_API CXString getModuleName();
// setupcore's own module handle, for its resources and its names.
SETUPCORE_API HINSTANCE GetSetupCoreModule();
SETUPCORE_API CXString getModulePath(HINSTANCE module);
SETUPCORE_API CXString getModulePath();
// Replaces occurrences until none is left; the source unchanged when find is empty or the
// replacement itself contains it (which would never end).
SETUPCORE_API CXString replaceSubString(const CXString& source, const CXString& find, const CXString& replacement);

SETUPCORE_API CXString ConvertPrinterNameToRegistryKey(const CXString& name);
SETUPCORE_API CXString ConvertPortNameToRegistryKey(const CXString& port);
SETUPCORE_API CXString CombinePrinterNameAndPortIntoRegistryKey(const CXString& printer, const CXString& port);
SETUPCORE_API CXString ConvertPrinterNameToFilenameCompatible(const CXString& name);
SETUPCORE_API const WCHAR* HkeyString(HKEY key);
SETUPCORE_API const WCHAR* DevmodeModeString(unsigned long mode);

SETUPCORE_API const WCHAR* DeviceCapabilitiesString(unsigned long index);
SETUPCORE_API CXString DevmodeDmFieldString(const _devicemodeW* devmode);

// The non-empty pieces of text between separators, in text order when keepOrder is set and in
// reverse order otherwise, each trimmed of white space when trim is set.
SETUPCORE_API std::vector<CXString> parseCharacterSeparatedStrings(const CXString& text, WCHAR separator, bool keepOrder,
                                                                  bool trim);

// Hooks the failure paths call; they show nothing.
SETUPCORE_API void debugDisplayExceptionMessage(HWND window, const std::exception* e, const CXString& title,
                                                const CXString& text);
SETUPCORE_API void debugDisplayExceptionMessage(HWND window, const std::exception* e, const char* title,
                                                const char* text);

// Copies the bitmap onto dc where target lies within window (both placed by their screen
// rectangles, window's top taken as its client's), leaving dc as it was wherever the bitmap has
// transparentColour; at target's size when stretch is non-zero, else at the bitmap's own.
SETUPCORE_API void DrawTransparentBmp(HDC dc, HWND window, HBITMAP bitmap, HWND target, unsigned long transparentColour,
                                      int stretch);
// The same on window's own device context, taken and released around the copy.
SETUPCORE_API void DrawTransparentBmp(HWND window, HBITMAP bitmap, HWND target, unsigned long transparentColour,
                                      int stretch);

}  // namespace ZantoUtilities
