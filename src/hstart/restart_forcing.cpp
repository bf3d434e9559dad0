// The restart of the time-dependent forcing after a hot start.
//
// The hot start file holds no forcing: every file-driven or history-
// dependent forcing has to be rebuilt at the restart time, so that step
// iths + 1 finds what a continuous run held after step iths. The record
// files are opened again from their start and the steps 1..iths of the
// writing run are replayed on them with the time step's own advance (at
// each step's time, the sets move on while that time is past the newer
// set), so the restarted run holds the same record sets as a straight one.
// The boundary fluxes of the last two steps, and the tidal potential of the
// last one, are formed by the time step's own functions at those steps'
// clocks and ramps. Inputs declared to begin at the restart (NFFR = -1,
// NDDT = -1 or -2) are opened with the hot-start time as the time of their
// first set and replay nothing.
//
// The barrier and pipe flows of a step depend on the surface the step
// starts from. The file holds the surfaces after steps iths - 1 (eta1) and
// iths (eta2): the flow of step iths is formed from eta1, as the straight
// run formed it; that of step iths - 1, which the straight run formed from
// the surface after step iths - 2, from that surface extrapolated back
// linearly, 2 eta1 - eta2 (the file does not hold it). When the
// continuation file beside the hot start file holds the flows of the last
// steps and the crests, they are taken from it as they were, and no crest
// or barrier flow is formed again.
//
// Until a forcing has a restart, a hot start of a run that uses it is
// refused at input (listForcingWithoutRestart), since it would otherwise
// continue from a wrong state without a word. The tides at elevation
// boundaries need nothing here: they are a function of the harmonic time,
// which the restored step gives.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bathymetry/bathymetry.hpp"
#include "boundaries/boundaries.hpp"
#include "boundaries/flux_forcing.hpp"
#include "cstart/cstart.hpp"
#include "global/global.hpp"
#include "global/records.hpp"
#include "gwce/gwce.hpp"
#include "hotstart_file/continuation.hpp"
#include "hstart/hstart.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "owi_ice/owi_ice.hpp"
#include "sizes/sizes.hpp"
#include "subdomain/subdomain.hpp"
#include "timestep/forcing.hpp"
#include "wind/radiation_stress.hpp"
#include "wind/wind.hpp"
#include "runtime/signals.hpp"

namespace hstart {

namespace {

constexpr int log_unit = 16;
constexpr int elevation_unit = 19;

// A heading of the restart: to the log, and to the screen when it is on.
void write_heading(const io::Format& layout, bool screen_too) {
    const std::string text = io::format(layout);
    if (screen_too && global::NSCREEN != 0 && sizes::MyPROC == 0) io::units::write_line(global::screenunit, text);
    io::units::write_line(log_unit, text);
}

void locating_heading(const io::Format& layout) {
    static const io::Format rule("(/,1X,79('_'))");
    write_heading(rule, true);
    write_heading(layout, true);
}

// A record file the restart replays must be there: no empty file is made
// in its place.
std::string required_input(const char* name) {
    const std::string path = input_file_path(name);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        global::allmessage(global::ERROR, "The file '" + path + "' was not found.");
        throw hyloma::ProgramStop{hyloma::exit_io};
    }
    return path;
}

// The clock of a replayed step of the writing run: its model time, its
// harmonic time and its ramps, with the writing run's step. What the
// replay changes of the run's clock is put back when it ends.
class ReplayClock {
public:
    ReplayClock()
        : TimeLoc_(global::TimeLoc), TimeH_(global::TimeH), dtdp_(global::dtdp),
          fluxsettlingit_(global::fluxsettlingit), ramps_{global::ramp,     global::rampextflux, global::rampintflux,
                                                           global::rampelev, global::ramptip,     global::rampmete,
                                                           global::rampwrad} {
        using namespace global;
        dtdp = choths ? dtdphs : dtdp;
        fluxsettlingit = steps_toward_zero(fluxsettlingtime * 86400.0 / dtdp);
    }
    ReplayClock(const ReplayClock&) = delete;
    ReplayClock& operator=(const ReplayClock&) = delete;
    ~ReplayClock() {
        using namespace global;
        TimeLoc = TimeLoc_;
        TimeH = TimeH_;
        dtdp = dtdp_;
        fluxsettlingit = fluxsettlingit_;
        if (keep_ramps_) return;
        ramp = ramps_[0];
        rampextflux = ramps_[1];
        rampintflux = ramps_[2];
        rampelev = ramps_[3];
        ramptip = ramps_[4];
        rampmete = ramps_[5];
        rampwrad = ramps_[6];
    }

