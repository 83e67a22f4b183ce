// Fonts (FONTOBJ), strings (STROBJ), glyph sets and glyph rendering over FreeType. Glyph handles
// are the face's glyph indexes; bits are FreeType's monochrome rendering at the font's size and
// escapement, one byte-aligned row after another as GLYPHBITS holds them.
#include "eng_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SFNT_NAMES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include "win/plat.h"

namespace eng {
namespace {

std::mutex& libraryLock() {
    static std::mutex m;
    return m;
}

// One FreeType library for the process; faces are used by one thread at a time (a DC's).
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

std::atomic<ULONG> nextUniq{1};

void appendName(std::vector<BYTE>& block, PTRDIFF& offset, const std::u16string& name) {
    offset = PTRDIFF(block.size());
    const BYTE* p = reinterpret_cast<const BYTE*>(name.c_str());
    block.insert(block.end(), p, p + (name.size() + 1) * sizeof(WCHAR));
}

// The full name of the face's Windows (Unicode BMP) names, empty when it has none.
std::u16string fullName(FT_Face face) {
    constexpr FT_UShort kWindows = 3, kUnicodeBmp = 1, kFullName = 4;
    const FT_UInt n = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < n; ++i) {
        FT_SfntName name{};
        if (FT_Get_Sfnt_Name(face, i, &name) || name.platform_id != kWindows || name.encoding_id != kUnicodeBmp ||
            name.name_id != kFullName)
            continue;
        std::u16string text;
        for (FT_UInt k = 0; k + 1 < name.string_len; k += 2)
            text.push_back(char16_t(name.string[k] << 8 | name.string[k + 1]));
        return text;
    }
    return {};
}

void fillIfi(Font& f, bool vertical) {
    FT_Face face = f.face;
    f.ifi.assign(sizeof(IFIMETRICS), 0);
    IFIMETRICS m{};
    const std::u16string family =
        (vertical ? u"@" : u"") + plat::fromUtf8(face->family_name ? face->family_name : "");
    const std::u16string style = plat::fromUtf8(face->style_name ? face->style_name : "");
    // The face name is the font's own full name (name 4 of its Windows names), as the engine
    // reports it: "DejaVu Sans" for the face whose style is "Book".
    std::u16string full = (vertical ? u"@" : u"") + fullName(face);
    if (full.size() == (vertical ? 1u : 0u))
        full = style.empty() || style == u"Regular" ? family : family + u" " + style;
    appendName(f.ifi, m.dpwszFamilyName, family);
    appendName(f.ifi, m.dpwszStyleName, style);
    appendName(f.ifi, m.dpwszFaceName, full);
    appendName(f.ifi, m.dpwszUniqueName, full);
    while (f.ifi.size() % sizeof(void*)) f.ifi.push_back(0);
    m.cjThis = ULONG(f.ifi.size());
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool fixed = FT_IS_FIXED_WIDTH(face);
    m.jWinCharSet = ANSI_CHARSET;
    m.jWinPitchAndFamily = BYTE(fixed ? 0x31 : 0x22);  // FIXED_PITCH | FF_MODERN, VARIABLE_PITCH | FF_SWISS
    m.usWinWeight = USHORT(os2 ? os2->usWeightClass : (face->style_flags & FT_STYLE_FLAG_BOLD ? 700 : 400));
    m.flInfo = FM_INFO_TECH_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_1BPP | FM_INFO_RETURNS_OUTLINES |
               FM_INFO_RETURNS_BITMAPS;
    m.fsSelection = USHORT(os2 ? os2->fsSelection : 0);
    m.fsType = USHORT(os2 ? os2->fsType : 0);
    m.fwdUnitsPerEm = FWORD(face->units_per_EM);
    m.fwdLowestPPEm = 8;
    m.fwdWinAscender = FWORD(os2 ? os2->usWinAscent : face->ascender);
    m.fwdWinDescender = FWORD(os2 ? os2->usWinDescent : -face->descender);
    m.fwdMacAscender = FWORD(face->ascender);
    m.fwdMacDescender = FWORD(face->descender);
    m.fwdMacLineGap = FWORD(face->height - face->ascender + face->descender);
    m.fwdTypoAscender = FWORD(os2 ? os2->sTypoAscender : face->ascender);
    m.fwdTypoDescender = FWORD(os2 ? os2->sTypoDescender : face->descender);
    m.fwdTypoLineGap = FWORD(os2 ? os2->sTypoLineGap : 0);
    m.fwdAveCharWidth = FWORD(os2 ? os2->xAvgCharWidth : face->max_advance_width / 2);
    m.fwdMaxCharInc = FWORD(face->max_advance_width);
    m.fwdCapHeight = FWORD(os2 && os2->version >= 2 ? os2->sCapHeight : 0);
    m.fwdXHeight = FWORD(os2 && os2->version >= 2 ? os2->sxHeight : 0);
    if (os2) {
        m.fwdSubscriptXSize = os2->ySubscriptXSize, m.fwdSubscriptYSize = os2->ySubscriptYSize;
        m.fwdSubscriptXOffset = os2->ySubscriptXOffset, m.fwdSubscriptYOffset = os2->ySubscriptYOffset;
        m.fwdSuperscriptXSize = os2->ySuperscriptXSize, m.fwdSuperscriptYSize = os2->ySuperscriptYSize;
        m.fwdSuperscriptXOffset = os2->ySuperscriptXOffset, m.fwdSuperscriptYOffset = os2->ySuperscriptYOffset;
        m.fwdStrikeoutSize = os2->yStrikeoutSize, m.fwdStrikeoutPosition = os2->yStrikeoutPosition;
        std::memcpy(m.achVendId, os2->achVendID, 4);
        std::memcpy(&m.panose, os2->panose, sizeof(m.panose));
        m.wcFirstChar = WCHAR(os2->usFirstCharIndex);
        m.wcLastChar = WCHAR(os2->usLastCharIndex);
    }
    m.fwdUnderscoreSize = FWORD(face->underline_thickness);
    m.fwdUnderscorePosition = FWORD(face->underline_position);
    m.chFirstChar = 0x20;
    m.chLastChar = 0xFF;
    m.chDefaultChar = 0x1F;
    m.chBreakChar = 0x20;
    m.wcDefaultChar = 0x20;
    m.wcBreakChar = 0x20;
    m.ptlBaseline = POINTL{1, 0};
    m.ptlAspect = POINTL{f.sizLogResPpi.cx, f.sizLogResPpi.cy};
    m.ptlCaret = POINTL{0, 1};
    m.rclFontBox = RECTL{LONG(face->bbox.xMin), LONG(face->bbox.yMax), LONG(face->bbox.xMax), LONG(face->bbox.yMin)};
    std::memcpy(f.ifi.data(), &m, sizeof(m));
}

void fillGlyphset(Font& f) {
    // Runs of consecutive characters the face maps.
    std::vector<std::pair<WCHAR, std::vector<HGLYPH>>> runs;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(f.face, &index); index != 0 && c <= 0xFFFF;
         c = FT_Get_Next_Char(f.face, c, &index)) {
        if (!runs.empty() && ULONG(runs.back().first) + runs.back().second.size() == c && runs.back().second.size() < 0xFFFF)
            runs.back().second.push_back(index);
        else
            runs.push_back({WCHAR(c), {index}});
    }
    size_t glyphs = 0;
    for (auto& r : runs) glyphs += r.second.size();
    const size_t head = offsetof(FD_GLYPHSET, awcrun) + sizeof(WCRUN) * (runs.empty() ? 1 : runs.size());
    f.glyphset.assign(head + glyphs * sizeof(HGLYPH), 0);
    auto* gs = reinterpret_cast<FD_GLYPHSET*>(f.glyphset.data());
    gs->cjThis = ULONG(f.glyphset.size());
    gs->cGlyphsSupported = ULONG(glyphs);
    gs->cRuns = ULONG(runs.size());
    auto* handles = reinterpret_cast<HGLYPH*>(f.glyphset.data() + head);
    for (size_t i = 0; i < runs.size(); ++i) {
        gs->awcrun[i].wcLow = runs[i].first;
        gs->awcrun[i].cGlyphs = USHORT(runs[i].second.size());
        gs->awcrun[i].phg = handles;
        for (HGLYPH h : runs[i].second) *handles++ = h;
    }
}

