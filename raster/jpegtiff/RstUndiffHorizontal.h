// The TIFF horizontal predictor (Predictor 2) undone on decoded rows, for 1-bit gray and for
// 8-bit and 16-bit pixels of 1, 3 or 4 samples. 16-bit samples are read in this host's byte
// order (RstSwapSampleBytes puts them so first).
#pragma once

#include <string>

#include "RstRead.h"

class RstUndiffHorizontal : public RstReadDecorator {
public:
    // The stage for the source's layout; None after -2 (missing source) or -3 (another layout)
    // "RstUndiffHorizontal::create()".
    static RstRead* create(RstRead* source);
    // Whether a stage undoes the predictor over raw lines of this layout.
    static bool takes(int bits, int samples);
    // The text of the refusal of another layout, naming it.
    static std::string refusal(int bits, int samples);

protected:
    explicit RstUndiffHorizontal(RstRead* source) : RstReadDecorator(source) {}
    // The source's row, or 0 when it delivered another size.
    int read_row(unsigned char* buffer);
};

class RstUndiffHorizontal1x1 : public RstUndiffHorizontal {
public:
    static RstUndiffHorizontal1x1* create(RstRead* source);
    int read(unsigned char* buffer) override;

private:
    explicit RstUndiffHorizontal1x1(RstRead* source) : RstUndiffHorizontal(source) {}
};

template <int N>
class RstUndiffHorizontal8xN : public RstUndiffHorizontal {
public:
    static RstUndiffHorizontal8xN* create(RstRead* source);
    int read(unsigned char* buffer) override;

private:
    explicit RstUndiffHorizontal8xN(RstRead* source) : RstUndiffHorizontal(source) {}
};

template <int N>
class RstUndiffHorizontal16xN : public RstUndiffHorizontal {
public:
    static RstUndiffHorizontal16xN* create(RstRead* source);
    int read(unsigned char* buffer) override;

private:
    explicit RstUndiffHorizontal16xN(RstRead* source) : RstUndiffHorizontal(source) {}
};

extern template class RstUndiffHorizontal8xN<1>;
extern template class RstUndiffHorizontal8xN<3>;
extern template class RstUndiffHorizontal8xN<4>;
extern template class RstUndiffHorizontal16xN<1>;
extern template class RstUndiffHorizontal16xN<3>;
extern template class RstUndiffHorizontal16xN<4>;
