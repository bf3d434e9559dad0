// Module bathymetry: the bed that changes during a run. New depths arrive
// as record sets of "fort.141", one set every BTIMINC seconds, for every
// node (|NDDT| = 1) or for some (|NDDT| = 2, global_io::nddt2get). The
// depth moves linearly from the previous set to the new one over
// bchgtiminc seconds and then stays until the next set is due; the water
// column DP + eta2 of every node moves with the bed.
//
// The cold start calls start_time_varying_bathymetry, which opens the file
// and reads the first set; the time step calls update_time_varying_bathymetry
// at its start, after the level shift and before the friction, which reads
// the new depth. Wetting and drying wets elements deep enough while a
// transition runs (wetdry).
#pragma once

#include "runtime/controls.hpp"

namespace bathymetry {

// Whether the current transition has reached its record set's depths.
inline bool transition_complete = false;

// The start state: both depth records at the mesh depth, the record times
// from the start of the run, "fort.141" opened on unit 141 and its first
// record set read into global::dp2.
void start_time_varying_bathymetry();

// The hot start: the file opened again with its first set at first_time,
// its sets moved on as the steps before the restart moved them (without
// their log lines), and the depth those steps left at time t set into
// mesh::DP (the restored surface is not moved).
void restart_time_varying_bathymetry(double first_time);
void replay_time_varying_bathymetry(double t);
void set_restart_depth(double t);

// The bathymetry of the step at the model time global::TimeLoc.
void update_time_varying_bathymetry();

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"bathymetry", transition_complete};

}  // namespace bathymetry
