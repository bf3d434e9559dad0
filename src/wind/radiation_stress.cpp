// Wave radiation stress from node records (NRS 1): the reader of "fort.23",
// its two time levels and the force added to the surface stress; the same
// levels filled from the wave grids of module rs2 (NRS 2).
#include "wind/radiation_stress.hpp"

#include <cstdint>
#include <cstring>
#include <string>

#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "rs2/rs2.hpp"
#include "sizes/sizes.hpp"
#include "wind/wind.hpp"
#include "runtime/signals.hpp"

namespace wind {

namespace {

bool is_blank(const std::string& record) { return record.find_first_not_of(" \t") == std::string::npos; }

// A read of "fort.23" that failed: which line, and the read's status
// (negative at end of file, positive for anything else). The run ends as a
// read error.
[[noreturn]] void read_failure(int status) {
    using global::allmessage;
    allmessage(global::ERROR, "I/O error during file access.");
    allmessage(global::ERROR, "Failed to read line " + std::to_string(rs_linenum) + ".");
    allmessage(global::ERROR, "Check the fort.16 file for more information.");
    if (global::NABOUT > 0)
        allmessage(global::INFO, "Reducing the value of NABOUT to 0 will maximize the information written to the "
                                 "fort.16 file, which may aid in troubleshooting this issue.");
    allmessage(global::ERROR, "The value of the i/o error flag was " + std::to_string(status) + ".");
    windTerminate(hyloma::exit_io);
}

// The next line of the file, cut or padded to 80 columns.
void next_line(io::TextReader& in, std::string& record) {
    ++rs_linenum;
    const io::ReadResult r = io::try_read_text(in, 80, record);
    if (r.status == io::read_end_of_file) global::allmessage(global::ERROR, "Unexpectedly reached end-of-file.");
    if (r.status != io::read_ok) read_failure(r.status < 0 ? -1 : r.status);
}

bool is_header(const std::string& record) { return record[1] == '#'; }

// A "#" in column 1 ends the run.
void check_first_column(const std::string& record, const char* message) {
    if (record[0] != '#') return;
    global::allmessage(global::ERROR, message);
    windTerminate();
}

// One data line into the level. A blank line is passed over.
void store_data_line(const std::string& record, hyloma::Array1<double>& RSNX, hyloma::Array1<double>& RSNY) {
    static const io::Format data_line("(i8,5e13.5)");
    if (is_blank(record)) return;
    std::int32_t n = 0;
    double x = 0.0, y = 0.0;
    const int bad = io::read_format(data_line, record, {&n, &x, &y});
    if (bad != 0) {
        static constexpr int first_column[3] = {1, 9, 22};
        static constexpr int width[3] = {8, 13, 13};
        const int k = bad - 1;
        std::string field =
            record.substr(static_cast<std::size_t>(first_column[k] - 1), static_cast<std::size_t>(width[k]));
        field.erase(field.find_last_not_of(' ') + 1);
        field.erase(0, field.find_first_not_of(' '));
        global::allmessage(global::ERROR, "Cannot read '" + field +
                                              "' in columns " + std::to_string(first_column[k]) + "-" +
                                              std::to_string(first_column[k] + width[k] - 1) + " of line " +
                                              std::to_string(rs_linenum) + " of fort.23.");
        read_failure(io::read_bad_value);
    }
    if (n < 1 || n > mesh::NP) {
        global::allmessage(global::ERROR,
                           "The node number on line " + std::to_string(rs_linenum) + " of fort.23 is out of range.");
        global::allmessage(global::ERROR, "The node number read is " + std::to_string(n) +
                                              "; the mesh has nodes 1 to " + std::to_string(mesh::NP) + ".");
        windTerminate();
    }
    int& listed = rs_listed_in_set[static_cast<std::size_t>(n)];
    if (listed == rs_sets_read) {
        global::allmessage(global::WARNING, "Node " + std::to_string(n) + " is listed again on line " +
                                                std::to_string(rs_linenum) + " of fort.23, in the same data set " +
                                                std::to_string(rs_sets_read) + "; the values of this line are used.");
    }
    listed = rs_sets_read;
    RSNX(n) = x;
    RSNY(n) = y;
}

// "fort.23" of the input directory on its unit, for the rest of the run. A
// missing file ends the run; it is never created.
void open_wave_file() {
    const std::string path = global::path_in(sizes::INPUTDIR, "fort.23");
    int status = 0;
    global::openFileForRead(waveunit, path, status);
    if (status == 1) io::units::file_error("Cannot open the wave radiation stress file", path, "file not found");
    if (status != 0) io::units::file_error("Cannot open the wave radiation stress file", path, std::strerror(status));
    rs_listed_in_set.assign(static_cast<std::size_t>(mesh::NP > 0 ? mesh::NP : 0) + 1, 0);
}

// The next record of the wave input into a level: the node records of
// "fort.23" (NRS 1) or the wave grids (NRS 2).
void read_wave_record(hyloma::Array1<double>& RSNX, hyloma::Array1<double>& RSNY) {
    if (global::NRS == 2)
        rs2::rs2get(RSNX, RSNY, mesh::NP);
    else
        rsget(RSNX, RSNY);
}

// The first two records, level 1 at the start time.
void read_first_records(double first_time) {
    global::rstime1 = first_time;
    global::rstime2 = global::rstime1 + global::rstiminc;
    if (global::NRS == 2)
        rs2::rs2init(global::rsnx1, global::rsny1, mesh::NP);
    else
        open_wave_file();
    read_wave_record(global::rsnx1, global::rsny1);
    read_wave_record(global::rsnx2, global::rsny2);
}

// The levels move forward while the model time is past the newer one. A
// step longer than RSTIMINC passes over several records and reads them all,
// so the two levels always hold the model time between them; reading one
// record a step would let the force fall behind the model's clock.
void advance_wave_levels(double time) {
    using namespace global;
    while (time > rstime2) {
        rstime1 = rstime2;
        rstime2 = rstime2 + rstiminc;
        for (int i = 1; i <= mesh::NP; ++i) {
            rsnx1(i) = rsnx2(i);
            rsny1(i) = rsny2(i);
        }
        read_wave_record(rsnx2, rsny2);
    }
}

// The wave force of the model time, ramped, added to the surface stress.
void add_wave_force(double time, double ramp, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2) {
    using namespace global;
    const double w = (time - rstime1) / rstiminc;
    for (int i = 1; i <= mesh::NP; ++i) {
        WSX2(i) = WSX2(i) + ramp * (rsnx1(i) + w * (rsnx2(i) - rsnx1(i)));
        WSY2(i) = WSY2(i) + ramp * (rsny1(i) + w * (rsny2(i) - rsny1(i)));
    }
}

}  // namespace

void rsget(hyloma::Array1<double>& RSNX, hyloma::Array1<double>& RSNY) {
    global::ScopedSource source("rsget");
    static std::string record(80, ' ');
    io::TextReader& in = io::units::reader(waveunit);
    ++rs_sets_read;
    for (int n = 1; n <= mesh::NP; ++n) {
        RSNX(n) = 0.0;
        RSNY(n) = 0.0;
    }

    // Past the header and blank lines to the first data line.
    do {
        next_line(in, record);
        check_first_column(record, "Found \"#\" in column 1 of fort.23.");
    } while (is_header(record) || is_blank(record));

    // Data lines up to the header line that ends the set.
    for (;;) {
        store_data_line(record, RSNX, RSNY);
        next_line(in, record);
        check_first_column(record, "Found \"#\" in column 1 of fort.23;  this character should only appear in "
                                   "column 2.");
        if (is_header(record)) return;
    }
}

void coldStartWaveRadiationStress() {
    using namespace global;
    if (NRS != 1 && NRS != 2) return;
    // Without met input the new level of the initial state is set here: no
    // stress and the background pressure, as the met set-up sets it.
    if (NWS == 0) {
        for (int i = 1; i <= mesh::NP; ++i) {
            wsx2(i) = 0.0;
            wsy2(i) = 0.0;
            pr2(i) = wind::prbckgrnd_mh2o;
        }
    }
    read_first_records(global::STATIM * 86400.0);
}

void hotStartWaveRadiationStress(double time, double ramp, hyloma::Array1<double>& WSX2,
                                 hyloma::Array1<double>& WSY2) {
    if (global::NRS != 1 && global::NRS != 2) return;
    // "fort.23" of a continued run begins at the hot-start time: its first
    // record is valid there.
    if (global::NRS == 1) {
        read_first_records(time);
        add_wave_force(time, ramp, WSX2, WSY2);
        return;
    }
    read_first_records(global::STATIM * 86400.0);
    for (int it = 1; it <= global::iths; ++it) {
        hyloma_mod::stop_if_signalled(global::iths);
        global::timeit = global::STATIM * 86400.0 + it * global::dtdphs;
        advance_wave_levels(global::timeit);
    }
    add_wave_force(time, ramp, WSX2, WSY2);
}

void addWaveRadiationStress(double time, double ramp, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2) {
    if (global::NRS != 1 && global::NRS != 2) return;
    advance_wave_levels(time);
    add_wave_force(time, ramp, WSX2, WSY2);
}

}  // namespace wind
