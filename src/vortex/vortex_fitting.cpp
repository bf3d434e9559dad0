// Fitting the vortex to isotach radii: the radius of maximum winds Rm of a
// quadrant such that the gradient wind at the isotach radius r equals the
// isotach speed Vr, and for the generalized model B and phi with it.
//
// With Vm the quadrant's boundary-layer maximum wind, X = (Rm / r)^B and
// h = 1852 r |f| / 2, the residuals (kt) of a trial Rm are
//
//     vhwithcorifull  sqrt((Vm^2 + Vm 1852 Rm |f|) X exp(phi (1 - X)) + h^2) - h - Vr
//     vhwithcori      sqrt(Vm^2 X exp(1 - X) + h^2) - h - Vr
//     vhnocori        |Vm sqrt(X exp(1 - X))| - Vr
//
// and the root is found by three step searches from Rm = 1 nm, in steps of
// 1, 0.01 and 0.0001 nm, each starting at the last point before the one
// where the previous search stopped. For the generalized model the
// pressure drop fixes B once Rm and phi are known,
//
//     K = Vm 1852 Rm |f|,  S = Vm^2 + K
//     phi = 1 + K / (S B),  B = rhoair S exp(phi) / (phi (pn - pc) 100),
//
// solved by fixed point; Rm is searched again with the new B and phi until
// B settles. Messages go to the screen as free-form lines; the run goes on.
#include <cmath>

#include "global/global.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "vortex/vortex.hpp"

