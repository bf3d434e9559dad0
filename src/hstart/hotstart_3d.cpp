// The 3D part of a hot start: what the 3D cold start does for the time-
// dependent 3D inputs and outputs, for a run that goes on after step iths.
//
// The hot start calls hotstart_3D once in a 3D run, after the file (with its
// 3D block) has been read and the time step compared, and before the 2D
// forcing restart. The 3D forcing files ("fort.35" to "fort.39") are opened
// from their start with their first two record sets, as at a cold start, and
// steps 1..iths of the writing run are replayed on each with the test the
// time step makes: at the step's time STATIM 86400 + IT DTDPHS the sets move
// on once when that time is past the newer set. Each file then holds the two
// sets a straight run holds after step iths and stands after the newer one,
// so that the steps that follow read on from there. The six 3D output series
// are re-timed (a series started anew at the restart begins on its output
// grid at or after iths) and continued or started anew by their specifier;
// the derived 3D quantities are rebuilt from the restored state.
#include <algorithm>
#include <cstdint>

#include "baroclinic_3d/forcing_files.hpp"
#include "boundaries/boundaries.hpp"
#include "cstart/coldstart_3d.hpp"
#include "global/global.hpp"
#include "global/records_3d.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "hstart/hstart.hpp"
#include "mesh/mesh.hpp"
#include "momentum_3d/salinity_temperature.hpp"

