// The two tridiagonal solvers; see tridiagonal.hpp.
#include "vertical/tridiagonal.hpp"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fem/lanes.hpp"
#include "global/global.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "runtime/stop.hpp"

namespace {

using Complex = std::complex<double>;

using vertical::ScaledDivisor;
using vertical::times;

// The prepared pivots of the system being solved, kept from call to call.
std::vector<ScaledDivisor> pivots;

bool is_zero(Complex z) { return z.real() == 0.0 && z.imag() == 0.0; }

// A zero pivot of the momentum system: the message and the fatal line on
// the screen and in "fort.1", then the stop.
// The solvers name themselves as the message source only here, where they
// write: on every call the naming would cost more than a small column's
// solve.
[[noreturn]] void momentum_pivot_is_zero(std::string_view message) {
    global::ScopedSource source("tridiag");
    constexpr int diagnostic_unit = 1;
    const std::string lines = io::list_line(message) + "\n" + io::list_line("*********** Fatal error *************");
    io::units::write_line(global::screenunit, lines);
    io::units::flush(global::screenunit);
    io::units::write_line(diagnostic_unit, lines);
    io::units::flush(diagnostic_unit);
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

[[noreturn]] void turbulence_solver_failed(const std::string& line) {
    global::ScopedSource source("tridag");
    io::units::write_line(global::screenunit, line);
    io::units::flush(global::screenunit);
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

}  // namespace

void tridiag(std::span<const Complex> a, std::span<Complex> b, std::span<const Complex> c, std::span<Complex> r,
             std::span<Complex> x, int n) {
    if (n > static_cast<int>(pivots.size())) pivots.resize(static_cast<std::size_t>(n));
    // 1. Elimination from the surface row down to row 2: row k - 1 loses its
    //    super-diagonal term. Each pivot is final when it divides, so its
    //    scaling is kept for the substitution.
    for (int k = n - 1; k >= 1; --k) {
        if (is_zero(b[k])) momentum_pivot_is_zero("Diagonal term in the VS matrix is zero");
        pivots[k] = ScaledDivisor(b[k]);
        const Complex rho = pivots[k].divide(c[k - 1]);
        b[k - 1] -= times(rho, a[k]);
        r[k - 1] -= times(rho, r[k]);
    }
    // 2. The bottom row stands alone; substitution upward from it.
    if (is_zero(b[0])) momentum_pivot_is_zero("B1 term in the VS matrix is zero");
    x[0] = ScaledDivisor(b[0]).divide(r[0]);
    for (int k = 1; k < n; ++k) x[k] = pivots[k].divide(r[k] - times(a[k], x[k - 1]));
}

namespace {

// L complex values, one per system, as the lanes of their real and their
// imaginary parts.
template <class R>
struct ComplexLanes {
    R re, im;
};

template <class R>
ComplexLanes<R> operator-(const ComplexLanes<R>& p, const ComplexLanes<R>& q) {
    return {p.re - q.re, p.im - q.im};
}

// The product of times, lane by lane.
template <class R>
ComplexLanes<R> times(const ComplexLanes<R>& p, const ComplexLanes<R>& q) {
    return {p.re * q.re - p.im * q.im, p.re * q.im + p.im * q.re};
}

// |v| of each lane, its sign bit cleared as std::fabs does: one operation,
// where a comparison and a choice would lengthen the chain of the
// elimination.
template <class R>
[[gnu::always_inline]] inline R magnitude(R v) {
    using Bits = decltype(R{} < R{});
    return reinterpret_cast<R>(reinterpret_cast<Bits>(v) & ~(Bits{} + (1LL << 63)));
}

// The prepared divisor of ScaledDivisor, lane by lane: each lane's larger
// part is chosen by a mask in place of a branch, so every lane gets the
// very operations ScaledDivisor does for it.
template <class R>
struct ScaledDivisorLanes {
    using Mask = decltype(R{} < R{});
    Mask imaginary_larger;
    R s, d;

    static ScaledDivisorLanes of(const ComplexLanes<R>& q) {
        ScaledDivisorLanes p;
        p.imaginary_larger = magnitude(q.im) > magnitude(q.re);
        const R larger = p.imaginary_larger ? q.im : q.re;
        const R smaller = p.imaginary_larger ? q.re : q.im;
        p.s = smaller / larger;
        p.d = larger + smaller * p.s;
        return p;
    }
    ComplexLanes<R> divide(const ComplexLanes<R>& p) const {
        // The real part is pr + pi s, or pi + pr s where the imaginary part
        // is the larger; the imaginary part pi - pr s, or pi s - pr.
        const R first = imaginary_larger ? p.im : p.re;
        const R second = imaginary_larger ? p.re : p.im;
        const R top_re = first + second * s;
        const R top_im = imaginary_larger ? p.im * s - p.re : p.im - p.re * s;
        return {top_re / d, top_im / d};
    }
};

// The lanes whose value is zero, as a mask.
template <class R>
auto zero_lanes(const ComplexLanes<R>& z) {
    return (z.re == 0.0) & (z.im == 0.0);
}

// The complex values at(l), one per lane, as lanes, and back: two or four
// values are moved whole and their parts sorted by shuffles, not one part
// at a time.
template <class R, class At>
[[gnu::always_inline]] inline ComplexLanes<R> lanes_of(const At& at) {
    using fem::Pair;
    const auto load = [&](int l) { return fem::load_lanes<Pair>(reinterpret_cast<const double*>(at(l))); };
    if constexpr (fem::lanes<R> == 2) {
        const Pair z0 = load(0), z1 = load(1);
        return {__builtin_shufflevector(z0, z1, 0, 2), __builtin_shufflevector(z0, z1, 1, 3)};
    } else {
        // {re0, im0, re2, im2} and {re1, im1, re3, im3}.
        const fem::Quad even = __builtin_shufflevector(load(0), load(2), 0, 1, 2, 3);
        const fem::Quad odd = __builtin_shufflevector(load(1), load(3), 0, 1, 2, 3);
        return {__builtin_shufflevector(even, odd, 0, 4, 2, 6), __builtin_shufflevector(even, odd, 1, 5, 3, 7)};
    }
}
template <class R, class At>
[[gnu::always_inline]] inline void put_lanes(const ComplexLanes<R>& z, const At& at) {
    using fem::Pair;
    const auto store = [&](int l, Pair v) { fem::store_lanes(reinterpret_cast<double*>(at(l)), v); };
    if constexpr (fem::lanes<R> == 2) {
        store(0, __builtin_shufflevector(z.re, z.im, 0, 2));
        store(1, __builtin_shufflevector(z.re, z.im, 1, 3));
    } else {
        const fem::Quad even = __builtin_shufflevector(z.re, z.im, 0, 4, 2, 6);
        const fem::Quad odd = __builtin_shufflevector(z.re, z.im, 1, 5, 3, 7);
        store(0, __builtin_shufflevector(even, even, 0, 1));
        store(1, __builtin_shufflevector(odd, odd, 0, 1));
        store(2, __builtin_shufflevector(even, even, 2, 3));
        store(3, __builtin_shufflevector(odd, odd, 2, 3));
    }
}

// The work of the systems side by side, kept from call to call: the
// sub- and super-diagonals, the eliminated diagonals and right sides and
// the pivots of each row, all systems of a row in the lanes of B values
// (block b of row k at B k + b).
template <class R, int B>
struct LaneWork {
    std::vector<ComplexLanes<R>> a, c, d, e;
    std::vector<ScaledDivisorLanes<R>> pivots;
    void reserve(std::size_t n) {
        const std::size_t size = n * B;
        if (a.size() >= size) return;
        a.resize(size);
        c.resize(size);
        d.resize(size);
        e.resize(size);
        pivots.resize(size);
    }
};
LaneWork<fem::Pair, 1> pair_work;
LaneWork<fem::Quad, 1> quad_work;
LaneWork<fem::Quad, 2> two_quad_work;
LaneWork<fem::Quad, 3> three_quad_work;

// body(b) for each block b of B, written out one after the other, so that
// the blocks' independent chains of divisions run side by side.
template <int B, class Body>
[[gnu::always_inline]] inline void over_blocks(const Body& body) {
    static_assert(B >= 1 && B <= 3);
    body(0);
    if constexpr (B >= 2) body(1);
    if constexpr (B >= 3) body(2);
}

// The elimination and the substitution of tridiag on the B lanes<R>
// systems at once, each system in a lane of a block.
template <class R, int B>
bool solve_side_by_side(const ComplexSystem* s, int n, LaneWork<R, B>& w) {
    constexpr int L = fem::lanes<R>;
    w.reserve(static_cast<std::size_t>(n));
    // The systems' rows into the lanes.
    for (int k = 0; k < n; ++k) {
        const auto row = static_cast<std::size_t>(k);
        over_blocks<B>([&](int b) __attribute__((always_inline)) {
            const ComplexSystem* sb = s + L * b;
            const std::size_t at = B * row + static_cast<std::size_t>(b);
            w.a[at] = lanes_of<R>([&](int l) { return &sb[l].a[row]; });
            w.c[at] = lanes_of<R>([&](int l) { return &sb[l].c[row]; });
            w.d[at] = lanes_of<R>([&](int l) { return &sb[l].b[row]; });
            w.e[at] = lanes_of<R>([&](int l) { return &sb[l].r[row]; });
        });
    }
    // The elimination goes on past a zero pivot, on the copies alone: the
    // pivots met are gathered and looked at once, before anything is
    // solved.
    auto zero_pivots = zero_lanes(w.d[0]) & 0;
    for (int k = n - 1; k >= 1; --k) {
        over_blocks<B>([&](int b) __attribute__((always_inline)) {
            const std::size_t at = static_cast<std::size_t>(B * k + b), below = at - B;
            zero_pivots |= zero_lanes(w.d[at]);
            w.pivots[at] = ScaledDivisorLanes<R>::of(w.d[at]);
            const ComplexLanes<R> rho = w.pivots[at].divide(w.c[below]);
            w.d[below] = w.d[below] - times(rho, w.a[at]);
            w.e[below] = w.e[below] - times(rho, w.e[at]);
        });
    }
    over_blocks<B>([&](int b) __attribute__((always_inline)) { zero_pivots |= zero_lanes(w.d[static_cast<std::size_t>(b)]); });
    if (fem::any_lane_holds(zero_pivots)) return false;
    ComplexLanes<R> x[B];
    over_blocks<B>([&](int b) __attribute__((always_inline)) {
        const auto at = static_cast<std::size_t>(b);
        x[b] = ScaledDivisorLanes<R>::of(w.d[at]).divide(w.e[at]);
        put_lanes(x[b], [&](int l) { return &s[L * b + l].x[0]; });
    });
    for (int k = 1; k < n; ++k) {
        const auto row = static_cast<std::size_t>(k);
        over_blocks<B>([&](int b) __attribute__((always_inline)) {
            const std::size_t at = B * row + static_cast<std::size_t>(b);
            x[b] = w.pivots[at].divide(w.e[at] - times(w.a[at], x[b]));
            put_lanes(x[b], [&](int l) { return &s[L * b + l].x[row]; });
        });
    }
    return true;
}

}  // namespace

bool tridiag_side_by_side(std::span<const ComplexSystem> systems, int n) {
    if (systems.size() == 12) return solve_side_by_side(systems.data(), n, three_quad_work);
    if (systems.size() == 8) return solve_side_by_side(systems.data(), n, two_quad_work);
    if (systems.size() == 4) return solve_side_by_side(systems.data(), n, quad_work);
    return solve_side_by_side(systems.data(), n, pair_work);
}
void tridag(std::span<const double> a, std::span<const double> b, std::span<const double> c,
            std::span<const double> r, std::span<double> u, int n, std::span<double> work) {
    // 1. The first zero on the diagonal is reported before any arithmetic;
    //    the diagonal is looked over four values at a time.
    using ZeroMask = decltype(fem::Quad{} == 0.0);
    ZeroMask zeros{};
    int k = 0;
    for (; k + 4 <= n; k += 4) zeros |= fem::load_lanes<fem::Quad>(b.data() + k) == 0.0;
    bool zero = false;
    for (int l = 0; l < 4; ++l) zero = zero || zeros[l] != 0;
    for (; k < n; ++k) zero = zero || b[k] == 0.0;
    if (zero)
        for (int row = 0; row < n; ++row)
            if (b[row] == 0.0)
                turbulence_solver_failed(io::list_line("Problem in Tridag Solver.  ", "B array value in row ",
                                                       std::int32_t{row + 1}, " = 0"));
    // 2. Forward elimination, keeping each row's factor.
    double beta = b[0];
    u[0] = r[0] / beta;
    for (int j = 1; j < n; ++j) {
        work[j] = c[j - 1] / beta;
        beta = b[j] - a[j] * work[j];
        if (beta == 0.0)
            turbulence_solver_failed(io::list_line(" Problem in Tridag Solver.  ", " BET  = 0.  Solver failed."));
        u[j] = (r[j] - a[j] * u[j - 1]) / beta;
    }
    // 3. Back substitution from the surface down.
    for (int j = n - 2; j >= 0; --j) u[j] -= work[j + 1] * u[j + 1];
}
