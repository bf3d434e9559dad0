// The meteorological input of a run resumed from a hot start file.
//
// The hot start file holds no forcing. Each input type is brought back to
// where the steps before the restart had it, in one case per type:
//
// - files that begin at the start time (NWS 2, 4, 5, 7) are opened again,
//   their first two snapshots read as a cold start reads them, and the
//   steps 1 to iths of the writing run replayed: at each replayed step the
//   levels advance as the time step advances them, so the file position,
//   the levels and their times are those of the run that went straight on;
// - files of the negative types (NWS -2, -4, -5, -7) begin at the hot-start
//   time: their first snapshot is level 1 at that time, weight 0;
// - the nodal sets of NWS 1, one per step, are read past, iths of them, the
//   last being the forcing of the hot-start step;
// - the symmetric Holland storm (NWS +-8) is evaluated at the hot-start time
//   from its track; the asymmetric vortices (NWS +-19, +-20) read their
//   track again with its hour zero at the hot-start time;
// - the gridded wind and pressure (NWS +-12) replays its snapshot advances
//   (12) or begins its files at the hot-start time (-12), griddedHotStart;
//   the blends (NWS +-29, +-30) position their background so, and read
//   their vortex track again with its hour zero at the hot-start time;
// - the regular grid of NWS 3 reads its file as the cold start did,
//   searching it for the reference time, and replays its advances; the file
//   of NWS 6 begins at the hot-start time (regularGridHotStart);
// - the HWind analyses (NWS +-15) move their pair of analyses on as the
//   steps before the restart moved it (15) or begin their list at the
//   hot-start time (-15), hwindHotStart;
// - the GFDL point files replay their advances (16) or count their file
//   times from the hot-start time (-16); the Gaussian grid files (10)
//   begin their sequence again at the hot-start time;
// - the E-grid files (NWS 11) begin at the hot-start time: "fort.200"
//   holds its data as the eighth dataset, etaHotStart.
//
// Then the forcing of the hot-start step is formed from the levels as the
// time step forms it, with the met ramp of that step: the new level of
// stress, pressure and output wind, which the first continued step moves
// into the old level.
#include <string>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "wind/blend.hpp"
#include "wind/eta_grid.hpp"
#include "wind/forcing_blocks.hpp"
#include "wind/asymmetric_holland.hpp"
#include "wind/generalized_holland.hpp"
#include "wind/gaussian.hpp"
#include "wind/gfdl.hpp"
#include "wind/holland.hpp"
#include "wind/regular_grid.hpp"
#include "wind/hwind.hpp"
#include "wind/wind.hpp"
#include "runtime/signals.hpp"

namespace wind {

namespace {

using namespace blocks;

// The model time of step it of the writing run.
double replayed_step_time(int it) { return global::STATIM * 86400.0 + it * global::dtdphs; }

// The steps 1 to iths of the writing run: the levels advance at each as the
// time step advanced them.
void replay_steps(int nws) {
    for (int it = 1; it <= global::iths; ++it) {
        hyloma_mod::stop_if_signalled(global::iths);
        global::timeit = replayed_step_time(it);
        advance_levels(nws, global::timeit);
    }
}

// The first two snapshots into levels 1 and 2, level 1 at first_time.
void read_first_snapshots(int nws, double first_time) {
    open_node_list_file();
    wtime1 = first_time;
    wtime2 = first_time + wtiminc;
    if (is_listed_nodes(nws)) {
        // Level 1 takes the first dataset's wind and keeps the background
        // pressure, as at a cold start.
        nws4get();
        copy_newer_wind_to_older();
        nws4get();
        return;
    }
    read_nodal_set(NodalSetRead::whole_set, wvnx1, wvny1, prn1);
    read_nodal_set(NodalSetRead::whole_set, wvnx2, wvny2, prn2);
}

// NWS 1: one set per step of the writing run read past; the last one read
// is the forcing of the hot-start step, ramped. With iths 0 nothing is read
// and the new level is ramped as it stands.
void nodal_sets_of_the_steps(double r, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                             hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT,
                             hyloma::Array1<double>& WVNYOUT) {
    open_node_list_file();
    for (int it = 1; it <= global::iths; ++it) {
        hyloma_mod::stop_if_signalled(global::iths);
        read_nodal_set(NodalSetRead::per_node, WSX2, WSY2, PR2);
    }
    for (int i = 1; i <= mesh::NP; ++i) {
        WSX2(i) = r * WSX2(i);
        WSY2(i) = r * WSY2(i);
        PR2(i) = ramped_pressure(PR2(i), r);
        WVNXOUT(i) = WSX2(i);
        WVNYOUT(i) = WSY2(i);
    }
}

}  // namespace

bool hasHotStartCase(int nws) {
    return nws == 0 || nws == 1 || is_stress_set(nws) || is_wind_set(nws) || is_listed_nodes(nws) ||
           is_holland_storm(nws) || is_gridded(nws) || is_asymmetric_holland(nws) || is_regular_grid(nws) ||
           is_hwind(nws) || is_gfdl(nws) || nws == 10 ||
           is_eta_grid(nws) ||
           is_generalized_holland(nws) || is_blend(nws);
}

void hotStartMeteorologicalForcing(int nws, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                                   hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT,
                                   hyloma::Array1<double>& WVNYOUT, double time, double ramp) {
    if (nws == 0) return;
    global::ScopedSource source("hotStartMeteorologicalForcing");
    // Positive types replay from the start time; negative ones begin at the
    // hot-start time.
    const bool replayed = nws > 0;
    const double first_time = replayed ? global::STATIM * 86400.0 : time;

    if (nws == 1) {
        nodal_sets_of_the_steps(ramp, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
    } else if (is_stress_set(nws) || is_wind_set(nws) || is_listed_nodes(nws)) {
        read_first_snapshots(nws, first_time);
        if (replayed) replay_steps(nws);
        const double w = level_weight(time);
        if (is_stress_set(nws)) stress_forcing(w, ramp, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
        else wind_forcing(Levels::interpolated, w, ramp, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
    } else if (is_holland_storm(nws)) {
        hollandHotStart(WSX2, WSY2, PR2, WVNXOUT, WVNYOUT, time, ramp);
    } else if (is_gridded(nws) || is_blend(nws)) {
        griddedHotStart(nws, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT, time, ramp);
    } else if (is_asymmetric_holland(nws)) {
        nws19HotStart(WSX2, WSY2, PR2, WVNXOUT, WVNYOUT, time, ramp);
    } else if (is_regular_grid(nws)) {
        regularGridHotStart(nws, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT, time, ramp);
    } else if (is_generalized_holland(nws)) {
        nws20HotStart(WSX2, WSY2, PR2, WVNXOUT, WVNYOUT, time, ramp);
    } else if (is_hwind(nws)) {
        hwindHotStart(nws, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT, time, ramp);
    } else if (is_eta_grid(nws)) {
        etaHotStart(WSX2, WSY2, PR2, WVNXOUT, WVNYOUT, time, ramp);
    }
    // The GFDL point files replay (16) or count from the hot-start time
    // (-16); the Gaussian grid files begin again at the hot-start time.
    if (is_gfdl(nws) || nws == 10) {
        if (nws == 10) gaussianHotStart(time);
        else gfdl_start_levels(first_time);
        if (replayed && nws != 10) replay_steps(nws);
        wind_forcing(Levels::interpolated, level_weight(time), ramp, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
    }
}

}  // namespace wind
