// The device-font table of a PDEV and the process-wide glyph sets. A font record's data block
// comes from the description file: every read of it is bounded by its size, and a field or
// text that lies outside is taken as absent.
#include "device_fonts.h"

#include <cstring>

#include "ddd_access.h"
#include "ddd_records.h"
#include "ddd_settings.h"
#include "drvpdev.h"
#include "drvservices.h"
#include "module_paths.h"
#include "rd_settings.h"
#include "render_services.h"

namespace {

// Positions in the data block (from its start); the offsets stored in it count from the end of
// its head.
inline constexpr DWORD kAtVertRes = 10, kAtHorzRes = 12, kAtAscent = 14, kAtIntLeading = 16, kAtExtLeading = 18,
                       kAtItalic = 20, kAtUnderline = 21, kAtStrikeOut = 22, kAtWeight = 23, kAtCharSet = 25,
                       kAtPitchFamily = 30, kAtAvgWidth = 31, kAtMaxWidth = 33, kAtFirst = 35, kAtLast = 36,
                       kAtDefault = 37, kAtBreak = 38, kAtFaceName = 45, kAtExtMetrics = 59, kAtExtentTable = 63,
                       kAtPairKerning = 71, kAtDriverInfo = 79;
inline constexpr DWORD kExtMetricsBytes = 52;
enum ExtField { kEmMinScale = 4, kEmCapHeight = 7, kEmXHeight = 8, kEmLowerAscent = 9, kEmSlant = 11,
                kEmSuperscript = 12, kEmSubscript = 13, kEmSuperscriptSize = 14, kEmSubscriptSize = 15,
                kEmUnderlineWidth = 17, kEmStrikeOutWidth = 23 };
inline constexpr DWORD kIfiFixedSize = 264;  // IFIMETRICS, FONTSIM and three FONTDIFFs

bool isDoubleByte(BYTE charSet) {
    return charSet == SHIFTJIS_CHARSET || charSet == HANGUL_CHARSET || charSet == GB2312_CHARSET ||
           charSet == CHINESEBIG5_CHARSET;
}

// The data block of one record, read within its size.
struct Block {
    const BYTE* p;
    DWORD n;
    BYTE u8(DWORD at) const { return at < n ? p[at] : 0; }
    WORD u16(DWORD at) const { return at < n && n - at >= 2 ? WORD(p[at] | p[at + 1] << 8) : 0; }
    DWORD u32(DWORD at) const { return u16(at) | DWORD(u16(at + 2)) << 16; }
    // The position of what a stored offset points at, or 0 when it is 0 or outside.
    DWORD target(DWORD offsetField) const {
        const DWORD o = u32(offsetField);
        return o && n > kFontRecordHead && o < n - kFontRecordHead ? o + kFontRecordHead : 0;
    }
    // The NUL-terminated text at a position; null when it has no end inside.
    const char* text(DWORD at) const {
        if (!at || at >= n || !std::memchr(p + at, 0, n - at)) return nullptr;
        return reinterpret_cast<const char*>(p + at);
    }
};

// An ANSI text as at most `max` wide characters; the count.
DWORD toWide(const char* text, WCHAR* out, DWORD max) {
    out[0] = 0;
    if (!text || !*text) return 0;
    ULONG bytes = 0;
    const ULONG n = ULONG(std::strlen(text));
    EngMultiByteToUnicodeN(out, max * sizeof(WCHAR), &bytes, const_cast<char*>(text), n > max ? max : n);
    const DWORD chars = bytes / sizeof(WCHAR);
    out[chars] = 0;
    return chars;
}

WCHAR fromCodePage(UINT codePage, BYTE b) {
    const char c = char(b);
    WCHAR wc = 0;
    return MultiByteToWideChar(codePage, 0, &c, 1, &wc, 1) == 1 ? wc : 0;
}

// The names of a block: the face name and the family name that follows it.
struct Names {
    WCHAR face[kDeviceFaceNameMax + 1];
    WCHAR family[kDeviceFaceNameMax + 1];
    DWORD faceChars, familyChars;
};

Names namesOf(const Block& b) {
    Names n{};
    const DWORD at = b.target(kAtFaceName);
    const char* face = b.text(at);
    n.faceChars = toWide(face, n.face, kDeviceFaceNameMax);
    if (face) n.familyChars = toWide(b.text(at + DWORD(std::strlen(face)) + 1), n.family, kDeviceFaceNameMax);
    return n;
}

// The pair-kerning table: its position and the number of pairs that lie inside the block.
DWORD kerningPairs(const Block& b, DWORD* at) {
    *at = b.target(kAtPairKerning);
    if (!*at) return 0;
    // A count beyond the block's end keeps only the pairs that lie inside.
    const DWORD count = b.u16(*at);
    const DWORD room = b.n - *at >= 2 ? (b.n - *at - 2) / 4 : 0;
    return count < room ? count : room;
}

void* heapAlloc(DrvPdev* pdev, size_t n) { return HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, n); }
void heapFree(DrvPdev* pdev, void* p) {
    if (p) HeapFree(pdev->heap, 0, p);
}

