// The cold start. This version has no hydrodynamic core: the run starts
// from rest with every node wet and every element switched on, which is the
// state the wet-area bookkeeping of the start-up counts, and nothing more is
// set up. The one WARNING of the run says that nothing is computed or
// written, so a run that goes through to its end does not look like a run
// that produced results.
#include "cstart.hpp"

#include "cstart_output.hpp"
#include "global.hpp"

void coldstart() {
    global::ScopedSource source("coldstart");
    global::allmessage(global::WARNING, "The hydrodynamic core is not built in this version: water levels and "
                                        "currents are not computed and no result files are written.");

    // At rest: no surface, no velocity, flux or friction.
    for (auto* a : {&global::uu2, &global::vv2, &global::qx2, &global::qy2, &global::tk, &global::eta1,
                    &global::eta2, &global::etas, &global::CH1}) {
        a->fill(0.0);
    }
    global::nnodecode.fill(1);
    global::noff.fill(1);

    // The time-series output files, created and headed.
    open_cold_start_output_files();
}
