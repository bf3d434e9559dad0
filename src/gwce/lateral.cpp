// The nodal lateral stress of the two-part forms of the continuity
// equation, which the element load takes the divergence of:
//   LSX = (Dx lsxx + Dy lsxy) / A2,  LSY = (Dx lsyx + Dy lsyy) / A2,
// with, at node i, the element viscosity times the element gradients of the
// flux (or of the velocity), summed over the elements around i:
//   lsxx(i) = sum nu 0.5 Dx QX,  lsxy(i) = sum nu 0.5 Dy QX,
//   lsyx(i) = sum nu 0.5 Dx QY,  lsyy(i) = sum nu 0.5 Dy QY,
// (U, V in place of QX, QY in the velocity forms), divided by the wet area
// TA around i in the flux forms and times the total depth over it, H / TA,
// in the velocity forms. The symmetric forms share the cross terms out,
// lsxy = lsyx = (lsxy + lsyx) / 2. The element viscosity is
// nu = F avg(EVM), or with a Smagorinsky viscosity F avg(EVM) times the
// element area times the strain rate, bounded when asked. The Kolar-Gray
// flux form needs no nodal arrays and is formed inside the element loop.
//
// gwce_new calls compute_nodal_lateral_stress once per step, before the
// element loop, when a two-part form is selected.
#include "fem/element.hpp"
#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"

namespace gwce {

void compute_nodal_lateral_stress() {
    using namespace global;
    const int np = mesh::NP;
    const bool flux_form = CGWCE_LS_2PartQ || CGWCE_LS_2PartSQ;
    const bool velocity_form = CGWCE_LS_2PartV || CGWCE_LS_2PartSV;
    const bool smagorinsky = csmag_eh || SMAG_COMP_FLAG;
    const auto& E = nodalattributes::EVM;
    const auto& X = flux_form ? qx1 : uu1;
    const auto& Y = flux_form ? qy1 : vv1;

    for (int i = 1; i <= np; ++i) lsxx(i) = lsxy(i) = lsyx(i) = lsyy(i) = 0.0;

    // Each element adds its viscosity times its gradients to its nodes.
    for (int e = 1; e <= mesh::NE; ++e) {
        const fem::Element el = fem::element(e);
        const int* const n = el.n;
        const double F = fem::element_factor(n, e);
        const double Ev[3] = {E(n[0]), E(n[1]), E(n[2])};
        double nu = F * fem::average(Ev);
        if (smagorinsky) {
            const double u[3] = {uu1(n[0]), uu1(n[1]), uu1(n[2])};
            const double v[3] = {vv1(n[0]), vv1(n[1]), vv1(n[2])};
            nu = fem::smagorinsky_viscosity(nu, 0.5 * fem::Dx(el, u), 0.5 * fem::Dy(el, u), 0.5 * fem::Dx(el, v),
                                            0.5 * fem::Dy(el, v), SMAG_COMP_FLAG);
        }
        const double x[3] = {X(n[0]), X(n[1]), X(n[2])};
        const double y[3] = {Y(n[0]), Y(n[1]), Y(n[2])};
        const double dxx = nu * 0.5 * fem::Dx(el, x);
        const double dxy = nu * 0.5 * fem::Dy(el, x);
        const double dyx = nu * 0.5 * fem::Dx(el, y);
        const double dyy = nu * 0.5 * fem::Dy(el, y);
        for (int k = 0; k < 3; ++k) {
            lsxx(n[k]) += dxx;
            lsxy(n[k]) += dxy;
            lsyx(n[k]) += dyx;
            lsyy(n[k]) += dyy;
        }
    }

    // Per node: over the wet area, or times the depth over it; a node with
    // no wet area has no stress.
    for (int i = 1; i <= np; ++i) {
        const double TA = mesh::totalarea(i);
        if (TA == 0.0) {
            lsxx(i) = lsxy(i) = lsyx(i) = lsyy(i) = 0.0;
            continue;
        }
        if (velocity_form) {
            const double r = fem::total_depth(eta2(i), mesh::DP(i)) / TA;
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
