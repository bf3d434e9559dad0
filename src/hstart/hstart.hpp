// Module hstart: a run resumed from a hot start file.
//
// HYLOMA_Init calls hotstart in place of the cold start when IHOT is 17, 67
// or 68. It sets up wetting and drying, the inundation start state and the
// subdomain control file as a cold start does, reads the file
// (hstart/read_hotstart.cpp), adapts the run to a changed time step
// (hstart/changed_step.cpp), derives the quantities the file does not hold
// (hstart/derived_state.cpp), and then hands over to the two stages that later pieces of the program
// fill: the restart of the time-dependent forcing (restartForcing,
// hstart/restart_forcing.cpp) and the re-opening of the output files
// (reopenOutputFiles, hstart/reopen_output.cpp). The run then continues with
// step global::iths + 1.
//
// What the restart leaves for the rest of the run to read: TIMEHS (the
// model time of the file, seconds), global::iths (its step), global::dtdphs
// (the step of the writing run) and global::choths (set when that step
// differs from this run's).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/controls.hpp"

namespace hstart {

// The model time stored in the hot start file, seconds; fixed for the run
// once hotstart has read it.
inline double TIMEHS = 0.0;

// A step count from a real number of steps, truncated toward zero and held
// within 32 bits, so that a time far beyond the run cannot wrap.
std::int32_t steps_toward_zero(double steps);

// The time step of the writing run and the changed-step adaptation: NT, the
// start and end steps of the 2D time series and ETA1 rescaled to this run's
// step, CHOTHS set.
void adaptToChangedTimeStep();

// With a changed step: the harmonic window (ithas, ithaf, itmv) counted
// in the steps of the run that wrote the file, as its harmonic block was
// written; adaptToChangedTimeStep then moves it onto this run's steps. The
// reader calls it once the file's step and time are known.
void placeHarmonicWindowOnWritingRunSteps();

// Moves the start (ntcys) and end (ntcyf) steps of one time series, given in
// days by touts and toutf, onto this run's step after a restart with a
// changed step: a time after the restart counts from the restart step.
void recalculateStartingAndEndingTimestepsForOutput(double touts, double toutf, int& ntcys, int& ntcyf);

// What the file does not hold but the first step reads: the last surface
// change ETA2 - ETA1 and the fluxes of the restored velocities over the
// total depth (again once the restart has set a time-varying depth).
void derive_state();

// The restart of the time-dependent forcing: every forcing input brought to
// the state a continuous run holds after step iths. The one place where the
// restart of each forcing goes.
void restartForcing();

// The time-dependent forcing whose restart this version does not have: a
// hot start asking for one is refused at input, each named.
void listForcingWithoutRestart(std::vector<std::string>& features);

// The output files of the continued run. The one place where their
// re-opening after a hot start goes.
void reopenOutputFiles();

// The interpolation weights of the newer record set of each 3D forcing file
// at the time of the hot start step, as the 3D hot start left them: level
// of no motion, boundary salinity and temperature, surface heat flux, river.
struct ForcingWeights3D {
    double lnm = 0.0;
    double salinity = 0.0;
    double temperature = 0.0;
    double heat_flux = 0.0;
    double river = 0.0;
};
inline ForcingWeights3D forcing_weights_3d;

// Re-times one 3D output series that starts a new file at the hot start
// step iths: its spool and record counters to 0 and, when its first output
// step lies before iths and its interval is positive, the first step moved
// to the first step of its output grid (start + j interval) at or after
// iths and the planned data sets counted from there to the last step, with
// the steps of both runs (dtdphs the step of the writing run) when they
// differ.
void setOutputTiming(std::int32_t& spool, std::int32_t& record, std::int32_t& start, std::int32_t end,
                     std::int32_t interval, std::int32_t& sets, std::int32_t iths, double dtdphs);

// Every control value above, for the tests' snapshots (runtime/controls.hpp).
inline hyloma::ControlGroup controls{"hstart", TIMEHS};

}  // namespace hstart

// The hot start: reads the file IHOT selects and prepares the run to go on
// from its step.
void hotstart();

// The 3D part of the hot start of a 3D run (hstart/hotstart_3d.cpp): the 3D
// forcing files replayed to the hot start step ITHS, the 3D output series
// re-timed and continued or started anew, and the derived 3D quantities
// rebuilt from the restored state.
void hotstart_3D(std::int32_t ITHS);
