// The surface heat flux of the temperature transport; see
// surface_heat_flux.hpp.
#include "transport_3d/surface_heat_flux.hpp"

#include "baroclinic_3d/forcing_files.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"

namespace transport_3d {

void advance_surface_heat_flux(double t) {
    using namespace global;
    if (BCFLAG_TEMP < 1 || BCFLAG_TEMP > 3) return;
    // 1. At most one new record set per step: a step far past the newer
    //    set extrapolates until the sets catch up.
    if (t > ttbctime2) {
        ttbctime1 = ttbctime2;
        ttbctime2 = ttbctime2 + ttbctimeinc;
        for (int i = 1; i <= mesh::NP; ++i) q_heat1(i) = q_heat2(i);
        baroclinic_3d::read_heat_flux_set(q_heat2);
    }
    // 2. The flux of time t; the flux of the last call becomes the old one.
    ttbcratio = (t - ttbctime1) / ttbctimeinc;
    for (int i = 1; i <= mesh::NP; ++i) {
        global_3dvs::qsurf(i) = global_3dvs::qsurfkp1(i);
        hflux(i) = q_heat1(i) + ttbcratio * (q_heat2(i) - q_heat1(i));
    }
}

double surface_heat_flux(int i, int kind, double h1, double h2) {
    if (kind != 3 || global::BCFLAG_TEMP == 0) return 0.0;
    global_3dvs::qsurfkp1(i) = global::hflux(i);
    return -(global::hflux(i) / water_heat_capacity) * global_3dvs::dtalp4 / h2 -
           (global_3dvs::qsurf(i) / water_heat_capacity) * global_3dvs::dt1malp4 / h1;
}

}  // namespace transport_3d
