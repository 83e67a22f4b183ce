// The doubling stage: the ramp tables, the window schedule, and the tracers, diagonal cases and
// crossing resolver that write ramps over the doubled staircases.
#include "RstLCAI_Repair.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr int kRunLimit = 15;
constexpr uint32_t kSmallest = 32;  // the window's 32 lines; narrower images get margins first

RstLcaiRampTables g_tables;
std::once_flag g_tables_once;

void build_tables(RstLcaiRampTables& t) {
    std::memset(&t, 0, sizeof t);
    for (int n = 1; n <= 16; ++n) {
        // The step is rounded to single precision, the products taken exactly: ramp_up[7][7]
        // is 254, not 255.
        const double s = double(float(255.0 / n));
        for (int k = 0; k <= n; ++k) {
            t.ramp_up[n][k] = static_cast<unsigned char>(std::trunc(k * s));
            t.ramp_down[n][k] = static_cast<unsigned char>(std::trunc(255.0 - k * s));
        }
    }
    for (int j = 1; j <= 16; ++j) {
        const double q = double(float(255.0 / (2.0 * j * (j + 1))));
        for (int k = 0; k < j; ++k) {
            const double d2 = double(k - j) * double(k - j);
            t.quad_up[j][k] = static_cast<unsigned char>(std::trunc(d2 * q));
            t.quad_down[j][k] = static_cast<unsigned char>(std::trunc(255.0 - d2 * q));
        }
    }
}

}  // namespace

const RstLcaiRampTables& rst_lcai_ramp_tables() {
    std::call_once(g_tables_once, [] { build_tables(g_tables); });
    return g_tables;
}

// ---- the window ----

int RstLcaiRepairWindow::po(int row, int column) const {
    assert(row >= 0 && row < kOutLines && column >= 0 && column < 2 * width_ && "a repair reads inside its window");
    return out[row][column];
}

void RstLcaiRepairWindow::put(int row, int column, int value) {
    assert(row >= 0 && row < kOutLines && column >= 0 && column < 2 * width_ && "the run limits keep writes inside");
    out[row][column] = static_cast<unsigned char>(value);
}

RstLcaiRepairWindow::Ramps RstLcaiRepairWindow::ramps(int a) {
    // A ramp toward a colour starts near the other colour beside the step; which table that is
    // depends only on whether a is black.
    const RstLcaiRampTables& t = rst_lcai_ramp_tables();
    if (a != 0) return {t.ramp_up, t.ramp_down, t.quad_down, t.quad_up};
    return {t.ramp_down, t.ramp_up, t.quad_up, t.quad_down};
}

template <class Holds>
int RstLcaiRepairWindow::count_run(int start, int first, Holds holds) {
    int run = start;
    for (int i = first; run < kRunLimit && holds(i); ++i) ++run;
    return run;
}

namespace {

// One 45-degree trace: d starts at 2 and rises per matching step up to 15; s ends at the step
// that failed or, at the limit, the last one tested.
template <class Allowed, class Step, class Decline, class Write>
bool run_diagonal(int first, Allowed allowed, Step step, Decline decline, Write write) {
    int s = first, d = 2;
    while (allowed(s) && step(s) && d < kRunLimit) ++s, ++d;
    if (allowed(s) && decline(s)) return true;
    for (int m = 0; m < d; ++m) write(m, d);
    return false;
}

}  // namespace