// FreeType outlines (26.6, y up) as a path in 28.4 device points (y down) from the origin.
struct OutlineSink {
    Path* path;
    FT_Vector last;
    static POINTFIX fix(const FT_Vector* v) { return POINTFIX{FIX(v->x / 4), FIX(-v->y / 4)}; }
    static int moveTo(const FT_Vector* to, void* u) {
        auto* s = static_cast<OutlineSink*>(u);
        if (!s->path->records.empty()) s->path->closeFigure();
        s->path->moveTo(fix(to));
        s->last = *to;
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* u) {
        auto* s = static_cast<OutlineSink*>(u);
        const POINTFIX p = fix(to);
        s->path->lineTo(&p, 1);
        s->last = *to;
        return 0;
    }
    static int conicTo(const FT_Vector* c, const FT_Vector* to, void* u) {
        auto* s = static_cast<OutlineSink*>(u);
        // The quadratic curve as the cubic with control points two thirds of the way to it.
        const FT_Vector c1{s->last.x + 2 * (c->x - s->last.x) / 3, s->last.y + 2 * (c->y - s->last.y) / 3};
        const FT_Vector c2{to->x + 2 * (c->x - to->x) / 3, to->y + 2 * (c->y - to->y) / 3};
        const POINTFIX p[] = {fix(&c1), fix(&c2), fix(to)};
        s->path->bezierTo(p, 3);
        s->last = *to;
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
        auto* s = static_cast<OutlineSink*>(u);
        const POINTFIX p[] = {fix(c1), fix(c2), fix(to)};
        s->path->bezierTo(p, 3);
        s->last = *to;
        return 0;
    }
};

}  // namespace