// One description record's data block in memory of its own, with the PCL XL name and symbol
// set of its items carried over from the record before when it has none.
struct RecordRead {
    BYTE* data = nullptr;
    DWORD size = 0;
    char xlName[kXlFontNameLength + 1];
    WORD symbolSet = kXlSymbolSetDefault;
    RecordRead() {
        std::memset(xlName, ' ', kXlFontNameLength);
        std::memcpy(xlName, "Courier", 7);
        xlName[kXlFontNameLength] = 0;
    }
};

// 0 read, 2 no such record, another value a failure.
WORD readRecord(DrvPdev* pdev, WORD index, RecordRead& r) {
    heapFree(pdev, r.data);
    r.data = nullptr;
    r.size = 0;
    DddValue* v = nullptr;
    const WORD rc = Ddd_GetRecordById(1, pdev->dddMain, pdev->dddSecondary, kDddKindFont, index, &v);
    if (rc) return rc;
    const BYTE* data = nullptr;
    DWORD size = 0;
    WORD result = kDddBad;
    if (DddValue_GetType11Data(v, &data, &size) == kDddOk && data) {
        r.data = static_cast<BYTE*>(heapAlloc(pdev, size ? size : 1));
        if (r.data) {
            std::memcpy(r.data, data, size);
            r.size = size;
            result = kDddOk;
        }
    }
    WORD count = 0;
    if (result == kDddOk && DddValue_GetItemCount(v, &count) == kDddOk && count > 1) {
        BYTE type = 0;
        const void* value = nullptr;
        if (DddValue_GetItemAt(v, 0, &type, &value) == kDddOk && type == 6 && value) {
            auto* text = static_cast<WCHAR*>(const_cast<void*>(value));
            ULONG written = 0;
            EngUnicodeToMultiByteN(r.xlName, kXlFontNameLength, &written, text, ULONG(wcslen(text) * sizeof(WCHAR)));
        }
        if (DddValue_GetItemAt(v, 1, &type, &value) == kDddOk && (type == 2 || type == 3) && value) {
            WORD set = 0;
            std::memcpy(&set, value, sizeof set);  // items lie packed in the record
            r.symbolSet = set ? set : kXlSymbolSetDefault;
        }
    }
    DddValue_Free(&v, -1);
    return result;
}

LONG fontIdOf(const Block& b) {
    const DWORD at = b.target(kAtDriverInfo);
    const char* text = b.text(at);
    return text ? Text_ParseHex(text, b.n - at) : -1;
}

