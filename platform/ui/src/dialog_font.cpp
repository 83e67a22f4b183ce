// Dialog fonts: a template's face ("MS Shell Dlg", "MS Sans Serif", "MS UI Gothic" …) maps through
// one table of substitutes to an installed DejaVu or (for the Japanese faces) VL Gothic face, measured with FreeType as Windows measures a font for
// its dialog base units: the cell height (ascent plus descent from the OS/2 table at the
// font's pixel size) and the average width of the 52 letters, (extent / 26 + 1) / 2. The screen
// is 96 dpi, so a template's point size p asks for an em of MulDiv(p, 96, 72) pixels.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "plat_ui.h"
#include "ui_state.h"

namespace plat::ui {

namespace {

char16_t foldChar(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }

bool sameFace(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldChar(a[i]) != foldChar(b[i])) return false;
    return true;
}

struct Substitute {
    const char16_t* face;
    const char16_t* installed;
};

// The faces dialogs and programs name, and what stands in for each.
constexpr Substitute kSubstitutes[] = {
    {u"MS Shell Dlg", u"DejaVu Sans"},      {u"MS Shell Dlg 2", u"DejaVu Sans"},
    {u"MS Sans Serif", u"DejaVu Sans"},     {u"Microsoft Sans Serif", u"DejaVu Sans"},
    {u"Tahoma", u"DejaVu Sans"},            {u"Segoe UI", u"DejaVu Sans"},
    {u"Arial", u"DejaVu Sans"},             {u"System", u"DejaVu Sans"},
    // The Japanese faces, by their English and their own names, stand for VL Gothic (fixed
    // pitch) and VL PGothic (proportional): the machine's CJK font (fonts-vlgothic), which has no
    // Mincho, so the Mincho faces take the Gothic ones of their pitch.
    {u"MS UI Gothic", u"VL PGothic"},       {u"MS Gothic", u"VL Gothic"},
    {u"MS PGothic", u"VL PGothic"},         {u"MS Mincho", u"VL Gothic"},
    {u"MS PMincho", u"VL PGothic"},         {u"Meiryo", u"VL PGothic"},
    {u"Meiryo UI", u"VL PGothic"},          {u"Yu Gothic", u"VL PGothic"},
    {u"Yu Gothic UI", u"VL PGothic"},       {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", u"VL Gothic"},
    {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", u"VL PGothic"},
    {u"\uFF2D\uFF33 \u660E\u671D", u"VL Gothic"},
    {u"\uFF2D\uFF33 \uFF30\u660E\u671D", u"VL PGothic"},
    {u"\u30E1\u30A4\u30EA\u30AA", u"VL PGothic"},
    {u"VL Gothic", u"VL Gothic"},           {u"VL PGothic", u"VL PGothic"},
    {u"Courier New", u"DejaVu Sans Mono"},  {u"Courier", u"DejaVu Sans Mono"},
    {u"Fixedsys", u"DejaVu Sans Mono"},     {u"Times New Roman", u"DejaVu Serif"},
    {u"DejaVu Sans", u"DejaVu Sans"},       {u"DejaVu Sans Mono", u"DejaVu Sans Mono"},
    {u"DejaVu Serif", u"DejaVu Serif"},
};

// Where fonts-dejavu-core and fonts-vlgothic install their faces.
constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu";
constexpr const char* kVlGothicDir = "/usr/share/fonts/truetype/vlgothic";

struct FaceFiles {
    const char16_t* installed;
    const char* dir;
    const char* regular;
    const char* bold;
    const char* italic;
    const char* boldItalic;
};

constexpr FaceFiles kFiles[] = {
    {u"DejaVu Sans", kDejaVuDir, "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
     "DejaVuSans-BoldOblique.ttf"},
    {u"DejaVu Sans Mono", kDejaVuDir, "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
     "DejaVuSansMono-BoldOblique.ttf"},
    {u"DejaVu Serif", kDejaVuDir, "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf",
     "DejaVuSerif-BoldItalic.ttf"},
    // One weight and style: the engine draws the others from it.
    {u"VL Gothic", kVlGothicDir, "VL-Gothic-Regular.ttf", "VL-Gothic-Regular.ttf", "VL-Gothic-Regular.ttf",
     "VL-Gothic-Regular.ttf"},
    {u"VL PGothic", kVlGothicDir, "VL-PGothic-Regular.ttf", "VL-PGothic-Regular.ttf", "VL-PGothic-Regular.ttf",
     "VL-PGothic-Regular.ttf"},
};

}  // namespace

std::u16string substituteFontFace(std::u16string_view face) {
    for (const Substitute& s : kSubstitutes)
        if (sameFace(face, s.face)) return s.installed;
    return u"DejaVu Sans";
}

std::string installedFontFile(std::u16string_view face, int weight, bool italic) {
    const std::u16string installed = substituteFontFace(face);
    for (const FaceFiles& f : kFiles) {
        if (installed != f.installed) continue;
        const bool bold = weight >= 600;  // semibold and heavier take the bold face
        const char* name = bold ? (italic ? f.boldItalic : f.bold) : (italic ? f.italic : f.regular);
        const std::filesystem::path path = std::filesystem::path(f.dir) / name;
        std::error_code ec;
        return std::filesystem::exists(path, ec) ? path.string() : std::string();
    }
    return {};
}

FontMeasure measureFont(std::u16string_view face, int height, int weight, bool italic) {
    using Key = std::tuple<std::u16string, int, int, bool>;
    static std::mutex lock;
    static auto* cache = new std::map<Key, FontMeasure>;
    const Key key{substituteFontFace(face), height, weight, italic};
    std::lock_guard<std::mutex> hold(lock);
    if (auto it = cache->find(key); it != cache->end()) return it->second;

    FontMeasure m{};
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    const std::string file = installedFontFile(face, weight, italic);
    FT_Face ft = nullptr;
    if (library && !file.empty() && FT_New_Face(library, file.c_str(), 0, &ft) == 0) {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        const long upem = ft->units_per_EM ? ft->units_per_EM : 2048;
        const long winAscent = os2 ? os2->usWinAscent : ft->ascender;
        const long winDescent = os2 ? os2->usWinDescent : -ft->descender;
        // A negative height is the em, a positive one the cell, as in a LOGFONTW.
        long ppem = height < 0 ? -height : (height * upem + (winAscent + winDescent) / 2) / (winAscent + winDescent);
        if (ppem <= 0) ppem = 1;
        m.ascent = int((winAscent * ppem + upem / 2) / upem);
        m.descent = int((winDescent * ppem + upem / 2) / upem);
        m.height = m.ascent + m.descent;
        if (FT_Set_Pixel_Sizes(ft, 0, FT_UInt(ppem)) == 0) {
            long extent = 0;
            for (char16_t c : std::u16string_view(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
                if (FT_Load_Char(ft, c, FT_LOAD_DEFAULT) == 0) extent += (ft->glyph->advance.x + 32) >> 6;
            m.averageWidth = int((extent / 26 + 1) / 2);
        }
        FT_Done_Face(ft);
    }
    if (m.height <= 0 || m.averageWidth <= 0) {
        // Without the face, the units Windows gives its 8-point dialog font at 96 dpi.
        m = FontMeasure{13, 11, 2, 6};
    }
    cache->emplace(key, m);
    return m;
}

}  // namespace plat::ui

namespace plat::ui::detail {

namespace {

struct FontRecord {
    std::u16string face;
    int height;
    int weight;
    bool italic;
};

std::mutex& fontsLock() {
    static std::mutex l;
    return l;
}
std::map<HFONT, FontRecord>& fonts() {
    static auto* f = new std::map<HFONT, FontRecord>;
    return *f;
}

FontMeasure measureOf(HFONT font) {
    FontRecord r{u"System", 16, FW_NORMAL, false};
    {
        std::lock_guard<std::mutex> hold(fontsLock());
        if (auto it = fonts().find(font); font && it != fonts().end()) r = it->second;
    }
    return measureFont(r.face, r.height, r.weight, r.italic);
}

// What the screen reports (96), asked once.
int screenDpi() {
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int d = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
        if (screen) (void)ReleaseDC(nullptr, screen);  // ours to give back; nothing to learn
        return d > 0 ? d : 96;
    }();
    return dpi;
}

}  // namespace

HFONT createDialogFont(std::u16string_view face, int points, int weight, bool italic, BYTE charset) {
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(points, screenDpi(), 72);
    lf.lfWeight = weight ? weight : FW_NORMAL;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = charset;
    // The engine gets the face that stands in, so what it draws is what was measured.
    const std::u16string installed = substituteFontFace(face);
    const size_t n = std::min(installed.size(), size_t(LF_FACESIZE - 1));
    installed.copy(lf.lfFaceName, n);
    lf.lfFaceName[n] = 0;
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return nullptr;
    std::lock_guard<std::mutex> hold(fontsLock());
    fonts()[font] = FontRecord{std::u16string(face), lf.lfHeight, int(lf.lfWeight), italic};
    return font;
}

void deleteDialogFont(HFONT font) {
    if (!font) return;
    {
        std::lock_guard<std::mutex> hold(fontsLock());
        fonts().erase(font);
    }
    (void)DeleteObject(font);  // a font no DC holds any more: nothing to report
}

BaseUnits baseUnitsOfFont(HFONT font) {
    const FontMeasure m = measureOf(font);
    return BaseUnits{m.averageWidth, m.height};
}

int lineHeightOfFont(HFONT font) { return measureOf(font).height; }

}  // namespace plat::ui::detail

extern "C" LONG WINAPI GetDialogBaseUnits() {
    const plat::ui::detail::BaseUnits u = plat::ui::detail::baseUnitsOfFont(nullptr);
    return LONG(MAKELONG(u.cx, u.cy));
}

namespace plat::ui::detail {

// The advances come from the face the font stands for at the font's em, as a list view or header
// needs them to fit a column to its texts; the faces stay open, one per font size.
int textWidthOfFont(HFONT font, std::u16string_view text) {
    FontRecord r{u"System", 16, FW_NORMAL, false};
    {
        std::lock_guard<std::mutex> hold(fontsLock());
        if (auto it = fonts().find(font); font && it != fonts().end()) r = it->second;
    }
    using Key = std::tuple<std::u16string, int, int, bool>;
    struct Sized {
        FT_Face face = nullptr;
        std::map<char16_t, int> advances;
    };
    static std::mutex lock;
    static auto* faces = new std::map<Key, Sized>;
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    std::lock_guard<std::mutex> hold(lock);
    const Key key{substituteFontFace(r.face), r.height, r.weight, r.italic};
    auto found = faces->find(key);
    if (found == faces->end()) {
        Sized s;
        const std::string file = installedFontFile(r.face, r.weight, r.italic);
        if (library && !file.empty() && FT_New_Face(library, file.c_str(), 0, &s.face) == 0) {
            const FontMeasure m = measureFont(r.face, r.height, r.weight, r.italic);
            // The em that gives the font's cell, as measureFont found it.
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(s.face, FT_SFNT_OS2));
            const long upem = s.face->units_per_EM ? s.face->units_per_EM : 2048;
            const long cell = os2 ? long(os2->usWinAscent) + long(os2->usWinDescent) : upem;
            long ppem = r.height < 0 ? -r.height : (long(m.height) * upem + cell / 2) / cell;
            if (ppem <= 0 || FT_Set_Pixel_Sizes(s.face, 0, FT_UInt(ppem)) != 0) {
                FT_Done_Face(s.face);
                s.face = nullptr;
            }
        }
        found = faces->emplace(key, std::move(s)).first;
    }
    Sized& s = found->second;
    const int fallback = measureFont(r.face, r.height, r.weight, r.italic).averageWidth;
    int width = 0;
    for (char16_t c : text) {
        auto known = s.advances.find(c);
        if (known == s.advances.end()) {
            int advance = fallback;
            if (s.face && FT_Load_Char(s.face, c, FT_LOAD_DEFAULT) == 0) advance = int((s.face->glyph->advance.x + 32) >> 6);
            known = s.advances.emplace(c, advance).first;
        }
        width += known->second;
    }
    return width;
}

// One memory DC serves every measurement: it keeps the fonts it realised, so measuring the same
// font again does not read the font file again.
SIZE textExtentOfFont(HFONT font, std::u16string_view text) {
    static std::mutex lock;
    static HDC dc = CreateCompatibleDC(nullptr);
    SIZE size{0, 0};
    bool measured = false;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (dc) {
            HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
            measured = (!font || old) && GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size);
            if (old) (void)SelectObject(dc, old);  // putting back the default font
        }
    }
    // A font the engine cannot realise measures by the layer's own advances.
    if (!measured) size = SIZE{textWidthOfFont(font, text), lineHeightOfFont(font)};
    return size;
}

}  // namespace plat::ui::detail