bool RstLcaiRepairWindow::diagonal(int which, int x, int y, int xb, int yb, int a, int b, const Ramps& t) {
    const int W = width_, H = height_, r0 = 2 * y, r1 = r0 + 1, c0 = 2 * x;
    auto I = [this](int line, int column) { return px(line, column); };
    const auto q1 = t.qt1, q2 = t.qt2;
    switch (which) {
    case 0:  // DR1, up-left
        return run_diagonal(
            2, [&](int s) { return xb >= s + 1 && yb >= s + 1; },
            [&](int s) { return I(y - s, x - s) == a && I(y - s, x - s + 1) == b; },
            [&](int s) { return I(y - s, x - s) == a && I(y - s, x - s + 1) == a; },
            [&](int m, int d) {
                put(r1 - m, c0 + 2 - m, q1[d][d - 1 - m]);
                put(r1 - m, c0 + 3 - m, q2[d][m]);
            });
    case 1:  // DR2, down-right
        return run_diagonal(
            2, [&](int s) { return xb + s + 1 < W && yb + s + 1 < H; },
            [&](int s) { return I(y + s, x + s) == a && I(y + s, x + s + 1) == b; },
            [&](int s) { return I(y + s, x + s) == b && I(y + s, x + s + 1) == b; },
            [&](int m, int d) {
                put(r0 + m, c0 + m, q1[d][m]);
                put(r0 + m, c0 + m + 1, q2[d][d - 1 - m]);
            });
    case 2:  // DV1, up-left
        return run_diagonal(
            1, [&](int s) { return xb >= s + 1 && yb >= s + 1; },
            [&](int s) { return I(y - s, x - s) == a && I(y - s - 1, x - s) == b; },
            [&](int s) { return I(y - s, x - s) == b && I(y - s - 1, x - s) == b; },
            [&](int m, int d) {
                put(r1 + 2 - m, c0 + 3 - m, q1[d][m]);
                put(r1 + 1 - m, c0 + 3 - m, q2[d][d - 1 - m]);
            });
    case 3:  // DV2, down-right
        return run_diagonal(
            1, [&](int s) { return xb + s + 2 < W && yb + s + 1 < H; },
            [&](int s) { return I(y + s, x + s + 1) == b && I(y + s + 1, x + s + 1) == a; },
            [&](int s) { return I(y + s, x + s + 1) == a && I(y + s + 1, x + s + 1) == a; },
            [&](int m, int d) {
                put(r0 + m, c0 + 2 + m, q2[d][m]);
                put(r1 + m, c0 + 2 + m, q1[d][d - 1 - m]);
            });
    case 4:  // DL1, up-right
        return run_diagonal(
            2, [&](int s) { return xb + s + 1 < W && yb >= s + 1; },
            [&](int s) { return I(y - s, x + s) == a && I(y - s, x + s + 1) == b; },
            [&](int s) { return I(y - s, x + s) == b && I(y - s, x + s + 1) == b; },
            [&](int m, int d) {
                put(r1 - m, c0 + m, q1[d][m]);
                put(r1 - m, c0 + m + 1, q2[d][d - 1 - m]);
            });
    case 5:  // DL2, down-left
        return run_diagonal(
            2, [&](int s) { return xb >= s + 1 && yb + s + 1 < H; },
            [&](int s) { return I(y + s, x - s) == a && I(y + s, x - s + 1) == b; },
            [&](int s) { return I(y + s, x - s) == a && I(y + s, x - s + 1) == a; },
            [&](int m, int d) {
                put(r0 + m, c0 + 3 - m, q2[d][m]);
                put(r0 + m, c0 + 2 - m, q1[d][d - 1 - m]);
            });
    case 6:  // DV3, up-right
        return run_diagonal(
            1, [&](int s) { return xb + s + 2 < W && yb >= s + 1; },
            [&](int s) { return I(y - s, x + s + 1) == b && I(y - s - 1, x + s + 1) == a; },
            [&](int s) { return I(y - s, x + s + 1) == a && I(y - s - 1, x + s + 1) == a; },
            [&](int m, int d) {
                put(r1 + 2 - m, c0 + m, q2[d][m]);
                put(r1 + 1 - m, c0 + m, q1[d][d - 1 - m]);
            });
    default:  // DV4, down-left
        return run_diagonal(
            2, [&](int s) { return xb >= s + 1 && yb + s + 3 < H; },
            [&](int s) { return I(y + s, x - s) == a && I(y + s + 1, x - s) == b; },
            [&](int s) { return I(y + s, x - s) == b && I(y + s + 1, x - s) == b; },
            [&](int m, int d) {
                put(r0 + m, c0 + 1 - m, q1[d][m]);
                put(r1 + m, c0 + 1 - m, q2[d][d - 1 - m]);
            });
    }
}

namespace {

// Balancing of HR, VR and VL: unequal runs are evened out, the third and fourth rule moving one
// pixel of the step (set3 and set4 receive the runs after their rule).
template <class Set3, class Set4>
void balance_right(int& p, int& q, int& u, int& v, int& nu, int& nv, Set3 set3, Set4 set4) {
    if (q == p + 1) ++p, ++q, ++u, ++nu, ++nv;
    if (p == q + 1) ++p, ++q, --v, ++nu, ++nv;
    if (q == p + 2) {
        ++p, --q, ++u, ++v, ++nu, --nv;
        set3(u, v);
    }
    if (p == q + 2) {
        --p, ++q, --u, --v, --nu, ++nv;
        set4(u, v);
    }
}

}  // namespace

