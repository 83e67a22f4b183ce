// The TIFF reader against files outside tools write: python3-pil makes the source images (and
// CCITT pages of its own), ImageMagick the 4-bit and min-is-white ones, libtiff's tiffcp recodes
// them (every strip coding, fill order, byte order, rows per strip, tiles, separate planes), and
// libtiff's own scanlines with the page's photometric interpretation applied are the reference:
// exact for lossless codings; JPEG pages must equal djpeg's decode of their strips and stay
// within libjpeg's other rounding of libtiff's; for bilevel and planar pages python3-pil's
// decode must agree too. Fields of a type their tags do not take, where the decoding does not
// need them, are left aside with a warning that names them. A page the reader does not read is
// refused with a status and a text that name what it refuses. Files the TIFF writer makes read
// back to what was written.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "ByteArrayInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstContext.h"
#include "RstImageInfo.h"
#include "RstOwnerPtr.h"
#include "RstReadJBIG.h"
#include "RstReadRaw.h"
#include "RstReadTIFF.h"
#include "RstWriteTIFF.h"
#include "RstWriteTIFFMultiPageManager.h"
#include "jpeg_fixtures.h"
#include "line_sources.h"
#include "message_capture.h"
#include "tiff_page_fixture.h"
#include "tool_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The python3-pil program behind a 67 × 45 source in a PIL mode, uncompressed, written to path.
std::string pil_image(const std::string& mode, const std::string& path) {
    return "w,h=67,45\nm='" + mode +
           "'\nif m=='1':\n im=Image.new('1',(w,h)); im.putdata([((x//3+y//2)%3==0)*255 for y in range(h) for x in range(w)])\n"
           "elif m=='P':\n im=Image.new('P',(w,h)); im.putpalette([(i*37)%256 for i in range(768)]); im.putdata([(x*y+x)%256 for y in range(h) for x in range(w)])\n"
           "else:\n bands=len(Image.new(m,(1,1)).getbands()); im=Image.frombytes(m,(w,h),bytes(((x*5+y*3+b*70)^(y*x//7))%256 for y in range(h) for x in range(w) for b in range(bands)))\n"
           "im.save('" + path + "', compression='raw')\n";
}

// A 67 × 45 source in a PIL mode, uncompressed, written to $OUT.src.tif.
std::string pil_source(const std::string& mode) {
    return "/usr/bin/python3 -c \"\nfrom PIL import Image\n" + pil_image(mode, "$OUT.src.tif") + "\"";
}

struct Fixture {
    const char* name;
    std::string make;  // shell command leaving the file at $OUT, from the sources in $S
    int tolerance;     // largest sample difference allowed (JPEG loss), 0 for exact
    // The page is YCbCr: our lines are turned into RGB to compare with libtiff's.
    bool ycbcr = false;
    // The source in $S whose libtiff lines the page holds (a recoding of it that libtiff's
    // scanlines cannot give); none: the fixture's own.
    const char* reference = nullptr;
    bool pil = false;   // python3-pil's decode must give the same pixels
    int refused = 1;    // the status the reader refuses the page with; 1: it reads the page
    const char* why = nullptr;  // what the refusal's text names
    // A JPEG-coded page: djpeg -dct fast -nosmooth over each strip's stream (with the page's
    // JPEGTables; libjpeg's decode so set for CMYK) must give our pixels exactly.
    bool djpeg = false;
    const char* warned = nullptr;  // what a warning of the reading names
};

// python3-pil's copy of a source in $S with one field more, of the given tag, type and value
// (python3-pil writes the type it is told).
std::string pil_field(const std::string& source, int tag, int type, const std::string& value) {
    const std::string t = std::to_string(tag);
    return "/usr/bin/python3 -c \"\nfrom PIL import Image, TiffImagePlugin\ni=TiffImagePlugin.ImageFileDirectory_v2()\n"
           "i[" + t + "]=" + value + "\ni.tagtype[" + t + "]=" + std::to_string(type) + "\nImage.open('$S/" + source +
           "').save('$OUT', compression='raw', tiffinfo=i)\"";
}

std::string cp(const std::string& source, const std::string& options) {
    return "tiffcp " + options + " \"$S/" + source + "\" \"$OUT\"";
}

// ImageMagick's own photometric choice for a gray of these bits, min-is-white, recoded by tiffcp.
std::string min_is_white(const std::string& source, int bits, const std::string& coding) {
    return "convert \"$S/" + source + "\" -depth " + std::to_string(bits) +
           " -define quantum:polarity=min-is-white -compress none \"$OUT.w.tif\""
           " && tiffinfo \"$OUT.w.tif\" | grep -q 'min-is-white' && tiffcp -c " +
           coding + " \"$OUT.w.tif\" \"$OUT\"";
}

