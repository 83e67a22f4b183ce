// The private device mode: its keyword table and the operations over it. Every read of a block
// handed in from outside stays inside the block's 328 bytes (or, when converting, inside the
// smaller of its own size field and the room the caller says it has).
#include "ps_devmode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ps_core.h"
#include "ps_memory.h"
#include "ps_option_config.h"
#include "ps_pdvalue.h"
#include "ps_printer_type.h"

namespace {

constexpr char kPsSource[] = "src\\common\\devmode";
constexpr char kConvertSource[] = "src\\common\\devmode_convert";
constexpr char kValueSource[] = "src\\common\\dmvalue";
constexpr DWORD kHeader = 12;
constexpr DWORD kWorkArea = 788;
constexpr DWORD kValueBuffer = 256;

typedef BOOL (*DmReadFn)(const BYTE* data, void* buffer, DWORD size);
typedef BOOL (*DmWriteFn)(BYTE* data, const void* value);

struct DmValueInfo {
    const char* keyword;
    DWORD type;
    DWORD offset;  // from byte 12 of the block
    DWORD size;
    const char* options;
    DWORD mask;
    DmReadFn read;
    DmWriteFn write;
};

DWORD flagsOf(const BYTE* data) {
    DWORD flags;
    std::memcpy(&flags, data + (offsetof(OemPrivateDevmode, flags) - kHeader), 4);
    return flags;
}
void setFlags(BYTE* data, DWORD flags) { std::memcpy(data + (offsetof(OemPrivateDevmode, flags) - kHeader), &flags, 4); }

BOOL putText(const char* text, void* buffer, DWORD size) {
    const size_t n = std::strlen(text);
    if (n + 1 > size) return FALSE;
    std::memcpy(buffer, text, n + 1);
    return TRUE;
}

BOOL readJobType(const BYTE* data, void* buffer, DWORD size) {
    const DWORD flags = flagsOf(data);
    return putText(flags & kDmFlagJobSecure ? "Secure" : flags & kDmFlagJobProof ? "Proof" : flags & kDmFlagJobDelay ? "Delay" : "Normal",
                   buffer, size);
}
BOOL writeJobType(BYTE* data, const void* value) {
    const char* text = static_cast<const char*>(value);
    DWORD bit = 0;
    if (std::strcmp(text, "Secure") == 0) bit = kDmFlagJobSecure;
    else if (std::strcmp(text, "Proof") == 0) bit = kDmFlagJobProof;
    else if (std::strcmp(text, "Delay") == 0) bit = kDmFlagJobDelay;
    else if (std::strcmp(text, "Normal") != 0) return FALSE;
    setFlags(data, (flagsOf(data) & ~(kDmFlagJobSecure | kDmFlagJobProof | kDmFlagJobDelay)) | bit);
    return TRUE;
}

constexpr DWORD kRotationKind = offsetof(OemPrivateDevmode, imageRotationKind) - kHeader;
BOOL readImageRotation(const BYTE* data, void* buffer, DWORD size) {
    if (!(flagsOf(data) & kDmFlagImageRotation)) return putText("None", buffer, size);
    WORD kind;
    std::memcpy(&kind, data + kRotationKind, 2);
    static const char* const kinds[] = {"All", "PortOnly", "LandOnly"};
    return kind < 3 ? putText(kinds[kind], buffer, size) : FALSE;
}
BOOL writeImageRotation(BYTE* data, const void* value) {
    const char* text = static_cast<const char*>(value);
    if (std::strcmp(text, "None") == 0) {
        setFlags(data, flagsOf(data) & ~kDmFlagImageRotation);
        return TRUE;
    }
    WORD kind;
    if (std::strcmp(text, "All") == 0) kind = 0;
    else if (std::strcmp(text, "PortOnly") == 0) kind = 1;
    else if (std::strcmp(text, "LandOnly") == 0) kind = 2;
    else {
        DebugPrintf(kPsLogError, kPsSource, 667, nullptr, "Invalid Option Keyword.");
        return FALSE;
    }
    std::memcpy(data + kRotationKind, &kind, 2);
    setFlags(data, flagsOf(data) | kDmFlagImageRotation);
    return TRUE;
}

#define AT(field) DWORD(offsetof(OemPrivateDevmode, field) - kHeader)
#define AT_BYTE(n) DWORD((n) - kHeader)
constexpr DWORD kFlagsAt = AT(flags);

const DmValueInfo kDmValueInfo[] = {
    {"$JobType", kDmOption, 0, 0, nullptr, 0, readJobType, writeJobType},
    {"$ImageRotation", kDmOption, 0, 0, nullptr, 0, readImageRotation, writeImageRotation},
    {"$SpecifyDocName", kDmOption, AT(specifyDocName), 0, "Auto\0Input\0", 0, nullptr, nullptr},
    {"$BannerSheet", kDmOption, AT(bannerSheet), 0, "UsePrinterSetting\0PrintStartPage\0None\0", 0, nullptr, nullptr},
    {"$BindMarginLocation", kDmOption, AT(bindMarginLocation), 0,
     "None\0TopSef\0LeftSef\0RightSef\0BottomSef\0TopLef\0LeftLef\0RightLef\0BottomLef\0", 0, nullptr, nullptr},
    {"$MixSizedOrientation", kDmOption, AT(mixSizedOrientation), 0, "Portrait\0Landscape\0", 0, nullptr, nullptr},
    {"$UseDocumentMonitor", kDmFlag, kFlagsAt, 0, nullptr, kDmFlagDocumentMonitor, nullptr, nullptr},
    {"$StapleNotificationForDocMon", kDmFlag, kFlagsAt, 0, nullptr, kDmFlagStapleNotification, nullptr, nullptr},
    {"$IntUserSize", kDmFlag, kFlagsAt, 0, nullptr, kDmFlagUserSize, nullptr, nullptr},
    {"$DisableFrameNup", kDmFlag, kFlagsAt, 0, nullptr, kDmFlagDisableFrameNup, nullptr, nullptr},
    {"$SaddleMargin", kDmFlag, kFlagsAt, 0, nullptr, kDmFlagSaddleMargin, nullptr, nullptr},
    {"$MixSizedStapleDocument", kDmFlag, kFlagsAt, 0, nullptr, kDmFlagMixSizedStaple, nullptr, nullptr},
    {"$MixSizedPunchDocument", kDmFlag, kFlagsAt, 0, nullptr, kDmFlagMixSizedPunch, nullptr, nullptr},
    {"$StartPrintTime", kDmU16, AT(startPrintTime), 0, nullptr, 0, nullptr, nullptr},
    {"$IntUserPtWidth", kDmU32, AT(userPtWidth), 0, nullptr, 0, nullptr, nullptr},
    {"$IntUserPtHeight", kDmU32, AT(userPtHeight), 0, nullptr, 0, nullptr, nullptr},
    {"$BindMarginFrontWidth", kDmU32, AT(bindMarginFrontWidth), 0, nullptr, 0, nullptr, nullptr},
    {"$BindMarginBackWidth", kDmU32, AT(bindMarginBackWidth), 0, nullptr, 0, nullptr, nullptr},
    {"$SaddleMarginWidth", kDmU32, AT(saddleMarginWidth), 0, nullptr, 0, nullptr, nullptr},
    {"$DocumentName", kDmWideText, AT(documentName), 50, nullptr, 0, nullptr, nullptr},
    {"$IntUserSizeName", kDmWideText, AT(userSizeName), 64, nullptr, 0, nullptr, nullptr},
    {"$GraphicsMode", kDmOption, AT(graphicsMode), 0, "General\0Expert\0", 0, nullptr, nullptr},
    {"$ColorBalanceAdjustment", kDmFlag, kFlagsAt, 0, nullptr, kDmFlagColorBalance, nullptr, nullptr},
    {"$ColorBalanceTarget", kDmOption, AT(colorBalanceTarget), 0, "Black\0Cyan\0Magenta\0Yellow\0", 0, nullptr, nullptr},
    {"$ColorDensity", kDmBytes, AT(colorDensity), 12, nullptr, 0, nullptr, nullptr},
    {"$ColorDensity_BlackLow", kDmS8, AT_BYTE(202), 0, nullptr, 0, nullptr, nullptr},
    {"$ColorDensity_BlackMiddle", kDmS8, AT_BYTE(203), 0, nullptr, 0, nullptr, nullptr},
    {"$ColorDensity_BlackHigh", kDmS8, AT_BYTE(204), 0, nullptr, 0, nullptr, nullptr},
    {"$ColorDensity_CyanLow", kDmS8, AT_BYTE(205), 0, nullptr, 0, nullptr, nullptr},
    {"$ColorDensity_CyanMiddle", kDmS8, AT_BYTE(206), 0, nullptr, 0, nullptr, nullptr},
    {"$ColorDensity_CyanHigh", kDmS8, AT_BYTE(207), 0, nullptr, 0, nullptr, nullptr},
    {"$ColorDensity_MagentaLow", kDmS8, AT_BYTE(208), 0, nullptr, 0, nullptr, nullptr},
    {"$ColorDensity_MagentaMiddle", kDmS8, AT_BYTE(209), 0, nullptr, 0, nullptr, nullptr},
    {"$ColorDensity_MagentaHigh", kDmS8, AT_BYTE(210), 0, nullptr, 0, nullptr, nullptr},
    {"$ColorDensity_YellowLow", kDmS8, AT_BYTE(211), 0, nullptr, 0, nullptr, nullptr},
    {"$ColorDensity_YellowMiddle", kDmS8, AT_BYTE(212), 0, nullptr, 0, nullptr, nullptr},
    {"$ColorDensity_YellowHigh", kDmS8, AT_BYTE(213), 0, nullptr, 0, nullptr, nullptr},
    {"$FitToPage", kDmU16, AT(fitToPage), 0, nullptr, 0, nullptr, nullptr},
};
static_assert(sizeof kDmValueInfo / sizeof kDmValueInfo[0] == 38);
static_assert(AT(specifyDocName) == 38 - 12 && AT(bannerSheet) == 176 - 12 && AT(fitToPage) == 214 - 12,
              "the stored rows count from byte 12");

const DmValueInfo* findRow(const char* keyword) {
    for (const DmValueInfo& row : kDmValueInfo)
        if (std::strcmp(row.keyword, keyword) == 0) return &row;
    return nullptr;
}

DWORD widthOf(const DmValueInfo& row) {
    if (row.size) return row.size;
    switch (row.type) {
    case kDmU8:
    case kDmS8:
        return 1;
    case kDmU16:
    case kDmS16:
        return 2;
    default:
        return 4;
    }
}

// The option's position in a double-NUL-terminated list, or -1.
int optionIndex(const char* list, const char* text) {
    int i = 0;
    for (const char* p = list; *p; p += std::strlen(p) + 1, ++i)
        if (std::strcmp(p, text) == 0) return i;
    return -1;
}
const char* optionAt(const char* list, int index) {
    const char* p = list;
    for (int i = 0; *p; p += std::strlen(p) + 1, ++i)
        if (i == index) return p;
    return nullptr;
}

BOOL isZeroGuid(const GUID& id) {
    static const GUID zero{};
    return std::memcmp(&id, &zero, sizeof id) == 0;
}

BYTE* dataOf(void* block) { return static_cast<BYTE*>(block) + kHeader; }
const BYTE* dataOf(const void* block) { return static_cast<const BYTE*>(block) + kHeader; }

// A little-endian value of `bytes` bytes inside an area of `size` bytes; 0 past its end.
DWORD readAt(const BYTE* area, DWORD size, DWORD at, DWORD bytes) {
    DWORD v = 0;
    if (at + bytes <= size) std::memcpy(&v, area + at, bytes);
    return v;
}

// A NUL-terminated wide text at `at`, at most `maxChars` characters and never past `size`.
DWORD wideLength(const BYTE* area, DWORD size, DWORD at, DWORD maxChars) {
    DWORD n = 0;
    while (n < maxChars && at + 2 * n + 2 <= size && readAt(area, size, at + 2 * n, 2) != 0) ++n;
    return n;
}

void copyWide(BYTE* out, DWORD outAt, DWORD outChars, const BYTE* in, DWORD inSize, DWORD inAt) {
    const DWORD n = wideLength(in, inSize, inAt, outChars - 1);
    std::memcpy(out + outAt, in + inAt, 2 * n);
}

// Conversion steps over data areas (offsets from byte 12 of a block); `to` starts cleared.
void convert0010(const BYTE* from, BYTE* to) {
    std::memcpy(to, from, 2);
    copyWide(to, 2, 65, from, kWorkArea, 2);
    DWORD flags = 0;
    if (readAt(from, kWorkArea, 132, 2) == 1) flags |= 0x1;
    if (readAt(from, kWorkArea, 134, 2) == 1) flags |= 0x2;
    std::memcpy(to + 132, &flags, 4);
    std::memcpy(to + 136, from + 786, 2);
}
void convert0030(const BYTE* from, BYTE* to) {
    std::memcpy(to, from, 2);
    std::memcpy(to + 20, from + 132, 4);
    std::memcpy(to + 24, from + 136, 2);
    std::memcpy(to + 26, from + 138, 2);
    // The document name joins the two texts the old block kept, cut to the 25 characters it has.
    const DWORD room = 25;
    DWORD n = wideLength(from, kWorkArea, 140, room - 1);
    std::memcpy(to + 28, from + 140, 2 * n);
    const DWORD m = wideLength(from, kWorkArea, 424, room - 1 - n);
    std::memcpy(to + 28 + 2 * n, from + 424, 2 * m);
    std::memcpy(to + 78, from + 450, 2);
    copyWide(to, 80, 32, from, kWorkArea, 508);
    std::memcpy(to + 144, from + 572, 4);
    std::memcpy(to + 148, from + 576, 4);
}

}  // namespace

