// The 3D output files: a stand-in until they are built. Nothing calls these
// yet, since a 3D run is refused at input.
#include "write_output/output_3d.hpp"

#include "global/unbuilt.hpp"

namespace write_output {

void initOutput3D(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                  std::int32_t, std::int32_t&) {
    hyloma::refuse_unbuilt_feature("The 3D output files");
}

void initHeatFluxOutput3D() { hyloma::refuse_unbuilt_feature("The 3D output files"); }

}  // namespace write_output