    // The clocks of step it, as the time step sets them.
    void at(int it) { at(it, global::STATIM * 86400.0 + it * global::dtdp); }

    // The same with the step's model time given (the hot-start step's time
    // as the file holds it).
    void at(int it, double time) {
        using namespace global;
        TimeLoc = time;
        TimeH = it * dtdp + (STATIM - reftim) * 86400.0;
        timeit = TimeLoc;
        hyloma::update_ramp_factors(it);
    }

    // The ramps of the last step set stay when the replay ends.
    void keep_ramps() { keep_ramps_ = true; }

private:
    bool keep_ramps_ = false;
    double TimeLoc_, TimeH_, dtdp_;
    int fluxsettlingit_;
    double ramps_[7];
};

// "fort.19" from its start: the interval and the first two sets, the older
// at the start of the run.
void open_elevation_records() {
    static const io::Format locating("(/,1X,'LOCATING ELEVATION SPECIFIED INFORMATION IN ',        'UNIT 19',/)");
    locating_heading(locating);
    const std::string path = required_input("fort.19");
    const int status = io::units::open(elevation_unit, path, io::units::Status::Old, io::units::Action::Read);
    if (status != 0) io::units::file_error("Cannot open the elevation boundary file", path);
    io::TextReader& in = io::units::reader(elevation_unit);
    read_record_interval(in, path, "elevation boundary file", gwce::etiminc);
    for (int k = 1; k <= boundaries::neta; ++k) global::esbin1(k) = gwce::read_elevation_record(in, k);
    for (int k = 1; k <= boundaries::neta; ++k) global::esbin2(k) = gwce::read_elevation_record(in, k);
    gwce::etime1 = 86400.0 * global::STATIM;
    gwce::etime2 = gwce::etime1 + gwce::etiminc;
}

void open_flux_records(double first_time) {
    static const io::Format locating("(/,1X,'LOCATING NORMAL FLOW INFORMATION IN UNIT 20',/)");
    locating_heading(locating);
    required_input("fort.20");
    boundaries::open_flux_records(first_time);
}

// The surface forcing of the hot-start step: its new level of stress,
// pressure and output wind as the writing run formed it at that step, from
// the met and wave inputs positioned as that run had them, with the clock
// and ramps of that step. The first continued step moves it into the old
// level.
void restart_surface_forcing() {
    using namespace global;
    for (int i = 1; i <= mesh::NP; ++i) {
        wsx2(i) = 0.0;
        wsy2(i) = 0.0;
        pr2(i) = wind::prbckgrnd_mh2o;
    }
    // The ice first: the drag law of the met forcing reads it.
    if (NCICE != 0) owi_ice::hotStartIce(TIMEHS);
    wind::hotStartMeteorologicalForcing(NWS, wsx2, wsy2, pr2, wvnxout, wvnyout, TIMEHS, rampmete);
    if (NRS != 0) wind::hotStartWaveRadiationStress(TIMEHS, rampwrad, wsx2, wsy2);
}

// The boundary fluxes of replayed step it: the levels move back, then the
// specified fluxes and the barrier and pipe flows of the step, and the
// crests move on as at the end of the step.
void boundary_flux_step(bool barriers, bool last) {
    using namespace global;
    for (int i = 1; i <= boundaries::NVEL; ++i) {
        qn0(i) = qn1(i);
        qn1(i) = qn2(i);
        qn2(i) = 0.0;
    }
    if (boundaries::nfluxf == 1) boundaries::set_specified_fluxes();
    if (!barriers || keepsNormalFlows()) return;
    // The step's flows read the surface it starts from in eta2 (see the
    // top); the restored levels are put back exactly.
    const std::vector<double> restored(eta2.begin(), eta2.end());
    for (int i = 1; i <= mesh::NP; ++i) eta2(i) = last ? eta1(i) : 2.0 * eta1(i) - restored[i - 1];
    hyloma::set_barrier_fluxes();
    std::copy(restored.begin(), restored.end(), eta2.begin());
    hyloma::move_barrier_crests();
}

}  // namespace