Font::~Font() {
    if (face) {
        std::lock_guard<std::mutex> g(libraryLock());
        FT_Done_Face(face);
    }
}

namespace {

// A font file's bytes, read once a process while the file stays as it was (same size, same
// time of writing): an application selects its fonts afresh for every line it prints, and each
// selection realises a font. The fonts realised from one file share its bytes.
// The bytes of a font file, read once while the file stays as it was, and the file's id: the
// same for every font made from these bytes, as Windows' iTTUniq is for one TrueType file.
std::shared_ptr<const std::vector<BYTE>> fontFileBytes(const std::string& path, ULONG_PTR* id) {
    struct Cached {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        std::shared_ptr<const std::vector<BYTE>> bytes;
        ULONG_PTR id = 0;
    };
    static ULONG_PTR nextId = 1;
    static std::mutex lock;
    static std::map<std::string, Cached> files;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size == 0) return nullptr;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec) return nullptr;
    std::lock_guard<std::mutex> g(lock);
    Cached& c = files[path];
    if (!c.bytes || c.size != size || c.written != written) {
        auto bytes = std::make_shared<std::vector<BYTE>>(size);
        std::ifstream in(path, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(bytes->data()), std::streamsize(size))) {
            files.erase(path);
            return nullptr;
        }
        c = Cached{size, written, std::move(bytes), nextId++};
    }
    *id = c.id;
    return c.bytes;
}

// The machine's font file nearest the logical font, or "" when there is none.
std::string fileForLogFont(const LOGFONTW& lf) {
    std::u16string family(lf.lfFaceName, plat::wlen(lf.lfFaceName));
    if (!family.empty() && family[0] == u'@') family.erase(0, 1);
    std::string path = fontFileFor(family, lf.lfWeight ? lf.lfWeight : FW_NORMAL, lf.lfItalic != 0);
    // A face the machine lacks: a Japanese font for the Japanese character set (of the pitch
    // asked), as Windows' font mapper weighs the character set first; else DejaVu Sans.
    if (path.empty() && lf.lfCharSet == SHIFTJIS_CHARSET)
        path = fontFileFor((lf.lfPitchAndFamily & 3) == FIXED_PITCH ? u"VL Gothic" : u"VL PGothic",
                           lf.lfWeight ? lf.lfWeight : FW_NORMAL, lf.lfItalic != 0);
    if (path.empty()) path = fontFileFor(u"DejaVu Sans", lf.lfWeight ? lf.lfWeight : FW_NORMAL, lf.lfItalic != 0);
    return path;
}