void RstLcaiRepairWindow::hr(int x, int y, int xb, int yb, int a, int b) {
    const int r0 = 2 * y, r1 = r0 + 1, c0 = 2 * x;
    const Ramps t = ramps(a);
    int p = count_run(2, 1, [&](int k) { return k <= xb && px(y, x - k) == a && px(y - 1, x - k) == b; });
    int q = px(y + 1, x + 2) != a ? 2 : count_run(3, 3, [&](int n) { return xb + n < width_ && px(y + 1, x + n) == a && px(y, x + n) == b; });
    if (p == 2 && q == 3) {
        if (!diagonal(0, x, y, xb, yb, a, b, t)) return;
    } else if (p == 3 && q == 2) {
        if (!diagonal(1, x, y, xb, yb, a, b, t)) return;
    } else if (p == 2 && q == 2 && po(r0, c0 + 1) != a) {
        return;
    }
    int u = c0, v = c0, nu = p - 1, nv = q;
    balance_right(p, q, u, v, nu, nv, [&](int, int vv) { put(r1, vv + 1, a); }, [&](int uu, int) { put(r0, uu + 2, b); });
    for (int m = 1; m <= nu; ++m) put(r0, u + 2 - m, t.toward_a[p][m]);
    for (int e = 2; e <= nv; ++e) put(r1, v + e, t.toward_b[q][e - 1]);
}

void RstLcaiRepairWindow::vr(int x, int y, int xb, int yb, int a, int b) {
    const int r0 = 2 * y, r1 = r0 + 1, c0 = 2 * x;
    const Ramps t = ramps(a);
    int p = px(y - 1, x) != a ? 2 : count_run(3, 2, [&](int n) { return n <= yb && px(y - n, x) == a && px(y - n, x + 1) == b; });
    int q = count_run(2, 0, [&](int k) { return yb + k < height_ - 2 && px(y + 2 + k, x + 1) == a && px(y + 2 + k, x + 2) == b; });
    if (p == 2 && q == 3) {
        if (!diagonal(2, x, y, xb, yb, a, b, t)) return;
    } else if (p == 3 && q == 2) {
        if (!diagonal(3, x, y, xb, yb, a, b, t)) return;
    } else if (p == 2 && q == 2 && po(r1, c0 + 2) != a) {
        return;
    }
    int u = r0, v = r0, nu = p - 1, nv = q;
    balance_right(p, q, u, v, nu, nv, [&](int, int vv) { put(vv + 1, c0 + 3, b); }, [&](int uu, int) { put(uu + 2, c0 + 2, a); });
    for (int m = 1; m <= nu; ++m) put(u + 2 - m, c0 + 2, t.toward_b[p][m]);
    for (int e = 2; e <= nv; ++e) put(v + e, c0 + 3, t.toward_a[q][e - 1]);
}

void RstLcaiRepairWindow::hl(int x, int y, int xb, int yb, int a, int b) {
    const int r0 = 2 * y, r1 = r0 + 1, c0 = 2 * x;
    const Ramps t = ramps(a);
    int p = count_run(2, 2, [&](int k) { return xb + k < width_ && px(y - 1, x + k) == a && px(y, x + k) == b; });
    int q = px(y + 1, x - 1) != b ? 2 : count_run(3, 2, [&](int k) { return k <= xb && px(y + 1, x - k) == b && px(y, x - k) == a; });
    if (p == 2 && q == 3) {
        if (!diagonal(4, x, y, xb, yb, a, b, t)) return;
    } else if (p == 3 && q == 2) {
        if (!diagonal(5, x, y, xb, yb, a, b, t)) return;
    } else if (p == 2 && q == 2 && po(r0, c0 + 2) != b) {
        return;
    }
    int u = c0, v = c0, nu = p, nv = q - 1;
    if (p == q + 1) ++p, ++q, v = u + 1, ++nu, ++nv;
    if (q == p + 1) ++p, ++q, --u, ++nu, ++nv;
    if (p == q + 2) {
        --p, ++q, ++u, ++v, --nu, ++nv;
        put(r0, u + 1, a);
    }
    if (q == p + 2) {
        ++p, --q, --u, --v, ++nu, --nv;
        put(r1, v + 2, b);
    }
    for (int e = 2; e <= nu; ++e) put(r0, u + e, t.toward_b[p][e - 1]);
    for (int m = 1; m <= nv; ++m) put(r1, v + 2 - m, t.toward_a[q][m]);
}

