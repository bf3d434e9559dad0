// The momentum equations of a 2D depth-integrated run, in their two forms.
//
// Each form is one pass over the elements, which lumps the explicit terms
// of every active element into the loads of its nodes; one pass over the
// nodes, which adds the time-centred friction and Coriolis terms and forms
// each node's 2x2 system; the normal-flow boundary rows, which replace the
// rows of their nodes by the boundary conditions; and the direct solve.
//
// Notation: the element geometry of src/fem/element.hpp (b_i, c_i, A2,
// Dx, Dy) with A = A2 / 2, d/dx = Dx / A2, d/dy = Dy / A2 and an overbar for
// the element mean; u, v and QX, QY the velocity and the flux of the current
// level; H1, H2 the total depths ifnlfa eta + DP of the current and the new
// level; E1, E2 the surface levels of the slope term (eta, plus the
// pressure with winds, less the tidal potential and, in the
// non-conservative form only, the dynamic water level correction); nu the
// element viscosity, LXX_i, LXY_i, LYX_i, LYY_i the lateral stress at node
// i; F the element factor (all three nodes wet, element on) and N the node
// code. Every term below is one function, which returns the term with the
// sign it has in the load, and zero when its switch is off.
//
// Element load of node i, x component (y alike, with v, QY, d/dy and LYX_i,
// LYY_i):
//   R_i = F dt (ADV + SLOPE + LAT_i)       divided by A under CME_AreaInt_Orig
// non-conservative form:
//   ADV    = -ifnlct (ubar A du/dx + vbar A du/dy)              advection_nc
//   SLOPE  = -g/2 A (dE1/dx + dE2/dx)                           surface_slope_nc
//   LAT_i  = -1.5 (LXX_i b_i + LXY_i c_i) / H1_i                lateral_stress_nc
// conservative form:
//   ADV    = -ifnlct (1/2 sum b_j u_j QX_j + 1/2 sum c_j v_j QX_j)       advection_c1
//         or -ifnlct A (ubar dQX/dx + QXbar du/dx + vbar dQX/dy + QXbar dv/dy)
//                                                                      advection_c2
//   SLOPE  = -g/2 A (H2bar dE2/dx + H1bar dE1/dx)        surface_slope_conservative
//   LAT_i  = -1.5 (LXX_i b_i + LXY_i c_i)               lateral_stress_conservative
// The lateral stress (lateral_stress) of the flux forms is nu dQX/dx,
// nu dQX/dy, nu dQY/dx, nu dQY/dy, of the velocity forms H1_i nu du/dx and
// so on; the symmetric forms take the mean of the two cross terms for LXY
// and LYX. The viscosity nu (viscosity) is the element mean of EVM, or
// EVMbar A |strain| under Smagorinsky, bounded when SMAG_COMP_FLAG is set.
//
// Each node's sum of element loads M is integrated over its area (divided
// by its wet area, or by its element count under CME_AreaInt_Orig). Its
// system, with tau the friction (bottom_friction_nc, _conservative), f the
// Coriolis parameter (coriolis) and primes for the new level:
// non-conservative form, alpha = tau_xx dt/2, beta = tau_yy dt/2,
// gamma = (tau_xy - f) dt/2, delta = (tau_xy + f) dt/2:
//   (1 + N alpha) u' + N gamma v' = N ((1 - alpha) u - gamma v + Mx + WIND + BC)
//   N delta u' + (1 + N beta) v'  = N ((1 - beta) v - delta u + My + WIND + BC)
//   WIND = ifwind dt/2 (wsx1 / H1 + wsx2 / H2)                  surface_stress_nc
//          (zero at a dry node and where H1 or H2 is not positive)
//   BC   = -dt vidbcpdxoh                                        baroclinic_nc
// then qx' = u' H2; conservative form, r = tau dt/2, o = f dt/2:
//   (1 + N r) QX' - N o QY' = N ((1 - r) QX + o QY + Mx + WIND + BC)
//   N o QX' + (1 + N r) QY' = N ((1 - r) QY - o QX + My + WIND + BC)
//   WIND = ifwind dt/2 (wsx1 + wsx2)                   surface_stress_conservative
//   BC   = -dt vidbcpdxoh H2                             baroclinic_conservative
// then u' = QX' / H2.
#include "momentum/momentum.hpp"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "fem/element.hpp"
#include "fem/lanes.hpp"
#include "global/global.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "subdomain/subdomain.hpp"