std::unique_ptr<Font> createFontFrom(const LOGFONTW& lf, LONG logPixels,
                                     std::shared_ptr<const std::vector<BYTE>> bytes, ULONG_PTR fileId);

}  // namespace

std::unique_ptr<Font> createFont(const LOGFONTW& lf, LONG logPixels) {
    const std::string path = fileForLogFont(lf);
    if (path.empty()) return nullptr;
    ULONG_PTR fileId = 0;
    auto bytes = fontFileBytes(path, &fileId);
    if (!bytes) return nullptr;
    return createFontFrom(lf, logPixels, std::move(bytes), fileId);
}

std::shared_ptr<Font> realiseFont(const LOGFONTW& lf, LONG logPixels) {
    // As Windows' engine keeps its realisations: an application that makes the same font anew
    // for every page gets the one realised before, its glyphs already made. The fonts of a
    // thread stay on it, as a DC's drawing does.
    struct Kept {
        LOGFONTW lf;
        LONG logPixels;
        ULONG_PTR fileId;
        std::shared_ptr<Font> font;
    };
    constexpr size_t kKept = 16;
    thread_local std::vector<Kept> kept;
    const std::string path = fileForLogFont(lf);
    if (path.empty()) return nullptr;
    ULONG_PTR fileId = 0;
    auto bytes = fontFileBytes(path, &fileId);
    if (!bytes) return nullptr;
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->fileId == fileId && it->logPixels == logPixels && std::memcmp(&it->lf, &lf, sizeof lf) == 0) {
            std::shared_ptr<Font> font = it->font;
            std::rotate(kept.begin(), it, it + 1);  // the latest first
            return font;
        }
    std::shared_ptr<Font> font = createFontFrom(lf, logPixels, std::move(bytes), fileId);
    if (!font) return nullptr;
    kept.insert(kept.begin(), Kept{lf, logPixels, fileId, font});
    if (kept.size() > kKept) kept.pop_back();
    return font;
}

namespace {

std::unique_ptr<Font> createFontFrom(const LOGFONTW& lf, LONG logPixels,
                                     std::shared_ptr<const std::vector<BYTE>> bytes, ULONG_PTR fileId) {
    const bool vertical = lf.lfFaceName[0] == u'@';
    auto f = std::make_unique<Font>();
    f->file = std::move(bytes);
    {
        std::lock_guard<std::mutex> g(libraryLock());
        FT_Library lib = library();
        if (!lib || FT_New_Memory_Face(lib, f->file->data(), FT_Long(f->file->size()), 0, &f->face)) {
            f->face = nullptr;
            return nullptr;
        }
    }
    FT_Face face = f->face;
    FONTOBJ& fo = *f;
    fo = FONTOBJ{};
    fo.iUniq = nextUniq++;
    fo.iFace = 1;
    fo.flFontType = FO_TYPE_TRUETYPE;
    fo.iTTUniq = fileId;
    fo.iFile = reinterpret_cast<ULONG_PTR>(f.get());
    fo.sizLogResPpi = SIZE{logPixels, logPixels};
    // A negative height is the em height, a positive one the cell (ascent plus descent).
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const LONG cellUnits = os2 ? LONG(os2->usWinAscent + os2->usWinDescent) : LONG(face->height);
    LONG em = lf.lfHeight < 0 ? -lf.lfHeight : 0;
    if (lf.lfHeight > 0) em = LONG(std::lround(double(lf.lfHeight) * face->units_per_EM / cellUnits));
    if (em == 0) em = LONG(std::lround(12.0 * logPixels / 72));
    f->emPixels = em;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(em));
    f->ascentPixels = LONG(std::lround(double(os2 ? os2->usWinAscent : face->ascender) * em / face->units_per_EM));
    f->descentPixels = LONG(std::lround(double(os2 ? os2->usWinDescent : -face->descender) * em / face->units_per_EM));
    f->angle = lf.lfEscapement * M_PI / 1800.0;
    const double scale = double(em) / face->units_per_EM;
    const double c = std::cos(f->angle), s = std::sin(f->angle);
    f->xform.m = XFORML{FLOAT(scale * c), FLOAT(-scale * s), FLOAT(scale * s), FLOAT(scale * c), 0, 0};
    if (lf.lfEscapement == 0) f->xform.m.eM12 = f->xform.m.eM21 = 0;
    if (lf.lfEscapement) {
        FT_Matrix m{FT_Fixed(std::lround(c * 65536)), FT_Fixed(std::lround(-s * 65536)), FT_Fixed(std::lround(s * 65536)),
                    FT_Fixed(std::lround(c * 65536))};
        FT_Set_Transform(face, &m, nullptr);
    }
    fo.cxMax = ULONG((face->size->metrics.max_advance + 63) >> 6);
    fillIfi(*f, vertical);
    fillGlyphset(*f);
    return f;
}

}  // namespace

