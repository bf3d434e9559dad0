// The hot start, in the order its steps depend on one another: the set-up a
// cold start also does, the file, the changed time step, the quantities
// derived from the restored state, the weirs, then the forcing and the
// output files.
#include "hstart/hstart.hpp"

#include <cstdint>
#include <string>

#include "cstart/cstart.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "harm/harm.hpp"
#include "hotstart_file/continuation.hpp"
#include "hstart/read_hotstart.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "mesh/mesh.hpp"
#include "subdomain/subdomain.hpp"
#include "weir/time_varying.hpp"
#include "wetdry/wetdry.hpp"
#include "write_output/write_output.hpp"

namespace {

// A run that asks only for meteorological output follows the meteorology
// and solves no equations.
void test_meteorology_only() {
    using namespace global;
    if (NWS == 0) return;
    using namespace global_3dvs;
    const bool hydrodynamic_output = NOUTE != 0 || NOUTV != 0 || NOUTC != 0 || NOUTGE != 0 || NOUTGV != 0 ||
                                     noutgc != 0 || I3DSD != 0 || I3DSV != 0 || I3DST != 0 || I3DGD != 0 ||
                                     I3DGV != 0 || I3DGT != 0 || harm::NHASE != 0 || harm::NHASV != 0 ||
                                     harm::NHAGE != 0 || harm::NHAGV != 0;
    if (hydrodynamic_output || (NOUTM == 0 && NOUTGW == 0)) return;
    allmessage(INFO, "Only meteorological output was requested. HYLOMA will not solve the GWCE or momentum "
                     "equations.");
    metonly = true;
}

}  // namespace

void hotstart() {
    global::ScopedSource source("hotstart");
    using namespace global;

    // 1. Every node and element wet, the wet/dry thresholds.
    wetdry::initializewettinganddrying();

    // 2. The inundation statistics take their initially dry nodes from the
    // cold-start state; the file overwrites the state this sets.
    if (inundationOutput) {
        setColdWetDryStateAndWaterSurfaceElevation();
        write_output::initInundationOutput();
    }

    // 3. The subdomain control file.
    if (subdomain::subdomainOn) subdomain::readFort015();

    // 4. The start mode names the form of the file.
    if (IHOT != 17 && IHOT != 67 && IHOT != 68) {
        static const io::Format invalid("(A,I3,A)");
        allmessage(ERROR, io::format(invalid, "IHOT was set to '", IHOT, "' but this value of IHOT is not valid."));
        hyloma_mod::HYLOMA_Terminate();
    }

    // 5. The file: the state, the output counters, the harmonic sums.
    hstart::readHotstartFile();
    harm::resumeSamplingCycle(iths);
    hstart::restoreHarmonicSums();

    // 6. The time step of the writing run against this run's. A run whose
    // end lies at or before the file's step has no step left to run: said,
    // so that a too short RNDAY does not pass unnoticed.
    hstart::adaptToChangedTimeStep();
    if (nt <= iths) {
        allmessage(WARNING, "The hot start file was written at time step " + std::to_string(iths) +
                                ", but this run ends at time step " + std::to_string(nt) +
                                " (RNDAY): no time step is left to run.");
    }

    // 7. The 3D forcing, output and derived quantities of a 3D run.
    if (C3D) hotstart_3D(iths);

    // 8. What the file does not hold but the first step reads.
    hstart::derive_state();
    fluxsettlingit = hstart::steps_toward_zero(fluxsettlingtime * 86400.0 / dtdphs);

    // 9. A run of meteorological output only.
    test_meteorology_only();

    // 10. The barrier crests and the time-varying weirs.
    time_varying_weir_boundary::WEIR_SETUP(hstart::TIMEHS);
    hstart::restoreWeirs();

    // 11. The forcing at the restart time, then the output files.
    hstart::restartForcing();
    hstart::reopenOutputFiles();
}
