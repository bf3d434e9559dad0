// The meteorological forcing of every step and its set-up at a cold start,
// for the node-list inputs: stress and pressure at every node (NWS 1, +-2,
// +-7), wind and pressure at every node (NWS +-5) and at listed nodes
// (NWS +-4); for the gridded wind and pressure of module owiwind (NWS +-12)
// and its blends with a vortex (NWS +-29, +-30, wind/blend.hpp); and for
// the symmetric Holland storm (NWS +-8), the asymmetric Holland vortex
// (NWS +-19), the generalized asymmetric Holland vortex (NWS +-20; for the
// blends into the vortex arrays) and the HWind analyses (NWS +-15,
// wind/hwind.hpp), which are evaluated at the model time itself into level
// 2 on every call; and for
// the GFDL point files (NWS +-16, wind/gfdl.cpp) and the Gaussian grid
// fields (NWS 10, wind/gaussian.cpp), whose levels advance like those of
// every snapshot input; and for the E-grid files of wind/eta_grid.hpp
// (NWS 11).
//
// The cold start opens "fort.22" and fills the two met time levels with the
// first two snapshots, t0 = STATIM 86400 and t0 + wtiminc. Every step the
// levels move forward while the model time is past the newer one, reading
// each snapshot passed over, so they never fall behind the model time; the
// forcing is interpolated between them with a weight in [0, 1]. Wind becomes
// kinematic surface stress by the drag law,
//
//     tau / rho = 0.001293 Cd |W| W,
//
// and everything is ramped by rampmete, the pressure about the background:
// P = bg + r (P - bg). The continuity and momentum equations read wsx2,
// wsy2 and pr2 in the same step.
#include <cmath>
#include <cstdlib>
#include <string>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "io/units.hpp"
#include "nodalattr/nodalattr.hpp"
#include "wind/asymmetric_holland.hpp"
#include "owiwind/owiwind.hpp"
#include "sizes/sizes.hpp"
#include "wind/blend.hpp"
#include "wind/eta_grid.hpp"
#include "wind/forcing_blocks.hpp"
#include "wind/generalized_holland.hpp"
#include "wind/gaussian.hpp"
#include "wind/gfdl.hpp"
#include "wind/holland.hpp"
#include "wind/regular_grid.hpp"
#include "wind/hwind.hpp"
#include "wind/storm_track.hpp"
#include "wind/wind.hpp"
#include "runtime/signals.hpp"

