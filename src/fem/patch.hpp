// The patch of a node: the elements around it in the order of its neighbour
// list, and the area-weighted mean of their linear-element gradients, the
// nodal derivative of a field that the 3D terms take level by level.
//
// Row i of mesh::neitab holds i, then its edge neighbours clockwise, in
// slots 2 to NNEIGH(i). The patch walks m = 3 to NNEIGH(i) + 1: element
// patch_element(i, m) lies between the neighbours of slots m - 1 (a) and
// patch_slot(i, m) (b), the last one closing the ring back to slot 2; an
// element number 0 marks a gap (a boundary node). The nodes (i, b, a) run
// counter-clockwise, and with S the mean of mesh::sfac over them and values
// f at them, the element adds
//   area += A2,
//   x    += S ((y_b - y_a) f_i + (y_a - y_i) f_b + (y_i - y_b) f_a),
//   y    += (x_a - x_b) f_i + (x_i - x_a) f_b + (x_b - x_i) f_a,
// and the patch gradient is (x, y) / area, 0 without any area.
//
// The terms of the 3D momentum equation gather the patch once per node
// (wet_patch): each taking-part element with its coefficients cx, cy of the
// nodes (i, b, a), cx = the x-derivative weights times S and cy the
// y-derivative weights, so that sum cx f = A2 df/dx and sum cy f = A2 df/dy:
//   node i:  cx = (y_b - y_a) S,  cy = x_a - x_b,
//   node b:  cx = (y_a - y_i) S,  cy = x_i - x_a,
//   node a:  cx = (y_i - y_b) S,  cy = x_b - x_i.
// Over the patch sum A of the elements' A2:
//   gradient   (sum_e sum cx f) / A,  (sum_e sum cy f) / A,
//   Laplacian  -3 (sum_e (cx_i sum cx f + cy_i sum cy f) / A2_e) / A,
// the weak Laplacian divided by the lumped mass A / 6 of the node; both 0
// when no element takes part.
//
// Values at equal height: level k of node n stands at
// z = (sigma_k + 1) H / 2 - DP_n above the datum, H a depth of node n that
// each term names; a neighbour m is read at that height, at
// sigma = 2 (z + DP_m) / (ifnlfa eta_m + DP_m) - 1, by linear interpolation
// of its profile.
#pragma once

#include <span>
#include <type_traits>

#include "fem/element.hpp"
#include "global/global.hpp"
#include "mesh/mesh.hpp"

namespace fem {

// The element of the patch of node i at walk position m, and the slot of
// its later neighbour b.
inline int patch_element(int i, int m) { return mesh::neitabele(i, m - 2); }
inline int patch_slot(int i, int m) { return m <= mesh::nneigh(i) ? m : 2; }

// An element takes part when it exists and it and its three nodes are wet.
inline bool patch_element_takes_part(int e, int i, int a, int b) {
    return e != 0 && global::nodecode(i) * global::nodecode(a) * global::nodecode(b) * global::noff(e) != 0;
}

struct PatchSums {
    double area = 0.0;
    double x = 0.0;
    double y = 0.0;

