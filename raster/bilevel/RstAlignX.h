// Horizontal joining: sources of one height side by side, the first leftmost, each output line
// the sources' lines back to back (RstAlignX1bits for one-bit lines, RstAlignX8bits for whole
// bytes; run lists are joined by RstAlignXRLE).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstRead.h"

class RstAlignX : public RstCompose {
public:
    // The single source itself. -2 without list or with a missing source (or a joined width
    // past 32 bits); -3 unless unsigned raw lines or one-bit run lists whose height, layout,
    // colour type, coding and colour map all match the first's; -50 for depths other than 1
    // and 8 bits.
    static RstRead* create(std::vector<RstRead*>* sources);

    void header(RstHeader& out) override;
    int skip(int count) override;
    void reset() override;
    int read_size() override { return static_cast<int>(line_size_); }

protected:
    explicit RstAlignX(const std::vector<RstRead*>& sources);
    RstRead* input(size_t i) const { return static_cast<RstRead*>(inputs()[i]); }

    uint32_t total_width_ = 0;
    uint32_t line_size_ = 0;
};

class RstAlignX1bits : public RstAlignX {
public:
    // Raw one-bit lines (run lists go to RstAlignXRLE); the sources are not compared.
    static RstRead* create(std::vector<RstRead*>* sources);
    bool initiate() override;
    // The padding bits of each source are cleared before the next one is ORed in.
    int read(unsigned char* line) override;

private:
    using RstAlignX::RstAlignX;
    std::unique_ptr<unsigned char[]> work_;
    // Per source: width, packed line bytes, and whether it reads straight into the output.
    std::vector<uint32_t> widths_;
    std::vector<uint32_t> bytes_;
    std::vector<bool> direct_;
};

class RstAlignX8bits : public RstAlignX {
public:
    // Whole bytes per sample; the sources are not compared.
    static RstRead* create(std::vector<RstRead*>* sources);
    bool initiate() override;
    int read(unsigned char* line) override;

private:
    using RstAlignX::RstAlignX;
    // Only when the sources' read sizes add up to more than the output line, which direct reads
    // could then overrun.
    std::unique_ptr<unsigned char[]> work_;
};
