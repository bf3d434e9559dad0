// The continuity step: start-up of the module, the load vector assembled
// element by element from the two older levels, the velocities, fluxes and
// forcing, the solve for the change of the step and the new elevation.
//
// HYLOMA_Init calls initgwce once; the time-step driver calls solvegwce once
// per step, after the boundary fluxes of the step and before wetting and
// drying. The matrix lives in gwce/matrix.cpp, the boundaries in
// gwce/boundary.cpp, the two-part lateral stress in gwce/lateral.cpp.
#include "gwce/gwce.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "boundaries/boundaries.hpp"
#include "fem/element.hpp"
#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "hyloma/stop.hpp"
#include "hyloma/unbuilt.hpp"

namespace gwce {

namespace {

constexpr int solver_unit = 33;

// Element load, step 4 of the continuity step: one pass over the elements,
// each gathering its nodal values once.
void assemble_load() {
    using namespace global;
    using mesh::nm;
    const int L = ilump;
    const bool surface_forcing = NWS != 0 || NRS != 0;
    const bool kolar_gray = CGWCE_LS_KGQ;
    const bool two_part = CGWCE_LS_2PartQ || CGWCE_LS_2PartV || CGWCE_LS_2PartSQ || CGWCE_LS_2PartSV;
    const bool local_advection = nodalattributes::loadadvectionstate;
    const auto& tau = nodalattributes::tau0var;
    const auto& E = nodalattributes::EVM;
    const double ab = a00 + b00;
    // The nodal arrays read in every element, as plain pointers (node n at
    // [n - 1]), so the gathers need no reload of the array descriptors.
    const double* const tau_p = tau.data();
    const double* const eta2_p = eta2.data();
    const double* const eta1_p = eta1.data();
    const double* const etas_p = etas.data();
    const double* const qx_p = qx1.data();
    const double* const qy_p = qy1.data();
    const double* const u_p = uu1.data();
    const double* const v_p = vv1.data();
    const double* const dp_p = mesh::DP.data();
    const std::int32_t* const wet_p = nodecode.data();
    const int* const nm_p = nm.data();
    const std::size_t mne = static_cast<std::size_t>(sizes::MNE);
    double* const lv_p = gwce_lv.data();
    const double nlfa = ifnlfa;

    for (int e = 1; e <= mesh::NE; ++e) {
        if (local_advection) nodalattributes::advectlocal(e);
        const double nlct = ifnlct, nlcat = ifnlcat;
        const std::size_t e0 = static_cast<std::size_t>(e - 1);
        const int N[3] = {nm_p[e0], nm_p[e0 + mne], nm_p[e0 + 2 * mne]};
        const double F = wet_p[N[0] - 1] * wet_p[N[1] - 1] * wet_p[N[2] - 1] * noff(e);
        const double b[3] = {fem::elem_b(1, e), fem::elem_b(2, e), fem::elem_b(3, e)};
        const double c[3] = {fem::elem_c(1, e), fem::elem_c(2, e), fem::elem_c(3, e)};
        const double A2 = fem::elem_a2(e);

        // The nodal values of the element.
        double t[3], e2[3], e1[3], es[3], qx[3], qy[3], u[3], v[3], h[3], p[3], dp[3];
        for (int k = 0; k < 3; ++k) {
            const int n = N[k];
            const std::size_t n0 = static_cast<std::size_t>(n - 1);
            t[k] = tau_p[n0];
            e2[k] = eta2_p[n0];
            e1[k] = eta1_p[n0];
            es[k] = etas_p[n0];
            qx[k] = qx_p[n0];
            qy[k] = qy_p[n0];
            u[k] = u_p[n0];
            v[k] = v_p[n0];
            dp[k] = dp_p[n0];
            h[k] = nlfa * e2[k] + dp[k];
            double pk = 0.0;
            if (surface_forcing) pk = pr1(n);
            if (CTIP) pk = pk - tip1(n);
            if (usingdynamicwaterlevelcorrection) pk = pk - dynamicwaterlevelcorrection1(n);
            p[k] = pk;
        }
        auto Dx = [&](const double* f) { return b[0] * f[0] + b[1] * f[1] + b[2] * f[2]; };
        auto Dy = [&](const double* f) { return c[0] * f[0] + c[1] * f[1] + c[2] * f[2]; };
        auto avg = [](const double* f) { return (f[0] + f[1] + f[2]) / 3.0; };

        // 1.-3. Mass and surface-gradient factors, the old levels' gradients.
        const double tavg = avg(t);
        const double m = ((1.0 / dt - tavg / 2.0) * A2 / 2.0 / dt) / 12.0;
        const double s = g * ((dp[0] + dp[1] + dp[2]) / 3.0) / (2.0 * A2);
        const double Gx2 = Dx(e2), Gy2 = Dy(e2);
        const double Gx1 = L == 0 ? Dx(e1) : 0.0;
        const double Gy1 = L == 0 ? Dy(e1) : 0.0;

        // 4. The momentum forcing vector, term by term.
        const double qxavg = avg(qx), qyavg = avg(qy);
        double WX = 0.0, WY = 0.0;
        if (surface_forcing) {
            WX = (wsx1(N[0]) + wsx1(N[1]) + wsx1(N[2])) / 3.0;
            WY = (wsy1(N[0]) + wsy1(N[1]) + wsy1(N[2])) / 3.0;
        }
        const double cor = (corif(N[0]) + corif(N[1]) + corif(N[2])) / 3.0;
        const double e2sq[3] = {e2[0] * e2[0], e2[1] * e2[1], e2[2] * e2[2]};
        const double fa = g * ifnlfa / (2.0 * A2);
        const double ph = g * avg(h) / A2;
        double BX = 0.0, BY = 0.0;
        if (C2DDI) {
            double bx[3], by[3];
            for (int k = 0; k < 3; ++k) {
                bx[k] = tkm(1, N[k]) * qx[k] + tkm(3, N[k]) * qy[k];
                by[k] = tkm(2, N[k]) * qy[k] + tkm(3, N[k]) * qx[k];
            }
            BX = avg(bx);
            BY = avg(by);
        }
        double LSX = 0.0, LSY = 0.0;
        if (kolar_gray) {
            const double Ev[3] = {E(N[0]), E(N[1]), E(N[2])};
            const double Ex = Dx(Ev) / A2, Ey = Dy(Ev) / A2, Ebar = avg(Ev) / dt;
            LSX = (Dx(qx) * Ex + Dx(qy) * Ey - Dx(es) * Ebar) / A2;
            LSY = (Dy(qx) * Ex + Dy(qy) * Ey - Dy(es) * Ebar) / A2;
        } else if (two_part) {
            const double xx[3] = {lsxx(N[0]), lsxx(N[1]), lsxx(N[2])};
            const double xy[3] = {lsxy(N[0]), lsxy(N[1]), lsxy(N[2])};
            const double yx[3] = {lsyx(N[0]), lsyx(N[1]), lsyx(N[2])};
            const double yy[3] = {lsyy(N[0]), lsyy(N[1]), lsyy(N[2])};
            LSX = (Dx(xx) + Dy(xy)) / A2;
            LSY = (Dx(yx) + Dy(yy)) / A2;
        }
        double BCX = 0.0, BCY = 0.0;
        if (CBaroclinic) {
            double bcx[3], bcy[3];
            for (int k = 0; k < 3; ++k) {
                bcx[k] = vidbcpdxoh(N[k]) * h[k];
                bcy[k] = vidbcpdyoh(N[k]) * h[k];
            }
            BCX = avg(bcx);
            BCY = avg(bcy);
        }
        const double tqx[3] = {t[0] * qx[0], t[1] * qx[1], t[2] * qx[2]};
        const double tqy[3] = {t[0] * qy[0], t[1] * qy[1], t[2] * qy[2]};
        double AX = 0.0, AY = 0.0;
        if (CGWCE_Advec_NC) {
            AX = AX + (-(nlct * (Dx(u) * qxavg + Dy(u) * qyavg)) / A2 + nlcat * avg(u) * avg(es) / dt);
            AY = AY + (-(nlct * (Dx(v) * qxavg + Dy(v) * qyavg)) / A2 + nlcat * avg(v) * avg(es) / dt);
        }
        if (CGWCE_Advec_C1) {
            const double uqx[3] = {u[0] * qx[0], u[1] * qx[1], u[2] * qx[2]};
            const double uqy[3] = {u[0] * qy[0], u[1] * qy[1], u[2] * qy[2]};
            const double vqx[3] = {v[0] * qx[0], v[1] * qx[1], v[2] * qx[2]};
            const double vqy[3] = {v[0] * qy[0], v[1] * qy[1], v[2] * qy[2]};
            AX = AX + (-(nlct * (Dx(uqx) + Dy(uqy))) / A2);
            AY = AY + (-(nlct * (Dx(vqx) + Dy(vqy))) / A2);
        }
        if (CGWCE_Advec_C2) {
            const double div = Dx(qx) + Dy(qy);
            AX = AX + (-(nlct * (avg(u) * div + Dx(u) * qxavg + Dy(u) * qyavg)) / A2);
            AY = AY + (-(nlct * (avg(v) * div + Dx(v) * qxavg + Dy(v) * qyavg)) / A2);
        }
        const double MX = WX + cor * qyavg - fa * Dx(e2sq) - ph * Dx(p) - BX + LSX - BCX + avg(tqx) + AX;
        const double MY = WY - cor * qxavg - fa * Dy(e2sq) - ph * Dy(p) - BY + LSY - BCY + avg(tqy) + AY;

        // 5. The gradient of tau0, the same for the three nodes.
        const double T = (Dx(t) * qxavg + Dy(t) * qyavg) / 6.0;

        // 6. The three node rows.
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            lv_p[N[i] - 1] += F * (m * ((2 + 2 * L) * es[i] + (1 - L) * (es[j] + es[k])) -
                                 s * (c00 * (b[i] * Gx1 + c[i] * Gy1) + ab * (b[i] * Gx2 + c[i] * Gy2)) +
                                 0.5 * (b[i] * MX + c[i] * MY) + T);
        }
    }
}

// 5. Level shift: level k becomes the old level, the new level starts at 0.
void shift_levels() {
    using namespace global;
    for (int i = 1; i <= mesh::NP; ++i) {
        if (CPRECOR) {
            etas0(i) = etas(i);
            eta0(i) = eta1(i);
        }
        eta1(i) = eta2(i);
        eta2(i) = 0.0;
    }
}

// 10. The solve for the change of the step and the new elevation.
void solve_and_update(int it) {
    using namespace global;
    const int np = mesh::NP;
    if (ilump == 0) {
        itpackv::set_limits(iparm, rparm, itmax, convcr);
        iparm[0] = itmax;
        const std::size_t table = static_cast<std::size_t>(sizes::MNP) * static_cast<std::size_t>(sizes::MNEI);
        int ier = 0;
        itpackv::jcg(np, sizes::MNP, sizes::MNEI, std::span<std::int32_t>(mesh::neitab.data(), table),
                     std::span<double>(COEF.data(), table), std::span<double>(gwce_lv.data(), gwce_lv.size()),
                     std::span<double>(etas.data(), etas.size()), std::span<std::int32_t>(iwksp.data(), iwksp.size()),
                     std::span<double>(wksp.data(), static_cast<std::size_t>(nw)), iparm, rparm, ier);
        numitr = iparm[0];
        if (ier == itpackv::ier_no_convergence) {
            if (nonconverged_solves == 0) {
                allmessage(WARNING, "The continuity equation solver did not converge in " + std::to_string(itmax) +
                                        " iterations at time step " + std::to_string(it) +
                                        "; the run goes on with its last iterate. Further such steps are counted "
                                        "and reported at the end of the run.");
            }
            ++nonconverged_solves;
        }
    } else {
        for (int i = 1; i <= np; ++i) etas(i) = coefd(i) == 0.0 ? 0.0 : gwce_lv(i) / coefd(i);
        numitr = 0;
    }
    for (int i = 1; i <= np; ++i) {
        if (nodecode(i) == 0) {
            eta2(i) = eta1(i);
            continue;
        }
        if (!std::isfinite(etas(i))) {
            allmessage(ERROR, "The elevation change at node " + std::to_string(i) + " is not finite at time step " +
                                  std::to_string(it) + ".");
            gwceTerminate();
        }
        eta2(i) = eta1(i) + nodecode(i) * etas(i);
    }
}

}  // namespace

