// The 3D output files: a stand-in until they are built. A series that is
// switched off needs nothing; one that is on refuses the run.
#include "write_output/output_3d.hpp"

#include <cstdlib>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "global/unbuilt.hpp"

namespace write_output {

void initOutput3D(std::int32_t, std::int32_t specifier, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                  std::int32_t, std::int32_t&) {
    const int format = std::abs(specifier);
    if (format == 1 || format == 2) hyloma::refuse_unbuilt_feature("The 3D output files");
}

void initHeatFluxOutput3D() {
    if (std::abs(global_3dvs::I3DGD) == 1 && (global::IDEN == 3 || global::IDEN == 4) && global::BCFLAG_TEMP != 0)
        hyloma::refuse_unbuilt_feature("The 3D output files");
}

}  // namespace write_output
