// The eddy viscosity profile of one node by IEVC; see eddy_viscosity.hpp.
#include "turbulence_3d/eddy_viscosity.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "fem/lanes.hpp"
#include "global/global.hpp"
#include "global/utils.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "nodalattr/nodalattr.hpp"
#include "turbulence_3d/turbulence_closure.hpp"

namespace turbulence_3d {

namespace {

// Levels 1 to NFEN, bottom to surface, of the one column evtot that every node shares; the next
// call that writes a form overwrites it.
void uniform_profile(double value) {
    for (int k = 1; k <= global_3dvs::NFEN; ++k) global_3dvs::evtot(k) = value;
}

// Every level raised to at least EVMin; with IEVC 0 this changes the
// profile read from the control file itself, since evtot is that profile.
void apply_minimum() {
    double* ev = global_3dvs::evtot.data();
    const double evmin = global_3dvs::EVMin;
    // The larger of two values does not change when taken again, so repeating this on a profile
    // that is kept between calls (IEVC 0 and 1) leaves it as it is while EVMin stays the same.
    fem::over_lanes(global_3dvs::NFEN, [&]<class R>(int k) {
        fem::store_lanes(ev + k, fem::larger_of(fem::load_lanes<R>(ev + k), fem::every_lane<R>(evmin)));
    });
}

// |tau|^(1/2), the friction velocity of a kinematic stress.
double friction_velocity(double tx, double ty) { return std::pow(tx * tx + ty * ty, 0.25); }

// One flag serves all three causes (the z0 passed in, the nodal roughness, Manning's n), so the
// first one met silences the other two as well.
void warn_roughness_once(const std::string& what) {
    if (roughness_warned) return;
    roughness_warned = true;
    global::allmessage(global::WARNING, what + " is not positive; the bottom roughness length Z0B = " +
                                            global::d2a(global_3dvs::Z0B) +
                                            " is used in its place, there and at every such node (reported once).");
}

}  // namespace

// Sigma runs from -1 at the bottom to 1 at the surface, so (sigma + 1) / 2 is the height as a
// fraction of the depth: from 0.01 to 0.05, sigma = 0 gives 0.03.
void linear_profile(double bottom, double top) {
    global_3dvs::evtot(1) = bottom;
    for (int k = 2; k <= global_3dvs::NFEN; ++k)
        global_3dvs::evtot(k) = bottom + (global_3dvs::sigma(k) + 1.0) * (top - bottom) / 2.0;
}

// Linear over the lowest fifth of the depth (sigma -1 to -0.6), then constant. From 0.01 to 0.05,
// sigma = -0.8 gives 0.01 + 0.2 * 0.04 / 0.4 = 0.03; at -0.6 the slope just reaches top, so the
// profile has no jump.
void ramp_profile(double bottom, double top) {
    global_3dvs::evtot(1) = bottom;
    for (int k = 2; k <= global_3dvs::NFEN; ++k) {
        const double s = global_3dvs::sigma(k);
        global_3dvs::evtot(k) = s <= -0.6 ? bottom + (s + 1.0) * (top - bottom) / 0.4 : top;
    }
}

double usable_roughness(double z0, int node) {
    if (z0 > 0.0) return z0;
    // Only eddyvis asks, and it names itself as the source only here, where
    // it may write: it is called at every node of every step.
    const global::ScopedSource source("eddyvis");
    warn_roughness_once("The bottom roughness length " + global::d2a(z0) + " at node " + global::i2a(node));
    return global_3dvs::Z0B;
}

// The roughness attribute takes precedence over Manning's n, and a value of it that is not
// positive goes straight to Z0B without trying Manning's n.
double bottom_roughness(int node, double Hm) {
    using namespace nodalattributes;
    if (loadz0b_var) {
        const double z0 = z0b_var(node);
        if (z0 > 0.0) return z0;
        warn_roughness_once("The bottom roughness length " + global::d2a(z0) + " of the nodal attribute at node " +
                            global::i2a(node));
        return global_3dvs::Z0B;
    }
    if (loadmanningsn) {
        const double n = manningsn(node);
        // The roughness at which the depth-averaged logarithmic law, with von Karman constant
        // 0.41, gives the same drag as Manning's n: (0.41 / (ln(Hm / z0) - 1))^2 = g n^2 /
        // Hm^(1/3). With Hm = 10, n = 0.02 and g = 9.81 the exponent is about -10.6 and z0 about
        // 2.5e-4. The test on n also keeps the division from zero.
        if (n > 0.0) return Hm * std::exp(-(1.0 + 0.41 * std::pow(Hm, 1.0 / 6.0) / (std::sqrt(global::g) * n)));
        warn_roughness_once("The Manning's n " + global::d2a(n) + " at node " + global::i2a(node));
        return global_3dvs::Z0B;
    }
    return global_3dvs::Z0B;
}

}  // namespace turbulence_3d

