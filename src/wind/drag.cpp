// The wind drag laws: the drag coefficient Cd that turns the 10 m wind W
// into kinematic surface stress, 0.001293 Cd |W| W, and its change over sea
// ice.
//
// initWindModule picks the law once from the metControl key DragLawString
// (checkWindDragType, then mapWindDragFunctionPointer) and keeps it in
// f_computewinddrag; the met drivers call it for every node and wind
// evaluation, and windIceDrag after it when ice input is on.
//
//   Garratt:        G = (0.75 + 0.067 W) 0.001, capped at WindDragLimit.
//   Powell:         Cd = wA A(W) + wB B(W) + wC C(W), the three speed laws
//                   weighted by the sector of the node's bearing from the
//                   storm eye relative to the storm's heading (right of the
//                   track A, behind it B, left front C), blended linearly
//                   across the sectors between them; not capped.
//   Ice (IceCube):  Ci = 0.01 (0.075 + 0.75 c - 0.9 c^2 + 0.2 c^3),
//   Ice (RaysIce):  Ci = 0.01 (0.125 + 0.5 c (1 - c)), c the ice fraction;
//                   the larger of Cd and Ci, capped at WindDragLimit.
#include <cmath>
#include <string>
#include <string_view>

#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "wind/wind.hpp"

