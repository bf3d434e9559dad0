// The generalized asymmetric Holland vortex (NWS 20 and -20): the pair of
// track cycles around the model time, the vortex parameters of each cycle
// at every node, their interpolation in time, and the vortex at every node.
//
// For each of the two cycles the node's radius of maximum winds Rm, Holland
// B and boundary-layer maximum wind Vm come from the cycle's quadrant-by-
// isotach tables, interpolated in distance between the isotachs and in
// azimuth between the quadrants (vortex::spinterp); the values at the node
// are then linear in time between the two cycles, and so are the centre,
// the pressures and the translation velocity (u, v) (kt). With the Coriolis
// parameter f at the centre:
//
//     phi  = 1 + Vm Rm |f| / (B (Vm^2 + Vm Rm |f|))     phi_factor
//     S    = 1.5 |(u, v)|^0.63                         translation_term
//     (uT, vT) = S (u, v) / |(u, v)|                   translation handed to the vortex
//
// and the vortex module (vortex::uvpr) gives each node's wind and pressure.
// The maximum wind of the track plays no part: the boundary-layer maxima come
// from the tables. A calm pair gives no wind and the background pressure.
#include "wind/generalized_holland.hpp"

#include <cmath>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "wind/asymmetric_holland.hpp"
#include "wind/forcing_blocks.hpp"
#include "wind/storm_nodes.hpp"
#include "vortex/vortex.hpp"
#include "wind/wind.hpp"

namespace wind {

namespace {

double interpolate(double a, double b, double w) { return a + w * (b - a); }

void allocate_node_array(hyloma::Array1<double>& a, const std::string& name) {
    hyloma::allocate(a, name, mesh::NP > 0 ? mesh::NP : 0, 0.0);
}

// The per-node arrays of the reader, once per run.
void allocate_node_arrays() {
    allocate_node_array(nws20_dist, "nws20_dist");
    allocate_node_array(nws20_aziangle, "nws20_aziangle");
    for (auto [c, k] : {std::pair{&nws20_cycle1, "1"}, std::pair{&nws20_cycle2, "2"}}) {
        allocate_node_array(c->rmaxw, std::string("nws20_rmaxw") + k);
        allocate_node_array(c->rmaxwtrue, std::string("nws20_rmaxwtrue") + k);
        allocate_node_array(c->hollbs, std::string("nws20_hollbs") + k);
        allocate_node_array(c->vmwbl, std::string("nws20_vmwbl") + k);
    }
    allocate_node_array(nws20_crmaxw, "nws20_crmaxw");
    allocate_node_array(nws20_crmaxwtrue, "nws20_crmaxwtrue");
    allocate_node_array(nws20_chollbs, "nws20_chollbs");
    allocate_node_array(nws20_cvmwbl, "nws20_cvmwbl");
    allocate_node_array(nws20_cphifactor, "nws20_cphifactor");
}

// Distance (nm) and azimuth (degrees, clockwise from north in (0, 360], due
// north 360) of every node from the centre, on the local plane about it.
void distance_and_azimuth(double clat, double clon) {
    const double coslat = std::cos(clat * vortex::deg2rad);
    for (int j = 1; j <= mesh::NP; ++j) {
        const double dx = mesh::longitude_difference(nws20_xcoor(j), clon) * vortex::deg2m * coslat;
        const double dy = (nws20_ycoor(j) - clat) * vortex::deg2m;
        nws20_dist(j) = std::sqrt(dx * dx + dy * dy) * vortex::m2nm;
        double azimuth = std::atan2(dx, dy) * vortex::rad2deg + 360.0;
        if (azimuth > 360.0) azimuth -= 360.0;
        nws20_aziangle(j) = azimuth;
    }
}

// The vortex module's quadrant-by-isotach tables from a cycle (quadrant k
// in ring position k + 1), with the ring copies.
void load_cycle_tables(const TrackCycle& c) {
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 4; ++s) {
            vortex::quadflag4[k + 1][s] = c.quadflag4[k][s];
            vortex::quadir4[k + 1][s] = c.ir4[k][s];
            vortex::rmaxes4[k + 1][s] = c.rmaxw4[k][s];
            vortex::bs4[k + 1][s] = c.hollbs4[k][s];
            vortex::vmbl4[k + 1][s] = c.vmaxesbl4[k][s];
        }
    vortex::fitrmaxes4();
}

// A cycle's vortex parameters at every node, from its tables.
void cycle_at_nodes(const TrackCycle& c, CycleAtNodes& at) {
    load_cycle_tables(c);
    for (int j = 1; j <= mesh::NP; ++j) {
        const double azimuth = nws20_aziangle(j), r = nws20_dist(j);
        at.rmaxw(j) = vortex::spinterp(azimuth, r, vortex::select_rmax);
        at.rmaxwtrue(j) = vortex::spinterp(azimuth, 1.0, vortex::select_rmax);
        at.hollbs(j) = vortex::spinterp(azimuth, r, vortex::select_b);
        at.vmwbl(j) = vortex::spinterp(azimuth, r, vortex::select_vmax);
    }
}

// The mean radius of maximum winds (nm) over a cycle's flagged quadrants and
// isotachs, and how many there are.
struct FlaggedMean {
    double mean = 0.0;
    int count = 0;
};
FlaggedMean flagged_mean_rmax(const TrackCycle& c) {
    double sum = 0.0;
    int n = 0;
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 4; ++s)
            if (c.quadflag4[k][s] == 1) {
                sum += c.rmaxw4[k][s];
                ++n;
            }
    return {n > 0 ? sum / n : 0.0, n};
}

