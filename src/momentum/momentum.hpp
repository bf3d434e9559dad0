// Module momentum: the depth-averaged momentum equations of a 2D run.
//
// HYLOMA_Init calls initmomentumeq once, after the run control file is read;
// the time-step driver calls solvemomentumeq once per step, after the
// continuity solve has given the new elevation eta2 and wetting and drying
// has fixed the node codes and element flags of the step. Advection, lateral
// stress, the surface slope and the baroclinic term are explicit and are
// lumped element by element into one load per node (mom_lv_x, mom_lv_y,
// which the driver has cleared); bottom friction and Coriolis are
// time-centred and couple only the two components at a node, so every node
// has its own 2x2 system, solved directly. Normal-flow boundary nodes get
// their rows replaced by the boundary conditions first.
//
// Two forms: the non-conservative one solves for the velocities uu2, vv2
// (fluxes follow as velocity times total depth), the conservative one for
// the fluxes qx2, qy2 (velocities follow as flux over total depth). A
// negative time step selects the predictor-corrector scheme: the
// non-conservative form predicts inside the continuity solve, and
// mom_eqs_non_conserv_pc corrects after wetting and drying.
#pragma once

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace momentum {

// Non-conservative form: the 2x2 matrix of each node, a11, a22, a12, a21 in
// rows 1 to 4, of the system a11 u + a12 v = Lx, a21 u + a22 v = Ly.
inline hyloma::Array2<double> auv;
// Conservative form: the diagonal d and off-diagonal o of each node's
// system [[d, o], [-o, d]].
inline hyloma::Array1<double> auv11;
inline hyloma::Array1<double> auv12;
// The -o and d of the node being solved.
inline double auv21 = 0.0;
inline double auv22 = 0.0;
// Half the time step (s) and half the gravity (m/s^2).
inline double dto2 = 0.0;
inline double go2 = 0.0;

// The nodes of the elevation boundaries, each once, in a run with
// advection: node numbers, unit normals into the water (x, y in rows 1, 2)
// and lengths of boundary belonging to each node.
inline int open_boundary_count = 0;
inline hyloma::Array1<int> open_boundary_node;
inline hyloma::Array2<double> open_boundary_normal;
inline hyloma::Array1<double> open_boundary_length;

// Allocates the matrix storage of the chosen form, sets dto2 and go2 and,
// with advection, finds the nodes of the elevation boundaries.
void initmomentumeq();
// One step of the momentum equations: the new uu2, vv2, qx2, qy2. Does
// nothing outside a 2D depth-integrated run.
void solvemomentumeq();
// The non-conservative form: velocities first.
void mom_eqs_new_nc();
// The conservative form: fluxes first.
void mom_eqs_new_conserv();
// The corrector of the predictor-corrector scheme: the non-conservative
// equations on the corrected elevation, velocities first.
void mom_eqs_non_conserv_pc();

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"momentum", auv21, auv22, dto2, go2, open_boundary_count};

}  // namespace momentum
