// The running extremes of the run and the inundation statistics: their
// collection after every time step, the set-up of the inundation statistics
// with the file of the initially dry nodes, and the writer of the files that
// hold one data set for the whole run (maxele.63, maxvel.63, the inundation
// files).
//
// The cold start calls initInundationOutput right after the initial wet/dry
// state is set, so "initially dry" means dry in that state; the time step
// calls collectMinMaxData and collectInundationData after the momentum
// equations; writeOutput2D calls writeOutArrayMinMax at the last step. The
// start values of the extremes are given by initOutput2D.
#include <cmath>
#include <cstdlib>
#include <string>

#include "global/global.hpp"
#include "global_io/global_io.hpp"
#include "io/format.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "write_output/write_output.hpp"

namespace write_output {

// Every comparison is strict, so an equal value keeps the earlier time and a
// value that is not a number never replaces a stored one. Speeds compare
// squares, so a root is taken only for a new maximum.
void collectMinMaxData(double timeloc) {
    using namespace global;
    const int NP = mesh::NP;

    // 1. Highest water level, at wet nodes only.
    if (NOUTGE != 0) {
        for (int i = 1; i <= NP; ++i) {
            if (nodecode(i) == 1 && eta2(i) > etamax(i)) {
                etamax(i) = eta2(i);
                etamax_time(i) = timeloc;
            }
        }
    }

    // 2. Highest depth-averaged speed, wet or dry.
    if (NOUTGV != 0) {
        for (int i = 1; i <= NP; ++i) {
            const double s2 = uu2(i) * uu2(i) + vv2(i) * vv2(i);
            if (s2 > umax(i) * umax(i)) {
                umax(i) = std::sqrt(s2);
                umax_time(i) = timeloc;
            }
        }
    }

    // 3. Lowest pressure and highest wind speed.
    if (NWS != 0 && NOUTGW != 0) {
        for (int i = 1; i <= NP; ++i) {
            if (pr2(i) < prmin(i)) {
                prmin(i) = pr2(i);
                prmin_time(i) = timeloc;
            }
            const double w2 = wvnxout(i) * wvnxout(i) + wvnyout(i) * wvnyout(i);
            if (w2 > wvnoutmax(i) * wvnoutmax(i)) {
                wvnoutmax(i) = std::sqrt(w2);
                wvnoutmax_time(i) = timeloc;
            }
        }
    }

    // 4. Highest wave radiation stress, with or without meteorology.
    if (NRS != 0 && NOUTGW != 0) {
        for (int i = 1; i <= NP; ++i) {
            const double r2 = rsnx2(i) * rsnx2(i) + rsny2(i) * rsny2(i);
            if (r2 > rsnmax(i) * rsnmax(i)) {
                rsnmax(i) = std::sqrt(r2);
                rsnmax_time(i) = timeloc;
            }
        }
    }
}

void collectInundationData(double timeloc, int it) {
    using namespace global;
    const int NP = mesh::NP;

    // Initially wet nodes count every step as inundated. An initially dry
    //    node counts while wet and at least inunthresh deep; its deepest
    //    water is kept whatever the threshold.
    for (int i = 1; i <= NP; ++i) {
        if (initiallydry(i) != 1) {
            inundationtime(i) += dtdp;
            inundationtime_onset(i) = 0.0;
        } else if (nodecode(i) == 1) {
            const double d = eta2(i) + mesh::DP(i);
            if (d >= inunthresh) {
                inundationtime(i) += dtdp;
                if (inundationtime_onset(i) < 0.0) inundationtime_onset(i) = timeloc;
            }
            if (d > maxinundepth(i)) {
                maxinundepth(i) = d;
                maxinundepth_time(i) = timeloc;
            }
        }
    }

    // The step before the last keeps its wet/dry codes; the last step
    // flags the initially dry nodes wet at both and still rising.
    if (it == nt - 1) {
        for (int i = 1; i <= NP; ++i) {
            endrisinginun(i) = 0;
            penultimatenodecode(i) = nodecode(i);
        }
    } else if (it == nt) {
        for (int i = 1; i <= NP; ++i) {
            if (initiallydry(i) == 1 && penultimatenodecode(i) == 1 && nodecode(i) == 1 && eta2(i) > eta1(i)) {
                endrisinginun(i) = 1;
            }
        }
    }

    // Nodes dry at the end of the step. The dry time of a node counts from
    //    0 at its first dry step, in place of the no-value marker.
    for (int i = 1; i <= NP; ++i) {
        if (nodecode(i) != 0) continue;
        if (everdried(i) != -99999.0) everdried_time(i) = 0.0;
        everdried(i) = -99999.0;
        everdried_time(i) += dtdp;
    }
}

void initInundationOutput() {
    global::ScopedSource source("initInundationOutput");
    const int n = sizes::MNP;
    const int NP = mesh::NP;

    // 1. The statistics with their start values; initially dry are the nodes
    //    dry in the working wet/dry state of the start.
    hyloma::allocate(initiallydry, "initiallydry", n, 0);
    hyloma::allocate(inundationtime, "inundationtime", n, 0.0);
    hyloma::allocate(inundationtime_onset, "inundationtime_onset", n, -99999.0);
    hyloma::allocate(maxinundepth, "maxinundepth", n, -99999.0);
    hyloma::allocate(maxinundepth_time, "maxinundepth_time", n, 0.0);
    hyloma::allocate(penultimatenodecode, "penultimatenodecode", n, 0);
    hyloma::allocate(endrisinginun, "endrisinginun", n, 0);
    hyloma::allocate(everdried, "everdried", n, 1.0);
    hyloma::allocate(everdried_time, "everdried_time", n, -99999.0);
    for (int i = 1; i <= NP; ++i) initiallydry(i) = global::nnodecode(i) == 0 ? 1 : 0;

    // 2. The descriptor of "initiallydry.63": integer values, one a node, in
    //    the elevation format.
    Outputdatadescript_t& d = initiallydrydescript;
    d.unit = 402;
    d.field_name = "initiallyDry";
    d.file_name = global::path_in(sizes::LOCALDIR, "initiallydry.63");
    d.integer_values = true;
    d.int_data = &initiallydry;
    d.values_per_point = 1;
    d.specifier = global::NOUTGE;
    d.consider_wet_dry = false;
    d.alternate_value = -99999.0;
    d.full_domain_points = global::np_g;
    d.points = NP;
    d.labels = &mesh::labels;

    // 3. Written at once in full text, created afresh; XDMF is taken as
    //    full text here.
    if (d.specifier == 7) d.specifier = 1;
    switch (std::abs(d.specifier)) {
    case 1:
        global_io::writedomainheader(d.unit, d.file_name, d.full_domain_points, d.points, "initDry");
        writeOutArray(0.0, 1, d);
        break;
    case 0:
        writeOutArray(0.0, 1, d);
        break;
    default:
        global::allmessage(global::ERROR, "The initiallydry.63 file cannot be written in the specified format.");
    }
}

void writeOutArrayMinMax(int unit, double time, int it, int data_sets, Outputdatadescript_t& d) {
    switch (std::abs(d.specifier)) {
    case 1:
    case 2:
    case 4:
        // Text, whatever layout the time series of the quantity use: the
        // header replaces the file, the values and times are appended.
        global::logmessage(global::INFO, "Opening min/max file \"" + d.file_name + "\" for writing.");
        global_io::open_minmax_file(unit, d.file_name, d.full_domain_points, d.points, data_sets,
                                    global_io::header_max);
        global_io::writeMinMaxDataSets(d, time, it);
        return;
    case 3:
    case 5:
        global::allmessage(global::ERROR, "NetCDF is not available.");
        return;
    case 0:
        global::allmessage(global::INFO, "writeOutArrayMinMax() called for " + d.file_name +
                                             " but output for this file is turned off.");
        return;
    default: {
        static const io::Format invalid("(a,i0)");
        global::allmessage(global::ERROR, io::format(invalid, "Invalid output specifier: ", d.specifier));
    }
    }
}

}  // namespace write_output
