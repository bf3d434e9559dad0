// Barrier and culvert fluxes: water passing a levee or dune on the mesh
// edge (external barrier), from one face of a levee inside the domain to
// the other (internal barrier), and through pipes under such a levee. Each
// step turns the water levels at the barrier nodes into a normal flux per
// unit width at the flow boundary entry, in global::qn2, which the
// continuity and momentum equations apply as a specified normal flow.
// Positive means water enters the domain at the entry's node, negative
// that it leaves.
#pragma once

namespace weir_flux {

// External barrier entry I at the time t of the new level: weir flow out of
// the domain while the surface stands more than 0.06 m above the crest, at
// a dry node too.
void COMPUTE_EXTERNAL_BOUNDARY_FLUX(int I, double t, double& Q);

// Internal barrier entry I, at position J (1..2 NVELL(K)) of segment K:
// free or submerged weir flow from the higher face to the lower one. An
// entry receiving water marks its node in global::nibnodecode.
void COMPUTE_INTERNAL_BOUNDARY_FLUX(int I, int J, int K, double t, double& Q);

// Pipe entry I: free or submerged pipe flow under the barrier. Q is left
// as it is when no pipe flow is computed; t is not read.
void COMPUTE_CROSS_BARRIER_PIPE_FLUX(int I, double t, double& Q);

// The barrier loops of a time step, after the level shift cleared qn2:
// external barriers, then internal barriers (with nibnodecode cleared
// first), then the pipes added on top of their entries' weir flow.
void set_barrier_fluxes();

// The end of a step: the current crests become the previous ones.
void move_barrier_crests();

}  // namespace weir_flux