std::unique_ptr<Font> createDeviceFont(const LOGFONTW& lf, LONG logPixels, Device& device) {
    auto query = driverFn<PFN_DrvQueryFont>(&device, INDEX_DrvQueryFont);
    auto tree = driverFn<PFN_DrvQueryFontTree>(&device, INDEX_DrvQueryFontTree);
    auto widths = driverFn<PFN_DrvQueryAdvanceWidths>(&device, INDEX_DrvQueryAdvanceWidths);
    if (!query || !tree || !widths || !lf.lfFaceName[0]) return nullptr;
    for (ULONG n = 1; n <= device.dev.cFonts; ++n) {
        ULONG_PTR id = 0;
        const IFIMETRICS* ifi = query(device.dhpdev, 0, n, &id);
        if (!ifi || ifi->cjThis < sizeof(IFIMETRICS) || !ifi->fwdUnitsPerEm) continue;
        const auto* name = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
        if (lstrcmpiW(name, lf.lfFaceName) != 0) continue;
        const auto* glyphs = static_cast<const FD_GLYPHSET*>(tree(device.dhpdev, 0, n, QFT_GLYPHSET, &id));
        if (!glyphs) return nullptr;
        auto f = std::make_unique<Font>();
        FONTOBJ& fo = *f;
        fo = FONTOBJ{};
        fo.iUniq = nextUniq++;
        fo.iFace = n;
        fo.flFontType = FO_TYPE_DEVICE;
        fo.sizLogResPpi = SIZE{logPixels, logPixels};
        f->ifi.assign(reinterpret_cast<const BYTE*>(ifi), reinterpret_cast<const BYTE*>(ifi) + ifi->cjThis);
        const double upem = ifi->fwdUnitsPerEm;
        const LONG cell = LONG(ifi->fwdWinAscender) + LONG(ifi->fwdWinDescender);
        LONG em = lf.lfHeight < 0 ? -lf.lfHeight : 0;
        if (lf.lfHeight > 0 && cell > 0) em = LONG(std::lround(double(lf.lfHeight) * upem / cell));
        if (em == 0) em = LONG(std::lround(12.0 * logPixels / 72));
        f->emPixels = em;
        f->ascentPixels = LONG(std::lround(ifi->fwdWinAscender * em / upem));
        f->descentPixels = LONG(std::lround(ifi->fwdWinDescender * em / upem));
        f->angle = lf.lfEscapement * M_PI / 1800.0;
        const double scale = em / upem, c = std::cos(f->angle), sn = std::sin(f->angle);
        f->xform.m = lf.lfEscapement ? XFORML{FLOAT(scale * c), FLOAT(-scale * sn), FLOAT(scale * sn), FLOAT(scale * c), 0, 0}
                                     : XFORML{FLOAT(scale), 0, 0, FLOAT(scale), 0, 0};
        fo.cxMax = ULONG(std::lround(ifi->fwdMaxCharInc * scale));
        f->device = Font::DeviceSide{device.dhpdev, widths, glyphs};
        return f;
    }
    return nullptr;
}

