// Module global, the record pairs of the file-driven forcing that the time
// step reads itself: the aperiodic normal fluxes of "fort.20" and the
// time-varying bathymetry of "fort.141". Each pair is a record time that
// belongs to the older record set, one that belongs to the newer, and the
// interval between sets.
//
// The cold start sets the first times from the start of the run and reads
// the first record sets; the time step moves the times on as the model time
// passes them.
#pragma once

#include "runtime/controls.hpp"

namespace global {

// "fort.20": seconds between record sets, and the times of the older and
// the newer set.
inline double ftiminc = 0.0;
inline double qtime1 = 0.0;
inline double qtime2 = 0.0;

// "fort.141": the start of the current depth transition, the time at which
// the next record set is due, and the end of the current transition,
// seconds.
inline double btime1 = 0.0;
inline double btime2 = 0.0;
inline double btime_end = 0.0;

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup record_controls{"global: forcing records", ftiminc, qtime1, qtime2, btime1, btime2,
                                            btime_end};

}  // namespace global
