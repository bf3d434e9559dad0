// Linear-triangle geometry and the discrete operators that every equation
// of the model reads: the derivative weights b and c and twice the area of
// each element, measured once, and the element gradient, the element mean,
// the total depth and the Smagorinsky viscosity, each written once here.
//
// For element e with nodes N1, N2, N3 = mesh::nm(e, 1..3) and S the mean of
// mesh::sfac at them (the spherical correction of x-derivatives):
//   b1 = (Y2 - Y3) S,  b2 = (Y3 - Y1) S,  b3 = (Y1 - Y2) S,
//   c1 = X3 - X2,      c2 = X1 - X3,      c3 = X2 - X1,
//   A2 = mesh::areas(e), twice the area,
//   Dx f = sum bi f(Ni),  Dy f = sum ci f(Ni),  so df/dx = Dx f / A2.
//
// The mesh set-up calls measure_elements once, after the element areas are
// known and checked; the continuity, momentum and every later element
// equation read the stored weights through element().
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "global/state.hpp"
#include "runtime/arrays.hpp"
#include "mesh/mesh.hpp"

namespace fem {

// The x-derivative weights b (3, MNE), the y-derivative weights c (3, MNE)
// and twice the area A2 (MNE) of every element.
inline hyloma::Array2<double> elem_b;
inline hyloma::Array2<double> elem_c;
inline hyloma::Array1<double> elem_a2;

// Measures every element of the mesh once; the arrays live to the end of the
// run.
void measure_elements();

// One element: its nodes and its geometry, gathered from the stored weights.
struct Element {
    int n[3];
    double b[3];
    double c[3];
    double A2;
};

// The geometry of element e, with its nodes in mesh::nm order, written into
// el (the element loops fill their element in place, with no copy).
inline void element(int e, Element& el) {
    for (int i = 0; i < 3; ++i) {
        el.n[i] = mesh::nm(e, i + 1);
        el.b[i] = elem_b(i + 1, e);
        el.c[i] = elem_c(i + 1, e);
    }
    el.A2 = elem_a2(e);
}
inline Element element(int e) {
    Element el;
    element(e, el);
    return el;
}

// The element factor F: 1 when all three nodes are wet and the element is
// switched on, else 0; it multiplies every element contribution.
inline int element_factor(const int n[3], int e) {
    return global::nodecode(n[0]) * global::nodecode(n[1]) * global::nodecode(n[2]) * global::noff(e);
}

// The x and y components of a vector term of an equation.
struct Vec2 {
    double x;
    double y;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }

// Dx f = b1 f1 + b2 f2 + b3 f3 of the nodal values f of an element.
inline double Dx(const double b[3], const double f[3]) { return b[0] * f[0] + b[1] * f[1] + b[2] * f[2]; }
inline double Dx(const Element& el, const double f[3]) { return Dx(el.b, f); }
// Dy f = c1 f1 + c2 f2 + c3 f3.
inline double Dy(const double c[3], const double f[3]) { return c[0] * f[0] + c[1] * f[1] + c[2] * f[2]; }
inline double Dy(const Element& el, const double f[3]) { return Dy(el.c, f); }
// The element mean (f1 + f2 + f3) / 3.
inline double average(const double f[3]) { return (f[0] + f[1] + f[2]) / 3.0; }

// The total depth of the equations, H = ifnlfa eta + DP: the finite
// amplitude switch ifnlfa = 0 keeps the still-water depth.
inline double total_depth(double eta, double dp) { return global::ifnlfa * eta + dp; }

// The physical water column DP + eta, whatever the finite amplitude switch
// says: wetting and drying judges a node by it.
inline double water_column(double eta, double dp) { return dp + eta; }

// The Smagorinsky viscosity coefficient * A * |strain| of an element, with
// A the element area and the velocity derivatives given as derivatives
// times A (area-scaled: 0.5 Dx u and so on); bounded to
// [smag_lower_lim, smag_upper_lim], the upper bound first, when bounded.
double smagorinsky_viscosity(double coefficient, double ux, double uy, double vx, double vy, bool bounded);

}  // namespace fem
