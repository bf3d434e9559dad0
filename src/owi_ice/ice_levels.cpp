// The two time levels of the ice concentration that the cold start, the
// hot start and the time step keep: global::cice1 at cice_time1 and
// global::cice2 at cice_time2 = cice_time1 + cice_timinc, and the
// concentration of the step between them,
//
//     ciceout = cice1 + (t - cice_time1) / cice_timinc (cice2 - cice1),
//
// which the ice drag law of the met forcing reads in the same step. The
// levels move forward while the model time is past the newer one, reading
// each snapshot passed over, so a step longer than the ice interval still
// lands between the two levels. A hot start reads the files from their
// start again and replays the advances of the steps of the writing run with
// its time step, so the levels, their times and the file positions are
// those of the run that went straight on.
#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "owi_ice/owi_ice.hpp"
#include "runtime/signals.hpp"

namespace owi_ice {

namespace {

// The first two snapshots, the older at the start of the run.
void read_first_levels() {
    using namespace global;
    ncice1_init(cice1, mesh::NP);
    ncice1_get(cice1, mesh::NP);
    ncice1_get(cice2, mesh::NP);
    cice_time1 = STATIM * 86400.0;
    cice_time2 = cice_time1 + cice_timinc;
}

void advance_levels(double time) {
    using namespace global;
    while (time > cice_time2) {
        cice_time1 = cice_time2;
        cice_time2 = cice_time2 + cice_timinc;
        for (int i = 1; i <= mesh::NP; ++i) cice1(i) = cice2(i);
        ncice1_get(cice2, mesh::NP);
    }
}

void interpolate(double time) {
    using namespace global;
    const double w = (time - cice_time1) / cice_timinc;
    for (int i = 1; i <= mesh::NP; ++i) ciceout(i) = cice1(i) + w * (cice2(i) - cice1(i));
}

}  // namespace

void coldStartIce() { read_first_levels(); }

void iceOfTheStep(double time) {
    advance_levels(time);
    interpolate(time);
}

void hotStartIce(double time) {
    using namespace global;
    read_first_levels();
    for (int it = 1; it <= iths; ++it) {
        hyloma_mod::stop_if_signalled(iths);
        advance_levels(STATIM * 86400.0 + it * dtdphs);
    }
    interpolate(time);
}

}  // namespace owi_ice
