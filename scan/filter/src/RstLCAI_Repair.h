// The doubling stage of the bilevel enlargement: a two-level 8-bit image comes out at twice its
// width and height with the staircases of plain pixel doubling replaced by linear and quadratic
// gray ramps along straight and diagonal edges. Pulled one output line per read; every second
// read moves a window of 32 source lines and 64 output lines down one source line and repairs
// the edges of its middle pair of lines.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstRead.h"

// The ramps a repair writes, 17 x 17 bytes each; row n holds a ramp of run value n.
struct RstLcaiRampTables {
    unsigned char ramp_up[17][17];
    unsigned char ramp_down[17][17];
    unsigned char quad_up[17][17];
    unsigned char quad_down[17][17];
};

// The process's tables, built on the first call from any thread; every later call, on any
// thread, sees them whole.
const RstLcaiRampTables& rst_lcai_ramp_tables();

// The repair of one window position, apart from the stage so that its tracers can be driven on
// a window of a test's own. Input lines in[0..31] hold source lines, output lines out[0..63]
// their doubling; tests compare in, writes go to out only.
class RstLcaiRepairWindow {
public:
    static constexpr int kInLines = 32;
    static constexpr int kOutLines = 64;
    enum Tracer { kHR, kVR, kHL, kVL };

    RstLcaiRepairWindow(uint32_t width, uint32_t height) : width_(int(width)), height_(int(height)) {}

    // Repairs the edges between window lines j and j + 1.
    void scan(int j);
    // One tracer for block (x, y) with colours (a, b), bounded as from scan position (xb, yb).
    void trace(Tracer tracer, int x, int y, int xb, int yb, int a, int b);
    // The crossing a b over b a at (x, y).
    void resolve_crossing(int x, int y);

    unsigned char* in[kInLines] = {};
    unsigned char* out[kOutLines] = {};
    // Window lines from the top that hold lines of the image; those below count as absent.
    int present = kInLines;

private:
    struct Runs {
        int p, q, u, v, nu, nv;
    };
    struct Ramps {
        const unsigned char (*toward_a)[17];
        const unsigned char (*toward_b)[17];
        const unsigned char (*qt1)[17];
        const unsigned char (*qt2)[17];
    };

    // A source pixel, or -1 (equal to no colour) outside the image or the window.
    int px(int line, int column) const {
        return line < 0 || line >= present || column < 0 || column >= width_ ? -1 : in[line][column];
    }
    int po(int row, int column) const;
    void put(int row, int column, int value);
    static Ramps ramps(int a);
    // Runs from a start, counting each further position that holds until 15 is reached.
    template <class Holds>
    static int count_run(int start, int first, Holds holds);
    // The diagonal cases: true when the case declines (the tracer goes on).
    bool diagonal(int which, int x, int y, int xb, int yb, int a, int b, const Ramps& t);

    void hr(int x, int y, int xb, int yb, int a, int b);
    void vr(int x, int y, int xb, int yb, int a, int b);
    void hl(int x, int y, int xb, int yb, int a, int b);
    void vl(int x, int y, int xb, int yb, int a, int b);

    int width_, height_;
};

class RstLCAI_Repair final : public RstProcess {
public:
    // -2 for no source; -3 unless raw unsigned 8-bit one-sample lines without a colour map of at
    // least 32 x 32; both "RstLCAI_Repair::create()".
    static RstRead* create(RstRead* source);

    // The source's header at twice its width and height.
    void header(RstHeader& out) override;
    // The windows, and the tables once per process; false after -1 "RstLCAI_Repair::initiate()".
    bool initiate() override;
    int read(unsigned char* line) override;
    void reset() override;
    int read_size() override { return int(2 * width_); }

private:
    explicit RstLCAI_Repair(RstRead* source);
    // The next source line into input line k and its doubling into output lines 2k, 2k + 1.
    bool fetch(int k, int out_line);
    void lay_rings();

    uint32_t width_, height_;
    uint32_t line_ = 0;
    bool failed_ = false;
    size_t in_bytes_ = 0;
    std::vector<unsigned char> in_store_, out_store_;
    RstLcaiRepairWindow window_;
};