DeviceFace* faceCreate(DrvPdev* pdev, const RecordRead& r) {
    auto* f = static_cast<DeviceFace*>(heapAlloc(pdev, sizeof(DeviceFace)));
    if (!f) return nullptr;
    const Block b{r.data, r.size};
    const Names names = namesOf(b);
    std::memcpy(f->faceName, names.face, sizeof f->faceName);
    std::memcpy(f->xlName, r.xlName, sizeof f->xlName);
    f->symbolSet = r.symbolSet;
    f->fontId = DWORD(fontIdOf(b));
    f->pitchAndFamily = b.u8(kAtPitchFamily);
    f->charSet = b.u8(kAtCharSet);
    f->weight = b.u16(kAtWeight);
    f->italic = b.u8(kAtItalic);
    return f;
}

void buildWidths(DevFontRecord* r, const Block& b) {
    const BYTE first = b.u8(kAtFirst), last = b.u8(kAtLast);
    const DWORD extent = b.target(kAtExtentTable);
    if (extent) {
        auto width = [&](DWORD k) {
            const WORD w = b.u16(extent + 2 * k);
            return WORD(w & 0x8000 ? 0 : w);
        };
        const WORD defaultWidth = width(b.u8(kAtDefault));
        for (WORD& w : r->widths) w = defaultWidth;
        for (DWORD c = first; c <= last; ++c) r->widths[c] = width(c - first);
        return;
    }
    WORD w = b.u16(kAtMaxWidth);
    if (isDoubleByte(b.u8(kAtCharSet))) w /= 2;
    for (WORD& x : r->widths) x = w;
}