namespace momentum {

namespace {

constexpr int log_unit = 16;
// Tolerance of the isotropy test of the friction tensor: 2^-52.
constexpr double isotropy_tolerance = 2.220446049250313e-16;

// The corrector of the predictor-corrector scheme is non-conservative in its
// element terms.
enum class Form { NonConservative, Conservative, Corrector };

using fem::Pair;
using fem::Vec2;
// A vector term on the real type R of the element loop: double for one
// element, fem::Pair for two side by side (fem/lanes.hpp).
template <class R>
using VecR = fem::VecOf<R>;

// One active element as the terms read it, or two side by side: the stored
// geometry, the area A, the advection switch (negated, as the advection
// terms take it) and the state of both levels at the nodes.
template <class R>
struct Element : fem::ElementLanes<R> {
    R A;
    R minus_nlct;
    R u[3], v[3];
    R QX[3], QY[3];
    // H2 only in the conservative form, which weights its slope by it.
    R H1[3], H2[3];
    R E1[3], E2[3];
    R ubar, vbar;
    R dudx, dudy, dvdx, dvdy;
};

// The surface levels E1, E2 of the slope term at the nodes of the element;
// the non-conservative form subtracts the dynamic water level correction,
// the conservative form does not.
template <class R>
void surface_levels(Form form, Element<R>& el) {
    using namespace global;
    const bool pressure = NWS != 0;
    const bool correction = form != Form::Conservative && usingdynamicwaterlevelcorrection;
    // The level at node i of each lane's element from that level's arrays.
    const auto level = [&](const auto& eta, const auto& pr, const auto& wlc, const auto& tip, int i) {
        return fem::from_lanes<R>([&](int l) {
            const int n = el.n[l][i];
            double e = eta(n);
            if (pressure) e += pr(n);
            if (correction) e -= wlc(n);
            if (CTIP) e -= tip(n);
            return e;
        });
    };
    for (int i = 0; i < 3; ++i) {
        el.E1[i] = level(eta1, pr1, dynamicwaterlevelcorrection1, tip1, i);
        el.E2[i] = level(eta2, pr2, dynamicwaterlevelcorrection2, tip2, i);
    }
}

// Whether the terms of the form read the flux: the conservative form and
// the flux forms of the lateral stress do.
bool reads_flux(Form form) {
    using namespace global;
    return form == Form::Conservative || CME_LS_IBPQ || CME_LS_IBPSQ;
}

// The velocities of one level at the nodes of the elements of the lanes,
// with their means and gradients.
template <class R>
void gather_velocities(Element<R>& el, const hyloma::Array1<double>& U, const hyloma::Array1<double>& V) {
    fem::node_values(U.data(), el, el.u);
    fem::node_values(V.data(), el, el.v);
    el.ubar = fem::average(el.u);
    el.vbar = fem::average(el.v);
    el.dudx = fem::Dx(el, el.u) / el.A2;
    el.dudy = fem::Dy(el, el.u) / el.A2;
    el.dvdx = fem::Dx(el, el.v) / el.A2;
    el.dvdy = fem::Dy(el, el.v) / el.A2;
}

// The elements e, ... of the lanes with the state their terms read in the
// given form (the flux only where they read it), the velocities of the
// current level; minus_nlct[l] is the advection switch of lane l's element.
template <class R>
void gather(int e, Form form, bool flux, const int (&minus_nlct)[fem::lanes<R>], Element<R>& el) {
    using namespace global;
    fem::element(e, el);
    el.A = el.A2 / 2.0;
    el.minus_nlct = fem::from_lanes<R>([&](int l) { return static_cast<double>(minus_nlct[l]); });
    if (flux) {
        fem::node_values(qx1.data(), el, el.QX);
        fem::node_values(qy1.data(), el, el.QY);
    }
    R dp[3], e1[3];
    fem::node_values(mesh::DP.data(), el, dp);
    fem::node_values(eta1.data(), el, e1);
    for (int i = 0; i < 3; ++i) el.H1[i] = fem::total_depth(e1[i], dp[i]);
    if (form == Form::Conservative) {
        R e2[3];
        fem::node_values(eta2.data(), el, e2);
        for (int i = 0; i < 3; ++i) el.H2[i] = fem::total_depth(e2[i], dp[i]);
    }
    surface_levels(form, el);
    gather_velocities(el, uu1, vv1);
}

// Whether the element takes part: all three nodes wet, element switched on.
[[gnu::always_inline]] inline bool active(int e) {
    const int n[3] = {mesh::nm(e, 1), mesh::nm(e, 2), mesh::nm(e, 3)};
    return fem::element_factor(n, e) != 0;
}

// The lateral eddy viscosity nu of the element: the mean of EVM, or under
// Smagorinsky that mean as the coefficient of A |strain|.
template <class R>
R viscosity(const Element<R>& el) {
    using namespace global;
    R evm_nodes[3];
    fem::node_values(nodalattributes::EVM.data(), el, evm_nodes);
    const R evm = fem::average(evm_nodes);
    if (!SMAG_COMP_FLAG && !csmag_eh) return evm;
    // Derivatives times the area A are half the Dx, Dy sums.
    const R ux = 0.5 * fem::Dx(el, el.u), uy = 0.5 * fem::Dy(el, el.u), vx = 0.5 * fem::Dx(el, el.v),
            vy = 0.5 * fem::Dy(el, el.v);
    return fem::from_lanes<R>([&](int l) {
        return fem::smagorinsky_viscosity(fem::lane(evm, l), fem::lane(ux, l), fem::lane(uy, l), fem::lane(vx, l),
                                          fem::lane(vy, l), SMAG_COMP_FLAG);
    });
}

// The lateral stress LXX, LXY, LYX, LYY of the element at each of its nodes.
// The flux forms give the same values at the three nodes, the velocity
// forms scale them by the node's total depth H1. The two-part forms define
// no stress in these equations: zero.
template <class R>
struct Stress {
    R xx[3], xy[3], yx[3], yy[3];
};

template <class R>
Stress<R> lateral_stress(const Element<R>& el) {
    using namespace global;
    Stress<R> L;
    const bool flux_form = CME_LS_IBPQ || CME_LS_IBPSQ;
    const bool velocity_form = CME_LS_IBPV || CME_LS_IBPSV;
    if (!flux_form && !velocity_form) {
        for (int i = 0; i < 3; ++i) L.xx[i] = L.xy[i] = L.yx[i] = L.yy[i] = R{} + 0.0;
        return L;
    }
    const R nu = viscosity(el);
    R gxx, gxy, gyx, gyy;
    if (flux_form) {
        gxx = fem::Dx(el, el.QX) / el.A2;
        gxy = fem::Dy(el, el.QX) / el.A2;
        gyx = fem::Dx(el, el.QY) / el.A2;
        gyy = fem::Dy(el, el.QY) / el.A2;
    } else {
        gxx = el.dudx;
        gxy = el.dudy;
        gyx = el.dvdx;
        gyy = el.dvdy;
    }
    const bool symmetric = CME_LS_IBPSQ || CME_LS_IBPSV;
    for (int i = 0; i < 3; ++i) {
        const R w = velocity_form ? el.H1[i] * nu : nu;
        L.xx[i] = w * gxx;
        L.yy[i] = w * gyy;
        if (symmetric) {
            L.xy[i] = w * (gxy + gyx) / 2.0;
            L.yx[i] = L.xy[i];
        } else {
            L.xy[i] = w * gxy;
            L.yx[i] = w * gyx;
        }
    }
    return L;
}

// ADV of the non-conservative form: the element mean velocity times the
// velocity gradient, over the element.
template <class R>
VecR<R> advection_nc(const Element<R>& el) {
    const R Ax = el.ubar * el.A * el.dudx + el.vbar * el.A * el.dudy;
    const R Ay = el.ubar * el.A * el.dvdx + el.vbar * el.A * el.dvdy;
    return {el.minus_nlct * Ax, el.minus_nlct * Ay};
}

// ADV of the first conservative form: the products u QX, v QX are formed at
// the nodes, A (d(u QX)/dx + d(v QX)/dy).
template <class R>
VecR<R> advection_c1(const Element<R>& el) {
    const R* b = el.b;
    const R* c = el.c;
    const R* u = el.u;
    const R* v = el.v;
    const R* QX = el.QX;
    const R* QY = el.QY;
    const R Ax = 0.5 * (b[0] * u[0] * QX[0] + b[1] * u[1] * QX[1] + b[2] * u[2] * QX[2]) +
                 0.5 * (c[0] * v[0] * QX[0] + c[1] * v[1] * QX[1] + c[2] * v[2] * QX[2]);
    const R Ay = 0.5 * (b[0] * u[0] * QY[0] + b[1] * u[1] * QY[1] + b[2] * u[2] * QY[2]) +
                 0.5 * (c[0] * v[0] * QY[0] + c[1] * v[1] * QY[1] + c[2] * v[2] * QY[2]);
    return {el.minus_nlct * Ax, el.minus_nlct * Ay};
}

// ADV of the second conservative form: the product rule on element means
// and element derivatives.
template <class R>
VecR<R> advection_c2(const Element<R>& el) {
    const R QXbar = fem::average(el.QX);
    const R QYbar = fem::average(el.QY);
    const R dQXdx = fem::Dx(el, el.QX) / el.A2, dQXdy = fem::Dy(el, el.QX) / el.A2;
    const R dQYdx = fem::Dx(el, el.QY) / el.A2, dQYdy = fem::Dy(el, el.QY) / el.A2;
    const R Ax = el.A * (el.ubar * dQXdx + QXbar * el.dudx + el.vbar * dQXdy + QXbar * el.dvdy);
    const R Ay = el.A * (el.ubar * dQYdx + QYbar * el.dudx + el.vbar * dQYdy + QYbar * el.dvdy);
    return {el.minus_nlct * Ax, el.minus_nlct * Ay};
}

// ADV of the corrector (predictor-corrector scheme, below).
template <class R>
VecR<R> advection_corrector(const Element<R>& el);

// ADV of the conservative form that the run chose.
template <class R>
VecR<R> advection_conservative(const Element<R>& el) {
    if (global::CME_New_C1) return advection_c1(el);
    if (global::CME_New_C2) return advection_c2(el);
    return {R{} + 0.0, R{} + 0.0};
}

// SLOPE of the non-conservative form: the surface gradient, time-centred.
template <class R>
VecR<R> surface_slope_nc(const Element<R>& el) {
    const R Gx = el.A * (fem::Dx(el, el.E1) / el.A2 + fem::Dx(el, el.E2) / el.A2);
    const R Gy = el.A * (fem::Dy(el, el.E1) / el.A2 + fem::Dy(el, el.E2) / el.A2);
    return {-go2 * Gx, -go2 * Gy};
}

// SLOPE of the conservative form: each level's gradient weighted by that
// level's mean total depth of the element.
template <class R>
VecR<R> surface_slope_conservative(const Element<R>& el) {
    const R H1bar = fem::average(el.H1);
    const R H2bar = fem::average(el.H2);
    const R Gx = el.A * (H2bar * (fem::Dx(el, el.E2) / el.A2) + H1bar * (fem::Dx(el, el.E1) / el.A2));
    const R Gy = el.A * (H2bar * (fem::Dy(el, el.E2) / el.A2) + H1bar * (fem::Dy(el, el.E1) / el.A2));
    return {-go2 * Gx, -go2 * Gy};
}

// v where the depth H is positive, 0 elsewhere, lane by lane.
inline double where_wet(double H, double v) { return H > 0.0 ? v : 0.0; }
template <class R>
inline R where_wet(R H, R v) {
    return H > 0.0 ? v : R{} + 0.0;
}

// LAT_i of the non-conservative form: the stress at node i over its depth;
// a node without water carries no velocity-form stress.
template <class R>
VecR<R> lateral_stress_nc(const Element<R>& el, const Stress<R>& L, int i) {
    const R H1 = el.H1[i];
    const R sx = L.xx[i] * el.b[i] + L.xy[i] * el.c[i];
    const R sy = L.yx[i] * el.b[i] + L.yy[i] * el.c[i];
    const R Sx = where_wet(H1, 1.5 * sx / H1);
    const R Sy = where_wet(H1, 1.5 * sy / H1);
    return {-Sx, -Sy};
}

// LAT_i of the conservative form: the stress at node i, not divided by a
// depth.
template <class R>
VecR<R> lateral_stress_conservative(const Element<R>& el, const Stress<R>& L, int i) {
    const R Sx = 1.5 * (L.xx[i] * el.b[i] + L.xy[i] * el.c[i]);
    const R Sy = 1.5 * (L.yx[i] * el.b[i] + L.yy[i] * el.c[i]);
    return {-Sx, -Sy};
}

// The loads of the active elements e, ... of the lanes: advection, surface
// slope and lateral stress, added to the loads of their three nodes over the
// time step, element by element in the order of the elements; the original
// area integration divides each by the element area here.
template <class R>
void add_loads(int e, Form form, bool flux, const int (&minus_nlct)[fem::lanes<R>]) {
    using namespace global;
    const bool nc = form != Form::Conservative;
    Element<R> el;
    gather(e, form, flux, minus_nlct, el);
    const Stress<R> L = lateral_stress(el);
    // Advection switched off (ifnlct 0 and no element that sets its own) is
    // not computed: its term would be a product with zero.
    const bool advect = form == Form::Corrector || nodalattributes::loadadvectionstate || ifnlct != 0;
    const VecR<R> advection = !advect                 ? VecR<R>{R{} + 0.0, R{} + 0.0}
                              : form == Form::Corrector ? advection_corrector(el)
                              : nc                    ? advection_nc(el)
                                                      : advection_conservative(el);
    const VecR<R> slope = nc ? surface_slope_nc(el) : surface_slope_conservative(el);
    const R Mx = advection.x + slope.x;
    const R My = advection.y + slope.y;
    R Rx[3], Ry[3];
    for (int i = 0; i < 3; ++i) {
        const VecR<R> lateral = nc ? lateral_stress_nc(el, L, i) : lateral_stress_conservative(el, L, i);
        Rx[i] = dt * (Mx + lateral.x);
        Ry[i] = dt * (My + lateral.y);
        if (CME_AreaInt_Orig) {
            Rx[i] /= el.A;
            Ry[i] /= el.A;
        }
    }
    double* const lx = mom_lv_x.data();
    double* const ly = mom_lv_y.data();
    for (int l = 0; l < fem::lanes<R>; ++l)
        for (int i = 0; i < 3; ++i) {
            lx[el.n[l][i] - 1] += fem::lane(Rx[i], l);
            ly[el.n[l][i] - 1] += fem::lane(Ry[i], l);
        }
}

// The element loads of the form: every active element in turn, four side
// by side where the widest lanes hold four and four neighbours in the
// element order are all active, else two where two are.
void add_element_loads(Form form) {
    const bool flux = reads_flux(form);
    const int ne = mesh::NE;
    constexpr int wide = fem::lanes<fem::Wide>;
    int e = 1;
    while (e <= ne) {
        if constexpr (wide > 2) {
            if (e + wide - 1 <= ne) {
                int minus_nlct[wide];
                int l = 0;
                for (; l < wide; ++l) {
                    if (nodalattributes::loadadvectionstate) nodalattributes::advectlocal(e + l);
                    if (!active(e + l)) break;
                    minus_nlct[l] = -global::ifnlct;
                }
                if (l == wide) {
                    add_loads<fem::Wide>(e, form, flux, minus_nlct);
                    e += wide;
                    continue;
                }
            }
        }
        if (nodalattributes::loadadvectionstate) nodalattributes::advectlocal(e);
        if (!active(e)) {
            ++e;
            continue;
        }
        const int first = -global::ifnlct;
        if (e + 1 <= ne) {
            if (nodalattributes::loadadvectionstate) nodalattributes::advectlocal(e + 1);
            if (active(e + 1)) {
                add_loads<Pair>(e, form, flux, {first, -global::ifnlct});
                e += 2;
                continue;
            }
            add_loads<double>(e, form, flux, {first});
            e += 2;
            continue;
        }
        add_loads<double>(e, form, flux, {first});
        ++e;
    }
}

// ---------------------------------------------------------------------------
// Advection at the nodes of the elevation boundaries.
//
// Every element of such a node lies on the water's side of it, so the
// advective gradient the element loop forms there is one-sided. Where the
// water leaves, it is taken upstream and damps; where the water enters, it
// is taken downstream and amplifies whatever the node carries at the rate
// u_in / width, above all the tangential velocity, which no boundary
// condition holds and Coriolis keeps feeding. At a node where the water
// enters, the element advection is therefore replaced by the upstream one:
// the water that enters brings its normal velocity with it (no normal
// gradient) and no tangential velocity from outside, so the tangential
// part relaxes, -u_in (v_t - 0) / width, with width the node's wet area over
// its length of boundary. Outflow nodes keep the element advection.

// The advection of the elements around node n, over the time step, as the
// element loop added it to the loads of node n; advected tells whether
// any of those elements has advection on.
Vec2 element_advection_at_node(int n, Form form, bool& advected) {
    using namespace global;
    const bool flux = reads_flux(form);
    Vec2 sum{0.0, 0.0};
    advected = false;
    for (int k = 1; k < mesh::nneigh(n); ++k) {
        const int e = mesh::neitabele(n, k);
        if (e == 0) continue;
        if (nodalattributes::loadadvectionstate) nodalattributes::advectlocal(e);
        if (!active(e)) continue;
        if (ifnlct != 0) advected = true;
        Element<double> el;
        gather(e, form, flux, {-ifnlct}, el);
        const VecR<double> a = form == Form::Corrector         ? advection_corrector(el)
                               : form == Form::NonConservative ? advection_nc(el)
                                                               : advection_conservative(el);
        double ax = dt * a.x, ay = dt * a.y;
        if (CME_AreaInt_Orig) {
            ax /= el.A;
            ay /= el.A;
        }
        sum.x += ax;
        sum.y += ay;
    }
    return sum;
}

// The inflow advection of the elevation-boundary nodes in place of the
// element advection, in the loads before their area integration. The
// advected quantity is the velocity, or the flux in the conservative form.
void open_boundary_inflow_advection(Form form) {
    using namespace global;
    if (open_boundary_count == 0) return;
    const int run_nlct = ifnlct, run_nlcat = ifnlcat;
    const bool flux = form == Form::Conservative;
    for (int k = 1; k <= open_boundary_count; ++k) {
        const int n = open_boundary_node(k);
        const double nx = open_boundary_normal(1, k), ny = open_boundary_normal(2, k);
        if (nodecode(n) == 0 || mesh::totalarea(n) == 0.0) continue;
        const double inflow = uu1(n) * nx + vv1(n) * ny;
        if (!(inflow > 0.0)) continue;
        bool advected = false;
        const Vec2 element = element_advection_at_node(n, form, advected);
        if (!advected) continue;
        const double ax = flux ? qx1(n) : uu1(n), ay = flux ? qy1(n) : vv1(n);
        const double normal = ax * nx + ay * ny;
        const double rate = -inflow * open_boundary_length(k) / mesh::totalarea(n);
        // The loads are sums over the node's area, or under the original
        // area integration sums of values per area over its element count.
        const double weight = CME_AreaInt_Orig ? static_cast<double>(mesh::mju(n)) : mesh::totalarea(n);
        mom_lv_x(n) += dt * weight * rate * (ax - normal * nx) - element.x;
        mom_lv_y(n) += dt * weight * rate * (ay - normal * ny) - element.y;
    }
    ifnlct = run_nlct;
    ifnlcat = run_nlcat;
}

// The elevation-boundary nodes, each once, with their unit normals into the
// water and their lengths of boundary (half of each boundary edge at them),
// from the boundary walked with the water on its left.
void find_open_boundary_nodes() {
    open_boundary_count = 0;
    if (boundaries::neta == 0) return;
    hyloma::allocate(open_boundary_node, "open_boundary_node", boundaries::neta, 0);
    hyloma::allocate(open_boundary_normal, "open_boundary_normal", 2, boundaries::neta, 0.0);
    hyloma::allocate(open_boundary_length, "open_boundary_length", boundaries::neta, 0.0);
    std::vector<char> seen(static_cast<std::size_t>(mesh::NP) + 1, 0);
    int first = 0;
    for (int s = 1; s <= boundaries::nope; ++s) {
        const int count = boundaries::nvdll(s);
        for (int j = 1; j <= count; ++j) {
            const int n = boundaries::nbd(first + j);
            const int before = boundaries::nbd(first + (j > 1 ? j - 1 : j));
            const int after = boundaries::nbd(first + (j < count ? j + 1 : j));
            const double tx = mesh::X(after) - mesh::X(before), ty = mesh::Y(after) - mesh::Y(before);
            const double t = std::hypot(tx, ty);
            if (t == 0.0 || seen[n]) continue;
            seen[n] = 1;
            const int k = ++open_boundary_count;
            open_boundary_node(k) = n;
            open_boundary_normal(1, k) = -ty / t;
            open_boundary_normal(2, k) = tx / t;
            open_boundary_length(k) =
                0.5 * (std::hypot(mesh::X(n) - mesh::X(before), mesh::Y(n) - mesh::Y(before)) +
                       std::hypot(mesh::X(after) - mesh::X(n), mesh::Y(after) - mesh::Y(n)));
        }
        first += count;
    }
}

// Area integration of the loads of node n: by its wet area, or by its
// number of elements under the original integration. A node without wet
// area keeps its load.
void integrate_over_area(int n) {
    using namespace global;
    const double area = mesh::totalarea(n);
    if (area == 0.0) return;
    if (CME_AreaInt_Corr) {
        mom_lv_x(n) /= area;
        mom_lv_y(n) /= area;
    } else if (CME_AreaInt_Orig) {
        const double count = static_cast<double>(mesh::mju(n));
        mom_lv_x(n) /= count;
        mom_lv_y(n) /= count;
    }
}

// WIND of the non-conservative form: the surface stress over the depth of
// each level, with winds or wave radiation stress. It is formed only where
// it is used, at a wet node standing in water on both levels: a dry node
// has no depth to divide by, and its zero row must stay zero.
Vec2 surface_stress_nc(int n) {
    using namespace global;
    if (NWS == 0 && NRS == 0) return {0.0, 0.0};
    if (nodecode(n) == 0) return {0.0, 0.0};
    const double H1 = fem::total_depth(eta1(n), mesh::DP(n));
    const double H2 = fem::total_depth(eta2(n), mesh::DP(n));
    if (!(H1 > 0.0 && H2 > 0.0)) return {0.0, 0.0};
    return {ifwind * dto2 * (wsx1(n) / H1 + wsx2(n) / H2), ifwind * dto2 * (wsy1(n) / H1 + wsy2(n) / H2)};
}

// WIND of the conservative form: the surface stress of both levels.
Vec2 surface_stress_conservative(int n) {
    using namespace global;
    if (NWS == 0 && NRS == 0) return {0.0, 0.0};
    return {ifwind * dto2 * (wsx1(n) + wsx2(n)), ifwind * dto2 * (wsy1(n) + wsy2(n))};
}

// BC of the non-conservative form: the baroclinic pressure gradient over
// the depth, in a baroclinic run.
Vec2 baroclinic_nc(int n) {
    using namespace global;
    double Bx = 0.0, By = 0.0;
    if (CBaroclinic) {
        Bx = dt * vidbcpdxoh(n);
        By = dt * vidbcpdyoh(n);
    }
    return {-Bx, -By};
}

// BC of the conservative form: the gradient times the new depth, always
// taken (it is zero in a barotropic run).
Vec2 baroclinic_conservative(int n) {
    using namespace global;
    const double H2 = fem::total_depth(eta2(n), mesh::DP(n));
    return {-(dt * vidbcpdxoh(n) * H2), -(dt * vidbcpdyoh(n) * H2)};
}

// The bottom friction tau of node n: the tensor (xx, yy, xy) of the
// non-conservative form, the scalar coefficient of the conservative form.
struct Tensor {
    double xx, yy, xy;
};
Tensor bottom_friction_nc(int n) { return {global::tkm(1, n), global::tkm(2, n), global::tkm(3, n)}; }
double bottom_friction_conservative(int n) { return global::tk(n); }

// The Coriolis parameter f of node n.
double coriolis(int n) { return global::corif(n); }

// The nodal systems of the non-conservative form: friction and Coriolis
// averaged over the two levels; a dry node gets the identity and a zero
// right-hand side.
void nodal_systems_nc() {
    using namespace global;
    for (int n = 1; n <= mesh::NP; ++n) {
        const double N = nodecode(n);
        integrate_over_area(n);
        const Vec2 wind = surface_stress_nc(n);
        const Vec2 bc = baroclinic_nc(n);
        const Tensor tau = bottom_friction_nc(n);
        const double f = coriolis(n);
        const double alpha = tau.xx * dto2;
        const double beta = tau.yy * dto2;
        const double gamma = (tau.xy - f) * dto2;
        const double delta = (tau.xy + f) * dto2;
        mom_lv_x(n) = N * ((1.0 - alpha) * uu1(n) - gamma * vv1(n) + mom_lv_x(n) + wind.x + bc.x);
        mom_lv_y(n) = N * ((1.0 - beta) * vv1(n) - delta * uu1(n) + mom_lv_y(n) + wind.y + bc.y);
        auv(1, n) = 1.0 + N * alpha;
        auv(2, n) = 1.0 + N * beta;
        auv(3, n) = N * gamma;
        auv(4, n) = N * delta;
    }
}

// The normal-flow condition's velocity Vn = -qn2 / H2 of a boundary entry;
// a node without water has none.
double normal_velocity(double qn, double H2) { return H2 > 0.0 ? -qn / H2 : 0.0; }

// The normal-flow boundary rows of the non-conservative form: the normal
// velocity is imposed, and the tangential row is free-slip (types 0 to 9)
// or no-slip (10 to 19).
void boundary_rows_nc() {
    using namespace global;
    using boundaries::csii;
    using boundaries::siii;
    for (int j = 1; j <= boundaries::nvelme; ++j) {
        const int k = boundaries::me2gw(j);
        const int n = boundaries::nbv(k);
        const int t = boundaries::lbcodei(k);
        const double nx = csii(k), ny = siii(k);
        // An entry without a normal (a segment of one node, such as a
        // barrier of a single pair) has no direction to hold the flow in.
        if (nx == 0.0 && ny == 0.0) continue;
        const double N = nodecode(n);
        const double Vn = normal_velocity(qn2(k), fem::total_depth(eta2(n), mesh::DP(n)));
        double& Lx = mom_lv_x(n);
        double& Ly = mom_lv_y(n);
        if (t >= 0 && t <= 9) {
            const double a11 = auv(1, n), a22 = auv(2, n), a12 = auv(3, n), a21 = auv(4, n);
            const double norm = global::hyloma_norm2(std::span<const double>(&tkm(1, n), 3));
            if (std::fabs(norm - std::sqrt(2.0) * tk(n)) < isotropy_tolerance) {
                // Isotropic friction: the normal condition removes the
                // Coriolis coupling from the tangential row.
                Lx = N * (ny * Lx - nx * Ly - a12 * Vn);
                Ly = N * a11 * Vn;
                auv(4, n) = nx * a11;
                auv(3, n) = -nx * a11;
                auv(1, n) = ny * a11;
                auv(2, n) = ny * a11;
            } else {
                Lx = N * (ny * Lx - nx * Ly);
                Ly = N * Vn;
                auv(1, n) = ny * a11 - nx * a21;
                auv(3, n) = ny * a12 - nx * a22;
                auv(4, n) = nx;
                auv(2, n) = ny;
            }
        } else if (t >= 10 && t <= 19) {
            Lx = 0.0;
            Ly = N * Vn;
            auv(1, n) = ny;
            auv(2, n) = ny;
            auv(3, n) = -nx;
            auv(4, n) = nx;
        }
    }
}

// The fluxes of the new velocities, times the new total depth.
void fluxes_from_velocities() {
    using namespace global;
    for (int n = 1; n <= mesh::NP; ++n) {
        const double H2 = fem::total_depth(eta2(n), mesh::DP(n));
        qx2(n) = uu2(n) * H2;
        qy2(n) = vv2(n) * H2;
    }
}

// The direct solve of every node's system, then the fluxes.
void solve_nc() {
    using namespace global;
    for (int n = 1; n <= mesh::NP; ++n) {
        const double a11 = auv(1, n), a22 = auv(2, n), a12 = auv(3, n), a21 = auv(4, n);
        const double Lx = mom_lv_x(n), Ly = mom_lv_y(n);
        const double det = a11 * a22 - a21 * a12;
        uu2(n) = (a22 * Lx - a12 * Ly) / det;
        vv2(n) = (a11 * Ly - a21 * Lx) / det;
    }
    if (subdomain::subdomainOn) subdomain::impose_velocities();
    fluxes_from_velocities();
}

// The nodal systems of the conservative form, with the scalar friction
// coefficient.
void nodal_systems_conservative() {
    using namespace global;
    for (int n = 1; n <= mesh::NP; ++n) {
        const double N = nodecode(n);
        integrate_over_area(n);
        const Vec2 wind = surface_stress_conservative(n);
        const Vec2 bc = baroclinic_conservative(n);
        const double r = bottom_friction_conservative(n) * dto2;
        const double o = coriolis(n) * dto2;
        mom_lv_x(n) = N * ((1.0 - r) * qx1(n) + o * qy1(n) + mom_lv_x(n) + wind.x + bc.x);
        mom_lv_y(n) = N * ((1.0 - r) * qy1(n) - o * qx1(n) + mom_lv_y(n) + wind.y + bc.y);
        auv11(n) = 1.0 + N * r;
        auv12(n) = -N * o;
    }
}

// The normal-flow boundary rows of the conservative form: the normal flux
// is imposed. The corrector, whose unknowns are the velocities in the same
// storage, imposes the normal velocity -qn2 / H2 through the same rows.
void boundary_rows_conservative(Form form) {
    using namespace global;
    using boundaries::csii;
    using boundaries::siii;
    for (int j = 1; j <= boundaries::nvelme; ++j) {
        const int k = boundaries::me2gw(j);
        const int n = boundaries::nbv(k);
        const int t = boundaries::lbcodei(k);
        const double nx = csii(k), ny = siii(k);
        if (nx == 0.0 && ny == 0.0) continue;  // no normal: see boundary_rows_nc
        const double N = nodecode(n);
        const double Qn =
            form == Form::Corrector ? -normal_velocity(qn2(k), fem::total_depth(eta2(n), mesh::DP(n))) : qn2(k);
        const double d = auv11(n), o = auv12(n);
        double& Lx = mom_lv_x(n);
        double& Ly = mom_lv_y(n);
        if (t >= 0 && t <= 9) {
            Lx = N * (ny * Lx - nx * Ly + o * Qn);
            Ly = -N * d * Qn;
            auv12(n) = -nx * d;
            auv11(n) = ny * d;
        } else if (t >= 10 && t <= 19) {
            Lx = 0.0;
            Ly = -N * Qn;
            auv11(n) = ny;
            auv12(n) = -nx;
        }
    }
}

// The ten log records of a node whose total depth is zero in the
// conservative form.
void warn_zero_depth(int n) {
    static const std::string stars(43, '*');
    const std::string blank = io::list_line();
    const std::string star_line = io::list_line(stars);
    io::units::write_line(log_unit, blank);
    io::units::write_line(log_unit, blank);
    io::units::write_line(log_unit, star_line);
    io::units::write_line(log_unit, star_line);
    io::units::write_line(log_unit, io::list_line("WARNING: Total water depth = 0 at node  ", n));
    io::units::write_line(log_unit, io::list_line("         Velocities set = -999."));
    io::units::write_line(log_unit, star_line);
    io::units::write_line(log_unit, star_line);
    io::units::write_line(log_unit, blank);
    io::units::write_line(log_unit, blank);
}

// The direct solve of the [[d, o], [-o, d]] systems into the unknowns x, y
// of every node.
void solve_diagonal_systems(hyloma::Array1<double>& x, hyloma::Array1<double>& y) {
    using namespace global;
    for (int n = 1; n <= mesh::NP; ++n) {
        const double d = auv11(n), o = auv12(n);
        auv22 = d;
        auv21 = -o;
        const double Lx = mom_lv_x(n), Ly = mom_lv_y(n);
        const double det = d * d + o * o;
        x(n) = (d * Lx - o * Ly) / det;
        y(n) = (d * Ly + o * Lx) / det;
    }
}

// The direct solve of the [[d, o], [-o, d]] systems, then the velocities.
// Where no water stands the warning is logged and the node is left at
// rest: a missing-value velocity would reach the next step and the maxima.
void solve_conservative() {
    using namespace global;
    solve_diagonal_systems(qx2, qy2);
    for (int n = 1; n <= mesh::NP; ++n) {
        const double H2 = fem::total_depth(eta2(n), mesh::DP(n));
        if (H2 == 0.0) {
            warn_zero_depth(n);
            uu2(n) = vv2(n) = 0.0;
            qx2(n) = qy2(n) = 0.0;
        } else {
            uu2(n) = qx2(n) / H2;
            vv2(n) = qy2(n) / H2;
        }
    }
}

}  // namespace

void initmomentumeq() {
    using namespace global;
    // 1. The matrix storage of the chosen form; the predictor of the
    // predictor-corrector scheme uses the non-conservative matrix too.
    if (CME_New_NC || CPRECOR) {
        hyloma::allocate(auv, "auv", 4, sizes::MNP, 0.0);
    }
    if (!CME_New_NC) {
        hyloma::allocate(auv11, "auv11", sizes::MNP, 0.0);
        hyloma::allocate(auv12, "auv12", sizes::MNP, 0.0);
    }
    // 2. The constants of the time-centred terms.
    dto2 = dt * 0.5;
    go2 = 0.5 * g;
    // 3. The nodes of the elevation boundaries, where the inflow advection
    //    takes the place of the element advection.
    if (NOLICA != 0) find_open_boundary_nodes();
}

void solvemomentumeq() {
    using namespace global;
    if (!C2DDI) return;
    if (CME_New_NC) mom_eqs_new_nc();
    if (CME_New_C1 || CME_New_C2) mom_eqs_new_conserv();
    if (CPRECOR) mom_eqs_non_conserv_pc();
}

void mom_eqs_new_nc() {
    global::ScopedSource source("mom_eqs_new_nc");
    // 1. The element loads of the explicit terms.
    add_element_loads(Form::NonConservative);
    open_boundary_inflow_advection(Form::NonConservative);
    // 2. Each node's system, with friction and Coriolis time-centred.
    nodal_systems_nc();
    // 3. The normal-flow conditions replace the rows of their nodes.
    boundary_rows_nc();
    // 4. The new velocities, and the fluxes from them.
    solve_nc();
}

void mom_eqs_new_conserv() {
    global::ScopedSource source("mom_eqs_new_conserv");
    // 1. The element loads of the explicit terms.
    add_element_loads(Form::Conservative);
    open_boundary_inflow_advection(Form::Conservative);
    // 2. Each node's system, with friction and Coriolis time-centred.
    nodal_systems_conservative();
    // 3. The normal-flow conditions replace the rows of their nodes.
    boundary_rows_conservative(Form::Conservative);
    // 4. The new fluxes, and the velocities from them.
    solve_conservative();
}

// ---------------------------------------------------------------------------
// The corrector of the predictor-corrector scheme: the non-conservative
// equations once more, on the corrected elevation eta2 and the wet/dry state
// of the step, in the storage of the conservative form. Its element terms
// are those of the non-conservative form but for the advection, which is
// averaged over the levels with the weights 0.0, 0.5, 0.5 of k-1, k and the
// predicted k+1, each level with its own velocities. The friction is
// isotropic, explicit with the level-k coefficient tk and implicit with the
// predicted one tk2 (re = tk dt/2, ri = tk2 dt/2, o = f dt/2):
//   (1 + N ri) u' - N o v' = N ((1 - re) u + o v + Mx + WIND + BC)
//   N o u' + (1 + N ri) v' = N ((1 - re) v - o u + My + WIND + BC)
// with WIND and BC of the non-conservative form, and the normal-flow rows
// of the conservative form with the normal velocity; then qx' = u' H2.

namespace {

constexpr double advection_weight_old = 0.0, advection_weight_current = 0.5, advection_weight_predicted = 0.5;

template <class R>
VecR<R> advection_corrector(const Element<R>& el) {
    using namespace global;
    Element<R> level = el;
    gather_velocities(level, uu0, vv0);
    const VecR<R> a0 = advection_nc(level);
    gather_velocities(level, uu2, vv2);
    const VecR<R> a2 = advection_nc(level);
    const VecR<R> a1 = advection_nc(el);
    return {advection_weight_old * a0.x + advection_weight_current * a1.x + advection_weight_predicted * a2.x,
            advection_weight_old * a0.y + advection_weight_current * a1.y + advection_weight_predicted * a2.y};
}

// The friction coefficients of the corrector at node n: the explicit one of
// level k and the implicit one of the predicted level.
struct LevelFriction {
    double current, predicted;
};
LevelFriction bottom_friction_corrector(int n) { return {global::tk(n), global::tk2(n)}; }

// The nodal systems of the corrector; a dry node gets the identity and a
// zero right-hand side.
void nodal_systems_corrector() {
    using namespace global;
    for (int n = 1; n <= mesh::NP; ++n) {
        const double N = nodecode(n);
        integrate_over_area(n);
        const Vec2 wind = surface_stress_nc(n);
        const Vec2 bc = baroclinic_nc(n);
        const LevelFriction tau = bottom_friction_corrector(n);
        const double re = tau.current * dto2;
        const double ri = tau.predicted * dto2;
        const double f = coriolis(n) * dto2;
        mom_lv_x(n) = N * ((1.0 - re) * uu1(n) + f * vv1(n) + mom_lv_x(n) + wind.x + bc.x);
        mom_lv_y(n) = N * ((1.0 - re) * vv1(n) - f * uu1(n) + mom_lv_y(n) + wind.y + bc.y);
        auv11(n) = 1.0 + N * ri;
        auv12(n) = -N * f;
    }
}

}  // namespace

void mom_eqs_non_conserv_pc() {
    global::ScopedSource source("mom_eqs_non_conserv_pc");
    using namespace global;
    // 1. The predictor has used the loads.
    for (int n = 1; n <= mesh::NP; ++n) {
        mom_lv_x(n) = 0.0;
        mom_lv_y(n) = 0.0;
    }
    // 2. The element loads, with the advection of three levels.
    add_element_loads(Form::Corrector);
    open_boundary_inflow_advection(Form::Corrector);
    // 3. Each node's system, friction explicit in level k and implicit in
    //    the predicted level.
    nodal_systems_corrector();
    // 4. The normal-flow conditions replace the rows of their nodes.
    boundary_rows_conservative(Form::Corrector);
    // 5. The new velocities, and the fluxes from them.
    solve_diagonal_systems(uu2, vv2);
    fluxes_from_velocities();
}

}  // namespace momentum