namespace hstart {

namespace {

// Replays steps 1..iths of the writing run on one record pair: at each
// step's time the pair moves on once (advance reads the next set) when that
// time is past the newer set. Returns the weight of the newer set at the
// time of step iths, which the skip clock keeps.
template <class Advance>
double replay_record_pair(std::int32_t iths, double& time1, double& time2, double interval, Advance advance) {
    using namespace global;
    for (std::int32_t it = 1; it <= iths; ++it) {
        timeit = STATIM * 86400.0 + it * dtdphs;
        if (timeit > time2) {
            time1 = time2;
            time2 = time2 + interval;
            advance();
        }
    }
    return (timeit - time1) / interval;
}

// The newer set becomes the older one, the first rows of each column.
void move_on(hyloma::Array1<double>& older, const hyloma::Array1<double>& newer, int n) {
    for (int j = 1; j <= n; ++j) older(j) = newer(j);
}

void move_on(hyloma::Array2<double>& older, const hyloma::Array2<double>& newer, int rows) {
    momentum_3d::shift_set(older, newer, rows);
}

// Each 3D forcing file brought to the time of step iths.
void replay_forcing_files(std::int32_t iths) {
    using namespace global;
    using namespace global_3dvs;
    using namespace baroclinic_3d;
    const Forcing3DFiles files = forcing_3d_files();
    read_first_3d_forcing_records();
    ForcingWeights3D& w = forcing_weights_3d;
    w = {};

    const int neta = boundaries::neta;
    if (files.lnm) {
        w.lnm = replay_record_pair(iths, rbctime1, rbctime2, rbctimeinc, [neta] {
            move_on(lnm_bc1, lnm_bc2, neta);
            read_lnm_record_set(lnm_bc2);
        });
    }
    if (files.salinity) {
        w.salinity = replay_record_pair(iths, sbctime1, sbctime2, sbctimeinc, [neta] {
            move_on(ressal1, ressal2, neta);
            read_boundary_profile_set(salinity_unit, ressal2);
        });
    }
    if (files.temperature) {
        w.temperature = replay_record_pair(iths, tbctime1, tbctime2, tbctimeinc, [neta] {
            move_on(restemp1, restemp2, neta);
            read_boundary_profile_set(temperature_unit, restemp2);
        });
    }
    // The heat flux of the last replayed step is the flux the straight run's
    // transport has last set as its new level.
    if (files.heat_flux) {
        const int np = mesh::NP;
        w.heat_flux = replay_record_pair(iths, ttbctime1, ttbctime2, ttbctimeinc, [np] {
            move_on(q_heat1, q_heat2, np);
            read_heat_flux_set(q_heat2);
        });
        for (int i = 1; i <= np; ++i) {
            hflux(i) = q_heat1(i) + w.heat_flux * (q_heat2(i) - q_heat1(i));
            qsurf(i) = hflux(i);
            qsurfkp1(i) = hflux(i);
        }
    }
    if (files.river) {
        const int rivers = boundaries::totalbcrivernodes;
        w.river = replay_record_pair(iths, rivbctime1, rivbctime2, rivbctiminc, [rivers] {
            move_on(bcrivsaln1, bcrivsaln2, rivers);
            move_on(bcrivtempn1, bcrivtempn2, rivers);
            read_river_record_set(bcrivsaln2, bcrivtempn2);
        });
        if (IDEN == 2 || IDEN == 4) momentum_3d::interpolate_sets(bcrivsal, bcrivsaln1, bcrivsaln2, rivers, w.river);
        if (IDEN == 3 || IDEN == 4) momentum_3d::interpolate_sets(bcrivtemp, bcrivtempn1, bcrivtempn2, rivers, w.river);
    }
    // The weights of the replayed step, as the straight run's step left
    // them.
    sbcratio = w.salinity;
    tbcratio = w.temperature;
    bcrivratio = w.river;
    ttbcratio = w.heat_flux;
}

// One 3D output series: its window, interval, planned data sets and
// counters.
struct Series3D {
    std::int32_t& specifier;
    double& start_day;
    double& end_day;
    std::int32_t& start;
    std::int32_t& end;
    std::int32_t& interval;
    std::int32_t& sets;
    std::int32_t& spool;
    std::int32_t& record;
};

// Retimes the six 3D output series for the continued run: after a change of
// time step their windows move onto this run's steps from their day values,
// as the 2D series' do; a series started anew at the restart begins on its
// output grid at or after iths; the planned data sets of the turbulence
// stations are recounted at a changed step.
void retime_output_series(std::int32_t iths) {
    using namespace global_3dvs;
    Series3D series[] = {
        {I3DSD, to3dsds, to3dsdf, nto3dsds, nto3dsdf, nspo3dsd, ndset3dsd, n3dsd, i3dsdrec},
        {I3DSV, to3dsvs, to3dsvf, nto3dsvs, nto3dsvf, nspo3dsv, ndset3dsv, n3dsv, i3dsvrec},
        {I3DST, to3dsts, to3dstf, nto3dsts, nto3dstf, nspo3dst, ndset3dst, n3dst, i3dstrec},
        {I3DGD, to3dgds, to3dgdf, nto3dgds, nto3dgdf, nspo3dgd, ndset3dgd, n3dgd, i3dgdrec},
        {I3DGV, to3dgvs, to3dgvf, nto3dgvs, nto3dgvf, nspo3dgv, ndset3dgv, n3dgv, i3dgvrec},
        {I3DGT, to3dgts, to3dgtf, nto3dgts, nto3dgtf, nspo3dgt, ndset3dgt, n3dgt, i3dgtrec},
    };
    const bool step_changed = global::dtdp != global::dtdphs;
    for (Series3D& s : series) {
        if (step_changed) recalculateStartingAndEndingTimestepsForOutput(s.start_day, s.end_day, s.start, s.end);
        if (s.specifier < 0)
            setOutputTiming(s.spool, s.record, s.start, s.end, s.interval, s.sets, iths, global::dtdphs);
    }
    if (step_changed && I3DST != 0 && nspo3dst > 0) {
        ndset3dst = steps_toward_zero((nto3dstf * global::dtdp - global::dtdphs * nto3dsts) /
                                      (global::dtdp * nspo3dst));
    }
}

}  // namespace

void setOutputTiming(std::int32_t& spool, std::int32_t& record, std::int32_t& start, std::int32_t end,
                     std::int32_t interval, std::int32_t& sets, std::int32_t iths, double dtdphs) {
    spool = 0;
    record = 0;
    if (!(start < iths && interval > 0)) return;
    // The first step of the series' output grid at or after the restart.
    std::int64_t k = start + std::int64_t{(iths - start) / interval} * interval;
    if (k < iths) k += interval;
    start = static_cast<std::int32_t>(std::min<std::int64_t>(k, INT32_MAX));
    if (global::dtdp != dtdphs) {
        sets = steps_toward_zero((end * global::dtdp - start * dtdphs) / (interval * global::dtdp));
    } else {
        sets = (end - start) / interval;
    }
}

}  // namespace hstart

void hotstart_3D(std::int32_t ITHS) {
    global::ScopedSource source("hotstart_3D");
    // 0. The vertical solution reads the surface stress of both levels in
    // every step; without meteorological or wave forcing nothing fills
    // them, so they stay at zero, as at a cold start.
    if (global::NWS == 0 && global::NRS == 0) {
        for (int n = 1; n <= mesh::NP; ++n) global::wsx1(n) = global::wsy1(n) = global::wsx2(n) = global::wsy2(n) = 0.0;
    }
    // 1. The 3D forcing files at the time of the hot start step.
    hstart::replay_forcing_files(ITHS);
    // 2. The 3D output series re-timed, then continued or started anew.
    hstart::retime_output_series(ITHS);
    set_up_3d_output_files();
    // 3. The density, its depth mean and the vertical weights from the
    // restored state.
    vsstup();
}