// Fills the IFIMETRICS at `ifi` with its names and simulations; the bytes written.
DWORD buildIfi(BYTE* out, const DevFontRecord* r, const Block& b, const Names& names, DWORD pairs) {
    IFIMETRICS m{};
    const SHORT* em = r->extMetrics;
    DWORD at = sizeof(IFIMETRICS);
    auto putName = [&](const WCHAR* name, DWORD chars) {
        const DWORD offset = at;
        std::memcpy(out + at, name, chars * sizeof(WCHAR));
        at += (2 * chars + 5) & ~3u;  // the NUL and the padding stay zero
        return offset;
    };
    m.dpwszFaceName = PTRDIFF(putName(names.face, names.faceChars));
    m.dpwszFamilyName = PTRDIFF(putName(names.family, names.familyChars));
    // The record gives no style or unique name: both are the empty text ending the family name.
    m.dpwszStyleName = m.dpwszUniqueName = PTRDIFF(m.dpwszFamilyName + 2 * names.familyChars);
    m.dpFontSim = PTRDIFF(at);

    const BYTE charSet = b.u8(kAtCharSet), pf = b.u8(kAtPitchFamily);
    const bool fixed = (pf & 0x0F) == 0;
    m.jWinCharSet = charSet;
    m.jWinPitchAndFamily = BYTE((pf & 0xF0) | (fixed ? FIXED_PITCH : VARIABLE_PITCH));
    const WORD weight = b.u16(kAtWeight);
    m.usWinWeight = weight == 0 || weight > 1000 ? FW_NORMAL : weight;
    m.flInfo = FM_INFO_RIGHT_HANDED | FM_INFO_NOT_CONTIGUOUS | FM_INFO_ARB_XFORMS;
    if (fixed) {
        m.flInfo |= FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_CONSTANT_WIDTH;
        if (isDoubleByte(charSet)) m.flInfo = (m.flInfo & ~FM_INFO_CONSTANT_WIDTH) | FM_INFO_DBCS_FIXED_PITCH;
    }
    m.fsSelection = USHORT((b.u8(kAtUnderline) ? FM_SEL_UNDERSCORE : 0) | (b.u8(kAtStrikeOut) ? FM_SEL_STRIKEOUT : 0));
    m.fsType = 2;
    m.fwdUnitsPerEm = 1000;
    m.fwdLowestPPEm = em[kEmMinScale];
    const SHORT ascent = SHORT(b.u16(kAtAscent)), intLeading = SHORT(b.u16(kAtIntLeading)),
                extLeading = SHORT(b.u16(kAtExtLeading));
    m.fwdWinAscender = m.fwdMacAscender = m.fwdTypoAscender = ascent;
    m.fwdWinDescender = FWORD(intLeading - ascent + 1000);
    m.fwdMacDescender = m.fwdTypoDescender = FWORD(-m.fwdWinDescender);
    m.fwdMacLineGap = m.fwdTypoLineGap = FWORD(extLeading > intLeading ? extLeading - intLeading : 0);

    const BYTE first = b.u8(kAtFirst), last = b.u8(kAtLast);
    SHORT average = SHORT(b.u16(kAtAvgWidth));
    if (average == 0 && last >= first) {
        DWORD sum = 0;
        const DWORD count = DWORD(last - first) + 1;
        for (DWORD c = first; c <= last; ++c) sum += r->widths[c];
        average = SHORT((sum + count / 2) / count);
    }
    m.fwdAveCharWidth = average;
    const SHORT maximum = SHORT(b.u16(kAtMaxWidth));
    m.fwdMaxCharInc = maximum < average ? average : maximum;
    m.fwdCapHeight = em[kEmCapHeight];
    m.fwdXHeight = em[kEmXHeight];
    m.fwdSubscriptYSize = em[kEmSubscriptSize];
    m.fwdSubscriptYOffset = em[kEmSubscript];
    m.fwdSuperscriptYSize = em[kEmSuperscriptSize];
    m.fwdSuperscriptYOffset = em[kEmSuperscript];
    m.fwdUnderscoreSize = em[kEmUnderlineWidth];
    m.fwdUnderscorePosition = FWORD(-(em[kEmUnderlineWidth] / 2));
    m.fwdStrikeoutSize = em[kEmStrikeOutWidth];
    m.fwdStrikeoutPosition = FWORD(em[kEmLowerAscent] > 880 ? em[kEmLowerAscent] / 4 : em[kEmLowerAscent] / 2);

    m.chFirstChar = first;
    m.chLastChar = last;
    m.chDefaultChar = BYTE(first + b.u8(kAtDefault));
    m.chBreakChar = BYTE(first + b.u8(kAtBreak));
    if (charSet == SHIFTJIS_CHARSET) {
        m.chBreakChar = 0x20;
        m.wcBreakChar = 0x20;
        m.chDefaultChar = 0xA5;
        m.wcDefaultChar = 0xFF65;
        m.wcFirstChar = 0;
        m.wcLastChar = 0xFFE5;
    } else {
        m.wcDefaultChar = fromCodePage(1252, m.chDefaultChar);
        m.wcBreakChar = fromCodePage(1252, m.chBreakChar);
        m.wcFirstChar = 0xFFFF;
        for (int c = 0; c < 256; ++c) {
            const WCHAR wc = fromCodePage(1252, BYTE(c));
            if (wc < m.wcFirstChar) m.wcFirstChar = wc;
            if (wc > m.wcLastChar) m.wcLastChar = wc;
        }
    }
    m.ptlBaseline = POINTL{1, 0};
    m.ptlAspect = POINTL{b.u16(kAtHorzRes), b.u16(kAtVertRes)};
    m.lItalicAngle = em[kEmSlant];
    m.ptlCaret = em[kEmSlant] ? POINTL{1, 2} : POINTL{0, 1};
    m.rclFontBox = RECTL{0, m.fwdTypoAscender, m.fwdMaxCharInc, m.fwdTypoDescender};
    std::memcpy(m.achVendId, "Unkn", 4);
    m.cKerningPairs = pairs;
    m.ulPanoseCulture = 0;
    const BYTE family = pf >> 4;
    BYTE familyType = 1, serif = 1, proportion = fixed ? 9 : 0;
    switch (family) {
    case 0: case 1: familyType = 0, serif = 0; break;
    case 2: familyType = 0, serif = 11; break;
    case 3: familyType = 0, serif = 0, proportion = 3; break;
    case 4: familyType = 3, serif = 0; break;
    case 5: familyType = 4, serif = 0; break;
    default: break;
    }
    m.panose = PANOSE{familyType, serif, BYTE(m.usWinWeight / 100 + 1), proportion, 0, 0, 0, 0, 0, 0};

    FONTSIM sim{};
    sim.dpBold = sizeof(FONTSIM);
    sim.dpItalic = sizeof(FONTSIM) + sizeof(FONTDIFF);
    sim.dpBoldItalic = sizeof(FONTSIM) + 2 * sizeof(FONTDIFF);
    std::memcpy(out + at, &sim, sizeof sim);
    FONTDIFF plain{};
    plain.bWeight = m.panose.bWeight;
    plain.usWinWeight = m.usWinWeight;
    plain.fsSelection = FSHORT(m.fsSelection);
    plain.fwdAveCharWidth = m.fwdAveCharWidth;
    plain.fwdMaxCharInc = m.fwdMaxCharInc;
    plain.ptlCaret = m.ptlCaret;
    auto bold = [](FONTDIFF d) {
        d.bWeight = BYTE(d.bWeight + 1);
        d.usWinWeight = USHORT(d.usWinWeight + 300);
        d.fwdAveCharWidth = FWORD(d.fwdAveCharWidth + 1);
        d.fwdMaxCharInc = FWORD(d.fwdMaxCharInc + 1);
        d.fsSelection = FSHORT(d.fsSelection | FM_SEL_BOLD);
        return d;
    };
    auto italic = [](FONTDIFF d) {
        d.fsSelection = FSHORT(d.fsSelection | FM_SEL_ITALIC);
        d.ptlCaret = POINTL{1, 3};
        return d;
    };
    const FONTDIFF diffs[3] = {bold(plain), italic(plain), bold(italic(plain))};
    std::memcpy(out + at + sim.dpBold, diffs, sizeof diffs);
    at += sizeof sim + sizeof diffs;
    m.cjThis = at;
    std::memcpy(out, &m, sizeof m);
    return at;
}

