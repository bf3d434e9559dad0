// The level-of-no-motion boundary values and the surface term of the
// vertical solution; see coupling_3d.hpp.
#include "timestep/coupling_3d.hpp"

#include "baroclinic_3d/forcing_files.hpp"
#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "global/records_3d.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"

namespace hyloma {

void update_level_of_no_motion() {
    using namespace global;
    if (!(C3D && RES_BC_FLAG > 0 && CBaroclinic && boundaries::nope > 0 && BCFLAG_LNM == 1)) return;
    const int neta = boundaries::neta;
    // At most one record set a step: the newer set becomes the older one,
    // then the next set is read.
    if (TimeLoc > rbctime2) {
        rbctime1 = rbctime2;
        rbctime2 = rbctime2 + rbctimeinc;
        for (int j = 1; j <= neta; ++j) lnm_bc1(j) = lnm_bc2(j);
        baroclinic_3d::read_lnm_record_set(lnm_bc2);
    }
    const double rbcratio = (TimeLoc - rbctime1) / rbctimeinc;
    for (int j = 1; j <= neta; ++j) lnm_bc(j) = lnm_bc1(j) + rbcratio * (lnm_bc2(j) - lnm_bc1(j));
}

void set_surface_term() {
    using namespace global;
    hyloma::Array1<double>& btp = global_3dvs::btp;
    const bool pressure = NWS != 0;
    for (int i = 1; i <= mesh::NP; ++i) {
        double head = eta2(i) + eta1(i);
        if (pressure) head = head + (pr1(i) + pr2(i));
        if (CTIP) head = head - (tip1(i) + tip2(i));
        btp(i) = head * g * 0.5;
    }
}

}  // namespace hyloma