BOOL GetPrivateDevmodeSize(DWORD* size) {
    if (!size) return FALSE;
    *size = kPrivateDevmodeSize;
    return TRUE;
}

BOOL SetDefaultPrivateDevmode(void* block) {
    if (!block) return FALSE;
    auto* dm = static_cast<OemPrivateDevmode*>(block);
    std::memset(dm, 0, kPrivateDevmodeSize);
    dm->size = kPrivateDevmodeSize;
    dm->signature = kPrivateDevmodeSignature;
    dm->version = kPrivateDevmodeVersion;
    dm->flags = kDmFlagDocumentMonitor | kDmFlagDisableFrameNup;
    return TRUE;
}

BOOL FillPrinterDefaults(HANDLE printer, void* block) {
    if (!block) return FALSE;
    auto* dm = static_cast<OemPrivateDevmode*>(block);
    WORD type = 0;
    if (!GetPrinterType(printer, &type)) return FALSE;
    dm->printerType = type;
    GUID id = dm->printerId;
    if (!EnsurePrinterId(printer, &id)) return FALSE;
    dm->printerId = id;
    dm->flags &= ~kDmFlagUserSize;
    std::memset(dm->userSizeName, 0, sizeof dm->userSizeName);
    dm->userPtWidth = dm->userPtHeight = 0;
    PrinterDataValue values(printer);
    if (values.CanReadSupportType(1)) dm->modelOptionId = 0;
    const DWORD secure = values.GetSupportType(2);
    dm->specifyDocName = (secure == 2 || secure == 3 || secure == 5 || secure == 6) ? 0 : 1;
    return TRUE;
}

