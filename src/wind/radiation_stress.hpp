// Wave radiation stress from node records (NRS 1): the reader of "fort.23"
// and the force it adds to the surface stress.
//
// "fort.23" of the input directory holds one data set per record time,
// records rstiminc seconds apart from the start time on. Header lines (a
// "#" in column 2) separate the sets; a data line is read with
// "(I8,5E13.5)", of which the node number and the x and y components are
// used: a kinematic stress (m^2/s^2), the quantity of the wind stress. Nodes
// a set does not list have no wave force in that record.
//
// Two time levels, rsnx1/rsny1 at rstime1 and rsnx2/rsny2 at rstime2 =
// rstime1 + rstiminc, move forward as the model time passes the newer one;
// every step adds
//
//     wsx2 += rampwrad (rsnx1 + w (rsnx2 - rsnx1)),   w = (t - rstime1) / rstiminc,
//
// (and the same for y) to the new level of the surface stress, which the
// continuity and momentum equations read as the wind stress. With NRS 2 the
// same levels are filled record by record from the wave grids of module
// rs2 (rs2/rs2.hpp); the times, the advance and the force are the same.
#pragma once

#include <vector>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace global {

// The model times (seconds) of the older and the newer wave record.
inline double rstime1 = 0.0, rstime2 = 0.0;

}  // namespace global

namespace wind {

// The unit on which "fort.23" is read.
inline constexpr int waveunit = 23;

// Lines of "fort.23" read in the run (for the messages) and the sets read.
inline int rs_linenum = 0;
inline int rs_sets_read = 0;
// The set in which each node was last listed (entry n for node n), to
// report a node listed twice in one set.
inline std::vector<int> rs_listed_in_set;

// Reads the next data set of "fort.23" into RSNX, RSNY, past the header
// line that ends it. Every fault ends the run.
void rsget(hyloma::Array1<double>& RSNX, hyloma::Array1<double>& RSNY);

// The cold start: "fort.23" opened and its first two sets in the two levels,
// at the start time and one rstiminc later.
void coldStartWaveRadiationStress();

// The hot start: "fort.23" (NRS 1) begins at the hot-start time (seconds),
// its first set valid there; the wave grids (NRS 2) are read again from
// their first set and the record advances of the steps before the restart
// replayed. Then the wave force of the hot-start time, ramped by ramp, added
// to WSX2, WSY2.
void hotStartWaveRadiationStress(double time, double ramp, hyloma::Array1<double>& WSX2,
                                 hyloma::Array1<double>& WSY2);

// Every step: the levels moved forward while the model time is past the
// newer one, then the ramped wave force of the model time added to WSX2,
// WSY2.
void addWaveRadiationStress(double time, double ramp, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2);

// Every control value above, for the tests' snapshots (runtime/controls.hpp).
inline hyloma::ControlGroup wave_controls{"wave_stress", global::rstime1, global::rstime2, rs_linenum, rs_sets_read,
                                          rs_listed_in_set};

}  // namespace wind
