// The job-account server's request and answer.
#include "job_account.h"

#include <objbase.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ddd_facts.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "module_paths.h"
#include "setting_names.h"
#include "ui_text.h"
#include "wtext.h"

// The server's interface after IUnknown: two methods the driver does not call, then a field of
// the dialog by name and the dialog itself. Not of this file alone: its methods are the server's,
// which the compiler would otherwise take for none at all.
struct IJobAccount : IUnknown {
    STDMETHOD(Reserved1)() = 0;
    STDMETHOD(Reserved2)() = 0;
    STDMETHOD(SetField)(const char* name, const char* block) = 0;
    STDMETHOD(RunDialog)(HWND window, const char* names, char* answer, DWORD size) = 0;

protected:
    ~IJobAccount() = default;
};

namespace {

constexpr CLSID kAccountServer = {0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
constexpr IID kAccountInterface = {0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};
constexpr UINT kStrFieldNames[3] = {9263, 9264, 9265};
constexpr UINT kStrCaptions[3] = {9267, 9268, 9269};
constexpr UINT kStrLengths[3] = {9270, 9271, 9272};
constexpr UINT kStrRequest = 9266;
constexpr UINT kListNamesA[] = {9235, 9220, 9221}, kListDoubleA[] = {9222};
constexpr UINT kListNamesB[] = {9235, 9220}, kListDoubleB[] = {9233};
constexpr DWORD kAnswerBytes = 1024;
constexpr DWORD kCapScrambledPassword = 30;

using AnsiText = std::string;

bool setText(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, const WCHAR* text) {
    INT32 chars = 0;
    while (text[chars]) ++chars;
    return DrvDmaSetValue(id, devmode, settings, 6, (chars + 1) * INT32(sizeof(WCHAR)), &text) == 0;
}

// A value of the answer from the ANSI code page; a new text or null.
WCHAR* fromAnsi(const char* text, int bytes) {
    const int chars = MultiByteToWideChar(CP_ACP, 0, text, bytes, nullptr, 0);
    auto* out = static_cast<WCHAR*>(Mem_Alloc(SIZE_T(chars + 1) * sizeof(WCHAR)));
    if (!out) return nullptr;
    if (chars > 0) (void)MultiByteToWideChar(CP_ACP, 0, text, bytes, out, chars);
    out[chars > 0 ? chars : 0] = 0;
    return out;
}

char* dupAnsi(const AnsiText& text) {
    auto* out = static_cast<char*>(Mem_Alloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

}  // namespace

char* Res_LoadAnsi(HMODULE resources, UINT id) {
    WCHAR text[256] = {};
    if (!resources || LoadStringW(resources, id, text, 256) <= 0) return nullptr;
    char* ansi = nullptr;
    int length = 0;
    return Str_ToAnsiStrict(text, &ansi, &length) ? ansi : nullptr;
}

char* RangeList_Build(HMODULE resources, const UINT* strings, int count, int trim) {
    AnsiText joined;
    for (int i = 0; i < count; ++i) {
        char* text = Res_LoadAnsi(resources, strings[i]);
        if (!text) return nullptr;
        if (!joined.empty() && *text) joined += ',';
        joined += text;
        Mem_Free(text);
    }
    // The values, then with trim only the first of each pair of them.
    std::string values[256];
    int n = 0;
    for (size_t at = 0; at < joined.size() && n < 256;) {
        const size_t comma = joined.find(',', at);
        values[n++] = joined.substr(at, comma == AnsiText::npos ? AnsiText::npos : comma - at);
        at = comma == AnsiText::npos ? joined.size() : comma + 1;
    }
    if (trim) {
        int kept = 0;
        for (int i = 0; i < n; i += 2) values[kept++] = values[i];
        n = kept;
    }
    AnsiText out;
    for (int i = 0; i + 1 < n; i += 2) {
        const unsigned long low = std::strtoul(values[i].c_str(), nullptr, 16),
                            high = std::strtoul(values[i + 1].c_str(), nullptr, 16);
        if (high < low) continue;
        if (!out.empty()) out += ',';
        out += low == high ? values[i + 1] : values[i] + "-" + values[i + 1];
    }
    return dupAnsi(out);
}

char* RangeList_Request(HMODULE resources, const UINT* first, int firstCount, const UINT* second, int secondCount) {
    char* head = Res_LoadAnsi(resources, kStrRequest);
    char* a = RangeList_Build(resources, first, firstCount, 0);
    char* b = RangeList_Build(resources, second, secondCount, 1);
    char* out = nullptr;
    if (head && a && b) out = dupAnsi(AnsiText(head) + a + (*a && *b ? "," : "") + b);
    Mem_Free(head);
    Mem_Free(a);
    Mem_Free(b);
    return out;
}

char* Text_JoinTriple(const char* a, const char* b, const char* c, DWORD* size) {
    if (!a || !b || !c || !size) return nullptr;
    AnsiText block;
    for (const char* t : {a, b, c}) {
        block += t;
        block += '\0';
    }
    block += '\0';
    auto* out = static_cast<char*>(Mem_Alloc(block.size()));
    if (!out) return nullptr;
    std::memcpy(out, block.data(), block.size());
    *size = DWORD(block.size());
    return out;
}

int JobAccount_ParseResult(const char* answer, DWORD size, DrvDevmode* devmode, PrinterDataBlock* printerSettings,
                           int scramble) {
    if (!answer) return -1;
    constexpr WORD kTargets[3] = {kFidPopupOwnerName, kFidAccountId, kFidScrambledText4};
    int stored = 0;
    for (DWORD at = 0; at < size && answer[at] && stored < 3;) {
        DWORD end = at;
        while (end < size && answer[end]) ++end;
        if (end == size) break;  // a text without its end is no text
        const char* equals = static_cast<const char*>(std::memchr(answer + at, '=', end - at));
        if (!equals) return -1;
        WCHAR* value = fromAnsi(equals + 1, int(answer + end - (equals + 1)));
        WCHAR* scrambled = nullptr;
        bool ok = value != nullptr;
        if (ok && scramble && kTargets[stored] == kFidScrambledText4 && *value)
            ok = Text_ScrambleCodec(1, value, &scrambled) != 0;
        ok = ok && setText(devmode, printerSettings, kTargets[stored], scrambled ? scrambled : value);
        Mem_Free(scrambled);
        Mem_Free(value);
        if (!ok) return -1;
        ++stored;
        at = end + 1;
    }
    return stored == 3 ? 1 : -1;
}

int JobAccount_Run(HWND window, DrvDevmode* devmode, PrinterDataBlock* printerSettings, DddHandle* description) {
    HMODULE resources = ResModule_Get();
    char* texts[9] = {};
    const UINT ids[9] = {kStrFieldNames[0], kStrFieldNames[1], kStrFieldNames[2], kStrCaptions[0], kStrCaptions[1],
                         kStrCaptions[2], kStrLengths[0], kStrLengths[1], kStrLengths[2]};
    bool ok = true;
    for (int i = 0; i < 9 && ok; ++i) ok = (texts[i] = Res_LoadAnsi(resources, ids[i])) != nullptr;
    char* rangeA = ok ? RangeList_Request(resources, kListNamesA, 3, kListDoubleA, 1) : nullptr;
    char* rangeB = ok ? RangeList_Request(resources, kListNamesB, 2, kListDoubleB, 1) : nullptr;
    DWORD sizes[4] = {};
    char* blocks[3] = {};
    char* names = nullptr;
    if (rangeA && rangeB) {
        blocks[0] = Text_JoinTriple(rangeA, texts[3], texts[6], &sizes[0]);
        blocks[1] = Text_JoinTriple(rangeB, texts[4], texts[7], &sizes[1]);
        blocks[2] = Text_JoinTriple(rangeB, texts[5], texts[8], &sizes[2]);
        names = Text_JoinTriple(texts[0], texts[1], texts[2], &sizes[3]);
    }
    int result = -1;
    if (blocks[0] && blocks[1] && blocks[2] && names) {
        const HRESULT initialised = CoInitialize(nullptr);
        IJobAccount* server = nullptr;
        if (SUCCEEDED(CoCreateInstance(kAccountServer, nullptr, CLSCTX_INPROC_SERVER, kAccountInterface,
                                       reinterpret_cast<void**>(&server))) &&
            server) {
            bool fields = true;
            for (int i = 0; i < 3 && fields; ++i) fields = server->SetField(texts[i], blocks[i]) == S_OK;
            char answer[kAnswerBytes] = {};
            // Anything but S_OK is a dialog the user did not accept.
            if (fields && server->RunDialog(window, names, answer, kAnswerBytes) == S_OK)
                result = JobAccount_ParseResult(answer, kAnswerBytes, devmode, printerSettings,
                                                Ddd_HasCapability(description, CapBit(kCapScrambledPassword)));
            SecureZeroMemory(answer, sizeof answer);
            server->Release();
        }
        if (SUCCEEDED(initialised)) CoUninitialize();
    }
    for (char* t : texts) Mem_Free(t);
    for (char* b : blocks) Mem_Free(b);
    Mem_Free(names);
    Mem_Free(rangeA);
    Mem_Free(rangeB);
    return result;
}