std::vector<Fixture> fixtures() {
    const char* gray = "L.tif";
    const char* bilevel = "1.tif";
    const char* rgb = "RGB.tif";
    return {
        {"gray_none", cp(gray, "-c none -r 16"), 0},
        {"gray_packbits", cp(gray, "-c packbits -r 16"), 0},
        {"gray_lzw", cp(gray, "-c lzw -r 16"), 0},
        {"gray_lzw_predictor", cp(gray, "-c lzw:2 -r 16"), 0},
        {"gray_big_endian", cp(gray, "-c lzw -B"), 0},
        // JPEG pages: libjpeg's default transform is its accurate integer one, where ours is
        // exact to its fast one (djpeg -dct fast): the two differ by a rounding or two.
        {"gray_jpeg", cp(gray, "-c jpeg -r 16"), 2, false, nullptr, false, 1, nullptr, true},
        // python3-pil marks bilevel pages black-is-zero, and tiffcp keeps the marking.
        {"bilevel_g3", cp(bilevel, "-c g3 -r 16"), 0, false, nullptr, true},
        {"bilevel_g3_2d", cp(bilevel, "-c g3:2d"), 0, false, nullptr, true},
        {"bilevel_g3_fill", cp(bilevel, "-c g3:fill -r 8"), 0, false, nullptr, true},
        {"bilevel_g4", cp(bilevel, "-c g4"), 0, false, nullptr, true},
        {"bilevel_g4_lsb2msb", cp(bilevel, "-c g4 -f lsb2msb"), 0, false, nullptr, true},
        {"bilevel_none_lsb2msb", cp(bilevel, "-c none -f lsb2msb"), 0, false, nullptr, true},
        {"pil_g4", "cp \"$S/pil_group4.tif\" \"$OUT\"", 0, false, nullptr, true},
        {"pil_g3", "cp \"$S/pil_group3.tif\" \"$OUT\"", 0, false, nullptr, true},
        {"bilevel_g4_min_is_white", min_is_white(bilevel, 1, "g4"), 0, false, nullptr, true},
        {"gray4_min_is_white", min_is_white(gray, 4, "packbits"), 0},
        {"bilevel_min_is_white", min_is_white(bilevel, 1, "none"), 0, false, nullptr, true},
        {"gray8_min_is_white", min_is_white(gray, 8, "lzw"), 0},
        {"gray16_min_is_white", min_is_white(gray, 16, "none -L"), 0},
        {"gray16", "convert \"$S/L.tif\" -depth 16 -compress none \"$OUT.16.tif\" && tiffcp -c lzw -L \"$OUT.16.tif\" \"$OUT\"",
         0},
        // 16-bit pages in either byte order, from the sources the test writes with libtiff:
        // delivered in this host's order, as libtiff gives them.
        {"gray16_mm_none", cp("G16.tif", "-B -c none -r 16"), 0},
        {"gray16_ii_none", cp("G16.tif", "-L -c none -r 16"), 0},
        {"gray16_mm_packbits", cp("G16.tif", "-B -c packbits -r 16"), 0},
        {"gray16_mm_lzw", cp("G16.tif", "-B -c lzw -r 16"), 0},
        {"gray16_mm_lzw_predictor", cp("G16.tif", "-B -c lzw:2 -r 16"), 0},
        {"gray16_ii_lzw_predictor", cp("G16.tif", "-L -c lzw:2 -r 16"), 0},
        {"rgb16_mm_none", cp("RGB16.tif", "-B -c none -r 16"), 0},
        {"rgb16_ii_packbits", cp("RGB16.tif", "-L -c packbits -r 16"), 0},
        {"rgb16_mm_packbits", cp("RGB16.tif", "-B -c packbits -r 16"), 0},
        {"rgb16_mm_lzw", cp("RGB16.tif", "-B -c lzw -r 16"), 0},
        {"rgb16_mm_lzw_predictor", cp("RGB16.tif", "-B -c lzw:2 -r 16"), 0},
        {"rgb16_ii_lzw_predictor", cp("RGB16.tif", "-L -c lzw:2 -r 16"), 0},
        {"palette", cp("P.tif", "-c lzw"), 0},
        {"rgb_lzw_predictor", cp(rgb, "-c lzw:2 -r 8"), 0},
        {"rgb_jpeg", cp(rgb, "-c jpeg:r -r 16"), 2, false, nullptr, false, 1, nullptr, true},
        // On top of the transform, libtiff's decoder interpolates the chroma it upsamples where
        // ours (and djpeg -nosmooth) repeats it, and converts to RGB in its fixed point.
        {"rgb_jpeg_ycbcr", cp("smooth_chroma.tif", "-c jpeg -r 16"), 5, true, nullptr, false, 1, nullptr, true},
        {"cmyk", cp("CMYK.tif", "-c packbits"), 0},
        // Samples past the colour's, alpha named by ExtraSamples (python3-pil's) or without it
        // (libtiff's): read with the colour, as libtiff and python3-pil read them.
        {"rgba_lzw", cp("RGBA.tif", "-c lzw -r 16"), 0, false, nullptr, true},
        {"rgba_lzw_predictor", cp("RGBA.tif", "-c lzw:2 -r 16"), 0, false, nullptr, true},
        {"rgba_packbits", cp("RGBA.tif", "-c packbits"), 0, false, nullptr, true},
        {"rgb_four_samples_lzw", "cp \"$S/RGB4.tif\" \"$OUT\"", 0, false, nullptr, true},
        {"rgb_four_samples_one_bits_value_lzw", "cp \"$S/RGB4one.tif\" \"$OUT\"", 0, false, nullptr, true},
        // CMYK JPEG strips: the samples as they stand (libjpeg's Adobe transform 0).
        // libjpeg's accurate transform (libtiff's) and ours differ by a rounding or three on this
        // busy source.
        {"cmyk_jpeg", cp("CMYK.tif", "-c jpeg -r 16"), 3, false, nullptr, false, 1, nullptr, true},
        {"cielab", cp("LAB.tif", "-c none"), 0},
        // Separate planes: the contiguous source is the reference.
        {"planar_rgb_none", cp(rgb, "-p separate -c none -r 8"), 0, false, rgb, true},
        {"planar_rgb_lzw", cp(rgb, "-p separate -c lzw -r 16"), 0, false, rgb, true},
        {"planar_rgb_lzw_predictor", cp(rgb, "-p separate -c lzw:2"), 0, false, rgb, true},
        {"planar_rgb_packbits_big_endian", cp(rgb, "-p separate -c packbits -B -r 7"), 0, false, rgb, true},
        {"planar_cmyk_lzw", cp("CMYK.tif", "-p separate -c lzw -r 16"), 0, false, "CMYK.tif"},
        // 16-bit planes (tiffcp separates 8-bit ones only): libtiff's, RGB and RGB with alpha, in
        // this host's order and big-endian; ImageMagick's, beside its contiguous file of the same
        // samples.
        {"planar_rgb16", "cp \"$S/RGB16P.tif\" \"$OUT\"", 0, false, "RGB16.tif"},
        {"planar_rgba16", "cp \"$S/RGBA16P.tif\" \"$OUT\"", 0, false, "RGBA16.tif"},
        {"planar_rgba16_mm_none", "cp \"$S/RGBA16PB.tif\" \"$OUT\"", 0, false, "RGBA16.tif"},
        {"planar_rgb16_magick",
         "convert \"$S/RGB.tif\" -depth 16 -compress none \"$S/RGB16M.tif\" && "
         "convert \"$S/RGB.tif\" -depth 16 -interlace plane -compress none \"$OUT\"",
         0, false, "RGB16M.tif"},
        {"planar_rgb4", "convert \"$S/RGB.tif\" -depth 4 -interlace plane -compress none \"$OUT\"", 0, false, nullptr,
         false, -50, "with bits_per_sample 4, 4, 4 is not supported"},
        {"planar_rgb_jpeg", cp(rgb, "-p separate -c jpeg:r -r 16"), 0, false, nullptr, false, -50, "planar_configuration 2"},
        // Fields of a type their tags do not take, on tags the decoding does not need: left
        // aside with a warning, as libtiff leaves them.
        {"software_as_short", pil_field(rgb, 305, 3, "7"), 0, false, nullptr, true, 1, nullptr, false,
         "tag 305 (Software) of field type 3 (SHORT) is left aside"},
        {"smin_sample_value_as_float", pil_field(gray, 340, 11, "0.5"), 0, false, nullptr, true, 1, nullptr, false,
         "tag 340 (SMinSampleValue) of field type 11 (FLOAT) is left aside"},
        {"tiled_gray_lzw", cp(gray, "-t -c lzw"), 0, false, nullptr, false, -50, "tiled"},
        {"tiled_bilevel_g4", cp(bilevel, "-t -c g4"), 0, false, nullptr, false, -50, "tiled"},
    };
}

// A reading of a page: its lines back to back, and what a line holds.
struct Lines {
    Bytes px;
    size_t line_size = 0;
    uint64_t line_bits = 0;       // bits of the pixels of one line
    bool white_is_zero = false;   // a gray page whose 0 is white
    uint32_t width = 0;
    bool one_bit = false;         // one 1-bit sample a pixel
};