BOOL ConvertPrivateDevmode(void* out, const void* in, DWORD outSize, DWORD inBytes) {
    if (!out || !in) return FALSE;
    auto* o = static_cast<OemPrivateDevmode*>(out);
    OEM_DMEXTRAHEADER inHeader{};
    if (inBytes < sizeof inHeader) return SetDefaultPrivateDevmode(out);
    std::memcpy(&inHeader, in, sizeof inHeader);
    if (inHeader.dwSignature != kPrivateDevmodeSignature || inHeader.dwSize < kHeader) return SetDefaultPrivateDevmode(out);
    if (o->size == inHeader.dwSize && o->signature == kPrivateDevmodeSignature && o->version == kPrivateDevmodeVersion &&
        inHeader.dwVersion == kPrivateDevmodeVersion) {
        // A same-version block is exactly the 328 bytes this build knows.
        if (inHeader.dwSize != kPrivateDevmodeSize || inBytes < kPrivateDevmodeSize) return SetDefaultPrivateDevmode(out);
        if (out != in) std::memmove(out, in, kPrivateDevmodeSize);
        (void)outSize;
        return TRUE;
    }
    BYTE* first = nullptr;
    BYTE* second = nullptr;
    if (!MemAllocZero(reinterpret_cast<void**>(&first), kWorkArea) ||
        !MemAllocZero(reinterpret_cast<void**>(&second), kWorkArea)) {
        MemFree(first);
        return TRUE;
    }
    DWORD data = inHeader.dwSize - kHeader;
    if (data > inBytes - kHeader) data = inBytes - kHeader;
    if (data > kWorkArea) data = kWorkArea;
    std::memcpy(first, static_cast<const BYTE*>(in) + kHeader, data);
    auto version = [](const char* text) { return DWORD(BYTE(text[0])) | DWORD(BYTE(text[1])) << 8 | DWORD(BYTE(text[2])) << 16 | DWORD(BYTE(text[3])) << 24; };
    const DWORD v0010 = version("0010"), v0020 = version("0020"), v0030 = version("0030"), v0040 = version("0040");
    bool finish = false;
    DWORD step = inHeader.dwVersion;
    for (;;) {
        std::memset(second, 0, kWorkArea);
        if (step == v0010) {
            convert0010(first, second);
            if (o->version == v0020) { finish = true; break; }
            std::memcpy(first, second, 504);
            std::memset(first + 504, 0, kWorkArea - 504);
            step = v0020;
        } else if (step == v0020) {
            std::memcpy(second, first, 504);
            if (o->version == v0030) { finish = true; break; }
            std::memcpy(first, second, 764);
            std::memset(first + 764, 0, kWorkArea - 764);
            step = v0030;
        } else if (step == v0030) {
            convert0030(first, second);
            if (o->version == v0040) { finish = true; break; }
            std::memcpy(first, second, 188);
            std::memset(first + 188, 0, kWorkArea - 188);
            step = v0040;
        } else if (step == v0040) {
            std::memcpy(second, first, 188);
            if (o->version == kPrivateDevmodeVersion) { finish = true; break; }
            DebugPrintf(kPsLogError, kConvertSource, 307, nullptr, "Unknown OEM Private DEVMODE signature.\n");
            break;
        } else {
            break;
        }
    }
    if (finish) {
        DWORD room = o->size > kHeader ? o->size - kHeader : 0;
        if (room > kPrivateDevmodeSize - kHeader) room = kPrivateDevmodeSize - kHeader;
        std::memcpy(static_cast<BYTE*>(out) + kHeader, second, room);
    } else {
        (void)SetDefaultPrivateDevmode(out);
    }
    MemFree(first);
    MemFree(second);
    return TRUE;
}

