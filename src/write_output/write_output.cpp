// The per-step output loop, the choice of a file's layout, station
// interpolation and the binary file header. The descriptors themselves are
// filled by initOutput2D (write_output/setup.cpp); the extremes and the
// inundation statistics are collected and written by write_output/minmax.cpp,
// the harmonic analysis results by write_output/harmonic.cpp.
#include "write_output/write_output.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

#include "fem/element.hpp"
#include "global/global.hpp"
#include "global_io/global_io.hpp"
#include "io/format.hpp"
#include "io/record_file.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "runtime/stop.hpp"

namespace write_output {

void writeOutput2D(int it, double time) {
    // 1. Messages under this routine's name.
    global::ScopedSource source("writeOutput2D");

    // 2. Every descriptor in order: count the step when it lies in the
    //    file's window, and write a data set when the count reaches the
    //    interval. An interval of no steps never comes round.
    for (const Descript2d_ptr_t& p : ptr) {
        Outputdatadescript_t& d = *p.descript;
        if (!d.write_switch || d.specifier == 0 || d.spool_counter == nullptr) continue;
        std::int32_t c = *d.spool_counter;
        if (d.start_step < it && it <= d.end_step) {
            c = c + 1;
            *d.spool_counter = c;
        }
        if (d.interval <= 0 || c != d.interval) continue;
        if (d.station) stationDataInterp(d);
        writeOutArray(time, it, d);
        *d.spool_counter = 0;
        // The sponge layer file holds one data set.
        if (d.unit == 92) d.write_switch = false;
    }

    // 3. At the last step, the files that hold one data set for the run.
    if (it == global::nt) writeEndOfRunFiles(it, time, true);
}

void writeEndOfRunFiles(int it, double time, bool last_step) {
    if (global::NOUTGE != 0) writeOutArrayMinMax(311, time, it, 2, etamaxdescript);
    if (global::NOUTGV != 0) writeOutArrayMinMax(312, time, it, 2, umaxdescript);
    if (global::NWS != 0 && global::NOUTGW != 0) {
        writeOutArrayMinMax(313, time, it, 2, prmindescript);
        writeOutArrayMinMax(314, time, it, 2, wvmaxdescript);
        if (global::NRS != 0) writeOutArrayMinMax(315, time, it, 2, rsmaxdescript);
    }
    if (nodalattributes::loadeleslopelim) writeOutArrayMinMax(323, time, it, 1, esldescript);
    if (global::inundationOutput && global::NOUTGE != 0) {
        writeOutArrayMinMax(400, time, it, 2, inundationtimedescript);
        writeOutArrayMinMax(401, time, it, 2, maxinundepthdescript);
        // Written in the absolute value of its specifier; the rise over the
        // last two steps is known only at the last step.
        if (last_step) {
            const std::int32_t specifier = endrisinginundescript.specifier;
            endrisinginundescript.specifier = std::abs(specifier);
            writeOutArray(time, it, endrisinginundescript);
            endrisinginundescript.specifier = specifier;
        }
        writeOutArrayMinMax(404, time, it, 2, everdrieddescript);
    }
}

// --- Counters of a step's output, moved on without writing ----------------------------

void CountersOverStep::save(std::int32_t* counter) {
    for (int k = 0; k < n_; ++k) {
        if (where_[k] == counter) return;
    }
    where_[n_] = counter;
    value_[n_] = *counter;
    ++n_;
}

CountersOverStep::CountersOverStep(int it) {
    // The same count as the per-step loop's, with the binary position
    //    moved past the data set the loop would write.
    for (const Descript2d_ptr_t& p : ptr) {
        Outputdatadescript_t* d = p.descript;
        if (d == nullptr || !d->write_switch || d->specifier == 0 || d->spool_counter == nullptr) continue;
        save(d->spool_counter);
        if (d->position_counter != nullptr) save(d->position_counter);
        std::int32_t c = *d->spool_counter;
        if (d->start_step < it && it <= d->end_step) {
            c = c + 1;
            *d->spool_counter = c;
        }
        if (d->interval <= 0 || c != d->interval) continue;
        *d->spool_counter = 0;
        if (std::abs(d->specifier) == 2 && d->position_counter != nullptr) {
            *d->position_counter += 2 + d->points * d->values_per_point;
        }
    }
}

CountersOverStep::~CountersOverStep() {
    for (int k = n_ - 1; k >= 0; --k) *where_[k] = value_[k];
}

void writeOutArray(double time, int it, Outputdatadescript_t& d) {
    switch (std::abs(d.specifier)) {
    case 0:
        global::allmessage(global::INFO, "writeOutArray() called for " + d.file_name +
                                             " but output for this file is turned off.");
        return;
    case 1:
        if (d.values_per_point == 1) global_io::writeFullFormat(d, time, it, global_io::storeone);
        if (d.values_per_point == 2) global_io::writeFullFormat(d, time, it, global_io::storetwo);
        return;
    case 2:
        global_io::writebinaryformat(d, time, it);
        return;
    case 4:
        if (d.values_per_point == 1) global_io::writeSparse(d, time, it, global_io::storeone);
        if (d.values_per_point == 2) global_io::writeSparse(d, time, it, global_io::storetwo);
        return;
    case 3:
    case 5:
        global::allmessage(global::ERROR, "NetCDF was specified.");
        global::allmessage(global::ERROR, "This executable was not compiled with NetCDF support.");
        terminate();
    case 7:
        global::allmessage(global::ERROR, "XDMF was specified.");
        global::allmessage(global::ERROR, "This executable was not compiled with XDMF support.");
        terminate();
    default: {
        static const io::Format invalid("(a,i0)");
        global::allmessage(global::ERROR, io::format(invalid, "Invalid output specifier: ", d.specifier));
    }
    }
}

// --- Station interpolation -------------------------------------------------------

void stationDataInterp(Outputdatadescript_t& d) {
    global::ScopedSource source("stationDataInterp");
    stationArrayInterp(d, *d.nodal_source1, *d.real_data1);
    if (d.values_per_point == 2) stationArrayInterp(d, *d.nodal_source2, *d.real_data2);
}

void stationArrayInterp(const Outputdatadescript_t& d, const hyloma::Array1<double>& nodal,
                        hyloma::Array1<double>& stations) {
    global::ScopedSource source("stationArrayInterp");
    const auto& eta2 = global::eta2;
    const auto& DP = mesh::DP;
    const auto& nodecode = global::nodecode;
    for (int i = 1; i <= d.points; ++i) {
        // The station's element, its nodes and weights.
        const int e = (*d.station_elements)(i);
        const int N[3] = {mesh::nm(e, 1), mesh::nm(e, 2), mesh::nm(e, 3)};
        const double W[3] = {(*d.station_weight1)(i), (*d.station_weight2)(i), (*d.station_weight3)(i)};

        // The nodal values, divided by the total depth when asked.
        double V[3];
        for (int k = 0; k < 3; ++k) {
            V[k] = nodal(N[k]);
            if (d.divide_by_depth) V[k] = V[k] / fem::total_depth(eta2(N[k]), DP(N[k]));
        }

        // The weighted sum, and the bathymetric depth at the station.
        stations(i) = (V[0] * W[0] + V[1] * W[1]) + V[2] * W[2];
        const double depth = (DP(N[0]) * W[0] + DP(N[1]) * W[1]) + DP(N[2]) * W[2];

        // In an element with a dry node: the value of the node with the
        //    largest weight when the partly wet fix allows it, else the
        //    alternate value.
        if (!d.consider_wet_dry || nodecode(N[0]) * nodecode(N[1]) * nodecode(N[2]) != 0) continue;
        double value = d.alternate_value;
        if (global::statpartwetfix && nodecode(N[0]) + nodecode(N[1]) + nodecode(N[2]) > 0) {
            int k = 0;
            if (W[1] > W[k]) k = 1;
            if (W[2] > W[k]) k = 2;
            const bool wet = nodecode(N[k]) > 0;
            if (global::how2fixstatpartwet == 0) {
                if (wet && eta2(N[k]) + depth > 0.8 * global::h0) value = nodal(N[k]);
            } else if (global::how2fixstatpartwet == 1) {
                if (wet) value = nodal(N[k]);
            }
        }
        stations(i) = value;
    }
}

// --- Binary header ------------------------------------------------------------------

void writebinaryoutputfileheader(io::RecordFile& file, int record_type, std::int32_t& counter, int data_sets,
                                 int points, int spool) {
    // The leading 32 characters of the run description, 24 of the run
    // identification and 24 of the mesh title, 8 characters a record.
    auto words = [](const std::string& text, std::size_t n) {
        std::string t = text.substr(0, std::min(text.size(), n));
        t.resize(n, ' ');
        return t;
    };
    counter += static_cast<std::int32_t>(file.write_text(counter + 1, words(global::rdes8, 32)));
    counter += static_cast<std::int32_t>(file.write_text(counter + 1, words(global::rid8, 24)));
    counter += static_cast<std::int32_t>(file.write_text(counter + 1, words(mesh::aid8, 24)));
    file.write_int(counter + 1, data_sets);
    file.write_int(counter + 2, points);
    file.write_real(counter + 3, static_cast<double>(spool) * std::abs(global::dt));
    file.write_int(counter + 4, spool);
    file.write_int(counter + 5, record_type);
    counter += 5;
}

[[noreturn]] void terminate() {
    global::setmessagesource("terminate");
    global::allmessage(global::INFO, "HYLOMA Terminating.");
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

}  // namespace write_output