// libtiff's scanlines of the first page, back to back, with the page's photometric; a YCbCr
// JPEG page libtiff decodes to RGB, and our YCbCr lines are turned into RGB to compare.
Lines libtiff_lines(const std::string& path) {
    Lines out;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t) return out;
    uint32_t w = 0, h = 0;
    uint16_t compression = 1, photometric = 1, bits = 1, samples = 1;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    out.line_size = static_cast<size_t>(TIFFScanlineSize(t));
    out.line_bits = uint64_t{w} * bits * samples;
    out.white_is_zero = photometric == PHOTOMETRIC_MINISWHITE;
    Bytes line(out.line_size);
    for (uint32_t y = 0; y < h && TIFFReadScanline(t, line.data(), y, 0) == 1; ++y)
        out.px.insert(out.px.end(), line.begin(), line.end());
    TIFFClose(t);
    return out;
}

// The lines as black-is-zero: a white-is-zero page's samples inverted and the bits after each
// line's last pixel cleared, so that two readers that mark the same pixels differently (or pad
// differently) compare equal.
Bytes black_is_zero(const Lines& l) {
    Bytes px = l.px;
    if (l.line_size == 0) return px;
    const size_t whole = static_cast<size_t>(l.line_bits / 8);
    const unsigned used = static_cast<unsigned>(l.line_bits % 8);
    for (size_t at = 0; at + l.line_size <= px.size(); at += l.line_size) {
        if (l.white_is_zero)
            for (size_t i = 0; i < l.line_size; ++i) px[at + i] = static_cast<unsigned char>(~px[at + i]);
        for (size_t i = whole; i < l.line_size; ++i)
            px[at + i] = i == whole && used ? static_cast<unsigned char>(px[at + i] & (0xFF << (8 - used))) : 0;
    }
    return px;
}

// The full-range YCbCr of JPEG and of TIFF's default ReferenceBlackWhite as RGB, in place.
void ycbcr_to_rgb(Bytes& px) {
    const auto clamp = [](double v) { return static_cast<unsigned char>(std::min(255.0, std::max(0.0, v + 0.5))); };
    for (size_t i = 0; i + 2 < px.size(); i += 3) {
        const double y = px[i], cb = px[i + 1] - 128.0, cr = px[i + 2] - 128.0;
        px[i] = clamp(y + 1.402 * cr);
        px[i + 1] = clamp(y - 0.344136 * cb - 0.714136 * cr);
        px[i + 2] = clamp(y + 1.772 * cb);
    }
}

// YCbCr as RGB the way libjpeg's decoder converts it, in 16-bit fixed point with its rounding,
// in place: what djpeg gives for the samples it upsampled.
void ycbcr_to_rgb_as_libjpeg(Bytes& px) {
    const auto fix = [](double v) { return static_cast<int32_t>(v * 65536.0 + 0.5); };
    const auto limit = [](int32_t v) { return static_cast<unsigned char>(std::min(255, std::max(0, v))); };
    constexpr int32_t kHalf = 1 << 15;
    for (size_t i = 0; i + 2 < px.size(); i += 3) {
        const int32_t y = px[i], cb = px[i + 1] - 128, cr = px[i + 2] - 128;
        px[i] = limit(y + ((fix(1.40200) * cr + kHalf) >> 16));
        px[i + 1] = limit(y + ((-fix(0.34414) * cb + kHalf - fix(0.71414) * cr) >> 16));
        px[i + 2] = limit(y + ((fix(1.77200) * cb + kHalf) >> 16));
    }
}

// djpeg -dct fast -nosmooth over every strip of each file's first page, in one python3 run:
// each strip's stream is completed with the page's JPEGTables when it has them, and the
// strips' rows follow one another. A file djpeg does not decode gives nothing.
std::map<std::string, Bytes> djpeg_decodes(const std::vector<std::string>& paths) {
    std::map<std::string, Bytes> out;
    if (paths.empty()) return out;
    const std::string list = fixture_path("djpeg_decodes.txt");
    {
        std::ofstream f(list);
        for (const std::string& p : paths) f << p << "\n";
    }
    const std::string text = run_python(
        "import sys, subprocess\nfrom PIL import Image\n"
        "def pnm_pixels(b):\n"
        " fields, at = [], 0\n"
        " while len(fields) < 4:\n"
        "  while b[at:at + 1].isspace(): at += 1\n"
        "  end = at\n"
        "  while not b[end:end + 1].isspace(): end += 1\n"
        "  fields.append(b[at:end]); at = end\n"
        " return b[at + 1:]\n"
        "for p in open(sys.argv[1]).read().split():\n"
        " try:\n"
        "  t = Image.open(p).tag_v2; data = open(p, 'rb').read(); tables = bytes(t.get(347, b'')); px = b''\n"
        "  for at, n in zip(t[273], t[279]):\n"
        "   strip = data[at:at + n]\n"
        "   if tables: strip = tables[:-2] + strip[2:]\n"
        "   r = subprocess.run(['djpeg', '-dct', 'fast', '-nosmooth'], input=strip, capture_output=True)\n"
        "   if r.returncode not in (0, 2): raise RuntimeError(p)  # 2: djpeg warned of damage\n"
        "   px += pnm_pixels(r.stdout)\n"
        "  print(p, px.hex() or '-')\n"
        " except Exception:\n"
        "  print(p, '-')\n",
        list);
    std::istringstream lines(text);
    std::string path, hex;
    while (lines >> path >> hex) {
        Bytes px;
        for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
            px.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        out[path] = px;
    }
    return out;
}

// libjpeg's decode with its fast transform and without smoothing (djpeg's) of each strip of a
// four-sample JPEG page, completed with the page's JPEGTables, the strips' rows one after another:
// djpeg writes no CMYK file. Empty when the page is none or a strip does not decode.
Bytes libjpeg_cmyk_strips(const std::string& path) {
    Bytes px;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t) return px;
    uint16_t samples = 1;
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    uint32_t tables_size = 0;
    void* tables = nullptr;
    const bool has_tables = samples == 4 && TIFFGetField(t, TIFFTAG_JPEGTABLES, &tables_size, &tables) == 1;
    for (tstrip_t s = 0; has_tables && s < TIFFNumberOfStrips(t); ++s) {
        Bytes strip(static_cast<size_t>(TIFFRawStripSize(t, s)));
        if (strip.size() < 2 || TIFFReadRawStrip(t, s, strip.data(), static_cast<tmsize_t>(strip.size())) < 2) {
            px.clear();
            break;
        }
        const auto* b = static_cast<const unsigned char*>(tables);
        Bytes stream(b, b + tables_size - 2);
        stream.insert(stream.end(), strip.begin() + 2, strip.end());
        const Decoded d = libjpeg_decode(stream, false, true);
        if (!d.ok) {
            px.clear();
            break;
        }
        px.insert(px.end(), d.pixels.begin(), d.pixels.end());
    }
    TIFFClose(t);
    return px;
}

// Our lines of a page, and in *got what they hold; error is the status thrown, 1 when none.
Bytes our_lines(const Bytes& file, int& error, uint32_t page = 1, Lines* got = nullptr) {
    Bytes out;
    error = 1;
    try {
        ByteArrayInputStorage s(file.data(), static_cast<int>(file.size()));
        std::unique_ptr<RstReadTIFFHeader> h(RstReadTIFF::private_header(&s, page, kTIFFValidateTolerant));
        if (!h) return out;
        RstOwnerPtr<RstRead> stage(RstReadTIFF::create(&s, h.get()));
        if (!stage) return out;
        Bytes line(static_cast<size_t>(stage->read_size()));
        int n;
        while ((n = stage->read(line.data())) > 0) out.insert(out.end(), line.begin(), line.begin() + n);
        if (got) {
            const RstHeader r(stage.get());
            got->line_size = static_cast<size_t>(r.line_size());
            got->line_bits = uint64_t{r.width} * static_cast<uint64_t>(r.bits_per_sample * r.samples_per_pixel);
            got->white_is_zero = r.color_type == RstColorType::gray_reverse();
            got->width = r.width;
            got->one_bit = r.bits_per_sample == 1 && r.samples_per_pixel == 1;
        }
    } catch (const RstStatus& st) {
        error = st.status();
    }
    if (got) got->px = out;
    return out;
}

