#include "momentum_3d/vertical_solution.hpp"

#include "global/unbuilt.hpp"

namespace momentum_3d {

void solve_vertical_momentum(std::int32_t, double) { hyloma::refuse_unbuilt_feature("The three-dimensional solution"); }

}  // namespace momentum_3d
