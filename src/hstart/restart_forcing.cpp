// The restart of the time-dependent forcing after a hot start.
//
// The hot start file holds no forcing: every file-driven or history-
// dependent forcing has to be rebuilt at the restart time, so that step
// iths + 1 finds what a continuous run held after step iths. Each forcing's
// restart goes into restartForcing; until a forcing has one, a hot start of a
// run that uses it is refused at input (listForcingWithoutRestart), since it
// would otherwise continue from a wrong state without a word. The tides at
// elevation boundaries need nothing here: they are a function of the
// harmonic time, which the restored step gives.
#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "hstart/hstart.hpp"
#include "subdomain/subdomain.hpp"

namespace hstart {

void restartForcing() {
    using namespace global;
    // No normal flow at any flow-boundary entry before the boundary forcing
    // sets the levels of the restart step.
    for (int i = 1; i <= boundaries::NVEL; ++i) qn2(i) = qn1(i) = qn0(i) = 0.0;

    // The subdomain boundary records, past the sets the steps before the
    // restart have used.
    if (subdomain::subdomainOn && subdomain::enforcebn == 1) subdomain::openfort019h(TIMEHS);
}

void listForcingWithoutRestart(std::vector<std::string>& features) {
    using namespace global;
    if (IHOT == 0) return;
    const std::string run = "The hot start of a run with ";
    // A subdomain run takes its boundary elevations from its own records.
    if (boundaries::nope > 0 && nbfr == 0 && !subdomain::subdomainOn)
        features.push_back(run + "an aperiodic elevation boundary (fort.19)");
    if (boundaries::nfluxf == 1) features.push_back(run + "normal flux boundaries (NFFR = " + std::to_string(nffr) + ")");
    if (boundaries::nfluxb == 1 || boundaries::nfluxib == 1 || boundaries::nfluxibp == 1)
        features.push_back(run + "barrier or pipe boundaries");
    if (boundaries::nfluxrbc == 1) features.push_back(run + "radiation boundaries");
    if (NDDT != 0) features.push_back(run + "time-varying bathymetry (NDDT = " + std::to_string(NDDT) + ")");
    if (CTIP) features.push_back(run + "the tidal potential (NTIP = " + std::to_string(NTIP) + ")");
    if (NWS != 0) features.push_back(run + "meteorological forcing (NWS = " + std::to_string(NWS) + ")");
}

}  // namespace hstart
