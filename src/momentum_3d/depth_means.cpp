#include "momentum_3d/depth_means.hpp"

#include "global/unbuilt.hpp"

namespace momentum_3d {

void finish_vertical_solution(std::int32_t, double) { hyloma::refuse_unbuilt_feature("The three-dimensional solution"); }

}  // namespace momentum_3d