BOOL MergePrivateDevmode(void* out, const void* in, DWORD size) {
    if (!out || !in || size < kPrivateDevmodeSize) return FALSE;
    BYTE value[kValueBuffer];
    for (const DmValueInfo& row : kDmValueInfo) {
        DWORD type = 0;
        std::memset(value, 0, sizeof value);
        if (GetDmValueByKeyword(in, row.keyword, &type, value, sizeof value))
            (void)SetDmValueByKeyword(out, row.keyword, sizeof value, value);
    }
    auto* o = static_cast<OemPrivateDevmode*>(out);
    const auto* i = static_cast<const OemPrivateDevmode*>(in);
    if (o->printerType == 0) o->printerType = i->printerType;
    if (isZeroGuid(o->printerId)) o->printerId = i->printerId;
    o->modelOptionId = i->modelOptionId;
    return TRUE;
}

OemPrivateDevmode* FindPrivateDevmode(const DEVMODEW* devmode) {
    if (!devmode || devmode->dmDriverExtra < kPrivateDevmodeSize || devmode->dmDriverExtra == 0xFFFF) return nullptr;
    auto* block = reinterpret_cast<OemPrivateDevmode*>(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(devmode)) +
                                                       devmode->dmSize + devmode->dmDriverExtra - kPrivateDevmodeSize);
    OEM_DMEXTRAHEADER header;
    std::memcpy(&header, block, sizeof header);
    return header.dwSize == kPrivateDevmodeSize && header.dwSignature == kPrivateDevmodeSignature &&
                   header.dwVersion == kPrivateDevmodeVersion
               ? block
               : nullptr;
}

