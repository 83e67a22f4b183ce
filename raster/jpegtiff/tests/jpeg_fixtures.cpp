// The JPEG tests' fixtures.
#include "jpeg_fixtures.h"

#include <csetjmp>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include "test_python.h"

namespace {

int put_byte(void* user, int value) {
    auto* m = static_cast<MemoryOut*>(user);
    if (m->fail_after >= 0 && static_cast<int64_t>(m->position) >= m->fail_after) return 0;
    if (m->position >= m->bytes.size()) m->bytes.resize(m->position + 1);
    m->bytes[m->position++] = static_cast<uint8_t>(value);
    return 1;
}

int32_t write_block(void* user, const uint8_t* buffer, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (!put_byte(user, buffer[i])) return i;
    return count;
}

int64_t tell(void* user) { return static_cast<int64_t>(static_cast<MemoryOut*>(user)->position); }

int seek(void* user, int64_t position) {
    static_cast<MemoryOut*>(user)->position = static_cast<size_t>(position);
    return 0;
}

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    int warnings = 0;
    char text[JMSG_LENGTH_MAX];
};

void on_error(j_common_ptr info) {
    auto* e = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, e->text);
    longjmp(e->jump, 1);
}

void on_message(j_common_ptr info, int level) {
    if (level < 0) ++reinterpret_cast<ErrorManager*>(info->err)->warnings;
}

std::string temp_path(const std::string& name) {
    const char* root = std::getenv("M714E_HOST_ROOT");
    return std::string(root ? root : "/tmp") + "/" + name;
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string run(const std::string& command) {
    std::string out;
    const m714e::test::Captured c = m714e::test::capture(command);
    out = c.out;
    if (c.status != 0) out += "[exit status]";
    return out;
}

}  // namespace

JpegCodecOutputOps MemoryOut::ops() { return {put_byte, write_block, tell, seek}; }

