// What the hot start file does not hold but the first continued step reads,
// derived from the restored state. The hot start calls it after the file is
// read; the forcing restart calls it again once it has set a time-varying
// depth.
#include "hstart/hstart.hpp"

#include "fem/element.hpp"
#include "global/global.hpp"
#include "mesh/mesh.hpp"

namespace hstart {

// The surface change of the last step and the fluxes of the restored
// velocities over the restored total depth. The file holds one velocity
// level: the predictor-corrector scheme, which keeps the current level as
// the old level of its next step, takes the restored one there too.
void derive_state() {
    using namespace global;
    for (int i = 1; i <= mesh::NP; ++i) {
        etas(i) = eta2(i) - eta1(i);
        const double H = fem::total_depth(eta2(i), mesh::DP(i));
        qx2(i) = uu2(i) * H;
        qy2(i) = vv2(i) * H;
        uu1(i) = uu2(i);
        vv1(i) = vv2(i);
        qx1(i) = qx2(i);
        qy1(i) = qy2(i);
    }
}

}  // namespace hstart
