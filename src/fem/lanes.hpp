// Element loops that take several elements at a time. A real of a term is
// then a vector of lanes, one per element, and every operation runs on all
// lanes at once: the same operations in the same order, so each lane holds
// the very bits its element would give alone, at several times the rate of
// the divisions and products that bound such loops. Wide is the widest
// vector the build's instruction set holds in registers: four elements
// where the processor has 256-bit vectors, two elsewhere; the results are
// the same whichever it is.
//
// A term written once as a template on its real type R serves all: R =
// double for one element, R = Pair for two, R = Quad for four.
// ElementLanes<R> is the geometry of the elements of the lanes, and
// node_values gathers a nodal array at their nodes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "fem/element.hpp"

namespace fem {

// Two reals side by side, one per element, and four.
using Pair = double __attribute__((vector_size(16)));
using Quad = double __attribute__((vector_size(32)));

// The widest of them that the instruction set of the build holds in one
// register.
#if defined(__AVX__)
using Wide = Quad;
#else
using Wide = Pair;
#endif

// The number of elements a real type holds.
template <class R>
inline constexpr int lanes = static_cast<int>(sizeof(R) / sizeof(double));

// The lanes of R read from, and written to, consecutive reals in memory.
template <class R>
[[gnu::always_inline]] inline R load_lanes(const double* p) {
    R r;
    std::memcpy(&r, p, sizeof r);
    return r;
}
template <class R>
[[gnu::always_inline]] inline void store_lanes(double* p, R r) {
    std::memcpy(p, &r, sizeof r);
}

// The square root of each lane, correctly rounded as std::sqrt is.
inline double sqrt_lanes(double v) { return std::sqrt(v); }
#if defined(__SSE2__)
inline Pair sqrt_lanes(Pair v) { return reinterpret_cast<Pair>(_mm_sqrt_pd(reinterpret_cast<__m128d>(v))); }
#else
inline Pair sqrt_lanes(Pair v) { return Pair{std::sqrt(v[0]), std::sqrt(v[1])}; }
#endif
#if defined(__AVX__)
inline Quad sqrt_lanes(Quad v) { return reinterpret_cast<Quad>(_mm256_sqrt_pd(reinterpret_cast<__m256d>(v))); }
#else
inline Quad sqrt_lanes(Quad v) {
    const Pair lo = sqrt_lanes(Pair{v[0], v[1]}), hi = sqrt_lanes(Pair{v[2], v[3]});
    return Quad{lo[0], lo[1], hi[0], hi[1]};
}
#endif

// A loop over n consecutive values in lanes: four at a time, then two,
// then one; body<R>(j) takes the values from the 0-based index j.
template <class Body>
[[gnu::always_inline]] inline void over_lanes(int n, const Body& body) {
    int j = 0;
    for (; j + 4 <= n; j += 4) body.template operator()<Quad>(j);
    if (j + 2 <= n) {
        body.template operator()<Pair>(j);
        j += 2;
    }
    if (j < n) body.template operator()<double>(j);
}

// The geometry of the elements of the lanes: nodes (per lane), weights and
// twice the area.
template <class R>
struct ElementLanes {
    int n[lanes<R>][3];
    R b[3];
    R c[3];
    R A2;
};

// The value of lane l of r.
inline double lane(double r, int) { return r; }
inline double lane(Pair r, int l) { return r[l]; }
inline double lane(Quad r, int l) { return r[l]; }

template <class R, class Value, std::size_t... l>
[[gnu::always_inline]] inline R from_each_lane(const Value& value, std::index_sequence<l...>) {
    return R{value(static_cast<int>(l))...};
}

// The real whose lane l holds value(l), built in one go from its lanes (a
// lane written one at a time would pass through memory).
template <class R, class Value>
[[gnu::always_inline]] inline R from_lanes(const Value& value) {
    if constexpr (lanes<R> == 1)
        return value(0);
    else
        return from_each_lane<R>(value, std::make_index_sequence<lanes<R>>{});
}

// v in every lane of R.
template <class R>
[[gnu::always_inline]] inline R every_lane(double v) {
    return from_lanes<R>([v](int) { return v; });
}

// Whether any lane, or every lane, of a comparison's result holds (a lane
// of all ones holds, a lane of zeros does not). Four lanes are tested at
// once where the processor has 256-bit vectors.
template <class Mask>
[[gnu::always_inline]] inline bool any_lane_holds(Mask holds) {
    long any = 0;
    for (std::size_t l = 0; l < sizeof(Mask) / sizeof(holds[0]); ++l) any |= holds[l];
    return any != 0;
}
template <class Mask>
[[gnu::always_inline]] inline bool every_lane_holds(Mask holds) {
#if defined(__AVX__)
    if constexpr (sizeof(Mask) == 32) return _mm256_movemask_pd(reinterpret_cast<__m256d>(holds)) == 0xf;
#endif
    bool every = true;
    for (std::size_t l = 0; l < sizeof(Mask) / sizeof(holds[0]); ++l) every = every && holds[l] != 0;
    return every;
}

// std::max(a, b) and std::min(a, b) in each lane.
template <class R>
[[gnu::always_inline]] inline R larger_of(R a, R b) {
    if constexpr (lanes<R> == 1)
        return std::max(a, b);
    else
        return a < b ? b : a;
}
template <class R>
[[gnu::always_inline]] inline R smaller_of(R a, R b) {
    if constexpr (lanes<R> == 1)
        return std::min(a, b);
    else
        return b < a ? b : a;
}

// The elements e, e + 1, ... of the lanes, filled in place.
// The nodes of consecutive elements lie side by side in each column of
// mesh::nm, their weights side by side in elem_b and elem_c; every address
// is taken before the first store.
template <class R>
[[gnu::always_inline]] inline void element(int e, ElementLanes<R>& el) {
    const int* const nodes[3] = {&mesh::nm(e, 1), &mesh::nm(e, 2), &mesh::nm(e, 3)};
    for (int l = 0; l < lanes<R>; ++l)
        for (int i = 0; i < 3; ++i) el.n[l][i] = nodes[i][l];
    const double* const b = &elem_b(1, e);
    const double* const c = &elem_c(1, e);
    const double* const a2 = &elem_a2(e);
    for (int i = 0; i < 3; ++i) {
        el.b[i] = from_lanes<R>([&](int l) { return b[3 * l + i]; });
        el.c[i] = from_lanes<R>([&](int l) { return c[3 * l + i]; });
    }
    el.A2 = from_lanes<R>([&](int l) { return a2[l]; });
}

// a(N_k) at node k of each lane's element, for a one-based nodal array whose
// node n starts at a[(n - 1) stride].
template <class R>
[[gnu::always_inline]] inline R node_value(const double* a, const ElementLanes<R>& el, int k,
                                           std::size_t stride = 1) {
    return from_lanes<R>([&](int l) { return a[static_cast<std::size_t>(el.n[l][k] - 1) * stride]; });
}
// The values at the three nodes.
template <class R>
[[gnu::always_inline]] inline void node_values(const double* a, const ElementLanes<R>& el, R f[3],
                                               std::size_t stride = 1) {
    for (int k = 0; k < 3; ++k) f[k] = node_value(a, el, k, stride);
}

// The operators of element.hpp on lanes, in the same order of operations.
template <class R>
inline R Dx(const ElementLanes<R>& el, const R f[3]) {
    return el.b[0] * f[0] + el.b[1] * f[1] + el.b[2] * f[2];
}
template <class R>
inline R Dy(const ElementLanes<R>& el, const R f[3]) {
    return el.c[0] * f[0] + el.c[1] * f[1] + el.c[2] * f[2];
}
inline Pair average(const Pair f[3]) { return (f[0] + f[1] + f[2]) / 3.0; }
inline Quad average(const Quad f[3]) { return (f[0] + f[1] + f[2]) / 3.0; }
inline Pair total_depth(Pair eta, Pair dp) { return global::ifnlfa * eta + dp; }
inline Quad total_depth(Quad eta, Quad dp) { return global::ifnlfa * eta + dp; }

// The x and y components of a vector term, on lanes.
template <class R>
struct VecOf {
    R x;
    R y;
};
template <class R>
inline VecOf<R> operator+(VecOf<R> a, VecOf<R> b) {
    return {a.x + b.x, a.y + b.y};
}

}  // namespace fem