// The pairs as wide characters of the font's code page, and one zero entry; the bytes written.
DWORD buildKerning(BYTE* out, const Block& b, DWORD at, DWORD pairs) {
    BYTE charSet = b.u8(kAtCharSet);
    if (charSet == DEFAULT_CHARSET || charSet == SYMBOL_CHARSET) charSet = ANSI_CHARSET;
    CHARSETINFO info{};
    const UINT codePage = TranslateCharsetInfo(reinterpret_cast<DWORD*>(UINT_PTR(charSet)), &info, TCI_SRCCHARSET)
                              ? info.ciACP
                              : CP_ACP;
    for (DWORD i = 0; i < pairs; ++i) {
        const DWORD e = at + 2 + 4 * i;
        const FD_KERNINGPAIR k{fromCodePage(codePage, b.u8(e)), fromCodePage(codePage, b.u8(e + 1)),
                               FWORD(b.u16(e + 2))};
        std::memcpy(out + i * sizeof k, &k, sizeof k);
    }
    std::memset(out + pairs * sizeof(FD_KERNINGPAIR), 0, sizeof(FD_KERNINGPAIR));
    return (pairs + 1) * sizeof(FD_KERNINGPAIR);
}

}  // namespace

DWORD DevFont_IfiSize(DWORD faceChars, DWORD familyChars) {
    auto name = [](DWORD chars) {
        if (chars > kDeviceFaceNameMax) chars = kDeviceFaceNameMax;
        return (2 * chars + 5) & ~3u;
    };
    return kIfiFixedSize + name(faceChars) + name(familyChars);
}

