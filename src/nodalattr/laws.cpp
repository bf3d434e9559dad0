// The laws of module nodalattributes that apply the nodal attributes while
// the run advances: bottom friction (linear, quadratic, hybrid, from
// Manning's n or Chezy, with bridge piles), internal tide drag, the log-law
// drag of a run with vertical levels, the time-varying weighting factor
// tau0, the per-element advection switch, and the directional and canopy
// reductions of the wind.
//
// The time-step driver calls the friction laws once per step before the
// equations are assembled; the continuity assembly calls the tau0 rule and
// the advection switch, the meteorological forcing the wind reductions.
// They work on their arguments and on the attribute arrays that readnodalattr
// and initnodalattr filled, and allocate nothing.
#include <algorithm>
#include <cmath>
#include <complex>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"

namespace nodalattributes {

namespace {

constexpr double von_karman = 0.41;
constexpr double open_water_roughness = 0.018;
constexpr double directional_exponent = 0.0706;
constexpr double reference_height = 10.0;
constexpr double rad2deg = 180.0 / 3.141592653589793;
// Land roughness at or below this many metres never reduces the wind.
constexpr double least_land_roughness = 0.0001;
// Single-precision constants of the high-resolution tau0 rule.
constexpr double tau0_base_floor = static_cast<double>(0.025f);
constexpr double tau0_ceiling = static_cast<double>(0.2f);

// The drag of the bridge piles at node i for the speed |U| and the total
// depth H. A node whose first parameter is 0 has no pile; the attribute
// reader makes sure every pile has a non-zero third parameter, and a zero
// one is skipped here too, so the term never divides 0 by 0.
double pile_drag(int i, double speed, double H, double G) {
    const double K = bridgepilings(i, 1);
    const double alpha = bridgepilings(i, 2);
    const double P = bridgepilings(i, 3);
    if (K == 0.0 || P == 0.0) return 0.0;
    const double Fr2 = speed * speed / (G * H);
    const double alpha2 = alpha * alpha;
    return (5.0 * (Fr2 * Fr2) + K - 0.6) * (K * H / P) * (15.0 * (alpha2 * alpha2) + alpha) * speed / H;
}

}  // namespace

void apply2dbottomfriction(const hyloma::Array1<double>& UU, const hyloma::Array1<double>& VV,
                           const hyloma::Array1<double>& DP, const hyloma::Array1<double>& ETA, double G, int IFNLFA,
                           int NP, hyloma::Array1<double>& TK) {
    // The coefficient from Manning's n, then from Chezy values, which
    // win where both are loaded.
    if (loadmanningsn) {
        for (int i = 1; i <= NP; ++i) {
            const double H = IFNLFA * ETA(i) + DP(i);
            const double n = manningsn(i);
            FRIC(i) = std::max(bfcdllimit, G * (n * n) / std::pow(H, 0.3333333333333333));
        }
    }
    if (loadchezy) {
        for (int i = 1; i <= NP; ++i) FRIC(i) = G / (chezy(i) * chezy(i));
    }

    // The friction law. The depth-dependent parts are formed only for the
    // law that uses them, so a linear law stays finite at a node of zero
    // depth.
    const bool nonlinear = ifnlbf != 0 || ifhybf != 0;
    for (int i = 1; i <= NP; ++i) {
        const double speed = std::sqrt(UU(i) * UU(i) + VV(i) * VV(i));
        const double H = IFNLFA * ETA(i) + DP(i);
        double law = iflinbf;
        if (nonlinear) {
            double drag = ifnlbf;
            if (ifhybf != 0) drag += ifhybf * std::pow(1.0 + std::pow(hbreak / H, ftheta), fgamma / ftheta);
            law += drag * speed / H;
        }
        TK(i) = FRIC(i) * law;
    }

    // Bridge piles add their form drag.
    if (loadbridgepilings) {
        for (int i = 1; i <= NP; ++i) {
            const double speed = std::sqrt(UU(i) * UU(i) + VV(i) * VV(i));
            const double H = IFNLFA * ETA(i) + DP(i);
            TK(i) += pile_drag(i, speed, H, G);
        }
    }
}

void apply2dinternalwavedrag(int NP, const hyloma::Array1<double>& TK, const hyloma::Array1<double>&,
                             const hyloma::Array1<double>&, const hyloma::Array1<double>&,
                             hyloma::Array2<double>& TKM) {
    const int values = loadit_fric ? it_fricnoofvals : 0;
    for (int i = 1; i <= NP; ++i) {
        if (values == 3) {
            TKM(1, i) = TK(i) + it_fric(i, 1);
            TKM(2, i) = TK(i) + it_fric(i, 2);
            TKM(3, i) = it_fric(i, 3);
        } else if (values == 1) {
            TKM(1, i) = TK(i) + it_fric(i, 1);
            TKM(2, i) = TK(i) + it_fric(i, 1);
            TKM(3, i) = 0.0;
        } else {
            TKM(1, i) = TK(i);
            TKM(2, i) = TK(i);
            TKM(3, i) = 0.0;
        }
    }
}

double bottom_roughness_length(int i, double H, double G, double Z0B) {
    if (loadz0b_var) return z0b_var(i);
    if (loadmanningsn) return H * std::exp(-(1.0 + von_karman * std::pow(H, 1.0 / 6.0) / (manningsn(i) * std::sqrt(G))));
    return Z0B;
}

void apply3dbottomfriction(const hyloma::ColumnArray<std::complex<double>>& Q, const hyloma::Array1<double>& SIGMA,
                           const hyloma::Array1<double>& DP, const hyloma::Array1<double>& ETA, double G, int IFNLFA,
                           int NP, hyloma::Array1<double>& TK, int, double Z0B) {
    for (int i = 1; i <= NP; ++i) {
        const double H = IFNLFA * ETA(i) + DP(i);
        // 1. Height of the level above the bed and the bed roughness.
        const double z = std::fabs((SIGMA(2) - SIGMA(1)) / 2.0 * H);
        const double z0 = bottom_roughness_length(i, H, G, Z0B);
        // 2. The log-law drag coefficient and the bed speed.
        const double root = von_karman / std::log((z + z0) / z0);
        FRIC(i) = root * root;
        const double speed = std::abs(Q(i, 1));
        TK(i) = FRIC(i) * speed;
        // 3. Bridge piles.
        if (loadbridgepilings) TK(i) += pile_drag(i, speed, H, G);
    }
}

void calculatetimevaryingtau0(const hyloma::Array1<double>& TK, const hyloma::Array1<int>& NNEIGH,
                              const hyloma::Array2<int>& NEITAB, int NP) {
    // 1. Full domain: grows with the friction between the node's bounds.
    if (fulldomaintimevaryingtau0) {
        for (int i = 1; i <= NP; ++i) {
            const double lo = tau0minmax(i, 1);
            const double hi = tau0minmax(i, 2);
            tau0temp(i) = std::min(hi, std::max(lo, lo + 1.5 * TK(i)));
        }
    }
    // 2. High resolution: a small base value stays, a larger one grows with
    // the friction up to a ceiling.
    if (highrestimevaryingtau0) {
        for (int i = 1; i <= NP; ++i) {
            const double b = tau0base(i);
            tau0temp(i) = b < tau0_base_floor ? b : std::min(b + 1.5 * TK(i), tau0_ceiling);
        }
    }
    // 3. Smoothing over the node and its edge neighbours.
    for (int i = 1; i <= NP; ++i) {
        double sum = 0.0;
        for (int j = 1; j <= NNEIGH(i); ++j) sum += tau0temp(NEITAB(i, j));
        tau0var(i) = sum / NNEIGH(i);
    }
    // 4. Averaging in time, evenly or weighted toward the past.
    if (timeaveragedtau0) {
        for (int i = 1; i <= NP; ++i) tau0var(i) = lasttau0(i) = 0.5 * tau0var(i) + 0.5 * lasttau0(i);
    } else if (backloadedtimeaveragedtau0) {
        for (int i = 1; i <= NP; ++i) tau0var(i) = lasttau0(i) = 0.25 * tau0var(i) + 0.75 * lasttau0(i);
    }
}

void advectlocal(int element) {
    bool deep = true;
    for (int k = 1; k <= 3; ++k) {
        const int n = mesh::nm(element, k);
        if (!(mesh::DP(n) >= advectionstate(n))) deep = false;
    }
    global::ifnlct = deep ? global::ifnlcte : 0;
    global::ifnlcat = deep ? global::ifnlcate : 0;
}

int wind_sector(double direction_degrees) {
    // Directions at or below -15 degrees are counted from +345 on, so every
    // sector is a half-open interval of increasing angle.
    double a = direction_degrees;
    if (a <= -15.0) a += 360.0;
    const int k = static_cast<int>(std::ceil((a + 15.0) / 30.0));
    return std::clamp(k, 1, 12);
}

void applydirectionalwindreduction(int node, double CD, double W, double DP, double ETA, double& WX, double& WY) {
    // 1. No wind, no direction.
    if (WX == 0.0 && WY == 0.0) return;

    // 2. The land roughness of the sector the wind blows toward, lowered
    // over water deep enough to be wet.
    const int k = wind_sector(std::atan2(WY, WX) * rad2deg);
    double z0l = z0land(node, k);
    const double H = ETA + DP;
    if (H > 2.0 * global::h0 && DP < 999999.0) z0l -= H * overlandreductionfactor(node);

    // 3. The open-water roughness of this wind.
    const double z0m = open_water_roughness * CD * (W * W) / global::g;

    // 4. The ratio of the land and open-water wind profiles at the reference
    // height reduces the wind, never increases it.
    if (z0l > least_land_roughness) {
        const double f = std::pow(z0l / z0m, directional_exponent) * std::log(reference_height / z0l) /
                         std::log(reference_height / z0m);
        if (f < 1.0) {
            WX *= f;
            WY *= f;
        }
    }
}

void applycanopycoefficient(int node, double& WX, double& WY) {
    WX *= vcanopy(node);
    WY *= vcanopy(node);
}

}  // namespace nodalattributes
