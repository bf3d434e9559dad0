// Meteorological forcing start-up, the calendar conversion and the fatal
// exit of the meteorological readers.
#include "wind/wind.hpp"

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "hyloma/stop.hpp"
#include "hyloma/unbuilt.hpp"

namespace wind {

void initWindModule() {
    global::ScopedSource source("initWindModule");
    const int np = mesh::NP > 0 ? mesh::NP : 0;
    hyloma::allocate(wvnx1, "wvnx1", np, 0.0);
    hyloma::allocate(wvny1, "wvny1", np, 0.0);
    hyloma::allocate(wvnx2, "wvnx2", np, 0.0);
    hyloma::allocate(wvny2, "wvny2", np, 0.0);
    hyloma::allocate(prn1, "prn1", np, 0.0);
    hyloma::allocate(prn2, "prn2", np, 0.0);
    prbckgrnd_mh2o = 101300.0 / (1000.0 * global::g);
    prn1.fill(prbckgrnd_mh2o);
    prn2.fill(prbckgrnd_mh2o);
}

// Stand-in for the meteorological forcing: without meteorological input (the
// only kind the input accepts in this version) the levels keep the zero stress and the background pressure that
// the step's level shift gave them.
void getMeteorologicalForcing(int, hyloma::Array1<double>&, hyloma::Array1<double>&, hyloma::Array1<double>&,
                              hyloma::Array1<double>&, hyloma::Array1<double>&, double) {}

// Stand-ins for the dynamic water level correction: they refuse the run.
void initDynamicWaterLevelCorrection(double) {
    hyloma::refuse_unbuilt_feature("The dynamic water level correction");
}

void getDynamicWaterLevelCorrections(hyloma::Array1<double>&, double) {
    hyloma::refuse_unbuilt_feature("The dynamic water level correction");
}

void timeConv(int year, int month, int day, int hour, int minute, double second, double& result) {
    global::ScopedSource source("timeConv");
    if (month > 12) {
        global::allmessage(global::ERROR, "Fatal error in subroutine timeconv: month > 12.");
        windTerminate();
    }
    static constexpr int days_in_month[11] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};
    result = (day - 1) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
    for (int m = 1; m < month; ++m) {
        int days = days_in_month[m - 1];
        if (m == 2 && year % 4 == 0) days = 29;
        result += 86400.0 * days;
    }
}

void windTerminate() {
    global::setmessagesource("windTerminate");
    global::allmessage(global::ERROR, "HYLOMA terminating.");
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

}  // namespace wind
