// The trace log's dumps: the public device mode, single settings, the dmFields bits and the
// settings between separators, read through the settings binding. Secret settings show only
// whether they hold a value: those the run list marks as passwords, passcodes and PINs, and
// the texts the public table keeps scrambled.
#include "trace_dump.h"

#include <cstring>

#include <dmatable.h>

#include "drvdma.h"
#include "drvtrace.h"
#include "setting_names.h"
#include "wtext.h"

namespace {

constexpr int kMaxLine = 514;  // the log's line limit

// The texts the public settings table keeps scrambled, by their public IDs and by the function
// IDs those reach: secret because the table says they are, wherever a setting is added to it.
struct SecretRun {
    WORD first, last;
};
constexpr SecretRun kScrambledTexts[] = {
#define DMA_PUBLIC_ROW(first, last, pairs)
#define DMA_PUBLIC_RUN(rowFirst, from, to, target)
#define DMA_PUBLIC_SCRAMBLED_ROW(first, last, pairs) {first, last},
#define DMA_PUBLIC_SCRAMBLED_RUN(rowFirst, from, to, target) {target, WORD((target) + (to) - (from))},
#include "dma_public_runs.def"
#undef DMA_PUBLIC_SCRAMBLED_RUN
#undef DMA_PUBLIC_SCRAMBLED_ROW
#undef DMA_PUBLIC_RUN
#undef DMA_PUBLIC_ROW
};
constexpr WCHAR kSeparator[] = WTEXT("---------------------------------------------------------------------");

bool onFor(DWORD bit) {
    DWORD f = Trace_Flags();
    return (f & kTraceOn) && (f & bit) == bit;
}

// Texts in place may sit at odd offsets of the blocks: read them a unit at a time.
void copyText(UINT64 address, WCHAR* out, size_t maximum) {
    const BYTE* p = reinterpret_cast<const BYTE*>(address);
    size_t n = 0;
    for (; p && n + 1 < maximum; ++n, p += 2) {
        WCHAR c;
        std::memcpy(&c, p, 2);
        if (!c) break;
        out[n] = c;
    }
    out[n] = 0;
}

// The text of a setting for the dump; false when it cannot be read.
bool settingLine(WORD id, DrvDevmode* devmode, PrinterDataBlock* printerData, WCHAR* line) {
    UINT64 value = 0;
    WORD kind = 0;
    INT32 size = 0;
    if (DrvDmaGetValue(id, devmode, printerData, &kind, &size, &value) != kDmaOk) return false;
    if (Trace_IsSecretSetting(id)) {
        WCHAR first[2];
        copyText(value, first, 2);
        bool empty = kind == kDmaKindText ? !first[0] : value == 0;
        wsprintfW(line, WTEXT("[0x%04x] = [%s]"), id, empty ? WTEXT("not set") : WTEXT("set"));
        return true;
    }
    switch (kind) {
        case kDmaKindBit: case kDmaKindLONG: wsprintfW(line, WTEXT("[0x%04x] = [%d]"), id, INT32(value)); break;
        case kDmaKindLong: wsprintfW(line, WTEXT("[0x%04x] = [%ld]"), id, INT32(value)); break;
        case kDmaKindShort: wsprintfW(line, WTEXT("[0x%04x] = [%d]"), id, int(INT16(value))); break;
        case kDmaKindWord: wsprintfW(line, WTEXT("[0x%04x] = [0x%02x]"), id, unsigned(UINT16(value))); break;
        case kDmaKindDword: wsprintfW(line, WTEXT("[0x%04x] = [0x%04x]"), id, UINT32(value)); break;
        case kDmaKindText: {
            // A stored text longer than a line is cut so that its line still goes out.
            WCHAR cut[400];
            copyText(value, cut, 400);
            wsprintfW(line, WTEXT("[0x%04x] = [%s]"), id, cut);
            break;
        }
        case kDmaKindByte: wsprintfW(line, WTEXT("[0x%04x] = [0x%x]"), id, unsigned(UINT8(value))); break;
        default: std::memcpy(line, WTEXT("???"), 4 * sizeof(WCHAR)); break;
    }
    return true;
}

}  // namespace

bool Trace_IsSecretSetting(WORD id) {
    for (WORD secret : kFidSecrets)
        if (id == secret) return true;
    for (const SecretRun& r : kScrambledTexts)
        if (id >= r.first && id <= r.last) return true;
    return false;
}