HGLYPH glyphOf(Font* f, WCHAR c) {
    if (f && f->device.glyphs) {
        const FD_GLYPHSET* set = f->device.glyphs;
        for (ULONG i = 0; i < set->cRuns; ++i) {
            const WCRUN& r = set->awcrun[i];
            if (c >= r.wcLow && c < r.wcLow + r.cGlyphs) return r.phg ? r.phg[c - r.wcLow] : HGLYPH(c);
        }
        return 0;
    }
    return f && f->face ? FT_Get_Char_Index(f->face, c) : 0;
}

namespace {

// A device font's glyph: no bits, only the driver's advance along the escapement.
Font::Glyph* deviceGlyph(Font* f, HGLYPH hg) {
    auto found = f->glyphs.find(hg);
    if (found != f->glyphs.end()) return &found->second;
    USHORT width = 0;  // 28.4
    if (!f->device.widths(f->device.pdev, f, QAW_GETWIDTHS, &hg, &width, 1)) return nullptr;
    Font::Glyph& g = f->glyphs[hg];
    g.data = GLYPHDATA{};
    g.data.hg = hg;
    g.data.fxD = FIX(width);
    const double advance = width * 4.0;  // 26.6
    g.advanceX = LONG(std::lround(advance * std::cos(f->angle)));
    g.advanceY = LONG(std::lround(-advance * std::sin(f->angle)));
    return &g;
}

}  // namespace

Font::Glyph* realizeGlyph(Font* f, HGLYPH hg, ULONG mode) {
    // A device font's glyphs are the device's: the engine has neither bits nor outlines.
    if (f->device.glyphs || !f->face) return nullptr;
    auto found = f->glyphs.find(hg);
    if (found != f->glyphs.end() && (mode != FO_GLYPHBITS || !found->second.bits.empty()) &&
        (mode != FO_PATHOBJ || found->second.outline))
        return &found->second;
    FT_Face face = f->face;
    const FT_Int32 flags = mode == FO_PATHOBJ ? FT_LOAD_NO_BITMAP : FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(face, hg, flags)) return nullptr;
    Font::Glyph& g = f->glyphs[hg];
    FT_GlyphSlot slot = face->glyph;
    g.data = GLYPHDATA{};
    g.data.hg = hg;
    g.data.fxD = FIX(slot->advance.x / 4);
    g.data.fxA = FIX(slot->metrics.horiBearingX / 4);
    g.data.fxAB = FIX((slot->metrics.horiBearingX + slot->metrics.width) / 4);
    g.data.fxInkTop = FIX(slot->metrics.horiBearingY / 4);
    g.data.fxInkBottom = FIX((slot->metrics.horiBearingY - slot->metrics.height) / 4);
    g.advanceX = LONG(slot->advance.x);
    g.advanceY = LONG(-slot->advance.y);
    g.data.ptqD.x.QuadPart = LONGLONG(slot->advance.x) << 26;
    g.data.ptqD.y.QuadPart = -(LONGLONG(slot->advance.y) << 26);
    if (mode == FO_PATHOBJ) {
        g.outline = std::make_unique<Path>();
        PATHOBJ& po = *g.outline;
        po = PATHOBJ{};
        OutlineSink sink{g.outline.get(), {0, 0}};
        FT_Outline_Funcs funcs{&OutlineSink::moveTo, &OutlineSink::lineTo, &OutlineSink::conicTo,
                               &OutlineSink::cubicTo, 0, 0};
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Decompose(&slot->outline, &funcs, &sink);
        if (!g.outline->records.empty()) g.outline->closeFigure();
        g.outline->finish();
        g.data.gdf.ppo = g.outline.get();
        return &g;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO)) return nullptr;
    const FT_Bitmap& bm = slot->bitmap;
    // An empty glyph (a space) is one blank pixel, as drivers expect a bitmap for every glyph.
    const LONG w = bm.width ? LONG(bm.width) : 1, h = bm.rows ? LONG(bm.rows) : 1;
    const LONG rowBytes = (w + 7) / 8;
    g.bits.assign(offsetof(GLYPHBITS, aj) + size_t(rowBytes) * size_t(h) + 4, 0);
    auto* gb = reinterpret_cast<GLYPHBITS*>(g.bits.data());
    gb->ptlOrigin = POINTL{slot->bitmap_left, -slot->bitmap_top};
    gb->sizlBitmap = SIZEL{w, h};
    for (unsigned y = 0; y < bm.rows; ++y)
        std::memcpy(gb->aj + size_t(y) * rowBytes, bm.buffer + LONG_PTR(y) * bm.pitch, size_t(rowBytes));
    g.data.gdf.pgb = gb;
    g.bitsDef.pgb = gb;
    g.data.rclInk = RECTL{gb->ptlOrigin.x, gb->ptlOrigin.y, gb->ptlOrigin.x + w, gb->ptlOrigin.y + h};
    return &g;
}

