// The one process-wide table of the values a configuration text's placeholders ("!NAME!") stand
// for: folders of the running Windows, the chosen language's names, the product's and model's
// names, ten free variables from the configuration, the machine's width, the install medium's
// root and the two installer libraries' file names.
#pragma once

#include <windows.h>

#include "CXString.h"
#include "ZantoXmlParser.h"
#include "wtext.h"

struct _IMISCRoutines;

// What the table is filled from beside the configuration document.
struct PlaceholderSources {
    const WCHAR* languageId = nullptr;  // the chosen language's identifier, matched to `Language_ID`
    bool is64Bit = false;
    const WCHAR* rootFolder = nullptr;  // the folder under which "Windows Utilities" lies
    _IMISCRoutines* misc = nullptr;     // the special and temporary folders
};

// A substitution stops once a pass changes nothing, and after this many passes the text stands
// as it is then: a value that holds its own placeholder would otherwise expand without end.
constexpr int kPlaceholderPassLimit = 32;
constexpr DWORD kPlaceholderUnknown = 13;

struct PlaceholderValues {
    explicit PlaceholderValues(const XmlDomNode* document);
    PlaceholderValues(const PlaceholderValues&) = delete;
    PlaceholderValues& operator=(const PlaceholderValues&) = delete;

    WCHAR programFilesFolder[260];
    WCHAR commonFilesFolder[260];
    WCHAR windowsFolder[260];
    WCHAR systemFolder[260];
    WCHAR tempFolder[260];
    WCHAR languageFullName[32];
    WCHAR languageFolderName[32];
    WCHAR languageHyperlink[32];
    WCHAR productShortName[64];
    WCHAR printerName[260];
    WCHAR modelName1[260];
    WCHAR modelName2[260];
    WCHAR scratch[520];
    WCHAR tempVariables[10][260];
    WCHAR osBits[3];
    WCHAR rootFolder[260];
    CXString commDllName;
    CXString utilDllName;
    const XmlDomNode* document;
    PlaceholderSources sources;
};

// Every field from the Windows facts, the configuration document and the sources.
void FillPlaceholderValues(PlaceholderValues& table, const PlaceholderSources& sources);
// Clears what construction clears and fills the table again (after another language is chosen).
void ResetPlaceholderValues(PlaceholderValues& table);
// The value of `name` into `value` (at most 259 characters): 0, or 13 for a name the table does
// not hold, after a "Not Supported" box (the configuration names a placeholder there is not).
DWORD GetPlaceholderValue(PlaceholderValues& table, const WCHAR* name, WCHAR* value);
// `input` with its placeholders replaced, into `output` of `outputBytes` bytes (input and output
// may be one buffer); the leftmost placeholder each pass, the text cut to 259 characters after
// each. An opening '!' without its closing one leaves the rest of the text as it stands. 0.
DWORD SubstitutePlaceholders(PlaceholderValues& table, const WCHAR* input, WCHAR* output, DWORD outputBytes);
