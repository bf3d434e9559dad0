// Module write_output: the output descriptors and the per-step output loop.
// This version holds the switches the run control file sets and the calls
// the run phases make.
#pragma once

namespace write_output {

inline bool outputNodeCode = false;
inline bool outputnoff = false;

void initOutput2D(double time);
void writeOutput2D(int it, double time);
void writeHarmonicAnalysisOutput(int it);
// The running maxima and minima, and the inundation statistics, of the step
// at model time timeloc (seconds).
void collectMinMaxData(double timeloc);
void collectInundationData(double timeloc, int it);

}  // namespace write_output
