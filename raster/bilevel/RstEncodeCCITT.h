// RstEncodeMH, RstEncodeMR, RstEncodeMMR: stages that deliver a reversed-gray bilevel image
// as a T.4 one-dimensional, T.4 two-dimensional or T.6 code stream. Each read pulls run
// lists from the source and returns the code bytes completed so far; the concatenation of all
// reads is the whole stream, ending on a byte boundary.
#pragma once

#include "RstEncodeRLEToCCITTBW.h"
#include "RstRead.h"

template <class Line, class Option>
class RstEncodeCCITTStage : public RstProcess, public Line {
public:
    void header(RstHeader& out) override;
    bool initiate() override { return Line::init(); }
    int read(unsigned char* buffer) override;
    int skip(int count) override;
    void reset() override;
    int read_size() override { return static_cast<int>(Line::bound()); }
    int read_runs() override;

    // The create protocol shared by the three: checks, a run-list coder in front of raw lines.
    static RstRead* prepare_source(RstRead* source, const char* text);
    RstEncodeCCITTStage(RstRead* source, uint32_t width, uint32_t height, const Option& option, int encode)
        : RstProcess(source), Line(width, height, option), encode_(encode) {}
private:
    int encode_;
};

class RstEncodeMH : public RstEncodeCCITTStage<RstEncodeMHLine, RstMHOption> {
public:
    // -2 without source, -3 unless 1 bit, 1 sample, reversed gray, raw lines or run lists.
    // Without option: end marker and EOLs.
    static RstEncodeMH* create(RstRead* source, const RstMHOption* option);
    using RstEncodeCCITTStage::RstEncodeCCITTStage;
};

class RstEncodeMR : public RstEncodeCCITTStage<RstEncodeMRLine, RstMROption> {
public:
    // As RstEncodeMH; without option: end marker, K = 4.
    static RstEncodeMR* create(RstRead* source, const RstMROption* option);
    using RstEncodeCCITTStage::RstEncodeCCITTStage;
};

class RstEncodeMMR : public RstEncodeCCITTStage<RstEncodeMMRLine, RstMMROption> {
public:
    // As RstEncodeMH; without option: EOFB at the end.
    static RstEncodeMMR* create(RstRead* source, const RstMMROption* option);
    using RstEncodeCCITTStage::RstEncodeCCITTStage;
};
