// The continuity step: start-up of the module, the load vector assembled
// element by element from the two older levels, the velocities, fluxes and
// forcing, the solve for the change of the step and the new elevation.
//
// The load of node i from element e (nodes i, j, k; factor F, L = ilump):
//   lv(i) += F [ m ((2 + 2L) ETAS(i) + (1 - L) (ETAS(j) + ETAS(k)))         mass
//              - s (C00 (bi Gx1 + ci Gy1) + (A00 + B00) (bi Gx2 + ci Gy2))  surface_gradient
//              + 0.5 (bi MX + ci MY)                                       momentum_forcing
//              + T ]                                                       tau0_gradient
// with m = ((1/DT - avg tau0/2) A2/2 / DT) / 12, s = g avg DP / (2 A2),
// Gx2 = Dx eta(k), Gx1 = Dx eta(k-1) (0 in the lumped form),
// T = (Dx tau0 QXbar + Dy tau0 QYbar) / 6, and the momentum forcing vector
//   MX = WX + f QYbar - FA Dx(eta^2) - PH Dx P - BX + LSX [- ifnlct DX] - BCX + avg(tau0 QX) + AX,
//   MY = WY - f QXbar - FA Dy(eta^2) - PH Dy P - BY + LSY [- ifnlct DY] - BCY + avg(tau0 QY) + AY,
// term by term: W surface_stress, f Qbar coriolis, FA = g ifnlfa / (2 A2)
// finite_amplitude, PH = g avg H / A2 with P = pr - tip - dwlc
// surface_pressure_gradient, B bottom_friction (with vertical levels
// bottom_stress_3d, the mean of bsx1, bsy1), LS lateral_stress (the
// Kolar-Gray or a two-part form), D momentum_dispersion (only with vertical
// levels: DX = (Dx duu1 + Dy duv1) / A2, DY = (Dx duv1 + Dy dvv1) / A2),
// BC baroclinic, avg(tau0 Q) tau0_flux,
// A advection (the NC, C1 or C2 form). Bars are element means and H is the
// total depth ifnlfa eta + DP; eta is level k, ETAS the previous change and
// Q, U, V the flux and velocity of level k, all as they are on entry. Each
// term is a function that returns its part with its sign, zero when its
// switch is off, and the load adds them in the order above, so the
// arithmetic is the same to the last bit whichever terms are on.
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
#include "fem/lanes.hpp"
#include "global/global.hpp"
#include "gwce/slope_limiter.hpp"
#include "mesh/mesh.hpp"
#include "momentum/momentum.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "subdomain/subdomain.hpp"
#include "runtime/stop.hpp"