namespace wind {

namespace {

// Air density over water density: kinematic stress from the wind.
constexpr double air_over_water = 0.001293;

// The background pressure (mb) the drivers give the gridded reader.
constexpr double gridded_background_mb = 1013.0;

}  // namespace

namespace blocks {

// Level 2 becomes level 1, the components and the pressure.
void copy_newer_level_to_older() {
    for (int i = 1; i <= mesh::NP; ++i) {
        wvnx1(i) = wvnx2(i);
        wvny1(i) = wvny2(i);
        prn1(i) = prn2(i);
    }
}

namespace {

// The next gridded snapshot into a level, and the storm's eye from it for
// the Powell drag law.
void read_gridded_snapshot(hyloma::Array1<double>& x, hyloma::Array1<double>& y, hyloma::Array1<double>& p) {
    owiwind::nws12get(x, y, p, mesh::NP, gridded_background_mb);
    if (draglawtype == powell_drag) owiwind::findStormCenter(eyelat, eyelon, foundeye);
}

// The next snapshot of the run's input into level 2.
void read_next_snapshot(int nws) {
    if (is_listed_nodes(nws)) nws4get();
    else if (is_gridded(nws) || is_blend(nws)) read_gridded_snapshot(wvnx2, wvny2, prn2);
    else if (is_regular_grid(nws)) regular_grid_snapshot(nws);
    // The GFDL and Gaussian grid files: the file of the new level's time.
    else if (is_gfdl(nws)) nws16get(wtime2, wvnx2, wvny2, prn2);
    else if (nws == 10) nws10get(wvnx2, wvny2, prn2);
    else if (is_eta_grid(nws)) next_eta_dataset();
    else read_nodal_set(NodalSetRead::per_node, wvnx2, wvny2, prn2);
}

}  // namespace

// Moves the levels forward while the model time is past the newer one:
// each snapshot passed over is read, so a step longer than the snapshot
// interval still lands between the two levels.
void advance_levels(int nws, double time, void (*after_each)()) {
    int advances = 0;
    while (time > wtime2) {
        wtime1 = wtime2;
        wtime2 = wtime2 + wtiminc;
        copy_newer_level_to_older();
        read_next_snapshot(nws);
        if (after_each != nullptr) after_each();
        ++advances;
    }
    if (advances > 1 && !several_advances_reported) {
        several_advances_reported = true;
        global::allmessage(global::INFO, "The time step is longer than the meteorological time increment: " +
                                             std::to_string(advances) +
                                             " snapshots of " + (is_gridded(nws) || is_blend(nws) ? "the gridded wind files" : "fort.22") +
                                             " were read in one step to reach the model time.");
    }
}

// The weight of level 2 at the model time.
double level_weight(double time) { return (time - wtime1) / wtiminc; }

double interpolate(double older, double newer, double w) { return older + w * (newer - older); }

// The ramped pressure about the background.
double ramped_pressure(double P, double r) { return prbckgrnd_mh2o + r * (P - prbckgrnd_mh2o); }

// Kinematic surface stress of one wind component.
double wind_stress(double Cd, double component, double W) { return air_over_water * Cd * component * W; }

// Stress inputs: the interpolated stress, ramped, is also the output.
void stress_forcing(double w, double r, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                    hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT) {
    for (int i = 1; i <= mesh::NP; ++i) {
        WSX2(i) = r * interpolate(wvnx1(i), wvnx2(i), w);
        WSY2(i) = r * interpolate(wvny1(i), wvny2(i), w);
        PR2(i) = ramped_pressure(interpolate(prn1(i), prn2(i), w), r);
        WVNXOUT(i) = WSX2(i);
        WVNYOUT(i) = WSY2(i);
    }
}

// Wind inputs: the drag law at the node's wind speed, the directional wind
// reduction (and the drag of the reduced wind), the canopy, the ice; then
// the ramped stress, pressure and reduced wind.
void wind_forcing(Levels levels, double w, double r, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                  hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT,
                  WindLaws laws) {
    const bool reduction = laws.reduction;
    const bool canopy = laws.canopy;
    const bool ice = laws.ice;
    const bool newer = levels == Levels::newer;
    for (int i = 1; i <= mesh::NP; ++i) {
        double U = newer ? wvnx2(i) : interpolate(wvnx1(i), wvnx2(i), w);
        double V = newer ? wvny2(i) : interpolate(wvny1(i), wvny2(i), w);
        const double P = newer ? prn2(i) : interpolate(prn1(i), prn2(i), w);
        double W = 0.0;
        double Cd = reduced_wind_drag(i, U, V, W, reduction, canopy);
        if (ice) Cd = windIceDrag(Cd, global::ciceout(i));
        WSX2(i) = r * wind_stress(Cd, U, W);
        WSY2(i) = r * wind_stress(Cd, V, W);
        PR2(i) = ramped_pressure(P, r);
        WVNXOUT(i) = r * U;
        WVNYOUT(i) = r * V;
    }
}

// NWS 1: the set of this step, read straight into the new level and ramped.
void stress_of_the_step(double r, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                        hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT,
                        hyloma::Array1<double>& WVNYOUT) {
    read_nodal_set(NodalSetRead::per_node, WSX2, WSY2, PR2);
    for (int i = 1; i <= mesh::NP; ++i) {
        WSX2(i) = r * WSX2(i);
        WSY2(i) = r * WSY2(i);
        PR2(i) = ramped_pressure(PR2(i), r);
        WVNXOUT(i) = WSX2(i);
        WVNYOUT(i) = WSY2(i);
    }
}

// Copies the two wind components of level 2 into level 1; level 1 keeps its
// pressure.
void copy_newer_wind_to_older() {
    for (int i = 1; i <= mesh::NP; ++i) {
        wvnx1(i) = wvnx2(i);
        wvny1(i) = wvny2(i);
    }
}

// No wind and the background pressure at every node.
void calm_level(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN) {
    const double background = 101300.0 / (1000.0 * global::g);
    for (int i = 1; i <= mesh::NP; ++i) {
        WVNX(i) = 0.0;
        WVNY(i) = 0.0;
        PRN(i) = background;
    }
}

}  // namespace blocks

using namespace blocks;

namespace {

// The vortex file of a blend: the track of NWS 19 or 20, which must exist.
void open_blend_vortex_track(int nws) {
    const char* name = std::abs(nws) == 30 ? "NWS_20_fort.22" : "NWS_19_fort.22";
    const std::string path = global::path_in(sizes::GBLINPUTDIR, name);
    if (io::units::open(metunit, path, io::units::Status::Old, io::units::Action::Read) != 0) {
        global::allmessage(global::ERROR, "The vortex track file '" + path + "' of NWS = " + std::to_string(nws) +
                                              " cannot be opened.");
        windTerminate();
    }
}

// The vortex of a blend at the model time into the vortex arrays: the
// generalized asymmetric Holland vortex of "NWS_20_fort.22" for NWS +-30,
// the asymmetric one of "NWS_19_fort.22" for +-29.
void evaluate_blend_vortex(int nws, double time) {
    if (std::abs(nws) == 30) nws20get(vortexwvnx2, vortexwvny2, vortexprn2, time);
    else nws19get(vortexwvnx2, vortexwvny2, vortexprn2, time);
}

// The vortex arrays of a blend, once per run.
void allocate_blend_vortex() {
    hyloma::allocate(vortexwvnx2, "vortexwvnx2", mesh::NP, 0.0);
    hyloma::allocate(vortexwvny2, "vortexwvny2", mesh::NP, 0.0);
    hyloma::allocate(vortexprn2, "vortexprn2", mesh::NP, 0.0);
}

// The gridded forcing at the model time from the two levels: the wind form
// of the background, and for a blend the vortex laid over it. The blend's
// vortex is evaluated first, so that the drag of the background and of the
// vortex both see the storm centre it records; the background has no
// directional reduction and no ice drag.
void gridded_forcing(int nws, double time, double r, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                     hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT) {
    const double w = level_weight(time);
    if (!is_blend(nws)) {
        wind_forcing(Levels::interpolated, w, r, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
        return;
    }
    evaluate_blend_vortex(nws, time);
    WindLaws background;
    background.reduction = false;
    background.ice = false;
    wind_forcing(Levels::interpolated, w, r, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT, background);
    blendVortex(r, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
}

// The gridded reader started and the first two snapshots in the levels.
void start_gridded_levels() {
    owiwind::nws12init(wvnx1, wvny1, prn1, mesh::NP, gridded_background_mb);
    read_gridded_snapshot(wvnx1, wvny1, prn1);
    read_gridded_snapshot(wvnx2, wvny2, prn2);
}

}  // namespace

void coldStartMeteorologicalForcing(int nws) {
    global::ScopedSource source("coldStartMeteorologicalForcing");

    // The forcing of the initial state; the first stress comes from the
    // first step.
    for (int i = 1; i <= mesh::NP; ++i) {
        global::wsx2(i) = 0.0;
        global::wsy2(i) = 0.0;
        global::pr2(i) = prbckgrnd_mh2o;
    }

    const double t0 = global::STATIM * 86400.0;
    if (nws == 1) {
        // The first set is read by the first step.
        open_node_list_file();
    } else if (is_stress_set(nws) || is_wind_set(nws)) {
        open_node_list_file();
        read_nodal_set(NodalSetRead::whole_set, wvnx1, wvny1, prn1);
        read_nodal_set(NodalSetRead::whole_set, wvnx2, wvny2, prn2);
        wtime1 = t0;
        wtime2 = t0 + wtiminc;
    } else if (is_listed_nodes(nws)) {
        // Level 1 takes the first dataset's wind and keeps the background
        // pressure.
        open_node_list_file();
        wtime1 = t0;
        wtime2 = t0 + wtiminc;
        nws4get();
        copy_newer_wind_to_older();
        nws4get();
    } else if (is_holland_storm(nws)) {
        // The storm at the start time; the reader opens its own track.
        hollandget(wvnx2, wvny2, prn2, t0);
    } else if (is_asymmetric_holland(nws)) {
        // The vortex at the start time, the track's hour zero.
        open_storm_track_file("fort.22");
        nws19get(wvnx2, wvny2, prn2, t0);
    } else if (is_generalized_holland(nws)) {
        // The generalized vortex at the start time, the track's hour zero.
        open_storm_track_file("fort.22");
        nws20get(wvnx2, wvny2, prn2, t0);
    } else if (is_gridded(nws) || is_blend(nws)) {
        // The first two gridded snapshots at t0 and t0 + wtiminc; for a
        // blend the vortex at t0.
        start_gridded_levels();
        wtime1 = t0;
        wtime2 = t0 + wtiminc;
        if (is_blend(nws)) {
            allocate_blend_vortex();
            open_blend_vortex_track(nws);
            evaluate_blend_vortex(nws, t0);
        }
    } else if (is_regular_grid(nws)) {
        // The regular grids of the global input directory (NWS 3, 6).
        regularGridColdStart(nws);
    } else if (is_hwind(nws)) {
        // The HWind list read and the two analyses around t0 loaded.
        nws15init(t0);
    } else if (is_eta_grid(nws)) {
        // The E-grid factors, then the calm start and the first dataset.
        etaColdStart(t0);
    }
    // The GFDL point files and the Gaussian grid fields (wind/gfdl.cpp,
    // wind/gaussian.cpp).
    if (is_gfdl(nws)) gfdl_start_levels(t0);
    if (nws == 10) gaussianColdStart(t0);
}

void griddedHotStart(int nws, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                     hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT,
                     double time, double ramp) {
    global::ScopedSource source("hotStartMeteorologicalForcing");
    // The files are read again from their first snapshots. Files that begin
    // at the start time replay the advances of the steps run before the
    // restart, with their time step; files that begin at the hot-start
    // time place their first snapshot there. The storm's eye follows the
    // snapshots as in the continuous run, so the Powell law continues too.
    start_gridded_levels();
    if (nws > 0) {
        const double t0 = global::STATIM * 86400.0;
        wtime1 = t0;
        wtime2 = t0 + wtiminc;
        for (int it = 1; it <= global::iths; ++it) {
            hyloma_mod::stop_if_signalled(global::iths);
            advance_levels(nws, t0 + it * global::dtdphs);
        }
    } else {
        wtime1 = time;
        wtime2 = time + wtiminc;
    }
    if (is_blend(nws)) {
        allocate_blend_vortex();
        open_blend_vortex_track(nws);
    }
    // The forcing of the hot-start step as the continuous run formed it.
    gridded_forcing(nws, time, ramp, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
}

void hollandHotStart(hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2, hyloma::Array1<double>& PR2,
                     hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT, double time, double ramp) {
    // The track is read again and its pair found where the steps before the
    // restart had left it; the forcing of the hot-start step follows from
    // the storm at that time.
    holland_continued = true;
    hollandget(wvnx2, wvny2, prn2, time);
    wind_forcing(Levels::newer, 0.0, ramp, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
}

void nws19HotStart(hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2, hyloma::Array1<double>& PR2,
                   hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT, double time, double ramp) {
    // The track of the continued run counts its hours from the hot-start
    // time; the forcing of the hot-start step follows from the vortex there.
    open_storm_track_file("fort.22");
    nws19get(wvnx2, wvny2, prn2, time);
    wind_forcing(Levels::newer, 0.0, ramp, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
}

void getMeteorologicalForcing(int nws, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                              hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT,
                              hyloma::Array1<double>& WVNYOUT, double time) {
    if (nws == 0) return;
    global::ScopedSource source("getMeteorologicalForcing");
    const double r = global::rampmete;

    if (nws == 1) {
        stress_of_the_step(r, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
    } else if (is_stress_set(nws)) {
        advance_levels(nws, time);
        stress_forcing(level_weight(time), r, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
    } else if (is_wind_set(nws) || is_listed_nodes(nws)) {
        advance_levels(nws, time);
        wind_forcing(Levels::interpolated, level_weight(time), r, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
    } else if (is_holland_storm(nws)) {
        hollandget(wvnx2, wvny2, prn2, time);
        wind_forcing(Levels::newer, 0.0, r, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
    } else if (is_asymmetric_holland(nws)) {
        nws19get(wvnx2, wvny2, prn2, time);
        wind_forcing(Levels::newer, 0.0, r, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
    } else if (is_generalized_holland(nws)) {
        nws20get(wvnx2, wvny2, prn2, time);
        wind_forcing(Levels::newer, 0.0, r, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
    } else if (is_gridded(nws) || is_blend(nws)) {
        advance_levels(nws, time);
        gridded_forcing(nws, time, r, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
    } else if (is_regular_grid(nws)) {
        // NWS 3 has no pressure: its levels hold the background.
        advance_levels(nws, time);
        wind_forcing(Levels::interpolated, level_weight(time), r, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
    } else if (is_hwind(nws)) {
        // The HWind analyses at the model time, into level 2.
        nws15get(wvnx2, wvny2, prn2, time);
        wind_forcing(Levels::newer, 0.0, r, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
    }
    // The GFDL, Gaussian and E-grid levels advance as snapshot levels do.
    if (is_gfdl(nws) || nws == 10 || is_eta_grid(nws)) {
        advance_levels(nws, time);
        wind_forcing(Levels::interpolated, level_weight(time), r, WSX2, WSY2, PR2, WVNXOUT, WVNYOUT);
    }
    // The sponge damping of the surface stress belongs to the 3D runs with
    // baroclinic boundary forcing, which this version does not build.
}

}  // namespace wind
