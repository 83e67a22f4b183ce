// Pages and documents of the Pagefolio tests: coded test pages with their sources, thumbnail
// rows, and the document check by pfl_check.py against what the test says it wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf_fixtures.h"

class RstRead;

struct PflTestThumb {
    int width = 0, height = 0, depth = 0;
    bool noise = false;
    std::vector<Bytes> rows;  // top first, RGB or gray
    // Above 0: the stored thumbnail may differ from rows by this much on average (it was made
    // by the writer's own scaling, which the test only estimates).
    double tolerance = 0;
};

struct PflTestPage {
    int kind = 5;  // 5 JPEG, 8 MH, 9 MMR
    int width = 0, height = 0, samples = 1;
    float rx = 200, ry = 200, sx = 100, sy = 100;
    int paper_w = 21000, paper_h = 29700, rotation = 0, ox = 0, oy = 0;
    PflTestThumb thumb;
    Bytes data;  // the coded image; empty: not compared byte for byte
    TestPage source;
};


extern const Bytes kPflHeader;

// Everything the stage delivers; the stage is released.
Bytes drain_stage(RstRead* stage);
// depth 8 or 24; noise rows do not compress.
PflTestThumb make_thumb(int width, int height, int depth, bool noise = false);
// kind 5 JPEG (colour coded as YCbCr), 8 MH, 9 MMR.
PflTestPage make(int kind, int width, int height, int samples);
std::string json_string(const std::string& s);
// Writes the file and what the checker should find in it; returns its verdict ("ok\n").
std::string check_document(const std::string& name, const Bytes& file, const std::vector<PflTestPage>& pages,
                           bool reverse, const std::string& title, bool raw_structure = false);