DevFontRecord* DevFontRecord_Create(DrvPdev* pdev, const BYTE* data, DWORD size) {
    if (!pdev || !data) return nullptr;
    const Block b{data, size};
    const Names names = namesOf(b);
    DWORD kernAt = 0;
    const DWORD pairs = kerningPairs(b, &kernAt);
    const DWORD ifiSize = DevFont_IfiSize(names.faceChars, names.familyChars);
    const DWORD kernBytes = pairs ? DWORD(sizeof(FD_KERNINGPAIR)) * (pairs + 1) : 0;
    const DWORD total = kDevFontIfiOffset + ifiSize + kernBytes + size;
    auto* r = static_cast<DevFontRecord*>(heapAlloc(pdev, total));
    if (!r) return nullptr;
    auto* base = reinterpret_cast<BYTE*>(r);
    r->version = kDevFontRecordVersion;
    r->totalSize = total;
    r->ifiOffset = kDevFontIfiOffset;
    r->kerningCount = pairs;
    r->kerningOffset = pairs ? kDevFontIfiOffset + ifiSize : 0;
    r->blockLength = size;
    r->blockOffset = kDevFontIfiOffset + ifiSize + kernBytes;
    r->fontId = DWORD(fontIdOf(b));
    if (const DWORD em = b.target(kAtExtMetrics))
        for (DWORD i = 0; i < kExtMetricsBytes / 2; ++i) r->extMetrics[i] = SHORT(b.u16(em + 2 * i));
    buildWidths(r, b);
    DWORD written = kDevFontIfiOffset;
    written += buildIfi(base + kDevFontIfiOffset, r, b, names, pairs);
    if (pairs) written += buildKerning(base + r->kerningOffset, b, kernAt, pairs);
    std::memcpy(base + r->blockOffset, data, size);
    written += size;
    const BYTE* copy = base + r->blockOffset;
    r->mapUsable = size > kFontRecordHead &&
                   CharWidthMap_Build(copy + kFontRecordHead, &r->map, size - kFontRecordHead) == 0;
    if (written != total) {
        heapFree(pdev, r);
        return nullptr;
    }
    return r;
}

void DevFontRecord_Free(DrvPdev* pdev, DevFontRecord* record) {
    if (pdev) heapFree(pdev, record);
}

void DevFont_FreeTable(DrvPdev* pdev) {
    if (!pdev) return;
    for (DWORD i = 0; pdev->deviceFonts && i < pdev->deviceFontCount; ++i) heapFree(pdev, pdev->deviceFonts[i]);
    for (DWORD i = 0; pdev->deviceFaces && i < pdev->deviceFaceCount; ++i) heapFree(pdev, pdev->deviceFaces[i]);
    heapFree(pdev, pdev->deviceFonts);
    heapFree(pdev, pdev->deviceFaces);
    heapFree(pdev, pdev->deviceFaceRecords);
    pdev->deviceFonts = nullptr;
    pdev->deviceFaces = nullptr;
    pdev->deviceFaceRecords = nullptr;
    pdev->deviceFontCount = pdev->deviceFaceCount = 0;
}