BOOL GetDmValueByKeyword(const void* block, const char* keyword, DWORD* type, void* buffer, DWORD size) {
    if (!block || !keyword || !type) return FALSE;
    const DmValueInfo* row = findRow(keyword);
    if (!row) return FALSE;
    *type = row->type;
    if (!buffer) return TRUE;
    const BYTE* data = dataOf(block);
    if (row->read) return row->read(data, buffer, size);
    if (row->type == kDmOption && row->options) {
        const char* text = optionAt(row->options, data[row->offset]);
        return text ? putText(text, buffer, size) : FALSE;
    }
    if (row->type == kDmFlag) {
        if (size < 4) return FALSE;
        const DWORD masked = flagsOf(data) & row->mask;
        std::memcpy(buffer, &masked, 4);
        return TRUE;
    }
    const DWORD width = widthOf(*row);
    if (width >= size) return FALSE;
    std::memcpy(buffer, data + row->offset, width);
    return TRUE;
}

BOOL SetDmValueByKeyword(void* block, const char* keyword, DWORD size, const void* value) {
    if (!block || !keyword || !value) return FALSE;
    const DmValueInfo* row = findRow(keyword);
    if (!row) return FALSE;
    BYTE* data = dataOf(block);
    if (row->write) return row->write(data, value);
    if (row->type == kDmOption) {
        if (!row->options) return FALSE;
        const int index = optionIndex(row->options, static_cast<const char*>(value));
        if (index < 0) return FALSE;
        data[row->offset] = BYTE(index);
        return TRUE;
    }
    if (row->type == kDmFlag) {
        DWORD given;
        std::memcpy(&given, value, 4);
        setFlags(data, given ? flagsOf(data) | row->mask : flagsOf(data) & ~row->mask);
        return TRUE;
    }
    const DWORD width = widthOf(*row);
    if (size && width > size) return FALSE;
    std::memcpy(data + row->offset, value, width);
    // A wide text longer than its field is cut and stays terminated.
    if (row->type == kDmWideText) std::memset(data + row->offset + width - 2, 0, 2);
    return TRUE;
}