void layoutString(Str& s, Font* f, LONG x, LONG y, const WCHAR* text, size_t n, const INT* dx) {
    STROBJ& so = s;
    so = STROBJ{};
    s.font = f;
    s.text.assign(text, text + n);
    s.text.push_back(0);
    s.positions.assign(n, GLYPHPOS{});
    // The reference point is the cell's top left: the baseline lies the ascent below it, turned
    // with the escapement.
    const double c = std::cos(f->angle), sn = std::sin(f->angle);
    double penX = x * 64.0 + f->ascentPixels * 64.0 * sn, penY = y * 64.0 + f->ascentPixels * 64.0 * c;
    const double startX = penX, startY = penY;
    LONG minX = x, minY = y, maxX = x, maxY = y;
    for (size_t i = 0; i < n; ++i) {
        GLYPHPOS& gp = s.positions[i];
        gp.hg = glyphOf(f, text[i]);
        gp.ptl = POINTL{LONG(std::lround(penX / 64)), LONG(std::lround(penY / 64))};
        Font::Glyph* g = f->device.glyphs ? deviceGlyph(f, gp.hg) : realizeGlyph(f, gp.hg, FO_GLYPHBITS);
        gp.pgdf = g && !f->device.glyphs ? &g->bitsDef : nullptr;
        if (dx) {
            penX += dx[i] * 64.0 * c;
            penY -= dx[i] * 64.0 * sn;
        } else if (g) {
            penX += g->advanceX;
            penY += g->advanceY;
        }
        minX = std::min(minX, gp.ptl.x), maxX = std::max(maxX, gp.ptl.x);
        minY = std::min(minY, gp.ptl.y), maxY = std::max(maxY, gp.ptl.y);
    }
    maxX = std::max(maxX, LONG(std::lround(penX / 64)));
    s.advance = std::hypot(penX - startX, penY - startY) / 64;
    so.cGlyphs = ULONG(n);
    so.flAccel = (f->angle == 0 ? SO_HORIZONTAL : 0) | (dx ? 0 : SO_FLAG_DEFAULT_PLACEMENT);
    so.rclBkGround = f->angle == 0 ? RECTL{x, y, maxX, y + f->ascentPixels + f->descentPixels}
                                   : RECTL{minX - f->emPixels, minY - f->emPixels, maxX + f->emPixels, maxY + f->emPixels};
    so.pgp = s.positions.data();
    so.pwszOrg = s.text.data();
}

}  // namespace eng

using namespace eng;

extern "C" {

WINBASEAPI VOID APIENTRY STROBJ_vEnumStart(STROBJ* pstro) {
    if (pstro) static_cast<Str*>(pstro)->enumerated = false;
}

WINBASEAPI BOOL APIENTRY STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
    if (!pstro || !pc || !ppgpos) return FALSE;
    auto* s = static_cast<Str*>(pstro);
    // Every glyph comes in one batch, which is the last.
    *pc = s->enumerated ? 0 : ULONG(s->positions.size());
    *ppgpos = s->enumerated ? nullptr : s->positions.data();
    s->enumerated = true;
    return FALSE;
}

WINBASEAPI IFIMETRICS* APIENTRY FONTOBJ_pifi(FONTOBJ* pfo) {
    return pfo ? reinterpret_cast<IFIMETRICS*>(static_cast<Font*>(pfo)->ifi.data()) : nullptr;
}

