// The per-step driver: advances the model from step it - 1 to step it.
//
// HYLOMA_Run calls timestep once for every step, then hands the step to the
// output. One step fixes its two clocks, moves the state and forcing arrays
// one time level back, brings the friction, the ramps and every forcing up
// to the step's time, solves the continuity equation, wetting and drying and
// the momentum equations, passes the new state to the bookkeeping of maxima,
// harmonic analysis and hot start, and reports on the screen. Each part reads
// what the earlier parts of the same step wrote, so the order is fixed.
//
// A run with vertical levels takes its bottom drag from the bed velocity
// of its levels, and after the 2D equations hands the surface term to the
// vertical solution (vssol), which writes the new depth means, fluxes,
// bottom stress and dispersion terms that the next continuity step reads.
//
// Features the input refuses in this version (meteorological input other
// than the node-list files, wave and ice forcing) cannot reach a step;
// their places in the order stop the run with an ERROR should one ever be
// reached.
#include <algorithm>
#include "timestep/timestep.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "baroclinic_3d/pressure_gradient.hpp"
#include "bathymetry/bathymetry.hpp"
#include "boundaries/boundaries.hpp"
#include "boundaries/flux_forcing.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "gwce/gwce.hpp"
#include "harm/harm.hpp"
#include "hotstart_file/write_hotstart.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "momentum/momentum.hpp"
#include "momentum_3d/vssol.hpp"
#include "nodalattr/nodalattr.hpp"
#include "owi_ice/owi_ice.hpp"
#include "scalar/scalar.hpp"
#include "subdomain/subdomain.hpp"
#include "timestep/coupling_3d.hpp"
#include "timestep/forcing.hpp"
#include "wetdry/wetdry.hpp"
#include "wind/radiation_stress.hpp"
#include "wind/wind.hpp"
#include "write_output/write_output.hpp"