// What python3-pil decodes from each of the files, in one run: 1-bit images as bytes of 0 (black)
// and 255, other modes as they open.
std::map<std::string, Bytes> pil_decodes(const std::vector<std::string>& paths) {
    std::map<std::string, Bytes> out;
    if (paths.empty()) return out;
    const std::string list = fixture_path("pil_decodes.txt");
    {
        std::ofstream f(list);
        for (const std::string& p : paths) f << p << "\n";
    }
    const std::string text = run_python(
        "import sys\nfrom PIL import Image\n"
        "for p in open(sys.argv[1]).read().split():\n"
        " try:\n"
        "  im = Image.open(p); im.load()\n"
        "  if im.mode == '1': im = im.convert('L')\n"
        "  print(p, im.tobytes().hex() or '-')\n"
        " except Exception:\n"
        "  print(p, '-')\n",
        list);
    std::istringstream lines(text);
    std::string path, hex;
    while (lines >> path >> hex) {
        Bytes px;
        for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
            px.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        out[path] = px;
    }
    return out;
}

// Unpacked 1-bit lines, one byte of 0 or 255 per pixel (1 bits 255).
Bytes unpack_bits(const Bytes& px, size_t line_size, uint32_t width) {
    Bytes out;
    for (size_t at = 0; at + line_size <= px.size(); at += line_size)
        for (uint32_t x = 0; x < width; ++x) out.push_back((px[at + x / 8] >> (7 - x % 8)) & 1 ? 255 : 0);
    return out;
}

// A 67 × 45 source of 16-bit samples (gray; RGB for 3 samples, RGB with unassociated alpha for
// 4) whose two bytes differ in every sample, written uncompressed by libtiff, in this host's
// order or big-endian, its samples side by side or, planar, in separate planes. The samples
// depend on the place alone, so a planar source holds what the contiguous one of its samples
// holds.
bool write_source16(const std::string& path, uint16_t samples, bool planar = false, bool big_endian = false) {
    const uint32_t w = 67, h = 45;
    TIFF* t = TIFFOpen(path.c_str(), big_endian ? "wb" : "w");
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    if (samples == 4) {
        const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    }
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    const auto value = [](uint32_t x, uint32_t y, uint16_t s) {
        return static_cast<uint16_t>(((x * 1031 + y * 771 + s * 20011) ^ (x * y)) | 0x0100);
    };
    std::vector<uint16_t> line(size_t{w} * samples);
    bool ok = true;
    for (uint16_t plane = 0; plane < (planar ? samples : 1) && ok; ++plane)
        for (uint32_t y = 0; y < h && ok; ++y) {
            for (uint32_t x = 0; x < w; ++x)
                for (uint16_t s = 0; s < (planar ? 1 : samples); ++s)
                    line[size_t{x} * (planar ? 1 : samples) + s] = value(x, y, planar ? plane : s);
            ok = TIFFWriteScanline(t, line.data(), y, plane) == 1;
        }
    TIFFClose(t);
    return ok;
}