WINBASEAPI XFORMOBJ* APIENTRY FONTOBJ_pxoGetXform(FONTOBJ* pfo) { return pfo ? &static_cast<Font*>(pfo)->xform : nullptr; }

WINBASEAPI ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
    if (!pfo || !phg || !ppvGlyph || !cGlyph || (iMode != FO_GLYPHBITS && iMode != FO_PATHOBJ)) return 0;
    // One glyph a call, as the engine hands them out.
    Font::Glyph* g = realizeGlyph(static_cast<Font*>(pfo), phg[0], iMode);
    if (!g) return 0;
    if (iMode == FO_GLYPHBITS) g->data.gdf.pgb = reinterpret_cast<GLYPHBITS*>(g->bits.data());
    else g->data.gdf.ppo = g->outline.get();
    *ppvGlyph = &g->data;
    return 1;
}

WINBASEAPI PVOID APIENTRY FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) {
    if (!pfo || !(pfo->flFontType & FO_TYPE_TRUETYPE)) return nullptr;
    auto* f = static_cast<Font*>(pfo);
    if (!f->file || f->file->empty()) {
        if (pcjFile) *pcjFile = 0;
        return nullptr;
    }
    if (pcjFile) *pcjFile = ULONG(f->file->size());
    // As Windows' view of the file: read-only to the driver, which never writes it.
    return const_cast<BYTE*>(f->file->data());
}

WINBASEAPI FD_GLYPHSET* APIENTRY FONTOBJ_pfdg(FONTOBJ* pfo) {
    return pfo ? reinterpret_cast<FD_GLYPHSET*>(static_cast<Font*>(pfo)->glyphset.data()) : nullptr;
}

WINBASEAPI PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG) {
    void* p = (Flags & FL_ZERO_MEMORY) ? std::calloc(1, MemSize ? MemSize : 1) : std::malloc(MemSize ? MemSize : 1);
    return p;
}

WINBASEAPI VOID APIENTRY EngFreeMem(PVOID Mem) { std::free(Mem); }

WINBASEAPI FD_GLYPHSET* APIENTRY EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars) {
    if (cChars <= 0 || nFirstChar < 0 || nFirstChar + cChars > 256) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Each byte of the code page becomes its Unicode character; the glyph handle is the byte.
    std::vector<std::pair<WCHAR, HGLYPH>> map;
    for (INT i = 0; i < cChars; ++i) {
        const char byte = char(nFirstChar + i);
        WCHAR wc = 0;
        if (MultiByteToWideChar(UINT(nCodePage), 0, &byte, 1, &wc, 1) != 1) continue;
        map.push_back({wc, HGLYPH(BYTE(byte))});
    }
    std::sort(map.begin(), map.end());
    map.erase(std::unique(map.begin(), map.end(), [](auto& a, auto& b) { return a.first == b.first; }), map.end());
    std::vector<std::pair<size_t, size_t>> runs;  // first index, count
    for (size_t i = 0; i < map.size(); ++i)
        if (!runs.empty() && map[runs.back().first].first + runs.back().second == map[i].first)
            ++runs.back().second;
        else
            runs.push_back({i, 1});
    const size_t head = offsetof(FD_GLYPHSET, awcrun) + sizeof(WCRUN) * (runs.empty() ? 1 : runs.size());
    const size_t total = head + map.size() * sizeof(HGLYPH);
    auto* gs = static_cast<FD_GLYPHSET*>(EngAllocMem(FL_ZERO_MEMORY, ULONG(total), 0));
    if (!gs) return nullptr;
    gs->cjThis = ULONG(total);
    gs->flAccel = GS_8BIT_HANDLES;
    gs->cGlyphsSupported = ULONG(map.size());
    gs->cRuns = ULONG(runs.size());
    auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(gs) + head);
    for (size_t r = 0; r < runs.size(); ++r) {
        gs->awcrun[r].wcLow = map[runs[r].first].first;
        gs->awcrun[r].cGlyphs = USHORT(runs[r].second);
        gs->awcrun[r].phg = handles;
        for (size_t k = 0; k < runs[r].second; ++k) *handles++ = map[runs[r].first + k].second;
    }
    return gs;
}

}  // extern "C"
