// Memory device contexts and font enumeration over fontconfig. Each enumeration reads the
// machine's font folder itself, so no font of the host shows.
#include <fontconfig/fontconfig.h>
#include <windows.h>
#include <wingdi.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gdi_dc.h"
#include "win/plat.h"

namespace {

struct Face {
    std::u16string family, style, fullName;
    std::string file;
    bool trueType;
    int weight;
    bool italic;
};

std::u16string text(FcPattern* p, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, 0, &value) != FcResultMatch || !value) return {};
    return plat::fromUtf8(reinterpret_cast<const char*>(value));
}

// The fonts of C:\Windows\Fonts, files in name order. Each file is read as it is, without a
// configuration: one would scan the folder into a cache of fontconfig's, and with no cache folder
// that is written nowhere but a warning on standard error for every enumeration.
std::vector<Face> machineFonts() {
    std::vector<Face> faces;
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(plat::hostPath(u"C:\\Windows\\Fonts"), ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        int count = 1;
        for (int id = 0; id < count; ++id) {
            FcPattern* p = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), unsigned(id), nullptr, &count);
            if (!p) break;
            Face f;
            f.family = text(p, FC_FAMILY);
            f.style = text(p, FC_STYLE);
            f.fullName = text(p, FC_FULLNAME);
            f.file = file;
            if (f.fullName.empty()) f.fullName = f.style.empty() ? f.family : f.family + u" " + f.style;
            const std::u16string format = text(p, FC_FONTFORMAT);
            f.trueType = format == u"TrueType" || format == u"CFF";
            int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(p, FC_SLANT, 0, &slant);
            f.weight = FcWeightToOpenType(weight);
            f.italic = slant != FC_SLANT_ROMAN;
            FcPatternDestroy(p);
            if (!f.family.empty()) faces.push_back(std::move(f));
        }
    }
    return faces;
}

void copyText(WCHAR* out, size_t units, const std::u16string& s) {
    size_t n = s.size() < units - 1 ? s.size() : units - 1;
    std::memcpy(out, s.data(), n * sizeof(WCHAR));
    out[n] = 0;
}


// The machine's fonts as the last listing found them while the folder is unchanged: a text
// call realises its font often (each control selects its own, a printed page each of its
// lines), and a listing reads every file. Shared, not copied: a lookup only reads it.
std::shared_ptr<const std::vector<Face>> machineFontsCached() {
    static std::mutex lock;
    static std::string listedDir;
    static std::filesystem::file_time_type listedTime;
    static std::shared_ptr<const std::vector<Face>> listed;
    const std::filesystem::path dir = plat::hostPath(u"C:\\Windows\\Fonts");
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(dir, ec);
    std::lock_guard<std::mutex> hold(lock);
    if (!listed || ec || dir.string() != listedDir || time != listedTime) {
        listed = std::make_shared<const std::vector<Face>>(machineFonts());
        listedDir = ec ? std::string() : dir.string();
        listedTime = time;
    }
    return listed;
}

}  // namespace

std::string eng::fontFileFor(const std::u16string& family, int weight, bool italic) {
    std::string best;
    int bestScore = 0;
    const auto faces = machineFontsCached();
    for (const Face& f : *faces) {
        if (f.file.empty() || lstrcmpiW(f.family.c_str(), family.c_str()) != 0) continue;
        const int score = 1 + (f.italic == italic ? 0 : 1000) + (f.weight > weight ? f.weight - weight : weight - f.weight);
        if (best.empty() || score < bestScore) best = f.file, bestScore = score;
    }
    return best;
}