// A 67 × 45 RGB page of four 8-bit samples and no ExtraSamples, LZW-coded by libtiff (which
// takes the fourth for an extra sample when it reads the page back); one_bits: its BitsPerSample
// made one value for all four samples, as some writers leave it and libtiff reads it.
bool write_rgb_four_samples(const std::string& path, bool one_bits = false) {
    const uint32_t w = 67, h = 45;
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<uint8_t> line(size_t{w} * 4);
    bool ok = true;
    for (uint32_t y = 0; y < h && ok; ++y) {
        for (uint32_t x = 0; x < w * 4; ++x) line[x] = static_cast<uint8_t>((x * 5 + y * 3) ^ (x * y / 7));
        ok = TIFFWriteScanline(t, line.data(), y, 0) == 1;
    }
    TIFFClose(t);
    if (!ok || !one_bits) return ok;
    // The little-endian directory's BitsPerSample entry becomes count 1, the value 8 inline.
    Bytes b;
    {
        std::ifstream in(path, std::ios::binary);
        b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto word = [&](size_t at) { return static_cast<uint32_t>(b[at] | b[at + 1] << 8); };
    if (b.size() < 8 || b[0] != 'I') return false;
    const size_t ifd = word(4) | size_t{word(6)} << 16;
    if (ifd + 2 > b.size()) return false;
    bool patched = false;
    for (uint32_t i = 0, n = word(ifd); i < n && ifd + 2 + 12 * (i + 1) <= b.size(); ++i) {
        const size_t e = ifd + 2 + 12 * i;
        if (word(e) != TIFFTAG_BITSPERSAMPLE) continue;
        const unsigned char one[8] = {1, 0, 0, 0, 8, 0, 0, 0};
        std::copy(one, one + 8, b.begin() + static_cast<std::ptrdiff_t>(e + 4));
        patched = true;
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return patched;
}

// One table fixture as made: the file, libtiff's reading of its reference and python3-pil's
// decode of the file.
struct Made {
    Bytes file;
    Lines want;
    Bytes pil;
    Bytes djpeg;
};

// Every table fixture, made in one shell run (python3-pil makes the sources in one start, the
// tools recode them) and read by libtiff and python3-pil at once; kept in memory, since each case
// has a host root of its own.
const std::map<std::string, Made>& made_fixtures() {
    static const std::map<std::string, Made> all = [] {
        std::map<std::string, Made> made;
        const std::string dir = fixture_path("tiff_tools");
        std::string sources = "import os\nfrom PIL import Image\nos.makedirs('" + dir + "', exist_ok=True)\n";
        for (const char* mode : {"L", "1", "RGB", "RGBA", "P", "CMYK", "LAB"})
            sources += pil_image(mode, dir + "/" + mode + ".tif");
        // Busy luminance over smoothly changing chroma: libtiff's decoder smooths the chroma it
        // upsamples where ours repeats it, which only sharp chroma edges tell apart.
        sources += "w,h=67,45\nim=Image.frombytes('YCbCr',(w,h),bytes(v for y in range(h) for x in range(w) for v in "
                   "(64+((x*5+y*3)^(y*x//7))%128,128+x-33,128+y-22))).convert('RGB')\n"
                   "im.save('" + dir + "/smooth_chroma.tif', compression='raw')\n"
                   "b=Image.open('" + dir + "/1.tif')\n"
                   "b.save('" + dir + "/pil_group4.tif', compression='group4')\n"
                   "b.save('" + dir + "/pil_group3.tif', compression='group3')\n";
        std::filesystem::create_directories(dir);
        if (!write_source16(dir + "/G16.tif", 1) || !write_source16(dir + "/RGB16.tif", 3) ||
            !write_source16(dir + "/RGBA16.tif", 4) || !write_source16(dir + "/RGB16P.tif", 3, true) ||
            !write_source16(dir + "/RGBA16P.tif", 4, true) || !write_source16(dir + "/RGBA16PB.tif", 4, true, true) ||
            !write_rgb_four_samples(dir + "/RGB4.tif") || !write_rgb_four_samples(dir + "/RGB4one.tif", true))
            return made;
        const std::string program = fixture_path("tiff_sources.py");
        std::ofstream(program) << sources;
        std::string script = "S='" + dir + "'; export S; /usr/bin/python3 '" + program + "' || exit 1\n";
        for (const Fixture& f : fixtures())
            script += std::string("OUT=\"$S/") + f.name + ".tif\"; export OUT; (" + f.make +
                      ") >/dev/null 2>&1 || rm -f \"$OUT\"\n";
        if (std::system(script.c_str()) != 0) return made;
        std::vector<std::string> pil_paths, djpeg_paths;
        for (const Fixture& f : fixtures()) {
            const std::string path = dir + "/" + f.name + ".tif";
            std::ifstream in(path, std::ios::binary);
            Made& m = made[f.name];
            m.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (f.refused == 1) m.want = libtiff_lines(f.reference ? dir + "/" + f.reference : path);
            if (f.pil) pil_paths.push_back(path);
            if (f.djpeg) djpeg_paths.push_back(path);
        }
        const std::map<std::string, Bytes> pil = pil_decodes(pil_paths), djpeg = djpeg_decodes(djpeg_paths);
        for (const Fixture& f : fixtures()) {
            if (auto it = pil.find(dir + "/" + f.name + ".tif"); it != pil.end()) made[f.name].pil = it->second;
            if (auto it = djpeg.find(dir + "/" + f.name + ".tif"); it != djpeg.end()) made[f.name].djpeg = it->second;
            if (f.djpeg)
                if (Bytes cmyk = libjpeg_cmyk_strips(dir + "/" + f.name + ".tif"); !cmyk.empty()) made[f.name].djpeg = cmyk;
        }
        return made;
    }();
    return all;
}

// The largest sample difference of two readings, or -1 when their sizes differ.
int worst_of(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return -1;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
    return worst;
}

class TIFFOutsideRead : public ::testing::TestWithParam<Fixture> {};

TEST_P(TIFFOutsideRead, PixelsAsLibtiffAndPilShowThemOrARefusalThatSaysWhy) {
    const Fixture& f = GetParam();
    const auto it = made_fixtures().find(f.name);
    ASSERT_NE(it, made_fixtures().end());
    const Made& m = it->second;
    ASSERT_FALSE(m.file.empty()) << f.make;
    // The byte order the name gives is the file's.
    const std::string name = f.name;
    if (name.find("_mm_") != std::string::npos) {
        EXPECT_EQ(m.file[0], 'M');
    }
    if (name.find("_ii_") != std::string::npos) {
        EXPECT_EQ(m.file[0], 'I');
    }
    MessageCapture capture;
    int error = 1;
    Lines got;
    our_lines(m.file, error, 1, &got);
    if (f.refused != 1) {
        EXPECT_EQ(error, f.refused);
        ASSERT_FALSE(capture.lines().empty());
        EXPECT_NE(capture.lines().back().find(f.why), std::string::npos) << capture.lines().back();
        return;
    }
    ASSERT_EQ(error, 1) << (capture.lines().empty() ? "" : capture.lines().back());
    if (f.warned) {
        const std::vector<std::string> said = capture.lines();
        EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                                [&](const std::string& l) { return l.find(f.warned) != std::string::npos; }))
            << f.warned;
    }
    ASSERT_FALSE(m.want.px.empty());
    if (f.djpeg) {
        ASSERT_FALSE(m.djpeg.empty());
        Bytes rgb = got.px;
        if (f.ycbcr) ycbcr_to_rgb_as_libjpeg(rgb);
        EXPECT_TRUE(rgb == m.djpeg) << "differs from djpeg by up to " << worst_of(rgb, m.djpeg);
    }
    if (f.ycbcr) ycbcr_to_rgb(got.px);
    const Bytes ours = black_is_zero(got), want = black_is_zero(m.want);
    ASSERT_EQ(ours.size(), want.size());
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(int{ours[i]} - int{want[i]}));
    EXPECT_LE(worst, f.tolerance);
    if (f.pil) {
        // Black-is-zero 1-bit lines are python3-pil's 0 and 255 once unpacked.
        const Bytes shown = got.one_bit ? unpack_bits(ours, got.line_size, got.width) : ours;
        EXPECT_EQ(shown, m.pil);
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, TIFFOutsideRead, ::testing::ValuesIn(fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& i) { return std::string(i.param.name); });

// One page for the writer: its raster and the lines it holds.
struct WrittenPage {
    RstHeader header;
    Bytes px;
    int32_t encode_type;
};

// The pages written as one file by the TIFF writer.
Bytes write_tiff(std::vector<WrittenPage>& pages) {
    MemoryOutputStorage out(8192);
    RstWriteTIFFMultiPageManager* m =
        RstWriteTIFFMultiPageManager::create(&out, pages.size() == 1 ? 1 : 0, RstTIFFTypes::kLittleEndian);
    EXPECT_NE(m, nullptr);
    if (!m) return {};
    for (WrittenPage& p : pages) {
        RstWriteTIFFOption option(300, 300, p.encode_type, 8, nullptr);
        RstRead* source = RstReadRawFromByteArray::create(p.px.data(), p.header, p.header.line_size(), false, false);
        RstWrite* writer = RstWriteTIFF::create(source, m, &option);
        EXPECT_NE(writer, nullptr);
        if (!writer) break;
        while (writer->write() != 0) {
        }
        writer->release();
    }
    m->dispose();
    return storage_bytes(&out);
}

// A page of the coding: noisy lines for the lossless codings, smooth ones for JPEG.
WrittenPage page_of(int32_t encode_type, int bits, int samples, uint32_t w = 40, uint32_t h = 33) {
    WrittenPage p{make_header(w, h, bits, samples), {}, encode_type};
    p.header.color_type = samples == 3 ? RstColorType::rgb()
                          : bits == 1  ? RstColorType::gray_reverse()
                                       : RstColorType::gray();
    const size_t line = static_cast<size_t>(p.header.line_size());
    p.px.resize(line * h);
    for (size_t i = 0; i < p.px.size(); ++i) {
        const size_t x = i % line, y = i / line;
        p.px[i] = encode_type == RST_ENCODE_JPEG
                      ? static_cast<unsigned char>(std::min<size_t>(255, x * 2 + y * 3 + (x % 3) * 20))
                      : static_cast<unsigned char>((i * 13) ^ (i / 7));
    }
    // The bits after the last pixel of a line are no pixels: the coders leave them 0.
    const uint32_t used = w * static_cast<uint32_t>(bits * samples) % 8;
    if (used)
        for (uint32_t y = 0; y < h; ++y) p.px[(y + 1) * line - 1] &= static_cast<unsigned char>(0xFF << (8 - used));
    return p;
}

