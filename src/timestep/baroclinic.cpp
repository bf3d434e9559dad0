// The depth-integrated baroclinic pressure gradient of a 2D run, divided by
// the total depth, at every node. For a density excess b = sigma_t / 1000
// that does not vary with depth, each wet element contributes
//
//   B = g ramp avg_k (b_k grad E + h_k grad b),  E = ifnlfa eta2,
//   h_k = (E_k + DP_k) / 2,
//
// with the gradients of the element, weighted by its area; each node takes
// the area-weighted mean over its wet elements (0 where it has none), and
// the continuity and momentum equations subtract it as the baroclinic term.
// The loop totals the wet area per node anew, so mesh::totalarea is that of
// this step's wet state.
#include "timestep/forcing.hpp"

#include "fem/element.hpp"
#include "global/global.hpp"
#include "mesh/mesh.hpp"

namespace hyloma {

namespace {

// The element's baroclinic pressure gradient, times the weight W (its area
// when it and its nodes are wet, else 0).
fem::Vec2 baroclinic_pressure_gradient(const fem::Element& el, double W) {
    using namespace global;
    const double F = ifnlfa;
    const double A = el.A2;
    double E[3], b[3], h[3], DX[3], DY[3];
    for (int k = 0; k < 3; ++k) {
        const int n = el.n[k];
        E[k] = F * eta2(n);
        b[k] = dasigt(n) / 1000.0;
        h[k] = (E[k] + mesh::DP(n)) * 0.5;
        DX[k] = el.b[k] / A;
        DY[k] = el.c[k] / A;
    }
    const double dEdx = E[0] * DX[0] + E[1] * DX[1] + E[2] * DX[2];
    const double dEdy = E[0] * DY[0] + E[1] * DY[1] + E[2] * DY[2];
    const double dbdx = b[0] * DX[0] + b[1] * DX[1] + b[2] * DX[2];
    const double dbdy = b[0] * DY[0] + b[1] * DY[1] + b[2] * DY[2];
    const double G = ramp * g;
    const double BX = ((b[0] * dEdx + h[0] * dbdx) * G + (b[1] * dEdx + h[1] * dbdx) * G +
                       (b[2] * dEdx + h[2] * dbdx) * G) * W / 3.0;
    const double BY = ((b[0] * dEdy + h[0] * dbdy) * G + (b[1] * dEdy + h[1] * dbdy) * G +
                       (b[2] * dEdy + h[2] * dbdy) * G) * W / 3.0;
    return {BX, BY};
}

}  // namespace

void set_baroclinic_gradient_2d() {
    using namespace global;
    for (int n = 1; n <= mesh::NP; ++n) mesh::totalarea(n) = 0.0;
    for (int e = 1; e <= mesh::NE; ++e) {
        const fem::Element el = fem::element(e);
        const double W = fem::element_factor(el.n, e) * el.A2 * 0.5;
        const fem::Vec2 B = baroclinic_pressure_gradient(el, W);
        for (const int n : el.n) {
            vidbcpdxoh(n) += B.x;
            vidbcpdyoh(n) += B.y;
            mesh::totalarea(n) += W;
        }
    }
    for (int n = 1; n <= mesh::NP; ++n) {
        if (mesh::totalarea(n) == 0.0) continue;
        vidbcpdxoh(n) = vidbcpdxoh(n) / mesh::totalarea(n);
        vidbcpdyoh(n) = vidbcpdyoh(n) / mesh::totalarea(n);
    }
}

}  // namespace hyloma
