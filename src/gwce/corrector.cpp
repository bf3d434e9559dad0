// The corrector of the continuity equation in the predictor-corrector
// scheme (a negative time step in the run control file).
//
// The plain step of the same time step (gwce_new) has predicted the
// elevation eta2 and the change etas = eta(k+1) - eta(k) and kept the old
// level eta0 = eta(k-1) and the change of the last step etas0; the momentum
// predictor has then given the predicted velocities and fluxes uu2, vv2,
// qx2, qy2. The corrector solves the same system once more, with the matrix
// that the plain step built or kept, for a load in which the elevation,
// velocity, flux and friction terms are weighted 0.33, 0.34, 0.33 over the
// levels k-1, k and k+1 (its terms in gwce/gwce.cpp). In order:
//   1. the load starts empty;
//   2. the nodal stress of a two-part lateral stress form, from the level-k
//      velocities or fluxes, the velocity forms over the predicted depth;
//   3. the bottom friction coefficients tk0, tk, tk2 of the three levels, by
//      the run's friction law with each level's velocity and elevation;
//      tk of level k stays for the rest of the step;
//   4. the element load;
//   5. the new level starts at 0 and takes the elevation boundary values of
//      level k+1, the same values as the plain step imposed;
//   6. the flow-boundary integrals (etas holds the predicted change);
//   7. the elevation-specified rows;
//   8. the solve from the predicted change, by the Jacobi conjugate-gradient
//      solver (the step report shows its iteration count) or, in the lumped
//      form, by the division by the lumped diagonal, and the new elevation
//      eta2 = eta1 + nodecode etas.
//
// gwce::solvegwce calls gwce_new_pc once per step under CPRECOR, after the
// momentum predictor.
#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"

namespace gwce {

namespace {

// The friction coefficients of the three levels, each by the friction law
// of the step with that level's velocity and elevation. Level k comes last,
// so the coefficient that the law keeps between calls (a Manning run's
// drag coefficient) ends as the time-step driver left it.
void friction_of_three_levels() {
    using namespace global;
    if (!C2DDI) return;
    const int np = mesh::NP;
    nodalattributes::apply2dbottomfriction(uu0, vv0, mesh::DP, eta0, g, ifnlfa, np, tk0);
    nodalattributes::apply2dbottomfriction(uu2, vv2, mesh::DP, eta2, g, ifnlfa, np, tk2);
    nodalattributes::apply2dbottomfriction(uu1, vv1, mesh::DP, eta1, g, ifnlfa, np, tk);
}

}  // namespace

void gwce_new_pc(int it, double timeloc, double timeh) {
    global::ScopedSource source("gwce_new_pc");
    using namespace global;
    const int np = mesh::NP;

    // The plain step has used the load vector.
    for (int i = 1; i <= np; ++i) gwce_lv(i) = 0.0;

    // The nodal stress of a two-part form: eta2 holds the predicted level,
    // whose depth scales the velocity forms.
    if (CGWCE_LS_2PartQ || CGWCE_LS_2PartV || CGWCE_LS_2PartSQ || CGWCE_LS_2PartSV) compute_nodal_lateral_stress();

    // Friction of the three levels, then the weighted load.
    friction_of_three_levels();
    assemble_corrector_load();
    add_front_mass_to_load(etas0);

    // The new level from the boundary values of level k+1; eta1, eta0 and
    // etas0 stay as the plain step left them.
    for (int i = 1; i <= np; ++i) eta2(i) = 0.0;
    set_elevation_boundary_values(timeloc, timeh);
    add_flux_boundary_integrals(it);
    set_elevation_rows();

    // The solve starts from the predicted change.
    solve_and_update(it);
}

}  // namespace gwce
