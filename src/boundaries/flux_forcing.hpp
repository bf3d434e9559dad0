// The normal flow forced at the flow boundaries: the specified fluxes of
// river and flux boundaries, from periodic constituents or from the record
// sets of the aperiodic flux file "fort.20", the reference elevations of
// the river boundaries of type 52 at the end of the flux settling period,
// and the flux of radiation boundaries (type 30) from the current flow.
//
// The cold start calls read_first_flux_records when the specified fluxes
// come from "fort.20"; the file then stays open on unit 20 for the time
// step. The time step calls set_normal_flow_boundary_fluxes once the level
// shift has moved qn2 into qn1 and cleared it, and before the barrier
// fluxes add to qn2; the continuity equation takes the fluxes as its
// boundary integral and the momentum equations as the normal flow of their
// essential boundary rows.
#pragma once

namespace boundaries {

// Whether an entry of boundary type code takes its flux from "fort.20":
// the specified-flux types 2, 12 and 22 (rivers of type 52 have no line).
bool reads_aperiodic_flux(int code);

// Opens "fort.20" of the input directory on unit 20, reads the record
// interval and the first two record sets into qnin1 and qnin2, and sets
// their times from the start of the run.
void read_first_flux_records();

// The same without the heading: "fort.20" opened, its interval and first
// two record sets read, the older set at first_time (the hot start opens
// the file again with it).
void open_flux_records(double first_time);

// Moves the record sets of "fort.20" on while t is past the newer one.
void advance_flux_records(double t);

// The specified fluxes qn2 of the step at global::TimeLoc and
// global::TimeH (periodic or from the record sets), with nothing else of
// the step's boundary work.
void set_specified_fluxes();

// The new normal fluxes qn2 of specified-flux boundaries at step it (with
// the river reference elevations once the settling period ends), then the
// current fluxes qn1 of radiation boundaries.
void set_normal_flow_boundary_fluxes(int it);

}  // namespace boundaries
