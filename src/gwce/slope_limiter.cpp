// The elemental slope limiter: the slope check of every wet element, the
// reports, and the area-weighted replacement of the marked nodes' new
// elevations (the notation in gwce/slope_limiter.hpp).
#include "gwce/slope_limiter.hpp"

#include <algorithm>
#include <cmath>

#include "fem/element.hpp"
#include "global/global.hpp"
#include "io/format.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"

namespace gwce {

namespace {

// The INFO report of node n, whose element slope reached the node's limit
// or threshold G at step it and model time timeloc.
void report_slope(const io::Format& format, int n, double slope, double G, int it, double timeloc) {
    global::scratchmessage = io::format(format, n, slope, G, it, timeloc);
    global::allmessage(global::INFO, global::scratchmessage);
}

}  // namespace

void init_slope_limiter() { hyloma::allocate(elevsum, "elevsum", sizes::MNP, 0.0); }

void check_slopes(int it, double timeloc) {
    global::ScopedSource source("check_slopes");
    using nodalattributes::elemental_slope_limiter_active;
    using nodalattributes::elemental_slope_limiter_grad_max;
    using nodalattributes::elemental_slope_limiter_max_exceeded;
    static const io::Format exceeded(
        "('Maximum elemental slope exceeded at fulldomain node ',i0,  ' where the elemental slope is ',1pE12.4E3,  "
        "' and the maximum elemental slope is ',1pE12.4E3,  ' on time step ',i0,' and time = ',e15.8,'.')");
    static const io::Format turned_on(
        "('Elemental slope limiter turned on at fulldomain node ',i0,  ' where the elemental slope is ',1pE12.4E3,  "
        "' and the maximum elemental slope is ',1pE12.4E3,  ' on time step ',i0,' and time = ',e15.8,'.')");

    const int np = mesh::NP;
    for (int i = 1; i <= np; ++i) elemental_slope_limiter_active(i) = false;

    // Elements in order, so a node's report shows the first wet element
    // whose slope reaches its limit.
    for (int e = 1; e <= mesh::NE; ++e) {
        const fem::Element el = fem::element(e);
        if (fem::element_factor(el.n, e) == 0) continue;
        const double eta[3] = {global::eta2(el.n[0]), global::eta2(el.n[1]), global::eta2(el.n[2])};
        const double gx = fem::Dx(el, eta) / el.A2;
        const double gy = fem::Dy(el, eta) / el.A2;
        const double slope = std::sqrt(gx * gx + gy * gy);
        for (int k = 0; k < 3; ++k) {
            const int n = el.n[k];
            const double G = elemental_slope_limiter_grad_max(n);
            if (elemental_slope_limiter_active(n) || !(std::fabs(G) <= slope)) continue;
            // A negative value only reports, once in the run.
            if (G < 0.0) {
                if (!elemental_slope_limiter_max_exceeded(n)) {
                    report_slope(exceeded, n, slope, G, it, timeloc);
                    elemental_slope_limiter_max_exceeded(n) = true;
                }
                continue;
            }
            if (global::eslonoff(n) == 0.0) {
                report_slope(turned_on, n, slope, G, it, timeloc);
                global::eslonoff(n) = 1.0;
            }
            elemental_slope_limiter_active(n) = true;
        }
    }
}

void apply_slope_limits(hyloma::Array1<double>& eta, int n) {
    if (!nodalattributes::loadeleslopelim) return;
    global::ScopedSource source("check_slopes");
    const int count = std::min(n, mesh::NP);
    for (int i = 1; i <= count; ++i) elevsum(i) = 0.0;
    // The area-weighted mean elevation of every wet element, added to its
    // nodes; the elevations themselves, whatever the finite amplitude
    // switch, so a linear run keeps its limited levels.
    for (int e = 1; e <= mesh::NE; ++e) {
        const fem::Element el = fem::element(e);
        const double F = fem::element_factor(el.n, e);
        const double w = F * (el.A2 / 2.0) * (eta(el.n[0]) + eta(el.n[1]) + eta(el.n[2])) / 3.0;
        for (int k = 0; k < 3; ++k) elevsum(el.n[k]) += w;
    }
    // A marked node without wet area keeps its elevation.
    for (int i = 1; i <= count; ++i) {
        if (nodalattributes::elemental_slope_limiter_active(i) && mesh::totalarea(i) != 0.0)
            eta(i) = elevsum(i) / mesh::totalarea(i);
    }
}

void limit_slopes(int it, double timeloc) {
    check_slopes(it, timeloc);
    apply_slope_limits(global::eta2, sizes::MNP);
}

}  // namespace gwce
