// What the hot start file does not hold but the first continued step reads,
// derived from the restored state. The hot start calls it after the file is
// read; the forcing restart calls it again once it has set a time-varying
// depth.
#include "hstart/hstart.hpp"

#include <cstddef>
#include <vector>

#include "fem/element.hpp"
#include "hotstart_file/continuation.hpp"
#include "global/global.hpp"
#include "mesh/mesh.hpp"

namespace hstart {

// The surface change of the last step and the fluxes of the restored
// velocities over the restored total depth. The file holds one velocity
// level: the predictor-corrector scheme, which keeps the current level as
// the old level of its next step, takes the restored one there too.
void derive_state() {
    using namespace global;
    // The change and the levels the last step computed, kept beside the
    // hot start file, are used as they stand: rebuilt from the restored
    // levels they differ by rounding (and the change where the node was
    // dry). With a changed step the older level was rescaled, and they
    // follow from it.
    const auto np = static_cast<std::size_t>(mesh::NP);
    const bool step_kept = !(choths && dtdphs != dtdp);
    const std::vector<double>& change = continuation.surface_change;
    const std::vector<double>& levels = continuation.velocity_levels;
    const bool exact_change = step_kept && change.size() == np;
    const bool exact_levels = step_kept && levels.size() == 6 * np;
    for (int i = 1; i <= mesh::NP; ++i) {
        const auto at = static_cast<std::size_t>(i - 1);
        etas(i) = exact_change ? change[at] : eta2(i) - eta1(i);
        if (exact_levels) {
            const double* v = &levels[6 * at];
            uu1(i) = v[0];
            vv1(i) = v[1];
            qx1(i) = v[2];
            qy1(i) = v[3];
            qx2(i) = v[4];
            qy2(i) = v[5];
            continue;
        }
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