BOOL DevFont_BuildTable(DrvPdev* pdev) {
    if (!pdev) return FALSE;
    DevFont_FreeTable(pdev);
    if (!pdev->dddMain) return FALSE;
    WORD records = 0;
    for (;;) {
        DddValue* v = nullptr;
        const WORD rc = Ddd_GetRecordById(0, pdev->dddMain, pdev->dddSecondary, kDddKindFont, WORD(records + 1), &v);
        DddValue_Free(&v, -1);
        if (rc == kDddNotFound) break;
        if (rc) return FALSE;
        if (++records == 0xFFFF) break;
    }
    if (!records) return FALSE;

    WCHAR* installed = ScreenFonts_List(nullptr);
    auto isInstalled = [&](const WCHAR* family) {
        for (const WCHAR* p = installed; p && *p; p += wcslen(p) + 1)
            if (!_wcsicmp(p, family)) return true;
        return false;
    };
    auto* all = static_cast<WORD*>(heapAlloc(pdev, (records + 1) * sizeof(WORD)));
    auto* offered = static_cast<WORD*>(heapAlloc(pdev, (records + 1) * sizeof(WORD)));
    auto* faces = static_cast<DeviceFace**>(heapAlloc(pdev, records * sizeof(DeviceFace*)));
    DevFontRecord** fonts = nullptr;
    DWORD n = 0, m = 0;
    bool ok = all && offered && faces;
    RecordRead read;
    WCHAR previous[kDeviceFaceNameMax + 1] = {};
    for (WORD index = 1; ok && index <= records; ++index) {
        ok = readRecord(pdev, index, read) == kDddOk;
        if (!ok) break;
        all[m] = index;
        faces[m] = faceCreate(pdev, read);
        ok = faces[m] != nullptr;
        if (!ok) break;
        ++m;
        const Names names = namesOf(Block{read.data, read.size});
        // Faces of one family follow each other: the family is offered once, and not at all
        // when the PC has a family of that name installed.
        if ((index == 1 || wcscmp(names.family, previous) != 0) && !isInstalled(names.family)) offered[n++] = index;
        std::memcpy(previous, names.family, sizeof previous);
    }
    if (ok && n) {
        fonts = static_cast<DevFontRecord**>(heapAlloc(pdev, n * sizeof(DevFontRecord*)));
        ok = fonts != nullptr;
        for (DWORD i = 0; ok && i < n; ++i) {
            ok = readRecord(pdev, offered[i], read) == kDddOk;
            if (ok) fonts[i] = DevFontRecord_Create(pdev, read.data, read.size);
            ok = ok && fonts[i];
        }
    }
    heapFree(pdev, read.data);
    if (installed) GlobalFree(installed);
    heapFree(pdev, offered);
    pdev->deviceFonts = fonts;
    pdev->deviceFontCount = fonts ? n : 0;
    pdev->deviceFaces = faces;
    pdev->deviceFaceCount = m;
    pdev->deviceFaceRecords = all;
    if (!ok) {
        DevFont_FreeTable(pdev);
        return FALSE;
    }
    return TRUE;
}

DevFontRecord* DevFont_Get(DrvPdev* pdev, ULONG n) {
    if (!pdev || !pdev->deviceFonts || n < 1 || n > pdev->deviceFontCount) return nullptr;
    return pdev->deviceFonts[n - 1];
}

int DevFont_FindFaceById(DrvPdev* pdev, DWORD fontId) {
    if (!pdev || !pdev->deviceFaces) return -1;
    for (DWORD i = 0; i < pdev->deviceFaceCount; ++i)
        if (pdev->deviceFaces[i] && pdev->deviceFaces[i]->fontId == fontId) return int(i);
    return -1;
}

BOOL DevFont_SetDefaultFont(DrvPdev* pdev, DEVINFO* devInfo) {
    if (!pdev || !devInfo) return FALSE;
    const DWORD id = DWORD(Setting_GetEffective(&pdev->devmode, pdev->printerData, kSetDefaultDeviceFont));
    const int index = DevFont_FindFaceById(pdev, id);
    if (index < 0) return FALSE;
    const DeviceFace* face = pdev->deviceFaces[index];
    const LONG resolution = LONG(Pdev_GetSetting16(pdev, kSetResolution));
    const LONG size = LONG(Setting_GetEffective(&pdev->devmode, pdev->printerData, kSetDefaultFontSize));
    LOGFONTW& lf = devInfo->lfDefaultFont;
    lf = LOGFONTW{};
    lf.lfHeight = -(resolution * size / 720);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = face->charSet;
    lf.lfPitchAndFamily = face->pitchAndFamily;
    for (DWORD i = 0; i + 1 < LF_FACESIZE && face->faceName[i]; ++i) lf.lfFaceName[i] = face->faceName[i];
    return TRUE;
}

// --- the process-wide glyph sets ---