namespace gwce {

namespace {

constexpr int solver_unit = 33;

// A two-part lateral stress form is selected.
inline bool two_part_lateral_stress() {
    using namespace global;
    return CGWCE_LS_2PartQ || CGWCE_LS_2PartV || CGWCE_LS_2PartSQ || CGWCE_LS_2PartSV;
}

// The x and y parts of a term of the momentum forcing vector MV, on the
// real type R of the element loop: double for one element, fem::Pair or
// fem::Quad for two or four side by side (fem/lanes.hpp).
using fem::Pair;
template <class R>
using Vec2 = fem::VecOf<R>;
template <class R>
constexpr Vec2<R> zero() {
    return {R{} + 0.0, R{} + 0.0};
}

// The element as the load reads it: its geometry, its factor F and the
// advection switches of the element, and the nodal values that several
// terms read, each gathered once.
template <class R>
struct LoadElement {
    fem::ElementLanes<R> geo;
    R F;
    // Advection is on (Gathered::velocity), and its switches per lane.
    bool advect;
    // P is not zero: pressure, tidal potential or the water level correction
    // is on.
    bool pressure;
    R nlct, nlcat;
    // The factors of the element that change only with tau0 and the depths
    // (element_load_factors).
    R m, s, fa, f, tx, ty, Ex, Ey, Ebar;
    // tau0, eta of levels k and k-1, the previous change, flux, velocity,
    // still-water depth, total depth H and surface pressure P at the nodes.
    R tau[3], eta2[3], eta1[3], etas[3], qx[3], qy[3], u[3], v[3], dp[3], H[3], P[3];
    // The element means of the flux.
    R qxavg, qyavg;
};

// The nodal arrays that every element reads, as plain pointers (node n at
// [n - 1]), taken once per load: a gather through them needs no reload of
// the arrays' bounds after each call.
struct NodalFields {
    const double *tau, *eta2, *eta1, *etas, *qx, *qy, *u, *v, *dp;
};
NodalFields nodal_fields() {
    using namespace global;
    return {nodalattributes::tau0var.data(),
            eta2.data(),
            eta1.data(),
            etas.data(),
            qx1.data(),
            qy1.data(),
            uu1.data(),
            vv1.data(),
            mesh::DP.data()};
}

// Which nodal values the terms that are switched on read: level k-1 only
// in the consistent form, the velocities only with advection. Advection is
// off when its switches ifnlct and ifnlcat are both 0 and no element sets
// its own (the advection state nodal attribute): its term, then a product
// with zero, is not computed at all.
struct Gathered {
    bool eta1, velocity;
};
Gathered gathered() {
    using namespace global;
    const bool form = CGWCE_Advec_NC || CGWCE_Advec_C1 || CGWCE_Advec_C2;
    return {ilump == 0, form && (nodalattributes::loadadvectionstate || ifnlct != 0 || ifnlcat != 0)};
}

// The values of the elements e, ... of the lanes for this step. The
// advection switches of each element are those nodalattributes::advectlocal
// sets for it, called here element by element. Values no term reads are
// left unset.
template <class R>
inline void gather(const NodalFields& f, Gathered want, const double* factors, int e, LoadElement<R>& el) {
    using namespace global;
    constexpr int L = fem::lanes<R>;
    const bool local_advection = nodalattributes::loadadvectionstate;
    fem::element(e, el.geo);
    el.advect = want.velocity;
    // The switches of each element, as advectlocal leaves them for it.
    double F[L], nlct[L], nlcat[L];
    for (int l = 0; l < L; ++l) {
        if (local_advection) nodalattributes::advectlocal(e + l);
        F[l] = fem::element_factor(el.geo.n[l], e + l);
        nlct[l] = ifnlct;
        nlcat[l] = ifnlcat;
    }
    el.F = fem::from_lanes<R>([&](int l) { return F[l]; });
    el.nlct = fem::from_lanes<R>([&](int l) { return nlct[l]; });
    el.nlcat = fem::from_lanes<R>([&](int l) { return nlcat[l]; });
    // The factors of consecutive elements lie one record apart.
    const double* const k = factors + static_cast<std::size_t>(load_factor_count) * (e - 1);
    const auto factor = [&](int which) {
        return fem::from_lanes<R>([&](int l) { return k[load_factor_count * l + which]; });
    };
    el.m = factor(mass_factor);
    el.s = factor(surface_gradient_factor);
    el.fa = factor(finite_amplitude_factor);
    el.f = factor(coriolis_mean);
    el.tx = factor(tau0_dx);
    el.ty = factor(tau0_dy);
    el.Ex = factor(viscosity_dx);
    el.Ey = factor(viscosity_dy);
    el.Ebar = factor(viscosity_mean);
    fem::node_values(f.tau, el.geo, el.tau);
    fem::node_values(f.eta2, el.geo, el.eta2);
    fem::node_values(f.etas, el.geo, el.etas);
    fem::node_values(f.qx, el.geo, el.qx);
    fem::node_values(f.qy, el.geo, el.qy);
    fem::node_values(f.dp, el.geo, el.dp);
    if (want.eta1) fem::node_values(f.eta1, el.geo, el.eta1);
    if (want.velocity) {
        fem::node_values(f.u, el.geo, el.u);
        fem::node_values(f.v, el.geo, el.v);
    }
    const bool surface_forcing = NWS != 0 || NRS != 0;
    el.pressure = surface_forcing || CTIP || usingdynamicwaterlevelcorrection;
    for (int k = 0; el.pressure && k < 3; ++k) {
        el.P[k] = fem::from_lanes<R>([&](int l) {
            const int n = el.geo.n[l][k];
            double p = 0.0;
            if (surface_forcing) p = pr1(n);
            if (CTIP) p = p - tip1(n);
            if (usingdynamicwaterlevelcorrection) p = p - dynamicwaterlevelcorrection1(n);
            return p;
        });
    }
    for (int k = 0; k < 3; ++k) el.H[k] = fem::total_depth(el.eta2[k], el.dp[k]);
    el.qxavg = fem::average(el.qx);
    el.qyavg = fem::average(el.qy);
}

// The element mean of a nodal array.
template <class R>
inline R element_mean(const hyloma::Array1<double>& a, const fem::ElementLanes<R>& g) {
    R f[3];
    fem::node_values(a.data(), g, f);
    return fem::average(f);
}

// W: the mean surface stress (wind, and waves when NRS is set), when
// meteorological or wave forcing is on.
template <class R>
inline Vec2<R> surface_stress(const LoadElement<R>& el) {
    if (global::NWS == 0 && global::NRS == 0) return zero<R>();
    return {element_mean(global::wsx1, el.geo), element_mean(global::wsy1, el.geo)};
}

// f (QYbar, -QXbar): the Coriolis force on the mean flux, with the mean
// Coriolis parameter.
template <class R>
inline Vec2<R> coriolis(const LoadElement<R>& el) {
    return {el.f * el.qyavg, -(el.f * el.qxavg)};
}

// -FA grad(eta^2), FA = g ifnlfa / (2 A2): the finite-amplitude part of the
// surface gradient, with the squares taken node by node; ifnlfa = 0 makes it
// zero.
template <class R>
inline Vec2<R> finite_amplitude(const LoadElement<R>& el) {
    const R sq[3] = {el.eta2[0] * el.eta2[0], el.eta2[1] * el.eta2[1], el.eta2[2] * el.eta2[2]};
    return {-(el.fa * fem::Dx(el.geo, sq)), -(el.fa * fem::Dy(el.geo, sq))};
}

// -PH grad P, PH = g avg H / A2: the gradient of the atmospheric pressure
// head less the tidal potential and the dynamic water level correction
// (each part gathered only when its switch is on).
template <class R>
inline Vec2<R> surface_pressure_gradient(const LoadElement<R>& el) {
    // No P: the gradient of zeros, -(PH 0) = -0, which adds nothing.
    if (!el.pressure) return {-(R{} + 0.0), -(R{} + 0.0)};
    const R ph = global::g * fem::average(el.H) / el.geo.A2;
    return {-(ph * fem::Dx(el.geo, el.P)), -(ph * fem::Dy(el.geo, el.P))};
}

// -B: the mean bottom stress of the friction tensor of a 2D run,
// (tkm1 QX + tkm3 QY, tkm2 QY + tkm3 QX) node by node.
template <class R>
inline Vec2<R> bottom_friction(const LoadElement<R>& el) {
    if (!global::C2DDI) return zero<R>();
    // The three components of node n lie side by side.
    const double* const t = global::tkm.data();
    R bx[3], by[3];
    for (int k = 0; k < 3; ++k) {
        const R t1 = fem::node_value(t, el.geo, k, 3), t2 = fem::node_value(t + 1, el.geo, k, 3),
                t3 = fem::node_value(t + 2, el.geo, k, 3);
        bx[k] = t1 * el.qx[k] + t3 * el.qy[k];
        by[k] = t2 * el.qy[k] + t3 * el.qx[k];
    }
    return {-fem::average(bx), -fem::average(by)};
}

// LS, Kolar-Gray flux form: (Dx QX Ex + Dx QY Ey - Dx ETAS Ebar) / A2 and
// the same with Dy, with Ex = Dx E / A2, Ey = Dy E / A2, Ebar = avg E / DT
// of the eddy viscosity E.
template <class R>
inline Vec2<R> lateral_stress_kolar_gray(const LoadElement<R>& el) {
    if (!global::CGWCE_LS_KGQ) return zero<R>();
    const fem::ElementLanes<R>& g = el.geo;
    return {(fem::Dx(g, el.qx) * el.Ex + fem::Dx(g, el.qy) * el.Ey - fem::Dx(g, el.etas) * el.Ebar) / g.A2,
            (fem::Dy(g, el.qx) * el.Ex + fem::Dy(g, el.qy) * el.Ey - fem::Dy(g, el.etas) * el.Ebar) / g.A2};
}

// LS, two-part forms: the divergence of the nodal stress of
// gwce/lateral.cpp, ((Dx lsxx + Dy lsxy) / A2, (Dx lsyx + Dy lsyy) / A2).
template <class R>
inline Vec2<R> lateral_stress_two_part(const LoadElement<R>& el) {
    if (!two_part_lateral_stress()) return zero<R>();
    R xx[3], xy[3], yx[3], yy[3];
    fem::node_values(lsxx.data(), el.geo, xx);
    fem::node_values(lsxy.data(), el.geo, xy);
    fem::node_values(lsyx.data(), el.geo, yx);
    fem::node_values(lsyy.data(), el.geo, yy);
    return {(fem::Dx(el.geo, xx) + fem::Dy(el.geo, xy)) / el.geo.A2,
            (fem::Dx(el.geo, yx) + fem::Dy(el.geo, yy)) / el.geo.A2};
}

// LS: the lateral stress of the form the run selected (one form is).
template <class R>
inline Vec2<R> lateral_stress(const LoadElement<R>& el) {
    return lateral_stress_kolar_gray(el) + lateral_stress_two_part(el);
}

// -BC: the mean depth-integrated baroclinic pressure gradient,
// avg(vidbcpdxoh H) and avg(vidbcpdyoh H) node by node.
template <class R>
inline Vec2<R> baroclinic(const LoadElement<R>& el) {
    if (!global::CBaroclinic) return zero<R>();
    R bcx[3], bcy[3];
    for (int k = 0; k < 3; ++k) {
        bcx[k] = fem::node_value(global::vidbcpdxoh.data(), el.geo, k) * el.H[k];
        bcy[k] = fem::node_value(global::vidbcpdyoh.data(), el.geo, k) * el.H[k];
    }
    return {-fem::average(bcx), -fem::average(bcy)};
}

// avg(tau0 Q): the mean of the nodal products of tau0 and the flux, which
// the weighting of the wave continuity equation adds to the momentum.
template <class R>
inline Vec2<R> tau0_flux(const LoadElement<R>& el) {
    const R tqx[3] = {el.tau[0] * el.qx[0], el.tau[1] * el.qx[1], el.tau[2] * el.qx[2]};
    const R tqy[3] = {el.tau[0] * el.qy[0], el.tau[1] * el.qy[1], el.tau[2] * el.qy[2]};
    return {fem::average(tqx), fem::average(tqy)};
}

// A, non-conservative form, its spatial part:
// -ifnlct (Dx U QXbar + Dy U QYbar) / A2, and the same with V.
template <class R>
inline Vec2<R> advection_nc_spatial(const LoadElement<R>& el) {
    const fem::ElementLanes<R>& g = el.geo;
    return {-(el.nlct * (fem::Dx(g, el.u) * el.qxavg + fem::Dy(g, el.u) * el.qyavg)) / g.A2,
            -(el.nlct * (fem::Dx(g, el.v) * el.qxavg + fem::Dy(g, el.v) * el.qyavg)) / g.A2};
}

// A, non-conservative form, its time-derivative part: ifnlcat times the mean
// velocity (ubar, vbar) times the rate of the surface, the mean elevation
// change over the interval.
template <class R>
inline Vec2<R> advection_nc_time(const LoadElement<R>& el, R ubar, R vbar, R change, double interval) {
    return {el.nlcat * ubar * change / interval, el.nlcat * vbar * change / interval};
}

// A, non-conservative form:
// -ifnlct (Dx U QXbar + Dy U QYbar) / A2 + ifnlcat avg U avg ETAS / DT, and
// the same with V.
template <class R>
inline Vec2<R> advection_nc(const LoadElement<R>& el) {
    if (!global::CGWCE_Advec_NC) return zero<R>();
    return advection_nc_spatial(el) +
           advection_nc_time(el, fem::average(el.u), fem::average(el.v), fem::average(el.etas), global::dt);
}

// A, conservative form 1: -ifnlct (Dx(U QX) + Dy(U QY)) / A2 and the same
// with V, the products node by node.
template <class R>
inline Vec2<R> advection_c1(const LoadElement<R>& el) {
    if (!global::CGWCE_Advec_C1) return zero<R>();
    R uqx[3], uqy[3], vqx[3], vqy[3];
    for (int k = 0; k < 3; ++k) {
        uqx[k] = el.u[k] * el.qx[k];
        uqy[k] = el.u[k] * el.qy[k];
        vqx[k] = el.v[k] * el.qx[k];
        vqy[k] = el.v[k] * el.qy[k];
    }
    const fem::ElementLanes<R>& g = el.geo;
    return {-(el.nlct * (fem::Dx(g, uqx) + fem::Dy(g, uqy))) / g.A2,
            -(el.nlct * (fem::Dx(g, vqx) + fem::Dy(g, vqy))) / g.A2};
}

// A, conservative form 2:
// -ifnlct (avg U (Dx QX + Dy QY) + Dx U QXbar + Dy U QYbar) / A2 and the
// same with V.
template <class R>
inline Vec2<R> advection_c2(const LoadElement<R>& el) {
    if (!global::CGWCE_Advec_C2) return zero<R>();
    const fem::ElementLanes<R>& g = el.geo;
    const R div = fem::Dx(g, el.qx) + fem::Dy(g, el.qy);
    return {-(el.nlct * (fem::average(el.u) * div + fem::Dx(g, el.u) * el.qxavg + fem::Dy(g, el.u) * el.qyavg)) /
                g.A2,
            -(el.nlct * (fem::average(el.v) * div + fem::Dx(g, el.v) * el.qxavg + fem::Dy(g, el.v) * el.qyavg)) /
                g.A2};
}

// A: the advective terms of the form the run selected; were several set,
// they would add in this order.
template <class R>
inline Vec2<R> advection(const LoadElement<R>& el) {
    if (!el.advect) return zero<R>();
    return advection_nc(el) + advection_c1(el) + advection_c2(el);
}

// -B of a run with vertical levels: the mean bottom stress that the
// vertical solution of the last step left in bsx1, bsy1.
template <class R>
inline Vec2<R> bottom_stress_3d(const LoadElement<R>& el) {
    return {-element_mean(global::bsx1, el.geo), -element_mean(global::bsy1, el.geo)};
}

// -ifnlct D of a run with vertical levels: the divergence of the
// depth-integrated momentum dispersion of the vertical profile,
// ((Dx duu + Dy duv) / A2, (Dx duv + Dy dvv) / A2).
template <class R>
inline Vec2<R> momentum_dispersion(const LoadElement<R>& el) {
    R uu[3], uv[3], vv[3];
    fem::node_values(global::duu1.data(), el.geo, uu);
    fem::node_values(global::duv1.data(), el.geo, uv);
    fem::node_values(global::dvv1.data(), el.geo, vv);
    const fem::ElementLanes<R>& g = el.geo;
    return {-(el.nlct * ((fem::Dx(g, uu) + fem::Dy(g, uv)) / g.A2)),
            -(el.nlct * ((fem::Dx(g, uv) + fem::Dy(g, vv)) / g.A2))};
}

// MV, the momentum forcing vector of the element: its terms in their order.
// With vertical levels the bottom stress comes from the vertical solution
// and the dispersion of its profile joins in after the lateral stress.
template <class R>
inline Vec2<R> momentum_forcing_vector(const LoadElement<R>& el) {
    if (global::C3D) {
        return surface_stress(el) + coriolis(el) + finite_amplitude(el) + surface_pressure_gradient(el) +
               bottom_stress_3d(el) + lateral_stress(el) + momentum_dispersion(el) + baroclinic(el) +
               tau0_flux(el) + advection(el);
    }
    return surface_stress(el) + coriolis(el) + finite_amplitude(el) + surface_pressure_gradient(el) +
           bottom_friction(el) + lateral_stress(el) + baroclinic(el) + tau0_flux(el) + advection(el);
}

// The parts of the node rows that are the same for the three nodes: the
// mass factor m, the surface-gradient factor s (on the still-water depth;
// the finite amplitude enters through MV) and the gradients of levels k and
// k-1, the latter where old_level_gradient asks for it (the consistent form).
template <class R>
struct RowFactors {
    int L;
    R m, s, Gx2, Gy2, Gx1, Gy1;
    // The time weights of level k-1 and of level k.
    double c00, ab;
};
template <class R>
inline RowFactors<R> row_factors(const LoadElement<R>& el, bool old_level_gradient) {
    const fem::ElementLanes<R>& g = el.geo;
    const int L = global::ilump;
    return {L,
            el.m,
            el.s,
            fem::Dx(g, el.eta2),
            fem::Dy(g, el.eta2),
            old_level_gradient ? fem::Dx(g, el.eta1) : R{} + 0.0,
            old_level_gradient ? fem::Dy(g, el.eta1) : R{} + 0.0,
            c00,
            a00 + b00};
}

// Mass of row i (j, k the other two nodes), the previous change weighted by
// the mass matrix: m ((2 + 2L) ETAS(i) + (1 - L) (ETAS(j) + ETAS(k))).
template <class R>
inline R mass(const LoadElement<R>& el, const RowFactors<R>& r, int i, int j, int k) {
    return r.m * ((2 + 2 * r.L) * el.etas[i] + (1 - r.L) * (el.etas[j] + el.etas[k]));
}

// Surface gradient of row i, the old levels through the stiffness:
// -s (C00 (bi Gx1 + ci Gy1) + (A00 + B00) (bi Gx2 + ci Gy2)).
template <class R>
inline R surface_gradient(const LoadElement<R>& el, const RowFactors<R>& r, int i) {
    const R b = el.geo.b[i], c = el.geo.c[i];
    return -(r.s * (r.c00 * (b * r.Gx1 + c * r.Gy1) + r.ab * (b * r.Gx2 + c * r.Gy2)));
}

// Momentum forcing of row i, MV against the gradient of the test function:
// 0.5 (bi MX + ci MY).
template <class R>
inline R momentum_forcing(const LoadElement<R>& el, Vec2<R> MV, int i) {
    return 0.5 * (el.geo.b[i] * MV.x + el.geo.c[i] * MV.y);
}

// T, the gradient of tau0 along the mean flux, the same for the three rows:
// (Dx tau0 QXbar + Dy tau0 QYbar) / 6.
template <class R>
inline R tau0_gradient(const LoadElement<R>& el) {
    return (el.tx * el.qxavg + el.ty * el.qyavg) / 6.0;
}

// The load of row i (j, k the other two nodes): its terms in their order,
// times the element factor.
template <class R>
inline R row_load(const LoadElement<R>& el, const RowFactors<R>& r, Vec2<R> MV, R T, int i, int j, int k) {
    return el.F * (mass(el, r, i, j, k) + surface_gradient(el, r, i) + momentum_forcing(el, MV, i) + T);
}

// The elements e, ... of the lanes: their three node rows, added to lv
// element by element in the order of the elements.
template <class R>
inline void add_element_rows(const NodalFields& fields, Gathered want, const double* factors, int e,
                             double* lv) {
    LoadElement<R> el;
    gather(fields, want, factors, e, el);
    // The row factors first: their chain of divisions then runs alongside
    // the forcing terms.
    const RowFactors<R> r = row_factors(el, global::ilump == 0);
    const Vec2<R> MV = momentum_forcing_vector(el);
    const R T = tau0_gradient(el);
    const R rows[3] = {row_load(el, r, MV, T, 0, 1, 2), row_load(el, r, MV, T, 1, 2, 0),
                       row_load(el, r, MV, T, 2, 0, 1)};
    for (int l = 0; l < fem::lanes<R>; ++l)
        for (int k = 0; k < 3; ++k) lv[el.geo.n[l][k] - 1] += fem::lane(rows[k], l);
}

}  // namespace

// The element load: one pass over the elements, as many at a time as the
// widest lanes hold (the last ones two or one at a time), each
// gathered once, its three node rows added to gwce_lv.
void assemble_load() {
    const NodalFields fields = nodal_fields();
    const Gathered want = gathered();
    if (!load_factors_ready) measure_load_factors();
    const double* const factors = element_load_factors.data();
    double* const lv = global::gwce_lv.data();
    const int ne = mesh::NE;
    constexpr int wide = fem::lanes<fem::Wide>;
    int e = 1;
    for (; e + wide - 1 <= ne; e += wide) add_element_rows<fem::Wide>(fields, want, factors, e, lv);
    for (; e + 1 <= ne; e += 2) add_element_rows<Pair>(fields, want, factors, e, lv);
    if (e <= ne) add_element_rows<double>(fields, want, factors, e, lv);
}

namespace {

// Level shift: level k becomes the old level, the new level starts at 0;
// a predictor-corrector run keeps the entry values for its corrector pass.
void shift_levels() {
    using namespace global;
    if (!CPRECOR) {
        // The arrays exchanged, the new level cleared.
        swap_values(eta1, eta2);
        eta2.fill(0.0);
        return;
    }
    for (int i = 1; i <= mesh::NP; ++i) {
        etas0(i) = etas(i);
        eta0(i) = eta1(i);
        eta1(i) = eta2(i);
        eta2(i) = 0.0;
    }
}

}  // namespace

// The solve for the change of the step, by the Jacobi conjugate-gradient
// solver or by the lumped division, and the new elevation
// eta2 = eta1 + nodecode etas: a dry node keeps its level-k elevation.
void solve_and_update(int it) {
    using namespace global;
    const int np = mesh::NP;
    if (ilump == 0) {
        itpackv::set_limits(iparm, rparm, itmax, convcr);
        iparm[0] = itmax;
        const std::size_t table = static_cast<std::size_t>(sizes::MNP) * static_cast<std::size_t>(sizes::MNEI);
        const std::span<double> rhs(gwce_lv.data(), gwce_lv.size()), u(etas.data(), etas.size());
        const std::span<double> work(wksp.data(), static_cast<std::size_t>(nw));
        int ier = 0;
        if (scaled_matrix.ready) {
            itpackv::jcg_kept(scaled_matrix, rhs, u, work, iparm, rparm, ier);
        } else {
            itpackv::jcg(np, sizes::MNP, sizes::MNEI, std::span<std::int32_t>(mesh::neitab.data(), table),
                         std::span<double>(COEF.data(), table), rhs, u,
                         std::span<std::int32_t>(iwksp.data(), iwksp.size()), work, iparm, rparm, ier);
        }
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

void measure_load_factors() {
    using namespace global;
    const auto& tau = nodalattributes::tau0var;
    const auto& E = nodalattributes::EVM;
    for (int e = 1; e <= mesh::NE; ++e) {
        const fem::Element el = fem::element(e);
        const int* const N = el.n;
        double* const k = &element_load_factors(1, e);
        const double t[3] = {tau(N[0]), tau(N[1]), tau(N[2])};
        const double dp[3] = {mesh::DP(N[0]), mesh::DP(N[1]), mesh::DP(N[2])};
        const double f[3] = {corif(N[0]), corif(N[1]), corif(N[2])};
        k[mass_factor] = ((1.0 / dt - fem::average(t) / 2.0) * el.A2 / 2.0 / dt) / 12.0;
        k[surface_gradient_factor] = global::g * fem::average(dp) / (2.0 * el.A2);
        k[finite_amplitude_factor] = global::g * ifnlfa / (2.0 * el.A2);
        k[coriolis_mean] = fem::average(f);
        k[tau0_dx] = fem::Dx(el, t);
        k[tau0_dy] = fem::Dy(el, t);
        k[viscosity_dx] = k[viscosity_dy] = k[viscosity_mean] = 0.0;
        if (CGWCE_LS_KGQ) {
            const double Ev[3] = {E(N[0]), E(N[1]), E(N[2])};
            k[viscosity_dx] = fem::Dx(el, Ev) / el.A2;
            k[viscosity_dy] = fem::Dy(el, Ev) / el.A2;
            k[viscosity_mean] = fem::average(Ev) / dt;
        }
    }
    load_factors_ready = true;
}

void initgwce() {
    global::ScopedSource source("initgwce");
    using hyloma::allocate;
    const int mnp = sizes::MNP;
    // The work arrays; the solver workspace holds what the solver asks for.
    allocate(lsxx, "lsxx", mnp, 0.0);
    allocate(lsxy, "lsxy", mnp, 0.0);
    allocate(lsyx, "lsyx", mnp, 0.0);
    allocate(lsyy, "lsyy", mnp, 0.0);
    allocate(etas0, "etas0", mnp, 0.0);
    allocate(element_load_factors, "element_load_factors", load_factor_count, mesh::NE, 0.0);
    allocate(front_elements, "front_elements", mesh::NE, 0);
    allocate(front_flags, "front_flags", mesh::NE, 0);
    load_factors_ready = false;
    allocate(eta0, "eta0", mnp, 0.0);
    allocate(iwksp, "iwksp", 3 * mnp, 0);
    const std::size_t words = std::max(static_cast<std::size_t>(4) * static_cast<std::size_t>(mnp) + 400,
                                       itpackv::workspace_size(mesh::NP, itmax));
    allocate(wksp, "wksp", static_cast<int>(words), 0.0);
    nonconverged_solves = 0;
    if (nodalattributes::loadeleslopelim) init_slope_limiter();
    // The matrix slots of the elements, once for the run.
    dt2 = 2.0 * global::dt;
    measure_elements();
    // The matrix storage, and the solver parameters of the consistent form.
    if (global::ilump != 0) {
        global::alloc_main11_lumped();
        return;
    }
    global::alloc_main11();
    const int table = mnp * sizes::MNEI;
    allocate(coef_scaled, "coef_scaled", table, 0.0);
    allocate(jcoef_scaled, "jcoef_scaled", table, 0);
    allocate(coef_root, "coef_root", mnp, 0.0);
    allocate(coef_scratch, "coef_scratch", mnp, 0.0);
    allocate(coef_pending, "coef_pending", 2 * mnp, 0);
    allocate(coef_row_start, "coef_row_start", mnp + 1, 0);
    allocate(coef_columns, "coef_columns", table, 0);
    allocate(coef_values, "coef_values", table, 0.0);
    scaled_matrix = itpackv::ScaledMatrix{};
    scaled_matrix.jcoef = std::span<std::int32_t>(jcoef_scaled.data(), jcoef_scaled.size());
    scaled_matrix.coef = std::span<double>(coef_scaled.data(), coef_scaled.size());
    scaled_matrix.root = std::span<double>(coef_root.data(), coef_root.size());
    scaled_matrix.scratch = std::span<double>(coef_scratch.data(), coef_scratch.size());
    scaled_matrix.pending = std::span<std::int32_t>(coef_pending.data(), coef_pending.size());
    scaled_matrix.row_start = std::span<std::int32_t>(coef_row_start.data(), coef_row_start.size());
    scaled_matrix.columns = std::span<std::int32_t>(coef_columns.data(), coef_columns.size());
    scaled_matrix.values = std::span<double>(coef_values.data(), coef_values.size());
    itpackv::dfault(iparm, rparm);
    iparm[0] = itmax;
    iparm[1] = ISLDIA;
    iparm[3] = solver_unit;
    rparm[0] = convcr;
    nw = 4 * (itmax + mesh::NP);
}

void solvegwce(int it, double timeloc, double timeh) {
    const bool limiter = nodalattributes::loadeleslopelim;
    // The predictor-corrector scheme: the plain step and the velocity
    // predictor, then the corrector, each elevation limited in its slopes.
    if (global::CPRECOR) {
        gwce_new(it, timeloc, timeh);
        if (limiter) limit_slopes(it, timeloc);
        momentum::mom_eqs_new_nc();
        gwce_new_pc(it, timeloc, timeh);
        if (limiter) limit_slopes(it, timeloc);
    }
    if (!global::cgwce_new) return;
    gwce_new(it, timeloc, timeh);
    if (limiter) limit_slopes(it, timeloc);
}

void gwce_new(int it, double timeloc, double timeh) {
    global::ScopedSource source("gwce_new");
    // The matrix only changes with the wet/dry state and the front.
    if (global::ncchange >= 1 || front_moved()) build_matrix();
    // The nodal stress of a two-part lateral stress form, which the element
    // load takes the divergence of.
    if (two_part_lateral_stress()) compute_nodal_lateral_stress();
    assemble_load();
    add_front_mass_to_load(global::etas);
    // The old levels move down; then the new level starts from the imposed
    // boundary values, the flow boundaries add their fluxes and the
    // elevation-specified rows return the imposed change.
    shift_levels();
    set_elevation_boundary_values(timeloc, timeh);
    add_flux_boundary_integrals(it);
    set_elevation_rows();
    if (subdomain::subdomainOn) subdomain::impose_continuity_rows();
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

// ---------------------------------------------------------------------------
// The element load of the corrector of the predictor-corrector scheme: the
// load above with the elevation, velocity, flux and friction terms weighted
// over the old level k-1, the current level k and the predicted level k+1,
//   X = 0.33 X(k-1) + 0.34 X(k) + 0.33 X(k+1)
// for the Coriolis, finite-amplitude, bottom friction, tau0 flux, tau0
// gradient and the spatial part of the non-conservative advection terms.
// The mass term takes the change of the last step (etas0), the surface
// gradient the levels k and k-1 (also in the lumped form), the
// time-derivative advection the mean velocity of the three levels times the
// change over two steps, (eta(k+1) - eta(k-1)) / (2 DT); every other term is
// the level-k term of the plain step. The bottom friction is isotropic,
// with the coefficients tk0, tk, tk2 of the three levels.

namespace {

constexpr double weight_old = 0.33, weight_current = 0.34, weight_predicted = 0.33;

// 0.33 a(k-1) + 0.34 a(k) + 0.33 a(k+1).
inline Vec2<double> three_level(Vec2<double> a0, Vec2<double> a1, Vec2<double> a2) {
    return {weight_old * a0.x + weight_current * a1.x + weight_predicted * a2.x,
            weight_old * a0.y + weight_current * a1.y + weight_predicted * a2.y};
}
inline double three_level(double a0, double a1, double a2) {
    return weight_old * a0 + weight_current * a1 + weight_predicted * a2;
}

// The element at one level: its elevation in place of level k, its
// velocities and fluxes; the pressure and the total depth of the surface
// pressure and baroclinic terms are read from the level-k element only.
struct LevelElements {
    LoadElement<double> old, current, predicted;
};

// -B, isotropic: the mean of the level's friction coefficient times its
// flux, (tk QX, tk QY) node by node, in a 2D run.
inline Vec2<double> bottom_friction_isotropic(const LoadElement<double>& el, const hyloma::Array1<double>& tk) {
    if (!global::C2DDI) return zero<double>();
    const int* const N = el.geo.n[0];
    const double bx[3] = {tk(N[0]) * el.qx[0], tk(N[1]) * el.qx[1], tk(N[2]) * el.qx[2]};
    const double by[3] = {tk(N[0]) * el.qy[0], tk(N[1]) * el.qy[1], tk(N[2]) * el.qy[2]};
    return {-fem::average(bx), -fem::average(by)};
}

// A of the corrector: the non-conservative form's spatial part of each
// level, its time-derivative part from the mean velocity of the three
// levels and the change over two steps; the conservative forms of level k.
inline Vec2<double> advection_corrector(const LevelElements& l) {
    Vec2<double> nc = zero<double>();
    if (global::CGWCE_Advec_NC) {
        double change[3];
        for (int k = 0; k < 3; ++k) change[k] = l.predicted.eta2[k] - l.old.eta2[k];
        const double ubar =
            three_level(fem::average(l.old.u), fem::average(l.current.u), fem::average(l.predicted.u));
        const double vbar =
            three_level(fem::average(l.old.v), fem::average(l.current.v), fem::average(l.predicted.v));
        nc = three_level(advection_nc_spatial(l.old), advection_nc_spatial(l.current),
                         advection_nc_spatial(l.predicted)) +
             advection_nc_time(l.current, ubar, vbar, fem::average(change), 2.0 * global::dt);
    }
    return nc + advection_c1(l.current) + advection_c2(l.current);
}

// MV of the corrector, its terms in the order of the plain step.
inline Vec2<double> momentum_forcing_vector_corrector(const LevelElements& l) {
    using global::tk;
    using global::tk0;
    using global::tk2;
    const LoadElement<double>& k = l.current;
    return surface_stress(k) + three_level(coriolis(l.old), coriolis(k), coriolis(l.predicted)) +
           three_level(finite_amplitude(l.old), finite_amplitude(k), finite_amplitude(l.predicted)) +
           surface_pressure_gradient(k) +
           three_level(bottom_friction_isotropic(l.old, tk0), bottom_friction_isotropic(k, tk),
                       bottom_friction_isotropic(l.predicted, tk2)) +
           lateral_stress(k) + baroclinic(k) +
           three_level(tau0_flux(l.old), tau0_flux(k), tau0_flux(l.predicted)) + advection_corrector(l);
}

}  // namespace

void assemble_corrector_load() {
    using namespace global;
    const double* const tau = nodalattributes::tau0var.data();
    const double* const dp = mesh::DP.data();
    // Each level's fields in the places of the plain step's: its elevation
    // as level k, the level below it as level k-1, the previous change.
    const NodalFields old{tau, eta0.data(), eta0.data(), etas0.data(), qx0.data(), qy0.data(),
                          uu0.data(), vv0.data(), dp};
    const NodalFields current{tau, eta1.data(), eta0.data(), etas0.data(), qx1.data(), qy1.data(),
                              uu1.data(), vv1.data(), dp};
    const NodalFields predicted{tau, eta2.data(), eta1.data(), etas.data(), qx2.data(), qy2.data(),
                                uu2.data(), vv2.data(), dp};
    double* const lv = gwce_lv.data();
    if (!load_factors_ready) measure_load_factors();
    const double* const factors = element_load_factors.data();
    // Every level reads all its values: the corrector takes the gradient
    // of level k-1 in both forms.
    const Gathered want{true, true};
    for (int e = 1; e <= mesh::NE; ++e) {
        LevelElements l;
        gather(old, want, factors, e, l.old);
        gather(current, want, factors, e, l.current);
        gather(predicted, want, factors, e, l.predicted);
        const LoadElement<double>& el = l.current;
        const RowFactors<double> r = row_factors(el, true);
        const Vec2<double> MV = momentum_forcing_vector_corrector(l);
        const double T = three_level(tau0_gradient(l.old), tau0_gradient(el), tau0_gradient(l.predicted));
        const int* const N = el.geo.n[0];
        lv[N[0] - 1] += row_load(el, r, MV, T, 0, 1, 2);
        lv[N[1] - 1] += row_load(el, r, MV, T, 1, 2, 0);
        lv[N[2] - 1] += row_load(el, r, MV, T, 2, 0, 1);
    }
}

}  // namespace gwce
