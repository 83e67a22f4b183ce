// The generated A4 pages (make_pages.py) the raster benchmarks share: read once from the page
// folder ($M714E_BENCH_PAGES, else $TMPDIR/m714e-bench-pages), made there first when missing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef BENCH_MAKE_PAGES_SCRIPT
#error "BENCH_MAKE_PAGES_SCRIPT names the page generator"
#endif

namespace bench_pages {

struct Page {
    uint32_t width = 0, height = 0;
    uint32_t stride = 0;  // bytes per row: packed bits (1 = black) or RGB triples
    std::vector<uint8_t> data;
    const uint8_t* row(uint32_t y) const { return data.data() + size_t(y) * stride; }
};

inline std::string folder() {
    if (const char* f = std::getenv("M714E_BENCH_PAGES")) return f;
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/m714e-bench-pages";
}

inline Page read_pnm(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        const std::string command = std::string("/usr/bin/python3 ") + BENCH_MAKE_PAGES_SCRIPT + " '" + folder() + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("make_pages.py failed");
        f = std::fopen(path.c_str(), "rb");
        if (!f) throw std::runtime_error("no page " + path);
    }
    char magic[3] = {};
    Page p;
    unsigned max = 1;
    if (std::fscanf(f, "%2s %u %u", magic, &p.width, &p.height) != 3) throw std::runtime_error("bad page " + path);
    const bool rgb = std::string(magic) == "P6";
    if (rgb && std::fscanf(f, "%u", &max) != 1) throw std::runtime_error("bad page " + path);
    std::fgetc(f);  // the one white-space byte before the samples
    p.stride = rgb ? p.width * 3 : (p.width + 7) / 8;
    p.data.resize(size_t(p.stride) * p.height);
    if (std::fread(p.data.data(), 1, p.data.size(), f) != p.data.size()) throw std::runtime_error("short page " + path);
    std::fclose(f);
    return p;
}

// name: "text_300", "photo_600"... as make_pages.py writes them.
inline const Page& page(const std::string& name) {
    static std::map<std::string, Page> pages;
    auto it = pages.find(name);
    if (it != pages.end()) return it->second;
    const bool rgb = name.rfind("photo", 0) == 0;
    return pages[name] = read_pnm(folder() + "/" + name + (rgb ? ".ppm" : ".pbm"));
}

inline std::string script() { return BENCH_MAKE_PAGES_SCRIPT; }

// The offset of a PPM file's samples, after its header's last white-space byte, for benchmarks
// that stream the file's rows themselves; -1 when it is no width × height 8-bit RGB page.
inline long ppm_offset(const std::string& path, uint32_t width, uint32_t height) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    char magic[3] = {};
    unsigned w = 0, h = 0, max = 0;
    long offset = -1;
    if (std::fscanf(f, "%2s %u %u %u", magic, &w, &h, &max) == 4 && std::string(magic) == "P6" && w == width &&
        h == height && max == 255 && std::fgetc(f) != EOF)
        offset = std::ftell(f);
    std::fclose(f);
    return offset;
}

// The photo page of make_pages.py named `name` ("photo_300"...), made when missing: its path
// into `path` and the offset of its rows (as ppm_offset).
inline long photo_file(const std::string& name, uint32_t width, uint32_t height, std::string& path) {
    path = folder() + "/" + name + ".ppm";
    if (FILE* f = std::fopen(path.c_str(), "rb")) std::fclose(f);
    else (void)read_pnm(path);
    return ppm_offset(path, width, height);
}

}  // namespace bench_pages
