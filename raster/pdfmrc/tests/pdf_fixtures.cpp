#include "pdf_fixtures.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "BufferedFileOutputStorage.h"
#include "RstWritePDF.h"
#include "RstWritePDFMRC.h"
#include "tool_fixtures.h"
#include "test_python.h"

TestPage make_page(uint32_t width, uint32_t height, int bits, int samples, const RstColorType* type) {
    TestPage p;
    p.header = make_header(width, height, bits, samples);
    p.header.color_type = type;
    const int n = p.header.line_size();
    for (uint32_t y = 0; y < height; ++y) {
        Line l(static_cast<size_t>(n), 0);
        for (uint32_t x = 0; x < width; ++x) {
            if (bits == 1) {
                if (((x / 8) + (y / 8)) % 2) l[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                continue;
            }
            for (int c = 0; c < samples; ++c)
                l[x * static_cast<uint32_t>(samples) + static_cast<uint32_t>(c)] = static_cast<unsigned char>(
                    c == 0 ? x * 255 / (width > 1 ? width - 1 : 1) : c == 1 ? y * 255 / (height > 1 ? height - 1 : 1) : 96 + c * 20);
        }
        p.rows.push_back(std::move(l));
    }
    return p;
}

RstRead* page_source(const TestPage& page) { return PatternSource::create(page.header, page.rows); }

std::string write_pdf(const std::string& name, const std::vector<PdfPage>& pages, const RstPDFInfo* info, bool linearize) {
    const std::string path = fixture_path(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    {
        BufferedFileOutputStorage out(f);
        auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, info, linearize));
        for (const PdfPage& p : pages) {
            RstWrite* w = RstWritePDF::create(page_source(p.page), manager, &p.option);
            while (w->write() > 0) {
            }
            w->release();
        }
        manager->dispose();
        out.close();
    }
    return path;
}

std::string write_mrc_pdf(const std::string& name, const std::vector<RstMRCCanvas*>& canvases,
                          const RstWritePDFHiCOption& option, std::vector<int>* writes, bool pass_through) {
    const std::string path = fixture_path(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    BufferedFileOutputStorage out(f);
    auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, nullptr));
    for (RstMRCCanvas* c : canvases) {
        auto* w = static_cast<RstWritePDFMRC*>(RstWritePDFMRC::create(c, manager, nullptr, &option));
        if (!w) continue;
        w->pass_through = pass_through;
        for (int n = -1; n != 0;) {
            n = w->write();
            if (writes) writes->push_back(n);
        }
        w->release();
    }
    manager->dispose();
    out.close();
    return path;
}

Bytes drained(RstRead* stage) {
    Bytes out;
    std::vector<unsigned char> buf(size_t(stage->read_size()));
    for (int n; (n = stage->read(buf.data())) > 0;) out.insert(out.end(), buf.begin(), buf.begin() + n);
    stage->release();
    return out;
}

Bytes read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string as_text(const Bytes& b) { return std::string(b.begin(), b.end()); }

ToolRun run_tool(const std::string& command) {
    ToolRun r;
    const m714e::test::Captured c = m714e::test::capture(command + " 2>&1");
    r.out = c.out;
    r.code = c.status;
    return r;
}

std::string qpdf_findings(const std::string& path) {
    const ToolRun r = run_tool("qpdf --check " + path);
    std::string upper = r.out;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool clean = r.code == 0 && upper.find("WARNING") == std::string::npos &&
                       r.out.find("No syntax or stream encoding errors found") != std::string::npos;
    return clean ? std::string() : r.out.empty() ? std::string("qpdf said nothing") : r.out;
}