int worst_difference(const Bytes& a, const Bytes& b) {
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
    return worst;
}

// What the TIFF writer makes reads back to the lines written, for each coding it writes.
TEST(TIFFWriterReadBack, EveryCodingReadsBackEqual) {
    struct Coding {
        int32_t encode_type;
        int bits;
        int samples;
        int tolerance;  // the JPEG loss
    };
    const Coding codings[] = {{RST_ENCODE_RAW, 8, 1, 0},      {RST_ENCODE_PACKBITS, 8, 1, 0}, {RST_ENCODE_MH, 1, 1, 0},
                              {RST_ENCODE_MR, 1, 1, 0},       {RST_ENCODE_MMR, 1, 1, 0},      {RST_ENCODE_JBIG_T85, 1, 1, 0},
                              {RST_ENCODE_JBIG_T43, 1, 3, 0}, {RST_ENCODE_JPEG, 8, 1, 8},     {RST_ENCODE_JPEG, 8, 3, 12}};
    for (const Coding& c : codings) {
        SCOPED_TRACE(testing::Message() << c.encode_type << " " << c.bits << "x" << c.samples);
        try {
            std::vector<WrittenPage> pages{page_of(c.encode_type, c.bits, c.samples)};
            const Bytes file = write_tiff(pages);
            int error = 1;
            Bytes got = our_lines(file, error);
            EXPECT_EQ(error, 1);
            // JPEG keeps RGB as YCbCr, and the reader hands it out so.
            ByteArrayInputStorage s(file.data(), static_cast<int>(file.size()));
            std::unique_ptr<RstReadTIFFHeader> h(RstReadTIFF::private_header(&s, 1, kTIFFValidateTolerant));
            ASSERT_TRUE(h);
            if (h->photometric_interpretation == RstTIFFTypes::kPhotometricYCbCr) ycbcr_to_rgb(got);
            ASSERT_EQ(got.size(), pages[0].px.size());
            if (c.tolerance == 0) {
                EXPECT_EQ(got, pages[0].px);
            } else {
                EXPECT_LE(worst_difference(got, pages[0].px), c.tolerance);
            }
        } catch (const RstStatus& st) {
            ADD_FAILURE() << st.status() << " " << rst_context()->last_text();
        }
    }
}

// An old-style JPEG page of RGB lines: its stream says RGB, so the embedded image agrees with
// the page's photometric interpretation and the page reads back in its colours.
TEST(TIFFWriterReadBack, OldStyleJpegRgbKeepsItsColours) {
    WrittenPage p = page_of(RST_ENCODE_JPEG, 8, 3);
    MemoryOutputStorage out(8192);
    RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&out, 1, RstTIFFTypes::kLittleEndian);
    ASSERT_NE(m, nullptr);
    RstWriteTIFFOption option(300, 300, RST_ENCODE_JPEG, 0, nullptr);
    option.set_compression(RstTIFFTypes::kCompressionOldJPEG);
    RstWrite* writer = RstWriteTIFF::create(
        RstReadRawFromByteArray::create(p.px.data(), p.header, p.header.line_size(), false, false), m, &option);
    ASSERT_NE(writer, nullptr);
    while (writer->write() != 0) {
    }
    writer->release();
    m->dispose();
    const Bytes file = storage_bytes(&out);
    ByteArrayInputStorage s(file.data(), static_cast<int>(file.size()));
    std::unique_ptr<RstReadTIFFHeader> h(RstReadTIFF::private_header(&s, 1, kTIFFValidateNested));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->photometric_interpretation, RstTIFFTypes::kPhotometricRGB);
    int error = 1;
    const Bytes got = our_lines(file, error);
    EXPECT_EQ(error, 1);
    ASSERT_EQ(got.size(), p.px.size());
    EXPECT_LE(worst_difference(got, p.px), 12);
}

// A file of several pages of different codings and sizes: each page reads back by its number,
// and the chain of page 0 holds them all.
TEST(TIFFWriterReadBack, MultiPageFile) {
    std::vector<WrittenPage> pages{page_of(RST_ENCODE_PACKBITS, 8, 1), page_of(RST_ENCODE_MMR, 1, 1, 75, 20),
                                   page_of(RST_ENCODE_RAW, 8, 3, 9, 50)};
    const Bytes file = write_tiff(pages);
    ASSERT_FALSE(file.empty());
    for (uint32_t page = 1; page <= pages.size(); ++page) {
        SCOPED_TRACE(page);
        int error = 1;
        EXPECT_EQ(our_lines(file, error, page), pages[page - 1].px);
        EXPECT_EQ(error, 1);
    }
    ByteArrayInputStorage s(file.data(), static_cast<int>(file.size()));
    EXPECT_FALSE(RstReadTIFF::private_header(&s, 4, kTIFFValidateTolerant));
    s.seek(0);
    std::unique_ptr<RstReadTIFFHeader> all(RstReadTIFF::private_header(&s, 0, kTIFFValidateTolerant));
    ASSERT_TRUE(all);
    std::vector<uint32_t> widths;
    for (RstReadTIFFFXHeader* p = all.get(); p; p = p->next()) widths.push_back(p->image_width);
    EXPECT_EQ(widths, (std::vector<uint32_t>{40, 75, 9}));
    // libtiff sees the same pages.
    const std::string path = fixture_path("written.tif");
    {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    TIFF* t = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TIFFNumberOfDirectories(t), 3);
    TIFFClose(t);
}

}  // namespace

