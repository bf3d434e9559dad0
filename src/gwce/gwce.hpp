// Module gwce: the generalized wave continuity equation, solved each step
// for the elevation change etas = eta(k+1) - eta(k) of every node:
//   ((1/DT^2 + tau0/(2 DT)) M + g A00 DP K) etas
//     = (1/DT^2 - tau0/(2 DT)) M etas(old)
//       - g DP K ((A00 + B00) eta(k) + C00 eta(k-1))
//       + integral grad(phi) . MV + integral phi grad(tau0) . Q
//       + the flow-boundary integral,
// with M the mass and K the stiffness matrix of the linear triangles, phi
// the test functions, Q the flux and MV the momentum forcing vector of each
// element (its terms in gwce/gwce.cpp). The lumped form has a diagonal M
// and neither the A00 term on the left nor the C00 term on the right.
//
// HYLOMA_Init calls initgwce once, after the run control file and before the
// cold start: it allocates the work arrays and the matrix storage, sets the
// solver parameters and finds the matrix slots of every element
// (gwce/matrix.cpp). The time-step driver calls solvegwce once per step;
// gwce_new assembles the load (gwce/gwce.cpp), writes the elevation
// boundary values and the boundary integrals (gwce/boundary.cpp), adds the
// lateral stress (gwce/lateral.cpp), rebuilds the matrix when the wet/dry
// state changed, solves by the Jacobi conjugate-gradient solver or by the
// lumped division, and forms the new elevation eta2. A negative time step
// selects the predictor-corrector scheme: the plain step predicts, the
// momentum equations predict the velocities, and gwce_new_pc
// (gwce/corrector.cpp) solves again with a load averaged over three levels.
// After each solve the elemental slope limiter (gwce/slope_limiter.cpp)
// acts when its nodal attribute is loaded. HYLOMA_Final calls
// report_solver_failures at the end of the run.
#pragma once

#include <cstdint>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"
#include "itpackv/itpackv.hpp"

namespace io {
class TextReader;
}