WORD GetDevmodePrinterType(const void* block) {
    if (!block) return 0;
    const auto* dm = static_cast<const OemPrivateDevmode*>(block);
    return dm->size == kPrivateDevmodeSize && dm->signature == kPrivateDevmodeSignature &&
                   dm->version == kPrivateDevmodeVersion
               ? dm->printerType
               : 0;
}
void SetDevmodePrinterType(void* block, WORD type) {
    if (block) static_cast<OemPrivateDevmode*>(block)->printerType = type;
}
BOOL GetDevmodePrinterId(const void* block, GUID* id) {
    if (!block || !id) return FALSE;
    *id = static_cast<const OemPrivateDevmode*>(block)->printerId;
    return TRUE;
}
void SetDevmodePrinterId(void* block, const GUID* id) {
    if (block && id) static_cast<OemPrivateDevmode*>(block)->printerId = *id;
}
WORD GetDevmodeModelOptionId(const void* block) {
    return block ? static_cast<const OemPrivateDevmode*>(block)->modelOptionId : 0;
}
void SetDevmodeModelOptionId(void* block, WORD id) {
    if (block) static_cast<OemPrivateDevmode*>(block)->modelOptionId = id;
}

// ---- DmValue

namespace {

struct Held {
    DWORD type;
    BYTE bytes[kValueBuffer];
};

// The value as a signed and an unsigned number, or false for a type that has none.
bool asNumber(const Held& v, long long* n) {
    switch (v.type) {
    case kDmFlag: {
        DWORD w;
        std::memcpy(&w, v.bytes, 4);
        *n = w != 0;
        return true;
    }
    case kDmU8: *n = v.bytes[0]; return true;
    case kDmS8: *n = static_cast<signed char>(v.bytes[0]); return true;
    case kDmU16: { WORD w; std::memcpy(&w, v.bytes, 2); *n = w; return true; }
    case kDmS16: { SHORT w; std::memcpy(&w, v.bytes, 2); *n = w; return true; }
    case kDmU32: { DWORD w; std::memcpy(&w, v.bytes, 4); *n = w; return true; }
    case kDmS32: { LONG w; std::memcpy(&w, v.bytes, 4); *n = w; return true; }
    case kDmOption: *n = std::atol(reinterpret_cast<const char*>(v.bytes)); return true;
    case kDmWideText: {
        char text[kValueBuffer] = {};
        (void)WideToAnsi(text, reinterpret_cast<const WCHAR*>(v.bytes), int(sizeof text), CP_ACP);
        *n = std::atol(text);
        return true;
    }
    default:
        return false;
    }
}

// The value as ANSI text into `out`.
bool asText(const Held& v, char* out, DWORD size) {
    char text[kValueBuffer] = {};
    long long n = 0;
    switch (v.type) {
    case kDmFlag: {
        DWORD w;
        std::memcpy(&w, v.bytes, 4);
        std::strcpy(text, w ? "True" : "False");
        break;
    }
    case kDmU8: case kDmU16: case kDmU32:
        (void)asNumber(v, &n);
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(unsigned(n)));
        break;
    case kDmS8: case kDmS16: case kDmS32:
        (void)asNumber(v, &n);
        std::snprintf(text, sizeof text, "%d", int(n));
        break;
    case kDmOption:
        std::memcpy(text, v.bytes, sizeof text - 1);
        break;
    case kDmWideText:
        (void)WideToAnsi(text, reinterpret_cast<const WCHAR*>(v.bytes), int(sizeof text), CP_ACP);
        text[sizeof text - 1] = 0;
        break;
    default:
        return false;
    }
    if (size == 0) return false;
    std::strncpy(out, text, size - 1);
    out[size - 1] = 0;
    return true;
}

