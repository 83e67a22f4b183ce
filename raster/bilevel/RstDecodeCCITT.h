// RstDecodeMH, RstDecodeMR, RstDecodeMMR: stages that decode T.4 one-dimensional, T.4
// two-dimensional and T.6 coded data of their source into one-bit run lists (encode type 15),
// one line per read, for exactly the header's height. Damaged data is reported as warnings
// and delivered as far as it could be decoded; a strip of which no line can be decoded at
// all is an error.
#pragma once

#include <memory>

#include "RstBitsGettableCodeBuffer.h"
#include "RstCCITTOption.h"
#include "RstDecodeCCITTLine.h"
#include "RstRead.h"

class RstDecodeCCITTBWToRLE : public RstProcess {
public:
    void header(RstHeader& out) override;
    // One line per read; after the last line, a strip of which no line decoded is an error.
    int read(unsigned char* line) final;
    void reset() override;
    int read_size() override { return run_size_; }
    // As read, but the line goes into packed, size bytes of packed 1-bit pixels; runs is room
    // for a read's run list, which a line painted from its changing elements never fills.
    // Returns read's bytes.
    int read_packed(unsigned char* packed, int size, unsigned char* runs);

protected:
    // Decodes the next line into line; returns its bytes.
    virtual int decode_next(unsigned char* line) = 0;
    RstDecodeCCITTBWToRLE(RstRead* source, const char* prefix);
    // Reports a line that did not decode cleanly, as a warning.
    void report(int32_t state, int32_t position);
    // The data or the page ended: later lines are empty. No line decoded so far makes it an
    // error (thrown under the default observer).
    void end_of_page();
    // Starts a read: false when the height is reached; an empty line after the end.
    bool begin_line(unsigned char* line, int& bytes);
    // The EOL before a line: false at the end of the data (reported, the page ended), else
    // true with the EOL's status the state.
    bool read_eol(RstDecodeCCITT1DLine& line);
    // After a line that failed: true when the failure is the end of the data (reported, the
    // page ended).
    bool data_ended();
    // After a line that failed: the next EOL found, the failure then a warning to resume at it;
    // false when the data ends first (both reported, the page ended).
    bool resync_at_eol(RstDecodeCCITT1DLine& line);
    // The end of a read: a clean line counts as good; any other is reported, and an end of
    // page or of the data ends the page. Returns bytes.
    int end_line(int bytes);

    uint32_t lines_read_ = 0;
    uint32_t height_ = 0;
    uint32_t width_ = 0;
    RstBitsGettableCodeBuffer bits_;
    int32_t state_ = 1;
    int32_t position_ = 0;
    int run_size_ = 0;
    uint32_t good_lines_ = 0;
    bool ended_ = false;
    const char* prefix_;
    // The line read_packed paints, none under read.
    RstPackedLine* packed_ = nullptr;
};

class RstDecodeCCITT2D : public RstDecodeCCITTBWToRLE {
public:
    bool initiate() override;
    void reset() override;

protected:
    using RstDecodeCCITTBWToRLE::RstDecodeCCITTBWToRLE;
    // The line just decoded, as coded, becomes the reference line.
    void take_coded() { reference_.swap(coded_); }
    // A line decoded in part becomes the reference line as its run list gives it.
    void keep_reference(const unsigned char* runs, int bytes);
    // Where the line being decoded writes its changing elements.
    RstElementWriter coded_writer() { return RstElementWriter(coded_.get(), static_cast<int32_t>(width_)); }
    std::unique_ptr<int32_t[]> reference_;
    std::unique_ptr<int32_t[]> coded_;
};

class RstDecodeMH : public RstDecodeCCITTBWToRLE {
public:
    // -2 without source, -3 unless the source is MH coded. Without option: end marker, EOLs.
    static RstDecodeMH* create(RstRead* source, const RstMHOption* option);
    int decode_next(unsigned char* line) override;

private:
    RstDecodeMH(RstRead* source, const RstMHOption& option);
    RstMHOption option_;
    RstDecodeCCITT1DLineMH line_;
    // The elements of a line read_packed paints, made on its first line.
    std::unique_ptr<int32_t[]> elements_;
};

class RstDecodeMR : public RstDecodeCCITT2D {
public:
    // -2 without source, -3 unless the source is MR coded. Without option: end marker, EOLs.
    static RstDecodeMR* create(RstRead* source, const RstMROption* option);
    int decode_next(unsigned char* line) override;
    RstDecodeMR(RstRead* source, const RstMROption& option);

private:
    RstMROption option_;
    RstDecodeCCITT1DLineMR line1d_;
    RstDecodeCCITT2DLine line2d_;
};

class RstDecodeMMR : public RstDecodeCCITT2D {
public:
    // -2 without source, -3 unless the source is MMR coded. Without option: end marker.
    static RstDecodeMMR* create(RstRead* source, const RstMMROption* option);
    int decode_next(unsigned char* line) override;
    RstDecodeMMR(RstRead* source, const RstMMROption& option);

private:
    RstMMROption option_;
    RstDecodeCCITT2DLine line2d_;
};