    // Element e of the patch of node i with its neighbours a and b, and the
    // values fi, fa, fb there.
    void add(int e, int i, int a, int b, double fi, double fa, double fb) {
        using mesh::X;
        using mesh::Y;
        const double S = (mesh::sfac(i) + mesh::sfac(a) + mesh::sfac(b)) / 3.0;
        area += mesh::areas(e);
        x += S * ((Y(b) - Y(a)) * fi + (Y(a) - Y(i)) * fb + (Y(i) - Y(b)) * fa);
        y += (X(a) - X(b)) * fi + (X(i) - X(a)) * fb + (X(b) - X(i)) * fa;
    }
    double dx() const { return area == 0.0 ? 0.0 : x / area; }
    double dy() const { return area == 0.0 ? 0.0 : y / area; }
};

// One taking-part element of the patch of node i: its number, the nodes a
// and b with their slots in the row of mesh::neitab, twice its area, and
// the coefficients of its nodes in the order (i, b, a).
struct PatchElement {
    int e = 0;
    int a = 0;
    int b = 0;
    int slot_a = 0;
    int slot_b = 0;
    double area = 0.0;
    double cx[3] = {};
    double cy[3] = {};
};

// What the patch takes of a node: its number, whether it is wet
// (global::nodecode), its coordinates and its mesh::sfac.
struct PatchNode {
    int n = 0;
    int wet = 0;
    double x = 0.0;
    double y = 0.0;
    double sfac = 0.0;
};
inline PatchNode patch_node(int n) { return {n, global::nodecode(n), mesh::X(n), mesh::Y(n), mesh::sfac(n)}; }

// The element e of the patch of node i between its neighbours a and b, in
// the slots slot_a and slot_b, with its coefficients, written into p field
// by field (a whole element built aside and copied would be read back in
// pieces that the stores have not finished).
[[gnu::always_inline]] inline void set_patch_coefficients(PatchElement& p, int e, const PatchNode& i,
                                                          const PatchNode& a, const PatchNode& b, int slot_a,
                                                          int slot_b) {
    p.e = e;
    p.slot_a = slot_a;
    p.slot_b = slot_b;
    p.a = a.n;
    p.b = b.n;
    p.area = mesh::areas(e);
    const double s = (i.sfac + a.sfac + b.sfac) / 3.0;
    p.cx[0] = (b.y - a.y) * s;
    p.cx[1] = (a.y - i.y) * s;
    p.cx[2] = (i.y - b.y) * s;
    p.cy[0] = a.x - b.x;
    p.cy[1] = i.x - a.x;
    p.cy[2] = b.x - i.x;
}

// The taking-part elements of the patch of node i, in the order of its
// neighbour list, into out (room for MNEI elements); the count, and in A
// the patch sum of their A2. A node without an edge neighbour has no patch.
// Node i's values are read once for its ring, and each neighbour's once
// for the two elements it belongs to: node b of one element is node a of
// the next.
inline int wet_patch(int i, std::span<PatchElement> out, double& A) {
    A = 0.0;
    int count = 0;
    const int nn = mesh::nneigh(i);
    if (nn < 2) return 0;
    const PatchNode c = patch_node(i);
    PatchNode a = patch_node(mesh::neitab(i, 2));
    // The sum of A2 is kept at hand and given at the end, in the same order.
    double area = 0.0;
    for (int m = 3; m <= nn + 1; ++m) {
        const int e = patch_element(i, m);
        const int slot_b = patch_slot(i, m);
        const PatchNode b = patch_node(mesh::neitab(i, slot_b));
        // patch_element_takes_part, from the values at hand.
        if (e != 0 && c.wet * a.wet * b.wet * global::noff(e) != 0) {
            set_patch_coefficients(out[count], e, c, a, b, m - 1, slot_b);
            area += out[count].area;
            ++count;
        }
        a = b;
    }
    A = area;
    return count;
}

// sum cx f and sum cy f of the values f at the nodes (i, b, a) of an element
// (real, or complex with both parts alike).
// They sit in the level loops of the 3D terms, so they are always inlined.
template <class T>
[[gnu::always_inline]] inline T sum_cx(const PatchElement& p, const T f[3]) {
    return p.cx[0] * f[0] + p.cx[1] * f[1] + p.cx[2] * f[2];
}
template <class T>
[[gnu::always_inline]] inline T sum_cy(const PatchElement& p, const T f[3]) {
    return p.cy[0] * f[0] + p.cy[1] * f[1] + p.cy[2] * f[2];
}

// The weak Laplacian term of one element, (cx_i sum cx f + cy_i sum cy f) /
// A2, from the element's two sums; the patch Laplacian is -3 times their
// sum over the patch, over A.
template <class T>
[[gnu::always_inline]] inline T laplacian_term(const PatchElement& p, const T& sum_cx_f, const T& sum_cy_f) {
    return (p.cx[0] * sum_cx_f + p.cy[0] * sum_cy_f) / p.area;
}
template <class T>
[[gnu::always_inline]] inline T laplacian_term(const PatchElement& p, const T f[3]) {
    return laplacian_term(p, sum_cx(p, f), sum_cy(p, f));
}
template <class T>
T patch_laplacian(T sum_of_terms, double A) {
    return A == 0.0 ? T{} : -3.0 * sum_of_terms / A;
}
// A patch sum over A, 0 when no element takes part.
template <class T>
T patch_mean(T sum, double A) {
    return A == 0.0 ? T{} : sum / A;
}

// The patch gradient at node i of the nodal field f (f(n) real or complex:
// an array, or a function of the node) over the taking-part elements of
// its patch, A their sum of A2.
template <class T>
struct PatchGradient {
    T x{};
    T y{};
};
template <class Field>
auto patch_gradient(std::span<const PatchElement> elements, double A, int i, const Field& f) {
    using T = std::remove_cvref_t<decltype(f(i))>;
    T sx{}, sy{};
    for (const PatchElement& p : elements) {
        const T values[3] = {f(i), f(p.b), f(p.a)};
        sx += sum_cx(p, values);
        sy += sum_cy(p, values);
    }
    return PatchGradient<T>{patch_mean(sx, A), patch_mean(sy, A)};
}

// The height of a level at sigma s of a node of depth H and still-water
// depth dp, above the datum.
inline double level_height(double s, double H, double dp) { return (s + 1.0) * H / 2.0 - dp; }

// The sigma at which the column of node m, its surface at eta, reaches the
// height z. A column of no depth is met at its surface from above its bed
// and at its bottom otherwise, so its end values are read and nothing is
// divided by zero.
// The same for a column of still-water depth dp and depth total_depth(eta,
// dp), the depth given.
inline double sigma_at_height(double z, double dp, double depth) {
    const double above_bed = z + dp;
    if (depth == 0.0) return above_bed > 0.0 ? 1.0 : -1.0;
    return 2.0 * above_bed / depth - 1.0;
}
inline double sigma_at_height(double z, int m, double eta) {
    return sigma_at_height(z, mesh::DP(m), total_depth(eta, mesh::DP(m)));
}

}  // namespace fem
