// Element loops that take two elements at a time. A real of a term is then
// a pair of lanes, one per element, and every operation runs on both lanes
// at once: the same operations in the same order, so each lane holds the
// very bits its element would give alone, at twice the rate of the
// divisions and products that bound such loops.
//
// A term written once as a template on its real type R serves both: R =
// double for one element, R = Pair for two. ElementLanes<R> is the geometry
// of the elements of the lanes, and node_values gathers a nodal array at
// their nodes.
#pragma once

#include <cstddef>

#include "fem/element.hpp"

namespace fem {

// Two reals side by side, one per element.
using Pair = double __attribute__((vector_size(16)));

// The number of elements a real type holds.
template <class R>
inline constexpr int lanes = static_cast<int>(sizeof(R) / sizeof(double));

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
inline void set_lane(double& r, int, double v) { r = v; }
inline void set_lane(Pair& r, int l, double v) { r[l] = v; }

// The elements e, e + 1, ... of the lanes, filled in place.
template <class R>
inline void element(int e, ElementLanes<R>& el) {
    for (int l = 0; l < lanes<R>; ++l)
        for (int i = 0; i < 3; ++i) {
            el.n[l][i] = mesh::nm(e + l, i + 1);
            set_lane(el.b[i], l, elem_b(i + 1, e + l));
            set_lane(el.c[i], l, elem_c(i + 1, e + l));
        }
    for (int l = 0; l < lanes<R>; ++l) set_lane(el.A2, l, elem_a2(e + l));
}

// a(N_k) at node k of each lane's element, for a one-based nodal array whose
// node n starts at a[(n - 1) stride].
template <class R>
inline R node_value(const double* a, const ElementLanes<R>& el, int k, std::size_t stride = 1) {
    R r;
    for (int l = 0; l < lanes<R>; ++l) set_lane(r, l, a[static_cast<std::size_t>(el.n[l][k] - 1) * stride]);
    return r;
}
// The values at the three nodes.
template <class R>
inline void node_values(const double* a, const ElementLanes<R>& el, R f[3], std::size_t stride = 1) {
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
inline Pair total_depth(Pair eta, Pair dp) { return global::ifnlfa * eta + dp; }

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
