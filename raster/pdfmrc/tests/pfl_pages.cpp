// Pages and documents of the Pagefolio tests.
#include "pfl_pages.h"

#include <cstdio>
#include <fstream>
#include <random>

#include "RstCCITTOption.h"
#include "RstEncodeCCITT.h"
#include "RstEncodeJPEG.h"
#include "RstJPEGOption.h"
#include "RstTransformColorTo.h"
#include "pfl_fixtures.h"
#include "tool_fixtures.h"

const Bytes kPflHeader = {0x60, 0x0E, 0x82, 0x01, 0x07, 0x80, 0x03, 0x00, 0xC0, 0x13,
                          0x83, 0x04, 0x01, 0x0D, 0x0A, 0x01, 0x61, 0x01};

Bytes drain_stage(RstRead* stage) {
    Bytes out;
    Bytes block(static_cast<size_t>(stage->read_size()));
    for (int n; (n = stage->read(block.data())) > 0;) out.insert(out.end(), block.begin(), block.begin() + n);
    stage->release();
    return out;
}


PflTestThumb make_thumb(int width, int height, int depth, bool noise) {
    PflTestThumb t;
    t.width = width;
    t.height = height;
    t.depth = depth;
    t.noise = noise;
    std::mt19937 rng(static_cast<unsigned>(width * 31 + height));
    for (int y = 0; y < height; ++y) {
        Bytes row(static_cast<size_t>(width * depth / 8));
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = noise ? static_cast<unsigned char>(rng()) : static_cast<unsigned char>((i * 3 + static_cast<size_t>(y) * 5) & 0xFF);
        t.rows.push_back(row);
    }
    return t;
}


PflTestPage make(int kind, int width, int height, int samples) {
    PflTestPage p;
    p.kind = kind;
    p.width = width;
    p.height = height;
    p.samples = samples;
    const RstColorType* type = kind != 5 ? RstColorType::gray_reverse() : samples == 3 ? RstColorType::rgb() : RstColorType::gray();
    p.source = make_page(static_cast<uint32_t>(width), static_cast<uint32_t>(height), kind == 5 ? 8 : 1, samples, type);
    RstRead* source = page_source(p.source);
    if (kind == 5) {
        // Colour is coded as YCbCr, as the page writer hands it over.
        if (samples == 3) source = RstTransformColorTo::create(source, RstColorType::ycbcr());
        const RstEncodeJPEGOption option(75, 0x12201110);
        p.data = drain_stage(RstEncodeJPEG::create(source, &option));
    } else if (kind == 8) {
        p.data = drain_stage(RstEncodeMH::create(source, nullptr));
    } else {
        p.data = drain_stage(RstEncodeMMR::create(source, nullptr));
    }
    return p;
}


std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Writes the file and what the checker should find in it; returns its verdict.
std::string check_document(const std::string& name, const Bytes& file, const std::vector<PflTestPage>& pages, bool reverse,
                           const std::string& title, bool raw_structure) {
    write_file(fixture_path(name + ".pfl"), file);
    std::string json = "{\"version\":7,\"reverse\":" + std::string(reverse ? "true" : "false") + ",\"name\":" +
                       json_string(title) + ",\"raw_structure\":" + (raw_structure ? "true" : "false") + ",\"pages\":[";
    for (size_t i = 0; i < pages.size(); ++i) {
        const PflTestPage& p = pages[i];
        const std::string base = name + "_" + std::to_string(i);
        Bytes raw;
        for (const Line& l : p.source.rows) raw.insert(raw.end(), l.begin(), l.end());
        write_file(fixture_path(base + ".src"), raw);
        write_file(fixture_path(base + ".data"), p.data);
        std::string thumb = "null";
        if (p.thumb.width) {
            Bytes t;
            for (const Bytes& r : p.thumb.rows) t.insert(t.end(), r.begin(), r.end());
            write_file(fixture_path(base + ".thumb"), t);
            thumb = "{\"w\":" + std::to_string(p.thumb.width) + ",\"h\":" + std::to_string(p.thumb.height) +
                    ",\"depth\":" + std::to_string(p.thumb.depth) + ",\"raw\":" + json_string(fixture_path(base + ".thumb")) +
                    ",\"tolerance\":" + std::to_string(p.thumb.tolerance) + "}";
        }
        char floats[128];
        std::snprintf(floats, sizeof floats, "\"rx\":%.9g,\"ry\":%.9g,\"sx\":%.9g,\"sy\":%.9g", p.rx, p.ry, p.sx, p.sy);
        json += std::string(i ? "," : "") + "{\"kind\":" + std::to_string(p.kind) + ",\"w\":" + std::to_string(p.width) +
                ",\"h\":" + std::to_string(p.height) + ",\"samples\":" + std::to_string(p.samples) +
                ",\"bits\":" + (p.kind == 5 ? "8" : "1") + ",\"colour\":" + (p.samples == 3 ? "1" : "0") + "," + floats +
                ",\"W\":" + std::to_string(p.paper_w) + ",\"H\":" + std::to_string(p.paper_h) +
                ",\"rotation\":" + std::to_string(p.rotation) + ",\"ox\":" + std::to_string(p.ox) +
                ",\"oy\":" + std::to_string(p.oy) + ",\"raw\":" + json_string(fixture_path(base + ".src")) +
                ",\"data\":" + (p.data.empty() ? std::string("\"\"") : json_string(fixture_path(base + ".data"))) + ",\"thumb\":" + thumb + "}";
    }
    json += "]}";
    std::ofstream(fixture_path(name + ".json")) << json;
    return run_pfl_check("doc", {name});
}