bool convertValue(const Held& from, DWORD wanted, void* out, DWORD size) {
    if (from.type < kDmFlag || from.type > kDmWideText) return false;
    long long n = 0;
    switch (wanted) {
    case kDmFlag: {
        DWORD w;
        if (from.type == kDmFlag) std::memcpy(&w, from.bytes, 4);
        else if (from.type == kDmOption || from.type == kDmWideText) {
            char text[kValueBuffer];
            (void)asText(from, text, sizeof text);
            w = std::strcmp(text, "False") != 0;
        } else {
            (void)asNumber(from, &n);
            w = n != 0;
        }
        if (size < 4) return false;
        std::memcpy(out, &w, 4);
        return true;
    }
    case kDmU8:
    case kDmS8: {
        if (!asNumber(from, &n) || size < 1) return false;
        const BYTE b = BYTE(n);
        std::memcpy(out, &b, 1);
        return true;
    }
    case kDmU16:
    case kDmS16: {
        if (!asNumber(from, &n) || size < 2) return false;
        const WORD w = WORD(n);
        std::memcpy(out, &w, 2);
        return true;
    }
    case kDmU32:
    case kDmS32: {
        if (!asNumber(from, &n) || size < 4) return false;
        const DWORD w = DWORD(n);
        std::memcpy(out, &w, 4);
        return true;
    }
    case kDmOption:
        return asText(from, static_cast<char*>(out), size);
    case kDmWideText: {
        if (size < 2) return false;
        const DWORD chars = (size - 1) / 2;
        if (from.type == kDmWideText) {
            const auto* text = reinterpret_cast<const WCHAR*>(from.bytes);
            DWORD i = 0;
            for (; i + 1 < chars && text[i]; ++i) static_cast<WCHAR*>(out)[i] = text[i];
            static_cast<WCHAR*>(out)[i] = 0;
            return true;
        }
        char text[kValueBuffer];
        if (!asText(from, text, sizeof text)) return false;
        WCHAR wide[kValueBuffer] = {};
        (void)AnsiToWide(wide, text, int(kValueBuffer), CP_ACP);
        DWORD i = 0;
        for (; i + 1 < chars && wide[i]; ++i) static_cast<WCHAR*>(out)[i] = wide[i];
        static_cast<WCHAR*>(out)[i] = 0;
        return true;
    }
    default:
        DebugPrintf(kPsLogError, kValueSource, 166, nullptr, "Unsupported dmTypeOut(%d).\n", int(wanted));
        return false;
    }
}

}  // namespace

