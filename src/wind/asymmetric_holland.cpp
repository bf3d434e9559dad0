// The asymmetric Holland vortex (NWS 19 and -19): the pair of track cycles
// around the model time, the storm interpolated between them, and the
// vortex at every node.
//
// Every track quantity is linear in time between the two cycles, except the
// direction of motion, which is the later cycle's. With the interpolated
// maximum wind Vmax (kt) and translation (u, v) (kt):
//
//     S    = 1.5 |(u, v)|^0.63                          translation_term
//     Vbl  = (Vmax - S) / windreduction                 boundary-layer maximum wind
//     (uT, vT) = S (sin dir, cos dir)                   translation handed to the vortex
//
// and the vortex module (vortex/vortex.hpp) gives each node's wind and
// pressure from Vbl, the pressures, the centre and the four quadrant radii.
// A storm whose translation term reaches its maximum wind has no rotational
// wind (Vbl floored at 0). A calm pair gives no wind and the background
// pressure.
#include "wind/asymmetric_holland.hpp"

#include <algorithm>
#include <cmath>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "wind/storm_nodes.hpp"
#include "vortex/vortex.hpp"
#include "wind/wind.hpp"

namespace wind {

namespace {

double interpolate(double a, double b, double w) { return a + w * (b - a); }

}  // namespace

double translation_term(double u, double v) { return 1.5 * std::pow(std::sqrt(u * u + v * v), 0.63); }

void nws19get(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN, double t) {
    global::ScopedSource source("nws19get");

    // On the first call: the nodes in degrees, and the track with its hour
    // zero at this time.
    if (nws19_track.firstcall) {
        set_node_degrees(nws19_xcoor, "nws19_xcoor", nws19_ycoor, "nws19_ycoor");
        nws19_track.layout = TrackLayout::asymmetric;
        readStormTrack(nws19_track, t);
    }

    // The pair of cycles around t and the centre between them.
    const CyclePair pair = chooseCyclePair(nws19_track, t);
    const TrackCycle& c1 = nws19_track.cycle(pair.i1);
    const TrackCycle& c2 = nws19_track.cycle(pair.i2);
    const double w = pair.w;
    const double lat = interpolate(c1.lat, c2.lat, w);
    const double lon = interpolate(c1.lon, c2.lon, w);
    if (calm_pair(nws19_track, pair)) {
        calm_storm(WVNX, WVNY, PRN, lat, lon);
        return;
    }

    // The storm between the two cycles.
    AsymmetricStorm& s = nws19_storm;
    s.pn = interpolate(c1.ipn, c2.ipn, w);
    s.pc = interpolate(c1.icpress, c2.icpress, w);
    const double vmax = interpolate(c1.ispd, c2.ispd, w);
    for (int k = 0; k < 4; ++k) s.crmaxw[k] = interpolate(c1.rmaxw[k], c2.rmaxw[k], w);
    const double u = interpolate(c1.utrans, c2.utrans, w);
    const double v = interpolate(c1.vtrans, c2.vtrans, w);

    // The storm centre for the drag law and the blends.
    vortexlat = lat;
    vortexlon = lon;
    if (lat != eyelat[2] || lon != eyelon[2]) move_eye_history(lat, lon);
    vortexrmw = 0.25 * (s.crmaxw[0] + s.crmaxw[1] + s.crmaxw[2] + s.crmaxw[3]);
    s.clat = lat;
    s.clon = lon;

    // The translation term, and the maximum wind at the top of the boundary
    // layer without it.
    const double S = translation_term(u, v);
    const double vmax_bl = std::max(0.0, (vmax - S) / global::windreduction);

    // The vortex and its four quadrant radii.
    vortex::newvortex(s.pn, s.pc, s.clat, s.clon, vmax_bl);
    vortex::setrmaxes(s.crmaxw);
    vortex::fitrmaxes();

    // The translation handed to the vortex points along the later cycle's
    // direction of motion.
    const double theta = c2.dir / vortex::rad2deg;
    const double uT = S * std::sin(theta);
    const double vT = S * std::cos(theta);

    // Every node: wind in m/s, pressure in Pa turned into metres of water.
    const double to_water = global::g * 1000.0;
    for (int j = 1; j <= mesh::NP; ++j) {
        vortex::uvp(nws19_ycoor(j), nws19_xcoor(j), uT, vT, WVNX(j), WVNY(j), PRN(j));
        PRN(j) = PRN(j) / to_water;
    }
}

}  // namespace wind