// The representative radius of maximum winds between two cycles: a cycle
// without a flagged entry takes the other's mean, and with neither the
// radius is 0 (so a blend uses its background).
double representative_rmax(const TrackCycle& c1, const TrackCycle& c2, double w) {
    FlaggedMean R1 = flagged_mean_rmax(c1), R2 = flagged_mean_rmax(c2);
    if (R1.count == 0) R1.mean = R2.mean;
    if (R2.count == 0) R2.mean = R1.mean;
    return R1.mean + w * (R2.mean - R1.mean);
}

}  // namespace

double phi_factor(double Vm, double Rm, double B, double f) {
    const double K = Vm * Rm * std::fabs(f);
    const double denominator = B * (Vm * Vm + K);
    if (denominator == 0.0 || !std::isfinite(denominator)) return 1.0;
    return 1.0 + K / denominator;
}

void nws20get(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN, double t) {
    global::ScopedSource source("nws20get");

    // On the first call: the nodes in degrees, the per-node arrays, and the
    // track with its hour zero at this time.
    if (nws20_track.firstcall) {
        set_node_degrees(nws20_xcoor, "nws20_xcoor", nws20_ycoor, "nws20_ycoor");
        allocate_node_arrays();
        nws20_track.layout = TrackLayout::generalized;
        readStormTrack(nws20_track, t);
    }

    // The pair of cycles around t and the centre between them.
    const CyclePair pair = chooseCyclePair(nws20_track, t);
    const TrackCycle& c1 = nws20_track.cycle(pair.i1);
    const TrackCycle& c2 = nws20_track.cycle(pair.i2);
    const double w = pair.w;
    GeneralizedStorm& s = nws20_storm;
    const double clat = interpolate(c1.lat, c2.lat, w);
    const double clon = interpolate(c1.lon, c2.lon, w);
    if (calm_pair(nws20_track, pair)) {
        calm_storm(WVNX, WVNY, PRN, clat, clon);
        return;
    }
    s.clat = clat;
    s.clon = clon;

    // Where every node lies from the centre, and each cycle's vortex
    // parameters there.
    distance_and_azimuth(clat, clon);
    cycle_at_nodes(c1, nws20_cycle1);
    cycle_at_nodes(c2, nws20_cycle2);

    // The pressures, and the node parameters at the time with the phi
    // factor of the profile.
    s.pn = interpolate(c1.ipn, c2.ipn, w);
    s.pc = interpolate(c1.icpress, c2.icpress, w);
    const double f = vortex::omega2 * std::sin(clat * vortex::deg2rad);
    const CycleAtNodes& a = nws20_cycle1;
    const CycleAtNodes& b = nws20_cycle2;
    for (int j = 1; j <= mesh::NP; ++j) {
        nws20_crmaxw(j) = interpolate(a.rmaxw(j), b.rmaxw(j), w);
        nws20_crmaxwtrue(j) = interpolate(a.rmaxwtrue(j), b.rmaxwtrue(j), w);
        nws20_chollbs(j) = interpolate(a.hollbs(j), b.hollbs(j), w);
        nws20_cvmwbl(j) = interpolate(a.vmwbl(j), b.vmwbl(j), w);
        nws20_cphifactor(j) =
            phi_factor(nws20_cvmwbl(j) * vortex::kt2ms, nws20_crmaxw(j) * vortex::nm2m, nws20_chollbs(j), f);
    }

    // The translation handed to the vortex: the translation term along the
    // interpolated motion.
    const double u = interpolate(c1.utrans, c2.utrans, w);
    const double v = interpolate(c1.vtrans, c2.vtrans, w);
    const double S = translation_term(u, v);
    double theta = std::atan2(u, v) * vortex::rad2deg;
    if (theta < 0.0) theta += 360.0;
    const double uT = S * std::sin(theta * vortex::deg2rad);
    const double vT = S * std::cos(theta * vortex::deg2rad);

    // The storm centre for the drag law and the blends.
    vortexlat = clat;
    vortexlon = clon;
    if (clat != eyelat[2] || clon != eyelon[2]) move_eye_history(clat, clon);
    vortexrmw = representative_rmax(c1, c2, w);

    // Every node: wind in m/s, pressure in Pa turned into metres of water.
    vortex::setvortex(s.pn, s.pc, s.clat, s.clon);
    const double to_water = global::g * 1000.0;
    for (int j = 1; j <= mesh::NP; ++j) {
        vortex::uvpr(nws20_dist(j), nws20_aziangle(j), nws20_crmaxw(j), nws20_crmaxwtrue(j), nws20_chollbs(j),
                     nws20_cvmwbl(j), nws20_cphifactor(j), uT, vT, geofactor, WVNX(j), WVNY(j), PRN(j));
        PRN(j) = PRN(j) / to_water;
    }
}

void nws20HotStart(hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2, hyloma::Array1<double>& PR2,
                   hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT, double time, double ramp) {
    // The track of the continued run counts its hours from the hot-start
    // time; the forcing of the hot-start step follows from the vortex there.
    open_storm_track_file("fort.22");
    nws20get(wvnx2, wvny2, prn2, time);
    blocks::wind_forcing(blocks::Levels::newer, 0.0, ramp, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
}

}  // namespace wind