void RstLcaiRepairWindow::vl(int x, int y, int xb, int yb, int a, int b) {
    const int r0 = 2 * y, r1 = r0 + 1, c0 = 2 * x;
    const Ramps t = ramps(a);
    int p = px(y - 1, x + 1) != b ? 2 : count_run(3, 2, [&](int n) { return n <= yb && px(y - n, x) == a && px(y - n, x + 1) == b; });
    int q = count_run(2, 0, [&](int k) { return yb + k < height_ - 2 && px(y + 2 + k, x - 1) == a && px(y + 2 + k, x) == b; });
    if (p == 2 && q == 3) {
        if (!diagonal(6, x, y, xb, yb, a, b, t)) return;
    } else if (p == 3 && q == 2) {
        if (!diagonal(7, x, y, xb, yb, a, b, t)) return;
    } else if (p == 2 && q == 2 && po(r1, c0 + 1) != a) {
        return;
    }
    int u = r0, v = r0, nu = p - 1, nv = q;
    balance_right(p, q, u, v, nu, nv, [&](int, int vv) { put(vv + 1, c0, a); }, [&](int uu, int) { put(uu + 2, c0 + 1, b); });
    for (int m = 1; m <= nu; ++m) put(u + 2 - m, c0 + 1, t.toward_a[p][m]);
    for (int e = 2; e <= nv; ++e) put(v + e, c0, t.toward_b[q][e - 1]);
}

void RstLcaiRepairWindow::trace(Tracer tracer, int x, int y, int xb, int yb, int a, int b) {
    switch (tracer) {
    case kHR: hr(x, y, xb, yb, a, b); break;
    case kVR: vr(x, y, xb, yb, a, b); break;
    case kHL: hl(x, y, xb, yb, a, b); break;
    case kVL: vl(x, y, xb, yb, a, b); break;
    }
}

void RstLcaiRepairWindow::resolve_crossing(int x, int y) {
    const int r1 = 2 * y + 1, c0 = 2 * x;
    const int a = px(y, x), b = px(y, x + 1);
    auto U = [&](int c) { return px(y - 1, c); };
    auto M = [&](int c) { return px(y, c); };
    auto D = [&](int c) { return px(y + 1, c); };
    auto L = [&](int c) { return px(y + 2, c); };
    int n = 0;
    for (int c = x - 1; c <= x + 2; ++c) n += (U(c) == a) + (L(c) == a);
    n += (M(x - 1) == a) + (M(x + 2) == a) + (D(x - 1) == a) + (D(x + 2) == a);
    if (n <= 4) {
        // a is the thin diagonal.
        if (U(x + 1) != b || M(x + 2) != b) return;
        if (U(x) == b && (D(x + 2) == a || M(x - 1) == a)) {
            hr(x, y, x, y, a, b);
            hr(x, y + 1, x, y, b, a);
        } else if (D(x + 2) == b && (U(x) == a || L(x + 1) == a)) {
            vr(x, y, x, y, a, b);
            vr(x - 1, y, x, y, b, a);
        } else {
            if (po(r1, c0 + 2) == b) put(r1, c0 + 2, a);
            if (po(r1 + 1, c0 + 1) == b) put(r1 + 1, c0 + 1, a);
        }
    } else if (n >= 8) {
        // b is the thin diagonal.
        if (U(x) != a || M(x - 1) != a) return;
        if (U(x + 1) == a && (D(x - 1) == b || M(x + 2) == b)) {
            hl(x, y, x, y, a, b);
            hl(x, y + 1, x, y, b, a);
        } else if (D(x - 1) == a && (U(x + 1) == b || L(x) == b)) {
            vl(x, y, x, y, a, b);
            vl(x + 1, y, x, y, b, a);
        } else {
            if (po(r1, c0 + 1) == a) put(r1, c0 + 1, b);
            if (po(r1 + 1, c0 + 2) == a) put(r1 + 1, c0 + 2, b);
        }
    } else {
        // Balanced: carry over what earlier repairs changed around the four central pixels.
        const int r0 = r1 - 1;
        int v = po(r1, c0 + 1);
        if (v != po(r0, c0 + 1) || v != po(r1, c0)) put(r1 + 1, c0 + 1, v), put(r1, c0 + 2, v);
        v = po(r1, c0 + 2);
        if (v != po(r0, c0 + 2)) put(r1, c0 + 1, v), put(r1 + 1, c0 + 2, v);
        v = po(r1 + 1, c0 + 1);
        if (v != po(r1 + 1, c0)) put(r1, c0 + 1, v), put(r1 + 1, c0 + 2, v);
    }
}