namespace {

uint32_t le32(const Bytes& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// The value field of a tag in the first directory of a little-endian file.
size_t field_of(const Bytes& f, uint16_t tag) {
    const size_t ifd = le32(f, 4);
    const size_t n = f[ifd] | f[ifd + 1] << 8;
    for (size_t i = 0; i < n; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        if ((f[e] | f[e + 1] << 8) == tag) return e + 8;
    }
    return 0;
}

// Strips whose byte count is 0, whose JBIG header states another height or width.
TEST(TIFFStripsOutside, StripsThatStateTheirOwnSizes) {
    // MH in one strip, its byte count 0: read through the default chunk, the same lines.
    const Bytes mh = make_fixture("mh.tif", pil_source("1") + " && tiffcp -c g3 -r 1000 \"$OUT.src.tif\" \"$OUT\"");
    ASSERT_FALSE(mh.empty());
    int error = 1;
    const Bytes mh_lines = our_lines(mh, error);
    ASSERT_EQ(error, 1);
    Bytes zero = mh;
    const size_t counts = field_of(zero, 279);
    ASSERT_NE(counts, 0u);
    std::fill(zero.begin() + static_cast<long>(counts), zero.begin() + static_cast<long>(counts) + 4, 0);
    EXPECT_EQ(our_lines(zero, error), mh_lines);
    EXPECT_EQ(error, 1);

    // A T.85 strip of the writer; its header's height raised, then its width changed.
    RstHeader h = make_header(40, 16, 1, 1);
    h.color_type = RstColorType::gray_reverse();
    Bytes px(5 * 16, 0x5A);
    RstWriteTIFFOption option(300, 300, RST_ENCODE_JBIG_T85, 0, nullptr);
    MemoryOutputStorage out(8192);
    RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&out, 1, RstTIFFTypes::kLittleEndian);
    RstWrite* w = RstWriteTIFF::create(RstReadRawFromByteArray::create(px.data(), h, 5, false, false), m, &option);
    while (w->write() != 0) {
    }
    w->release();
    m->dispose();
    Bytes jbig = storage_bytes(&out);
    const size_t strip = le32(jbig, field_of(jbig, 273));
    jbig[strip + 11] = static_cast<unsigned char>(jbig[strip + 11] + 5);  // Yd, big-endian
    const Bytes taller = our_lines(jbig, error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(Bytes(taller.begin(), taller.begin() + std::min(taller.size(), px.size())), px);
    jbig[strip + 7] = 48;  // Xd
    (void)our_lines(jbig, error);
    EXPECT_EQ(error, -3);
}

// A T.85 strip of more rows than the JBIG reader's own line bound, its data cut short by its byte
// count: the page still takes all its rows, white past the data, with the JBIG warning.
TEST(TIFFStripsOutside, ACutJbigStripFillsTheRowsThePageHas) {
    const uint32_t rows = RstReadJBIG::kLineBoundDefault + 2078;
    RstHeader h = make_header(40, rows, 1, 1);
    h.color_type = RstColorType::gray_reverse();
    Bytes px(size_t{5} * rows);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 37 / 5);
    RstWriteTIFFOption option(300, 300, RST_ENCODE_JBIG_T85, 0, nullptr);
    MemoryOutputStorage out(1 << 16);
    RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&out, 1, RstTIFFTypes::kLittleEndian);
    RstWrite* w = RstWriteTIFF::create(RstReadRawFromByteArray::create(px.data(), h, 5, false, false), m, &option);
    while (w->write() != 0) {
    }
    w->release();
    m->dispose();
    Bytes file = storage_bytes(&out);
    int error = 1;
    ASSERT_EQ(our_lines(file, error), px);
    ASSERT_EQ(error, 1);
    const size_t counts = field_of(file, 279);
    ASSERT_NE(counts, 0u);
    const uint32_t cut = le32(file, counts) / 3;
    for (int i = 0; i < 4; ++i) file[counts + size_t(i)] = static_cast<unsigned char>(cut >> (8 * i));
    rst_context()->exchange_status(1);
    const Bytes lines = our_lines(file, error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(rst_context()->last_status(), 11);
    ASSERT_EQ(lines.size(), px.size()) << "every row of the page";
    size_t kept = 0;
    while (kept < px.size() && lines[kept] == px[kept]) ++kept;
    EXPECT_GT(kept, 0u);
    EXPECT_TRUE(std::all_of(lines.begin() + long(kept / 5 * 5 + 5), lines.end(), [](unsigned char b) { return b == 0; }));
}

// libtiff's JPEG strips with the height of each frame header set to 0: each strip takes its rows
// from the page, and the page reads as before.
TEST(TIFFStripsOutside, JPEGFrameOfHeightZeroTakesTheStripRows) {
    const Bytes file =
        make_fixture("jpeg_h0.tif", pil_source("L") + " && tiffcp -c jpeg -r 16 \"$OUT.src.tif\" \"$OUT\"");
    ASSERT_FALSE(file.empty());
    int error = 1;
    const Bytes lines = our_lines(file, error);
    ASSERT_EQ(error, 1);
    ASSERT_EQ(lines.size(), 67u * 45);
    // SOF0 of one 8-bit component: FF C0, length 11, precision 8, then the height. The tables
    // stream has no frame, entropy-coded data never holds FF C0.
    Bytes zero = file;
    int frames = 0;
    for (size_t i = 0; i + 7 < zero.size(); ++i) {
        if (zero[i] == 0xFF && zero[i + 1] == 0xC0 && zero[i + 2] == 0 && zero[i + 3] == 11 && zero[i + 4] == 8) {
            EXPECT_NE(zero[i + 5] << 8 | zero[i + 6], 0);
            zero[i + 5] = zero[i + 6] = 0;
            ++frames;
        }
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(our_lines(zero, error), lines);
    EXPECT_EQ(error, 1);
}

// A page's JPEGTables stream ends with EOI and each strip starts with SOI, which the reader
// drops where the two meet; a file whose tables or strips leave them out reads the same.
// A JPEG strip whose entropy data is damaged: the page still comes whole, the damaged strip is
// read as djpeg reads it, the other strips as they were, and the warning names the damage.
TEST(TIFFStripsOutside, ADamagedJPEGStripIsToldAndThePageRead) {
    const Made& m = made_fixtures().at("gray_jpeg");
    ASSERT_FALSE(m.file.empty());
    int error = 1;
    const Bytes clean = our_lines(m.file, error);
    ASSERT_EQ(error, 1);
    ByteArrayInputStorage in(m.file.data(), static_cast<int>(m.file.size()));
    std::unique_ptr<RstReadTIFFHeader> h(RstReadTIFF::private_header(&in, 1, kTIFFValidateTolerant));
    ASSERT_TRUE(h);
    ASSERT_GE(h->strip_offsets.size(), 3u);
    // Bits of 24 bytes in the middle of the second strip flipped; markers and stuffed zeros stand.
    Bytes bad = m.file;
    const uint32_t at = h->strip_offsets[1] + h->strip_byte_counts[1] / 2;
    for (uint32_t i = at; i < at + 24; ++i) {
        const uint8_t flip = static_cast<uint8_t>(0x5B + 37 * i) | 1;
        if (bad[i] != 0xFF && bad[i - 1] != 0xFF && (bad[i] ^ flip) != 0xFF) bad[i] ^= flip;
    }
    MessageCapture capture;
    const Bytes got = our_lines(bad, error);
    EXPECT_EQ(error, 1);
    ASSERT_EQ(got.size(), clean.size());
    const size_t strip = size_t{16} * 67;
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(strip), clean.begin()));
    EXPECT_TRUE(std::equal(got.begin() + static_cast<std::ptrdiff_t>(2 * strip), got.end(),
                           clean.begin() + static_cast<std::ptrdiff_t>(2 * strip)));
    EXPECT_FALSE(std::equal(got.begin(), got.end(), clean.begin()));
    const std::vector<std::string> said = capture.lines();
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& l) {
        return l.rfind("RstReadTIFFJPEGStrip::read() - corrupt entropy data at MCU ", 0) == 0;
    }));
    // djpeg's reading of the damaged strip, with the page's tables, is ours.
    const std::string path = fixture_path("damaged_strip.tif");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
    const std::map<std::string, Bytes> djpeg = djpeg_decodes({path});
    ASSERT_EQ(djpeg.count(path), 1u);
    EXPECT_TRUE(djpeg.at(path) == got) << "differs from djpeg by up to " << worst_of(got, djpeg.at(path));
}