int Trace_DumpPublic(LPCWSTR title, const DrvDevmode* devmode) {
    if (!onFor(kTraceDevmode)) return 1;
    if (!devmode) return Trace_Printf(WTEXT("lpdevmode = NULL")), 0;
    Trace_Hold();
    const DrvPublicMode& d = devmode->pub;
    WCHAR name[33], form[33];
    std::memcpy(name, d.dmDeviceName, 64);
    std::memcpy(form, d.dmFormName, 64);
    name[32] = form[32] = 0;
    auto u = [](SHORT v) { return unsigned(WORD(v)); };
    Trace_Printf(WTEXT("%s"), title ? title : WTEXT("\r\n<PublicDevmode>"));
    Trace_Printf(WTEXT("dmDeviceName       =%s"), name);
    Trace_Printf(WTEXT("dmSpecVersion      =%d"), unsigned(d.dmSpecVersion));
    Trace_Printf(WTEXT("dmDriverVersion    =%d"), unsigned(d.dmDriverVersion));
    Trace_Printf(WTEXT("dmSize             =%d"), unsigned(d.dmSize));
    Trace_Printf(WTEXT("dmDriverExtra      =%d"), unsigned(d.dmDriverExtra));
    Trace_Printf(WTEXT("dmFields           =%X"), d.dmFields);
    Trace_Printf(WTEXT("dmOrientation      =%d"), u(d.dmOrientation));
    Trace_Printf(WTEXT("dmPaperSize        =%d"), u(d.dmPaperSize));
    Trace_Printf(WTEXT("dmPaperLength      =%d"), u(d.dmPaperLength));
    Trace_Printf(WTEXT("dmPaperWidth       =%d"), u(d.dmPaperWidth));
    Trace_Printf(WTEXT("dmScale            =%d"), u(d.dmScale));
    Trace_Printf(WTEXT("dmCopies           =%d"), u(d.dmCopies));
    Trace_Printf(WTEXT("dmDefaultSource    =%d"), u(d.dmDefaultSource));
    Trace_Printf(WTEXT("dmPrintQuality     =%d"), u(d.dmPrintQuality));
    Trace_Printf(WTEXT("dmColor            =%d"), u(d.dmColor));
    Trace_Printf(WTEXT("dmDuplex           =%d"), u(d.dmDuplex));
    Trace_Printf(WTEXT("dmYResolution      =%d"), u(d.dmYResolution));
    Trace_Printf(WTEXT("dmTTOption         =%d"), u(d.dmTTOption));
    Trace_Printf(WTEXT("dmCollate          =%d"), u(d.dmCollate));
    Trace_Printf(WTEXT("dmFormName         =%s"), form);
    Trace_Printf(WTEXT("dmLogPixels        =%d"), unsigned(d.dmLogPixels));
    Trace_Printf(WTEXT("dmBitsPerPel       =%d"), d.dmBitsPerPel);
    Trace_Printf(WTEXT("dmPelsWidth        =%d"), d.dmPelsWidth);
    Trace_Printf(WTEXT("dmPelsHeight       =%d"), d.dmPelsHeight);
    Trace_Printf(WTEXT("dmDisplayFlags     =%d"), d.dmNup);
    Trace_Printf(WTEXT("dmDisplayFrequency =%d"), d.dmDisplayFrequency);
    Trace_Printf(WTEXT("dmICMMethod        =%d"), d.dmICMMethod);
    Trace_Printf(WTEXT("dmICMIntent        =%d"), d.dmICMIntent);
    Trace_Printf(WTEXT("dmMediaType        =%d"), d.dmMediaType);
    Trace_Printf(WTEXT("dmDitherType       =%d"), d.dmDitherType);
    Trace_Printf(WTEXT("dmReserved1        =%d"), d.dmReserved1);
    Trace_Printf(WTEXT("dmReserved2        =%d"), d.dmReserved2);
    Trace_Printf(WTEXT("dmPanningWidth     =%d"), d.dmPanningWidth);
    Trace_Printf(WTEXT("dmPanningHeight    =%d"), d.dmPanningHeight);
    Trace_Release();
    return 1;
}

