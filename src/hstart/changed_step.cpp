// A restart with another time step than the run that wrote the hot start
// file. The writing run's step follows from the file's time and step:
//   DTDPHS = (TIMEHS - STATIM 86400) / ITHS.
// When it differs from DTDP the run counts its steps from the restart step
// at the new size: NT is recomputed from the time left, the 2D time series
// start and end steps move onto the new step grid, and the older surface
// level is rescaled so that the surface changes at the same rate,
//   ETA1 := (ETA1 - ETA2) / DTDPHS DTDP + ETA2;
// CHOTHS tells the time step to count the model time of a step IT as
// TIMEHS + (IT - ITHS) DTDP. The harmonic window, whose steps the control
// file counts from step 0 at this run's step, is first put on the writing
// run's steps, so that the file's harmonic block is read as it was written,
// and then its parts after the restart onto this run's steps.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "global/global.hpp"
#include "global/utils.hpp"
#include "harm/harm.hpp"
#include "hstart/hstart.hpp"
#include "io/format.hpp"
#include "runtime/stop.hpp"
#include "mesh/mesh.hpp"

namespace hstart {

namespace {

// Steps within this of each other count as the same: the single-precision
// value of 1.0E-10.
constexpr double same_step = 1.000000013351432e-10;

// One step number after the restart, for a time in seconds after the start
// of the run: the restart step plus the new steps to that time.
int step_after_restart(double seconds, double restart_seconds) {
    global::ScopedSource source("calcTS");
    const std::int64_t step =
        std::int64_t{steps_toward_zero((seconds - restart_seconds + 0.5) / global::dtdp)} + global::iths;
    // A step past the last step number is never reached.
    return static_cast<int>(std::min<std::int64_t>(step, INT32_MAX));
}

// The harmonic window in seconds after the start of the run, as the
// control file placed it on this run's step, kept while the window's steps
// are on the writing run's step grid.
struct HarmonicWindowTimes {
    double start = 0.0;
    double end = 0.0;
};
HarmonicWindowTimes harmonic_window;

// The step of the run that wrote the hot start file, from its time and step.
double writing_run_step() { return (TIMEHS - global::STATIM * 86400.0) / global::iths; }

bool step_differs(double old_step) { return !(std::fabs(old_step - global::dtdp) <= same_step); }

// The start of the mean and variance sums from the window's steps.
int means_step(int first, int last) {
    const double ithaf = last, ithas = first;
    return steps_toward_zero(ithaf - (ithaf - ithas) * harm::fmv);
}

// A step of the writing run at or before the restart stays as it is; a
// later one becomes the restart step plus this run's steps to its time.
int step_of_continued_run(int writing_step, double seconds, double old_step) {
    if (writing_step <= global::iths) return writing_step;
    const double restart = global::iths * old_step;
    return global::iths + steps_toward_zero((seconds - restart) / global::dtdp + 0.5);
}

}  // namespace

void placeHarmonicWindowOnWritingRunSteps() {
    if (harm::iharind != 1 || global::iths <= 0) return;
    const double old_step = writing_run_step();
    if (!step_differs(old_step)) return;
    harmonic_window = {harm::ithas * global::dtdp, harm::ithaf * global::dtdp};
    harm::ithas = steps_toward_zero(harmonic_window.start / old_step + 0.5);
    harm::ithaf = steps_toward_zero(harmonic_window.end / old_step + 0.5);
    harm::itmv = means_step(harm::ithas, harm::ithaf);
    harm::ihabeg = harm::ithas + harm::nhainc;
}

std::int32_t steps_toward_zero(double steps) {
    if (!(steps > -2147483648.0)) return INT32_MIN;
    if (!(steps < 2147483648.0)) return INT32_MAX;
    return static_cast<std::int32_t>(steps);
}

void recalculateStartingAndEndingTimestepsForOutput(double touts, double toutf, int& ntcys, int& ntcyf) {
    global::ScopedSource source("recalculateStartingAndEndingTimestepsForOutput");
    using global::STATIM;
    // The restart time, in seconds after the start of the run.
    const double D = global::iths * global::dtdphs;
    const double C = (touts - STATIM) * 86400.0;
    const double F = (toutf - STATIM) * 86400.0;
    if (C > D) ntcys = step_after_restart(C, D);
    if (F > D) ntcyf = step_after_restart(F, D);
}

void adaptToChangedTimeStep() {
    using namespace global;
    // 1. The step of the writing run.
    dtdphs = (TIMEHS - STATIM * 86400.0) / iths;

    // 2. The same step within the tolerance changes nothing.
    if (std::fabs(dtdphs - dtdp) <= same_step && !(C3D && CBaroclinic && IDEN >= 1)) return;
    choths = true;
    if (dtdphs == dtdp) return;

    // 3. The steps left to the end of the run, at the new step.
    const std::int64_t last_step =
        std::int64_t{iths} + steps_toward_zero((RNDAY - (TIMEHS / 86400.0 - STATIM)) * (86400.0 / dtdp) + 0.5);
    if (last_step >= INT32_MAX) {
        allmessage(ERROR, "The hot start file holds the time step number " + std::to_string(iths) +
                              ": with the time left to the end of this run (RNDAY) at DTDP = " +
                              d2a(dtdp) + " s the last time step would be " + std::to_string(last_step) +
                              ", past the largest step number " + std::to_string(INT32_MAX - 1) + ".");
        hyloma_mod::HYLOMA_Terminate();
    }
    nt = static_cast<int>(last_step);
    run_end_time = TIMEHS + (nt - iths) * dtdp;
    logmessage(INFO, "The time step size is different from the time step size listed in the hotstart file. The "
                     "total number of time steps in this run has been recalculated accordingly.");
    static const io::Format ending("(\"The ending time step number is now\",I9,\".\")");
    logmessage(INFO, io::format(ending, nt));

    // 4. The 2D time series onto the new step grid.
    recalculateStartingAndEndingTimestepsForOutput(toutse, toutfe, ntcyse, ntcyfe);
    recalculateStartingAndEndingTimestepsForOutput(toutsv, toutfv, ntcysv, ntcyfv);
    recalculateStartingAndEndingTimestepsForOutput(toutsm, toutfm, ntcysm, ntcyfm);
    recalculateStartingAndEndingTimestepsForOutput(toutsge, toutfge, ntcysge, ntcyfge);
    recalculateStartingAndEndingTimestepsForOutput(toutsgv, toutfgv, ntcysgv, ntcyfgv);
    recalculateStartingAndEndingTimestepsForOutput(toutsgw, toutfgw, ntcysgw, ntcyfgw);

    // 5. The harmonic window from the writing run's step grid onto this
    // run's: the parts after the restart counted from the restart step.
    if (harm::iharind == 1) {
        const int itmv = harm::itmv;
        harm::ithas = step_of_continued_run(harm::ithas, harmonic_window.start, dtdphs);
        harm::ithaf = step_of_continued_run(harm::ithaf, harmonic_window.end, dtdphs);
        harm::itmv = step_of_continued_run(itmv, itmv * dtdphs, dtdphs);
        harm::ihabeg = harm::ithas + harm::nhainc;
    }

    // 6. The older level, so that the surface changes at the same rate.
    for (int i = 1; i <= mesh::NP; ++i) eta1(i) = (eta1(i) - eta2(i)) / dtdphs * dtdp + eta2(i);
}

}  // namespace hstart