extern "C" {

WINBASEAPI int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam,
                                          DWORD) {
    if (!eng::dcOf(hdc) || !lpLogfont || !lpProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string wanted(lpLogfont->lfFaceName, plat::wlen(lpLogfont->lfFaceName));
    std::vector<std::u16string> seen;
    int last = 1;
    for (const Face& f : machineFonts()) {
        if (wanted.empty()) {
            bool again = false;
            for (const std::u16string& s : seen) again = again || lstrcmpiW(s.c_str(), f.family.c_str()) == 0;
            if (again) continue;
            seen.push_back(f.family);
        } else if (lstrcmpiW(wanted.c_str(), f.family.c_str()) != 0) {
            continue;
        }
        ENUMLOGFONTEXW font{};
        font.elfLogFont.lfWeight = f.weight;
        font.elfLogFont.lfItalic = f.italic ? 1 : 0;
        font.elfLogFont.lfCharSet = ANSI_CHARSET;
        font.elfLogFont.lfOutPrecision = f.trueType ? 7 /* OUT_TT_ONLY */ : 0;
        copyText(font.elfLogFont.lfFaceName, LF_FACESIZE, f.family);
        copyText(font.elfFullName, LF_FULLFACESIZE, wanted.empty() ? f.family : f.fullName);
        copyText(font.elfStyle, LF_FACESIZE, f.style);
        copyText(font.elfScript, LF_FACESIZE, u"Western");
        TEXTMETRICW metrics{};
        metrics.tmWeight = f.weight;
        metrics.tmItalic = f.italic ? 1 : 0;
        metrics.tmCharSet = ANSI_CHARSET;
        last = lpProc(&font.elfLogFont, &metrics, f.trueType ? TRUETYPE_FONTTYPE : 0, lParam);
        if (!last) break;
    }
    return last;
}

namespace {

struct CharsetRow {
    UINT charset, codePage;
    int bit;  // of the font signature's code-page field
};
// Windows' own table, in its order.
constexpr CharsetRow kCharsets[] = {
    {ANSI_CHARSET, 1252, 0},      {EASTEUROPE_CHARSET, 1250, 1},   {RUSSIAN_CHARSET, 1251, 2},
    {GREEK_CHARSET, 1253, 3},     {TURKISH_CHARSET, 1254, 4},      {HEBREW_CHARSET, 1255, 5},
    {ARABIC_CHARSET, 1256, 6},    {BALTIC_CHARSET, 1257, 7},       {VIETNAMESE_CHARSET, 1258, 8},
    {THAI_CHARSET, 874, 16},      {SHIFTJIS_CHARSET, 932, 17},     {GB2312_CHARSET, 936, 18},
    {HANGUL_CHARSET, 949, 19},    {CHINESEBIG5_CHARSET, 950, 20},  {JOHAB_CHARSET, 1361, 21},
    {SYMBOL_CHARSET, 42, 31},
};

}  // namespace

WINBASEAPI BOOL WINAPI TranslateCharsetInfo(DWORD* lpSrc, LPCHARSETINFO lpCs, DWORD dwFlags) {
    if (!lpCs) return FALSE;
    const auto value = UINT(reinterpret_cast<UINT_PTR>(lpSrc));
    for (const CharsetRow& r : kCharsets) {
        bool found = false;
        switch (dwFlags) {
        case TCI_SRCCHARSET: found = r.charset == value; break;
        case TCI_SRCCODEPAGE: found = r.codePage == value; break;
        case TCI_SRCFONTSIG:
            // The lowest code-page bit set decides.
            if (!lpSrc || !lpSrc[0]) return FALSE;
            found = (lpSrc[0] & (0u - lpSrc[0])) == 1u << r.bit;
            break;
        default: return FALSE;
        }
        if (!found) continue;
        *lpCs = CHARSETINFO{r.charset, r.codePage, FONTSIGNATURE{}};
        lpCs->fs.fsCsb[0] = 1u << r.bit;
        return TRUE;
    }
    return FALSE;
}

}  // extern "C"

WINBASEAPI int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam) {
    LOGFONTW wanted{};
    if (lpLogfont) copyText(wanted.lfFaceName, LF_FACESIZE, std::u16string(lpLogfont, plat::wlen(lpLogfont)));
    return EnumFontFamiliesExW(hdc, &wanted, lpProc, lParam, 0);
}