void initgwce() {
    global::ScopedSource source("initgwce");
    using hyloma::allocate;
    const int mnp = sizes::MNP;
    // 1. Work arrays; the solver workspace holds what the solver asks for.
    allocate(lsxx, "lsxx", mnp, 0.0);
    allocate(lsxy, "lsxy", mnp, 0.0);
    allocate(lsyx, "lsyx", mnp, 0.0);
    allocate(lsyy, "lsyy", mnp, 0.0);
    allocate(etas0, "etas0", mnp, 0.0);
    allocate(eta0, "eta0", mnp, 0.0);
    allocate(iwksp, "iwksp", 3 * mnp, 0);
    const std::size_t words = std::max(static_cast<std::size_t>(4) * static_cast<std::size_t>(mnp) + 400,
                                       itpackv::workspace_size(mesh::NP, itmax));
    allocate(wksp, "wksp", static_cast<int>(words), 0.0);
    nonconverged_solves = 0;
    // 2. The element measures and matrix slots, once for the run.
    dt2 = 2.0 * global::dt;
    measure_elements();
    // 3.-4. Matrix storage and solver parameters.
    if (global::ilump != 0) {
        global::alloc_main11_lumped();
        return;
    }
    global::alloc_main11();
    itpackv::dfault(iparm, rparm);
    iparm[0] = itmax;
    iparm[1] = ISLDIA;
    iparm[3] = solver_unit;
    rparm[0] = convcr;
    nw = 4 * (itmax + mesh::NP);
}