namespace {

CRITICAL_SECTION g_fontCacheLock;
bool g_fontCacheMade = false;
FD_GLYPHSET* g_commonSet = nullptr;
FD_GLYPHSET* g_doubleByteSet = nullptr;

// The resource's runs, each {u16 first character, u16 glyph count, u32 reserved}, then every
// run's 32-bit glyph handles, copied into a glyph set of the engine's own layout; null when the
// resource is missing or does not hold what its header says.
FD_GLYPHSET* loadDoubleByteSet() {
    ULONG size = 0;
    const auto* res = static_cast<const BYTE*>(
        EngFindResource(ResModule_Get(), kGlyphSetResourceName, kGlyphSetResourceType, &size));
    if (!res || size < 16) return nullptr;
    auto u32 = [&](ULONG at) {
        DWORD v;
        std::memcpy(&v, res + at, sizeof v);
        return v;
    };
    auto u16 = [&](ULONG at) { return WORD(res[at] | res[at + 1] << 8); };
    const DWORD runs = u32(12);
    if (!runs || runs > (size - 16) / 8) return nullptr;
    unsigned long long glyphs = 0;
    for (DWORD i = 0; i < runs; ++i) glyphs += u16(16 + 8 * i + 2);
    const unsigned long long handlesAt = 16 + 8ull * runs;
    if (handlesAt + 4 * glyphs > size) return nullptr;
    const size_t head = offsetof(FD_GLYPHSET, awcrun) + sizeof(WCRUN) * runs;
    const size_t total = head + sizeof(HGLYPH) * size_t(glyphs);
    auto* set = static_cast<FD_GLYPHSET*>(EngAllocMem(FL_ZERO_MEMORY, ULONG(total), 0));
    if (!set) return nullptr;
    set->cjThis = ULONG(total);
    set->flAccel = u32(4);
    set->cGlyphsSupported = ULONG(glyphs);
    set->cRuns = runs;
    auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(set) + head);
    ULONG from = ULONG(handlesAt);
    for (DWORD i = 0; i < runs; ++i) {
        WCRUN& run = set->awcrun[i];
        run.wcLow = u16(16 + 8 * i);
        run.cGlyphs = u16(16 + 8 * i + 2);
        run.phg = handles;
        for (USHORT k = 0; k < run.cGlyphs; ++k, from += 4) *handles++ = u32(from);
    }
    return set;
}

}  // namespace

BOOL FontCache_Init() {
    if (!g_fontCacheMade) {
        InitializeCriticalSection(&g_fontCacheLock);
        g_fontCacheMade = true;
    }
    EnterCriticalSection(&g_fontCacheLock);
    if (!g_commonSet) g_commonSet = EngComputeGlyphSet(0, 0, 256);
    const bool made = g_commonSet != nullptr;
    LeaveCriticalSection(&g_fontCacheLock);
    return made;
}

void FontCache_Term() {
    if (!g_fontCacheMade) return;
    EnterCriticalSection(&g_fontCacheLock);
    if (g_commonSet) EngFreeMem(g_commonSet);
    if (g_doubleByteSet) EngFreeMem(g_doubleByteSet);
    g_commonSet = g_doubleByteSet = nullptr;
    LeaveCriticalSection(&g_fontCacheLock);
    DeleteCriticalSection(&g_fontCacheLock);
    g_fontCacheMade = false;
}

FD_GLYPHSET* GlyphSet_Get(DrvPdev* pdev, ULONG n) {
    DevFontRecord* r = DevFont_Get(pdev, n);
    if (!r || !g_fontCacheMade) return nullptr;
    EnterCriticalSection(&g_fontCacheLock);
    FD_GLYPHSET* set = g_commonSet;
    if (DevFontRecord_Ifi(r)->jWinCharSet == SHIFTJIS_CHARSET) {
        if (!g_doubleByteSet) g_doubleByteSet = loadDoubleByteSet();
        set = g_doubleByteSet;
    }
    LeaveCriticalSection(&g_fontCacheLock);
    return set;
}
