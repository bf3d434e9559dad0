// Output set-up, the per-step output loop and the harmonic analysis results.
// This version writes no result files: there are no results to write until
// the hydrodynamic core is built, which the cold start reports once. The
// harmonic analysis never reaches its output, since the input refuses it.
#include "write_output.hpp"

#include "harm.hpp"
#include "unbuilt.hpp"

namespace write_output {

void initOutput2D(double) {}

void writeOutput2D(int, double) {}

// No maximum, minimum or inundation file is written in this version, so
// there is nothing to collect.
void collectMinMaxData(double) {}

void collectInundationData(double, int) {}

void writeHarmonicAnalysisOutput(int it) {
    if (harm::iharind == 1 && it > harm::ithas) hyloma::refuse_unbuilt_feature("Harmonic analysis output");
}

}  // namespace write_output