namespace {

constexpr int log_unit = 16;
constexpr int standard_output = 6;

// A step count from a real number of steps, truncated toward zero and held
// within 32 bits, so that a settling time far beyond the run cannot wrap.
std::int32_t truncated_steps(double steps) {
    if (!(steps > -2147483648.0)) return INT32_MIN;
    if (!(steps < 2147483648.0)) return INT32_MAX;
    return static_cast<std::int32_t>(steps);
}

// The model time, the harmonic time and the end of the flux settling
// period of step it.
void set_clocks(int it) {
    using namespace global;
    if (!choths) {
        fluxsettlingit = truncated_steps(fluxsettlingtime * 86400.0 / dtdp);
        TimeLoc = STATIM * 86400.0 + it * dtdp;
        TimeH = harm::harmonic_time(it);
        return;
    }
    // After a hot start with a changed step: the hot-start time (the start
    // time and the steps of the writing run at its own size), then the steps
    // since at the new size.
    fluxsettlingit = truncated_steps(fluxsettlingtime * 86400.0 / dtdphs);
    if (it == iths + 1) {
        statimhs = (STATIM * 86400.0 + dtdphs * iths) / 86400.0;
        STATIM = iths * dtdp / 86400.0;
        reftimhs = STATIM;
    }
    TimeLoc = (statimhs - reftimhs) * 86400.0 + it * dtdp;
    TimeH = harm::harmonic_time(it);
}

// Whether the momentum equations of this step write the whole new level of
// the flux and velocity before anything reads it: then the new level
// becomes the current one by exchanging the arrays, and what the new-level
// arrays hold meanwhile is never read.
bool momentum_rewrites_level_two() {
    using namespace global;
    return C2DDI && !metonly && !CPRECOR && (CME_New_NC || CME_New_C1 || CME_New_C2);
}

// The new level becomes the current one, by exchanging the level arrays or
// node by node in one pass; the load vectors and the new forcing levels
// start empty. The surface elevation moves inside the continuity solve
// instead.
void shift_levels() {
    using namespace global;
    const bool forcing_levels = NWS != 0 || NRS != 0;
    const double background = wind::prbckgrnd_mh2o;
    const bool exchange = momentum_rewrites_level_two();
    if (exchange) {
        swap_values(qx1, qx2);
        swap_values(qy1, qy2);
        swap_values(uu1, uu2);
        swap_values(vv1, vv2);
    }
    for (int i = 1; i <= mesh::NP; ++i) {
        if (CPRECOR) {
            uu0(i) = uu1(i);
            vv0(i) = vv1(i);
            qx0(i) = qx1(i);
            qy0(i) = qy1(i);
        }
        if (!exchange) {
            qx1(i) = qx2(i);
            qy1(i) = qy2(i);
            uu1(i) = uu2(i);
            vv1(i) = vv2(i);
        }
        gwce_lv(i) = 0.0;
        mom_lv_x(i) = 0.0;
        mom_lv_y(i) = 0.0;
        if (C2D_PTrans) {
            trans_lv_b(i) = 0.0;
            trans_lv_a(i) = 0.0;
        }
        if (forcing_levels) {
            wsx1(i) = wsx2(i);
            wsx2(i) = 0.0;
            wsy1(i) = wsy2(i);
            wsy2(i) = 0.0;
            pr1(i) = pr2(i);
        }
        pr2(i) = background;
        if (CTIP) {
            tip1(i) = tip2(i);
            tip2(i) = 0.0;
        }
    }
}

// The boundary fluxes move one level back; the new level starts at zero.
void shift_boundary_fluxes() {
    using namespace global;
    for (int i = 1; i <= boundaries::NVEL; ++i) {
        qn0(i) = qn1(i);
        qn1(i) = qn2(i);
        qn2(i) = 0.0;
    }
}

// The largest elevation magnitude over the wet nodes and the largest speed
// over all nodes, with their nodes (0 when no node exceeds 0). A NaN
// elevation at a wet node is a blow-up: the first such node is reported and
// its NaN is the step's largest elevation.
struct StepExtremes {
    double elmax = 0.0;
    int kemax = 0;
    double speedmax = 0.0;
    int kvmax = 0;
    // The first node whose velocity is not finite, 0 when none is.
    int knan = 0;
};

StepExtremes find_extremes() {
    using namespace global;
    StepExtremes x;
    double largest_square = 0.0;
    for (int i = 1; i <= mesh::NP; ++i) {
        const double e = std::fabs(eta2(i));
        if (nodecode(i) == 1 && (e > x.elmax || (std::isnan(e) && !std::isnan(x.elmax)))) {
            x.elmax = e;
            x.kemax = i;
        }
        const double square = uu2(i) * uu2(i) + vv2(i) * vv2(i);
        if (square > largest_square) {
            largest_square = square;
            x.kvmax = i;
        }
        if (!std::isfinite(square) && x.knan == 0) x.knan = i;
    }
    x.speedmax = std::pow(largest_square, 0.5);
    return x;
}

// Progress every |NSCREEN| steps, the warning above WarnElev and the
// end of the run above errorelev. The largest elevation is searched in
// every step, so a blow-up ends the run also without screen output; then
// its lines go to the log only.
void report_step(int it) {
    using namespace global;
    static const io::Format progress(
        "(1X,'TIME STEP =',I8,1x,F6.2,'% COMPLETE',           5X,'ITERATIONS =',I5,           5X,'TIME = ',"
        "E15.8,           /,2X,'ELMAX = ', 1pE12.4E3,' AT NODE ',I8,           2X,'SPEEDMAX = ',1pE12.4E3,' AT "
        "NODE ',I8)");
    static const io::Format warning(
        "(1X,'TIME STEP =',I8,5X,'ITERATIONS =',I5,           5X,'TIME = ',E15.8,           /,2X,'ELMAX = ', "
        "1pE12.4E3,' AT NODE ',I8,           2X,'SPEEDMAX = ',1pE12.4E3,' AT NODE ',I8,           2X,'** "
        "WARNING: Elevation.gt.WarnElev **')");
    static const io::Format error(
        "(1X,'TIME STEP =',I8,5X,'ITERATIONS =',I5,           5X,'TIME = ',E15.8,           /,2X,'ELMAX = ', "
        "1pE12.4E3,' AT NODE ',I8,           2X,'SPEEDMAX = ',1pE12.4E3,' AT NODE ',I8,/,           2X,'** "
        "ERROR: Elevation.gt.ErrorElev, '           'HYLOMA stopping. **')");

    const StepExtremes x = find_extremes();
    const bool screen = NSCREEN != 0;
    const bool blown_up = std::isnan(x.elmax) || x.elmax > errorelev;
    const double eta_at_kemax = x.kemax == 0 ? 0.0 : eta2(x.kemax);

    if (screen && it % std::abs(std::int64_t{NSCREEN}) == 0 && x.elmax < WarnElev) {
        const double percent =
            static_cast<double>(static_cast<float>(it - iths) / static_cast<float>(nt - iths)) * 100.0;
        io::units::write_line(screenunit, io::format(progress, it, percent, gwce::numitr, TimeLoc, eta_at_kemax,
                                                     x.kemax, x.speedmax, x.kvmax));
    }
    if (blown_up || x.elmax > WarnElev) {
        const std::string lines =
            io::format(warning, it, gwce::numitr, TimeLoc, eta_at_kemax, x.kemax, x.speedmax, x.kvmax);
        if (screen) io::units::write_line(screenunit, lines);
        io::units::write_line(log_unit, lines);
    }
    if (blown_up) {
        if (screen) io::units::write_line(standard_output, io::list_line("elmax, errorelev", x.elmax, errorelev));
        flag_eleverror = true;
        const std::string lines =
            io::format(error, it, gwce::numitr, TimeLoc, eta_at_kemax, x.kemax, x.speedmax, x.kvmax);
        if (screen) io::units::write_line(screenunit, lines);
        io::units::write_line(log_unit, lines);
        hyloma_mod::HYLOMA_Terminate();
    }
    // A velocity that is not a number ends the run before the step's output
    // is written: no output file holds it.
    if (x.knan != 0) {
        allmessage(ERROR, "The velocity at node " + std::to_string(x.knan) + " is not a finite number at time step " +
                              std::to_string(it) + ".");
        hyloma_mod::HYLOMA_Terminate();
    }
}

}  // namespace