Decoded libjpeg_decode(const Bytes& jpeg, bool rgb_input, bool fast) {
    Decoded d;
    jpeg_decompress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = on_error;
    err.base.emit_message = on_message;
    if (setjmp(err.jump)) {
        d.error = err.text;
        jpeg_destroy_decompress(&info);
        return d;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    if (rgb_input && info.num_components == 3) {
        info.jpeg_color_space = JCS_RGB;
        info.out_color_space = JCS_RGB;
    }
    if (fast) {
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
    }
    jpeg_start_decompress(&info);
    d.width = static_cast<int>(info.output_width);
    d.height = static_cast<int>(info.output_height);
    d.components = info.output_components;
    d.pixels.resize(static_cast<size_t>(d.width) * d.height * d.components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = d.pixels.data() + static_cast<size_t>(info.output_scanline) * d.width * d.components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    d.warnings = err.warnings;
    jpeg_destroy_decompress(&info);
    d.ok = true;
    return d;
}

Bytes libjpeg_encode_cmyk(const Bytes& cmyk, int width, int height, bool ycck, int quality) {
    jpeg_compress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = on_error;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, ycck ? JCS_YCCK : JCS_CMYK);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(cmyk.data()) + static_cast<size_t>(info.next_scanline) * width * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Bytes result(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return result;
}

std::string djpeg_complaints(const Bytes& jpeg, const std::string& name) {
    const std::string path = temp_path(name + ".jpg");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                static_cast<std::streamsize>(jpeg.size()));
    const std::string said = run("djpeg -outfile /dev/null '" + path + "' 2>&1");
    std::remove(path.c_str());
    return said;
}

namespace {

// The samples of a binary PGM or PPM file of 8-bit samples (empty for anything else).
Bytes pnm_samples(const std::string& path) {
    const Bytes f = read_file(path);
    size_t at = 0;
    const auto token = [&]() {
        std::string t;
        while (at < f.size()) {
            if (f[at] == '#') {
                while (at < f.size() && f[at] != '\n') ++at;
            } else if (std::isspace(f[at])) {
                if (!t.empty()) break;
            } else {
                t += static_cast<char>(f[at]);
            }
            ++at;
        }
        return t;
    };
    const std::string magic = token();
    if (magic != "P5" && magic != "P6") return {};
    const std::string w = token(), h = token(), max = token();
    if (max != "255") return {};
    ++at;  // the one blank after the maximum
    const size_t n = std::stoul(w) * std::stoul(h) * (magic == "P6" ? 3 : 1);
    if (at + n > f.size()) return {};
    return Bytes(f.begin() + static_cast<std::ptrdiff_t>(at), f.begin() + static_cast<std::ptrdiff_t>(at + n));
}

}  // namespace

OutsideViews outside_decodes(const std::vector<Bytes>& jpegs, const std::string& name,
                             const std::string& djpeg_options) {
    std::string script;
    std::string pil = "import sys\nfrom PIL import Image\nfor p in sys.argv[1:]:\n"
                      " im = Image.open(p + '.jpg')\n"
                      " open(p + '.pil', 'wb').write(im.convert('L' if im.mode == 'L' else 'RGB').tobytes())\n";
    const std::string program = temp_path(name + "-pil.py");
    std::ofstream(program) << pil;
    std::string pil_args;
    for (size_t i = 0; i < jpegs.size(); ++i) {
        const std::string base = temp_path(name + "-" + std::to_string(i));
        std::ofstream(base + ".jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(jpegs[i].data()), static_cast<std::streamsize>(jpegs[i].size()));
        script += "djpeg " + djpeg_options + " -outfile '" + base + ".djpeg' '" + base + ".jpg'; convert '" + base +
                  ".jpg' -depth 8 '" + base + ".magick.pnm'; ";
        pil_args += " '" + base + "'";
    }
    script += "/usr/bin/python3 '" + program + "'" + pil_args;
    (void)run("(" + script + ") 2>&1");
    OutsideViews v;
    for (size_t i = 0; i < jpegs.size(); ++i) {
        const std::string base = temp_path(name + "-" + std::to_string(i));
        v.djpeg.push_back(pnm_samples(base + ".djpeg"));
        v.magick.push_back(pnm_samples(base + ".magick.pnm"));
        v.pil.push_back(read_file(base + ".pil"));
        for (const char* ext : {".jpg", ".djpeg", ".magick.pnm", ".pil"}) std::remove((base + ext).c_str());
    }
    std::remove(program.c_str());
    return v;
}

std::vector<Bytes> djpeg_decodes(const std::vector<Bytes>& jpegs, const std::string& name,
                                 const std::string& djpeg_options) {
    std::string script;
    for (size_t i = 0; i < jpegs.size(); ++i) {
        const std::string base = temp_path(name + "-" + std::to_string(i));
        std::ofstream(base + ".jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(jpegs[i].data()), static_cast<std::streamsize>(jpegs[i].size()));
        script += "djpeg " + djpeg_options + " -outfile '" + base + ".djpeg' '" + base + ".jpg'; ";
    }
    (void)run("(" + script + ") 2>&1");
    std::vector<Bytes> samples;
    for (size_t i = 0; i < jpegs.size(); ++i) {
        const std::string base = temp_path(name + "-" + std::to_string(i));
        samples.push_back(pnm_samples(base + ".djpeg"));
        for (const char* ext : {".jpg", ".djpeg"}) std::remove((base + ext).c_str());
    }
    return samples;
}

Bytes cjpeg_encode(const Bytes& pixels, int width, int height, int components, int quality,
                   const std::string& sampling, const std::string& name) {
    const std::string in = temp_path(name + (components == 1 ? ".pgm" : ".ppm"));
    const std::string out = temp_path(name + "-cjpeg.jpg");
    {
        std::ofstream f(in, std::ios::binary);
        f << (components == 1 ? "P5\n" : "P6\n") << width << " " << height << "\n255\n";
        f.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    }
    run("cjpeg -baseline -quality " + std::to_string(quality) + " -sample " + sampling + " -outfile '" + out + "' '" +
        in + "' 2>&1");
    Bytes result = read_file(out);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return result;
}

std::vector<Segment> header_segments(const Bytes& j) {
    std::vector<Segment> out;
    size_t at = 2;
    out.push_back({0xD8, 0, {}});
    while (at + 4 <= j.size() && j[at] == 0xFF) {
        const uint8_t marker = j[at + 1];
        const size_t length = static_cast<size_t>(j[at + 2]) << 8 | j[at + 3];
        if (at + 2 + length > j.size()) break;
        out.push_back({marker, at, Bytes(j.begin() + static_cast<long>(at) + 4, j.begin() + static_cast<long>(at + 2 + length))});
        at += 2 + length;
        if (marker == 0xDA) break;
    }
    return out;
}

const Segment* find_segment(const std::vector<Segment>& segments, uint8_t marker) {
    for (const auto& s : segments)
        if (s.marker == marker) return &s;
    return nullptr;
}

Bytes segment(uint8_t marker, const Bytes& payload) {
    Bytes s = {0xFF, marker, uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

Bytes cat2(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

std::vector<uint8_t> scan_markers(const Bytes& j) {
    const auto segments = header_segments(j);
    const Segment& sos = segments.back();
    std::vector<uint8_t> markers;
    for (size_t i = sos.offset + 4 + sos.body.size(); i + 1 < j.size(); ++i) {
        if (j[i] != 0xFF) continue;
        if (j[i + 1] == 0x00 || j[i + 1] == 0xFF) continue;
        markers.push_back(j[i + 1]);
        ++i;
    }
    return markers;
}

double psnr(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.size());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

Bytes test_image(int width, int height, int components, uint32_t seed) {
    Bytes p(static_cast<size_t>(width) * height * components);
    uint32_t state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) {
                state = state * 1664525u + 1013904223u;
                const double base = 128 + 90 * std::sin((x * (c + 1)) / 23.0) * std::cos((y + 7 * c) / 17.0);
                const int noise = static_cast<int>((state >> 24) % 17) - 8;
                int v = static_cast<int>(base) + noise + ((x / 40 + y / 40) % 2 ? 20 : -20);
                p[(static_cast<size_t>(y) * width + x) * components + c] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
    return p;
}

int encode(MemoryOut& out, const Bytes& pixels, int width, int height, int components, int kind, int quality,
           int convert, int declared_height) {
    const JpegCodecOutputOps ops = MemoryOut::ops();
    int status = 0;
    JpegCodecContext* c = JpegCodec_CreateEncoder(&ops, nullptr, nullptr, &out, static_cast<uint32_t>(width),
                                                  static_cast<uint32_t>(declared_height < 0 ? height : declared_height),
                                                  72, 72, components, kind, quality, convert, nullptr, nullptr, &status);
    if (!c) return status;
    status = JpegCodec_StartEncoder(c);
    for (int y = 0; status == 1 && y < height; ++y)
        status = JpegCodec_WriteRow(c, pixels.data() + static_cast<size_t>(y) * width * components);
    const int closed = JpegCodec_CloseEncoder(c);
    return status == 1 ? closed : status;
}
