// The element weights measured once for the run, and the operators that are
// more than one line.
#include "fem/element.hpp"

#include "global/global.hpp"
#include "mesh/mesh.hpp"

namespace fem {

// The weights are copies of the mesh geometry, so a later change to coordinates, sfac or areas
// does not reach them until this runs again.
void measure_elements() {
    using mesh::nm;
    using mesh::X;
    using mesh::Y;
    const int ne = mesh::NE;
    hyloma::allocate(elem_b, "elem_b", 3, ne, 0.0);
    hyloma::allocate(elem_c, "elem_c", 3, ne, 0.0);
    hyloma::allocate(elem_a2, "elem_a2", ne, 0.0);
    for (int e = 1; e <= ne; ++e) {
        const int n1 = nm(e, 1), n2 = nm(e, 2), n3 = nm(e, 3);
        const double S = (mesh::sfac(n1) + mesh::sfac(n2) + mesh::sfac(n3)) / 3.0;
        // For nodes (0,0), (1,0), (0,1) and S = 1, b is (-1, 1, 0) and c is (-1, 0, 1); each
        // triple sums to zero, so a constant field has no gradient.
        elem_b(1, e) = (Y(n2) - Y(n3)) * S;
        elem_b(2, e) = (Y(n3) - Y(n1)) * S;
        elem_b(3, e) = (Y(n1) - Y(n2)) * S;
        elem_c(1, e) = X(n3) - X(n2);
        elem_c(2, e) = X(n1) - X(n3);
        elem_c(3, e) = X(n2) - X(n1);
        elem_a2(e) = mesh::areas(e);
    }
}

double smagorinsky_viscosity(double coefficient, double ux, double uy, double vx, double vy, bool bounded) {
    // With ux = 3, uy = 4 and vx = vy = 0 the root is 5.
    const double nu = coefficient * std::sqrt((ux - vy) * (ux - vy) + (uy + vx) * (uy + vx));
    if (!bounded) return nu;
    // The lower limit is applied last, so it wins if the limits cross.
    return std::max(global::smag_lower_lim, std::min(nu, global::smag_upper_lim));
}

}  // namespace fem
