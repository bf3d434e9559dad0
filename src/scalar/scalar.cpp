// One step of the 2D passive scalar, a lumped-mass finite-element scheme on
// the linear triangles. With C = CH1, H = ifnlfa eta1 + DP, the element
// derivative weights DXk = bk / A2, DYk = ck / A2 and A2 twice the area,
// each wet element adds to its node k
//
//   lv_b(k) += (A2/3)/dt C_k - nu sum_j K_kj C_j                      (mass, diffusion)
//             + (A2/3) (U* DXk + V* DYk) (C1 + C2 + C3)              (advection)
//             + (A2/3) S_k,                                          (source)
//   lv_a(k) += (A2/3)/dt,
//
// with K_kj = A2 (DXk DXj + DYk DYj), nu the element mean of EVC and the
// transport velocity U* = mean u + nu (sum Hk DXk) / mean H (V* likewise),
// the drift that the diffusion of a depth-integrated quantity adds along
// the depth gradient. The new value at a wet node is lv_b / lv_a; a dry
// node, or a wet node without an active element, keeps its value.
//
// The source S of a node: erosion E = (tau/0.4 - 1) 1e-5 above a bed stress
// tau of 0.4 N/m^2, deposition -2 Ws c (1 - tau/0.15) below 0.15 N/m^2, with
// tau = 1000 tk H |u|, c = CH1 / H and the settling velocity Ws = 1e-4 m/s,
// or 1e-4 (c/0.3)^1.33 above c = 0.3.
#include "scalar/scalar.hpp"

#include <cmath>

#include "fem/element.hpp"
#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"

namespace {

// The total depth of node n at the current level.
double depth(int n) { return fem::total_depth(global::eta1(n), mesh::DP(n)); }

// Erosion and deposition at node i: the source (+) or sink (-) of CH1 per
// unit time.
double bed_exchange(int i) {
    using namespace global;
    const double H = depth(i);
    const double tau = std::sqrt(uu1(i) * uu1(i) + vv1(i) * vv1(i)) * H * tk(i) * 1000.0;
    const double c = CH1(i) / H;
    const double Ws = c <= 0.3 ? 1.0e-4 : 1.0e-4 * std::pow(c / 0.3, 1.33);
    double deposition = 0.0;
    if (tau < 0.15) {
        const double D = 2.0 * Ws * c * (1.0 - tau / 0.15);
        deposition = D >= 0.0 ? -D : 0.0;
    }
    const double erosion = tau > 0.4 ? (tau / 0.4 - 1.0) * 1.0e-5 : 0.0;
    return deposition + erosion;
}

// The element's contributions to the right side of its three nodes.
void add_element_transport(int e) {
    using namespace global;
    const fem::Element el = fem::element(e);
    const double A = el.A2;
    double C[3], S[3], H[3], DX[3], DY[3], u[3], v[3], nu3[3];
    for (int k = 0; k < 3; ++k) {
        const int n = el.n[k];
        C[k] = CH1(n);
        S[k] = soursin(n);
        H[k] = depth(n);
        DX[k] = el.b[k] / A;
        DY[k] = el.c[k] / A;
        u[k] = uu1(n);
        v[k] = vv1(n);
        nu3[k] = nodalattributes::EVC(n);
    }
    const double nu = fem::average(nu3);
    const double Hbar = fem::average(H);
    const double Ustar = fem::average(u) + nu * (H[0] * DX[0] + H[1] * DX[1] + H[2] * DX[2]) / Hbar;
    const double Vstar = fem::average(v) + nu * (H[0] * DY[0] + H[1] * DY[1] + H[2] * DY[2]) / Hbar;
    const double Q = fem::element_factor(el.n, e);
    const double M = (A / 3.0) / dtdp;
    const double sum = C[0] + C[1] + C[2];
    for (int k = 0; k < 3; ++k) {
        double diffusion = 0.0;
        for (int j = 0; j < 3; ++j) diffusion += A * (DX[k] * DX[j] + DY[k] * DY[j]) * C[j];
        const int n = el.n[k];
        trans_lv_b(n) += Q * (M * C[k] - nu * diffusion + (A / 3.0) * (Ustar * DX[k] + Vstar * DY[k]) * sum +
                              (A / 3.0) * S[k]);
        trans_lv_a(n) += Q * M;
    }
}

}  // namespace

void start_passive_scalar() {
    using namespace global;
    for (int n = 1; n <= mesh::NP; ++n) CH1(n) = daconc(n) * fem::total_depth(eta2(n), mesh::DP(n));
}

void scalar_trans_2D(int, double) {
    global::ScopedSource source("scalar_trans_2D");
    using namespace global;
    for (int i = 1; i <= mesh::NP; ++i) soursin(i) = bed_exchange(i);
    for (int e = 1; e <= mesh::NE; ++e) add_element_transport(e);
    for (int i = 1; i <= mesh::NP; ++i)
        if (nodecode(i) != 0 && trans_lv_a(i) != 0.0) CH1(i) = trans_lv_b(i) / trans_lv_a(i);
}
