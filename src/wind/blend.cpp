// The vortex weight of the blends and the laying of the vortex over the
// gridded background, node by node (declared in wind/blend.hpp). The
// per-step and hot-start drivers of wind/forcing.cpp form the background
// first and call blendVortex after the vortex has been evaluated.
#include "wind/blend.hpp"

#include <cmath>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "wind/wind.hpp"

namespace wind {

namespace {

constexpr double rad2deg = 57.29577951308232;
constexpr double deg2rad = 0.017453292519943295;
// Kilometres per nautical mile.
constexpr double nm_km = 1.852000003180799;

}  // namespace

void getBlendFactor(int node, double& blend) {
    // The node's distance to the storm's centre and the two blend radii in
    // metres: the node's geographic position (a mesh in plane coordinates
    // projected back), its longitude compared with the centre's by whole
    // turns.
    double lon_n = 0.0, lat_n = 0.0;
    mesh::node_radians(node, lon_n, lat_n);
    const double lon = lon_n * rad2deg;
    const double lat = lat_n * rad2deg;
    const double d = global::sphericaldistance(mesh::longitude_difference(lon, vortexlon) * deg2rad,
                                               (lat - vortexlat) * deg2rad, vortexlat, lat);
    const double Rv = purevortex * vortexrmw * nm_km * 1000.0;
    const double Rb = vortexrmw * purebackground * nm_km * 1000.0;

    // The vortex alone inside Rv, the background alone from Rb on (this
    // test comes second and wins), a linear fall between; a distance that
    // is not a number takes the background.
    blend = 0.0;
    if (d <= Rv) blend = 1.0;
    if (d >= Rb) blend = 0.0;
    if (Rv < d && d < Rb) {
        const double t = (Rb - d) / (Rb - Rv);
        blend = (t >= 0.0 && t <= 1.0) ? t : 0.0;
    }
}

void blendVortex(double ramp, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                 hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT) {
    const bool reduction = nodalattributes::loaddireffrlen;
    const bool canopy = nodalattributes::loadcanopycoef;
    const double r = ramp, bg = prbckgrnd_mh2o;
    for (int i = 1; i <= mesh::NP; ++i) {
        // The vortex's wind and its drag, reduced by direction and canopy.
        double Uv = vortexwvnx2(i), Vv = vortexwvny2(i);
        double Wv = 0.0;
        const double Cdv = reduced_wind_drag(i, Uv, Vv, Wv, reduction, canopy);

        // The blend of vortex and background stress, pressure and wind.
        double b = 0.0;
        getBlendFactor(i, b);
        WSX2(i) = b * r * 0.001293 * Cdv * Uv * Wv + (1.0 - b) * WSX2(i);
        WSY2(i) = b * r * 0.001293 * Cdv * Vv * Wv + (1.0 - b) * WSY2(i);
        vortexprn2(i) = bg + r * (vortexprn2(i) - bg);
        PR2(i) = b * vortexprn2(i) + (1.0 - b) * PR2(i);
        WVNXOUT(i) = b * r * Uv + (1.0 - b) * WVNXOUT(i);
        WVNYOUT(i) = b * r * Vv + (1.0 - b) * WVNYOUT(i);
    }
}

}  // namespace wind