namespace vortex {

namespace {

// The most steps of a search, and of the B and phi iterations.
constexpr int max_steps = 400;
// The change of B (dimensionless) at which the iterations stop.
constexpr double b_tolerance = 0.01;

// The isotach of quadrant quad: its radius (nm) and speed (kt).
double isotach_radius() { return radius[static_cast<std::size_t>(quad - 1)]; }
double isotach_speed() { return usequadrantvr ? vrquadrant[static_cast<std::size_t>(quad - 1)] : vr; }

// Half of |f| times the distance r (nm), m/s.
double coriolis_term(double r_nm) { return nm2m * r_nm * std::fabs(corio) * 0.5; }

// The three step searches, from x1 in steps of dx, then a hundred times and
// ten thousand times finer from the last point before each stop.
double three_searches(Residual f, double x1, double x2, double dx) {
    double a = 0.0, b = 0.0;
    double root = findroot(f, x1, x2, dx, a, b);
    for (int pass = 2; pass <= 3; ++pass) {
        dx *= 0.01;
        const double start = a, end = b;
        root = findroot(f, start, end, dx, a, b);
    }
    return root;
}

// The quadrant's B that the pressure drop gives for Rm and phi, by fixed
// point from the B of phi0 = 1 + K / (Bold S); the last B and its phi.
struct ShapeAndPhi {
    double B = 0.0, phi = 0.0;
};
ShapeAndPhi pressure_shape(double Rm, double Bold) {
    const double Vm = kt2ms * vmax;
    const double K = Vm * nm2m * Rm * std::fabs(corio);
    const double S = Vm * Vm + K;
    const double dp = (pn - pc) * 100.0;
    const double phi0 = 1.0 + K / (Bold * S);
    double B = global::rhoair * S * std::exp(phi0) / (phi0 * dp);
    ShapeAndPhi next;
    for (int k = 1; k <= max_steps; ++k) {
        next.phi = 1.0 + K / (S * B);
        next.B = global::rhoair * S * std::exp(next.phi) / (dp * next.phi);
        if (std::fabs(next.B - B) <= b_tolerance) break;
        B = next.B;
    }
    return next;
}

}  // namespace

void setisotachradii(const std::array<double, 4>& r) { radius = r; }
void setisotachwindspeed(double v) { vr = v; }
void setisotachwindspeeds(const std::array<double, 4>& v) { vrquadrant = v; }
void setusequadrantvr(bool flag) { usequadrantvr = flag; }
bool getusequadrantvr() { return usequadrantvr; }

void setvmaxesbl(const std::array<double, 4>& v) {
    for (int q = 1; q <= 4; ++q) vmbl[q] = v[static_cast<std::size_t>(q - 1)];
}
void getvmaxesbl(std::array<double, 4>& v) {
    for (int q = 1; q <= 4; ++q) v[static_cast<std::size_t>(q - 1)] = vmbl[q];
}
void getrmaxes(std::array<double, 4>& r) {
    for (int q = 1; q <= 4; ++q) r[static_cast<std::size_t>(q - 1)] = rmaxes[q];
}
void setshapeparameter(double B) { b = B; }
double getshapeparameter() { return b; }
void getshapeparameters(std::array<double, 4>& out) {
    for (int q = 1; q <= 4; ++q) out[static_cast<std::size_t>(q - 1)] = bs[q];
}
void getphifactors(std::array<double, 4>& out) {
    for (int q = 1; q <= 4; ++q) out[static_cast<std::size_t>(q - 1)] = phis[q];
}

void newvortexfull(double pn_, double pc_, double clat_, double clon_, double vmax_) {
    setvortex(pn_, pc_, clat_, clon_);
    vmax = vmax_;
    const double Vm = kt2ms * vmax_;
    const double B = Vm * Vm * global::rhoair * e / ((pn_ - pc_) * 100.0);
    phi = 1.0;
    phis.fill(1.0);
    b = B;
    bs.fill(B);
    vmbl.fill(vmax_);
}

double vhwithcorifull(double Rm) {
    const double r = isotach_radius();
    const double Vm = kt2ms * vmax;
    const double h = coriolis_term(r);
    const double X = holland_factor(Rm, r, b);
    const double S = Vm * Vm + Vm * nm2m * Rm * std::fabs(corio);
    return gradient_wind(S, X, std::exp(phi * (1.0 - X)), h) * ms2kt - isotach_speed();
}

double vhwithcori(double Rm) {
    const double r = isotach_radius();
    const double Vm = kt2ms * vmax;
    const double X = holland_factor(Rm, r, b);
    return gradient_wind(Vm * Vm, X, std::exp(1.0 - X), coriolis_term(r)) * ms2kt - isotach_speed();
}

double vhnocori(double Rm) {
    const double r = isotach_radius();
    const double Vm = kt2ms * vmax;
    const double X = holland_factor(Rm, r, b);
    return std::fabs(std::sqrt(Vm * Vm * X * std::exp(1.0 - X)) * ms2kt) - isotach_speed();
}

double findroot(Residual f, double x1, double /*x2*/, double dx, double& a, double& b) {
    a = x1;
    double fa = f(a);
    for (int i = 1; i <= max_steps; ++i) {
        // Counted from the start, so the steps do not drift.
        b = x1 + i * dx;
        const double fb = f(b);
        if (i == max_steps) break;
        if (fa * fb < 0.0 || std::fabs(fb) > std::fabs(fa)) return std::fabs(fb) <= std::fabs(fa) ? b : a;
        a = b;
        fa = fb;
    }
    io::units::write_line(io::units::screen_unit, io::list_line("FUNCTION findRoot: exceeded max # of iterations"));
    return no_root;
}

void calcrmaxes() {
    for (int q = 1; q <= 4; ++q) {
        quad = q;
        b = bs[q];
        vmax = vmbl[q];
        // A failed search, or a root within 10 % of the isotach radius,
        // takes the profile without Coriolis.
        double root = three_searches(vhwithcori, 1.0, 400.0, 1.0);
        if (root < 0.0 || std::fabs(root - radius[static_cast<std::size_t>(q - 1)]) / root <= 0.1)
            root = three_searches(vhnocori, 1.0, 400.0, 1.0);
        rmaxes[q] = root;
    }
}

void calcrmaxesfull() {
    for (int q = 1; q <= 4; ++q) {
        b = bs[q];
        phi = phis[q];
        vmax = vmbl[q];
        bool failed = false;
        ShapeAndPhi shape{b, phi};
        for (int iteration = 1; iteration <= max_steps; ++iteration) {
            // Rm for the current B and phi; without a root, the isotach
            // radius.
            quad = q;
            double root = three_searches(vhwithcorifull, 1.0, 400.0, 1.0);
            failed = root < 0.0;
            if (failed) root = radius[static_cast<std::size_t>(q - 1)];
            rmaxes[q] = root;
            // B and phi that the pressure drop gives for it; done once B
            // settles.
            const double Bold = b;
            shape = pressure_shape(root, Bold);
            if (std::fabs(Bold - shape.B) <= b_tolerance) break;
            b = shape.B;
            phi = shape.phi;
        }
        bs[q] = shape.B;
        phis[q] = shape.phi;
        if (failed)
            io::units::write_line(io::units::screen_unit,
                                  io::list_line("iquad=", q, "No root found, return dist. to Isotach"));
    }
}

}  // namespace vortex