DmValue::DmValue(void* block, PrinterDataValue* values, const OptionConfigFile* presets)
    : block_(block), values_(values), presets_(presets) {
    if (!block_) block_ = defaults();
}

DmValue::~DmValue() { MemFree(owned_); }

void* DmValue::defaults() {
    if (owned_) return owned_;
    if (!MemAllocZero(&owned_, kPrivateDevmodeSize)) return nullptr;
    (void)SetDefaultPrivateDevmode(owned_);
    if (values_) {
        const DWORD secure = values_->GetSupportType(2);
        static_cast<OemPrivateDevmode*>(owned_)->specifyDocName =
            (secure == 2 || secure == 3 || secure == 5 || secure == 6) ? 0 : 1;
    }
    return owned_;
}

BOOL DmValue::Get(const char* keyword, DWORD wanted, void* out, DWORD outSize, BOOL useDefaults) {
    if (!keyword || !out) return FALSE;
    if (const PresetEntry* preset = presets_ ? presets_->Find(keyword) : nullptr;
        preset && (useDefaults || preset->enforced)) {
        Held text{};
        text.type = kDmOption;
        std::memcpy(text.bytes, preset->value, sizeof preset->value);
        return convertValue(text, wanted, out, outSize);
    }
    void* from = useDefaults ? defaults() : block_;
    Held held{};
    if (!GetDmValueByKeyword(from, keyword, &held.type, held.bytes, sizeof held.bytes)) return FALSE;
    return convertValue(held, wanted, out, outSize);
}

BOOL DmValue::Set(const char* keyword, DWORD given, const void* value) {
    if (!keyword || !value || !block_) return FALSE;
    DWORD rowType = 0;
    if (!GetDmValueByKeyword(block_, keyword, &rowType, nullptr, 0)) return FALSE;
    Held held{};
    held.type = given;
    const size_t n = given == kDmOption ? std::strlen(static_cast<const char*>(value)) + 1
                     : given == kDmWideText ? 2 * (wcslen(static_cast<const WCHAR*>(value)) + 1)
                     : given == kDmU8 || given == kDmS8 ? 1
                     : given == kDmU16 || given == kDmS16 ? 2
                     : 4;
    std::memcpy(held.bytes, value, n < sizeof held.bytes ? n : sizeof held.bytes - 2);
    BYTE converted[kValueBuffer] = {};
    if (!convertValue(held, rowType, converted, sizeof converted)) return FALSE;
    return SetDmValueByKeyword(block_, keyword, sizeof converted, converted);
}
