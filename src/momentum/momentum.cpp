// The momentum equations of a 2D depth-integrated run, in their two forms.
//
// Each form is one pass over the elements, which lumps the explicit terms
// of every active element (all three nodes wet, element switched on) into
// the loads of its nodes, then one pass over the nodes, which adds the
// time-centred friction and Coriolis terms and forms each node's 2x2
// system, a pass over the normal-flow boundary entries, which replaces the
// rows of their nodes by the boundary conditions, and the direct solve.
// Element quantities follow the linear-triangle notation: b1..b3 and c1..c3
// the coordinate differences, A2 twice the area, Dx f = sum bi fi and
// Dy f = sum ci fi, so df/dx = Dx f / A2; F the element factor.
#include "momentum/momentum.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"

namespace momentum {

namespace {

constexpr int log_unit = 16;
// Tolerance of the isotropy test of the friction tensor: 2^-52.
constexpr double isotropy_tolerance = 2.220446049250313e-16;

// The element geometry and the level-1 kinematics of one element.
struct Element {
    int n[3];
    double b[3], c[3];
    double A2, A;
    double u[3], v[3];
    double ubar, vbar;
    double dudx, dudy, dvdx, dvdy;
};

// Geometry and velocities of element e.
void gather(int e, Element& el) {
    using global::uu1;
    using global::vv1;
    using mesh::X;
    using mesh::Y;
    for (int i = 0; i < 3; ++i) el.n[i] = mesh::nm(e, i + 1);
    const int n1 = el.n[0], n2 = el.n[1], n3 = el.n[2];
    const double S = (mesh::sfac(n1) + mesh::sfac(n2) + mesh::sfac(n3)) / 3.0;
    el.b[0] = (Y(n2) - Y(n3)) * S;
    el.b[1] = (Y(n3) - Y(n1)) * S;
    el.b[2] = (Y(n1) - Y(n2)) * S;
    el.c[0] = X(n3) - X(n2);
    el.c[1] = X(n1) - X(n3);
    el.c[2] = X(n2) - X(n1);
    el.A2 = mesh::areas(e);
    el.A = el.A2 / 2.0;
    for (int i = 0; i < 3; ++i) {
        el.u[i] = uu1(el.n[i]);
        el.v[i] = vv1(el.n[i]);
    }
    el.ubar = (el.u[0] + el.u[1] + el.u[2]) / 3.0;
    el.vbar = (el.v[0] + el.v[1] + el.v[2]) / 3.0;
    el.dudx = (el.b[0] * el.u[0] + el.b[1] * el.u[1] + el.b[2] * el.u[2]) / el.A2;
    el.dudy = (el.c[0] * el.u[0] + el.c[1] * el.u[1] + el.c[2] * el.u[2]) / el.A2;
    el.dvdx = (el.b[0] * el.v[0] + el.b[1] * el.v[1] + el.b[2] * el.v[2]) / el.A2;
    el.dvdy = (el.c[0] * el.v[0] + el.c[1] * el.v[1] + el.c[2] * el.v[2]) / el.A2;
}

double Dx(const Element& el, const double f[3]) { return el.b[0] * f[0] + el.b[1] * f[1] + el.b[2] * f[2]; }
double Dy(const Element& el, const double f[3]) { return el.c[0] * f[0] + el.c[1] * f[1] + el.c[2] * f[2]; }

// 1. The lateral eddy viscosity of the element.
double viscosity(const Element& el) {
    using nodalattributes::EVM;
    const double evm = (EVM(el.n[0]) + EVM(el.n[1]) + EVM(el.n[2])) / 3.0;
    if (!global::SMAG_COMP_FLAG && !global::csmag_eh) return evm;
    const double shear = el.dudy + el.dvdx;
    const double stretch = el.dudx - el.dvdy;
    const double nu = evm * el.A * std::sqrt(shear * shear + stretch * stretch);
    if (!global::SMAG_COMP_FLAG) return nu;
    return std::max(global::smag_lower_lim, std::min(global::smag_upper_lim, nu));
}

// 3. The lateral stress of the element at its node i: LXX, LXY, LYX, LYY.
// The flux forms give the same values at the three nodes, the velocity
// forms scale them by the node's total depth H1. The two-part forms define
// no stress in these equations: zero.
struct Stress {
    double xx[3], xy[3], yx[3], yy[3];
};

void lateral_stress(const Element& el, double nu, const double H1[3], const double QX[3], const double QY[3],
                    Stress& L) {
    using namespace global;
    const bool flux_form = CME_LS_IBPQ || CME_LS_IBPSQ;
    const bool velocity_form = CME_LS_IBPV || CME_LS_IBPSV;
    if (!flux_form && !velocity_form) {
        for (int i = 0; i < 3; ++i) L.xx[i] = L.xy[i] = L.yx[i] = L.yy[i] = 0.0;
        return;
    }
    double gxx, gxy, gyx, gyy;
    if (flux_form) {
        gxx = Dx(el, QX) / el.A2;
        gxy = Dy(el, QX) / el.A2;
        gyx = Dx(el, QY) / el.A2;
        gyy = Dy(el, QY) / el.A2;
    } else {
        gxx = el.dudx;
        gxy = el.dudy;
        gyx = el.dvdx;
        gyy = el.dvdy;
    }
    const bool symmetric = CME_LS_IBPSQ || CME_LS_IBPSV;
    for (int i = 0; i < 3; ++i) {
        const double w = velocity_form ? H1[i] * nu : nu;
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
}

// 2. The surface levels of the slope term at the nodes of the element, for
// the current and the new level; the non-conservative form subtracts the
// dynamic water level correction, the conservative form does not.
void surface_levels(const Element& el, bool with_correction, double E1[3], double E2[3]) {
    using namespace global;
    const bool pressure = NWS != 0;
    const bool correction = with_correction && usingdynamicwaterlevelcorrection;
    for (int i = 0; i < 3; ++i) {
        const int n = el.n[i];
        double e1 = eta1(n), e2 = eta2(n);
        if (pressure) {
            e1 += pr1(n);
            e2 += pr2(n);
        }
        if (correction) {
            e1 -= dynamicwaterlevelcorrection1(n);
            e2 -= dynamicwaterlevelcorrection2(n);
        }
        if (CTIP) {
            e1 -= tip1(n);
            e2 -= tip2(n);
        }
        E1[i] = e1;
        E2[i] = e2;
    }
}

// Whether the element takes part: all three nodes wet, element switched on.
bool active(int e) {
    using global::nodecode;
    return nodecode(mesh::nm(e, 1)) * nodecode(mesh::nm(e, 2)) * nodecode(mesh::nm(e, 3)) * global::noff(e) != 0;
}

// Adds the element load to its three nodes: the common part (Mx, My) less
// each node's lateral stress term (Sx, Sy), over the time step; the original
// area integration divides by the element area here.
void add_element_load(const Element& el, double Mx, double My, const double Sx[3], const double Sy[3]) {
    using namespace global;
    for (int i = 0; i < 3; ++i) {
        double Rx = dt * (Mx - Sx[i]);
        double Ry = dt * (My - Sy[i]);
        if (CME_AreaInt_Orig) {
            Rx /= el.A;
            Ry /= el.A;
        }
        mom_lv_x(el.n[i]) += Rx;
        mom_lv_y(el.n[i]) += Ry;
    }
}

// 5.1 Area integration of the loads of node n.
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

double total_depth(double eta, int n) { return global::ifnlfa * eta + mesh::DP(n); }

// The normal-flow condition's velocity Vn = -qn2 / H2 of a boundary entry;
// a node without water has none.
double normal_velocity(double qn, double H2) { return H2 > 0.0 ? -qn / H2 : 0.0; }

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
}

void solvemomentumeq() {
    using namespace global;
    if (!C2DDI) return;
    if (CME_New_NC) mom_eqs_new_nc();
    if (CME_New_C1 || CME_New_C2) mom_eqs_new_conserv();
}

void mom_eqs_new_nc() {
    global::ScopedSource source("mom_eqs_new_nc");
    using namespace global;
    const int NP = mesh::NP;
    const bool forcing = NWS != 0 || NRS != 0;

    // 1. Element loads: advection, surface slope and lateral stress of every
    // active element, lumped onto its nodes.
    Element el;
    Stress L;
    for (int e = 1; e <= mesh::NE; ++e) {
        if (nodalattributes::loadadvectionstate) nodalattributes::advectlocal(e);
        if (!active(e)) continue;
        gather(e, el);
        double H1[3], QX[3], QY[3], E1[3], E2[3];
        for (int i = 0; i < 3; ++i) {
            const int n = el.n[i];
            H1[i] = total_depth(eta1(n), n);
            QX[i] = qx1(n);
            QY[i] = qy1(n);
        }
        const double nu = viscosity(el);
        lateral_stress(el, nu, H1, QX, QY, L);
        surface_levels(el, true, E1, E2);

        const double Ax = el.ubar * el.A * el.dudx + el.vbar * el.A * el.dudy;
        const double Ay = el.ubar * el.A * el.dvdx + el.vbar * el.A * el.dvdy;
        const double Gx = el.A * (Dx(el, E1) / el.A2 + Dx(el, E2) / el.A2);
        const double Gy = el.A * (Dy(el, E1) / el.A2 + Dy(el, E2) / el.A2);
        const double Mx = -ifnlct * Ax - go2 * Gx;
        const double My = -ifnlct * Ay - go2 * Gy;
        double Sx[3], Sy[3];
        for (int i = 0; i < 3; ++i) {
            // A node without water carries no velocity-form stress.
            const double sx = L.xx[i] * el.b[i] + L.xy[i] * el.c[i];
            const double sy = L.yx[i] * el.b[i] + L.yy[i] * el.c[i];
            Sx[i] = H1[i] > 0.0 ? 1.5 * sx / H1[i] : 0.0;
            Sy[i] = H1[i] > 0.0 ? 1.5 * sy / H1[i] : 0.0;
        }
        add_element_load(el, Mx, My, Sx, Sy);
    }

    // 2. Nodal systems: friction and Coriolis averaged over the two levels;
    // a dry node gets the identity and a zero right-hand side.
    for (int n = 1; n <= NP; ++n) {
        const double N = nodecode(n);
        integrate_over_area(n);
        double Sx = 0.0, Sy = 0.0;
        if (forcing) {
            const double H1 = total_depth(eta1(n), n);
            const double H2 = total_depth(eta2(n), n);
            Sx = ifwind * dto2 * (wsx1(n) / H1 + wsx2(n) / H2);
            Sy = ifwind * dto2 * (wsy1(n) / H1 + wsy2(n) / H2);
        }
        const double alpha = tkm(1, n) * dto2;
        const double beta = tkm(2, n) * dto2;
        const double gamma = (tkm(3, n) - corif(n)) * dto2;
        const double delta = (tkm(3, n) + corif(n)) * dto2;
        double Bx = 0.0, By = 0.0;
        if (CBaroclinic) {
            Bx = dt * vidbcpdxoh(n);
            By = dt * vidbcpdyoh(n);
        }
        mom_lv_x(n) = N * ((1.0 - alpha) * uu1(n) - gamma * vv1(n) + mom_lv_x(n) + Sx - Bx);
        mom_lv_y(n) = N * ((1.0 - beta) * vv1(n) - delta * uu1(n) + mom_lv_y(n) + Sy - By);
        auv(1, n) = 1.0 + N * alpha;
        auv(2, n) = 1.0 + N * beta;
        auv(3, n) = N * gamma;
        auv(4, n) = N * delta;
    }

    // 3. Normal-flow boundary rows: the normal velocity is imposed, and
    // the tangential row is free-slip (types 0 to 9) or no-slip (10 to 19).
    using boundaries::csii;
    using boundaries::siii;
    for (int j = 1; j <= boundaries::nvelme; ++j) {
        const int k = boundaries::me2gw(j);
        const int n = boundaries::nbv(k);
        const int t = boundaries::lbcodei(k);
        const double nx = csii(k), ny = siii(k);
        const double N = nodecode(n);
        const double Vn = normal_velocity(qn2(k), total_depth(eta2(n), n));
        double& Lx = mom_lv_x(n);
        double& Ly = mom_lv_y(n);
        if (t >= 0 && t <= 9) {
            const double a11 = auv(1, n), a22 = auv(2, n), a12 = auv(3, n), a21 = auv(4, n);
            const double norm = global::hyloma_norm2(std::span<const double>(&tkm(1, n), 3));
            if (std::fabs(norm - std::sqrt(2.0) * tk(n)) < isotropy_tolerance) {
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

    // 4. Direct solve of every node's system, then the fluxes.
    for (int n = 1; n <= NP; ++n) {
        const double a11 = auv(1, n), a22 = auv(2, n), a12 = auv(3, n), a21 = auv(4, n);
        const double Lx = mom_lv_x(n), Ly = mom_lv_y(n);
        const double det = a11 * a22 - a21 * a12;
        uu2(n) = (a22 * Lx - a12 * Ly) / det;
        vv2(n) = (a11 * Ly - a21 * Lx) / det;
    }
    for (int n = 1; n <= NP; ++n) {
        const double H2 = total_depth(eta2(n), n);
        qx2(n) = uu2(n) * H2;
        qy2(n) = vv2(n) * H2;
    }
}

void mom_eqs_new_conserv() {
    global::ScopedSource source("mom_eqs_new_conserv");
    using namespace global;
    const int NP = mesh::NP;
    const bool forcing = NWS != 0 || NRS != 0;

    // 1. Element loads: flux advection, depth-weighted surface slope and
    // lateral stress of every active element, lumped onto its nodes.
    Element el;
    Stress L;
    for (int e = 1; e <= mesh::NE; ++e) {
        if (nodalattributes::loadadvectionstate) nodalattributes::advectlocal(e);
        if (!active(e)) continue;
        gather(e, el);
        double H1[3], H2[3], QX[3], QY[3], E1[3], E2[3];
        for (int i = 0; i < 3; ++i) {
            const int n = el.n[i];
            H1[i] = total_depth(eta1(n), n);
            H2[i] = total_depth(eta2(n), n);
            QX[i] = qx1(n);
            QY[i] = qy1(n);
        }
        const double nu = viscosity(el);
        lateral_stress(el, nu, H1, QX, QY, L);
        surface_levels(el, false, E1, E2);

        double Ax = 0.0, Ay = 0.0;
        if (CME_New_C1) {
            // The products are formed at the nodes: A (d(u QX)/dx + d(v QX)/dy).
            const double* b = el.b;
            const double* c = el.c;
            const double* u = el.u;
            const double* v = el.v;
            Ax = 0.5 * (b[0] * u[0] * QX[0] + b[1] * u[1] * QX[1] + b[2] * u[2] * QX[2]) +
                 0.5 * (c[0] * v[0] * QX[0] + c[1] * v[1] * QX[1] + c[2] * v[2] * QX[2]);
            Ay = 0.5 * (b[0] * u[0] * QY[0] + b[1] * u[1] * QY[1] + b[2] * u[2] * QY[2]) +
                 0.5 * (c[0] * v[0] * QY[0] + c[1] * v[1] * QY[1] + c[2] * v[2] * QY[2]);
        } else if (CME_New_C2) {
            const double QXbar = (QX[0] + QX[1] + QX[2]) / 3.0;
            const double QYbar = (QY[0] + QY[1] + QY[2]) / 3.0;
            const double dQXdx = Dx(el, QX) / el.A2, dQXdy = Dy(el, QX) / el.A2;
            const double dQYdx = Dx(el, QY) / el.A2, dQYdy = Dy(el, QY) / el.A2;
            Ax = el.A * (el.ubar * dQXdx + QXbar * el.dudx + el.vbar * dQXdy + QXbar * el.dvdy);
            Ay = el.A * (el.ubar * dQYdx + QYbar * el.dudx + el.vbar * dQYdy + QYbar * el.dvdy);
        }
        const double H1bar = (H1[0] + H1[1] + H1[2]) / 3.0;
        const double H2bar = (H2[0] + H2[1] + H2[2]) / 3.0;
        const double Gx = el.A * (H2bar * (Dx(el, E2) / el.A2) + H1bar * (Dx(el, E1) / el.A2));
        const double Gy = el.A * (H2bar * (Dy(el, E2) / el.A2) + H1bar * (Dy(el, E1) / el.A2));
        const double Mx = -ifnlct * Ax - go2 * Gx;
        const double My = -ifnlct * Ay - go2 * Gy;
        double Sx[3], Sy[3];
        for (int i = 0; i < 3; ++i) {
            Sx[i] = 1.5 * (L.xx[i] * el.b[i] + L.xy[i] * el.c[i]);
            Sy[i] = 1.5 * (L.yx[i] * el.b[i] + L.yy[i] * el.c[i]);
        }
        add_element_load(el, Mx, My, Sx, Sy);
    }

    // 2. Nodal systems with the scalar friction coefficient; the
    // baroclinic term is always taken (it is zero in a barotropic run).
    for (int n = 1; n <= NP; ++n) {
        const double N = nodecode(n);
        integrate_over_area(n);
        double Sx = 0.0, Sy = 0.0;
        if (forcing) {
            Sx = ifwind * dto2 * (wsx1(n) + wsx2(n));
            Sy = ifwind * dto2 * (wsy1(n) + wsy2(n));
        }
        const double r = tk(n) * dto2;
        const double f = corif(n) * dto2;
        const double H2 = total_depth(eta2(n), n);
        mom_lv_x(n) = N * ((1.0 - r) * qx1(n) + f * qy1(n) + mom_lv_x(n) + Sx - dt * vidbcpdxoh(n) * H2);
        mom_lv_y(n) = N * ((1.0 - r) * qy1(n) - f * qx1(n) + mom_lv_y(n) + Sy - dt * vidbcpdyoh(n) * H2);
        auv11(n) = 1.0 + N * r;
        auv12(n) = -N * f;
    }

    // 3. Normal-flow boundary rows: the normal flux is imposed.
    using boundaries::csii;
    using boundaries::siii;
    for (int j = 1; j <= boundaries::nvelme; ++j) {
        const int k = boundaries::me2gw(j);
        const int n = boundaries::nbv(k);
        const int t = boundaries::lbcodei(k);
        const double nx = csii(k), ny = siii(k);
        const double N = nodecode(n);
        const double Qn = qn2(k);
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

    // 4. Direct solve of the [[d, o], [-o, d]] systems.
    for (int n = 1; n <= NP; ++n) {
        const double d = auv11(n), o = auv12(n);
        auv22 = d;
        auv21 = -o;
        const double Lx = mom_lv_x(n), Ly = mom_lv_y(n);
        const double det = d * d + o * o;
        qx2(n) = (d * Lx - o * Ly) / det;
        qy2(n) = (d * Ly + o * Lx) / det;
    }

    // 5. Velocities from the fluxes. Where no water stands the warning is
    // logged and the node is left at rest: a missing-value velocity would
    // reach the next step and the maxima.
    for (int n = 1; n <= NP; ++n) {
        const double H2 = total_depth(eta2(n), n);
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

}  // namespace momentum
