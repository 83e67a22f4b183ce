// Pages, PDF files and outside-tool runs for the PDF writer tests. Files live under the test's
// host root (fixture_path).
#pragma once

#include <string>
#include <vector>

#include "RstHeader.h"
#include "RstWritePDFManager.h"
#include "line_sources.h"

using Bytes = std::vector<unsigned char>;

// A page held in memory: packed rows under its header.
struct TestPage {
    RstHeader header;
    std::vector<Line> rows;
};

// Smooth content (JPEG loss stays small); 1-bit pages get squares of 8 pixels.
TestPage make_page(uint32_t width, uint32_t height, int bits, int samples, const RstColorType* type);
RstRead* page_source(const TestPage& page);

struct PdfPage {
    TestPage page;
    RstWritePDFOption option;
};

// Writes the pages as one file at fixture_path(name) and returns the path; every page is driven
// to its end. Linearised when asked.
std::string write_pdf(const std::string& name, const std::vector<PdfPage>& pages, const RstPDFInfo* info = nullptr,
                      bool linearize = false);
class RstMRCCanvas;
class RstWritePDFHiCOption;
// Writes the canvases as one file at fixture_path(name), each through its own mixed-raster page
// writer (with pass-through as given), and returns the path; every write call's result is
// appended to `writes` when given.
std::string write_mrc_pdf(const std::string& name, const std::vector<RstMRCCanvas*>& canvases,
                          const RstWritePDFHiCOption& option, std::vector<int>* writes = nullptr,
                          bool pass_through = false);
Bytes read_bytes(const std::string& path);
// Every byte the stage delivers, read to its end; the stage is released.
Bytes drained(RstRead* stage);
std::string as_text(const Bytes& b);

struct ToolRun {
    int code = -1;
    std::string out;
};
// The command with stderr folded into the output.
ToolRun run_tool(const std::string& command);
// What `qpdf --check` says of the file when it fails, warns or does not find it clean; empty
// for a clean file.
std::string qpdf_findings(const std::string& path);