void timestep(int& it) {
    global::ScopedSource source("timestep");
    using namespace global;

    // Clocks, then the level shift.
    set_clocks(it);
    shift_levels();

    // The dynamic water level correction of the last step becomes the
    // current one.
    if (usingdynamicwaterlevelcorrection) {
        for (int i = 1; i <= mesh::NP; ++i) {
            dynamicwaterlevelcorrection1(i) = dynamicwaterlevelcorrection2(i);
            dynamicwaterlevelcorrection2(i) = 0.0;
        }
    }

    // Time-varying bathymetry.
    if (std::abs(NDDT) == 1 || std::abs(NDDT) == 2) bathymetry::update_time_varying_bathymetry();

    // Bottom friction and internal tide drag from the level-1 velocity
    // and the depth of this step; with vertical levels, the log-law drag
    // of the bed velocity.
    if (C2DDI) {
        nodalattributes::apply2dbottomfriction(uu1, vv1, mesh::DP, eta2, g, ifnlfa, mesh::NP, tk);
        nodalattributes::apply2dinternalwavedrag(mesh::NP, tk, uu1, vv1, mesh::DP, tkm);
    }
    if (C3D) {
        nodalattributes::apply3dbottomfriction(global_3dvs::q, global_3dvs::sigma, mesh::DP, eta2, g, ifnlfa,
                                               mesh::NP, tk, global_3dvs::NFEN, global_3dvs::Z0B);
    }

    // Boundary flux levels, then the ramps of this step's time.
    shift_boundary_fluxes();
    hyloma::update_ramp_factors(it);

    // Ice, the water level correction, meteorology and waves.
    if (NCICE != 0) owi_ice::iceOfTheStep(TimeLoc);
    if (usingdynamicwaterlevelcorrection) wind::getDynamicWaterLevelCorrections(dynamicwaterlevelcorrection2, TimeLoc);
    wind::getMeteorologicalForcing(NWS, wsx2, wsy2, pr2, wvnxout, wvnyout, TimeLoc);
    if (NRS != 0) wind::addWaveRadiationStress(TimeLoc, rampwrad, wsx2, wsy2);

    // The hydrodynamics, unless the run follows the meteorology only.
    if (!metonly) {
        // Level-of-no-motion boundary values of a 3D baroclinic run.
        hyloma::update_level_of_no_motion();

        // Tidal potential of the new level.
        if (CTIP) hyloma::add_tidal_potential();

        // Baroclinic pressure gradient. The 2D gradient also totals the
        // wet area per node anew.
        for (int i = 1; i <= mesh::NP; ++i) {
            vidbcpdxoh(i) = 0.0;
            vidbcpdyoh(i) = 0.0;
        }
        if (CBaroclinic && C2DDI) hyloma::set_baroclinic_gradient_2d();
        if (CBaroclinic && C3DVS) bpg3D(it);

        // Specified and radiation fluxes, barrier and culvert
        // fluxes, subdomain boundary records.
        boundaries::set_normal_flow_boundary_fluxes(it);
        hyloma::set_barrier_fluxes();
        if (subdomain::subdomainOn) subdomain::read_boundary_records(it);

        // The solution of the step.
        gwce::solvegwce(it, TimeLoc, TimeH);
        wetdry::computewettinganddrying(it);
        momentum::solvemomentumeq();

        // Vertical solution, driven by the surface term of the step, and
        // passive scalar.
        if (C3DVS) {
            hyloma::set_surface_term();
            vssol(it, TimeLoc);
        }
        if (C2D_PTrans) scalar_trans_2D(it, TimeLoc);
    }

    // Maxima and minima, inundation, subdomain records, harmonic analysis.
    write_output::collectMinMaxData(TimeLoc);
    if (inundationOutput) write_output::collectInundationData(TimeLoc, it);
    if (subdomain::subdomainOn) subdomain::write_boundary_records(it);
    harm::updateHarmonicAnalysis(it, TimeH);

    // Hot start file.
    // The continuity matrix, which each solve hands back changed by
    // rounding, is built afresh at the next step, as the run continued
    // from the file builds it: the two runs go on bit for bit alike.
    if (NHSTAR != 0 && NHSINC >= 1 && it % NHSINC == 0) {
        write_output::writeHotstart(TimeLoc, it);
        ncchange = std::max(ncchange, 1);
    }

    // Barrier crests move to their new level.
    hyloma::move_barrier_crests();

    // Screen report and elevation watch.
    report_step(it);
}
