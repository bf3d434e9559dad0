/*
 * Solves the new horizontal velocity before finishing the step, whose depth means and vertical
 * velocity need it.
 */
#include "momentum_3d/vssol.hpp"

#include "global/messages.hpp"
#include "momentum_3d/depth_means.hpp"
#include "momentum_3d/vertical_solution.hpp"

void vssol(std::int32_t it, double TimeLoc) {
    const global::ScopedSource source("vssol");
    momentum_3d::solve_vertical_momentum(it, TimeLoc);
    momentum_3d::finish_vertical_solution(it, TimeLoc);
}
