// The continuation file: the state that a run continued from a hot start
// file needs to go on exactly as the run in one go, and that the hot start
// file has no records for. It stands beside the hot start file, under the
// hot start file's name with ".continuation" appended, and is written with
// it at every hot start write, under a temporary name renamed when
// complete, just before the hot start file itself is renamed.
//
// Its records are 8 bytes each, as in the hot start file: the version (1),
// the step and the model time of the hot start file it belongs to, the node
// count and the number of sections; then each section as its tag, its
// count of values and the values, every value a real:
//   1  the surface change of the last step, ETAS (NP values)
//   2  the elevation mean and variance sums of the harmonic analysis when
//      the hot start file does not hold them (no all-node elevation
//      analysis): per node the sum and the sum of squares (2 NP)
//   3  the same for the velocities (no all-node velocity analysis): per
//      node the x and y sums and the x and y sums of squares (4 NP)
//   4  the barrier crests, per flow boundary entry the previous and the
//      current internal and external crest (4 NVEL)
//   5  the progress of the time-varying crest laws, per entry 12 values
//      (law, active flag, start and end time, final crest, trigger state,
//      schedule point, repetitions, offset, crest at the segment start,
//      whether a segment is under way, and the schedule's start time)
//   7  the velocity and flux levels that the next step reads besides the
//      velocities of the hot start file: per node UU1, VV1, QX1, QY1, QX2
//      and QY2 (6 NP)
//   6  the normal flows of the flow boundary entries of the last three
//      levels, QN0, QN1 and QN2 per entry (3 NVEL)
//
// A run continued from a hot start file reads the file when it is there and
// belongs to the hot start file (the same step and time); one that does not
// belong is passed over with a WARNING, a missing one silently (the file of
// an older run): the run then continues as the hot start file alone allows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hstart {

// The sections read from a continuation file; an empty vector is a section
// the file did not hold.
struct ContinuationState {
    std::vector<double> surface_change;
    std::vector<double> elevation_sums;
    std::vector<double> velocity_sums;
    std::vector<double> crests;
    std::vector<double> crest_laws;
    std::vector<double> normal_flows;
    std::vector<double> velocity_levels;
};

// What the hot start read found beside its file; cleared when there was
// nothing that belongs to it.
inline ContinuationState continuation;

std::string continuationFileName(const std::string& hotstart_path);

// Writes the continuation file of the hot start file at hotstart_path,
// written at step it and model time time. A failed write ends the run with
// exit status 2.
void writeContinuationFile(const std::string& hotstart_path, double time, std::int32_t it);

// Reads the continuation file beside hotstart_path into continuation.
void readContinuationFile(const std::string& hotstart_path, double time, std::int32_t it);

// The harmonic sums that the hot start file left out, restored.
void restoreHarmonicSums();

// Whether the file held the normal flows, and their restoring: with them
// the restart need not form the flows of its last steps again.
bool keepsNormalFlows();
bool restoreNormalFlows();

// The barrier crests and the progress of their laws, restored once the weir
// set-up has built the per-entry state from the weir file: the progress of
// an entry only where its law and times are those of the writing run.
void restoreWeirs();

}  // namespace hstart