void eddyvis(double H, double U, double V, double tsx, double tsy, double tbx, double tby, int node,
             [[maybe_unused]] int IT, double z0) {
    using namespace turbulence_3d;
    using global_3dvs::EVCon;
    // The friction velocities and the depth-mean speed, formed only for the
    // forms that use them.
    const auto bottom_friction_velocity = [&] { return friction_velocity(tbx, tby); };
    const auto surface_friction_velocity = [&] { return friction_velocity(tsx, tsy); };
    const auto mean_speed = [&] { return std::sqrt(U * U + V * V); };
    // The square of the rounded root, which can differ from U * U + V * V in the last bits.
    const auto mean_speed2 = [&] {
        const double speed = mean_speed();
        return speed * speed;
    };
    // The forms by the depth alone.
    const double depth_form = 1.40525e-4 * H * H / 10.0;
    switch (global_3dvs::IEVC) {
        case 0: break;
        case 1:
            // This value depends on neither node nor step, so evtot is filled once and later calls
            // rely on it still being there.
            if (!evcon_profile_written) {
                uniform_profile(EVCon);
                evcon_profile_written = true;
            }
            break;
        case 10: uniform_profile(depth_form); break;
        case 11: ramp_profile(depth_form / 100.0, depth_form); break;
        case 20: {
            const double ub = bottom_friction_velocity();
            const double bottom = kappa_single * ub * usable_roughness(z0, node);
            // The max keeps the profile from falling towards the surface where the depth is
            // smaller than the roughness; it is then uniform at the bottom value.
            linear_profile(bottom, std::max(bottom, kappa_single * ub * H));
            break;
        }
        case 21: {
            const double ub = bottom_friction_velocity();
            const double bottom = kappa_single * ub * usable_roughness(z0, node);
            // The ramp ends at a height of 0.2 H, so its top is kappa ub z at that height, and the
            // max takes over once the roughness exceeds 0.2 H.
            ramp_profile(bottom, std::max(bottom, 0.2 * kappa_single * ub * H));
            break;
        }
        case 22: {
            const double uf = friction_coefficient_22 * (bottom_friction_velocity() + surface_friction_velocity());
            const double bottom = uf * usable_roughness(z0, node);
            ramp_profile(bottom, std::max(bottom, 0.2 * uf * H));
            break;
        }
        case 23:
            uniform_profile(friction_coefficient_23 * (bottom_friction_velocity() + surface_friction_velocity()) * H);
            break;
        case 30: uniform_profile(speed_coefficient_30 * H * mean_speed() / 9.001); break;
        // Here and in 33, 41 and 43 EVCon is a factor on the flow terms, not the viscosity itself
        // as in 1.
        case 31: uniform_profile(EVCon * H * mean_speed()); break;
        case 32: {
            const double top = speed_coefficient_30 * H * mean_speed() / 9.001;
            ramp_profile(top / 1000.0, top);
            break;
        }
        case 33: {
            const double top = EVCon * H * mean_speed();
            ramp_profile(top / 1000.0, top);
            break;
        }
        case 40: uniform_profile(2.0 * mean_speed2() / 9.001); break;
        case 41: uniform_profile(EVCon * mean_speed2()); break;
        case 42: {
            const double top = 2.0 * H * mean_speed2() / 9.001;
            ramp_profile(top / 1000.0, top);
            break;
        }
        case 43: {
            const double top = EVCon * mean_speed2();
            ramp_profile(top / 1000.0, top);
            break;
        }
        case 50:
        case 51: turb(node, H, tbx, tby, tsx, tsy, usable_roughness(z0, node)); break;
        default: break;
    }
    // Comes after the switch so that the minimum holds whichever form was chosen, also where the
    // switch leaves evtot untouched.
    apply_minimum();
}