int Trace_DumpSetting(LPCWSTR title, DrvDevmode* devmode, WORD functionId) {
    if (!onFor(kTraceDevmode)) return 1;
    if (!devmode) return Trace_Printf(WTEXT("lpdevmode = NULL")), 0;
    UINT64 value = 0;
    WORD kind = 0;
    INT32 size = 0;
    if (DrvDmaGetValue(functionId, devmode, nullptr, &kind, &size, &value) != kDmaOk) return 0;
    Trace_Hold();
    Trace_Printf(WTEXT("%s"), title ? title : WTEXT("\r\n<PrivateDevmode>"));
    if (Trace_IsSecretSetting(functionId)) {
        WCHAR first[2];
        copyText(value, first, 2);
        bool set = kind == kDmaKindText ? first[0] != 0 : value != 0;
        Trace_Printf(WTEXT("FunctionID:%d(0x%X)       = %s"), functionId, functionId, set ? WTEXT("(set)") : WTEXT("(not set)"));
    } else if (kind == kDmaKindText) {
        WCHAR cut[400];
        copyText(value, cut, 400);
        Trace_Printf(WTEXT("FunctionID:%d(0x%X)       = %s"), functionId, functionId, cut);
    } else {
        INT32 number = kind == kDmaKindShort ? INT16(value) : (kind == kDmaKindByte ? UINT8(value) : (kind == kDmaKindWord ? UINT16(value) : INT32(value)));
        Trace_Printf(WTEXT("FunctionID:%d(0x%X)       = %d"), functionId, functionId, number);
    }
    Trace_Release();
    return 1;
}

int Trace_DumpFields(LPCWSTR title, const DrvDevmode* devmode) {
    if (!onFor(kTraceFields)) return 1;
    if (!devmode) return Trace_Printf(WTEXT("lpDevmode = NULL")), 0;
    static constexpr struct {
        const WCHAR* name;
        DWORD bit;
    } kFields[] = {
        {WTEXT("dmOrientation"), 0x1},         {WTEXT("dmPaperSize"), 0x2},         {WTEXT("dmPaperLength"), 0x4},
        {WTEXT("dmPaperWidth"), 0x8},          {WTEXT("dmScale"), 0x10},            {WTEXT("dmPosition"), 0x20},
        {WTEXT("dmNup"), 0x40},                {WTEXT("dmCopies"), 0x100},          {WTEXT("dmDefaultSource"), 0x200},
        {WTEXT("dmPrintQuality"), 0x400},      {WTEXT("dmColor"), 0x800},           {WTEXT("dmDuplex"), 0x1000},
        {WTEXT("dmYResolution"), 0x2000},      {WTEXT("dmTTOption"), 0x4000},       {WTEXT("dmCollate"), 0x8000},
        {WTEXT("dmFormName"), 0x10000},        {WTEXT("dmLogPixels"), 0x20000},     {WTEXT("dmBitsPerPel"), 0x40000},
        {WTEXT("dmPelsWidth"), 0x80000},       {WTEXT("dmPelsheight"), 0x100000},   {WTEXT("dmDisplayFlags"), 0x200000},
        {WTEXT("dmDisplayFrequen"), 0x400000}, {WTEXT("dmICMMetHod"), 0x800000},    {WTEXT("dmICMintent"), 0x1000000},
        {WTEXT("dmMediaType"), 0x2000000},     {WTEXT("dmDitherType"), 0x4000000},  {WTEXT("dmPanningWidth"), 0x8000000},
        {WTEXT("dmPanningHeight"), 0x10000000},
    };
    Trace_Hold();
    Trace_Printf(WTEXT("%s"), title ? title : WTEXT("\r\n<dmFields>"));
    for (const auto& f : kFields) Trace_Printf(WTEXT("%s = %s"), f.name, (devmode->pub.dmFields & f.bit) ? WTEXT("ON") : WTEXT("OFF"));
    Trace_Release();
    return 1;
}

int Trace_DumpSeparator(DWORD category, LPCWSTR title, DrvDevmode* devmode, PrinterDataBlock* printerData) {
    if ((!devmode && !printerData) || !onFor(kTraceOn)) return 1;
    DWORD f = Trace_Flags();
    const WORD* ids = nullptr;
    const WORD idCount = Trace_FilterIds(&ids);
    if (!(f & (kTracePublicIds | kTracePrivateIds)) && !idCount) return 1;
    if ((f & kTraceCategories) && !(f & category & kTraceCategories)) return 1;
    Trace_Hold();
    if (title) Trace_Printf(WTEXT("%s"), title);
    Trace_Printf(kSeparator);
    WCHAR line[kMaxLine + 8];
    auto dump = [&](WORD id) {
        if (settingLine(id, devmode, printerData, line)) Trace_Printf(WTEXT("%s"), line);
    };
    if (f & kTracePublicIds)
        for (WORD id = 1; id <= 25; ++id) dump(id);
    if (f & kTracePrivateIds)
        for (WORD id = 257; id <= 465; ++id) dump(id);
    for (WORD i = 0; i < idCount; ++i) dump(ids[i]);
    Trace_Printf(kSeparator);
    Trace_Release();
    return 1;
}
