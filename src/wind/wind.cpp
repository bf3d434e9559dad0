// Meteorological forcing start-up, the calendar conversion and the fatal
// exit of the meteorological readers.
//
// HYLOMA_Init calls initWindModule once in every run, meteorological input
// or not, right after the harmonic analysis set-up: it allocates the two met
// time levels, puts the background pressure in both pressure levels and
// fixes the wind drag law for the run. The run control reader calls
// timeConv for the reference times of the gridded and storm-track inputs.
#include "wind/wind.hpp"

#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "mesh/mesh.hpp"

namespace wind {

void initWindModule() {
    global::ScopedSource source("initWindModule");

    // 1. The two met time levels, one value per node (none on an empty mesh).
    const int np = mesh::NP > 0 ? mesh::NP : 0;
    hyloma::allocate(wvnx1, "wvnx1", np, 0.0);
    hyloma::allocate(wvny1, "wvny1", np, 0.0);
    hyloma::allocate(wvnx2, "wvnx2", np, 0.0);
    hyloma::allocate(wvny2, "wvny2", np, 0.0);
    hyloma::allocate(prn1, "prn1", np, 0.0);
    hyloma::allocate(prn2, "prn2", np, 0.0);

    // 2. Nodes without met data see the background pressure from the start.
    prbckgrnd_mh2o = 101300.0 / (1000.0 * global::g);
    prn1.fill(prbckgrnd_mh2o);
    prn2.fill(prbckgrnd_mh2o);

    // 3. The wind drag law of the run.
    checkWindDragType();
    mapWindDragFunctionPointer();
}

// Days, hours, minutes and seconds are taken as given, not range-checked:
// day 0 is the last day of the year before. A month of 1 or below adds no
// month lengths.
void timeConv(int year, int month, int day, int hour, int minute, double second, double& result) {
    global::ScopedSource source("timeConv");
    if (month > 12) {
        global::allmessage(global::ERROR, "Fatal error in subroutine timeconv: month > 12.");
        windTerminate();
    }
    // Days of the months before the given one.
    static constexpr int days_in_month[11] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};
    int days_before = 0;
    for (int m = 1; m < month; ++m) days_before += (m == 2 && year % 4 == 0) ? 29 : days_in_month[m - 1];
    result = (static_cast<double>(day) - 1.0) * 86400.0 + hour * 3600.0 + minute * 60.0 + second +
             86400.0 * days_before;
}

void windTerminate(int status) {
    global::setmessagesource("windTerminate");
    global::allmessage(global::ERROR, "HYLOMA terminating.");
    throw hyloma::ProgramStop{status};
}

}  // namespace wind