void restartForcing() {
    using namespace global;
    using namespace boundaries;

    static const io::Format rule("(/,1X,79('_'))");
    static const io::Format about(
        "(//,' INFORMATION ABOUT RE-STARTING THE TIME SERIES',     ' OUTPUT FILES (UNITS 61-64,71-74,81,83),',     "
        "/,' WIND/PRESSURE FILE (UNIT 22) AND FLOW BOUNDARY',     ' CONDITION FILE (UNIT 20)',//)");
    write_heading(rule, false);
    write_heading(about, false);

    // No normal flow at any flow-boundary entry before the replay sets the
    // levels of the last two steps.
    for (int i = 1; i <= NVEL; ++i) qn2(i) = qn1(i) = qn0(i) = 0.0;

    // The subdomain boundary records, past the sets the steps before the
    // restart have used.
    if (subdomain::subdomainOn && subdomain::enforcebn == 1) subdomain::openfort019h(TIMEHS);

    const bool elevation_records = nope > 0 && nbfr == 0 && !subdomain::subdomainOn;
    const bool flux_records = nfluxf == 1 && nffr == 0;
    const bool bathymetry_records = NDDT == 1 || NDDT == 2;
    const bool barriers = nfluxb == 1 || nfluxib == 1 || nfluxibp == 1;
    const bool fluxes = nfluxf == 1 || barriers;

    // Every input opened at its first set.
    if (elevation_records) open_elevation_records();
    if (flux_records) open_flux_records(86400.0 * STATIM);
    if (nfluxf == 1 && nffr == -1) open_flux_records(TIMEHS);
    if (bathymetry_records) bathymetry::restart_time_varying_bathymetry(86400.0 * STATIM);
    if (NDDT == -1 || NDDT == -2) bathymetry::restart_time_varying_bathymetry(TIMEHS);

    // The steps of the writing run, in order.
    ReplayClock clock;
    for (int it = 1; it <= iths; ++it) {
        // A signal ends the run here too: the replay may be long.
        hyloma_mod::stop_if_signalled(iths);
        clock.at(it);
        if (elevation_records) gwce::advance_elevation_records(TimeLoc);
        if (bathymetry_records) bathymetry::replay_time_varying_bathymetry(TimeLoc);
        if (it >= iths - 1 && fluxes && !metonly)
            boundary_flux_step(barriers, it == iths);
        else if (flux_records)
            boundaries::advance_flux_records(TimeLoc);
    }

    // The flows the last steps formed, as they were, when the continuation
    // file holds them.
    restoreNormalFlows();

    // What the last step left: the depth, the tidal potential of its level.
    if (bathymetry_records) {
        bathymetry::set_restart_depth(TimeLoc);
        derive_state();
    }
    if (CTIP) {
        for (int i = 1; i <= mesh::NP; ++i) tip2(i) = 0.0;
        // The latitude factors are otherwise set only after the start.
        if (!metonly) {
            hyloma::set_tidal_latitude_factors();
            hyloma::add_tidal_potential();
        }
    }

    // Meteorology and waves, at the clock of the hot-start step, whose ramps
    // the run then holds as the writing run held them after that step.
    if (NWS != 0 || NRS != 0) {
        clock.at(iths, TIMEHS);
        clock.keep_ramps();
        restart_surface_forcing();
    }
}

void listForcingWithoutRestart(std::vector<std::string>& features) {
    using namespace global;
    if (IHOT == 0) return;
    const std::string run = "The hot start of a run with ";
    if (boundaries::nfluxrbc == 1) features.push_back(run + "radiation boundaries");
    if (!wind::hasHotStartCase(NWS)) features.push_back(run + "meteorological forcing (NWS = " + std::to_string(NWS) + ")");
}

}  // namespace hstart
