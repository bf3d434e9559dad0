// Output set-up and the per-step output loop.
#include "write_output.hpp"

#include "harm.hpp"
#include "unbuilt.hpp"

namespace write_output {

void initOutput2D(double) { hyloma::refuse_unbuilt_feature("Output of results"); }

void writeOutput2D(int, double) { hyloma::refuse_unbuilt_feature("Output of results"); }

void writeHarmonicAnalysisOutput(int it) {
    if (harm::iharind == 1 && it > harm::ithas) hyloma::refuse_unbuilt_feature("Harmonic analysis output");
}

}  // namespace write_output
