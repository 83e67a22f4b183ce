// The placeholder table: filling it from Windows and the configuration, and substituting its
// values into configuration texts.
#include "PlaceholderValues.h"

#include <winuser.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "MISCRoutines.h"

namespace {

constexpr size_t kWorking = 260;

// `text` into `field` of `chars` characters, cut to the field less one.
void put(WCHAR* field, size_t chars, const WCHAR* text, size_t length) {
    const size_t n = std::min(length, chars - 1);
    std::copy(text, text + n, field);
    field[n] = 0;
}
void put(WCHAR* field, size_t chars, const WCHAR* text) {
    put(field, chars, text, std::char_traits<WCHAR>::length(text));
}
template <size_t N>
void put(WCHAR (&field)[N], const WCHAR* text) {
    put(field, N, text);
}

void clear(PlaceholderValues& t) {
    for (WCHAR* f : {t.programFilesFolder, t.commonFilesFolder, t.windowsFolder, t.systemFolder, t.tempFolder,
                     t.printerName, t.modelName1, t.modelName2, t.rootFolder})
        f[0] = 0;
    t.languageFullName[0] = t.languageFolderName[0] = t.languageHyperlink[0] = 0;
    t.productShortName[0] = 0;
    for (WCHAR* v : t.tempVariables) v[0] = 0;
    t.osBits[0] = 0;
}

// The index-th element of `name` anywhere below the document, into `field`; an absent element
// leaves the field as it is.
template <size_t N>
void readElement(const PlaceholderValues& t, const WCHAR* name, int index, WCHAR (&field)[N]) {
    if (!t.document) return;
    const std::unique_ptr<XmlDomNode> element = t.document->FindNamedChildElementNodeRecursive(CXString(name), index);
    if (!element || !*element) return;
    const CXString value = element->GetTextValue();
    put(field, N, static_cast<const WCHAR*>(value), size_t(value.GetLength()));
}

void fillLanguage(PlaceholderValues& t) {
    int chosen = 0;
    if (t.document && t.sources.languageId) {
        for (int i = 0;; ++i) {
            const std::unique_ptr<XmlDomNode> id = t.document->FindNamedChildElementNodeRecursive(CXString(WTEXT("Language_ID")), i);
            if (!id || !*id) break;
            WCHAR text[260];
            const CXString value = id->GetTextValue();
            put(text, 260, static_cast<const WCHAR*>(value), size_t(value.GetLength()));
            if (WStringView(text) == WStringView(t.sources.languageId)) {
                chosen = i;
                break;
            }
        }
    }
    readElement(t, WTEXT("Language_Name"), chosen, t.languageFullName);
    readElement(t, WTEXT("Language_128Name"), chosen, t.languageFolderName);
    readElement(t, WTEXT("HyperLink_Language"), chosen, t.languageHyperlink);
}

struct Named {
    const WCHAR* name;
    const WCHAR* (*value)(const PlaceholderValues&);
};

// The names in the order they are compared; the first match answers.
const Named kNames[] = {
    {WTEXT("TEMPDIR"), [](const PlaceholderValues& t) -> const WCHAR* { return t.tempFolder; }},
    {WTEXT("SYSTEMDIR"), [](const PlaceholderValues& t) -> const WCHAR* { return t.systemFolder; }},
    {WTEXT("WINDIR"), [](const PlaceholderValues& t) -> const WCHAR* { return t.windowsFolder; }},
    {WTEXT("PROGRAMFILESDIR"), [](const PlaceholderValues& t) -> const WCHAR* { return t.programFilesFolder; }},
    {WTEXT("COMMONFILESDIR"), [](const PlaceholderValues& t) -> const WCHAR* { return t.commonFilesFolder; }},
    {WTEXT("PRINTERNAME"), [](const PlaceholderValues& t) -> const WCHAR* { return t.printerName; }},
    {WTEXT("L10NFULLNAME"), [](const PlaceholderValues& t) -> const WCHAR* { return t.languageFullName; }},
    {WTEXT("L10N128NAME"), [](const PlaceholderValues& t) -> const WCHAR* { return t.languageFolderName; }},
    {WTEXT("L10NHYPERLINK"), [](const PlaceholderValues& t) -> const WCHAR* { return t.languageHyperlink; }},
    {WTEXT("PRODUCTSHORTNAME"), [](const PlaceholderValues& t) -> const WCHAR* { return t.productShortName; }},
    {WTEXT("InSertModelName1"), [](const PlaceholderValues& t) -> const WCHAR* { return t.modelName1; }},
    {WTEXT("InSertModelName2"), [](const PlaceholderValues& t) -> const WCHAR* { return t.modelName2; }},
    {WTEXT("InSertLanguageName1"), [](const PlaceholderValues& t) -> const WCHAR* { return t.languageFolderName; }},
    {WTEXT("TEMPVARIABLE1"), [](const PlaceholderValues& t) -> const WCHAR* { return t.tempVariables[0]; }},
    {WTEXT("TEMPVARIABLE2"), [](const PlaceholderValues& t) -> const WCHAR* { return t.tempVariables[1]; }},
    {WTEXT("TEMPVARIABLE3"), [](const PlaceholderValues& t) -> const WCHAR* { return t.tempVariables[2]; }},
    {WTEXT("TEMPVARIABLE4"), [](const PlaceholderValues& t) -> const WCHAR* { return t.tempVariables[3]; }},
    {WTEXT("TEMPVARIABLE5"), [](const PlaceholderValues& t) -> const WCHAR* { return t.tempVariables[4]; }},
    {WTEXT("TEMPVARIABLE6"), [](const PlaceholderValues& t) -> const WCHAR* { return t.tempVariables[5]; }},
    {WTEXT("TEMPVARIABLE7"), [](const PlaceholderValues& t) -> const WCHAR* { return t.tempVariables[6]; }},
    {WTEXT("TEMPVARIABLE8"), [](const PlaceholderValues& t) -> const WCHAR* { return t.tempVariables[7]; }},
    {WTEXT("TEMPVARIABLE9"), [](const PlaceholderValues& t) -> const WCHAR* { return t.tempVariables[8]; }},
    {WTEXT("TEMPVARIABLE10"), [](const PlaceholderValues& t) -> const WCHAR* { return t.tempVariables[9]; }},
    {WTEXT("OSBITS"), [](const PlaceholderValues& t) -> const WCHAR* { return t.osBits; }},
    {WTEXT("CDRootPath"), [](const PlaceholderValues& t) -> const WCHAR* { return t.rootFolder; }},
    {WTEXT("COMMDLLNAME"), [](const PlaceholderValues& t) -> const WCHAR* { return t.commDllName; }},
    {WTEXT("UTILDLLNAME"), [](const PlaceholderValues& t) -> const WCHAR* { return t.utilDllName; }},
};

}  // namespace