void RstLcaiRepairWindow::scan(int j) {
    if (j + 1 >= present) return;  // the lower line lies below the image: no corner
    const unsigned char *U = in[j - 1], *M = in[j], *D = in[j + 1];
    for (int x = 1; x + 3 <= width_; ++x) {
        const int a = M[x], b = M[x + 1];
        if (a == b) continue;
        if (D[x] != a) {
            if (D[x + 1] != b) {
                resolve_crossing(x, j);
            } else if (D[x] == b && U[x] == a && M[x - 1] == a) {
                if (U[x + 1] == a) hl(x, j, x, j, a, b);
                if (D[x - 1] == a) vl(x, j, x, j, a, b);
            }
        } else if (D[x + 1] == a && U[x + 1] == b && M[x + 2] == b) {
            if (U[x] == b) hr(x, j, x, j, a, b);
            if (D[x + 2] == b) vr(x, j, x, j, a, b);
        }
    }
}

// ---- the stage ----

RstLCAI_Repair::RstLCAI_Repair(RstRead* source) : RstProcess(source), window_(RstHeader(source).width, RstHeader(source).height) {
    const RstHeader h(source);
    width_ = h.width;
    height_ = h.height;
}

RstRead* RstLCAI_Repair::create(RstRead* source) {
    static const char kText[] = "RstLCAI_Repair::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (!h.is_raw_gray8() || h.width < kSmallest || h.height < kSmallest) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstLCAI_Repair(source), guard);
}

void RstLCAI_Repair::header(RstHeader& out) {
    source_header(out);
    out.width *= 2;
    out.height *= 2;
}

bool RstLCAI_Repair::initiate() {
    in_bytes_ = std::max<size_t>(width_, size_t(std::max(first_input()->read_size(), 0)));
    try {
        in_store_.assign(RstLcaiRepairWindow::kInLines * in_bytes_, 0);
        out_store_.assign(RstLcaiRepairWindow::kOutLines * 2 * size_t(width_), 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstLCAI_Repair::initiate()");
        return false;
    }
    rst_lcai_ramp_tables();
    lay_rings();
    return true;
}

void RstLCAI_Repair::lay_rings() {
    for (int k = 0; k < RstLcaiRepairWindow::kInLines; ++k) window_.in[k] = in_store_.data() + k * in_bytes_;
    for (int r = 0; r < RstLcaiRepairWindow::kOutLines; ++r) window_.out[r] = out_store_.data() + r * 2 * size_t(width_);
    window_.present = RstLcaiRepairWindow::kInLines;
}

void RstLCAI_Repair::reset() {
    source_reset();
    lay_rings();
    line_ = 0;
    failed_ = false;
}

bool RstLCAI_Repair::fetch(int k, int out_line) {
    unsigned char* into = window_.in[k];
    if (first_input()->read(into) != int(width_)) return false;
    unsigned char *o0 = window_.out[out_line], *o1 = window_.out[out_line + 1];
    for (uint32_t i = 0; i < width_; ++i) o0[2 * i] = o0[2 * i + 1] = into[i];
    std::memcpy(o1, o0, 2 * size_t(width_));
    return true;
}

int RstLCAI_Repair::read(unsigned char* line) {
    if (failed_ || line_ >= 2 * height_) return 0;
    const uint32_t c = line_;
    constexpr int kIn = RstLcaiRepairWindow::kInLines;
    if (c == 0) {
        for (int k = 0; k < kIn; ++k)
            if (!fetch(k, 2 * k)) return failed_ = true, 0;
        for (int j = 1; j <= 16; ++j) window_.scan(j);
    } else if (c % 2 == 0) {
        std::rotate(window_.in, window_.in + 1, window_.in + kIn);
        const uint32_t top = c / 2;  // the source line now in window line 0
        if (top + kIn - 1 < height_) {
            if (!fetch(kIn - 1, 2 * kIn - 2)) return failed_ = true, 0;
        } else {
            window_.present = int(height_ - top);
        }
        window_.scan(16);
    }
    std::memcpy(line, window_.out[0], 2 * size_t(width_));
    std::rotate(window_.out, window_.out + 1, window_.out + RstLcaiRepairWindow::kOutLines);
    ++line_;
    return int(2 * width_);
}
