// The nodal lateral stress of the two-part forms of the continuity equation:
// element gradients of the flux (or of the velocity) times the element
// viscosity, gathered at the nodes and divided by the wet area around each
// node (or scaled by the total depth over that area). The element loop of
// gwce_new then takes their divergence. The Kolar-Gray flux form needs no
// nodal arrays and is formed inside the element loop.
//
// gwce_new calls compute_nodal_lateral_stress once per step, before the
// element loop, when a two-part form is selected.
#include <algorithm>
#include <cmath>

#include "fem/element.hpp"
#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"

namespace gwce {

void compute_nodal_lateral_stress() {
    using namespace global;
    using mesh::nm;
    const int np = mesh::NP;
    const bool flux_form = CGWCE_LS_2PartQ || CGWCE_LS_2PartSQ;
    const bool velocity_form = CGWCE_LS_2PartV || CGWCE_LS_2PartSV;
    const bool smagorinsky = csmag_eh || SMAG_COMP_FLAG;
    const auto& E = nodalattributes::EVM;

    // 1. Start from zero.
    for (int i = 1; i <= np; ++i) lsxx(i) = lsxy(i) = lsyx(i) = lsyy(i) = 0.0;

    // 2.-3. Element viscosity times the element gradients, at its nodes.
    for (int e = 1; e <= mesh::NE; ++e) {
        const int n1 = nm(e, 1), n2 = nm(e, 2), n3 = nm(e, 3);
        const double b1 = fem::elem_b(1, e), b2 = fem::elem_b(2, e), b3 = fem::elem_b(3, e);
        const double c1 = fem::elem_c(1, e), c2 = fem::elem_c(2, e), c3 = fem::elem_c(3, e);
        const double F = nodecode(n1) * nodecode(n2) * nodecode(n3) * noff(e);
        double nu = F * ((E(n1) + E(n2) + E(n3)) / 3.0);
        if (smagorinsky) {
            const double ux = 0.5 * (b1 * uu1(n1) + b2 * uu1(n2) + b3 * uu1(n3));
            const double uy = 0.5 * (c1 * uu1(n1) + c2 * uu1(n2) + c3 * uu1(n3));
            const double vx = 0.5 * (b1 * vv1(n1) + b2 * vv1(n2) + b3 * vv1(n3));
            const double vy = 0.5 * (c1 * vv1(n1) + c2 * vv1(n2) + c3 * vv1(n3));
            nu = nu * std::sqrt((ux - vy) * (ux - vy) + (uy + vx) * (uy + vx));
            if (SMAG_COMP_FLAG) nu = std::max(smag_lower_lim, std::min(nu, smag_upper_lim));
        }
        const auto& X = flux_form ? qx1 : uu1;
        const auto& Y = flux_form ? qy1 : vv1;
        const double dxx = nu * 0.5 * (b1 * X(n1) + b2 * X(n2) + b3 * X(n3));
        const double dxy = nu * 0.5 * (c1 * X(n1) + c2 * X(n2) + c3 * X(n3));
        const double dyx = nu * 0.5 * (b1 * Y(n1) + b2 * Y(n2) + b3 * Y(n3));
        const double dyy = nu * 0.5 * (c1 * Y(n1) + c2 * Y(n2) + c3 * Y(n3));
        for (const int n : {n1, n2, n3}) {
            lsxx(n) += dxx;
            lsxy(n) += dxy;
            lsyx(n) += dyx;
            lsyy(n) += dyy;
        }
    }

    // 4. Per node: over the wet area, or times the depth over it.
    for (int i = 1; i <= np; ++i) {
        const double TA = mesh::totalarea(i);
        if (TA == 0.0) {
            lsxx(i) = lsxy(i) = lsyx(i) = lsyy(i) = 0.0;
            continue;
        }
        if (velocity_form) {
            const double r = (ifnlfa * eta2(i) + mesh::DP(i)) / TA;
            if (CGWCE_LS_2PartV) {
                lsxx(i) *= r;
                lsxy(i) *= r;
                lsyx(i) *= r;
                lsyy(i) *= r;
            } else {
                lsxx(i) *= r;
                lsyy(i) *= r;
                lsxy(i) = lsyx(i) = 0.5 * r * (lsxy(i) + lsyx(i));
            }
        }
        if (flux_form) {
            if (CGWCE_LS_2PartQ) {
                lsxx(i) /= TA;
                lsxy(i) /= TA;
                lsyx(i) /= TA;
                lsyy(i) /= TA;
            } else {
                lsxx(i) /= TA;
                lsyy(i) /= TA;
                lsxy(i) = lsyx(i) = 0.5 * (lsxy(i) + lsyx(i)) / TA;
            }
        }
    }
}

}  // namespace gwce