void solvegwce(int it, double timeloc, double timeh) {
    if (global::CPRECOR) hyloma::refuse_unbuilt_feature("The predictor-corrector scheme");
    if (!global::cgwce_new) return;
    gwce_new(it, timeloc, timeh);
    if (nodalattributes::loadeleslopelim) hyloma::refuse_unbuilt_feature("The elemental slope limiter");
}

void gwce_new(int it, double timeloc, double timeh) {
    global::ScopedSource source("gwce_new");
    // 2. The matrix, when the wet/dry state changed.
    if (global::ncchange >= 1) build_matrix();
    // 3.-4. Lateral stress at the nodes, then the element load.
    if (global::CGWCE_LS_2PartQ || global::CGWCE_LS_2PartV || global::CGWCE_LS_2PartSQ || global::CGWCE_LS_2PartSV)
        compute_nodal_lateral_stress();
    assemble_load();
    // 5.-8. Level shift, boundary values, boundary integrals, boundary rows.
    shift_levels();
    set_elevation_boundary_values(timeloc, timeh);
    add_flux_boundary_integrals(it);
    set_elevation_rows();
    // 10. Solve and update.
    solve_and_update(it);
}

void gwceTerminate() {
    global::setmessagesource("gwceTerminate");
    global::allmessage(global::INFO, "HYLOMA Terminating.");
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

void report_solver_failures() {
    if (nonconverged_solves == 0) return;
    global::ScopedSource source("gwce");
    global::allmessage(global::WARNING, "The continuity equation solver did not converge in " +
                                            std::to_string(nonconverged_solves) + " time steps of this run.");
}

}  // namespace gwce