namespace gwce {

// Time weights of the new, current and old levels.
inline double a00 = 0.0;
inline double b00 = 0.0;
inline double c00 = 0.0;
// Iterative solver settings: report level, convergence criterion, limit.
inline int ISLDIA = 0;
inline double convcr = 0.0;
inline int itmax = 0;
inline bool invertedbarometeronelevationboundary = false;
// Iterations of the last solve, for the step report (0 in the lumped form).
inline int numitr = 0;
// The aperiodic elevation boundary file: its record interval and the model
// times of the two records held in esbin1 and esbin2 (seconds).
inline double etiminc = 0.0;
inline double etime1 = 0.0;
inline double etime2 = 0.0;

// Twice the time step (s).
inline double dt2 = 0.0;
// Root mean square of the assembled diagonal: the diagonal of every
// elevation-specified row and of a node with no active element.
inline double ep = 0.0;
// Nodal lateral stress of the two-part forms (MNP each): first letter the
// momentum component, second the derivative direction.
inline hyloma::Array1<double> lsxx;
inline hyloma::Array1<double> lsxy;
inline hyloma::Array1<double> lsyx;
inline hyloma::Array1<double> lsyy;
// Level k-1 elevation and previous change, kept for the corrector pass.
inline hyloma::Array1<double> eta0;
inline hyloma::Array1<double> etas0;
// Solver parameters and workspaces, set up once.
inline itpackv::IntParams iparm{};
inline itpackv::RealParams rparm{};
inline hyloma::Array1<std::int32_t> iwksp;
inline hyloma::Array1<double> wksp;
inline int nw = 0;
// The consistent matrix as the solver keeps it scaled between solves (its
// storage allocated once; taken anew at every rebuild of COEF).
inline hyloma::Array1<double> coef_scaled;
inline hyloma::Array1<std::int32_t> jcoef_scaled;
inline hyloma::Array1<double> coef_root;
inline hyloma::Array1<double> coef_scratch;
inline hyloma::Array1<std::int32_t> coef_pending;
// The same matrix row by row without its empty slots, as the solver's
// products read it.
inline hyloma::Array1<std::int32_t> coef_row_start;
inline hyloma::Array1<std::int32_t> coef_columns;
inline hyloma::Array1<double> coef_values;
inline itpackv::ScaledMatrix scaled_matrix{};
// Solves that stopped at the iteration limit in this run.
inline int nonconverged_solves = 0;

// The factors of each element's load that change only with tau0, the
// depths, the eddy viscosity and the Coriolis parameter, (9, MNE), in the
// order below: the mass factor m, the surface-gradient factor s, the
// finite-amplitude factor FA, the mean Coriolis parameter, Dx and Dy of
// tau0, and of the Kolar-Gray stress Dx E / A2, Dy E / A2 and avg E / DT.
// Measured again at every rebuild of the matrix (which is where a
// time-varying tau0 changes); a change of any other of them outside a
// rebuild must clear load_factors_ready.
enum LoadFactor {
    mass_factor,
    surface_gradient_factor,
    finite_amplitude_factor,
    coriolis_mean,
    tau0_dx,
    tau0_dy,
    viscosity_dx,
    viscosity_dy,
    viscosity_mean,
    load_factor_count
};
inline hyloma::Array2<double> element_load_factors;
inline bool load_factors_ready = false;
// Column of COEF that couples node i of element e to node j, for the six
// ordered pairs (i, j) = (1,2), (1,3), (2,1), (2,3), (3,1), (3,2): (6, MNE).
inline hyloma::Array2<int> elem_slot;
// Number of elements around each node (MNP), for the negative-diagonal
// report.
inline hyloma::Array1<int> node_elements;
// The elements that take no part in the equation (a dry node, or switched
// off) but have a wet node whose water stands over them, found at every
// rebuild of the matrix: the first front_count entries of front_elements
// (MNE) (gwce/front.cpp).
inline hyloma::Array1<int> front_elements;
inline int front_count = 0;
// Per element, 1 where it is in that list (MNE).
inline hyloma::Array1<int> front_flags;

void initgwce();
// One step of the continuity equation: the new surface elevation eta2 at
// step it, model time timeloc and harmonic time timeh (seconds).
void solvegwce(int it, double timeloc, double timeh);
// The plain continuity step: load, boundary values, solve, update.
void gwce_new(int it, double timeloc, double timeh);
// The corrector of the predictor-corrector scheme (gwce/corrector.cpp): the
// same system with a load weighted over three levels, solved from the
// predicted change.
void gwce_new_pc(int it, double timeloc, double timeh);
// The module's fatal exit: "HYLOMA Terminating." and a stop with status 1.
[[noreturn]] void gwceTerminate();
// The count of solves that did not converge, as a WARNING, when there were
// any; called once at the end of the run.
void report_solver_failures();

// Pieces of the step, in their own files.
// Measures element_load_factors from the current tau0 and depths.
void measure_load_factors();
// Finds the matrix slots of every element and counts the elements around
// every node (gwce/matrix.cpp).
void measure_elements();
// Rebuilds the consistent matrix COEF and obccoef, or the lumped coefd, from
// the current wet/dry state; stops the run on a negative diagonal.
void build_matrix();
// The share of the mass of each wet node in its elements at the front that
// take no part in the equation: added to the diagonal of the matrix at its
// rebuild, and to the load with change, the previous change of each node,
// every step (gwce/front.cpp).
void add_front_mass_to_matrix();
void add_front_mass_to_load(const hyloma::Array1<double>& change);
// Whether the elements at the front differ from those of the matrix, in a
// run with wetting and drying (gwce/front.cpp).
bool front_moved();
// Writes the boundary value of level k+1 into eta2 at every elevation node
// (gwce/boundary.cpp).
void set_elevation_boundary_values(double timeloc, double timeh);
// Reads the value of elevation boundary node k of the next record set of
// the aperiodic elevation file; a value that is not a finite number ends
// the run with an ERROR naming the file, the line, the node and the value.
double read_elevation_record(io::TextReader& in, int k);
// Moves the record sets of the aperiodic elevation file on while timeloc is
// past the newer one (the hot start replays the steps before it with this).
void advance_elevation_records(double timeloc);
// Adds the element load of the step to gwce_lv.
void assemble_load();
// Adds the flow-boundary integrals to the load.
void add_flux_boundary_integrals(int it);
// Turns the elevation-specified rows of the load into the imposed change.
void set_elevation_rows();
// The nodal lateral stress of the two-part forms (gwce/lateral.cpp).
void compute_nodal_lateral_stress();
// The solve for the change of the step and the new elevation eta2.
void solve_and_update(int it);
// The corrector's element load, added to gwce_lv (gwce/gwce.cpp).
void assemble_corrector_load();

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"gwce", a00, b00, c00, ISLDIA, convcr, itmax,
                                     invertedbarometeronelevationboundary, numitr, etiminc, etime1, etime2, dt2,
                                     ep, load_factors_ready, iparm, rparm, nw, scaled_matrix,
                                     nonconverged_solves};

}  // namespace gwce