PlaceholderValues::PlaceholderValues(const XmlDomNode* document) : scratch{}, document(document) { clear(*this); }

void FillPlaceholderValues(PlaceholderValues& t, const PlaceholderSources& sources) {
    t.sources = sources;
    WCHAR folder[MAX_PATH] = {};
    if (GetWindowsDirectoryW(folder, MAX_PATH)) put(t.windowsFolder, folder);
    if (GetSystemDirectoryW(folder, MAX_PATH)) put(t.systemFolder, folder);
    if (sources.misc) {
        if (sources.misc->GetSpecialFolder(folder, 38)) put(t.programFilesFolder, folder);
        if (sources.misc->GetSpecialFolder(folder, 43)) put(t.commonFilesFolder, folder);
        if (sources.misc->GetTempFolder(folder, MAX_PATH)) put(t.tempFolder, folder);
    }
    readElement(t, WTEXT("ProductShortName"), 0, t.productShortName);
    fillLanguage(t);
    readElement(t, WTEXT("ModelName1"), 0, t.modelName1);
    readElement(t, WTEXT("ModelName2"), 0, t.modelName2);
    static const WCHAR* const kVariables[10] = {WTEXT("TempVariable1"), WTEXT("TempVariable2"), WTEXT("TempVariable3"),
                                                WTEXT("TempVariable4"), WTEXT("TempVariable5"), WTEXT("TempVariable6"),
                                                WTEXT("TempVariable7"), WTEXT("TempVariable8"), WTEXT("TempVariable9"),
                                                WTEXT("TempVariable10")};
    for (int i = 0; i < 10; ++i) readElement(t, kVariables[i], 0, t.tempVariables[i]);
    put(t.osBits, sources.is64Bit ? WTEXT("64") : WTEXT("32"));
    if (sources.rootFolder) put(t.rootFolder, sources.rootFolder);
    t.commDllName = WTEXT("netcomm.dll");
    t.utilDllName = WTEXT("setupcore.dll");
}

void ResetPlaceholderValues(PlaceholderValues& t) {
    clear(t);
    FillPlaceholderValues(t, t.sources);
}

DWORD GetPlaceholderValue(PlaceholderValues& t, const WCHAR* name, WCHAR* value) {
    if (!name || !value) return kPlaceholderUnknown;
    for (const Named& n : kNames) {
        if (WStringView(name) != WStringView(n.name)) continue;
        put(value, 260, n.value(t));
        return 0;
    }
    MessageBoxW(nullptr, WTEXT("Not Supported"), nullptr, MB_OK);
    return kPlaceholderUnknown;
}

DWORD SubstitutePlaceholders(PlaceholderValues& t, const WCHAR* input, WCHAR* output, DWORD outputBytes) {
    const size_t outChars = outputBytes / sizeof(WCHAR);
    if (!output || outChars == 0) return 0;
    WCHAR working[kWorking];
    put(working, kWorking, input ? input : WTEXT(""));
    // The value buffer lives across the passes: an unknown name leaves the previous value.
    WCHAR value[kWorking] = {};
    WString joined;
    for (int pass = 0; pass < kPlaceholderPassLimit; ++pass) {
        std::fill(std::begin(t.scratch), std::end(t.scratch), WCHAR(0));
        const WStringView text(working);
        const size_t open = text.find(WCHAR('!'));
        if (open == WStringView::npos) break;
        const size_t close = text.find(WCHAR('!'), open + 1);
        if (close == WStringView::npos) break;
        WCHAR name[kWorking];
        put(name, kWorking, working + open + 1, close - open - 1);
        (void)GetPlaceholderValue(t, name, value);
        joined.assign(text.substr(0, open));
        joined.append(value);
        joined.append(text.substr(close + 1));
        if (joined.size() > outChars - 1) joined.resize(outChars - 1);
        if (joined.size() > kWorking - 1) joined.resize(kWorking - 1);
        if (WStringView(joined) == text) break;
        put(working, kWorking, joined.c_str(), joined.size());
    }
    put(output, outChars, working);
    return 0;
}