namespace wind {

namespace {

constexpr double deg2rad = 0.017453292519943295;
constexpr int log_unit = 16;

// Law A, right of the storm's track: Garratt up to 0.002, rising to 0.003
// between 35 and 45 m/s.
double powell_right(double W, double G) {
    if (W <= 35.0) return std::fmin(G, 0.002);
    if (W <= 45.0) return 0.002 + 0.0001 * (W - 35.0);
    return 0.003;
}

// Law B, behind the storm: Garratt up to 0.002, falling to 0.001 between 35
// and 45 m/s.
double powell_rear(double W, double G) {
    if (W <= 35.0) return std::fmin(G, 0.002);
    if (W <= 45.0) return 0.002 - 0.0001 * (W - 35.0);
    return 0.001;
}

// Law C, left front of the storm: Garratt up to 0.0018, rising to 0.0045 at
// 30 m/s and falling to 0.001 at 45 m/s.
double powell_left_front(double W, double G) {
    if (G <= 0.0018) return G;
    if (W <= 25.0) return 0.0018;
    if (W <= 30.0) return 0.0018 + 0.0005399999999999999 * (W - 25.0);
    if (W <= 45.0) return 0.0045 - 0.0002333333333333333 * (W - 30.0);
    return 0.001;
}

// The storm's heading in degrees clockwise from north: the mean direction
// of its last two moves, in plain degree differences.
double storm_heading() {
    const double a1 = std::atan2(eyelat[1] - eyelat[0], mesh::longitude_difference(eyelon[1], eyelon[0]));
    const double a2 = std::atan2(eyelat[2] - eyelat[1], mesh::longitude_difference(eyelon[2], eyelon[1]));
    const double mean = std::atan2(std::sin(a1) + std::sin(a2), std::cos(a1) + std::cos(a2));
    double heading = 90.0 - mean / deg2rad;
    if (heading < 0.0) heading += 360.0;
    return heading;
}

// The bearing of the node seen from the newest eye, degrees clockwise from
// north.
double bearing_from_eye(int node) {
    double lon_n = 0.0, lat_n = 0.0;
    mesh::node_radians(node, lon_n, lat_n);
    const double lat = lat_n / deg2rad;
    const double lon = lon_n / deg2rad;
    double bearing = 90.0 - std::atan2(lat - eyelat[2], mesh::longitude_difference(lon, eyelon[2])) / deg2rad;
    if (bearing < 0.0) bearing += 360.0;
    return bearing;
}

// Whether the sector from lower to upper (degrees, in [0, 360)) holds the
// bearing, crossing north when lower is above upper; t is then the bearing's
// place in it, 0 at the lower bound and 1 at the upper.
bool sector_holds(double lower, double upper, double bearing, double& t) {
    if (lower <= upper) {
        if (bearing < lower || bearing > upper) return false;
    } else if (bearing >= lower) {
        upper += 360.0;
    } else if (bearing <= upper) {
        lower -= 360.0;
    } else {
        return false;
    }
    t = (bearing - lower) / (upper - lower);
    return true;
}

}  // namespace

void checkWindDragType() {
    const std::string law = global::tolowercase(global::trim_trailing_blanks(draglawstring));
    if (law == "powell") {
        draglawtype = powell_drag;
    } else if (law == "swell") {
        draglawtype = wave_coupled_drag;
    } else {
        draglawtype = garratt_drag;
    }
}

void mapWindDragFunctionPointer() {
    if (draglawtype == powell_drag) {
        f_computewinddrag = powellWindDrag;
        return;
    }
    if (draglawtype == wave_coupled_drag) {
        global::allmessage(global::WARNING, "SWAN Model not enabled. Drag formulation will be Garratt.");
    }
    f_computewinddrag = cappedGarrattWindDrag;
}

double garrattwinddrag(double W) { return (0.75 + 0.067 * W) * 0.001; }

// A value that is not a number takes the limit too.
double cappedGarrattWindDrag(double W, int) {
    const double G = garrattwinddrag(W);
    return G <= WindDragLimit ? G : WindDragLimit;
}

double powellWindDrag(double W, int node) {
    // Without three known eye positions there is no heading: Garratt.
    for (int k = 0; k < 3; ++k) {
        if (eyelat[k] == 0.0 || eyelon[k] == 0.0) {
            foundeye = false;
            return cappedGarrattWindDrag(W, node);
        }
    }
    if (!foundeye) return cappedGarrattWindDrag(W, node);

    const double H = storm_heading();
    const double B = bearing_from_eye(node);

    // The six sectors relative to the heading, tested in order; a later
    // sector that holds the bearing replaces the weights of an earlier one
    // (on a shared bound the weights agree).
    static constexpr double sector_offsets[6][2] = {{0, 40}, {40, 130}, {130, 170}, {170, 220}, {220, 260}, {260, 0}};
    bool held = false;
    double wA = 0.0, wB = 0.0, wC = 0.0;
    for (int s = 0; s < 6; ++s) {
        double t = 0.0;
        const double lower = std::fmod(H + sector_offsets[s][0], 360.0);
        const double upper = std::fmod(H + sector_offsets[s][1], 360.0);
        if (!sector_holds(lower, upper, B, t)) continue;
        held = true;
        wA = wB = wC = 0.0;
        switch (s) {
        case 0: wC = 1.0 - t; wA = t; break;
        case 1: wA = 1.0; break;
        case 2: wA = 1.0 - t; wB = t; break;
        case 3: wB = 1.0; break;
        case 4: wB = 1.0 - t; wC = t; break;
        default: wC = 1.0; break;
        }
    }
    // A bearing that is not a number lies in no sector.
    if (!held) return cappedGarrattWindDrag(W, node);

    const double G = garrattwinddrag(W);
    return wA * powell_right(W, G) + wB * powell_rear(W, G) + wC * powell_left_front(W, G);
}

double windIceDrag(double Cd, double C) {
    const std::string_view law = global::trim_trailing_blanks(draglawstring);
    double result = Cd;
    if (law == "IceCube" || law == "default") {
        if (!(C < 0.0)) {
            const double c = 0.01 * C;
            const double Ci = 0.01 * (0.075 + 0.75 * c - 0.9 * c * c + 0.2 * c * c * c);
            if (Cd <= Ci) result = Ci;
        }
    } else if (law == "RaysIce") {
        if (!(C < 1.0)) {
            const double c = 0.01 * C;
            const double Ci = 0.01 * (0.125 + 0.5 * c * (1.0 - c));
            if (Cd <= Ci) result = Ci;
        }
    } else {
        // An unknown ice law: three records in the log only, then the stop.
        static const io::Format name("(A10)");
        std::string padded(law.substr(0, 10));
        padded.resize(10, ' ');
        io::units::write_line(log_unit, io::list_line("ERROR: Ice drag law not recognized:"));
        io::units::write_line(log_unit, io::format(name, padded));
        io::units::write_line(log_unit, io::list_line("Execution will now be terminated."));
        io::units::flush(log_unit);
        throw hyloma::ProgramStop{hyloma::exit_fatal};
    }
    return result > WindDragLimit ? WindDragLimit : result;
}

double winddrag(double W, int node) {
    const double Cd = f_computewinddrag(W, node);
    global::winddragout(node) = Cd;
    return Cd;
}

double reduced_wind_drag(int i, double& U, double& V, double& W, bool reduction, bool canopy) {
    W = std::sqrt(U * U + V * V);
    double Cd = f_computewinddrag(W, i);
    global::winddragout(i) = Cd;
    if (reduction) {
        nodalattributes::applydirectionalwindreduction(i, Cd, W, mesh::DP(i), global::eta2(i), U, V);
        W = std::sqrt(U * U + V * V);
        Cd = f_computewinddrag(W, i);
        global::winddragout(i) = Cd;
    }
    if (canopy) nodalattributes::applycanopycoefficient(i, U, V);
    return Cd;
}

}  // namespace wind