TEST(TIFFStripsOutside, JPEGStripsJoinTheTablesWithOrWithoutTheMarkersBetween) {
    const Bytes file =
        make_fixture("jpeg_join.tif", pil_source("L") + " && tiffcp -c jpeg -r 16 \"$OUT.src.tif\" \"$OUT\"");
    ASSERT_FALSE(file.empty());
    int error = 1;
    const Bytes lines = our_lines(file, error);
    ASSERT_EQ(error, 1);
    ASSERT_EQ(lines.size(), 67u * 45);
    const auto put32 = [](Bytes& f, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    const struct {
        const char* name;
        bool tables_eoi, strip_soi;
    } cases[] = {{"tables without EOI", false, true}, {"strips without SOI", true, false}, {"neither", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes f = file;
        if (!c.tables_eoi) {
            const size_t at = field_of(f, 347);
            ASSERT_NE(at, 0u);
            const uint32_t count = le32(f, at - 4), offset = le32(f, at);
            ASSERT_GT(count, 4u);
            ASSERT_EQ(f[offset + count - 2], 0xFF);
            ASSERT_EQ(f[offset + count - 1], 0xD9);
            put32(f, at - 4, count - 2);
        }
        if (!c.strip_soi) {
            const size_t offsets = field_of(f, 273), counts = field_of(f, 279);
            ASSERT_NE(offsets, 0u);
            ASSERT_NE(counts, 0u);
            const uint32_t strips = le32(f, offsets - 4);
            ASSERT_GT(strips, 1u);
            // Both arrays lie outside their entries, as LONGs (SHORT counts are widened here).
            ASSERT_EQ(f[offsets - 6], 4);
            const size_t o = le32(f, offsets);
            const bool short_counts = f[counts - 6] == 3;
            const size_t n = strips * (short_counts ? 2 : 4) > 4 ? le32(f, counts) : counts;
            for (uint32_t i = 0; i < strips; ++i) {
                const uint32_t at = le32(f, o + 4 * i);
                const uint32_t count = short_counts ? uint32_t(f[n + 2 * i] | f[n + 2 * i + 1] << 8) : le32(f, n + 4 * i);
                ASSERT_EQ(f[at], 0xFF);
                ASSERT_EQ(f[at + 1], 0xD8);
                put32(f, o + 4 * i, at + 2);
                if (short_counts) {
                    f[n + 2 * i] = static_cast<unsigned char>(count - 2);
                    f[n + 2 * i + 1] = static_cast<unsigned char>((count - 2) >> 8);
                } else {
                    put32(f, n + 4 * i, count - 2);
                }
            }
        }
        EXPECT_EQ(our_lines(f, error), lines);
        EXPECT_EQ(error, 1);
    }
}

// Uncompressed YCbCr data units at each subsampling, written with libtiff's own API (no tool
// writes them), read as libtiff's RGBA interface turns them into pixels.
TEST(TIFFOutsideRead, UncompressedSubsampledYCbCr) {
    const uint32_t w = 67, h = 45, rows_per_strip = 16;
    for (const auto& [sx, sy] : {std::pair<uint16_t, uint16_t>{2, 2}, {2, 1}, {4, 1}}) {
        SCOPED_TRACE(testing::Message() << sx << "x" << sy);
        const std::string path = fixture_path("ycbcr" + std::to_string(sx) + std::to_string(sy) + ".tif");
        TIFF* out = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(out, nullptr);
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(out, TIFFTAG_YCBCRSUBSAMPLING, sx, sy);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
        TIFFSetField(out, TIFFTAG_XRESOLUTION, 300.0f);
        TIFFSetField(out, TIFFTAG_YRESOLUTION, 300.0f);
        TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        float reference[6] = {0, 255, 128, 255, 128, 255};
        TIFFSetField(out, TIFFTAG_REFERENCEBLACKWHITE, reference);
        const uint32_t units_across = (w + sx - 1) / sx;
        for (uint32_t strip = 0, y0 = 0; y0 < h; ++strip, y0 += rows_per_strip) {
            const uint32_t rows = std::min(rows_per_strip, h - y0);
            Bytes units;
            for (uint32_t uy = 0; uy < (rows + sy - 1) / sy; ++uy)
                for (uint32_t ux = 0; ux < units_across; ++ux) {
                    for (uint32_t k = 0; k < uint32_t{sx} * sy; ++k)
                        units.push_back(static_cast<unsigned char>(16 + (ux * 7 + (y0 / sy + uy) * 5 + k * 23) % 220));
                    units.push_back(static_cast<unsigned char>(128 + (ux * 3) % 60 - 30));
                    units.push_back(static_cast<unsigned char>(100 + (uy * 11 + strip * 17) % 80));
                }
            ASSERT_EQ(TIFFWriteRawStrip(out, strip, units.data(), static_cast<tmsize_t>(units.size())),
                      static_cast<tmsize_t>(units.size()));
        }
        TIFFClose(out);

        TIFF* in = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(in, nullptr);
        std::vector<uint32_t> rgba(size_t{w} * h);
        ASSERT_EQ(TIFFReadRGBAImageOriented(in, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0), 1);
        TIFFClose(in);
        Bytes want;
        for (uint32_t p : rgba) {
            want.push_back(static_cast<unsigned char>(TIFFGetR(p)));
            want.push_back(static_cast<unsigned char>(TIFFGetG(p)));
            want.push_back(static_cast<unsigned char>(TIFFGetB(p)));
        }
        std::ifstream f(path, std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        int error = 1;
        Bytes got = our_lines(file, error);
        ASSERT_EQ(error, 1);
        ycbcr_to_rgb(got);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_LE(worst_difference(got, want), 2);
    }
}

// A JPEG file given to the TIFF front is no TIFF: none, without a report.
TEST(TIFFProbe, JPEGFileIsNoTIFF) {
    const Bytes jpeg = make_fixture("photo.jpg", pil_source("RGB") + " && convert \"$OUT.src.tif\" \"$OUT\"");
    ASSERT_FALSE(jpeg.empty());
    ASSERT_EQ(jpeg[0], 0xFF);
    ASSERT_EQ(jpeg[1], 0xD8);
    MessageCapture capture;
    for (uint32_t page : {0u, 1u, 2u}) {
        ByteArrayInputStorage s(jpeg.data(), static_cast<int>(jpeg.size()));
        EXPECT_FALSE(RstReadTIFF::private_header(&s, page, kTIFFValidateNested));
        s.seek(0);
        const int status = page == 0 ? RstReadTIFFHeader(&s, kTIFFValidateNested).status
                                     : RstReadTIFFHeader(&s, page, true, kTIFFValidateNested).status;
        EXPECT_EQ(status, -12);
    }
    EXPECT_TRUE(capture.lines().empty());
}

// The format probe finds TIFF first, on any page of the file.
TEST(TIFFProbe, FindsEveryPage) {
    const Bytes two = make_fixture("two.tif", pil_source("L") + " && tiffcp \"$OUT.src.tif\" \"$OUT.src.tif\" \"$OUT\"");
    ASSERT_FALSE(two.empty());
    ByteArrayInputStorage s(two.data(), static_cast<int>(two.size()));
    for (uint32_t page : {1u, 2u}) {
        std::unique_ptr<RstImageInfo> info(RstImageInfo::create(&s, page));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->format.code, RstImageFormat::kTiff);
        EXPECT_EQ(info->width, 67u);
        EXPECT_NE(dynamic_cast<RstReadTIFFHeader*>(info->private_header.get()), nullptr);
    }
    EXPECT_FALSE(RstImageInfo::create(&s, 3));
}

}  // namespace
